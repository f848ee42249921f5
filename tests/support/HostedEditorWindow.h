#pragma once

#include "editor/RatioConstrainer.h"
#include "host/EditorWindowHost.h"
#include "support/HostedPlugin.h"
#include "support/RendererChoice.h"
#include "support/XCapture.h"

#include <gtest/gtest.h>

namespace reso::test
{

// The built bundle as a DAW runs it: audio at real-time pace on its own thread and the editor in a
// top-level window, clicked and typed at through xdotool as a user would. The plug-in keeps its per-user
// files under HOME, which the test main made fresh; each test starts without settings files.
class HostedEditorTest : public ::testing::Test
{
protected:
    juce::File configFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                  .getChildFile (".config/Tesmar/ORVEL");
    juce::File settingsFile = configFolder.getChildFile ("ui-settings.json");
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<host::RealtimeAudio> audio;
    std::unique_ptr<host::EditorWindowHost> window;

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void SetUp() override
    {
        useSoftwareView();
        for (auto* name : { "ui-settings.json", "window.size", "quickstart.seen" })
            configFolder.getChildFile (name).deleteFile();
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

    // Opens the editor with its window at (x, y) and waits until it shows; false when it did not.
    bool open (int x = 40, int y = 40)
    {
        window = std::make_unique<host::EditorWindowHost> (*instance);
        if (! window->open (x, y))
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

    // What the window shows. A window the editor has not painted since it was shown or resized is black
    // (the editor's own background never is): on a busy machine that can take a while, so wait for it.
    juce::Image captureEditor() const
    {
        auto* top = window->topLevelWindow();
        const auto area = top->getLocalArea (window->editor(), window->editor()->getLocalBounds());
        juce::Image shot;
        HostedPlugin::pumpUntil ([&] {
            shot = captureXWindow (window->nativeWindowId(), area);
            return hasPainted (shot);
        }, 3000);
        return shot;
    }

    // Runs xdotool with these arguments ("ID" stands for the host window) and lets the editor react.
    void xdotool (const juce::String& arguments)
    {
        const auto id = juce::String ((juce::uint64) window->nativeWindowId());
        juce::ChildProcess process;
        ASSERT_TRUE (process.start ("xdotool " + arguments.replace ("ID", id))) << "xdotool is needed (scripts/install-deps.sh)";
        process.waitForProcessToFinish (5000);
        EXPECT_EQ (process.getExitCode(), 0u) << arguments;
        pump (80);
    }

    // A user's click at a point of the editor, in window pixels. The history view repaints under every
    // overlay 30 times a second, so on a busy machine a click takes a while to show: give it 300 ms.
    void clickAt (juce::Point<int> p)
    {
        xdotool ("mousemove --window ID " + juce::String (p.x) + " " + juce::String (p.y) + " click 1");
        pump (300);
    }
};

} // namespace reso::test
