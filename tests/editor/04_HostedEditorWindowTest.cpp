#include "support/HostedEditorWindow.h"

namespace
{
using namespace reso;
using reso::test::isNear;

class HostedEditor : public test::HostedEditorTest
{
};

TEST_F (HostedEditor, OpensAtTheDesignSizeAndShowsThePaletteAtTwoSizes)
{
    ASSERT_NE (instance, nullptr);
    configFolder.createDirectory();
    configFolder.getChildFile ("quickstart.seen").create(); // the panels, not the greeting card
    startAudio();
    ASSERT_TRUE (open());
    EXPECT_EQ (window->editorBounds().getWidth(), 1000);
    EXPECT_EQ (window->editorBounds().getHeight(), 560);
    pump (1400); // the opening reveal has run

    for (int width : { 1000, std::min (1200, displayLimit()) })
    {
        const auto size = resizeTo (width, editorsize::heightFor (width));
        ASSERT_EQ (size.getWidth(), width);
        const auto shot = captureEditor();
        ASSERT_TRUE (shot.isValid());
        EXPECT_TRUE (isNear (shownAt (shot, 5, 300), 0xFF16171A)) << width;   // background
        EXPECT_TRUE (isNear (shownAt (shot, 360, 400), 0xFF121315)) << width; // history view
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
    xdotool ("mousemove --window ID 993 553");
    xdotool ("mousedown 1");
    for (int step = 1; step <= 5; ++step)
        xdotool ("mousemove --window ID " + juce::String (993 + 20 * step) + " " + juce::String (553 + 12 * step));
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
