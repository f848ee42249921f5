/*
 * Paints scene nodes with juce::Graphics. paintFrame draws every layer's nodes in layer and node
 * order, so later nodes cover earlier ones; paintOverlay draws only the texts, the plate-filled
 * rects and the rects of layers 4 and 5. paintNode dispatches on the node's kind: paths are
 * rebuilt in member Path objects, and texts go through a one-node LayerList that is overwritten
 * for each text. A node's opacity is the alpha of both its fill and its stroke.
 */
#include "ScenePainter.h"

#include <cmath>

namespace reso::scene
{

namespace
{
using tesmar::ui::rgb;

// The view rectangle in scene coordinates, the same 12, 48, 700 by 500 area that SceneBuilder
// frames and veils.
const juce::Rectangle<float> viewArea (12.0f, 48.0f, 700.0f, 500.0f);
} // namespace

void ScenePainter::paintBackground (juce::Graphics& g)
{
    g.setColour (rgb (colours::background));
    g.fillRect (viewArea);
    // The lighter band covers the top 96 units and fades into the background colour by y 144.
    g.setGradientFill (juce::ColourGradient::vertical (rgb (colours::backgroundTop), 48.0f, rgb (colours::background), 144.0f));
    g.fillRect (juce::Rectangle<float> (12.0f, 48.0f, 700.0f, 96.0f));
    g.setColour (rgb (colours::outline));
    g.drawRect (viewArea, 1.0f);
}

void ScenePainter::paintFrame (juce::Graphics& g, const ufuk::Frame& frame)
{
    for (int layer = 0; layer < ufuk::Frame::layerCount; ++layer)
        for (int i = 0; i < frame.nodeCount (layer); ++i)
            paintNode (g, frame.node (layer, i));
}

void ScenePainter::paintOverlay (juce::Graphics& g, const ufuk::Frame& frame)
{
    for (int layer = 0; layer < ufuk::Frame::layerCount; ++layer)
        for (int i = 0; i < frame.nodeCount (layer); ++i)
        {
            const auto& n = frame.node (layer, i);
            const bool rect = n.kind == ufuk::NodeKind::rect;
            // Plate-filled rects are the needle value plates, and layers 4 and 5 hold the veils
            // and the delta frame.
            if (n.kind == ufuk::NodeKind::text || (rect && (n.fillColour == colours::plate || layer >= 4)))
                paintNode (g, n);
        }
}

void ScenePainter::paintNode (juce::Graphics& g, const ufuk::SceneNode& node)
{
    switch (node.kind)
    {
        case ufuk::NodeKind::path: paintPath (g, node); break;
        case ufuk::NodeKind::rect: paintRect (g, node); break;
        case ufuk::NodeKind::text: paintText (g, node); break;
    }
}

void ScenePainter::paintPath (juce::Graphics& g, const ufuk::SceneNode& node)
{
    // A path with fewer than two points draws nothing.
    if (node.points.size() < 2)
        return;
    path.clear();
    path.startNewSubPath (node.points[0].x, node.points[0].y);
    for (size_t i = 1; i < node.points.size(); ++i)
        path.lineTo (node.points[i].x, node.points[i].y);
    // Only a closed path is filled, and only when its fill colour is not -1.
    if (node.closed)
    {
        path.closeSubPath();
        if (node.fillColour != -1)
        {
            g.setColour (rgb (node.fillColour, node.opacity));
            g.fillPath (path);
        }
    }
    // A width of 0 means fill only; closed shapes get mitred corners, open lines get curved joins,
    // and both get flat ends.
    if (node.strokeWidth > 0.0f)
    {
        g.setColour (rgb (node.strokeColour, node.opacity));
        const juce::PathStrokeType stroke (node.strokeWidth,
                                           node.closed ? juce::PathStrokeType::mitered : juce::PathStrokeType::curved,
                                           juce::PathStrokeType::butt);
        // a pattern without length would never end
        const bool patterned = node.dashed && std::isfinite (node.dashLength) && std::isfinite (node.gapLength)
                               && node.dashLength >= 0.0f && node.gapLength >= 0.0f
                               && node.dashLength + node.gapLength > 0.0f;
        if (patterned)
        {
            const float pattern[2] = { node.dashLength, node.gapLength };
            stroke.createDashedStroke (dashes, path, pattern, 2, {}, 1.0f);
            g.fillPath (dashes);
        }
        else
        {
            // what Graphics::strokePath does, into a path kept between nodes
            stroke.createStrokedPath (outline, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
            g.fillPath (outline);
        }
    }
}

void ScenePainter::paintRect (juce::Graphics& g, const ufuk::SceneNode& node)
{
    const juce::Rectangle<float> area (node.x, node.y, node.width, node.height);
    if (node.fillColour != -1)
    {
        g.setColour (rgb (node.fillColour, node.opacity));
        g.fillRect (area);
    }
    if (node.rectStrokeColour != -1)
    {
        g.setColour (rgb (node.rectStrokeColour, node.opacity));
        g.drawRect (area, 1.0f);
    }
}

void ScenePainter::paintText (juce::Graphics& g, const ufuk::SceneNode& node)
{
    // The single text node is created on first use and overwritten for each text drawn.
    if (text.nodes.empty())
        text.addNode (tesmar::ui::LayerKind::text, "scene text");
    auto& t = text.nodes.front();
    t.x = node.x;
    t.y = node.y;
    t.text = node.text;
    t.size = node.fontSize;
    t.tracking = node.tracking;
    t.align = node.justification;
    t.colour = node.strokeColour;
    t.opacity = node.opacity;
    tesmar::ui::paintLayers (g, text);
}

} // namespace reso::scene
