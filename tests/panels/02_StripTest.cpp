/*
 * Checks the top strip panel three ways. strip::hitAt maps a point and the undo and redo
 * availability to the region it hits. strip::layers turns a panel state and per-region hover and
 * press levels into named drawing nodes. A StripPanel driven by mouse events reports hits through
 * onHit and eases its hover colours one tick at a time. The reduce-motion switch is global, so the
 * fixture clears it before and after each test, and the panel's layers() shows what the ticks have
 * reached.
 */
#include "kit/Motion.h"
#include "panels/StripPanel.h"
#include "support/LayerLookup.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso::ui;
using namespace reso::test;
using tesmar::ui::LayerList;

//==============================================================================
struct HitCase
{
    float x, y;
    bool canUndo, canRedo;
    int expected;
};

class StripHits : public ::testing::TestWithParam<HitCase>
{
};

// Regions are half-open boxes: the UNDO box holds 176,8 and 227.9,31.9 but not x 228 or y 32. UNDO
// and REDO count only when their flag is set; otherwise the point falls to none.
TEST_P (StripHits, FirstRegionHoldingThePoint)
{
    const auto c = GetParam();
    EXPECT_EQ (strip::hitAt ({ c.x, c.y }, c.canUndo, c.canRedo), c.expected) << c.x << ", " << c.y;
}

INSTANTIATE_TEST_SUITE_P (Points, StripHits,
    ::testing::Values (HitCase { 176, 8, true, true, strip::undo }, HitCase { 227.9f, 31.9f, true, true, strip::undo },
        HitCase { 228, 20, true, true, strip::none },      // right edge is out
        HitCase { 200, 32, true, true, strip::none },      // bottom edge is out
        HitCase { 200, 7.9f, true, true, strip::none },
        HitCase { 200, 20, false, true, strip::none },     // nothing to undo
        HitCase { 260, 20, true, false, strip::none },     // nothing to redo
        HitCase { 260, 20, false, true, strip::redo }, HitCase { 340, 20, false, false, strip::previousPreset },
        HitCase { 650, 20, false, false, strip::nextPreset }, HitCase { 364, 20, false, false, strip::presetField },
        HitCase { 635.9f, 20, false, false, strip::presetField }, HitCase { 830, 20, false, false, strip::slotA },
        HitCase { 860, 20, false, false, strip::slotB }, HitCase { 931, 20, false, false, strip::copySlot },
        HitCase { 690, 20, false, false, strip::settings }, HitCase { 100, 20, true, true, strip::none },
        HitCase { 960, 20, true, true, strip::none }));

//==============================================================================
TEST (StripLayers, AtRestWithNothingToUndo)
{
    // Value-initialised levels: nothing is hovered or pressed.
    const std::array<HoverPress, strip::regionCount> rest {};
    StripPanel panel;
    // Empty labels go through setState so that the layers read the defaults it puts in, FACTORY
    // and INIT.
    panel.setState ({ "", "", false, false, false, false });
    const auto list = strip::layers (panel.getState(), rest);

    std::vector<std::string> names;
    for (const auto& n : list.nodes)
    {
        names.push_back (n.name);
        // Every node of the strip belongs to the same group, and the names below are compared in
        // order as well.
        EXPECT_EQ (n.group, "ust_serit");
    }
    const std::vector<std::string> expected { "ust serit", "ust serit alt kenar", "isaret", "kelime", "UNDO dugme",
        "UNDO yazi", "REDO dugme", "REDO yazi", "preset onceki", "preset onceki ok", "preset alani",
        "preset klasor", "preset adi", "preset caret", "preset sonraki", "preset sonraki ok", "A yuvasi",
        "A harf", "B yuvasi", "B harf", "A>B dugme", "A>B yazi", "A>B ok", "A>B yazi B", "menu dugme",
        "menu ikon" };
    EXPECT_EQ (names, expected);

    // flat UNDO and REDO
    EXPECT_EQ (node (list, "UNDO dugme").fill, 0x1C1D21);
    EXPECT_FALSE (node (list, "UNDO dugme").gradient);
    EXPECT_EQ (node (list, "REDO yazi").colour, 0x6A6965);

    EXPECT_EQ (node (list, "preset klasor").text, "FACTORY /");
    EXPECT_EQ (node (list, "preset adi").text, "INIT");
    EXPECT_FLOAT_EQ (node (list, "preset adi").x, 452.0f); // 376 + 7.4 x 9 + 9.4

    const auto& word = node (list, "kelime");
    // One coloured span, starting at character 7 of the node's text.
    ASSERT_EQ (word.spans.size(), 1u);
    EXPECT_EQ (word.spans[0].first, 7);
    EXPECT_EQ (word.spans[0].colour, 0xFFBE26);

    EXPECT_EQ (node (list, "A yuvasi").stroke, 0xFFBE26); // A is the active slot
    // The inactive slot gets a fill of -1, the value A gets in the next test once B is active.
    EXPECT_EQ (node (list, "B yuvasi").fill, -1);
    EXPECT_EQ (node (list, "B harf").colour, 0x6A6965);
    EXPECT_GT (node (list, "preset caret").points[2].y, node (list, "preset caret").points[0].y); // points down
}

