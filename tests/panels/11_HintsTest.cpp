/*
 * Checks the hint table and the line that shows it: every Region owns one row, in region order,
 * with upper-case "what" and "how" texts that fit the line at the smallest editor scale. Strip hit
 * codes and rail controls each map to a distinct region, and out-of-range codes map to
 * Region::none. Parameterised suites run one case per region, per strip item or per control's
 * gesture list. The HintLine fixture drives the fade one tick at a time and sets reduced motion
 * back to off before and after each test, since that setting is shared by every test in the
 * process.
 */
#include "kit/Layers.h"
#include "kit/Motion.h"
#include "panels/HintLine.h"
#include "panels/RailModel.h"
#include "panels/StripPanel.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace reso::ui;
using hints::Region;

// At the smallest editor the surface is drawn at 0.75 pixels a unit; the resize corner keeps its 18 pixels.
constexpr float smallestScale = 750.0f / 1000.0f;
// The corner is not scaled with the surface, so it is subtracted after scaling when the line's
// right edge is checked.
constexpr float cornerPixels = 18.0f;

// Gives failure messages the region's number followed by its row's "what" text.
juce::String regionName (Region r) { return juce::String ((int) r) + " " + hints::table()[(size_t) r].what; }

//==============================================================================
// Every row of the table, one case each.
class HintRow : public ::testing::TestWithParam<int>
{
protected:
    // Casting the parameter to Region relies on region values running from zero up, one for each
    // table row.
    Region region() const { return (Region) GetParam(); }
};

TEST_P (HintRow, HasItsOwnRowWithBothPartsFilled)
{
    const auto& row = hints::table()[(size_t) GetParam()];
    // The table is indexed by region value, so row i must carry region i.
    EXPECT_EQ (row.region, region()) << "the rows follow the order of the regions";
    // More than three characters after trimming rejects empty or blank texts.
    EXPECT_GT (juce::String (row.what).trim().length(), 3);
    EXPECT_GT (juce::String (row.how).trim().length(), 3);
    // the interface's voice: upper case like every other label
    EXPECT_EQ (juce::String::fromUTF8 (row.what), juce::String::fromUTF8 (row.what).toUpperCase());
    // Any lower-case letter makes the string differ from its upper-case copy.
    EXPECT_EQ (juce::String::fromUTF8 (row.how), juce::String::fromUTF8 (row.how).toUpperCase());
}

TEST_P (HintRow, FitsTheLineAtTheSmallestEditor)
{
    const auto line = hints::lineFor (region());
    // Size and tracking are both scaled by 0.75, as the line is drawn at the smallest editor.
    const float pixels =
        tesmar::ui::measureText (line, hints::textSize * smallestScale, hints::textTracking * smallestScale);
    EXPECT_LE (pixels, hints::lineWidth * smallestScale) << regionName (region()).toStdString();
}

TEST_P (HintRow, DrawsWhatInIvoryAndHowInGrey)
{
    // One text node holds the whole line; its "how" part is recoloured by a span rather than drawn
    // as a second node.
    const auto list = hintLayers (region(), 1.0f);
    ASSERT_EQ (list.nodes.size(), 1u);
    const auto& node = list.nodes[0];
    EXPECT_EQ (juce::String::fromUTF8 (node.text.c_str()), hints::lineFor (region()));
    EXPECT_EQ (node.colour, colours::ivory);
    ASSERT_EQ (node.spans.size(), 1u);
    EXPECT_EQ (node.spans[0].colour, colours::grey);
    const auto line = hints::lineFor (region());
    // The grey span must begin where the "how" text begins and run to the end of the line, so the
    // "what" part stays ivory.
    EXPECT_TRUE (line.substring (node.spans[0].first)
                     .startsWith (juce::String::fromUTF8 (hints::table()[(size_t) GetParam()].how)));
    EXPECT_EQ (node.spans[0].end, line.length());
}

// Range excludes its end, giving exactly one case for each region from 0 to regionCount - 1.
INSTANTIATE_TEST_SUITE_P (EveryRegion, HintRow, ::testing::Range (0, hints::regionCount));

