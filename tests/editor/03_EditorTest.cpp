/*
 * Drives ResoEditor over a real ResoProcessor in the software view. It checks the start size, the
 * fixed width-to-height ratio, and which sizes reach the project and the user's files. It also
 * covers the scaled design surface and its panel order, the strip's hit codes, overlay
 * exclusivity, open-editor counting, the panels' timer, and teardown while audio runs or with no
 * message loop between. Each test starts from an emptied per-user folder and builds the editor
 * only when it calls open(), so any files written first decide how it starts. pump() runs the
 * message loop so that async change notices and timer ticks arrive before the checks.
 */
#include "base/UserData.h"
#include "editor/ResoEditor.h"
#include "kit/Motion.h"
#include "processor/ResoProcessor.h"
#include "support/ProcessorHelpers.h"
#include "support/RendererChoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace reso;

// Runs the JUCE message loop on this thread for the given milliseconds, delivering queued async
// messages and timer callbacks.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// A processor over an empty per-user folder; the editor is opened by each test.
class Editor : public ::testing::Test
{
protected:
    juce::File root = userDataFolder();
    std::unique_ptr<ResoProcessor> processor;

    void SetUp() override
    {
        test::useSoftwareView(); // the shell is looked at here; the GPU path has tests of its own
        // Emptying the per-user folder makes each test a first-time user unless it writes
        // ui-settings.json or window.size itself.
        root.deleteRecursively();
        // Reduce motion is process-wide state, so it is reset here and in TearDown to keep one
        // test's setting out of the next.
        tesmar::ui::motion::setReduceMotion (false);
        processor = std::make_unique<ResoProcessor>();
    }

    void TearDown() override
    {
        // The processor is destroyed first and the loop pumped, so messages it left pending are
        // handled before its folder is deleted.
        processor.reset();
        pump (20);
        root.deleteRecursively();
        tesmar::ui::motion::setReduceMotion (false);
    }

    std::unique_ptr<ResoEditor> open() { return std::make_unique<ResoEditor> (*processor); }

    // the widest editor on the test display
    static int displayLimit()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        // Without a primary display the limit falls back to editorsize::maxWidth.
        return display != nullptr ? editorsize::maxWidthForUserArea (display->userArea) : editorsize::maxWidth;
    }
};

TEST_F (Editor, FreshUserOpensAtTheDesignSize)
{
    auto editor = open();
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 560);
    EXPECT_TRUE (editor->isResizable());
}

struct StartCase
{
    const char* what;
    int projectWidth;       // 0: the project carries no size
    const char* settings;   // ui-settings.json, or null
    const char* windowSize; // window.size, or null
    int expectedWidth;      // -1: the display's limit
};

// Lets gtest print the case's description when a case fails.
void PrintTo (const StartCase& c, std::ostream* os) { *os << c.what; }

class EditorStart : public Editor, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P (EditorStart, OpensAtTheRememberedLegalSize)
{
    const auto c = GetParam();
    root.createDirectory();
    if (c.projectWidth != 0)
        processor->getPluginState().setEditorSize (c.projectWidth, 100);
    if (c.settings != nullptr)
        root.getChildFile ("ui-settings.json").replaceWithText (c.settings);
    if (c.windowSize != nullptr)
        root.getChildFile ("window.size").replaceWithText (c.windowSize);

    auto editor = open();
    // The display's limit caps every expectation: a case expecting 1200 on a display whose limit
    // is 1100 expects 1100.
    const int expected = c.expectedWidth < 0 ? displayLimit() : std::min (c.expectedWidth, displayLimit());
    EXPECT_EQ (editor->getWidth(), expected);
    EXPECT_EQ (editor->getHeight(), editorsize::heightFor (expected)); // on the ratio, whatever was stored
    EXPECT_EQ (processor->getPluginState().getEditorWidth(), expected);
    EXPECT_EQ (processor->getPluginState().getEditorHeight(), editorsize::heightFor (expected));
}

// The project's width beats ui-settings.json, which beats window.size. Widths below 750 (600, 300)
// open at 750, and 99999 stops at the display's limit.
INSTANTIATE_TEST_SUITE_P (Sources, EditorStart,
    ::testing::Values (StartCase { "project first", 1100, "{\"uiWidth\": 1200}", "900", 1100 },
        StartCase { "settings file without a project size", 0, "{\"uiWidth\": 1200}", "900", 1200 },
        StartCase { "old width file last", 0, nullptr, "900", 900 },
        StartCase { "project width 600 opens at the minimum", 600, nullptr, nullptr, 750 },
        StartCase { "huge project width stops at the display", 99999, nullptr, nullptr, -1 },
        StartCase { "settings width below the minimum", 0, "{\"uiWidth\": 300}", nullptr, 750 }));

