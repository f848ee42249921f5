#include "RenderToolHarness.h"

#include "render/CommandLine.h"
#include "render/RenderTool.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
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

// Several jobs write exactly what one job writes: outputs, reports and plots, byte for byte, in every format;
// each file gets one line, and the summary is the same.
TEST_F (BatchRender, ParallelJobsWriteWhatOneJobWrites)
{
    writeAudio (file ("a.wav"), { noise (30000, 1), noise (30000, 2) }, 48000.0, 24);
    writeAudio (file ("b.aiff"), { noise (20000, 3) }, 44100.0, 16);
    writeAudio (file ("c.flac"), { noise (50000, 4), noise (50000, 5) }, 96000.0, 24);
    writeAudio (file ("d.wav"), { noise (12000, 6), noise (12000, 7) }, 48000.0, 32);
    writeAudio (file ("e.wav"), { noise (9000, 8) }, 22050.0, 16);
    const juce::StringArray inputs{ "a.wav", "b.aiff", "c.flac", "d.wav", "e.wav" };

    const auto batch = [&] (const char* folder, int jobs)
    {
        auto arguments = inputs;
        arguments.addArray (
            { "--out-dir", folder, "--jobs", juce::String (jobs), "--report", "--plot", "--set", "depth=70%" });
        return run (arguments);
    };
    const auto serial = batch ("serial", 1), parallel = batch ("parallel", 3);
    ASSERT_EQ (serial.exitCode, 0) << serial.out << serial.err;
    ASSERT_EQ (parallel.exitCode, 0) << parallel.out << parallel.err;

    const auto names = [this] (const char* folder)
    {
        juce::StringArray list;
        for (const auto& entry :
            juce::RangedDirectoryIterator (work.getChildFile (folder), false, "*", juce::File::findFilesAndDirectories))
            list.add (entry.getFile().getFileName());
        list.sort (false);
        return list;
    };
    ASSERT_EQ (names ("serial").size(), 15);
    ASSERT_EQ (names ("parallel"), names ("serial"));
    for (const auto& name : names ("serial"))
    {
        juce::MemoryBlock one, several;
        ASSERT_TRUE (work.getChildFile ("serial").getChildFile (name).loadFileAsData (one));
        ASSERT_TRUE (work.getChildFile ("parallel").getChildFile (name).loadFileAsData (several));
        EXPECT_TRUE (one == several) << name << " differs";
    }

    for (int i = 0; i < inputs.size(); ++i)
    {
        const auto line = "[" + juce::String (i + 1) + "/5] " + inputs[i] + " -> parallel/" + inputs[i] + ": done in ";
        EXPECT_EQ (parallel.out.indexOf (line), parallel.out.lastIndexOf (line)) << line;
        EXPECT_TRUE (parallel.out.contains (line)) << parallel.out;
    }
    EXPECT_TRUE (serial.out.contains ("orvel-render: 5 files: 5 rendered into serial, 0 failed\n")) << serial.out;
    EXPECT_TRUE (parallel.out.contains ("orvel-render: 5 files: 5 rendered into parallel, 0 failed\n")) << parallel.out;
}

// A batch accounts for its jobs' time: every job's wall-clock time is split into time on a core, time waiting
// for one and the rest (blocked); the parts cannot exceed the whole, and two jobs cannot run more than twice the
// batch's time.
TEST_F (BatchRender, AccountsForItsJobsTime)
{
    makeMixedInputs();
    std::ostringstream out, err;
    reso::render::BatchTimes times;
    reso::render::ToolEnvironment environment{ out, err, false, work, {}, &times };
    const int code = reso::render::runRenderTool (
        { "vocal.wav", "bus.aiff", "master.flac", "broken.wav", "--out-dir", "tamed", "--jobs", "2", "-q" },
        environment);
    EXPECT_EQ (code, reso::render::exitFileProblem) << err.str();

    EXPECT_EQ (times.files, 4);
    EXPECT_GT (times.batchWall, 0.0);
    EXPECT_GT (times.jobsRunning, 0.0) << "the rendering threads' own time";
    const double slack = 0.005; // clock granularity, a few milliseconds over four jobs
    EXPECT_LE (times.jobsRunning + times.jobsWaitingForCore, times.jobsWall + slack);
    EXPECT_LE (times.jobsWall, 2.0 * times.batchWall + slack);
}

