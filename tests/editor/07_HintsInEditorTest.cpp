/*
 * Tests an editor's hint line on a processor without a host. Hovering each kind of control names
 * its region, and the line fades in with that region's text. Open overlays suppress hints, the
 * hint switch reaches every open editor and the settings file, and Escape closes the quickstart
 * card. The fixture renders in software, deletes the per-user data folder, and resets reduce
 * motion and the hint switch before and after each test, because those are set through free
 * functions shared by all editors. Hover is simulated by calling mouseMove on a panel with a
 * design point turned into panel coordinates. Results that need the message loop are awaited with
 * pumpUntil.
 */
#include "base/UserData.h"
#include "editor/ResoEditor.h"
#include "kit/HintSwitch.h"
#include "kit/Motion.h"
#include "processor/ResoProcessor.h"
#include "support/MouseEvents.h"
#include "support/RendererChoice.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;
using test::pump;
using test::pumpUntil;
using ui::hints::Region;
namespace hints = reso::ui::hints;
namespace chrome = reso::ui::chrome;

// Editors on a fresh per-user folder; the hint switch and reduced motion start as a new user has them.
class HintsInEditor : public ::testing::Test
{
protected:
    // Lives in the per-user folder that SetUp deletes, so each test starts without a stored file.
    juce::File settingsFile = userDataFolder().getChildFile ("ui-settings.json");
    std::unique_ptr<ResoProcessor> processor;

    void SetUp() override
    {
        test::useSoftwareView();
        userDataFolder().deleteRecursively();
        tesmar::ui::motion::setReduceMotion (false); // as the settings file of a new user has it
        tesmar::ui::hintswitch::setShowHints (true);
        processor = std::make_unique<ResoProcessor>();
    }

    void TearDown() override
    {
        // The processor goes first, then a short pump lets queued messages run before the folder
        // is removed.
        processor.reset();
        pump (20);
        userDataFolder().deleteRecursively();
        tesmar::ui::motion::setReduceMotion (false);
        tesmar::ui::hintswitch::setShowHints (true);
    }

    // The pointer over a design point of a panel, as the framework tells the panel.
    static void hover (juce::Component& panel, juce::Point<float> design)
    {
        // Design point minus the panel's position gives the panel-local point. A panel at (840, 0)
        // would receive (856, 161) as (16, 161).
        panel.mouseMove (test::mouseEvent (panel, design - panel.getPosition().toFloat()));
    }
};

//==============================================================================
// A point on each kind of control and the row it must explain; the history view's points are found from its state.
struct HoverCase
{
    // Also becomes the test instance's name.
    const char* name;
    // Picks which of the editor's components gets the mouse events.
    std::function<juce::Component&(ResoEditor&)> panel;
    // Computed once the editor exists, since some points depend on the history view's state.
    std::function<juce::Point<float> (ResoEditor&)> at;
    Region expected;
};

juce::Point<float> fixed (float x, float y) { return { x, y }; }

// Maps the band's frequency and curve, as the view currently holds them, to its handle point.
juce::Point<float> bandHandle (ResoEditor& e, int band)
{
    const auto& state = e.getHistoryView().getState();
    const auto p = ui::gestures::bandHandle (state.bandFrequency[(size_t) band], state.bandCurve[(size_t) band]);
    return p.toFloat();
}

// The horizontal middle of the type word's span in the band label, at height 63.
juce::Point<float> typeWord (ResoEditor& e)
{
    const auto shown = e.getHistoryView().overlayModel();
    const auto span = ui::gestures::typeWordSpan (
        ui::furniture::bandInfo (shown), shown.bandNumber, ui::furniture::typeName (shown.type));
    return { (float) span.getStart() + (float) span.getLength() / 2.0f, 63.0f };
}

class HoverExplains : public HintsInEditor, public ::testing::WithParamInterface<HoverCase>
{
};