//==============================================================================
TEST (HintTable, TheLineLeavesTheResizeCornerFreeAtTheSmallestEditor)
{
    // At scale 0.75 the line's right edge must end at or before 750 - 18 = 732 pixels.
    EXPECT_LE ((hints::lineX + hints::lineWidth) * smallestScale, 750.0f - cornerPixels);
    // below the history view and the rail, inside the surface
    EXPECT_GE (hints::lineY, 548.0f);
    EXPECT_LE (hints::lineY + hints::lineHeight, 560.0f);
    // The line must be at least 1.32 times the text size tall.
    EXPECT_LE (hints::textSize * 1.32f, hints::lineHeight);
}

TEST (HintTable, EveryStripRegionAndRailControlHasItsOwnRow)
{
    // insert returns false for a region already seen, so a strip code and a rail control sharing a
    // row fail here.
    std::set<Region> seen;
    for (int hit = 0; hit < strip::regionCount; ++hit)
    {
        const auto r = hints::forStrip (hit);
        ASSERT_NE (r, Region::none) << hit;
        EXPECT_TRUE (seen.insert (r).second) << hit;
    }
    for (int c = 0; c < chrome::ctlCount; ++c)
    {
        const auto r = hints::forRail (c);
        ASSERT_NE (r, Region::none) << c;
        EXPECT_TRUE (seen.insert (r).second) << c;
        // the row speaks of the control the rail shows there
        EXPECT_TRUE (hints::lineFor (r).startsWith (juce::String (rail::item (c).label) + ":")) << c;
    }
    // One past the last code and far-off values alike must give no region.
    for (int outside : { -1, strip::regionCount, 100 })
        EXPECT_EQ (hints::forStrip (outside), Region::none);
    for (int outside : { -1, chrome::ctlCount })
        EXPECT_EQ (hints::forRail (outside), Region::none);
    // Region::none yields empty text and no layers, so nothing is drawn without a control.
    EXPECT_TRUE (hints::lineFor (Region::none).isEmpty());
    EXPECT_TRUE (hintLayers (Region::none, 1.0f).nodes.empty());
}

// The strip's codes come in their own order; each lands on the row that names it.
struct StripCase
{
    int hit;
    const char* startsWith;
};

class StripHint : public ::testing::TestWithParam<StripCase>
{
};

TEST_P (StripHint, NamesTheItem)
{
    EXPECT_TRUE (hints::lineFor (hints::forStrip (GetParam().hit)).startsWith (GetParam().startsWith))
        << hints::lineFor (hints::forStrip (GetParam().hit));
}

// Nine strip items, listed by their codes rather than in region order.
INSTANTIATE_TEST_SUITE_P (Items, StripHint,
    ::testing::Values (StripCase{ strip::undo, "UNDO" }, StripCase{ strip::redo, "REDO" },
        StripCase{ strip::previousPreset, "PREVIOUS PRESET" }, StripCase{ strip::nextPreset, "NEXT PRESET" },
        StripCase{ strip::presetField, "PRESETS" }, StripCase{ strip::slotA, "SLOT A" },
        StripCase{ strip::slotB, "SLOT B" }, StripCase{ strip::copySlot, "A>B" },
        StripCase{ strip::settings, "SETTINGS" }));

// What can be dragged says how: the gestures it takes, by name.
struct GestureCase
{
    Region region;
    std::vector<const char*> words;
};

class NamesItsGestures : public ::testing::TestWithParam<GestureCase>
{
};

TEST_P (NamesItsGestures, InItsLine)
{
    const auto line = hints::lineFor (GetParam().region);
    for (auto* word : GetParam().words)
        EXPECT_TRUE (line.contains (word)) << line << " lacks " << word;
}

// Shared by the three rail faders and the low-protect control, which all take the same gestures.
const std::vector<const char*> faderWords{ "DRAG", "SHIFT OR CTRL", "WHEEL", "DOUBLE-CLICK", "ALT-CLICK",
    "RIGHT-CLICK" };

