/*
 * Tests the editor's overlay layer. It covers the help and menu buttons on the design surface, and
 * the main menu, about card, quickstart card and notice as window-pixel children above the
 * content. It also covers the size chips and when their width is stored, the automatic quickstart
 * after the opening reveal, bypass dimming, menu switches, link failure notices, preset rescans
 * and product info. Each editor's intro reads `clock`, a time in seconds that the test advances by
 * hand, so the reveal's timing does not follow real time. The message loop is still pumped so that
 * ticks see the new time, and settings are read back from ui-settings.json as JSON.
 */
#include "base/BuildInfo.h"
#include "base/UserData.h"
#include "editor/ProductInfo.h"
#include "editor/ResoEditor.h"
#include "kit/Motion.h"
#include "kit/Platform.h"
#include "processor/ResoProcessor.h"
#include "support/FakeOpener.h"
#include "support/RendererChoice.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace reso;
using tesmar::ui::menu::RowKind;
using tesmar::ui::motion::isMotionStill;
using tesmar::ui::motion::setReduceMotion;
using test::click;
using test::pump;
using test::pumpUntil;

// An editor over a fresh per-user folder, with the intro on a clock the test moves.
class Overlays : public ::testing::Test
{
protected:
    juce::File root = userDataFolder();
    juce::File settingsFile = root.getChildFile ("ui-settings.json");
    std::unique_ptr<ResoProcessor> processor;
    // The intro's time in seconds; tests advance it to move the reveal and the dimming forward.
    double clock = 100.0;

    void SetUp() override
    {
        test::useSoftwareView(); // the pictures are component snapshots
        root.deleteRecursively();
        setReduceMotion (false);
        processor = std::make_unique<ResoProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        pump (20);
        root.deleteRecursively();
        setReduceMotion (false);
    }

    std::unique_ptr<ResoEditor> open()
    {
        auto editor = std::make_unique<ResoEditor> (*processor);
        // Replaces the intro's time source with `clock` straight after construction.
        editor->getOverlays().getIntro().setClock ([this] { return clock; });
        return editor;
    }

    // On the desktop, as a host shows it; the intro starts with the first tick.
    std::unique_ptr<ResoEditor> show()
    {
        auto editor = open();
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Ticks begin once the editor is on the desktop, and waiting for the intro to start means
        // later clock advances act on a running reveal.
        pumpUntil ([&] { return editor->getOverlays().getIntro().hasStarted(); });
        return editor;
    }

    void setBypass (bool on)
    {
        auto* bypass = processor->getParameters().getParameter ("bypass");
        // Normalised value: 1 bypasses and 0 does not.
        bypass->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    juce::var storedSettings() const { return juce::JSON::parse (settingsFile.loadFileAsString()); }

    static int displayLimit()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? editorsize::maxWidthForUserArea (display->userArea) : editorsize::maxWidth;
    }
};

TEST_F (Overlays, ButtonsOnTheSurfaceAndOverlaysInWindowPixels)
{
    auto editor = open();
    auto& o = editor->getOverlays();
    // Design-surface coordinates: two 26 by 24 buttons 2 pixels apart, the right one ending 10
    // pixels from the right of the 1000-wide surface.
    EXPECT_EQ (o.getHelpButton().getBounds(), juce::Rectangle<int> (936, 8, 26, 24));
    EXPECT_EQ (o.getMenuButton().getBounds(), juce::Rectangle<int> (964, 8, 26, 24));
    EXPECT_EQ (o.getHelpButton().getTooltip(), "Quickstart");
    EXPECT_EQ (o.getMenuButton().getTooltip(), "Menu");

    // the overlays are the editor's own children above the content, the corner stays on top
    const juce::Component* expected[] = { &editor->getContent(), &o.getAboutWindow(), &o.getMainMenu(),
        &o.getQuickstart(), &o.getNotice() };
    // Children 0 to 4 are the content and the four overlays in this order, and the last child is
    // the resize corner.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (editor->getChildComponent (i), expected[i]) << i;
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), editor->getResizeCorner());
    for (auto* overlay : { (juce::Component*) &o.getAboutWindow(), (juce::Component*) &o.getMainMenu(),
             (juce::Component*) &o.getQuickstart(), (juce::Component*) &o.getNotice() })
        EXPECT_FALSE (overlay->isVisible());
}

