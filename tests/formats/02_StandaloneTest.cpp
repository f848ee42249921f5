#include "support/RendererChoice.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

// The standalone program on a machine without a sound card (the test display is Xvfb, there is no audio
// device): it starts, shows the editor, opens its audio settings, and quits cleanly when asked.

namespace
{

// A command's standard output; what it says on its error output (xdotool under load: "XGetWindowProperty
// failed", ...) is not part of the answer.
juce::String run (const juce::String& command)
{
    juce::ChildProcess process;
    if (!process.start (juce::StringArray{ "/bin/sh", "-c", command + " 2>/dev/null" }, juce::ChildProcess::wantStdOut))
        return {};
    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    return text.trim();
}

// The first X window id that xdotool printed, or empty.
juce::String windowId (const juce::String& output)
{
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.trim().isNotEmpty() && line.trim().containsOnly ("0123456789"))
            return line.trim();
    return {};
}

TEST (Standalone, StartsWithoutAnAudioDeviceShowsTheEditorAndQuitsCleanly)
{
    if (run ("command -v xdotool").isEmpty())
        GTEST_SKIP() << "xdotool missing";

    reso::test::useSoftwareView(); // the program's editor draws in software (the GPU path has tests of its own)
    std::string program = ORVEL_STANDALONE_PATH;
    char* arguments[] = { program.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, program.c_str(), nullptr, nullptr, arguments, environ), 0);

    const auto window = windowId (run ("timeout 30 xdotool search --sync --onlyvisible --name '^Tesmar ORVEL$'"));
    EXPECT_TRUE (window.isNotEmpty()) << "no window";

    if (window.isNotEmpty())
    {
        // the editor fills the window below the title and the notice bar: its size follows the editor's
        const auto geometry = run ("xdotool getwindowgeometry " + window);
        EXPECT_TRUE (geometry.contains ("Geometry:")) << geometry;

        // "Settings..." on the notice bar opens the audio device settings (the bar shows once the program has
        // found no device to open, so the click is repeated until the dialog is there)
        juce::String settings;
        for (int attempt = 0; attempt < 10 && settings.isEmpty(); ++attempt)
        {
            run ("xdotool mousemove --window " + window + " 962 44 click 1");
            settings = windowId (run ("timeout 1 xdotool search --sync --onlyvisible --name 'Audio/MIDI Settings'"));
        }
        EXPECT_TRUE (settings.isNotEmpty()) << "no settings window";
    }

    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, WNOHANG), 0) << "the program ended by itself";
    ::kill (pid, SIGINT);
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    pid_t ended = 0;
    while ((ended = ::waitpid (pid, &status, WNOHANG)) == 0 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    if (ended == 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
        FAIL() << "did not quit";
    }
    ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WEXITSTATUS (status), 0);
}

} // namespace
