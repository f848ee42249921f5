/*
 * Checks the editor's main menu at two levels. First, the free functions in menu are tested with
 * plain numbers: they build the rows, place the panel under an anchor inside an area, scroll it
 * and lay out the size chips. Then the TesmarMainMenu component is opened in a fixture and driven
 * by synthetic clicks, wheel moves and keys. The fixture records every callback as a string in
 * calls, so each test can compare the order of side effects, such as close coming before the
 * chosen action. Reduce motion is process-wide, so it is reset in both SetUp and TearDown.
 */
#include "kit/Motion.h"
#include "kit/TesmarAboutWindow.h"
#include "kit/TesmarMainMenu.h"
#include "support/FakeOpener.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace tesmar::ui;
using menu::RowKind;
using reso::test::click;
using reso::test::mouseAt;
using reso::test::pumpUntil;

// Product info shared by the tests here; the version and host format feed the sub labels checked
// below, and the support page is the argument expected at the opener.
TesmarProductInfo product()
{
    TesmarProductInfo info;
    info.name = "ORVEL";
    info.version = "1.0.3";
    info.hostFormat = "VST3";
    info.platform = "Linux x64";
    info.accent = 0xFFFFBE26;
    info.productPage = "https://tesmar.audio/orvel";
    info.supportPage = "https://tesmar.audio/support";
    return info;
}

TEST (MenuRows, HeightsLabelsAndThePlatformOfThisBuild)
{
    // 23 and 4 reappear as the factory and user counts in the sub label of row 7; the 15 rows add
    // up to a content height of 481, the panel height the placement cases expect when the panel
    // fits.
    const auto rows = menu::buildRows (product(), 23, 4);
    ASSERT_EQ (rows.size(), 15u);
    EXPECT_EQ (menu::contentHeight (rows), 481);
    EXPECT_EQ (rows[1].kind, RowKind::uiSize);
    EXPECT_EQ (rows.back().label, "About ORVEL");
    EXPECT_EQ (rows.back().subLabel, juce::String::fromUTF8 ("v1.0.3 \xc2\xb7 VST3 \xc2\xb7 Linux x64"));
    EXPECT_EQ (rows[7].subLabel, juce::String::fromUTF8 ("23 factory \xc2\xb7 4 user"));
    EXPECT_EQ (rows[11].label, juce::String::fromUTF8 ("What\xe2\x80\x99s new"));
    EXPECT_EQ (rows[11].subLabel, "v1.0.3 notes");
}

//==============================================================================
struct PlacementCase
{
    const char* what;
    // The anchor is in the area's parent coordinates while expected is relative to the area: in
    // the last case the anchor (520, 60) in an area at (20, 20) gives a panel at (500, 40).
    juce::Point<int> anchor;
    juce::Rectangle<int> area;
    juce::Rectangle<int> expected;
};

// Lets gtest name a failing parameter by its description rather than dumping the struct.
void PrintTo (const PlacementCase& c, std::ostream* os) { *os << c.what; }

class MenuPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P (MenuPlacement, OpensUnderTheAnchorWithinTheArea)
{
    const auto& c = GetParam();
    // The panel stays 300 wide. Its x is capped at the area width minus 8 minus 300, so 1000 - 8 -
    // 300 = 692, and it is kept at least 8. A low anchor moves the panel up to end 8 above the
    // bottom, so 560 - 8 - 481 = 71. In the smallest editor the panel instead stays at y 30 and
    // shrinks to 420 - 30 - 8 = 382.
    EXPECT_EQ (menu::placePanel (c.anchor, c.area, 481), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Editors, MenuPlacement,
    ::testing::Values (
        PlacementCase { "1000 wide: under the button, kept 8 from the right", { 964, 38 }, { 0, 0, 1000, 560 }, { 692, 38, 300, 481 } },
        PlacementCase { "1250 wide: same size in window pixels", { 1205, 46 }, { 0, 0, 1250, 700 }, { 942, 46, 300, 481 } },
        PlacementCase { "smallest editor: shorter, scrolls", { 723, 30 }, { 0, 0, 750, 420 }, { 442, 30, 300, 382 } },
        PlacementCase { "anchor near the bottom: pinned above the edge", { 100, 400 }, { 0, 0, 1000, 560 }, { 100, 71, 300, 481 } },
        PlacementCase { "anchor off the left edge", { -20, 38 }, { 0, 0, 1000, 560 }, { 8, 38, 300, 481 } },
        PlacementCase { "area not at the origin", { 520, 60 }, { 20, 20, 1000, 560 }, { 500, 40, 300, 481 } }));

TEST (MenuRows, OnlyRowsInsideThePanelShowAndScrollingReachesTheLast)
{
    // No presets, so only row count and heights matter; the panel is the one the smallest editor
    // gets, 382 high against 481 of content.
    const auto rows = menu::buildRows (product(), 0, 0);
    const juce::Rectangle<int> panel (442, 30, 300, 382);
    auto bounds = menu::rowBounds (panel, 0, rows);
    // Rows are inset 1 pixel from the panel's sides and start 7 below its top; a row wholly
    // outside the visible panel comes back as an empty rectangle.
    EXPECT_EQ (bounds[0], juce::Rectangle<int> (443, 37, 298, 30));
    EXPECT_TRUE (bounds.back().isEmpty()); // about is below the fold
    EXPECT_EQ (menu::rowAt ({ 500, 405 }, panel, 0, rows), 11); // "What's new", cut by the panel's edge

    // The offset is clamped to content minus panel height, 481 - 382 = 99, so a full notch lands
    // exactly at that limit.
    const int offset = menu::scrolled (0, -1.0f, 481, panel.getHeight()); // one notch down, at most to the end
    EXPECT_EQ (offset, 99);
    bounds = menu::rowBounds (panel, offset, rows);
    EXPECT_FALSE (bounds.back().isEmpty());
    // At the largest offset the last row ends 7 above the panel's bottom, the same gap as at the
    // top.
    EXPECT_EQ (bounds.back().getBottom(), 30 + 382 - 7);
    EXPECT_TRUE (bounds[0].isEmpty());
    EXPECT_EQ (menu::rowAt (bounds.back().getCentre(), panel, offset, rows), 14);
    EXPECT_EQ (menu::rowAt ({ 443, 20 }, panel, offset, rows), -1); // above the panel
    // Five notches back up clamp at 0, never below.
    EXPECT_EQ (menu::scrolled (offset, 5.0f, 481, 382), 0);
    EXPECT_EQ (menu::scrolled (0, -1.0f, 481, 481), 0); // everything fits: no scrolling
}

//==============================================================================
struct StepsCase
{
    int minPercent, maxPercent;
    std::vector<int> steps;
};

class SizeSteps : public ::testing::TestWithParam<StepsCase>
{
};

TEST_P (SizeSteps, WithinTheAllowedRange)
{
    // From 100 to 160 only the listed steps inside appear and 160 itself is left out, while 80 to
    // 90, which holds none of them, gives its two ends, and 80 to 80 gives one.
    EXPECT_EQ (menu::sizeSteps (GetParam().minPercent, GetParam().maxPercent), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P (Ranges, SizeSteps,
    ::testing::Values (StepsCase { 75, 200, { 75, 100, 125, 150, 200 } }, StepsCase { 100, 160, { 100, 125, 150 } },
        StepsCase { 80, 90, { 80, 90 } }, StepsCase { 80, 80, { 80 } }));

struct CurrentCase
{
    int percent, expected;
};

class CurrentStep : public ::testing::TestWithParam<CurrentCase>
{
};

TEST_P (CurrentStep, IsTheNearestEarlierOnATie)
{
    // Picks the step nearest percent, the earlier one on a tie. For example, 112 is 12 from 100
    // and 13 from 125, so it gives 100, while 113 flips to 125. 175 is 25 from both 150 and 200
    // and gives 150. Values outside the list clamp to 75 or 200.
    EXPECT_EQ (menu::currentStep ({ 75, 100, 125, 150, 200 }, GetParam().percent), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Widths, CurrentStep,
    ::testing::Values (CurrentCase { 100, 100 }, CurrentCase { 118, 125 }, CurrentCase { 112, 100 }, CurrentCase { 113, 125 },
        CurrentCase { 175, 150 }, CurrentCase { 176, 200 }, CurrentCase { 40, 75 }, CurrentCase { 999, 200 }));

TEST (SizeChips, RightAlignedWithTheCurrentOneRaised)
{
    // Same x and width as the uiSize row of a panel at x 692: inset 1 on each side, 298 wide.
    const juce::Rectangle<int> row (693, 75, 298, 40);
    // The measuring lambda makes text 6.5 pixels per character so chip widths are predictable; 100
    // is the current size.
    const auto chips = menu::layoutChips ({ 75, 100, 125, 150, 200 }, 100, row,
        [] (const juce::String& s) { return 6.5f * (float) s.length(); });
    ASSERT_EQ (chips.size(), 5u);
    // widths: ceil(13) + 12 = 25, ceil(19.5) + 12 + 2 = 34, then 32 three times: 155 in all
    EXPECT_EQ (chips[0].bounds, juce::Rectangle<float> (693 + 282 - 157 + 1, 82, 25, 22));
    // The raised current chip carries 2 extra pixels of width and is 24 high against 22, starting
    // right after the first at 819 + 25 = 844.
    EXPECT_EQ (chips[1].bounds, juce::Rectangle<float> (844, 82, 34, 24));
    EXPECT_TRUE (chips[1].current);
    EXPECT_EQ (chips.back().bounds.getRight(), 693 + 282 - 1.0f);
    // The track spans x 818 to 975 and y 81 to 107, a pixel beyond the chips' tops and the raised
    // chip's bottom.
    EXPECT_EQ (menu::chipTrack (chips), juce::Rectangle<float> (818, 81, 157, 26));

    // Chips start at y 82, so 79 is 3 above and still hits while 77 misses; x 800 lies left of the
    // track.
    EXPECT_EQ (menu::chipAt (chips, { 850, 79 }), 1);  // 4 pixels of grace above
    EXPECT_EQ (menu::chipAt (chips, { 850, 77 }), -1);
    EXPECT_EQ (menu::chipAt (chips, { 800, 90 }), -1);
}

//==============================================================================
class MainMenu : public ::testing::Test
{
protected:
    // A fresh menu per test; SetUp wires every callback before opening, so calls holds only what
    // the test itself triggers.
    TesmarMainMenu menuUnderTest { product() };
    juce::StringArray calls;

    void SetUp() override
    {
        motion::setReduceMotion (false);
        menuUnderTest.onUiSize = [this] (int p) { calls.add ("size " + juce::String (p)); };
        menuUnderTest.onReduceMotion = [this] (bool on) { calls.add ("motion " + juce::String ((int) on)); };
        menuUnderTest.onShowHints = [this] (bool on) { calls.add ("hints " + juce::String ((int) on)); };
        menuUnderTest.onRescanLibrary = [this] { calls.add ("rescan"); };
        menuUnderTest.onAbout = [this] { calls.add ("about"); };
        menuUnderTest.onClose = [this] { calls.add ("close"); };
        // Same anchor and area as the first placement case, so the panel is (692, 38, 300, 481).
        menuUnderTest.openAt ({ 964, 38 }, { 0, 0, 1000, 560 });
    }
    void TearDown() override { motion::setReduceMotion (false); }

    // Clicking a row's centre keeps the tests independent of exact row heights.
    juce::Point<int> centreOf (RowKind kind) const { return menuUnderTest.boundsOf (kind).getCentre(); }
};

TEST_F (MainMenu, OpensCoveringTheAreaWithThePanelUnderTheAnchor)
{
    EXPECT_TRUE (menuUnderTest.isVisible());
    // The component covers the whole area, which is how a click outside the panel still reaches it
    // and closes the menu.
    EXPECT_EQ (menuUnderTest.getBounds(), juce::Rectangle<int> (0, 0, 1000, 560));
    EXPECT_EQ (menuUnderTest.getPanel(), juce::Rectangle<int> (692, 38, 300, 481));
    // Keyboard focus lets it receive Escape.
    EXPECT_TRUE (menuUnderTest.getWantsKeyboardFocus());
}

struct RowClick
{
    RowKind row;
    bool staysOpen;
    const char* calls;
};

class MainMenuRow : public MainMenu, public ::testing::WithParamInterface<RowClick>
{
};

TEST_P (MainMenuRow, ActsAndClosesUnlessASwitch)
{
    // Switch rows flip their state and stay open; action rows close first and then run their
    // callback; section and divider rows ignore clicks.
    click (menuUnderTest, centreOf (GetParam().row));
    EXPECT_EQ (menuUnderTest.isVisible(), GetParam().staysOpen);
    EXPECT_EQ (calls.joinIntoString (", "), GetParam().calls);
}

// Reduce motion starts off and hints start on, so one click reports motion 1 and hints 0.
INSTANTIATE_TEST_SUITE_P (Rows, MainMenuRow,
    ::testing::Values (RowClick { RowKind::reduceMotion, true, "motion 1" }, RowClick { RowKind::showHints, true, "hints 0" },
        RowClick { RowKind::rescan, false, "close, rescan" }, RowClick { RowKind::about, false, "close, about" },
        RowClick { RowKind::section, true, "" }, RowClick { RowKind::divider, true, "" }));

TEST_F (MainMenu, ReduceMotionSwitchIsProcessWide)
{
    // The menu's switch writes through to motion's global flag, and a second click turns it back
    // off.
    click (menuUnderTest, centreOf (RowKind::reduceMotion));
    EXPECT_TRUE (motion::isReduceMotion());
    EXPECT_TRUE (menuUnderTest.getReduceMotion());
    click (menuUnderTest, centreOf (RowKind::reduceMotion));
    EXPECT_FALSE (motion::isReduceMotion());
}

TEST_F (MainMenu, ChipChoosesTheSizeAndCloses)
{
    const auto chips = menuUnderTest.chips();
    ASSERT_EQ (chips.size(), 5u);
    EXPECT_TRUE (chips[1].current); // 100 %
    // Clicking the 125 chip closes before reporting the size, and the menu then holds 125 as its
    // current percent.
    click (menuUnderTest, chips[2].bounds.getCentre().toInt());
    EXPECT_FALSE (menuUnderTest.isVisible());
    EXPECT_EQ (calls.joinIntoString (", "), "close, size 125");
    EXPECT_EQ (menuUnderTest.getUiSizePercent(), 125);
}

TEST_F (MainMenu, ClickBesideTheChipsDoesNothing)
{
    // 40 pixels into the size row lies left of the chip track, so the click hits neither a chip
    // nor another row.
    click (menuUnderTest, menuUnderTest.boundsOf (RowKind::uiSize).getPosition() + juce::Point<int> (40, 20));
    EXPECT_TRUE (menuUnderTest.isVisible());
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (MainMenu, ClickOutsideOrEscapeClosesWithoutAction)
{
    // (100, 300) is outside the panel's x range 692 to 992, so the click only closes.
    click (menuUnderTest, { 100, 300 });
    EXPECT_FALSE (menuUnderTest.isVisible());
    EXPECT_EQ (calls.joinIntoString (", "), "close");

    // The first close hid the menu, so it is reopened; Escape is consumed, while any other key
    // returns false and is left for other handlers.
    menuUnderTest.openAt ({ 964, 38 }, { 0, 0, 1000, 560 });
    EXPECT_TRUE (menuUnderTest.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (menuUnderTest.isVisible());
    EXPECT_EQ (calls.joinIntoString (", "), "close, close");
    EXPECT_FALSE (menuUnderTest.keyPressed (juce::KeyPress ('a')));
}

TEST_F (MainMenu, WheelScrollsOnlyWhatDoesNotFit)
{
    // In the 1000 x 560 area all 481 pixels fit, so a wheel move changes nothing.
    menuUnderTest.mouseWheelMove (mouseAt (menuUnderTest, { 800.0f, 200.0f }), { 0.0f, -1.0f, false, false, false });
    EXPECT_EQ (menuUnderTest.getScrollOffset(), 0);

    menuUnderTest.openAt ({ 723, 30 }, { 0, 0, 750, 420 });
    // In the smallest editor a quarter notch moves 30 pixels, still under the 99 limit.
    menuUnderTest.mouseWheelMove (mouseAt (menuUnderTest, { 600.0f, 200.0f }), { 0.0f, -0.25f, false, false, false });
    EXPECT_EQ (menuUnderTest.getScrollOffset(), 30);
}

// Links open with the system's opener; the about row shows the about window when no callback is set.
TEST_F (MainMenu, PagesGoToTheOpenerAndAboutShowsTheWindow)
{
    // FakeOpener supplies a program that records its argument; pumpUntil waits until the opener
    // has no running process before that argument is read.
    reso::test::FakeOpener fake;
    menuUnderTest.getLinkOpener().setProgram (fake.program());
    click (menuUnderTest, centreOf (RowKind::contactSupport));
    EXPECT_FALSE (menuUnderTest.isVisible());
    ASSERT_TRUE (pumpUntil ([this] { return menuUnderTest.getLinkOpener().running() == 0; }));
    EXPECT_EQ (fake.argument(), "https://tesmar.audio/support");

    // Menu and about window are siblings in a 1000 x 560 editor; the card lands at (280, 146), the
    // same spot the about window's own centring test expects.
    TesmarAboutWindow about (product());
    juce::Component editor;
    editor.setBounds (0, 0, 1000, 560);
    editor.addChildComponent (menuUnderTest);
    editor.addChildComponent (about);
    menuUnderTest.onAbout = nullptr;
    menuUnderTest.setAboutWindow (&about);
    menuUnderTest.openAt ({ 964, 38 }, editor.getLocalBounds());
    click (menuUnderTest, centreOf (RowKind::about));
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getCardPosition(), juce::Point<float> (280, 146));
}

TEST_F (MainMenu, PresetFolderIsMadeAndOpened)
{
    reso::test::FakeOpener fake;
    // The folder sits two levels below the fake's folder and does not exist yet; the click must
    // create it before handing its full path to the opener.
    const auto folder = fake.getFolder().getChildFile ("UserPresets").getChildFile ("MY PRESETS");
    menuUnderTest.setPresetFolder (folder);
    menuUnderTest.getLinkOpener().setProgram (fake.program());
    click (menuUnderTest, centreOf (RowKind::openPresetFolder));
    EXPECT_TRUE (folder.isDirectory());
    ASSERT_TRUE (pumpUntil ([this] { return menuUnderTest.getLinkOpener().running() == 0; }));
    EXPECT_EQ (fake.argument(), folder.getFullPathName());
}

} // namespace
