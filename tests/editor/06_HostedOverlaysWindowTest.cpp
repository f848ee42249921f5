/*
 * Drives the hosted plugin editor in a real window and checks its overlays by clicking at screen
 * points and sampling pixels of captured images. The overlays covered are the greeting card, the
 * main menu, the size chips, the hints switch, the bypass veil and the about card. HostedOverlays
 * builds on HostedEditorTest: open places the window at the screen origin, capture grabs the
 * editor and can save it, and the geometry helpers turn points of the 1000-wide design into pixels
 * at the current width. Expected panel and row positions come from the kit's own menu layout
 * functions, so the tests follow layout changes. Tests that must not meet the greeting card write
 * a settings file with quickstartSeen before opening.
 */
#include "base/BuildInfo.h"
#include "kit/TesmarFonts.h"
#include "kit/TesmarMenuLayout.h"
#include "support/HostedEditorWindow.h"

namespace
{
using namespace reso;
using reso::test::HostedPlugin;
using reso::test::isNear;
namespace menu = tesmar::ui::menu;

// Fills the tests sample: the greeting card, the menu and about panels, and the history view's
// background.
constexpr juce::uint32 cardFill = 0xFF202228, panelFill = 0xFF17181B, viewFill = 0xFF121315;

// The overlays of the hosted editor, clicked as a user clicks them. With ORVEL_SHOTS_DIR set, every
// capture is also written there as a PNG to look at.
class HostedOverlays : public test::HostedEditorTest
{
protected:
    // At the screen's corner, so that 1250 x 700 fits on the test display and can be captured.
    bool open() { return HostedEditorTest::open (0, 0); }

