/*
 * Turns LayerList nodes into drawing calls and supplies the helpers that builders and panels
 * share: rounding to hundredths and 0xRRGGBB colour arithmetic. Each LayerList builder appends a
 * node stamped with the current group, rounds its geometry and hands the node back for further
 * fields. paintLayers later walks a slice of the list in order and sends each node to a painter by
 * its kind. Painters read only the node, apply its opacity to the colours they set, and skip nodes
 * with nothing to draw. Text goes through one font helper, so measureText and paintText agree on
 * widths.
 */
#include "kit/Layers.h"

#include "kit/Icons.h"
#include "kit/TesmarFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tesmar::ui
{

namespace
{
// The face is drawn at 1.32 times the nominal size, and tracking is divided by 132, that is by 100
// and by the same 1.32.
juce::Font textFont (float size, float tracking) { return weightedFont (0, size * 1.32f, tracking / 132.0f); }

// The 8-bit channel at bit offset 16, 8 or 0.
int channel (int c, int shift) { return (c >> shift) & 0xFF; }

// nearbyint under the default rounding mode rounds halves to even: 127.5 gives 128 and 126.5 gives
// 126.
int clampChannel (double v) { return (int) std::clamp (std::nearbyint (v), 0.0, 255.0); }

void paintRect (juce::Graphics& g, const LayerNode& n)
{
    // A zero or negative size draws nothing, not even the shadow or the stroke.
    if (n.w <= 0.0f || n.h <= 0.0f)
        return;
    const juce::Rectangle<float> area (n.x, n.y, n.w, n.h);

    // Order matters: the drop shadow goes under the fill, the inner shadow lies on it, and the
    // stroke is drawn last, on top.
    if (n.shadow)
    {
        // The shadow's alpha is scaled by the node's opacity, so fading a node fades its shadow
        // too.
        const float alpha = std::clamp (n.shadowAlpha * n.opacity, 0.0f, 1.0f);
        // DropShadow works in whole units, so the radius and offset are rounded and the rectangle
        // is snapped to integers.
        juce::DropShadow (juce::Colours::black.withAlpha (alpha), juce::roundToInt (n.shadowRadius),
            { juce::roundToInt (n.shadowDx), juce::roundToInt (n.shadowDy) })
            .drawForRectangle (g, area.toNearestInt());
    }

    // A gradient replaces the flat fill and runs from the top colour at y to the bottom colour at
    // y + h.
    if (n.gradient)
    {
        g.setGradientFill (juce::ColourGradient::vertical (rgb (n.gradientTop, n.opacity), n.y,
            rgb (n.gradientBottom, n.opacity), n.y + n.h));
        g.fillRect (area);
    }
    else if (n.fill != -1)
    {
        g.setColour (rgb (n.fill, n.opacity));
        g.fillRect (area);
    }

    if (n.innerShadow)
    {
        juce::Path shape;
        shape.addRectangle (area);
        detail::drawInnerShadow (g, shape,
            juce::Colours::black.withAlpha (std::clamp (n.innerAlpha * n.opacity, 0.0f, 1.0f)), n.innerRadius,
            n.innerDx, n.innerDy);
    }

    if (n.stroke != -1)
    {
        g.setColour (rgb (n.stroke, n.opacity));
        g.drawRect (area, n.strokeWidth);
    }
}

void paintText (juce::Graphics& g, const LayerNode& n)
{
    // Empty text or zero opacity skips all the font work.
    if (n.text.empty() || n.opacity <= 0.0f)
        return;

    const auto text = juce::String::fromUTF8 (n.text.c_str());
    const auto font = textFont (n.size, n.tracking);
    // One step of letter spacing, size × tracking / 100, comes off the measured width used for
    // alignment: size 10 and tracking 14 take off 1.4.
    const float width = font.getStringWidthFloat (text) - n.size * n.tracking / 100.0f;
    // x is the anchor: the left edge for 'L', the centre for 'C', the right edge for 'R'; any
    // other character acts as 'L'.
    float x = n.x;
    if (n.align == 'C')
        x -= width / 2.0f;
    else if (n.align == 'R')
        x -= width;

    juce::GlyphArrangement glyphs;
    // n.y is the top of the text; the baseline sits one ascent below it.
    glyphs.addLineOfText (font, text, x, n.y + font.getAscent());
    const float alpha = std::clamp (n.opacity, 0.0f, 1.0f);

    // Without spans the whole line is drawn in one colour with one call.
    if (n.spans.empty())
    {
        g.setColour (rgb (n.colour, alpha));
        glyphs.draw (g);
        return;
    }

    const int count = glyphs.getNumGlyphs();
    // Every glyph starts in the node's colour; a later span overwrites an earlier one where they
    // overlap.
    std::vector<int> colours ((size_t) count, n.colour);
    // Span bounds are cut to 0..count, so an inverted span colours nothing: [2, 9) over 4 glyphs
    // colours glyphs 2 and 3.
    for (const auto& span : n.spans)
        for (int i = std::max (span.first, 0); i < std::min (span.end, count); ++i)
            colours[(size_t) i] = span.colour;
    for (int i = 0; i < count; ++i)
    {
        g.setColour (rgb (colours[(size_t) i], alpha));
        glyphs.getGlyph (i).draw (g);
    }
}

void paintPath (juce::Graphics& g, const LayerNode& n)
{
    // A path needs two points at least; with one point or none nothing is drawn.
    if (n.points.size() < 2)
        return;
    juce::Path path;
    path.startNewSubPath (n.points.front());
    for (size_t i = 1; i < n.points.size(); ++i)
        path.lineTo (n.points[i]);
    // Only a closed path is filled; a fill on an open path is ignored.
    if (n.closed)
    {
        path.closeSubPath();
        if (n.fill != -1)
        {
            g.setColour (rgb (n.fill, n.opacity));
            g.fillPath (path);
        }
    }
    // A zero width gives a fill only; the stroke takes the node's colour, not its stroke field.
    if (n.strokeWidth > 0.0f)
    {
        g.setColour (rgb (n.colour, n.opacity));
        // Closed outlines get mitred corners and open polylines curved joints; the ends are cut
        // flat.
        g.strokePath (path, juce::PathStrokeType (n.strokeWidth,
                                n.closed ? juce::PathStrokeType::mitered : juce::PathStrokeType::curved,
                                juce::PathStrokeType::butt));
    }
}

void paintIcon (juce::Graphics& g, const LayerNode& n)
{
    const auto colour = rgb (n.colour, std::clamp (n.opacity, 0.0f, 1.0f));
    const juce::Rectangle<float> area (n.x, n.y, n.w, n.h);

    // Icons are picked by name; any name not listed, the empty one included, draws a ring with a
    // short diagonal line from its lower right.
    if (n.icon == "mark")
    {
        const auto& mark = markOutline();
        g.setColour (colour);
        // The mark's 100-unit box is fitted into the node's rectangle, centred and keeping its
        // proportions.
        g.fillPath (mark, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                              .getTransformToFit ({ 0.0f, 0.0f, 100.0f, 100.0f }, area));
    }
    else if (n.icon == "bars")
    {
        g.setColour (colour);
        // Three 1.5-unit bars, 3.75 apart from y + 3.25: their tops are at 3.25, 7 and 10.75, so
        // the last ends at 12.25, whatever the node's height.
        for (int i = 0; i < 3; ++i)
            g.fillRect (juce::Rectangle<float> (n.x, n.y + 3.25f + 3.75f * (float) i, n.w, 1.5f));
    }
    else if (n.icon == "chevR")
    {
        drawKitIcon (g, kitIconChevronRight, area, colour);
    }
    else if (n.icon == "chevL")
    {
        // `auto` copies the cached path, so mirroring the copy leaves the shared path untouched.
        auto mirrored = kitIconPath (kitIconChevronRight);
        // x becomes 24 − x, which mirrors the chevron inside its own 24-unit box, so it stays
        // centred.
        mirrored.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));
        strokeIconPath (g, mirrored, area, colour);
    }
    else if (n.icon == "arrowR")
    {
        static const juce::Path arrow = juce::Drawable::parseSVGPath ("M5 12h14 M12 5l7 7-7 7");
        strokeIconPath (g, arrow, area, colour);
    }
    else if (n.icon == "gear")
    {
        g.setColour (colour);
        // The gear's 16-unit box is placed at (x, y) unscaled; w and h play no part.
        g.fillPath (gearOutline(), juce::AffineTransform::translation (n.x, n.y));
    }
    else
    {
        g.setColour (colour);
        g.drawEllipse (n.x + 1.5f, n.y + 1.5f, 6.0f, 6.0f, 1.0f);
        g.drawLine (n.x + 7.2f, n.y + 7.2f, n.x + 10.8f, n.y + 10.8f, 1.2f);
    }
}
} // namespace

