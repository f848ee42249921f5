#pragma once

#include "ScenePainter.h"
#include "SceneRenderer.h"
#include "StrokeRaster.h"

namespace reso::scene
{

// Draws frames inside the view's own paint call, or off screen into an image. Holds the submitted frame by
// pointer (the view's own frame, never a copy). Message thread only.
// A frame is drawn once, into a picture of the view at the device's pixels: the background written from a
// picture made once per size (each row's widest stretch of one colour filled, the rest copied), open polylines (ridges,
// needles, curves) stroked straight into the pixels (StrokeRaster), everything else (texts, rects, closed paths) with
// juce::Graphics. Once the view has been painted, a new frame is drawn when it is asked to be shown, into the second of
// two pictures, and only the rectangle where it differs from the one shown before is repainted (none when nothing
// differs). A paint copies the picture; a paint without a new frame in between (a hover) only copies it again. The
// view's overlay (its furniture) is drawn into the picture with each frame, so a paint writes the window once.
class SceneRendererSoft final : public SceneRenderer
{
public:
    juce::String name() const override { return "software"; }
    bool attach (juce::Component& target) override;
    void detach() override { targetView = nullptr; }
    bool isReady() const override { return true; }
    bool hasFailed() const override { return false; }
    juce::String describe() const override { return "software (juce::Graphics)"; }
    void setArea (juce::Rectangle<float>) override {}
    void submit (const ufuk::Frame& frame) override
    {
        submitted = &frame;
        pictureCurrent = false;
    }
    void requestRepaint() override;
    bool paintsInComponent() const override { return true; }
    // The background and every layer of the submitted frame; nothing before the first submit.
    void paint (juce::Graphics& g) override;
    // False when the scale gives no pixel (zero, negative or not a number).
    bool renderToImage (const ufuk::Frame& frame, float scale, juce::Image& image) override;
    // Drawn into the picture after each frame's nodes (not into renderToImage's images).
    bool takeOverlay (Overlay overlay) override
    {
        drawOverlay = std::move (overlay);
        pictureCurrent = false;
        return true;
    }

    // Frames drawn into the picture (a diagnostic: paints without a new frame do not draw one).
    int framesDrawn() const noexcept { return drawnFrames; }
    // What the last requestRepaint asked the view to repaint, in its local coordinates (empty: nothing, or
    // not known yet because the view has not been painted).
    juce::Rectangle<int> lastRepaintArea() const noexcept { return repaintArea; }

private:
    // Every node of every layer, over what the image holds; scene point (x, y) is pixel
    // (x scale - originX, y scale - originY). The image is RGB.
    void drawNodes (juce::Image& image, float scale, float originX, float originY, const ufuk::Frame& frame);
    // The background and the submitted frame into the picture.
    void drawPicture();
    // The background's rows' stretches of one colour, found again after it is painted.
    void findStretches();

    juce::Component::SafePointer<juce::Component> targetView;
    const ufuk::Frame* submitted = nullptr;
    ScenePainter painter;
    StrokeRaster raster;
    Overlay drawOverlay;

    juce::Image picture, shown, background; // RGB, the view's rectangle at the device's pixels
    // Each of the background's rows: its widest stretch of one colour (pixels [from, to)), written as a fill
    // when the background goes into a picture, the rest of the row copied.
    struct LevelStretch
    {
        int from = 0, to = 0;
        juce::PixelRGB colour;
    };
    std::vector<LevelStretch> stretches;
    float pictureScale = 0.0f;
    juce::Point<int> pictureOrigin;
    bool pictureCurrent = false;
    int drawnFrames = 0;
    juce::Rectangle<int> repaintArea;
};

} // namespace reso::scene