class MenuAtWidth : public Overlays, public ::testing::WithParamInterface<int>
{
};

TEST_P (MenuAtWidth, OpensUnderItsButtonAtTheSamePixelSize)
{
    const int width = GetParam();
    auto editor = open();
    editor->setSize (width, editorsize::heightFor (width));
    auto& o = editor->getOverlays();
    editor->showBrowser();

    o.toggleMainMenu();
    auto& menu = o.getMainMenu();
    ASSERT_TRUE (menu.isVisible());
    EXPECT_FALSE (editor->getBrowser().isVisible()); // the menu hides the panels' overlays
    // The menu covers the whole editor, and its panel is laid out in editor pixels rather than
    // scaled with the content.
    EXPECT_EQ (menu.getBounds(), editor->getLocalBounds());
    const auto button = editor->getLocalArea (&o.getMenuButton(), o.getMenuButton().getLocalBounds());
    const auto panel = menu.getPanel();
    EXPECT_EQ (panel.getY(), button.getBottom() + 6);
    // At 1250 the panel's right edge is at 1242, still 8 pixels in, and the panel stays 300 by 481
    // at both widths.
    EXPECT_EQ (panel.getRight(), width - 8);
    EXPECT_EQ (panel.getWidth(), 300);
    EXPECT_EQ (panel.getHeight(), 481);
    EXPECT_TRUE (o.getMenuButton().getToggleState());

    o.toggleMainMenu(); // a second click closes it
    EXPECT_FALSE (menu.isVisible());
    EXPECT_FALSE (o.getMenuButton().getToggleState());
}

INSTANTIATE_TEST_SUITE_P (Widths, MenuAtWidth, ::testing::Values (1000, 1250));

TEST_F (Overlays, SizeChipResizesClosesAndTheWidthIsStoredAtClose)
{
    // 1250 is 125 % of the 1000 design width, so a display whose limit is smaller cannot hold it.
    if (displayLimit() < 1250)
        GTEST_SKIP() << "the display is too small for 125 %";
    {
        auto editor = open();
        editor->getOverlays().tick();
        editor->getOverlays().toggleMainMenu();
        auto& menu = editor->getOverlays().getMainMenu();
        const auto chips = menu.chips();
        ASSERT_EQ (chips.size(), 5u);
        ASSERT_EQ (chips[2].step, 125);
        // At the starting 1000 width the second chip is marked current.
        EXPECT_TRUE (chips[1].current);
        click (menu, chips[2].bounds.getCentre().toInt());
        EXPECT_FALSE (menu.isVisible());
        // 125 % of 1000 by 560 is 1250 by 700.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1250, 700));
        editor->getOverlays().tick();
        EXPECT_EQ (menu.getUiSizePercent(), 125);
    }
    // The editor's scope has ended, so this reads what its destruction stored.
    EXPECT_EQ (storedSettings().getProperty ("uiWidth", 0), juce::var (1250));
}

TEST_F (Overlays, SizeChipStopsAtTheDisplay)
{
    auto editor = open();
    // 200 % asks for 2000 and 50 % for 500; the first stops at the display's limit and the second
    // at the 750 minimum.
    editor->getOverlays().chooseUiSize (200);
    EXPECT_EQ (editor->getWidth(), std::min (2000, displayLimit()));
    editor->getOverlays().chooseUiSize (50);
    EXPECT_EQ (editor->getWidth(), 750);
}