//==============================================================================
float roundToHundredths (float value)
{
    const double scaled = (double) value * 100.0;
    const double magnitude = std::abs (scaled);
    // within the float's own precision of a half counts as a half
    const double tolerance = magnitude * (double) FLT_EPSILON + 1.0e-9;
    double rounded;
    // 4e15 lies below 2^52, where doubles stop holding fractions. NaN and the infinities fail this
    // test and take the library path, so they come out unchanged.
    if (magnitude < 4.0e15)
    {
        // floor and round without the library's calls (every coordinate of every layer goes through here):
        // below 2^52 the truncation is the floor and the fraction is exact
        const double whole = (double) (std::int64_t) magnitude;
        const double fraction = magnitude - whole;
        // without a branch: which way a coordinate rounds is a coin toss to the processor's predictor
        const bool up = (fraction >= 0.5) | (std::abs (fraction - 0.5) <= tolerance);
        rounded = whole + (double) up;
    }
    else
    {
        const double whole = std::floor (magnitude);
        rounded = std::round (magnitude);
        if (std::abs (magnitude - whole - 0.5) <= tolerance)
            rounded = whole + 1.0;
    }
    // The rounding is done on the magnitude and the sign is put back, so halves go away from zero:
    // −1234.5 gives −1235, so −12.345 gives −12.35. A tiny negative comes out as −0.
    return (float) (std::copysign (rounded, scaled) / 100.0);
}