TEST_F (Editor, ContentIsTheDesignSurfaceScaledByWidth)
{
    auto editor = open();
    // 750 on the 1000 by 560 ratio gives 420, a scale of 0.75.
    editor->setSize (750, 420);
    auto& content = editor->getContent();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1000, 560));
    EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (0.75f));
    // The rail's design bounds 724, 48, 264, 500 times 0.75 give 543, 36, 198, 375 in editor
    // pixels.
    EXPECT_EQ (editor->getLocalArea (&editor->getRail(), editor->getRail().getLocalBounds()),
        juce::Rectangle<int> (543, 36, 198, 375));

    // panels at their places, bottom to top, the status line under the overlays, overlays hidden, the help and
    // menu buttons above them all
    const juce::Component* expected[] = { &editor->getStrip(), &editor->getHistoryView(), &editor->getRail(),
        &editor->getLowProtect(), &editor->getHintLine(), &editor->getBrowser(), &editor->getGear(),
        &editor->getOverlays().getHelpButton(), &editor->getOverlays().getMenuButton() };
    // Child order is the z-order with the first child at the bottom, so comparing index by index
    // checks the stacking.
    ASSERT_EQ (content.getNumChildComponents(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (content.getChildComponent (i), expected[i]) << i;
    EXPECT_EQ (editor->getStrip().getBounds(), juce::Rectangle<int> (0, 0, 1000, 40));
    EXPECT_EQ (editor->getHistoryView().getBounds(), juce::Rectangle<int> (12, 48, 700, 500));
    EXPECT_EQ (editor->getRail().getBounds(), juce::Rectangle<int> (724, 48, 264, 500));
    EXPECT_EQ (editor->getLowProtect().getBounds(), juce::Rectangle<int> (246, 498, 200, 42));
    EXPECT_FALSE (editor->getBrowser().isVisible());
    EXPECT_FALSE (editor->getGear().isVisible());
    EXPECT_TRUE (content.isOpaque()); // the view draws in the component
}

TEST_F (Editor, OnlyLegalSizesGoIntoTheProject)
{
    auto editor = open();
    editor->setSize (1200, 672);
    EXPECT_EQ (processor->getPluginState().getEditorWidth(), 1200);

    editor->setSize (1300, 500); // off the ratio: a host's odd size is not remembered
    editor->setSize (400, 224);  // below the minimum
    EXPECT_EQ (processor->getPluginState().getEditorWidth(), 1200);
    EXPECT_EQ (processor->getPluginState().getEditorHeight(), 672);

    editor->setSize (1001, 560); // the host rounded the height down: stored on the ratio
    // 1001 times 560/1000 is 560.56, stored as 561: the height comes from the width, not from the
    // host's 560.
    EXPECT_EQ (processor->getPluginState().getEditorHeight(), 561);
}

TEST_F (Editor, ClosingRemembersTheWidthForTheUser)
{
    // The temporary editor is destroyed at the end of this statement, and that destruction writes
    // window.size and uiWidth.
    open()->setSize (1200, 672);
    EXPECT_EQ (root.getChildFile ("window.size").loadFileAsString(), "1200");
    EXPECT_EQ (tesmar::ui::TesmarUiSettings (root).getInt ("uiWidth", 0), 1200);

    // an odd width at close is not written
    {
        auto editor = open();
        // 700 is below the 750 minimum, so this close leaves the earlier 1200 in place.
        editor->setSize (700, 392);
    }
    EXPECT_EQ (root.getChildFile ("window.size").loadFileAsString(), "1200");
}

TEST_F (Editor, KitCornerReplacesTheFrameworkCorner)
{
    auto editor = open();
    auto* corner = editor->getResizeCorner();
    ASSERT_NE (corner, nullptr);
    EXPECT_EQ (corner->getParentComponent(), editor.get());
    EXPECT_TRUE (corner->isAlwaysOnTop());
    int cornerCount = 0;
    for (auto* child : editor->getChildren())
        cornerCount += dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (cornerCount, 1);
    editor->setSize (1500, 840);
    // The corner is an 18 pixel square at the bottom right: 1500 - 18 = 1482 and 840 - 18 = 822.
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (1482, 822, 18, 18));
    EXPECT_EQ (editor->getConstrainer(), &editor->getRatioConstrainer());
}