TEST (StripLayers, LiveHistoryBrowserOpenAndSlotB)
{
    const std::array<HoverPress, strip::regionCount> rest {};
    // Folder and name come first, then the flags for undo and redo, and the last two for the open
    // browser and slot B; all four are set here.
    const auto list = strip::layers ({ "BASS", "SUB CLEAN", true, true, true, true }, rest);
    EXPECT_TRUE (node (list, "UNDO dugme").gradient);
    EXPECT_EQ (node (list, "UNDO dugme").gradientTop, 0x2C2D32);
    EXPECT_EQ (node (list, "REDO yazi").colour, 0x8C8A85);
    EXPECT_FLOAT_EQ (node (list, "preset adi").x, 429.8f); // "BASS /" is 6 characters
    EXPECT_EQ (node (list, "preset alani").stroke, 0x8C8A85);
    EXPECT_LT (node (list, "preset caret").points[2].y, node (list, "preset caret").points[0].y); // points up
    EXPECT_EQ (node (list, "B harf").colour, 0xFFBE26);
    EXPECT_EQ (node (list, "A yuvasi").fill, -1);
}

TEST (StripLayers, HoverAndPressColours)
{
    // Next-preset is hovered, and slot B is both hovered and pressed, at full level, so the
    // colours are the end values without ticking.
    std::array<HoverPress, strip::regionCount> levels {};
    levels[strip::nextPreset].hover.value = 1.0f;
    levels[strip::slotB].press.value = 1.0f;
    levels[strip::slotB].hover.value = 1.0f;
    const auto list = strip::layers ({ "FACTORY", "INIT", false, false, false, false }, levels);

    EXPECT_EQ (node (list, "preset sonraki").gradientTop, 0x393A41);
    EXPECT_EQ (node (list, "preset sonraki").gradientBottom, 0x303137);
    EXPECT_EQ (node (list, "preset sonraki ok").colour, 0xEDE9E1);
    EXPECT_EQ (node (list, "preset onceki ok").colour, 0x8C8A85);

    const auto& b = node (list, "B yuvasi"); // pressed: fully toward its pressed tone, with an inner shadow
    EXPECT_EQ (b.fill, 0x1B1C1F);
    EXPECT_TRUE (b.innerShadow);
    EXPECT_FLOAT_EQ (b.innerAlpha, 0.6f);
}

//==============================================================================
class Strip : public ::testing::Test
{
protected:
    StripPanel panel;
    std::vector<int> hits;