void roundToHundredths (const float* in, float* out, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // the arithmetic above on two values at once: the floor from adding and taking away 2^52 (which rounds to
    // the nearest whole number below 2^52) less one where that went up; values out of its range one by one
    const __m128d hundred = _mm_set1_pd (100.0), epsilon = _mm_set1_pd ((double) FLT_EPSILON),
                  least = _mm_set1_pd (1.0e-9), shift = _mm_set1_pd (4503599627370496.0), limit = _mm_set1_pd (4.0e15),
                  half = _mm_set1_pd (0.5), one = _mm_set1_pd (1.0), sign = _mm_set1_pd (-0.0);
    // Pairs are taken while two values remain; an odd last value goes to the loop at the end.
    for (; i + 2 <= count; i += 2)
    {
        // The pair is copied first, so `out` may be `in`. The two floats are loaded as one 64-bit
        // lane and widened to doubles, as the scalar path does.
        float pair[2] = { in[i], in[i + 1] };
        const __m128d scaled =
            _mm_mul_pd (_mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) pair))), hundred);
        const __m128d magnitude = _mm_andnot_pd (sign, scaled);
        // Unless both magnitudes are under the limit, the pair goes through the scalar function,
        // so large, infinite and NaN values come out as they would one by one.
        if (_mm_movemask_pd (_mm_cmplt_pd (magnitude, limit)) != 3) // (a NaN compares false)
        {
            out[i] = roundToHundredths (pair[0]);
            out[i + 1] = roundToHundredths (pair[1]);
            continue;
        }
        const __m128d tolerance = _mm_add_pd (_mm_mul_pd (magnitude, epsilon), least);
        const __m128d nearest = _mm_sub_pd (_mm_add_pd (magnitude, shift), shift);
        // Where rounding to nearest went up, one is taken off: 1234.7 rounds to 1235, above it, so
        // the floor is 1234; for 1234.3 the nearest is already 1234.
        const __m128d whole = _mm_sub_pd (nearest, _mm_and_pd (_mm_cmpgt_pd (nearest, magnitude), one));
        const __m128d fraction = _mm_sub_pd (magnitude, whole);
        // Comparisons give lanes of all ones or all zeros, so and-ing with one adds 1 only where
        // the value rounds up.
        const __m128d up = _mm_or_pd (
            _mm_cmpge_pd (fraction, half), _mm_cmple_pd (_mm_andnot_pd (sign, _mm_sub_pd (fraction, half)), tolerance));
        // `rounded` is never negative, so or-ing in the sign bit of `scaled` does what copysign
        // does.
        const __m128d rounded = _mm_or_pd (_mm_add_pd (whole, _mm_and_pd (up, one)), _mm_and_pd (scaled, sign));
        // The division by 100 is done in double and then narrowed, in the same order as the scalar
        // path.
        _mm_storel_epi64 ((__m128i*) pair, _mm_castps_si128 (_mm_cvtpd_ps (_mm_div_pd (rounded, hundred))));
        out[i] = pair[0];
        out[i + 1] = pair[1];
    }
#endif
    // The remainder, or every value when SSE2 is not available.
    for (; i < count; ++i)
        out[i] = roundToHundredths (in[i]);
}

juce::Colour rgb (int colour, float opacity)
{
    // The alpha byte is set to full before the opacity is applied; any bits above the low 24 are
    // masked off.
    return juce::Colour ((juce::uint32) (colour & 0xFFFFFF) | 0xFF000000u).withAlpha (std::clamp (opacity, 0.0f, 1.0f));
}

int mixRgb (int a, int b, float t)
{
    // A t of zero or less returns a as it is, without rounding; a t above 1 is held at 1, so the
    // result never passes b.
    if (t <= 0.0f)
        return a;
    const double f = std::min ((double) t, 1.0);
    int out = 0;
    for (int shift : { 16, 8, 0 })
    {
        const double ca = channel (a, shift), cb = channel (b, shift);
        // Each channel is a + (b − a) × t: 0x000000 to 0xFF0000 at 0.5 gives red 127.5, which
        // rounds to even 128, so the result is 0x800000.
        out |= clampChannel (ca + (cb - ca) * f) << shift;
    }
    return out;
}

