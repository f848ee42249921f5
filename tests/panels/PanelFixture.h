#pragma once

#include "base/UserData.h"
#include "kit/Motion.h"
#include "kit/TesmarValueEntry.h"
#include "processor/ResoProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace reso::test
{

// A panel on a fresh processor's parameters, inside an editor-like parent that holds the shared typed entry.
// Reduced motion is on, so a tick shows a highlight at once.
template <typename Panel>
class PanelOnProcessor : public ::testing::Test
{
protected:
    using Outcome = tesmar::ui::TesmarValueEntry::Outcome;

    std::unique_ptr<ResoProcessor> processor;
    juce::Component editor;
    tesmar::ui::TesmarValueEntry entry;
    std::unique_ptr<Panel> panel;

    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void SetUp() override
    {
        userDataFolder().deleteRecursively();
        tesmar::ui::motion::setReduceMotion (true);
        processor = std::make_unique<ResoProcessor>();
        editor.setBounds (0, 0, 1000, 560);
        editor.addChildComponent (entry);
        panel = std::make_unique<Panel> (processor->getParameters());
        panel->setValueEntry (&entry);
        editor.addAndMakeVisible (*panel);
    }

    void TearDown() override
    {
        entry.close (false);
        panel.reset();
        processor.reset();
        pump (10);
        tesmar::ui::motion::setReduceMotion (false);
    }

    juce::RangedAudioParameter& param (const char* id) { return *processor->getParameters().getParameter (id); }
    int undoSteps() { return processor->getEditState().getNumUndoSteps(); }

    // Opens the entry, types the text, applies it (or abandons it), lets the posted commit run and the panel
    // tick; the entry's outcome.
    Outcome typeInto (const std::function<void()>& open, const juce::String& text, bool apply)
    {
        open();
        EXPECT_TRUE (entry.isOpen());
        entry.textBox().setText (text, juce::dontSendNotification);
        entry.close (apply);
        pump();
        panel->tick();
        return entry.lastOutcome();
    }
};

} // namespace reso::test