TEST_F (Overlays, ResizingClosesTheMenuRecentresTheCardAndKeepsTheAboutCard)
{
    auto editor = open();
    auto& o = editor->getOverlays();
    o.toggleMainMenu();
    // A resize closes the open menu.
    editor->setSize (1100, 616);
    EXPECT_FALSE (o.getMainMenu().isVisible());

    o.showQuickstart();
    o.getAboutWindow().showIn (editor->getLocalBounds());
    const auto aboutCard = o.getAboutWindow().getCardPosition();
    editor->setSize (900, 504);
    EXPECT_TRUE (o.getQuickstart().isVisible());
    // The card is recentred on the new 900 by 504 editor, whose centre is 450, 252, while the
    // about card keeps its position and only its covering bounds follow the editor.
    EXPECT_EQ (o.getQuickstart().getCard().getCentre(), juce::Point<int> (450, 252));
    EXPECT_EQ (o.getQuickstart().getBounds(), editor->getLocalBounds());
    EXPECT_EQ (o.getAboutWindow().getCardPosition(), aboutCard);
    EXPECT_EQ (o.getAboutWindow().getBounds(), editor->getLocalBounds());
}

TEST_F (Overlays, HelpButtonShowsTheCardAndSkipStoresItAsSeen)
{
    auto editor = open();
    auto& o = editor->getOverlays();
    editor->showBrowser();
    o.toggleMainMenu();
    // Besides showing the card, the help button closes both the browser and the menu.
    o.getHelpButton().triggerClick();
    pump (30);
    EXPECT_FALSE (editor->getBrowser().isVisible());
    EXPECT_FALSE (o.getMainMenu().isVisible());
    ASSERT_TRUE (o.getQuickstart().isVisible());
    // A 520 by 240 card centred on the 1000 by 560 editor: 240 + 260 = 500 and 160 + 120 = 280.
    EXPECT_EQ (o.getQuickstart().getCard(), juce::Rectangle<int> (240, 160, 520, 240));

    o.getQuickstart().getSkipButton().triggerClick();
    pump (30);
    EXPECT_FALSE (o.getQuickstart().isVisible());
    EXPECT_EQ (storedSettings().getProperty ("quickstartSeen", false), juce::var (true));
}

//==============================================================================
struct FirstRun
{
    const char* what;
    const char* settings;   // ui-settings.json, or null
    bool legacyMarker;      // "quickstart.seen" exists
    // Whether the card should appear once the reveal is over.
    bool shows;
};

// Prints the case's description in gtest's output.
void PrintTo (const FirstRun& c, std::ostream* os) { *os << c.what; }

class AutomaticQuickstart : public Overlays, public ::testing::WithParamInterface<FirstRun>
{
};

TEST_P (AutomaticQuickstart, ShowsOnceAfterTheReveal)
{
    const auto& c = GetParam();
    root.createDirectory();
    if (c.settings != nullptr)
        settingsFile.replaceWithText (c.settings);
    if (c.legacyMarker)
        root.getChildFile ("quickstart.seen").replaceWithText ("");

    auto editor = show();
    auto& card = editor->getOverlays().getQuickstart();
    // One second after the start the reveal is still running; by 1.3 seconds the card has shown or
    // has been kept back.
    clock += 1.0;
    pump (100);
    EXPECT_FALSE (card.isVisible()); // the reveal is still running
    clock += 0.3;
    pump (100);
    EXPECT_EQ (card.isVisible(), c.shows);
    if (! c.shows)
        return;
    EXPECT_EQ (card.getCard().getCentre(), editor->getLocalBounds().getCentre());
    EXPECT_EQ (storedSettings().getProperty ("quickstartSeen", false), juce::var (true)); // shown is seen
    editor.reset();

    // A new editor over the same folder reads quickstartSeen and keeps the card hidden.
    auto next = show();
    clock += 2.0;
    pump (150);
    EXPECT_FALSE (next->getOverlays().getQuickstart().isVisible());
}