int dimRgb (int c)
{
    int out = 0;
    for (int shift : { 16, 8, 0 })
        out |= clampChannel (channel (c, shift) * 0.87) << shift;
    return out;
}

int stepRgb (int a, int b, float maxStep)
{
    int largest = 0;
    for (int shift : { 16, 8, 0 })
        largest = std::max (largest, std::abs (channel (b, shift) - channel (a, shift)));
    // The largest channel gap sets t, so no channel moves more than maxStep: red 0 to 100 with
    // maxStep 10 gives t 0.1 and red 10. The max with 1 keeps equal colours from dividing by zero.
    const float t = std::min (maxStep / (float) std::max (largest, 1), 1.0f);
    return mixRgb (a, b, t);
}

//==============================================================================
LayerNode& LayerList::addNode (LayerKind kind, const std::string& name)
{
    // The group is copied in at creation; changing `group` later only affects nodes added after
    // that. The vector may reallocate, so a reference from an earlier builder call or from find is
    // good only until the next node is added.
    auto& node = nodes.emplace_back();
    node.kind = kind;
    node.name = name;
    node.group = group;
    return node;
}

LayerNode& LayerList::addRect (const std::string& name, float x, float y, float w, float h, int fill, int stroke,
    float strokeWidth, float opacity)
{
    auto& n = addNode (LayerKind::rect, name);
    // Only the geometry is rounded; the stroke width and the opacity are kept as given.
    n.x = roundToHundredths (x);
    n.y = roundToHundredths (y);
    n.w = roundToHundredths (w);
    n.h = roundToHundredths (h);
    n.fill = fill;
    n.stroke = stroke;
    n.strokeWidth = strokeWidth;
    n.opacity = opacity;
    return n;
}

LayerNode& LayerList::addText (const std::string& name, float x, float y, const std::string& text, float size,
    int colour, float tracking, char align, float opacity)
{
    auto& n = addNode (LayerKind::text, name);
    n.x = roundToHundredths (x);
    n.y = roundToHundredths (y);
    n.text = text;
    n.size = size;
    n.colour = colour;
    n.tracking = tracking;
    n.align = align;
    n.opacity = opacity;
    return n;
}

LayerNode& LayerList::addPath (const std::string& name, std::vector<juce::Point<float>> points, int colour,
    float strokeWidth, float opacity, bool closed, int fill)
{
    auto& n = addNode (LayerKind::path, name);
    n.points = std::move (points);
    for (auto& p : n.points)
        p = { roundToHundredths (p.x), roundToHundredths (p.y) };
    n.colour = colour;
    n.strokeWidth = strokeWidth;
    n.opacity = opacity;
    n.closed = closed;
    n.fill = fill;
    return n;
}

void LayerList::addLabel (const std::string& name, float x, float y, const std::string& text, int colour,
    float size, char align)
{
    // Only 'L' makes two nodes, named name + " //" and name. 'C' and 'R' make one node with the
    // slashes inside the text, so the slashes take the text's colour.
    if (align == 'L')
    {
        addText (name + " //", x, y, "//", size, 0x6A6965, 14.0f, 'L', 1.0f);
        // two slashes of the monospace face at 14 % tracking, then 6 units of air
        addText (name, x + size * 0.6f * 2.0f * 1.14f + 6.0f, y, text, size, colour, 14.0f, 'L', 1.0f);
        return;
    }
    addText (name, x, y, "// " + text, size, colour, 14.0f, align, 1.0f);
}

LayerNode* LayerList::find (const std::string& name)
{
    // A linear search that returns the first match; names need not be unique.
    for (auto& node : nodes)
        if (node.name == name)
            return &node;
    return nullptr;
}

//==============================================================================
void paintLayers (juce::Graphics& g, const LayerList& list, size_t first, size_t last)
{
    // A `last` past the end is cut to the count; a `first` at or past that end draws nothing.
    const size_t end = std::min (last, list.nodes.size());
    for (size_t i = first; i < end; ++i)
    {
        const auto& node = list.nodes[i];
        switch (node.kind)
        {
            case LayerKind::rect: paintRect (g, node); break;
            case LayerKind::text: paintText (g, node); break;
            case LayerKind::path: paintPath (g, node); break;
            case LayerKind::icon: paintIcon (g, node); break;
        }
    }
}

float measureText (const juce::String& text, float size, float tracking)
{
    // This is the same font as paintText uses, but without the one-step tracking trim that
    // paintText makes for alignment.
    return textFont (size, tracking).getStringWidthFloat (text);
}

} // namespace tesmar::ui