TEST_F (Editor, SizeLimitsFollowTheDisplay)
{
    auto editor = open();
    const int limit = displayLimit();
    EXPECT_EQ (editor->maxWidthForDisplay(), limit);
    EXPECT_EQ (editor->getRatioConstrainer().getMaximumWidth(), limit);
    EXPECT_EQ (editor->getRatioConstrainer().getMinimumWidth(), 750);
    editor->setSize (2000, 1120); // wider than the display, as a host might ask
    // A host may set a size past the limit, and updateSizeLimits pulls it back to the limit on the
    // ratio.
    editor->updateSizeLimits();
    EXPECT_EQ (editor->getWidth(), limit);
    EXPECT_EQ (editor->getHeight(), editorsize::heightFor (limit));
}

TEST_F (Editor, ReduceMotionFromTheSettingsFileAppliesToTheProcess)
{
    root.createDirectory();
    root.getChildFile ("ui-settings.json").replaceWithText ("{\"reduceMotion\": true}");
    auto editor = open();
    // Opening the editor reads the file and sets the process-wide flag.
    EXPECT_TRUE (tesmar::ui::motion::isReduceMotion());
}

//==============================================================================
TEST_F (Editor, StripClicksReachTheHistoryAndThePresets)
{
    auto editor = open();
    auto& strip = editor->getStrip();
    auto* depth = processor->getParameters().getParameter ("depth");

    depth->beginChangeGesture();
    depth->setValueNotifyingHost (0.9f);
    depth->endChangeGesture();
    // The history's change notice arrives asynchronously, so the loop must run before canUndo is
    // checked.
    pump (50);
    EXPECT_TRUE (strip.getState().canUndo); // the history's change notice refreshed the strip

    strip.onHit (ResoEditor::hitUndo);
    // After undo the value differs from 0.9, and redo then restores it exactly.
    EXPECT_NE (depth->getValue(), 0.9f);
    EXPECT_TRUE (strip.getState().canRedo);
    strip.onHit (ResoEditor::hitRedo);
    EXPECT_FLOAT_EQ (depth->getValue(), 0.9f);

    strip.onHit (ResoEditor::hitNextPreset);
    const auto label = processor->getCurrentPresetLabel();
    ASSERT_TRUE (label.contains (" / "));
    // The strip shows the processor's preset label split into folder and name around " / ".
    EXPECT_EQ (strip.getState().folder + " / " + strip.getState().name, label);

    strip.onHit (ResoEditor::hitSlotB);
    EXPECT_TRUE (strip.getState().bActive);
    strip.onHit (ResoEditor::hitSlotA);
    EXPECT_FALSE (strip.getState().bActive);
    strip.onHit (99); // unknown codes do nothing
}

TEST_F (Editor, AtMostOneOverlayIsOpen)
{
    auto editor = open();
    auto& strip = editor->getStrip();
    strip.onHit (ResoEditor::hitBrowser);
    EXPECT_TRUE (editor->getBrowser().isVisible());
    EXPECT_TRUE (strip.getState().browserOpen);

    strip.onHit (ResoEditor::hitGear);
    EXPECT_TRUE (editor->getGear().isVisible());
    EXPECT_FALSE (editor->getBrowser().isVisible());
    EXPECT_FALSE (strip.getState().browserOpen);

    strip.onHit (ResoEditor::hitGear);
    EXPECT_FALSE (editor->getGear().isVisible());

    strip.onHit (ResoEditor::hitBrowser);
    editor->getBrowser().onDismiss();
    EXPECT_FALSE (editor->getBrowser().isVisible());
}

//==============================================================================
TEST_F (Editor, CountsOpenEditorsPerInstanceAndProcess)
{
    // editorsInProcess counts across the whole process, so the checks are made relative to the
    // count before this test.
    const int before = ResoEditor::editorsInProcess();
    auto second = std::make_unique<ResoProcessor>();
    auto third = std::make_unique<ResoProcessor>();
    {
        auto a = open();
        EXPECT_EQ (processor->openEditorCount.load(), 1);
        auto b = std::make_unique<ResoEditor> (*second);
        auto c = std::make_unique<ResoEditor> (*third);
        EXPECT_EQ (ResoEditor::editorsInProcess(), before + 3);
        // The frame-rate cap is read on timer ticks, so the loop runs after each change. With
        // three more editors the cap is frameRateCap(before + 3), and after one closes it is
        // frameRateCap(before + 2).
        pump (60); // a few ticks
        EXPECT_EQ (a->getHistoryView().getFrameRateCap(), editorsize::frameRateCap (before + 3));
        c.reset();
        pump (60);
        EXPECT_EQ (a->getHistoryView().getFrameRateCap(), editorsize::frameRateCap (before + 2));
    }
    EXPECT_EQ (processor->openEditorCount.load(), 0);
    EXPECT_EQ (ResoEditor::editorsInProcess(), before);
}