// The card shows for a new user and when ui-settings.json cannot be parsed. quickstartSeen true
// keeps it back, and so does the older quickstart.seen file, even beside quickstartSeen false.
INSTANTIATE_TEST_SUITE_P (Users, AutomaticQuickstart,
    ::testing::Values (FirstRun { "new user", nullptr, false, true },
        FirstRun { "seen", "{\"quickstartSeen\": true}", false, false },
        FirstRun { "earlier version's marker", "{\"quickstartSeen\": false}", true, false },
        FirstRun { "broken settings file", "[1, 2", false, true }));

TEST_F (Overlays, BypassedAtTheEndOfTheRevealTheCardWaits)
{
    // Bypass is set before the editor shows, so the reveal ends while bypass is on.
    setBypass (true);
    auto editor = show();
    clock += 3.0;
    pump (100);
    EXPECT_FALSE (editor->getOverlays().getQuickstart().isVisible());
    // Turning bypass off and advancing 1.3 seconds lets the held-back card appear.
    setBypass (false);
    pump (50);
    clock += 1.3;
    pump (100);
    EXPECT_TRUE (editor->getOverlays().getQuickstart().isVisible());
}

// A panel the user opened before the reveal ended keeps the card back until it is closed: the card never
// covers what the user is working in.
struct OpenPanel
{
    const char* what;
    // Opens and closes one kind of panel on the given editor.
    std::function<void (ResoEditor&)> open, close;
};

void PrintTo (const OpenPanel& c, std::ostream* os) { *os << c.what; }

class PanelOpenAtTheEndOfTheReveal : public Overlays, public ::testing::WithParamInterface<OpenPanel>
{
};

TEST_P (PanelOpenAtTheEndOfTheReveal, KeepsTheCardBackUntilItCloses)
{
    auto editor = show();
    GetParam().open (*editor);
    clock += 3.0;
    pump (100);
    EXPECT_FALSE (editor->getOverlays().getQuickstart().isVisible());
    // Closing the panel releases the held-back card.
    GetParam().close (*editor);
    EXPECT_TRUE (pumpUntil ([&] { return editor->getOverlays().getQuickstart().isVisible(); }));
}

// Opened while the card shows, the panel takes the card's place instead of opening under it.
TEST_P (PanelOpenAtTheEndOfTheReveal, OpenedOverTheCardTakesItsPlace)
{
    auto editor = show();
    clock += 3.0;
    auto& card = editor->getOverlays().getQuickstart();
    ASSERT_TRUE (pumpUntil ([&] { return card.isVisible(); }));
    GetParam().open (*editor);
    // Opening the panel hides the visible card within a short pump.
    pump (20);
    EXPECT_FALSE (card.isVisible());
    GetParam().close (*editor);
    pump (100);
    EXPECT_FALSE (card.isVisible()); // shown once is seen: it does not come back
}

INSTANTIATE_TEST_SUITE_P (Panels, PanelOpenAtTheEndOfTheReveal,
    ::testing::Values (OpenPanel { "browser", [] (ResoEditor& e) { e.showBrowser(); }, [] (ResoEditor& e) { e.hideOverlays(); } },
        OpenPanel { "settings", [] (ResoEditor& e) { e.showGear(); }, [] (ResoEditor& e) { e.hideOverlays(); } },
        OpenPanel { "main menu", [] (ResoEditor& e) { e.getOverlays().toggleMainMenu(); },
            [] (ResoEditor& e) { e.getOverlays().toggleMainMenu(); } }),
    [] (const ::testing::TestParamInfo<OpenPanel>& param) { return std::string (param.param.what) == "main menu" ? std::string ("mainMenu") : std::string (param.param.what); });

//==============================================================================
// What the editor shows at a point of the design surface.
juce::Colour shownAt (ResoEditor& editor, float x, float y)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    // Design x and y are scaled by width over 1000: at 1250 wide, x 856 reads pixel column 1070.
    const float scale = (float) editor.getWidth() / 1000.0f;
    return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
}