INSTANTIATE_TEST_SUITE_P (Controls, NamesItsGestures,
    ::testing::Values (GestureCase{ hints::rail (chrome::depth), faderWords },
        GestureCase{ hints::rail (chrome::selectivity), faderWords },
        GestureCase{ hints::rail (chrome::trim), faderWords }, GestureCase{ Region::lowProtect, faderWords },
        GestureCase{ Region::bandHandle, { "DRAG", "GAIN", "FREQUENCY", "WHEEL FOR Q", "DOUBLE-CLICK", "ALT-CLICK" } },
        GestureCase{ Region::focusLow, { "DRAG", "EDGE", "WHEEL", "DOUBLE-CLICK", "RIGHT-CLICK" } },
        GestureCase{ Region::focusHigh, { "DRAG", "EDGE", "WHEEL", "DOUBLE-CLICK", "RIGHT-CLICK" } },
        GestureCase{ hints::rail (chrome::mode), { "CLICK" } }, GestureCase{ Region::bandType, { "CLICK" } },
        GestureCase{ Region::helpButton, { "ESCAPE" } }));

//==============================================================================
// The line's fade, with and without reduced motion.
class HintLineFade : public ::testing::Test
{
protected:
    HintLine line;
    void SetUp() override { tesmar::ui::motion::setReduceMotion (false); }
    void TearDown() override { tesmar::ui::motion::setReduceMotion (false); }

    // Counts ticks until the opacity equals the target exactly; the 200 cap ends the loop if a
    // fade never lands on it.
    int ticksUntil (float opacity)
    {
        int ticks = 0;
        while (line.opacity() != opacity && ticks < 200)
            line.tick(), ++ticks;
        return ticks;
    }
};

TEST_F (HintLineFade, FadesInOverAControlAndOutAfterIt)
{
    EXPECT_TRUE (line.isVisible());
    line.setRegion (hints::rail (chrome::depth));
    line.tick();
    // From hidden, the first tick lifts the opacity to 0.22.
    EXPECT_NEAR (line.opacity(), 0.22f, 1e-6f);
    // More than five ticks to full opacity shows the fade is gradual.
    EXPECT_GT (ticksUntil (1.0f), 5);
    EXPECT_EQ (line.shownRegion(), hints::rail (chrome::depth));

    line.setRegion (Region::none);
    line.tick();
    EXPECT_LT (line.opacity(), 1.0f);
    EXPECT_EQ (line.shownRegion(), hints::rail (chrome::depth)) << "the text stays while it fades";
    // The text is dropped only once the fade reaches zero.
    EXPECT_GT (ticksUntil (0.0f), 5);
    EXPECT_EQ (line.shownRegion(), Region::none);
    EXPECT_TRUE (line.layers().nodes.empty());
    EXPECT_FALSE (line.tick()) << "nothing left to draw, nothing repainted";
}

TEST_F (HintLineFade, MovingToTheNextControlSwapsTheTextWithoutAFade)
{
    line.setRegion (hints::rail (chrome::depth));
    ticksUntil (1.0f);
    line.setRegion (hints::rail (chrome::mix));
    line.tick();
    EXPECT_EQ (line.shownRegion(), hints::rail (chrome::mix));
    // With the line already at full opacity, a new region swaps the text at once and keeps opacity
    // at 1.
    EXPECT_EQ (line.opacity(), 1.0f);
}

TEST_F (HintLineFade, ReducedMotionShowsAndHidesAtOnce)
{
    tesmar::ui::motion::setReduceMotion (true);
    line.setRegion (Region::bandHandle);
    // With reduced motion a single tick reaches full opacity, and one more reaches zero.
    line.tick();
    EXPECT_EQ (line.opacity(), 1.0f);
    line.setRegion (Region::none);
    line.tick();
    EXPECT_EQ (line.opacity(), 0.0f);
}

TEST_F (HintLineFade, OffHidesTheLineAndIgnoresTheRegion)
{
    line.setRegion (hints::rail (chrome::depth));
    ticksUntil (1.0f);
    line.setShowing (false);
    EXPECT_FALSE (line.isVisible());
    EXPECT_TRUE (line.layers().nodes.empty());
    line.setRegion (hints::rail (chrome::mix));
    // While hidden, a new region is ignored and tick asks for no repaint.
    EXPECT_FALSE (line.tick());
    EXPECT_TRUE (line.layers().nodes.empty());

    line.setShowing (true); // back on: nothing until the pointer is over a control again
    EXPECT_TRUE (line.isVisible());
    EXPECT_EQ (line.shownRegion(), Region::none);
}

} // namespace
