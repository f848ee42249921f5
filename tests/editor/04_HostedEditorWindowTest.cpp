#include "editor/RatioConstrainer.h"
#include "host/EditorWindowHost.h"
#include "support/HostedPlugin.h"
#include "support/XCapture.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;
using reso::test::HostedPlugin;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// The built bundle as a DAW runs it: audio at real-time pace on its own thread and the editor in a
// top-level window. The plug-in keeps its per-user files under HOME, which the test main made fresh.
class HostedEditor : public ::testing::Test
{
protected:
    juce::File configFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                  .getChildFile (".config/Tesmar/ORVEL");
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<host::RealtimeAudio> audio;
    std::unique_ptr<host::EditorWindowHost> window;

    void SetUp() override
    {
        configFolder.getChildFile ("ui-settings.json").deleteFile();
        configFolder.getChildFile ("window.size").deleteFile();
        instance = create();
    }

    void TearDown() override { stopAll(); }

    static std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto created = HostedPlugin::create (48000.0, 512, error);
        EXPECT_NE (created, nullptr) << error;
        return created;
    }

    void startAudio()
    {
        audio = std::make_unique<host::RealtimeAudio> (*instance, 48000.0, 512);
        audio->start();
    }

    // Opens the editor and waits until it shows; false when it did not.
    bool open()
    {
        window = std::make_unique<host::EditorWindowHost> (*instance);
        if (! window->open())
            return false;
        return HostedPlugin::pumpUntil ([this] {
            return window->topLevelWindow()->isShowing() && window->editorBounds().getWidth() > 100;
        }) && (pump (200), true);
    }

    void close()
    {
        window.reset();
        pump (50);
    }

    void stopAll()
    {
        window.reset();
        if (audio != nullptr)
            audio->stop();
        audio.reset();
        instance.reset();
        pump (50);
    }

    juce::Rectangle<int> resizeTo (int w, int h)
    {
        window->requestEditorSize (w, h);
        pump (300);
        return window->editorBounds();
    }

    static int displayLimit()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? editorsize::maxWidthForUserArea (display->userArea) : editorsize::maxWidth;
    }

    // The colour the window shows at a point of the 1000 x 560 design surface.
    juce::Colour shownAt (const juce::Image& shot, float designX, float designY) const
    {
        const float scale = (float) window->editorBounds().getWidth() / 1000.0f;
        return shot.getPixelAt (juce::roundToInt (designX * scale), juce::roundToInt (designY * scale));
    }

    juce::Image captureEditor() const
    {
        auto* top = window->topLevelWindow();
        const auto area = top->getLocalArea (window->editor(), window->editor()->getLocalBounds());
        return test::captureXWindow (window->nativeWindowId(), area);
    }
};