TEST_F (Overlays, BypassDimsTheViewAndRailButNotTheStrip)
{
    root.createDirectory();
    // Reduce motion makes the dimming immediate, and quickstartSeen keeps the card from covering
    // the sampled points.
    settingsFile.replaceWithText ("{\"reduceMotion\": true, \"quickstartSeen\": true}");
    auto editor = show();
    pump (50);
    const auto view = shownAt (*editor, 360, 300), rail = shownAt (*editor, 856, 300), strip = shownAt (*editor, 500, 20);

    setBypass (true);
    pump (50); // a few ticks; with reduce motion the dimming is immediate
    // Bypass leaves the intro's progress at 0 and the content still.
    EXPECT_EQ (editor->getOverlays().getIntro().currentProgress(), 0.0);
    EXPECT_TRUE (isMotionStill (&editor->getContent()));
    const auto dimmedRail = shownAt (*editor, 856, 300);
    // veiled with the background colour at 65 %
    EXPECT_NEAR (dimmedRail.getRed(), 0.35f * rail.getRed() + 0.65f * 0x16, 1.5f);
    // The view is checked on its blue channel against 0x1A, as the rail was checked on red against
    // 0x16.
    EXPECT_NEAR (shownAt (*editor, 360, 300).getBlue(), 0.35f * view.getBlue() + 0.65f * 0x1A, 1.5f);
    // The strip is not dimmed and reads the same as before.
    EXPECT_EQ (shownAt (*editor, 500, 20), strip);

    setBypass (false);
    pump (50);
    // Un-bypassing makes the content move again, and the rail returns to its sampled colour.
    EXPECT_FALSE (isMotionStill (&editor->getContent()));
    EXPECT_EQ (shownAt (*editor, 856, 300), rail);
}

TEST_F (Overlays, WithoutReduceMotionTheDimmingRunsForAMoment)
{
    auto editor = show();
    clock += 2.0;
    pump (100);
    setBypass (true);
    pump (50);
    clock += 0.5;
    pump (100);
    // Half a second after bypass, the dimming's progress is near 0.75 and the editor is still
    // moving.
    EXPECT_NEAR (editor->getOverlays().getIntro().currentProgress(), 0.75, 0.02);
    EXPECT_FALSE (isMotionStill (editor.get()));
    clock += 1.0;
    pump (100);
    // One second later the progress is back to 0 and the editor is still.
    EXPECT_EQ (editor->getOverlays().getIntro().currentProgress(), 0.0);
    EXPECT_TRUE (isMotionStill (editor.get()));
}

//==============================================================================
TEST_F (Overlays, MenuSwitchesAreStoredAndKeepTheMenuOpen)
{
    auto editor = open();
    auto& o = editor->getOverlays();
    o.toggleMainMenu();
    auto& menu = o.getMainMenu();
    // The clicks land at row centres taken from the menu's own layout, so they follow the rows if
    // the layout changes.
    click (menu, menu.boundsOf (RowKind::showHints).getCentre());
    click (menu, menu.boundsOf (RowKind::reduceMotion).getCentre());
    EXPECT_TRUE (menu.isVisible());
    EXPECT_TRUE (tesmar::ui::motion::isReduceMotion());
    const auto stored = storedSettings();
    EXPECT_EQ (stored.getProperty ("showHints", true), juce::var (false));
    // showHints defaults to true and is stored as false; reduceMotion becomes true both in the
    // file and process-wide.
    EXPECT_EQ (stored.getProperty ("reduceMotion", false), juce::var (true));
}

