#include "RenderBench.h"
#include "BenchCommon.h"

#include "render/AudioFiles.h"
#include "render/RenderTool.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>
#include <string>

// The render tool end to end, in this process: the command line in, the files out (reading, the processor,
// the statistics, the spectra, writing, the report and the plot). 60 s of stereo pink noise at 48 kHz in a
// 24-bit WAV, NORMAL, with --report and --plot, and quiet without them; timed on the thread's CPU clock, like
// the processor's rows. Then a batch of ten such files of 6 s into a folder, with one job and with two: wall
// clock, so that the rows show the throughput the jobs reach together.

namespace
{

using namespace reso::bench;

constexpr int fileSeconds = 60, batchFiles = 10, batchFileSeconds = 6;

// A folder of its own for a case's files, removed with it.
struct BenchFolder
{
    BenchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvel-render-bench-"
                                     + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }
    ~BenchFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

void writePinkNoise (const juce::File& target, int seconds, unsigned seed)
{
    const int length = (int) sampleRate * seconds;
    const auto left = reso::test::pinkNoise (length, seed, 0.1f);
    const auto right = reso::test::pinkNoise (length, seed + 1, 0.1f);
    juce::AudioFormatManager formats;
    reso::render::registerFormats (formats);
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        formats.findFormatForFileExtension ("wav")->createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    stream.release();
    const float* channels[] = { left.data(), right.data() };
    writer->writeFromFloatArrays (channels, 2, length);
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The tool's run; false (with the state's error set) when it failed.
bool runTool (benchmark::State& state, const juce::File& folder, const juce::StringArray& arguments,
    reso::render::BatchTimes* batchTimes = nullptr)
{
    std::ostringstream out, err;
    reso::render::ToolEnvironment environment{ out, err, false, folder, {}, batchTimes };
    const int code = reso::render::runRenderTool (arguments, environment);
    if (code != 0)
        state.SkipWithError (("orvel-render exited with " + std::to_string (code) + ": " + err.str()).c_str());
    return code == 0;
}

void renderOneFile (benchmark::State& state, bool reportAndPlot)
{
    BenchFolder files;
    writePinkNoise (files.folder.getChildFile ("pink-60s.wav"), fileSeconds, 11);

    juce::StringArray arguments{ "pink-60s.wav", "out.wav", "-q" };
    if (reportAndPlot)
        arguments.addArray (juce::StringArray{ "--report", "report.csv", "--plot", "plot.png" });
    for (auto _ : state)
        if (! runTool (state, files.folder, arguments))
            break;

    // hops and the reference as for the processor: NORMAL, N 2048
    describeCase (state, fileSeconds * sampleRate / 256.0, fileSeconds, 2, 2048);
}

void renderBatch (benchmark::State& state, int jobs)
{
    BenchFolder files;
    juce::StringArray arguments;
    for (int i = 0; i < batchFiles; ++i)
    {
        const auto name = "batch-" + juce::String (i) + ".wav";
        writePinkNoise (files.folder.getChildFile (name), batchFileSeconds, 100u + 2u * (unsigned) i);
        arguments.add (name);
    }
    arguments.addArray (juce::StringArray{ "--out-dir", "batch-out", "--jobs", juce::String (jobs), "-q" });

    double processSeconds = 0.0;
    reso::render::BatchTimes sum;
    for (auto _ : state)
    {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        reso::render::BatchTimes times;
        if (! runTool (state, files.folder, arguments, &times))
            break;
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        processSeconds += processCpuSeconds() - cpuStart;
        sum.batchWall += times.batchWall;
        sum.jobsWall += times.jobsWall;
        sum.jobsRunning += times.jobsRunning;
        sum.jobsWaitingForCore += times.jobsWaitingForCore;
    }
    // On a machine busy with other work the wall clock cannot show the scaling; these show whether the jobs
    // ran side by side and what held them up. The CPU time of the whole process (all jobs together: the same
    // as one job's when they do not slow each other down); how many jobs ran at once on average (their
    // wall-clock times summed over the batch's); and of the jobs' wall-clock time, the share they ran, waited
    // for a core (the machine's other work) and were blocked (a lock, I/O: the jobs serialising).
    state.counters["process_cpu_s"] =
        processSeconds / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    if (sum.batchWall > 0.0 && sum.jobsWall > 0.0)
    {
        state.counters["overlap"] = sum.jobsWall / sum.batchWall;
        state.counters["running_share"] = sum.jobsRunning / sum.jobsWall;
        state.counters["core_wait_share"] = sum.jobsWaitingForCore / sum.jobsWall;
        state.counters["blocked_share"] =
            std::max (0.0, sum.jobsWall - sum.jobsRunning - sum.jobsWaitingForCore) / sum.jobsWall;
    }

    describeCase (state, batchFiles * batchFileSeconds * sampleRate / 256.0, batchFiles * batchFileSeconds, 2, 2048);
    state.counters["wall"] = 1; // the table's figures are by the wall clock
    state.counters["jobs"] = jobs;
}

} // namespace

void reso::bench::registerRenderBenchmarks()
{
    // a render takes about a third of a second: several per repetition, so that one slow spell of a shared
    // machine does not make the row
    benchmark::RegisterBenchmark ("render/stereo-NORMAL/report+plot", renderOneFile, true)
        ->Unit (benchmark::kMillisecond)
        ->MinTime (1.5);
    benchmark::RegisterBenchmark ("render/stereo-NORMAL/quiet", renderOneFile, false)
        ->Unit (benchmark::kMillisecond)
        ->MinTime (1.5);
    // a batch takes half a second or less: the scaling of two jobs is the ratio of two such rows, so each
    // runs long enough for a scheduling hiccup to stay a small part of it
    for (int jobs : { 1, 2 })
        benchmark::RegisterBenchmark (("render/batch10/jobs" + std::to_string (jobs)).c_str(), renderBatch, jobs)
            ->Unit (benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime (3.0);
}