    // A missing image fails the test without stopping it, tagged with the shot's name. An existing
    // PNG is deleted first because FileOutputStream appends to a file that is already there.
    juce::Image capture (const juce::String& name)
    {
        auto shot = captureEditor();
        EXPECT_TRUE (shot.isValid()) << name;
        const auto folder = juce::SystemStats::getEnvironmentVariable ("ORVEL_SHOTS_DIR", {});
        if (folder.isNotEmpty() && shot.isValid())
        {
            const auto file = juce::File (folder).getChildFile (name + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
        return shot;
    }

    // ASSERT_TRUE in a void helper only returns from the helper: the failure is recorded, but the
    // calling test carries on.
    void writeSettings (const juce::String& text)
    {
        configFolder.createDirectory();
        ASSERT_TRUE (settingsFile.replaceWithText (text));
    }

    // Text that isn't valid JSON parses to a void var, and getProperty on it then returns the
    // caller's default.
    juce::var storedSettings() const { return juce::JSON::parse (settingsFile.loadFileAsString()); }

    // Width relative to the 1000-pixel design: 1.0 at 1000 wide, 1.25 at 1250.
    float scale() const { return (float) window->editorBounds().getWidth() / 1000.0f; }

    // At scale 1.25, design (977, 20) becomes (1221, 25).
    juce::Point<int> designPoint (float x, float y) const
    {
        return { juce::roundToInt (x * scale()), juce::roundToInt (y * scale()) };
    }

    // Where the menu's panel opens at the current size: under the menu button (964, 8, 26, 24).
    juce::Rectangle<int> expectedPanel() const
    {
        const auto area = window->editorBounds().withZeroOrigin();
        // The button is scaled and rounded outward, then the panel is anchored 6 pixels below its
        // bottom edge. At 1000 wide the anchor is (964, 38). The height is that of the default
        // rows, built from an empty list and zeros.
        const auto button = juce::Rectangle<float> (964, 8, 26, 24).transformedBy (
            juce::AffineTransform::scale (scale())).getSmallestIntegerContainer();
        return menu::placePanel ({ button.getX(), button.getBottom() + 6 }, area,
            menu::contentHeight (menu::buildRows ({}, 0, 0)));
    }

    // Lays out the same default rows inside the given panel. If the kind is not among them, this
    // returns an empty rectangle, whose centre is (0, 0).
    juce::Rectangle<int> rowIn (juce::Rectangle<int> panel, menu::RowKind kind) const
    {
        const auto rows = menu::buildRows ({}, 0, 0);
        const auto bounds = menu::rowBounds (panel, 0, rows);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == kind)
                return bounds[i];
        return {};
    }

    // The centre of the menu button (964 + 13, 8 + 12) in design units.
    void openMenu() { clickAt (designPoint (977, 20)); }

    // The panel's 1-pixel outline lies on its edges, its fill just inside: true when both are where the
    // panel should be.
    ::testing::AssertionResult panelShownAt (const juce::Image& shot, juce::Rectangle<int> panel) const
    {
        // The outline is the panel fill moved 10 % toward white. Samples sit 120 pixels below the
        // panel's top, on both edges and a few pixels inside, plus the top edge at its centre.
        // Each must be within 4 of its colour. The last check fails when the pixel just left of
        // the panel also looks like outline.
        const auto outline = juce::Colour (panelFill).interpolatedWith (juce::Colours::white, 0.1f).getARGB();
        const int y = panel.getY() + 120;
        for (const auto& [point, colour] : { std::pair (juce::Point<int> (panel.getX(), y), outline),
                 std::pair (juce::Point<int> (panel.getX() + 3, y), panelFill),
                 std::pair (juce::Point<int> (panel.getRight() - 1, y), outline),
                 std::pair (juce::Point<int> (panel.getRight() - 4, y), panelFill),
                 std::pair (juce::Point<int> (panel.getCentreX(), panel.getY()), outline) })
            if (auto near = isNear (shot.getPixelAt (point.x, point.y), colour, 4); ! near)
                return near << " at " << point.toString();
        if (isNear (shot.getPixelAt (panel.getX() - 1, y), outline, 4))
            return ::testing::AssertionFailure() << "the panel reaches further left";
        return ::testing::AssertionSuccess();
    }
};

TEST_F (HostedOverlays, NewUserIsGreetedOnceAndTheHelpButtonBringsTheCardBack)
{
    ASSERT_NE (instance, nullptr);
    startAudio();
    ASSERT_TRUE (open());
    pump (1900); // the reveal runs 1.25 s, then the card shows
    auto shot = capture ("quickstart-1000x560");
    EXPECT_TRUE (isNear (shot.getPixelAt (250, 390), cardFill)); // centred: (240, 160, 520, 240)
    EXPECT_TRUE (isNear (shot.getPixelAt (757, 163), cardFill));
    EXPECT_TRUE (isNear (shot.getPixelAt (235, 164), viewFill, 6)); // beside it, above the view's ridges

    // The card's SKIP button. It must hide the card and store quickstartSeen.
    clickAt ({ 588, 369 }); // SKIP
    shot = capture ("quickstart-skipped");
    EXPECT_TRUE (isNear (shot.getPixelAt (250, 164), viewFill));
    EXPECT_EQ (storedSettings().getProperty ("quickstartSeen", false), juce::var (true));

    // Reopening once the flag is stored must not show the card again.
    close();
    ASSERT_TRUE (open());
    pump (1900);
    EXPECT_TRUE (isNear (capture ("quickstart-not-again").getPixelAt (250, 164), viewFill));

    clickAt (designPoint (949, 20)); // the help button
    juce::Image fromHelp;
    // The card comes back some time after the click, so this captures repeatedly, for up to 3000
    // ms, until the card's fill appears. The EXPECT after it records the failure if time ran out.
    test::HostedPlugin::pumpUntil ([&] {
        fromHelp = capture ("quickstart-from-help");
        return isNear (fromHelp.getPixelAt (250, 390), cardFill);
    }, 3000);
    EXPECT_TRUE (isNear (fromHelp.getPixelAt (250, 390), cardFill));
}

// Each parameter is a requested editor width.
class HostedMenuAtWidth : public HostedOverlays, public ::testing::WithParamInterface<int>
{
};

TEST_P (HostedMenuAtWidth, OpensUnderItsButtonAtTheSamePixelSize)
{
    ASSERT_NE (instance, nullptr);
    writeSettings ("{\"quickstartSeen\": true}");
    ASSERT_TRUE (open());
    // Clamped to what the test display can hold.
    const int width = std::min (GetParam(), displayLimit());
    // The resize must land exactly on the requested width, at the height editorsize::heightFor
    // gives it.
    ASSERT_EQ (resizeTo (width, editorsize::heightFor (width)).getWidth(), width);
    openMenu();
    const auto panel = expectedPanel();
    // The panel keeps 300 x 481 pixels at every width: it does not scale with the editor.
    EXPECT_EQ (panel.getWidth(), 300);
    EXPECT_EQ (panel.getHeight(), 481);
    EXPECT_TRUE (panelShownAt (capture ("menu-" + juce::String (width)), panel));

    clickAt ({ 100, 300 }); // outside the panel: closes, nothing else
    EXPECT_FALSE (panelShownAt (capture ("menu-closed-" + juce::String (width)), panel));
    // The outside click closed only the menu; the editor kept its size.
    EXPECT_EQ (window->editorBounds().getWidth(), width);
}

INSTANTIATE_TEST_SUITE_P (Widths, HostedMenuAtWidth, ::testing::Values (1000, 1250));

TEST_F (HostedOverlays, ChipResizesTheEditorAndItsWidthIsStoredAtClose)
{
    ASSERT_NE (instance, nullptr);
    // Skipped rather than failed when 1250 pixels don't fit.
    if (displayLimit() < 1250)
        GTEST_SKIP() << "the display is too small for 125 %";
    writeSettings ("{\"quickstartSeen\": true}");
    startAudio();
    ASSERT_TRUE (open());
    openMenu();
    const auto panel = expectedPanel();
    const auto font = tesmar::ui::kitFont (1, 9.0f, 0.0f);
    const auto steps = menu::sizeSteps (75, 200);
    // The chips are laid out as the menu lays them out: steps from 75 to 200, the current one 100,
    // in the uiSize row, measured with the kit font. The third chip is checked to be 125 before it
    // is clicked.
    const auto chips = menu::layoutChips (steps, 100, rowIn (panel, menu::RowKind::uiSize),
        [&font] (const juce::String& s) { return font.getStringWidthFloat (s); });
    ASSERT_EQ (chips[2].step, 125);
    clickAt (chips[2].bounds.getCentre().toInt());
    pump (300);
    // 125 % of 1000 x 560 is 1250 x 700.
    EXPECT_EQ (window->editorBounds(), juce::Rectangle<int> (0, 0, 1250, 700));
    // The menu must be gone, checked where it would open at the new size.
    EXPECT_FALSE (panelShownAt (capture ("menu-after-chip-1250x700"), expectedPanel()));

    // The width reaches the settings file at close.
    close();
    EXPECT_EQ (storedSettings().getProperty ("uiWidth", 0), juce::var (1250));
}

// Each parameter is a settings file that is not a JSON object: one doesn't parse, the other is an
// array.
class HostedBrokenSettings : public HostedOverlays, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (HostedBrokenSettings, HintsSwitchKeepsTheMenuOpenAndWritesAProperFile)
{
    ASSERT_NE (instance, nullptr);
    writeSettings (GetParam());
    // the older marker keeps the greeting card (and its own write) away: the toggle is the first write
    configFolder.getChildFile ("quickstart.seen").create();
    ASSERT_TRUE (open());
    openMenu();
    const auto panel = expectedPanel();
    // Clicking the hints row toggles hints from on to off.
    clickAt (rowIn (panel, menu::RowKind::showHints).getCentre());
    // The toggle leaves the menu open.
    EXPECT_TRUE (panelShownAt (capture ("menu-hints-off"), panel));