TEST_F (Overlays, PageThatCannotOpenSaysSo)
{
    reso::test::FakeOpener noBrowser (3);
    auto editor = open();
    auto& o = editor->getOverlays();
    o.getMainMenu().getLinkOpener().setProgram (noBrowser.program());
    o.toggleMainMenu();
    click (o.getMainMenu(), o.getMainMenu().boundsOf (RowKind::userManual).getCentre());
    // The notice appears only after the loop has run, so the test waits for it.
    ASSERT_TRUE (pumpUntil ([&] { return o.getNotice().isVisible(); }));
    EXPECT_EQ (o.getNotice().getHeading(), "COULD NOT OPEN");
    EXPECT_EQ (o.getNotice().getSubject(), o.getMainMenu().getProductInfo().productPage);
    EXPECT_EQ (o.getNotice().getReason(), "NO PROGRAM ON THIS SYSTEM OPENS IT");
    // The notice card fits within the editor's height.
    EXPECT_TRUE (o.getNotice().getCard().getBottom() <= editor->getHeight());
    // A click on the card dismisses the notice.
    click (o.getNotice(), o.getNotice().getCard().getCentre());
    EXPECT_FALSE (o.getNotice().isVisible());
}

TEST_F (Overlays, RescanCountsTheNewUserPresets)
{
    auto editor = open();
    auto& o = editor->getOverlays();
    // Fills the menu rows before the rescan label is read.
    o.refreshMenuInfo();
    const auto& rows = o.getMainMenu().getRows();
    const auto rescanLabel = [&rows] {
        for (const auto& row : rows)
            if (row.kind == RowKind::rescan)
                return row.subLabel;
        return juce::String();
    };
    const auto factory = juce::String (processor->getPresetLibrary().factoryCount());
    EXPECT_EQ (rescanLabel(), factory + juce::String::fromUTF8 (" factory \xc2\xb7 0 user"));

    // A second library over the same folder saves a preset using the first entry's values, as
    // another plugin instance would; the menu's count shows it after the rescan click.
    PresetLibrary elsewhere (root); // another instance saves a preset
    ASSERT_GE (elsewhere.save ("MINE", processor->getPresetLibrary().entry (0).values, false), 0);
    o.toggleMainMenu();
    click (o.getMainMenu(), o.getMainMenu().boundsOf (RowKind::rescan).getCentre());
    EXPECT_EQ (rescanLabel(), factory + juce::String::fromUTF8 (" factory \xc2\xb7 1 user"));
}

TEST_F (Overlays, ProductInfoComesFromTheBuildAndTheSystem)
{
    const auto info = productInfo (*processor);
    EXPECT_EQ (info.version, reso::build::productVersion);
    EXPECT_EQ (info.format, "VST3, LV2, Standalone");
    EXPECT_EQ (info.hostFormat, ""); // no wrapper around an in-process processor
    EXPECT_EQ (info.platform, tesmar::ui::platformDescription());
    EXPECT_EQ (info.licences, info.homePage); // the test program has no bundle around it
    EXPECT_TRUE (info.homePage.startsWith ("https://"));
    for (const auto& [label, value] : info.aboutRows())
        EXPECT_FALSE (value.contains ("Windows") || value.contains ("x86_64")) << label;
}

// Closing the editor while every overlay is open and the reveal runs leaves nothing behind.
TEST_F (Overlays, ClosingWithEverythingOpenLeavesNothingBehind)
{
    // Motion listener baseline, compared once the editor and its overlays are destroyed.
    const int listeners = tesmar::ui::motion::listenerCount();
    {
        auto editor = show();
        auto& o = editor->getOverlays();
        o.showQuickstart();
        o.getAboutWindow().showIn (editor->getLocalBounds());
        o.toggleMainMenu();
        o.getNotice().show (editor->getLocalBounds(), "COULD NOT OPEN", "x", "y");
        setBypass (true);
        pump (30);
        // Bypass during the reveal keeps the intro's timer running, so the editor is destroyed
        // with that timer live.
        EXPECT_TRUE (o.getIntro().isTimerRunning());
    }
    // Pumping after destruction delivers anything left pending while no editor exists.
    pump (50);
    EXPECT_EQ (tesmar::ui::motion::listenerCount(), listeners);
}

} // namespace
