#pragma once

#include "ScenePalette.h"
#include "UfukFrame.h"

#include "kit/Layers.h"

#include <juce_graphics/juce_graphics.h>

namespace reso::scene
{

// Draws scene nodes with juce::Graphics in scene coordinates: the view's background, whole frames for the
// software renderer, and the overlay that a renderer drawing outside the component leaves to the view
// (texts, value plates, veils and the delta frame). Keeps its path and text scratch between frames.
class ScenePainter
{
public:
    // The view's background: a dark fill, a lighter band fading down from the top, a 1-unit outline.
    static void paintBackground (juce::Graphics& g);

    // Every node of layers 0..5, in order.
    void paintFrame (juce::Graphics& g, const ufuk::Frame& frame);

    // In layer order: every text node, every rect filled with the plate colour, every rect of layers 4 and 5.
    void paintOverlay (juce::Graphics& g, const ufuk::Frame& frame);

    void paintNode (juce::Graphics& g, const ufuk::SceneNode& node);

private:
    void paintPath (juce::Graphics& g, const ufuk::SceneNode& node);
    static void paintRect (juce::Graphics& g, const ufuk::SceneNode& node);
    void paintText (juce::Graphics& g, const ufuk::SceneNode& node);

    juce::Path path, outline, dashes;
    tesmar::ui::LayerList text; // one text node, drawn with the kit's text primitive
};

} // namespace reso::scene
