/*
 * Checks the layer-list builders and paintLayers. The builders round geometry to hundredths, stamp
 * the current group, and split left-hand labels into two nodes. paintLayers draws fills, strokes,
 * shadows, gradients, text with alignment and coloured spans, paths, named icons and index ranges.
 * Each test builds a list, paints it onto a transparent canvas and inspects pixel alpha and
 * colour.
 */
#include "kit/Layers.h"

#include <gtest/gtest.h>

namespace
{
using namespace tesmar::ui;

// A transparent canvas that paints one list and answers questions about the ink.
struct Canvas
{
    // Starts fully transparent, so any pixel with alpha comes from the list.
    juce::Image image { juce::Image::ARGB, 300, 120, true };

    explicit Canvas (const LayerList& list)
    {
        juce::Graphics g (image);
        paintLayers (g, list);
    }

    // The alpha threshold of 60 ignores faint antialiasing at shape edges.
    bool inked (int x, int y) const { return image.getPixelAt (x, y).getAlpha() > 60; }

    int inkCount() const
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += inked (x, y) ? 1 : 0;
        return n;
    }

    // leftmost and rightmost inked columns, or -1
    std::pair<int, int> inkColumns() const
    {
        int lo = -1, hi = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (inked (x, y))
                {
                    // Each column stops at its first inked row. lo keeps the first inked column
                    // and hi the last one found.
                    lo = lo < 0 ? x : lo;
                    hi = x;
                    break;
                }
        return { lo, hi };
    }
};

TEST (LayerList, BuildersRoundGeometryAndStampTheGroup)
{
    LayerList list;
    // A new list starts in group "root"; builders copy whatever group is current onto each node
    // they add.
    EXPECT_EQ (list.group, "root");
    list.group = "ust_serit";
    auto& rect = list.addRect ("ust serit zemin", 12.345f, -0.005f, 699.996f, 40.0f, 0x16171A);
    // 12.345 rounds to 12.35, -0.005 to -0.01 (halves away from zero), and 699.996 to 700.
    EXPECT_FLOAT_EQ (rect.x, 12.35f);
    EXPECT_FLOAT_EQ (rect.y, -0.01f);
    EXPECT_FLOAT_EQ (rect.w, 700.0f);
    EXPECT_EQ (rect.group, "ust_serit");
    EXPECT_EQ (rect.kind, LayerKind::rect);

    auto& path = list.addPath ("egri", { { 1.234f, 2.345f }, { 3.0f, 4.0f } });
    EXPECT_FLOAT_EQ (path.points[0].x, 1.23f);
    EXPECT_FLOAT_EQ (path.points[0].y, 2.35f);

    auto& icon = list.addNode (LayerKind::icon, "arama ikon");
    // Bare nodes start with fill -1, meaning no fill, and full opacity.
    EXPECT_EQ (icon.fill, -1);
    EXPECT_FLOAT_EQ (icon.opacity, 1.0f);
    EXPECT_EQ (list.nodes.size(), 3u);
}

TEST (LayerList, LabelOnTheLeftIsTwoNodes)
{
    LayerList list;
    list.addLabel ("derinlik", 100.0f, 20.0f, "DEPTH", 0xEDE9E1, 10.0f, 'L');
    ASSERT_EQ (list.nodes.size(), 2u);
    // A left-aligned label becomes a "//" marker node, named with a " //" suffix in a fixed
    // colour, followed by the text node.
    EXPECT_EQ (list.nodes[0].name, "derinlik //");
    EXPECT_EQ (list.nodes[0].text, "//");
    EXPECT_EQ (list.nodes[0].colour, 0x6A6965);
    EXPECT_EQ (list.nodes[1].name, "derinlik");
    // The text is pushed right by 10 * 0.6 * 2 * 1.14 + 6 = 19.68, so x becomes 119.68.
    EXPECT_FLOAT_EQ (list.nodes[1].x, roundToHundredths (100.0f + 10.0f * 0.6f * 2.0f * 1.14f + 6.0f));

    list.addLabel ("sag", 50.0f, 0.0f, "MIX", 0x123456, 9.0f, 'R');
    ASSERT_EQ (list.nodes.size(), 3u);
    // A right-aligned label stays one node, with the marker written before the text.
    EXPECT_EQ (list.nodes[2].text, "// MIX");
    EXPECT_EQ (list.nodes[2].align, 'R');
    EXPECT_EQ (list.find ("sag"), &list.nodes[2]);
    // find matches whole names only; a prefix gives nullptr.
    EXPECT_EQ (list.find ("sa"), nullptr); // whole names only
}

