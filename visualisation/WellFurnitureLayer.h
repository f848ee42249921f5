#pragma once

#include "kit/Layers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>
#include <vector>

namespace reso::ui
{

// What the history view's furniture shows; the view fills it before each rebuild.
struct OverlayModel
{
    double focusLow = 20.0, focusHigh = 20000.0; // Hz
    bool delta = false, bypass = false;
    double bypassFade = 0.0, deltaFade = 0.0;
    double peak = 0.0; // the REDUCTION PEAK value, dB

    // the selected band
    int bandNumber = 4;
    double frequency = 4000.0, gain = 0.0, q = 1.0;
    int type = 0; // 0 "BELL", 1 "LOW SHELF", 2 "HIGH SHELF"

    int activeFocusHandle = -1;   // -1, 0 low, 1 high
    double hover = 0.0, drag = 0.0; // the active handle's highlight values
};

// The pieces of the furniture as data, so they can be checked without a window.
namespace furniture
{
// "BELL", "LOW SHELF" or "HIGH SHELF" (the type is clamped to 0..2).
juce::String typeName (int type);
// The band information line: "BAND 4 · BELL · 4.00 KHZ · +0.0 DB · Q 1.00".
juce::String bandInfo (const OverlayModel& model);
// A focus limit as its handle shows it: "1.0 KHZ", "999 HZ".
juce::String focusText (double hz);
// The readout: "-%.1f" of the peak while something is cut and the plug-in is not bypassed, else "0.0".
juce::String readoutText (double peak, bool bypass);

// The width the readout's fitting estimates for a text of n characters:
// (n - 1) size tracking / 100 + n 0.6 size; 0 for an empty text.
double estimatedWidth (const juce::String& text, double size, double tracking) noexcept;

// Where the readout goes: right edge x 674 at size 24 while it fits right of x 606; a wider one first moves
// its right edge right (up to the unit "DB" less 6 units), then shrinks. top is the line's top.
struct ReadoutFit
{
    double right = 674.0, size = 24.0, top = 496.0;
};
ReadoutFit fitReadout (const juce::String& text) noexcept;

// The furniture's layers, in drawing order: section labels, the band information line, the front edge,
// the frequency ticks, the focus handles with their values and band, the readout and the DELTA or BYPASS
// badge. Scene units.
tesmar::ui::LayerList build (const OverlayModel& model);
} // namespace furniture

// The history view's text and chrome over the scene, as named layers of the kit, with the inner shadow of
// the view's frame. A child of the view covering it and transparent to the mouse. It is drawn into a
// picture at the device's pixels only when the view says something it shows has changed (or the pixel
// scale changes); a paint copies just the tiles of that picture that hold something, so the view's frames
// do not blend a whole transparent picture over the scene. A rebuild that changes only the readout (the
// peak moving while the audio plays, several times a second) draws the picture again over the readout's box
// alone. A view that draws its scene into a picture of its own takes the furniture into it instead
// (drawOnto): the layer then paints nothing itself, and the window's image is written once per frame.
class WellFurnitureLayer : public juce::Component
{
public:
    WellFurnitureLayer();

    // Replaces the layers with those of the model and repaints.
    void rebuild (const OverlayModel& model);

    const tesmar::ui::LayerList& layers() const noexcept { return list; }
    const OverlayModel& model() const noexcept { return shown; }
    // Rebuilds since construction (a diagnostic: the furniture is rebuilt only when it changes).
    int rebuildCount() const noexcept { return rebuilds; }
    // Pictures drawn since construction (a diagnostic: paints between rebuilds only copy the picture).
    int picturesDrawn() const noexcept { return pictures; }
    // The tiles the last picture copies, in its pixels.
    const juce::RectangleList<int>& pictureTiles() const noexcept { return tiles; }

    void paint (juce::Graphics& g) override;

    // True: the view draws the furniture into its own picture (drawOnto), so the layer neither paints nor
    // asks for a repaint when rebuilt.
    void setDrawnByView (bool drawnByView);
    bool isDrawnByView() const noexcept { return byView; }
    // Blends the furniture at the pixel scale onto an opaque RGB picture whose pixel `corner` is this
    // layer's top left: only the runs of pixels that hold something.
    void drawOnto (juce::Image& rgb, float scale, juce::Point<int> corner);

private:
    // The picture at the pixel scale; false for a scale that gives no pixel.
    bool preparePicture (float scale);
    // The shadow and the layers drawn again over the readout's box only, and its rows' runs found again.
    void redrawReadout();
    // Where the picture holds something: as tiles for paint, pixel by pixel for drawOnto (each found only
    // when asked for, once per picture).
    void findPieces();
    void findRuns();

    struct Run
    {
        int y, x0, x1; // pixels [x0, x1) of row y hold something
    };
    // the runs of rows [rowFrom, rowTo), in order
    void findRuns (int rowFrom, int rowTo, std::vector<Run>& into) const;
    // the runs' pixels copied out of the picture, packed: what a frame reads, without the rows between
    void packRuns();
    tesmar::ui::LayerList list;
    OverlayModel shown;
    int rebuilds = 0, pictures = 0;
    juce::Image shadow; // the frame's inner shadow at shadowScale pixels per unit
    float shadowScale = 0.0f;

    static constexpr int tileSize = 8;
    juce::Image picture; // the layer at pictureScale pixels per unit
    float pictureScale = 0.0f;
    bool pictureCurrent = false;
    juce::RectangleList<int> tiles;                                // where the picture holds something
    std::vector<std::pair<juce::Image, juce::Point<int>>> pieces; // those tiles, merged along rows
    std::vector<Run> runs;                                        // the pixels that hold something
    std::vector<juce::PixelARGB> runPixels;                       // their pixels one after another, in order
    std::vector<Run> boxRuns;                                     // the readout box's, found again
    bool piecesCurrent = false, runsCurrent = false;              // found for the picture as it is
    bool readoutStale = false; // only the readout changed since the picture was drawn
    bool byView = false;
};

} // namespace reso::ui