// With nothing moving the panels' timer rests; a parameter changed by the host (no mouse involved) still shows
// on the rail and wakes the timer, which rests again once the rail has settled.
TEST_F (Editor, PanelsTimerRestsAndAParameterChangeWakesIt)
{
    tesmar::ui::motion::setReduceMotion (true); // no easing to wait for
    auto editor = open();
    // Polls the condition, pumping 10 ms at a time for at most 5 seconds, then returns the
    // condition's final value.
    const auto waitUntil = [] (auto&& condition) {
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            pump (10);
        return condition();
    };
    ASSERT_TRUE (waitUntil ([&] { return editor->isTickResting(); }));

    auto& rail = editor->getRail();
    auto& mix = rail.parameter (ui::chrome::mix);
    // Choosing a value on the far side of 0.5 makes sure the parameter really changes, whatever
    // its current value.
    const float wanted = mix.getValue() > 0.5f ? 0.25f : 0.75f;
    mix.setValueNotifyingHost (wanted);
    EXPECT_TRUE (waitUntil ([&] { return ! editor->isTickResting(); }));
    // The rail model follows the value set through the host path, with no mouse input.
    EXPECT_FLOAT_EQ (rail.model().faderValues[ui::chrome::mix], mix.getValue());
    EXPECT_TRUE (waitUntil ([&] { return editor->isTickResting(); }));
}

// Opening and closing the editor while the host's audio thread runs leaves nothing behind: no count, no
// listener, no change notice into a deleted editor (the sanitizer build would see a use after free).
TEST_F (Editor, OpensAndClosesTwentyTimesWhileAudioRuns)
{
    auto prepared = test::makePrepared (48000.0, 2);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // Acts as the host's audio thread, processing 512-sample blocks of noise until running is
    // cleared.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const auto input = test::noise (512, 3);
        while (running)
        {
            // The input is copied in again every block because processBlock writes its output into
            // the same buffer.
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data(), 512);
            prepared->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (10667)); // 512 samples at 48 kHz
        }
    });

    // Baselines taken here let the checks after the loop show that the process is left as it was
    // found.
    const int listeners = tesmar::ui::motion::listenerCount();
    const int editors = ResoEditor::editorsInProcess();
    for (int i = 0; i < 20; ++i)
    {
        auto editor = std::make_unique<ResoEditor> (*prepared);
        EXPECT_EQ (prepared->openEditorCount.load(), 1);
        pump (30);
        // Each opening takes a different legal width (900, 910 and so on) before the editor goes
        // out of scope at the end of the loop.
        editor->setSize (900 + 10 * i, editorsize::heightFor (900 + 10 * i));
    }
    running = false;
    audio.join();

    // The 20 openings pump at least 600 ms, about 56 blocks of 10.667 ms, so more than 20 shows
    // the audio thread ran throughout.
    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (prepared->openEditorCount.load(), 0);
    EXPECT_EQ (ResoEditor::editorsInProcess(), editors);
    EXPECT_EQ (tesmar::ui::motion::listenerCount(), listeners);
    // No editor is left holding the edit state's change callback.
    EXPECT_FALSE ((bool) prepared->getEditState().onChange);

    // edits after the editor has gone reach nobody
    auto* depth = prepared->getParameters().getParameter ("depth");
    depth->beginChangeGesture();
    depth->setValueNotifyingHost (0.2f);
    depth->endChangeGesture();
    // Pumping delivers this edit's change notices while no editor exists.
    pump (50);
}

// Hosts may tear everything down at once: the editor and then the instance, with no message loop between.
TEST_F (Editor, InstanceDestroyedWithItsEditorOpen)
{
    // createEditorIfNeeded hands back a raw pointer, which this test deletes itself as a host
    // would.
    auto* editor = processor->createEditorIfNeeded();
    ASSERT_NE (dynamic_cast<ResoEditor*> (editor), nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (50);
    auto* depth = processor->getParameters().getParameter ("depth");
    depth->beginChangeGesture();
    depth->setValueNotifyingHost (0.7f);
    depth->endChangeGesture(); // its change notice is still pending

    delete editor;
    // The instance goes straight after its editor, before the pending notice is delivered, and the
    // pump afterwards delivers it with neither present.
    processor.reset();
    pump (100);
    // The count is checked against zero rather than a baseline: no editor may remain anywhere in
    // the process.
    EXPECT_EQ (ResoEditor::editorsInProcess(), 0);
}

} // namespace