TEST (PaintLayers, RectangleFillsStrokesAndSkipsEmptyShapes)
{
    LayerList list;
    list.addRect ("zemin", 10, 10, 50, 30, 0x16171A);
    // Fill -1 means none, so only the 2-pixel stroke is drawn; the frame's inside stays
    // transparent.
    list.addRect ("cerceve", 100, 10, 50, 30, -1, 0xFFBE26, 2.0f);
    list.addRect ("bos", 200, 10, 50, 30);         // no fill, no stroke
    list.addRect ("sifir", 200, 60, 0, 30, 0xFFFFFF); // no width
    Canvas canvas (list);
    EXPECT_EQ (canvas.image.getPixelAt (30, 20), juce::Colour (0xFF16171A));
    EXPECT_EQ (canvas.image.getPixelAt (100, 25), juce::Colour (0xFFFFBE26));
    EXPECT_FALSE (canvas.inked (125, 25)); // the frame's inside stays empty
    // Neither the unpainted rectangle nor the zero-width one leaves any ink from x = 195 onward.
    for (int y = 0; y < 120; ++y)
        for (int x = 195; x < 300; ++x)
            ASSERT_FALSE (canvas.inked (x, y)) << x << "," << y;
}

TEST (PaintLayers, RectangleWithoutPaintStillDrawsItsShadow)
{
    LayerList list;
    auto& r = list.addRect ("golge", 40, 40, 60, 30);
    r.shadow = true;
    r.shadowRadius = 6;
    r.shadowDy = 8;
    r.shadowAlpha = 1.0f;
    Canvas canvas (list);
    // The rectangle ends at y = 70, and the 8-pixel downward offset puts shadow at y = 74.
    EXPECT_GT (canvas.image.getPixelAt (70, 74).getAlpha(), 0); // below the rectangle
}

TEST (PaintLayers, GradientRunsTopToBottomAndOpacityScalesIt)
{
    LayerList list;
    auto& r = list.addRect ("gradyan", 0, 0, 20, 100);
    r.gradient = true;
    r.gradientTop = 0xFF0000;
    r.gradientBottom = 0x0000FF;
    r.opacity = 0.5f;
    Canvas canvas (list);
    const auto top = canvas.image.getPixelAt (10, 1), bottom = canvas.image.getPixelAt (10, 98);
    EXPECT_GT (top.getRed(), 200);
    EXPECT_GT (bottom.getBlue(), 200);
    // Opacity 0.5 gives alpha near 128 while keeping the gradient's colours.
    EXPECT_NEAR (top.getAlpha(), 128, 2);
}

TEST (PaintLayers, InnerShadowDarkensInsideTheEdgeOnly)
{
    LayerList list;
    auto& r = list.addRect ("kuyu", 50, 20, 150, 80, 0xFFFFFF);
    r.innerShadow = true;
    r.innerRadius = 4;
    r.innerDy = 3;
    r.innerAlpha = 1.0f;
    Canvas canvas (list);
    // The 3-pixel offset darkens the row just under the top edge. The centre stays pure white and
    // nothing spills outside.
    EXPECT_LT (canvas.image.getPixelAt (120, 21).getRed(), 200); // the top edge falls into shadow
    EXPECT_EQ (canvas.image.getPixelAt (120, 70), juce::Colour (0xFFFFFFFF));
    EXPECT_FALSE (canvas.inked (120, 10)); // nothing outside
}

struct EmptyTextCase
{
    const char* text;
    float opacity;
};

class TextThatDrawsNothing : public ::testing::TestWithParam<EmptyTextCase>
{
};

TEST_P (TextThatDrawsNothing, LeavesTheCanvasEmpty)
{
    LayerList list;
    list.addText ("yazi", 10, 10, GetParam().text, 20.0f, 0xFFFFFF, 14.0f, 'L', GetParam().opacity);
    EXPECT_EQ (Canvas (list).inkCount(), 0);
}

// Empty text, zero opacity and negative opacity each draw nothing.
INSTANTIATE_TEST_SUITE_P (Cases, TextThatDrawsNothing,
    ::testing::Values (EmptyTextCase { "", 1.0f }, EmptyTextCase { "ORVEL", 0.0f }, EmptyTextCase { "ORVEL", -1.0f }));

TEST (PaintLayers, TextOpacityAboveOneDrawsAtFullOpacity)
{
    LayerList list;
    list.addText ("yazi", 10, 10, "IIII", 30.0f, 0xFFFFFF, 0.0f, 'L', 1.5f);
    Canvas canvas (list);
    int opaque = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
            opaque += canvas.image.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
    // Opacity 1.5 acts as 1, so glyph cores reach alpha 255.
    EXPECT_GT (opaque, 50);
}

// The ink of a text node lies within its measured width: advance width less the trailing letter space.
struct AlignCase
{
    char align;
};

class TextAlignment : public ::testing::TestWithParam<AlignCase>
{
};