// A file's line is printed when it ends, not in the order given: a short file behind a long one is reported
// first when both render at once.
TEST_F (BatchRender, EachFileIsReportedWhenItEnds)
{
    writeAudio (file ("1-long.wav"), { noise (48000 * 60, 1) }, 48000.0, 16);
    writeAudio (file ("2-short.wav"), { noise (4800, 2) }, 48000.0, 16);

    const auto result = run ({ "1-long.wav", "2-short.wav", "--out-dir", "tamed", "--jobs", "2" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const int shortLine = result.out.indexOf ("[2/2] 2-short.wav -> tamed/2-short.wav: done");
    const int longLine = result.out.indexOf ("[1/2] 1-long.wav -> tamed/1-long.wav: done");
    ASSERT_GE (shortLine, 0) << result.out;
    ASSERT_GE (longLine, 0) << result.out;
    EXPECT_LT (shortLine, longLine) << result.out;
}

// Stopped while long files render, with one job and with two: every file in flight stops, none is left
// half-written, a file that was finished stays complete, and no other file starts.
class InterruptedBatch : public BatchRender, public ::testing::WithParamInterface<int>
{
protected:
    juce::StringArray hiddenOutFiles() const
    {
        juce::StringArray hidden;
        for (const auto& name : outFiles())
            if (name.startsWithChar ('.'))
                hidden.add (name);
        return hidden;
    }
};

TEST_P (InterruptedBatch, StopsEveryFileInFlightAndLeavesNoPartialOutput)
{
    const int jobs = GetParam();
    writeAudio (file ("1-short.wav"), { noise (4800, 1) }, 48000.0, 16);
    writeAudio (file ("2-long.wav"), { noise (48000 * 240, 2) }, 48000.0, 16);
    writeAudio (file ("3-long.wav"), { noise (48000 * 240, 3) }, 48000.0, 16);
    writeAudio (file ("4-long.wav"), { noise (48000 * 240, 4) }, 48000.0, 16);

    std::vector<std::string> arguments{ RenderToolTest::tool().getFullPathName().toStdString() };
    for (const auto* name : { "1-short.wav", "2-long.wav", "3-long.wav", "4-long.wav" })
        arguments.push_back (file (name).getFullPathName().toStdString());
    for (const auto& a : { std::string ("--out-dir"), work.getChildFile ("tamed").getFullPathName().toStdString(),
             std::string ("--jobs"), std::to_string (jobs), std::string ("-q") })
        arguments.push_back (a);
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    const auto errors = root.getChildFile ("errors.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (
        &actions, 2, errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy (&actions);

    // the short file done, and a hidden temporary output for every job: the long files in flight
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while ((! outFiles().contains ("1-short.wav") || hiddenOutFiles().size() < jobs)
           && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    EXPECT_EQ (hiddenOutFiles().size(), jobs) << outFiles().joinIntoString (", ");

    ::kill (pid, SIGINT);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 130);
    EXPECT_EQ (outFiles(), juce::StringArray ({ "1-short.wav" }));
    EXPECT_EQ (readAudio (work.getChildFile ("tamed/1-short.wav")).samples[0].size(), 4800u);
    const auto messages = errors.loadFileAsString();
    EXPECT_TRUE (messages.contains ("orvel-render: 4 files: 1 rendered into ")) << messages;
    EXPECT_TRUE (messages.contains (", 0 failed, interrupted with " + juce::String (3 - jobs) + " not started"))
        << messages;
}

INSTANTIATE_TEST_SUITE_P (Jobs, InterruptedBatch, ::testing::Values (1, 2),
    [] (const auto& test) { return std::to_string (test.param) + "_jobs"; });

} // namespace