TEST_P (HoverExplains, TheControlUnderThePointer)
{
    ResoEditor editor (*processor);
    // the band handles are where the view's curve has put them (one frame of the view, on screen or not)
    editor.getHistoryView().tick (1.0 / 30.0);
    // Band 2 must have a frequency, or its handle point would mean nothing.
    ASSERT_GT (editor.getHistoryView().getState().bandFrequency[2], 0.0);
    auto& panel = GetParam().panel (editor);
    hover (panel, GetParam().at (editor));
    // The region is set as soon as the hover arrives; the hint line follows through the message
    // loop.
    EXPECT_EQ (editor.hoveredHintRegion(), GetParam().expected);
    ASSERT_TRUE (pumpUntil ([&] { return editor.getHintLine().shownRegion() == GetParam().expected; }));
    EXPECT_TRUE (pumpUntil ([&] { return editor.getHintLine().opacity() == 1.0f; })) << "faded in";
    const auto layers = editor.getHintLine().layers();
    // A single text node holding exactly the region's line.
    ASSERT_EQ (layers.nodes.size(), 1u);
    EXPECT_EQ (juce::String::fromUTF8 (layers.nodes[0].text.c_str()), ui::hints::lineFor (GetParam().expected));

    // off the control again: the line empties
    panel.mouseExit (test::mouseEvent (panel, {}));
    // Leaving clears the region at once; the line empties after a pump.
    EXPECT_EQ (editor.hoveredHintRegion(), Region::none);
    EXPECT_TRUE (pumpUntil ([&] { return editor.getHintLine().layers().nodes.empty(); }));
}

// Panel pickers for HoverCase, one per component that takes hover.
auto strip = [] (ResoEditor& e) -> juce::Component& { return e.getStrip(); };
auto rail = [] (ResoEditor& e) -> juce::Component& { return e.getRail(); };
auto lowProtect = [] (ResoEditor& e) -> juce::Component& { return e.getLowProtect(); };
auto view = [] (ResoEditor& e) -> juce::Component& { return e.getHistoryView(); };

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P (Controls, HoverExplains,
    ::testing::Values (
        HoverCase{ "undo_with_nothing_to_undo", strip, [] (ResoEditor&) { return fixed (202, 20); }, Region::undo },
        HoverCase{ "preset_field", strip, [] (ResoEditor&) { return fixed (500, 20); }, Region::presetField },
        HoverCase{ "copy_slot", strip, [] (ResoEditor&) { return fixed (905, 20); }, Region::copySlot },
        HoverCase{ "depth_fader", rail, [] (ResoEditor&) { return fixed (856, 161); }, hints::rail (chrome::depth) },
        HoverCase{
            "release_fader", rail, [] (ResoEditor&) { return fixed (917, 339); }, hints::rail (chrome::release) },
        HoverCase{ "mode_switch", rail, [] (ResoEditor&) { return fixed (930, 419); }, hints::rail (chrome::mode) },
        HoverCase{ "bypass_lamp", rail, [] (ResoEditor&) { return fixed (915, 520); }, hints::rail (chrome::bypass) },
        HoverCase{ "low_protect", lowProtect, [] (ResoEditor&) { return fixed (340, 527); }, Region::lowProtect },
        HoverCase{ "band_handle", view, [] (ResoEditor& e) { return bandHandle (e, 2); }, Region::bandHandle },
        HoverCase{ "band_type_word", view, typeWord, Region::bandType },
        HoverCase{ "focus_low", view,
            [] (ResoEditor& e) {
                // Just right of the low focus edge's hit position, which follows the view's
                // overlay model.
                return fixed ((float) ui::gestures::focusHitX (e.getHistoryView().overlayModel().focusLow) + 2.0f, 300);
            },
            Region::focusLow },
        HoverCase{ "focus_high", view, [] (ResoEditor&) { return fixed (708, 300); }, Region::focusHigh },
        HoverCase{ "readout", view, [] (ResoEditor&) { return fixed (640, 512); }, Region::readout }),
    [] (const ::testing::TestParamInfo<HoverCase>& c) { return std::string (c.param.name); });

//==============================================================================
TEST_F (HintsInEditor, NothingIsExplainedUnderAnOpenPanel)
{
    ResoEditor editor (*processor);
    hover (editor.getRail(), { 856, 161 });
    ASSERT_EQ (editor.hoveredHintRegion(), hints::rail (chrome::depth));
    // Opening the browser hides the hint of the control still under the pointer.
    editor.showBrowser();
    EXPECT_EQ (editor.hoveredHintRegion(), Region::none);
    // The browser is hidden first, so only the menu is open for the second check.
    editor.hideOverlays();
    editor.getOverlays().toggleMainMenu();
    EXPECT_EQ (editor.hoveredHintRegion(), Region::none);
}

