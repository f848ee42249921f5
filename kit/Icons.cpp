/*
 * Builds the kit's icon and outline paths once, on first use, into function-local statics and
 * draws them into a target rectangle. kitIconPath hands out a reference to a cached 24-unit path,
 * strokeIconPath scales and centres any such path, and drawKitIcon chains the two. The gear and
 * the mark are built from computed points and quadrilaterals, not parsed path data.
 * drawInnerShadow clips to a shape and shadows a frame around it, so only the shadow falling
 * inside the shape shows.
 */
#include "kit/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace tesmar::ui
{

namespace
{
juce::Path parsed (const char* data) { return juce::Drawable::parseSVGPath (data); }
} // namespace

// All four paths are parsed on the first call, whatever id is asked for; the language initialises
// function-local statics once, so the returned reference stays valid for the rest of the process.
const juce::Path& kitIconPath (int id)
{
    static const juce::Path menu = parsed ("M4 6h16 M4 12h16 M4 18h16");
    static const juce::Path close = parsed ("M18 6 6 18 M6 6l12 12");
    static const juce::Path chevron = parsed ("m9 18 6-6-6-6");
    static const juce::Path link = parsed (
        "M15 3h6v6 M10 14 21 3 M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6");
    switch (id)
    {
        case kitIconClose: return close;
        case kitIconChevronRight: return chevron;
        case kitIconExternalLink: return link;
        // Any id outside 1..3, negative ones included, falls back to the menu icon.
        default: return menu;
    }
}

void strokeIconPath (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, juce::Colour colour)
{
    // The smaller side sets the scale so the icon stays square: a 48 x 30 area gives 30 / 24 =
    // 1.25.
    const float scale = std::min (area.getWidth(), area.getHeight()) / 24.0f;
    // An empty or inverted area gives a zero or negative scale, and nothing is drawn.
    if (scale <= 0.0f)
        return;
    // Scale first, then move the scaled box's centre (12 * scale) onto the area's centre: with
    // scale 1.25 and centre (24, 15) the offset is (9, 0).
    const auto transform = juce::AffineTransform::scale (scale).translated (
        area.getCentreX() - 12.0f * scale, area.getCentreY() - 12.0f * scale);
    g.setColour (colour);
    // The stroke width scales with the icon, so it stays 2 of the 24 units at any size.
    g.strokePath (path, juce::PathStrokeType (2.0f * scale, juce::PathStrokeType::curved,
                          juce::PathStrokeType::rounded), transform);
}

void drawKitIcon (juce::Graphics& g, int id, juce::Rectangle<float> area, juce::Colour colour)
{
    strokeIconPath (g, kitIconPath (id), area, colour);
}

const juce::Path& gearOutline()
{
    static const juce::Path gear = [] {
        juce::Path p;
        const double pi = juce::MathConstants<double>::pi;
        // Points in polar form around the centre (8, 8) of the 16-unit box.
        const auto at = [] (double radius, double angle) {
            return juce::Point<float> ((float) (8.0 + radius * std::cos (angle)), (float) (8.0 + radius * std::sin (angle)));
        };
        bool first = true;
        for (int i = 0; i < 8; ++i)
        {
            const double theta = i * 2.0 * pi / 8.0;
            // The inner corners at radius 5.6 spread wider in angle than the outer ones at 7.6, so
            // each tooth narrows toward its tip.
            const juce::Point<float> tooth[] = { at (5.6, theta - 0.2937389131106457),
                at (7.6, theta - 0.19006635554218249), at (7.6, theta + 0.19006635554218249),
                at (5.6, theta + 0.2937389131106457) };
            for (const auto& point : tooth)
            {
                // Only the very first corner starts the subpath; every later corner, across all
                // teeth, continues it, so the rim is one closed polygon of 32 points.
                if (first)
                    p.startNewSubPath (point);
                else
                    p.lineTo (point);
                first = false;
            }
        }
        p.closeSubPath();
        // A 16-sided polygon of radius 2.4 stands in for the round hole.
        for (int j = 0; j < 16; ++j)
        {
            const auto point = at (2.4, j * 2.0 * pi / 16.0);
            if (j == 0)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
        }
        p.closeSubPath();
        // Even-odd filling makes the inner polygon a hole whatever the winding direction of either
        // subpath.
        p.setUsingNonZeroWinding (false);
        return p;
    }();
    return gear;
}

const juce::Path& markOutline()
{
    // two uprights with a notch between them: a peak cut out of a steady line
    static const juce::Path mark = [] {
        juce::Path p;
        // The outer uprights are plain rectangles; the middle two are trapezoids that end at y 46
        // and y 54, leaving an 8-unit gap between them.
        p.addQuadrilateral (10, 18, 28, 18, 28, 82, 10, 82);
        p.addQuadrilateral (36, 18, 64, 18, 55, 46, 45, 46);
        p.addQuadrilateral (45, 54, 55, 54, 64, 82, 36, 82);
        p.addQuadrilateral (72, 18, 90, 18, 90, 82, 72, 82);
        return p;
    }();
    return mark;
}

} // namespace tesmar::ui

namespace tesmar::detail
{

void drawInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float blur, float dx, float dy)
{
    if (colour.isTransparent() || shape.isEmpty())
        return;

    // The saved state is restored on return, so the caller's clip is left as it was.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);

    // Below half a unit the blur would round to zero, so a hard-edged shadow is drawn by hand
    // instead.
    if (blur < 0.5f)
    {
        if (dx == 0.0f && dy == 0.0f)
            return;
        // Even-odd filling covers the big rectangle except the shape shifted by the offset; inside
        // the clip that leaves a band on the side opposite the offset: dx 2, dy 0 gives a 2-unit
        // strip at the left edge.
        juce::Path uncovered;
        uncovered.addRectangle (shape.getBounds().expanded (std::abs (dx) + std::abs (dy) + 2.0f));
        uncovered.addPath (shape, juce::AffineTransform::translation (dx, dy));
        uncovered.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (uncovered);
        return;
    }

    // The frame must reach far enough past the shape that its outer edge casts no shadow into the
    // clip: blur 4, dx 1, dy 2 give 1 + 12 + 2 + 2 = 17.
    const float margin = std::max (std::abs (dx) + 3.0f * blur + std::abs (dy) + 2.0f, 8.0f);
    juce::Path frame;
    frame.addRectangle (shape.getBounds().expanded (margin));
    // The shape is cut out of the frame by even-odd filling; the frame's shadow spills into that
    // hole, which is all the clip lets through.
    frame.addPath (shape);
    frame.setUsingNonZeroWinding (false);
    // DropShadow takes a whole-unit radius and offset, so fractions are rounded here.
    juce::DropShadow (colour, juce::roundToInt (blur), { juce::roundToInt (dx), juce::roundToInt (dy) })
        .drawForPath (g, frame);
}

} // namespace tesmar::detail