TEST_P (TextAlignment, InkSitsWhereTheAlignmentPutsTheWidth)
{
    const float size = 20.0f, tracking = 20.0f, anchor = 150.0f;
    const juce::String text ("HMH");
    // Tracking is a percentage of size: 20% of 20 adds 4 pixels per glyph. The trailing one is
    // taken off, so the width ends at the last glyph's ink.
    const float width = measureText (text, size, tracking) - size * tracking / 100.0f;
    float left = anchor;
    if (GetParam().align == 'C')
        left -= width / 2.0f;
    if (GetParam().align == 'R')
        left -= width;

    LayerList list;
    list.addText ("yazi", anchor, 20, text.toStdString(), size, 0xFFFFFF, tracking, GetParam().align);
    const auto [lo, hi] = Canvas (list).inkColumns();
    // "H" has a small side bearing on either side of its stems
    EXPECT_GE (lo, (int) left);
    // The bounds allow 4 pixels for the H's side bearings and 1 pixel for antialiasing at the
    // right.
    EXPECT_LE (lo, (int) left + 4);
    EXPECT_LE (hi, (int) (left + width) + 1);
    EXPECT_GE (hi, (int) (left + width) - 4);
}

INSTANTIATE_TEST_SUITE_P (Cases, TextAlignment, ::testing::Values (AlignCase { 'L' }, AlignCase { 'C' }, AlignCase { 'R' }));

TEST (PaintLayers, TextTopIsTheNodesY)
{
    LayerList list;
    list.addText ("yazi", 10, 40, "H", 20.0f, 0xFFFFFF);
    Canvas canvas (list);
    int top = -1;
    for (int y = 0; y < 120 && top < 0; ++y)
        for (int x = 0; x < 60; ++x)
            if (canvas.inked (x, y))
            {
                top = y;
                break;
            }
    // The node's y is the top of the text box, and the cap height sits up to 12 pixels below it at
    // size 20.
    EXPECT_GE (top, 40);
    EXPECT_LE (top, 40 + 12); // cap height sits below the ascent line
}

TEST (PaintLayers, SpansRecolourTheirGlyphsUpToTheLastOne)
{
    const float size = 20.0f;
    LayerList list;
    auto& node = list.addText ("yazi", 10, 20, "IIII", size, 0xFFFFFF, 0.0f);
    // A span's end past the glyph count is limited to the last glyph, so glyphs 1 to 3 turn red
    // and glyph 0 keeps the node's white.
    node.spans.push_back ({ 1, 99, 0xFF0000 }); // end beyond the glyph count
    Canvas canvas (list);

    const float advance = measureText ("I", size, 0.0f);
    int whiteColumns = 0, redColumns = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = 20; y < 50; ++y)
        {
            const auto p = canvas.image.getPixelAt (x, y);
            if (p.getAlpha() < 200)
                continue;
            // Columns inside the first glyph's advance must be white; every later column must be
            // red.
            const bool firstGlyph = x < 10 + (int) advance;
            if (firstGlyph)
                EXPECT_GT (p.getGreen(), 200) << x;
            else
                EXPECT_LT (p.getGreen(), 40) << x;
            (firstGlyph ? whiteColumns : redColumns) += 1;
        }
    EXPECT_GT (whiteColumns, 0);
    EXPECT_GT (redColumns, 0);
}

TEST (PaintLayers, PathNeedsTwoPointsAndFillsOnlyWhenClosed)
{
    LayerList single;
    single.addPath ("nokta", { { 10, 10 } }, 0xFFFFFF, 3.0f);
    // A single point draws nothing, even with a 3-pixel stroke.
    EXPECT_EQ (Canvas (single).inkCount(), 0);

    const std::vector<juce::Point<float>> square { { 20, 20 }, { 80, 20 }, { 80, 80 }, { 20, 80 } };
    LayerList open;
    open.addPath ("acik", square, 0xFFFFFF, 1.0f, 1.0f, false, 0xFF0000);
    // An open path strokes its outline but leaves its red fill unpainted; only a closed path
    // fills.
    EXPECT_FALSE (Canvas (open).inked (50, 50));

    LayerList closed;
    closed.addPath ("kapali", square, 0xFFFFFF, 1.0f, 1.0f, true, 0xFF0000);
    EXPECT_EQ (Canvas (closed).image.getPixelAt (50, 50), juce::Colour (0xFFFF0000));

    LayerList strokeless;
    // With stroke width 0 and an open path, nothing is drawn at all.
    strokeless.addPath ("cizgisiz", square, 0xFFFFFF, 0.0f, 1.0f, false);
    EXPECT_EQ (Canvas (strokeless).inkCount(), 0);
}

// Ink inside a box of the canvas.
int inkIn (const Canvas& canvas, juce::Rectangle<int> box)
{
    int n = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            n += canvas.inked (x, y) ? 1 : 0;
    return n;
}