TEST_F (HintsInEditor, TheSwitchActsAtOnceInEveryOpenEditorAndIsStored)
{
    ResoEditor first (*processor);
    // A second editor on its own processor, hovered over DEPTH so its line is showing.
    ResoProcessor secondProcessor;
    ResoEditor second (secondProcessor);
    hover (second.getRail(), { 856, 161 });
    ASSERT_TRUE (pumpUntil ([&] { return second.getHintLine().shownRegion() == hints::rail (chrome::depth); }));

    auto& menu = first.getOverlays().getMainMenu();
    first.getOverlays().toggleMainMenu();
    // The switch is clicked in the first editor's menu only.
    test::click (menu, menu.boundsOf (tesmar::ui::menu::RowKind::showHints).getCentre());
    EXPECT_FALSE (menu.getShowHints());
    // The second editor's line hides through the message loop.
    ASSERT_TRUE (pumpUntil ([&] { return ! second.getHintLine().isVisible(); }));
    EXPECT_FALSE (first.getHintLine().isVisible());
    EXPECT_FALSE (second.getOverlays().getMainMenu().getShowHints()) << "the other menu shows the switch as it is";
    EXPECT_TRUE (second.getHintLine().layers().nodes.empty());
    // The switch's new state is in the settings file.
    EXPECT_EQ (juce::JSON::parse (settingsFile.loadFileAsString()).getProperty ("showHints", true), juce::var (false));

    // an editor opened now starts with the switch off, as the file says
    ResoEditor third (secondProcessor);
    EXPECT_FALSE (third.getHintLine().isVisible());

    // Turning hints back on must show the line again in every open editor.
    test::click (menu, menu.boundsOf (tesmar::ui::menu::RowKind::showHints).getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return second.getHintLine().isVisible() && third.getHintLine().isVisible(); }));
    EXPECT_TRUE (pumpUntil ([&] { return second.getHintLine().shownRegion() == hints::rail (chrome::depth); }))
        << "the pointer is still over DEPTH";
}

TEST_F (HintsInEditor, OffNothingIsDrawnWhereTheLineWas)
{
    ResoEditor editor (*processor);
    editor.setSize (1000, 560);
    // The bottom 12 rows of the 1000 x 560 editor, where the hint line draws.
    const auto area = juce::Rectangle<int> (0, 548, 1000, 12);
    const auto empty = editor.createComponentSnapshot (area);
    hover (editor.getRail(), { 856, 161 });
    ASSERT_TRUE (pumpUntil ([&] { return editor.getHintLine().opacity() == 1.0f; }));
    const auto explained = editor.createComponentSnapshot (area);

    // Counts the pixels that differ between two images of the same size.
    const auto differing = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT (differing (empty, explained), 200) << "the line shows its text";

    // Switched off through the free function, not through a menu.
    tesmar::ui::hintswitch::setShowHints (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! editor.getHintLine().isVisible(); }));
    // With hints off the strip must match the snapshot taken before any hover.
    EXPECT_EQ (differing (empty, editor.createComponentSnapshot (area)), 0);
}

//==============================================================================
TEST_F (HintsInEditor, EscapeClosesTheQuickstartAsSkipDoes)
{
    ResoEditor editor (*processor);
    auto& card = editor.getOverlays().getQuickstart();
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)))
        << "without the card the host gets it";

    editor.getOverlays().showQuickstart();
    ASSERT_TRUE (card.isVisible());
    // Other keys pass through and the card stays.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (card.isVisible());
    // Escape is consumed, hides the card and stores quickstartSeen, as SKIP does.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (
        juce::JSON::parse (settingsFile.loadFileAsString()).getProperty ("quickstartSeen", false), juce::var (true));
    // The editor must take keyboard focus to receive Escape at all.
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
}

TEST_F (HintsInEditor, OneTooltipWindowPerEditorInTheKitsColours)
{
    ResoEditor editor (*processor);
    auto& tips = editor.getTooltipWindow();
    // The tooltip window is a child of this editor and uses the kit's look and feel and colours.
    EXPECT_EQ (tips.getParentComponent(), &editor);
    auto& kit = editor.getKitLookAndFeel();
    EXPECT_EQ (&tips.getLookAndFeel(), &kit);
    EXPECT_EQ (tips.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (kit.palette().sunken));
    EXPECT_EQ (tips.findColour (juce::TooltipWindow::textColourId), juce::Colour (kit.palette().textHigh));

    // one line in the kit's face, beside the pointer and inside the editor
    const auto bounds = kit.getTooltipBounds ("Menu", { 980, 20 }, editor.getLocalBounds());
    EXPECT_TRUE (editor.getLocalBounds().contains (bounds));
    // The bounds lie left of and below the pointer at (980, 20), and are at least as wide as the
    // text.
    EXPECT_LT (bounds.getRight(), 980);
    EXPECT_GT (bounds.getY(), 20);
    EXPECT_GE (bounds.getWidth(), (int) tesmar::ui::TesmarLookAndFeel::tooltipFont().getStringWidthFloat ("Menu"));
}

} // namespace
