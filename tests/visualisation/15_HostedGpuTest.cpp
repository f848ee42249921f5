#include "support/HostedEditorWindow.h"
#include "support/RendererChoice.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

// The built bundle's history view on the GPU as a DAW runs it. Each start case runs orvel-editor-host on
// an X server of its own (xvfb-run) and reads the "[Scene] " lines the plug-in logs, with the time each
// arrived: the GPU starting, the developer failure switch, an OpenGL older than 3.2 (Mesa told to offer
// 3.0), and an X server without GLX, where the framework alone would crash. The last test opens and closes
// the hosted editor 20 times with the GPU drawing while audio plays.

namespace
{

using namespace reso;

struct LogLine
{
    juce::String text;
    double ms; // since the host was started
};

struct StartCase
{
    const char* name;
    const char* environment; // for the host, "NAME=value" words
    const char* serverOptions;
    std::vector<const char*> expected; // the "[Scene] " lines in order; a trailing '*' matches the rest
    const char* failure;               // the failure line after which the software renderer must come at once
};

void PrintTo (const StartCase& c, std::ostream* os) { *os << c.name; }

class HostedGpuStart : public ::testing::TestWithParam<StartCase>
{
protected:
    // Runs the host for a few seconds; its output lines, and its exit code.
    static std::vector<LogLine> runHost (const StartCase& c, juce::uint32& exitCode)
    {
        juce::StringArray command { "xvfb-run", "-a", "-s", c.serverOptions, "env" };
        command.addTokens (c.environment, false);
        // In the address sanitizer's run the host is built with it too. Its leak check is left to this
        // process (the 20 openings below, with the OpenGL driver kept loaded, see GlDriver.h): in the
        // host, Mesa's driver is unloaded at exit and what its globals hold would read as leaks.
        const auto sanitizer = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
        if (sanitizer.isNotEmpty())
            command.add ("ASAN_OPTIONS=" + sanitizer + ":detect_leaks=0");
        command.addArray ({ ORVEL_EDITOR_HOST, "--seconds", "8", "--signal", "pink-resonance" });

        std::vector<LogLine> lines;
        juce::ChildProcess host;
        const double started = juce::Time::getMillisecondCounterHiRes();
        if (! host.start (command))
        {
            ADD_FAILURE() << "cannot start " << command.joinIntoString (" ");
            return lines;
        }
        // a byte at a time, so that every line is timed when it arrives
        juce::String line;
        char byte = 0;
        while (host.readProcessOutput (&byte, 1) == 1)
        {
            if (byte != '\n')
            {
                line += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
                continue;
            }
            lines.push_back ({ line, juce::Time::getMillisecondCounterHiRes() - started });
            line.clear();
        }
        host.waitForProcessToFinish (30000);
        exitCode = host.getExitCode();
        return lines;
    }