struct IconCase
{
    const char* icon;
    juce::Rectangle<float> node;
    // Every inked pixel must fall inside this box, and the whole canvas must hold at least
    // minimumInk of them.
    juce::Rectangle<int> inkBox; // all ink lies inside
    int minimumInk;
};

class IconNodes : public ::testing::TestWithParam<IconCase>
{
};

TEST_P (IconNodes, DrawInsideTheirBox)
{
    const auto c = GetParam();
    LayerList list;
    auto& icon = list.addNode (LayerKind::icon, "ikon");
    icon.icon = c.icon;
    icon.x = c.node.getX();
    icon.y = c.node.getY();
    icon.w = c.node.getWidth();
    icon.h = c.node.getHeight();
    icon.colour = 0xFFFFFF;
    const Canvas canvas (list);
    const int total = canvas.inkCount();
    EXPECT_GE (total, c.minimumInk);
    // Equal counts show that no ink lies outside the box.
    EXPECT_EQ (inkIn (canvas, c.inkBox), total);
}

INSTANTIATE_TEST_SUITE_P (Cases, IconNodes,
    ::testing::Values (IconCase { "mark", { 100, 10, 100, 50 }, { 123, 8, 54, 54 }, 500 }, // fitted, centred
        IconCase { "bars", { 10, 10, 20, 12 }, { 10, 13, 20, 10 }, 60 },
        IconCase { "chevR", { 10, 10, 48, 48 }, { 24, 18, 20, 32 }, 100 },
        IconCase { "chevL", { 10, 10, 48, 48 }, { 24, 18, 20, 32 }, 100 },
        IconCase { "arrowR", { 10, 10, 48, 48 }, { 16, 16, 36, 36 }, 100 },
        IconCase { "gear", { 40, 40, 0, 0 }, { 40, 40, 16, 16 }, 80 },
        IconCase { "search", { 40, 40, 50, 50 }, { 40, 40, 12, 12 }, 10 },
        IconCase { "anything", { 40, 40, 50, 50 }, { 40, 40, 12, 12 }, 10 }));

TEST (PaintLayers, ChevronsPointOppositeWays)
{
    const auto tipColumn = [] (const char* name) {
        LayerList list;
        auto& icon = list.addNode (LayerKind::icon, "ok");
        icon.icon = name;
        icon.x = 10;
        icon.y = 10;
        icon.w = icon.h = 48;
        icon.colour = 0xFFFFFF;
        const Canvas canvas (list);
        // the tip is the ink on the middle row
        int x0 = -1;
        for (int x = 0; x < 100; ++x)
            if (canvas.inked (x, 34))
                x0 = x0 < 0 ? x : x0;
        return x0;
    };
    EXPECT_GT (tipColumn ("chevR"), 34);
    EXPECT_LT (tipColumn ("chevL"), 30);
}

TEST (PaintLayers, GearKeepsItsHoleOpen)
{
    LayerList list;
    auto& icon = list.addNode (LayerKind::icon, "ayar");
    icon.icon = "gear";
    icon.x = 40;
    icon.y = 40;
    icon.colour = 0xFFFFFF;
    const Canvas canvas (list);
    // The gear takes its 16-pixel default here, with its centre at 48,48 left clear inside the
    // ring.
    EXPECT_FALSE (canvas.inked (48, 48));
    EXPECT_TRUE (canvas.inked (48, 44)); // the ring around the hole
}

TEST (PaintLayers, DrawsOnlyTheRequestedRange)
{
    LayerList list;
    list.addRect ("a", 0, 0, 10, 10, 0xFF0000);
    list.addRect ("b", 20, 0, 10, 10, 0x00FF00);
    list.addRect ("c", 40, 0, 10, 10, 0x0000FF);
    juce::Image image (juce::Image::ARGB, 60, 10, true);
    {
        juce::Graphics g (image);
        // Only node 1 is drawn, so the range includes its start index and excludes its end. A
        // range past the end draws nothing and does not fail.
        paintLayers (g, list, 1, 2);
        paintLayers (g, list, 5, 9); // beyond the end: nothing
    }
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (25, 5), juce::Colour (0xFF00FF00));
    EXPECT_EQ (image.getPixelAt (45, 5).getAlpha(), 0);
}

TEST (MeasureText, GrowsWithTrackingByOneLetterSpacePerGlyph)
{
    const float plain = measureText ("ABCD", 10.0f, 0.0f);
    const float tracked = measureText ("ABCD", 10.0f, 14.0f);
    EXPECT_GT (plain, 20.0f);
    // Each glyph adds size * tracking / 100: 4 * 10 * 0.14 = 5.6. Empty text measures 0 whatever
    // the tracking.
    EXPECT_NEAR (tracked - plain, 4 * 10.0f * 0.14f, 0.05f);
    EXPECT_FLOAT_EQ (measureText ("", 10.0f, 14.0f), 0.0f);
}

} // namespace