    const auto stored = storedSettings();
    // The rewritten file must now be a JSON object; on failure its text is printed.
    ASSERT_NE (stored.getDynamicObject(), nullptr) << settingsFile.loadFileAsString();
    EXPECT_EQ (stored.getProperty ("showHints", true), juce::var (false));
    EXPECT_EQ (stored.getProperty ("version", 0), juce::var (1));
}

INSTANTIATE_TEST_SUITE_P (Files, HostedBrokenSettings, ::testing::Values ("garbage{", "[1, 2, 3]"));

// One bypass run: the stored reduceMotion setting, how long to wait before capturing, and the
// expected amount of dimming.
struct BypassCase
{
    bool reduceMotion;
    int waitMs;
    float dimmed; // how far the view and rail have gone toward the veil colour
};

class HostedBypass : public HostedOverlays, public ::testing::WithParamInterface<BypassCase>
{
};

TEST_P (HostedBypass, DimsTheViewAndRailButNotTheStrip)
{
    ASSERT_NE (instance, nullptr);
    const auto c = GetParam();
    // Builds the settings JSON with the case's reduceMotion as a literal true or false.
    writeSettings (juce::String ("{\"quickstartSeen\": true, \"reduceMotion\": ") + (c.reduceMotion ? "true" : "false") + "}");
    startAudio();
    ASSERT_TRUE (open());
    // Lets the opening reveal finish before the unbypassed reference is captured.
    pump (1500);
    const auto before = capture ("bypass-before");
    auto* bypass = HostedPlugin::parameter (*instance, "Bypass");
    ASSERT_NE (bypass, nullptr);

    bypass->setValueNotifyingHost (1.0f);
    pump (c.waitMs);
    const auto after = capture (c.reduceMotion ? "bypass-reduce-motion" : "bypass-after");
    // The expected colour moves each channel of the earlier colour toward the veil by the case's
    // fraction, rounded. A channel of 100, with a veil channel of 20 and 0.65, becomes 100 + (20 −
    // 100) × 0.65 = 48.
    const auto veiled = [&] (float x, float y) {
        const auto was = shownAt (before, x, y);
        const juce::Colour veil (0xFF16171A);
        return juce::Colour ((juce::uint8) juce::roundToInt (was.getRed() + (veil.getRed() - was.getRed()) * c.dimmed),
            (juce::uint8) juce::roundToInt (was.getGreen() + (veil.getGreen() - was.getGreen()) * c.dimmed),
            (juce::uint8) juce::roundToInt (was.getBlue() + (veil.getBlue() - was.getBlue()) * c.dimmed)).getARGB();
    };
    EXPECT_TRUE (isNear (shownAt (after, 856, 300), veiled (856, 300), 2)); // rail
    EXPECT_TRUE (isNear (shownAt (after, 300, 455), veiled (300, 455), 2)); // history view, below its ridges
    // The strip and the background must stay within 1 of their earlier colours.
    EXPECT_TRUE (isNear (shownAt (after, 500, 25), shownAt (before, 500, 25).getARGB(), 1)); // strip
    EXPECT_TRUE (isNear (shownAt (after, 5, 300), shownAt (before, 5, 300).getARGB(), 1));   // background

    // Releasing bypass must bring the rail back to its earlier colour within 1600 ms.
    bypass->setValueNotifyingHost (0.0f);
    pump (1600);
    EXPECT_TRUE (isNear (shownAt (capture ("bypass-released"), 856, 300), shownAt (before, 856, 300).getARGB(), 1));
}

// With reduced motion the dimming is immediate, so 150 ms is enough; otherwise the wait covers the
// reveal running backwards.
INSTANTIATE_TEST_SUITE_P (Motion, HostedBypass,
    ::testing::Values (BypassCase { true, 150, 0.65f },   // at once
        BypassCase { false, 1600, 0.65f }));            // after the reveal has run backwards

TEST_F (HostedOverlays, AboutWindowShowsAndEscapeOrAClickOutsideClosesEveryOverlay)
{
    ASSERT_NE (instance, nullptr);
    writeSettings ("{\"quickstartSeen\": true}");
    ASSERT_TRUE (open());
    pump (1400);
    // Recomputed on each call, from the panel position at the current size.
    const auto aboutRow = [this] { return rowIn (expectedPanel(), menu::RowKind::about).getCentre(); };

    openMenu();
    clickAt (aboutRow());
    auto shot = capture ("about-1000x560");
    EXPECT_TRUE (isNear (shot.getPixelAt (300, 386), panelFill)); // the card at (280, 146, 440, 268)
    EXPECT_FALSE (panelShownAt (shot, expectedPanel()));          // the menu went

    // The key goes through the X server to the focused window, as a user's key press does.
    xdotool ("key Escape");
    pump (300); // the history view keeps the message thread and the X server busy: give the key its time
    EXPECT_TRUE (isNear (capture ("about-escaped").getPixelAt (300, 164), viewFill)); // above the ridges

    openMenu();
    clickAt (aboutRow());
    // A click outside the about card closes it.
    clickAt ({ 100, 480 }); // outside the card
    EXPECT_TRUE (isNear (capture ("about-clicked-outside").getPixelAt (300, 164), viewFill));

    openMenu();
    // Escape also closes the main menu on its own.
    xdotool ("key Escape");
    pump (300);
    EXPECT_FALSE (panelShownAt (capture ("menu-escaped"), expectedPanel()));

    clickAt (designPoint (949, 20)); // the card from the help button is closed by its own buttons
    clickAt ({ 588, 369 });
    // Polled, since the skip takes effect after the click is handled.
    EXPECT_TRUE (HostedPlugin::awaited ([this] { return (bool) isNear (capture ("quickstart-skipped-again").getPixelAt (250, 164), viewFill); }, true));
}

TEST (HostedVersion, TheHostSeesTheVersionTheAboutWindowShows)
{
    // The host's description of the built plugin. The first type must report the build's product
    // version and the VST3 format.
    const auto types = HostedPlugin::describe();
    ASSERT_FALSE (types.isEmpty());
    EXPECT_EQ (types[0]->version, reso::build::productVersion);
    EXPECT_EQ (types[0]->pluginFormatName, "VST3");
}

} // namespace