    // onHit records every region the panel fires, and undo is the only live history button in
    // these tests.
    void SetUp() override
    {
        tesmar::ui::motion::setReduceMotion (false);
        panel.onHit = [this] (int h) { hits.push_back (h); };
        panel.setState ({ "FACTORY", "INIT", true, false, false, false });
    }
    void TearDown() override { tesmar::ui::motion::setReduceMotion (false); }

    // Sixty ticks are enough for the hover easing in these tests to come to rest.
    void settle()
    {
        for (int i = 0; i < 60; ++i)
            panel.tick();
    }
};

TEST_F (Strip, ActsOnThePressAndDraggingOffDoesNotCancel)
{
    // The hit fires on mouseDown, before any release.
    panel.mouseDown (mouseEvent (panel, { 650, 20 }, left));
    EXPECT_EQ (hits, std::vector<int> { strip::nextPreset });
    panel.mouseDrag (mouseEvent (panel, { 100, 20 }, left, 1, true, { 650, 20 }));
    panel.mouseUp (mouseEvent (panel, { 100, 20 }, {}, 1, true, { 650, 20 }));
    EXPECT_EQ (hits.size(), 1u);

    settle(); // released off the button: no highlight is left behind
    const auto list = panel.layers();
    EXPECT_EQ (node (list, "preset sonraki ok").colour, 0x8C8A85);
}

TEST_F (Strip, DisabledRedoIgnoresTheMouse)
{
    // REDO is off in the fixture's state, so hovering over it selects no region and keeps the
    // normal cursor.
    panel.mouseMove (mouseEvent (panel, { 260, 20 }));
    EXPECT_EQ (panel.hoveredRegion(), strip::none);
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    click (panel, { 260, 20 });
    EXPECT_TRUE (hits.empty());

    click (panel, { 200, 20 }); // UNDO is live
    EXPECT_EQ (hits, std::vector<int> { strip::undo });
}

TEST_F (Strip, HoverEasesInAndReducedMotionJumps)
{
    panel.mouseMove (mouseEvent (panel, { 700, 20 }));
    EXPECT_EQ (panel.hoveredRegion(), strip::settings);
    // One tick after the hover moves the icon only partway, between its rest and hovered colours.
    EXPECT_TRUE (panel.tick());
    const int eased = node (panel.layers(), "menu ikon").colour;
    EXPECT_NE (eased, 0x8C8A85);
    EXPECT_NE (eased, 0xEDE9E1);
    settle();
    EXPECT_EQ (node (panel.layers(), "menu ikon").colour, 0xEDE9E1);
    EXPECT_FALSE (panel.tick()); // at rest: no repaint

    tesmar::ui::motion::setReduceMotion (true);
    // With reduce motion on, leaving the panel returns the icon to its rest colour in a single
    // tick.
    panel.mouseExit (mouseEvent (panel, { 700, 45 }));
    EXPECT_TRUE (panel.tick());
    EXPECT_EQ (node (panel.layers(), "menu ikon").colour, 0x8C8A85);
}

TEST_F (Strip, AStillMarkerOnAParentStopsTheEasing)
{
    juce::Component parent;
    parent.addAndMakeVisible (panel);
    // Marking the parent still makes one tick reach the arrow's full hovered colour.
    tesmar::ui::motion::setMotionStill (parent, true);
    panel.mouseMove (mouseEvent (panel, { 650, 20 }));
    panel.tick();
    EXPECT_EQ (node (panel.layers(), "preset sonraki ok").colour, 0xEDE9E1);
    // The panel belongs to the fixture and outlives this local parent, so it is detached first.
    parent.removeChildComponent (&panel);
}

TEST_F (Strip, EmptyLabelsShowTheDefaults)
{
    // The two ticks show that the state change asks for exactly one repaint.
    panel.setState ({ "", "", false, false, false, false });
    EXPECT_EQ (panel.getState().folder, "FACTORY");
    EXPECT_EQ (panel.getState().name, "INIT");
    EXPECT_TRUE (panel.tick());
    EXPECT_FALSE (panel.tick());
}

} // namespace