// Within 3 steps per channel of the expected colour; says what was shown when not.
::testing::AssertionResult isNear (juce::Colour shown, juce::uint32 expected)
{
    const juce::Colour e (expected);
    if (std::abs (shown.getRed() - e.getRed()) <= 3 && std::abs (shown.getGreen() - e.getGreen()) <= 3
        && std::abs (shown.getBlue() - e.getBlue()) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown " << shown.toDisplayString (false) << ", expected "
                                         << e.toDisplayString (false);
}

TEST_F (HostedEditor, OpensAtTheDesignSizeAndShowsThePaletteAtTwoSizes)
{
    ASSERT_NE (instance, nullptr);
    startAudio();
    ASSERT_TRUE (open());
    EXPECT_EQ (window->editorBounds().getWidth(), 1000);
    EXPECT_EQ (window->editorBounds().getHeight(), 560);

    for (int width : { 1000, std::min (1200, displayLimit()) })
    {
        const auto size = resizeTo (width, editorsize::heightFor (width));
        ASSERT_EQ (size.getWidth(), width);
        const auto shot = captureEditor();
        ASSERT_TRUE (shot.isValid());
        EXPECT_TRUE (isNear (shownAt (shot, 5, 300), 0xFF16171A)) << width;   // background
        EXPECT_TRUE (isNear (shownAt (shot, 300, 455), 0xFF121315)) << width; // history view, below its ridges
        EXPECT_TRUE (isNear (shownAt (shot, 856, 298), 0xFF1F2024)) << width; // rail, half way down
        EXPECT_TRUE (isNear (shownAt (shot, 500, 39.2f), 0xFF0B0C0E)) << width; // strip's lower edge
        EXPECT_TRUE (isNear (shownAt (shot, 724.5f, 300), 0xFF2E2F35)) << width; // rail outline
    }
    EXPECT_GT (audio->blocksProcessed(), 10);
}

TEST_F (HostedEditor, OpensAtTheSettingsWidthUnlessTheProjectHasOne)
{
    ASSERT_NE (instance, nullptr);
    configFolder.createDirectory();
    configFolder.getChildFile ("ui-settings.json").replaceWithText ("{\"uiWidth\": 1150}");
    ASSERT_TRUE (open());
    EXPECT_EQ (window->editorBounds(), juce::Rectangle<int> (0, 0, 1150, 644));
    resizeTo (1100, 616);
    close();

    // the project now carries 1100; a new instance restored from it opens there despite the file
    juce::MemoryBlock project;
    instance->getStateInformation (project);
    configFolder.getChildFile ("ui-settings.json").replaceWithText ("{\"uiWidth\": 1150}");
    instance = create();
    instance->setStateInformation (project.getData(), (int) project.getSize());
    ASSERT_TRUE (open());
    EXPECT_EQ (window->editorBounds(), juce::Rectangle<int> (0, 0, 1100, 616));
}

struct DragCase
{
    int w, h;      // what the host window asks for
    int expectedW; // -1: the display's limit
};

class HostedEditorResize : public HostedEditor, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P (HostedEditorResize, KeepsTheRatioWithinTheLimits)
{
    ASSERT_NE (instance, nullptr);
    startAudio();
    ASSERT_TRUE (open());
    const auto c = GetParam();
    const int expected = c.expectedW < 0 ? displayLimit() : std::min (c.expectedW, displayLimit());
    const auto size = resizeTo (c.w, c.h);
    EXPECT_EQ (size.getWidth(), expected);
    EXPECT_EQ (size.getHeight(), editorsize::heightFor (expected));
}

INSTANTIATE_TEST_SUITE_P (Sizes, HostedEditorResize,
    ::testing::Values (DragCase { 1200, 900, 1200 }, DragCase { 1100, 616, 1100 }, DragCase { 500, 300, 750 },
        DragCase { 3000, 1680, -1 }, DragCase { 1001, 561, 1001 }));

TEST_F (HostedEditor, SizeSurvivesReopeningAndTheProject)
{
    ASSERT_NE (instance, nullptr);
    startAudio();
    ASSERT_TRUE (open());
    resizeTo (900, 504);
    close();
    ASSERT_TRUE (open());
    EXPECT_EQ (window->editorBounds(), juce::Rectangle<int> (0, 0, 900, 504));

    juce::MemoryBlock project;
    instance->getStateInformation (project);
    stopAll();
    configFolder.getChildFile ("window.size").deleteFile();
    configFolder.getChildFile ("ui-settings.json").deleteFile();

    instance = create();
    instance->setStateInformation (project.getData(), (int) project.getSize());
    ASSERT_TRUE (open());
    EXPECT_EQ (window->editorBounds(), juce::Rectangle<int> (0, 0, 900, 504));
    close();
    // and the user's own width followed the last close
    EXPECT_EQ (configFolder.getChildFile ("window.size").loadFileAsString(), "900");
}

// A user dragging the editor's own resize corner (xdotool moves the X pointer): the width leads and the
// height follows on the ratio.
TEST_F (HostedEditor, DraggingTheCornerResizesOnTheRatio)
{
    ASSERT_NE (instance, nullptr);
    startAudio();
    ASSERT_TRUE (open());
    const auto id = juce::String ((juce::uint64) window->nativeWindowId());
    const auto xdotool = [&] (const juce::String& arguments) {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start ("xdotool " + arguments)) << "xdotool is needed (scripts/install-deps.sh)";
        process.waitForProcessToFinish (5000);
        EXPECT_EQ (process.getExitCode(), 0u) << arguments;
        pump (80);
    };

    xdotool ("mousemove --window " + id + " 993 553");
    xdotool ("mousedown 1");
    for (int step = 1; step <= 5; ++step)
        xdotool ("mousemove --window " + id + " " + juce::String (993 + 20 * step) + " " + juce::String (553 + 12 * step));
    xdotool ("mouseup 1");
    pump (300);
    EXPECT_EQ (window->editorBounds(), juce::Rectangle<int> (0, 0, 1100, 616));
}

// Twenty openings while the audio thread runs, then the host tears the instance down with the editor open.
TEST_F (HostedEditor, OpensTwentyTimesWhileAudioRunsAndGoesAwayWithTheEditorOpen)
{
    ASSERT_NE (instance, nullptr);
    startAudio();
    for (int i = 0; i < 20; ++i)
    {
        window = std::make_unique<host::EditorWindowHost> (*instance);
        ASSERT_TRUE (window->open());
        pump (40);
        window.reset();
    }
    ASSERT_TRUE (open());
    const auto blocks = audio->blocksProcessed();
    EXPECT_GT (blocks, 40);

    audio->stop();
    window.reset();
    instance.reset(); // no message loop between the editor and the instance
    pump (200);
}

} // namespace