    static bool matches (const juce::String& line, const juce::String& pattern)
    {
        return pattern.endsWithChar ('*') ? line.startsWith (pattern.dropLastCharacters (1)) : line == pattern;
    }
};

// The host runs 8 s (its window may take a few to show on a busy machine under a sanitizer) and ends
// normally (no crash); its log names the renderer it ended up with, and a failure is followed by the
// fallback at the view's next tick (ticks come every 1/30 s, further apart on a busy machine: 1.5 s is
// allowed), not after the 3 s the view gives a pending GPU.
TEST_P (HostedGpuStart, LogsItsRendererAndFallsBackAtOnce)
{
    juce::uint32 exitCode = 1;
    const auto output = runHost (GetParam(), exitCode);
    EXPECT_EQ (exitCode, 0u);

    std::vector<LogLine> scene;
    double windowShown = -1.0;
    for (const auto& l : output)
    {
        if (l.text.startsWith ("[Scene] "))
            scene.push_back (l);
        if (l.text.startsWith ("window ") && windowShown < 0.0)
            windowShown = l.ms;
    }
    juce::String all;
    for (const auto& l : output)
        all << juce::String (juce::roundToInt (l.ms)) << " ms  " << l.text << "\n";

    const auto& expected = GetParam().expected;
    ASSERT_EQ (scene.size(), expected.size()) << all;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE (matches (scene[i].text, expected[i])) << scene[i].text << "\n  expected " << expected[i];
    EXPECT_GE (windowShown, 0.0) << "the editor showed\n" << all;

    if (GetParam().failure == nullptr)
    {
        // the GPU's set-up line, at most 3 s after the window showed
        EXPECT_LT (scene.back().ms - windowShown, 3000.0) << all;
        return;
    }
    for (size_t i = 0; i + 1 < scene.size(); ++i)
        if (matches (scene[i].text, GetParam().failure))
        {
            const double after = scene[i + 1].ms - scene[i].ms;
            EXPECT_LT (after, 1500.0) << all;
            std::cout << GetParam().name << ": software " << juce::roundToInt (after) << " ms after the failure line\n";
        }
}

const char* withGlx = "-screen 0 1280x800x24";
const char* withoutGlx = "-screen 0 1280x800x24 -extension GLX";

INSTANTIATE_TEST_SUITE_P (
    Starts, HostedGpuStart,
    ::testing::Values (
        StartCase { "gpu", "ORVEL_RENDERER=opengl", withGlx,
                    { "[Scene] renderer: opengl (context pending)", "[Scene] opengl 4.*" }, nullptr },
        StartCase { "failure_switch", "ORVEL_RENDERER=glfail", withGlx,
                    { "[Scene] opengl renderer failed: forced failure (developer switch)",
                      "[Scene] renderer: software (juce::Graphics)" },
                    "[Scene] opengl renderer failed: *" },
        StartCase { "software_rasteriser", "ORVEL_RENDERER=", withGlx,
                    { "[Scene] renderer: opengl (context pending)", "[Scene] opengl renderer failed: llvmpipe*",
                      "[Scene] falling back to the software renderer: opengl FAILED: llvmpipe*",
                      "[Scene] renderer: software (juce::Graphics)" },
                    "[Scene] opengl renderer failed: *" },
        StartCase { "opengl_3_0", "ORVEL_RENDERER=opengl MESA_GL_VERSION_OVERRIDE=3.0", withGlx,
                    { "[Scene] renderer: opengl (context pending)",
                      "[Scene] opengl renderer failed: version: OpenGL 3.0, 3.2 is needed",
                      "[Scene] falling back to the software renderer: opengl FAILED: version: OpenGL 3.0, 3.2 is needed",
                      "[Scene] renderer: software (juce::Graphics)" },
                    "[Scene] opengl renderer failed: *" },
        StartCase { "no_glx", "ORVEL_RENDERER=", withoutGlx,
                    { "[Scene] opengl renderer failed: no GLX on this X display",
                      "[Scene] renderer: software (juce::Graphics)" },
                    "[Scene] opengl renderer failed: *" }),
    [] (const auto& test) { return std::string (test.param.name); });

//==============================================================================
class HostedGpuEditor : public test::HostedEditorTest
{
protected:
    // "[Scene] opengl 4.5 (Core Profile) ...": the GPU's set-up done
    static bool isGpuStart (const juce::String& line)
    {
        return line.startsWith ("[Scene] opengl ") && juce::CharacterFunctions::isDigit (line[15]);
    }

    static int gpuStarts (const test::StderrCapture& log)
    {
        int n = 0;
        for (const auto& line : log.lines ("[Scene] "))
            n += isGpuStart (line) ? 1 : 0;
        return n;
    }
};

// The editor opened and closed 20 times while audio plays, each time drawing on the GPU before it closes:
// every opening logs the GPU's start, none a failure, and the audio keeps running. (Under the thread
// sanitizer this is the test that looks for races between the message, render and audio threads.)
TEST_F (HostedGpuEditor, OpensAndClosesTwentyTimesWithTheGpuDrawing)
{
    test::useGpuView();
    test::StderrCapture log;
    startAudio();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (int i = 1; i <= 20; ++i)
    {
        ASSERT_TRUE (open (40, 40)) << "opening " << i;
        ASSERT_TRUE (test::HostedPlugin::pumpUntil ([&] { return gpuStarts (log) >= i; }, 10000))
            << "the GPU did not start at opening " << i << "\n" << log.lines().joinIntoString ("\n");
        pump (150); // a few frames on the GPU
        close();
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    const auto lines = log.lines ("[Scene] ");
    EXPECT_EQ (lines.size(), 40) << lines.joinIntoString ("\n");
    for (int i = 0; i + 1 < lines.size(); i += 2)
    {
        EXPECT_EQ (lines[i], "[Scene] renderer: opengl (context pending)");
        EXPECT_TRUE (isGpuStart (lines[i + 1])) << lines[i + 1];
    }
    EXPECT_GT (audio->blocksProcessed(), 100);
    std::cout << "20 openings in " << juce::String (seconds, 1) << " s\n";
}

} // namespace
