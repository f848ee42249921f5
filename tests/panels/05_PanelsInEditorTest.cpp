/*
 * Runs the rail, the low-protect fader and the strip inside a real ResoEditor on a ResoProcessor.
 * The message loop is pumped so the editor's timed tick can carry parameter changes into the panel
 * models and the strip state. One value entry belongs to the editor and is shared by the panels.
 * The tests check where it opens, that a resize or closing the editor cancels it, and that strip
 * actions such as undo, next preset and the A/B slots agree with the processor.
 */
#include "base/UserData.h"
#include "editor/ResoEditor.h"
#include "kit/Motion.h"
#include "processor/ResoProcessor.h"
#include "support/MouseEvents.h"
#include "support/RendererChoice.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;
using namespace reso::test;
using Outcome = tesmar::ui::TesmarValueEntry::Outcome;

// Runs the message loop for ms milliseconds so timers, the editor's tick among them, get to fire.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// The panels as the editor wires them: the editor's tick, its strip dispatch and its shared entry.
class PanelsInEditor : public ::testing::Test
{
protected:
    std::unique_ptr<ResoProcessor> processor;
    std::unique_ptr<ResoEditor> editor;

    void SetUp() override
    {
        test::useSoftwareView(); // the panels are looked at here; the GPU path has tests of its own
        // Clearing the user data folder makes each run start from the FACTORY / INIT state the
        // first test expects.
        userDataFolder().deleteRecursively();
        tesmar::ui::motion::setReduceMotion (false);
        processor = std::make_unique<ResoProcessor>();
        editor = std::make_unique<ResoEditor> (*processor);
        pump (50);
    }

    void TearDown() override
    {
        // The editor goes before the processor it was built on.
        editor.reset();
        processor.reset();
        pump (20);
    }

    juce::RangedAudioParameter& param (const char* id) { return *processor->getParameters().getParameter (id); }
};

TEST_F (PanelsInEditor, TheStripFollowsEditsMadeOnTheRail)
{
    auto& strip = editor->getStrip();
    EXPECT_EQ (strip.getState().folder, "FACTORY");
    EXPECT_EQ (strip.getState().name, "INIT");
    EXPECT_FALSE (strip.getState().canUndo);
    EXPECT_FALSE (strip.getState().canRedo);

    auto& rail = editor->getRail();
    // The rail's origin, (724, 48), is subtracted by hand to get the rail-local point of HARD.
    click (rail, { 930.0f - 724.0f, 419.0f - 48.0f }); // HARD
    pump (50);
    EXPECT_TRUE (strip.getState().canUndo);
    EXPECT_EQ (rail.model().switchSelections[0], 1);

    click (strip, { 200, 20 }); // UNDO
    // UNDO changes the parameter at once, but the rail's model only catches up once the loop has
    // run.
    EXPECT_EQ (param ("mode").getValue(), 0.0f);
    pump (50);
    EXPECT_EQ (rail.model().switchSelections[0], 0);
    EXPECT_TRUE (strip.getState().canRedo);
}

TEST_F (PanelsInEditor, NextPresetAndTheSlotsChangeNoParameterUntilUsed)
{
    auto& strip = editor->getStrip();
    click (strip, { 650, 20 });
    const auto label = processor->getCurrentPresetLabel();
    ASSERT_TRUE (label.contains (" / "));
    EXPECT_EQ (strip.getState().folder + " / " + strip.getState().name, label);

    const auto before = processor->getEditState().snapshot();
    click (strip, { 860, 20 }); // B, first time: a copy of A
    EXPECT_TRUE (strip.getState().bActive);
    EXPECT_TRUE (EditState::equal (processor->getEditState().snapshot(), before));
    click (strip, { 900, 20 }); // A>B
    EXPECT_TRUE (EditState::equal (processor->getEditState().snapshot(), before));
    EXPECT_TRUE (strip.getState().bActive);
}

TEST_F (PanelsInEditor, TheEntryLivesInTheEditorAndAResizeCancelsIt)
{
    auto& entry = editor->getValueEntry();
    EXPECT_EQ (entry.getParentComponent(), editor.get());
    EXPECT_FALSE (entry.isVisible());

    editor->getRail().openEntry (ui::chrome::depth);
    ASSERT_TRUE (entry.isOpen());
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (812, 82, 128, 52));
    entry.textBox().setText ("50%", juce::dontSendNotification);
    // 1500 × 840 is 1.5 times the 1000 × 560 design size. The resize cancels the open entry, so
    // the typed 50% is never applied.
    editor->setSize (1500, 840);
    EXPECT_FALSE (entry.isOpen());
    EXPECT_EQ (entry.lastOutcome(), Outcome::cancelled);
    pump (30);
    EXPECT_NEAR (param ("depth").getValue(), 0.31f, 1.0e-6f);

    editor->getLowProtect().openEntry(); // placed in the window's pixels at the new size: (552, 748.5, 108, 30)
    // x and width are 1.5 times the 368 and 72 the entry takes at design size.
    EXPECT_EQ (entry.getX(), 552);
    EXPECT_NEAR (entry.getY(), 748.5, 0.5);
    EXPECT_EQ (entry.getWidth(), 108);
    EXPECT_EQ (entry.getHeight(), 30);
}

TEST_F (PanelsInEditor, ClosingTheEditorWithABoxOpenAppliesNothing)
{
    editor->getRail().openEntry (ui::chrome::mix);
    editor->getValueEntry().textBox().setText ("10", juce::dontSendNotification);
    // Destroying the editor while the MIX entry holds "10" leaves mix at its 1.0 default.
    editor.reset();
    pump (30);
    EXPECT_FLOAT_EQ (param ("mix").getValue(), 1.0f);
}

TEST_F (PanelsInEditor, TheTickShowsWhatTheHostChanged)
{
    auto& lowProtect = param ("low_protect");
    lowProtect.setValueNotifyingHost (lowProtect.convertTo0to1 (120.0f));
    param ("bypass").setValueNotifyingHost (1.0f);
    // Neither change comes through a panel. Only the editor's tick, given 60 ms here, brings them
    // into both models.
    pump (60);
    EXPECT_EQ (editor->getLowProtect().model().text, "120 HZ");
    EXPECT_TRUE (editor->getLowProtect().model().bypass);
    EXPECT_TRUE (editor->getRail().model().bypassOn);
}

} // namespace
