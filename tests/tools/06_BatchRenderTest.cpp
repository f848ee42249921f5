#include "RenderToolHarness.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

// Several inputs into an output folder: each keeps its format, a failing file is reported while the others
// render, an interruption leaves nothing half-written, and no input is ever replaced.

namespace
{

using namespace reso::test;

class BatchRender : public RenderToolTest
{
protected:
    // Three inputs of different formats and rates, and a file that is not audio.
    void makeMixedInputs()
    {
        writeAudio (file ("vocal.wav"), { noise (44100, 1) }, 44100.0, 24);
        writeAudio (file ("bus.aiff"), { noise (48000, 2), noise (48000, 3) }, 48000.0, 16);
        writeAudio (file ("master.flac"), { noise (96000, 4), noise (96000, 5) }, 96000.0, 24);
        ASSERT_TRUE (file ("broken.wav").replaceWithText ("this is not a wave file"));
    }

    juce::StringArray outFiles() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (work.getChildFile ("tamed"), false, "*",
                 juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }
};

TEST_F (BatchRender, RendersEveryReadableFileInItsOwnFormatAndReportsTheRest)
{
    makeMixedInputs();
    const auto result = run ({ "vocal.wav", "broken.wav", "bus.aiff", "master.flac", "--out-dir", "tamed", "--report" });

    EXPECT_EQ (result.exitCode, 1) << "one file failed";
    EXPECT_EQ (outFiles(), juce::StringArray ({ "bus.aiff", "bus.csv", "master.csv", "master.flac", "vocal.csv", "vocal.wav" }));
    EXPECT_TRUE (result.out.contains ("[2/4] broken.wav -> tamed/broken.wav: FAILED")) << result.out;
    EXPECT_TRUE (result.out.contains ("4 files: 3 rendered into tamed, 1 failed")) << result.out;

    const std::pair<const char*, double> expected[] = { { "vocal.wav", 44100.0 }, { "bus.aiff", 48000.0 }, { "master.flac", 96000.0 } };
    for (const auto& [name, rate] : expected)
    {
        const auto in = readAudio (file (name));
        const auto out = readAudio (work.getChildFile ("tamed").getChildFile (name));
        EXPECT_EQ (out.format, in.format) << name;
        EXPECT_EQ (out.sampleRate, rate) << name;
        EXPECT_EQ (out.bits, in.bits) << name;
        ASSERT_EQ (out.samples.size(), in.samples.size()) << name;
        EXPECT_EQ (out.samples[0].size(), in.samples[0].size()) << name;
    }
}

// A batch renders exactly what single renders of the same files write.
TEST_F (BatchRender, EachOutputEqualsASingleRender)
{
    writeAudio (file ("a.wav"), { noise (30000, 7), noise (30000, 8) }, 48000.0, 32);
    ASSERT_EQ (run ({ "a.wav", "single.wav", "--set", "depth=70%", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "a.wav", "--out-dir", "tamed", "--set", "depth=70%", "-q" }).exitCode, 0);

    const auto single = readAudio (file ("single.wav")), batch = readAudio (work.getChildFile ("tamed/a.wav"));
    ASSERT_EQ (batch.samples.size(), 2u);
    EXPECT_EQ (batch.samples, single.samples);
}

// Outputs that would land on an input (the output folder is the inputs' own) or on another input's output
// (two inputs of one name) fail without touching anything.
TEST_F (BatchRender, NeverReplacesAnInputOrAnotherOutput)
{
    writeAudio (file ("a.wav"), { noise (9600, 1) }, 48000.0, 24);
    ASSERT_TRUE (work.getChildFile ("other").createDirectory().wasOk());
    writeAudio (work.getChildFile ("other/a.wav"), { noise (9600, 2) }, 48000.0, 24);
    const auto before = file ("a.wav").loadFileAsString();

    const auto inPlace = run ({ "a.wav", "--out-dir", "." });
    EXPECT_EQ (inPlace.exitCode, 1);
    EXPECT_TRUE (inPlace.out.contains ("would replace an input")) << inPlace.out;
    EXPECT_EQ (file ("a.wav").loadFileAsString(), before);

    const auto sameName = run ({ "a.wav", "other/a.wav", "--out-dir", "tamed" });
    EXPECT_EQ (sameName.exitCode, 1);
    EXPECT_TRUE (sameName.out.contains ("[2/2] a.wav -> tamed/a.wav: FAILED")) << sameName.out;
    EXPECT_TRUE (sameName.out.contains ("written for an earlier input already")) << sameName.out;
    EXPECT_EQ (readAudio (work.getChildFile ("tamed/a.wav")).samples[0].size(), 9600u);

    EXPECT_EQ (run ({ "a.wav", "--out-dir", "tamed", "--force" }).exitCode, 2) << "--force never applies to a batch";
}

TEST_F (BatchRender, FormatOptionChangesEveryOutputsContainer)
{
    writeAudio (file ("a.wav"), { noise (9600, 1) }, 48000.0, 24);
    writeAudio (file ("b.aiff"), { noise (9600, 2) }, 48000.0, 16);
    const auto result = run ({ "a.wav", "b.aiff", "--out-dir", "tamed", "--format", "flac", "-q" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (outFiles(), juce::StringArray ({ "a.flac", "b.flac" }));
}

// Stopped in the middle of the second file: the first stays complete, the second leaves nothing.
TEST_F (BatchRender, AnInterruptedBatchLeavesNoPartialOutput)
{
    writeAudio (file ("1-short.wav"), { noise (4800, 1) }, 48000.0, 16);
    writeAudio (file ("2-long.wav"), { noise (48000 * 240, 2), noise (48000 * 240, 3) }, 48000.0, 16);

    auto tool = RenderToolTest::tool().getFullPathName().toStdString();
    std::string first = file ("1-short.wav").getFullPathName().toStdString(), second = file ("2-long.wav").getFullPathName().toStdString();
    std::string option = "--out-dir", folder = work.getChildFile ("tamed").getFullPathName().toStdString(), quiet = "-q";
    char* arguments[] = { tool.data(), first.data(), second.data(), option.data(), folder.data(), quiet.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, tool.c_str(), nullptr, nullptr, arguments, environ), 0);

    // the second file's hidden temporary output appears once its render runs
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (outFiles().size() < 2 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    ASSERT_EQ (outFiles().size(), 2) << outFiles().joinIntoString (", ");

    ::kill (pid, SIGINT);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 130);
    EXPECT_EQ (outFiles(), juce::StringArray ({ "1-short.wav" }));
    EXPECT_EQ (readAudio (work.getChildFile ("tamed/1-short.wav")).samples[0].size(), 4800u);
}

} // namespace
