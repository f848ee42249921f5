#pragma once

#include "UfukFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reso::scene
{

// Draws the history view's frames. One renderer at a time belongs to the view: OpenGL when it can, the
// framework's software graphics otherwise. Message thread, except where an implementation says otherwise.
class SceneRenderer
{
public:
    virtual ~SceneRenderer() = default;

    // "software" or "opengl".
    virtual juce::String name() const = 0;
    // Binds to the drawing target; false when this renderer cannot be used.
    virtual bool attach (juce::Component& target) = 0;
    virtual void detach() = 0;
    // Can draw now.
    virtual bool isReady() const = 0;
    // Has failed for good.
    virtual bool hasFailed() const = 0;
    // State for the log.
    virtual juce::String describe() const = 0;
    // The view's rectangle in the editor's coordinates.
    virtual void setArea (juce::Rectangle<float> area) = 0;
    // The frame to draw next; it must stay alive and unchanged until the next submit.
    virtual void submit (const ufuk::Frame& frame) = 0;
    // Asks for the submitted frame to be shown.
    virtual void requestRepaint() = 0;
    // True when drawing happens inside the view's paint call.
    virtual bool paintsInComponent() const = 0;
    // Draws from within the view's paint call, in scene coordinates.
    virtual void paint (juce::Graphics& g) = 0;
    // Draws a frame off screen into a new image of round(700 scale) x round(500 scale) pixels whose pixel
    // (0, 0) is scene point (12, 48); false when nothing could be drawn.
    virtual bool renderToImage (const ufuk::Frame& frame, float scale, juce::Image& image) = 0;

    // Draws over each frame in the view: onto the renderer's opaque RGB picture at the pixel scale, with the
    // view's top left at the given pixel of it.
    using Overlay = std::function<void (juce::Image& rgb, float scale, juce::Point<int> viewCorner)>;
    // Takes the overlay into the renderer's own picture of the view; false when this renderer leaves it to
    // be painted over the view (then it keeps none).
    virtual bool takeOverlay (Overlay) { return false; }
};

} // namespace reso::scene
