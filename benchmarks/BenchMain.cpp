#include "BenchCommon.h"
#include "ProcessorBench.h"
#include "RenderBench.h"
#include "SceneBench.h"

#include "support/XErrors.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>

// Runs every benchmark (Google Benchmark's usual flags apply), then prints one table: per case the CPU
// time per hop, the real-time factor and the ratio to one FFTW forward + inverse pair of the same size per
// channel, followed by the set-up times, the history view's frame times (wall clock and thread CPU time; the
// goals are judged on CPU time, which other work on a shared machine does not inflate), the heap per
// instance, the cost of single host blocks (median and worst) and the project's goals.

namespace
{

struct Row
{
    std::string name;
    double cpuSeconds = 0.0; // per iteration
    double hops = 0.0, audioSeconds = 0.0;
    double pairNs = 0.0;            // the FFTW pair measured turn about with the case, if it was
    bool byWallClock = false;       // a case whose work spreads over threads: its time is the wall clock's
    double processCpuSeconds = 0.0; // per iteration, all threads
    int jobs = 0;
    // a batch: jobs running at once on average, and the shares of their time running, waiting for a core and
    // blocked
    double overlap = 0.0, runningShare = 0.0, coreWaitShare = 0.0, blockedShare = 0.0;
    int channels = 0, fftSize = 0;
    // per-frame cases: wall clock and thread CPU time
    double medianMs = 0.0, worstMs = 0.0, cpuMedianMs = 0.0, cpuWorstMs = 0.0, allocationsPerFrame = 0.0, frames = 0.0;
    // the GPU renderer's frames: render thread, and every thread of the process
    double renderMedianMs = 0.0, renderWorstMs = 0.0, processCpuMsPerFrame = 0.0, gpuFrames = 0.0;
    std::string label;
};

class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    explicit SummaryReporter (bool showRuns)
        : verbose (showRuns)
    {
    }

    bool ReportContext (const Context& context) override
    {
        return verbose ? ConsoleReporter::ReportContext (context) : true;
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        if (verbose)
            ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.error_occurred)
                continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (! single && ! median)
                continue;

            Row row;
            row.name = run.run_name.function_name;
            auto counter = [&] (const char* key)
            {
                const auto found = run.counters.find (key);
                return found == run.counters.end() ? 0.0 : found->second.value;
            };
            row.byWallClock = counter ("wall") > 0.0;
            row.jobs = (int) counter ("jobs");
            row.processCpuSeconds = counter ("process_cpu_s");
            row.overlap = counter ("overlap");
            row.runningShare = counter ("running_share");
            row.coreWaitShare = counter ("core_wait_share");
            row.blockedShare = counter ("blocked_share");
            row.cpuSeconds = (row.byWallClock ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime())
                             / benchmark::GetTimeUnitMultiplier (run.time_unit);
            row.hops = counter ("hops");
            row.pairNs = counter ("pair_ns");
            row.audioSeconds = counter ("audio_s");
            row.channels = (int) counter ("ch");
            row.fftSize = (int) counter ("N");
            row.medianMs = counter ("median_ms");
            row.worstMs = counter ("worst_ms");
            row.cpuMedianMs = counter ("cpu_median_ms");
            row.cpuWorstMs = counter ("cpu_worst_ms");
            row.allocationsPerFrame = counter ("allocs_per_frame");
            row.frames = counter ("frames");
            row.renderMedianMs = counter ("render_ms_median");
            row.renderWorstMs = counter ("render_ms_worst");
            row.processCpuMsPerFrame = counter ("process_cpu_ms_per_frame");
            row.gpuFrames = counter ("gpu_frames");
            row.label = run.report_label;

            const auto existing =
                std::find_if (rows.begin(), rows.end(), [&] (const Row& r) { return r.name == row.name; });
            if (existing != rows.end())
                *existing = row;
            else
                rows.push_back (row);
        }
    }

    std::vector<Row> rows;

private:
    bool verbose;
};

double nsPerHop (const Row& row) { return row.cpuSeconds * 1e9 / row.hops; }

void printSummary (const std::vector<Row>& rows, const reso::bench::InstanceMemoryReport& memory,
    const reso::bench::BlockSpikeReport* spikes)
{
    std::map<int, double> fftwPair; // ns per pair by size
    for (const auto& row : rows)
        if (row.name.rfind ("fft/fftw-pair/", 0) == 0 && row.hops > 0)
            fftwPair[row.fftSize] = nsPerHop (row);

    std::printf ("\n%-34s %3s %12s %12s %14s\n", "case", "ch", "ns/hop", "x real time", "x FFTW pair/ch");
    std::printf ("%s\n", std::string (79, '-').c_str());
    double worstEngineRatio = 0.0;
    std::string worstEngineCase = "-";
    // by quality, over the block sizes: the highest ratio to the FFTW pair per channel, and its case
    std::map<std::string, std::pair<double, std::string>> slowestProcessor;
    for (const auto& row : rows)
    {
        if (row.hops <= 0)
            continue;
        const double ns = nsPerHop (row);
        const double realTime = row.audioSeconds / row.cpuSeconds;
        // the pair measured turn about with the case, else the one of its size measured on its own
        const auto reference = fftwPair.find (row.fftSize);
        const double pairNs = row.pairNs > 0.0 ? row.pairNs : (reference != fftwPair.end() ? reference->second : 0.0);
        char ratio[32] = "-";
        if (pairNs > 0.0)
        {
            const double r = ns / row.channels / pairNs;
            std::snprintf (ratio, sizeof (ratio), "%.2f", r);
            if (row.name.rfind ("engine/", 0) == 0 && r > worstEngineRatio)
            {
                worstEngineRatio = r;
                worstEngineCase = row.name;
            }
            if (row.name.rfind ("processor/stereo-", 0) == 0)
            {
                const auto quality = row.name.substr (17, row.name.find ('/', 17) - 17);
                auto& slowest = slowestProcessor[quality];
                if (r > slowest.first)
                    slowest = { r, row.name };
            }
        }
        std::printf ("%-34s %3d %12.0f %12.0f %14s%s\n", row.name.c_str(), row.channels, ns, realTime, ratio,
            row.byWallClock ? "  (wall clock)" : "");
    }
    if (std::any_of (rows.begin(), rows.end(), [] (const Row& r) { return r.byWallClock; }))
        std::printf (
            "(wall clock: the work of all jobs over the time the batch took; the others: CPU time of one thread)\n");
    for (const auto& row : rows)
        if (row.overlap > 0.0)
            std::printf ("%-34s %d job%s: %.2f running at once on average; of their time %.0f %% running, "
                         "%.0f %% waiting for a core, %.1f %% blocked\n",
                row.name.c_str(), row.jobs, row.jobs == 1 ? "" : "s", row.overlap, 100.0 * row.runningShare,
                100.0 * row.coreWaitShare, 100.0 * row.blockedShare);

    std::printf ("\n");
    for (const auto& row : rows)
        if (row.hops <= 0 && row.frames <= 0 && row.gpuFrames <= 0)
            std::printf ("%-34s %9.2f ms\n", row.name.c_str(), row.cpuSeconds * 1e3);

    double stepBuildMedian = -1.0, stepBuildCpu = -1.0, stepBuildAllocations = -1.0;
    std::map<std::string, std::pair<double, double>> softwareFrame; // size -> median CPU, median wall (signal)
    bool anyFrames = false;
    for (const auto& row : rows)
    {
        if (row.frames <= 0)
            continue;
        if (! anyFrames)
            std::printf ("\n%-34s %21s %21s %12s\n%-34s %10s %10s %10s %10s %12s\n", "history view, per frame",
                "wall clock ms", "thread CPU ms", "allocations", "", "median", "worst", "median", "worst", "per frame");
        anyFrames = true;
        std::printf ("%-34s %10.3f %10.3f %10.3f %10.3f %12.2f\n", row.name.c_str(), row.medianMs, row.worstMs,
            row.cpuMedianMs, row.cpuWorstMs, row.allocationsPerFrame);
        if (row.name == "scene/step+build")
        {
            stepBuildMedian = row.medianMs;
            stepBuildCpu = row.cpuMedianMs;
            stepBuildAllocations = row.allocationsPerFrame;
        }
        else if (row.name.rfind ("scene/software-frame-", 0) == 0 && row.name.find ("/signal") != std::string::npos)
            softwareFrame[row.name.substr (21, row.name.find ('/', 21) - 21)] = { row.cpuMedianMs, row.medianMs };
    }

    for (const auto& row : rows)
        if (row.gpuFrames > 0)
            std::printf ("%-34s render thread %.3f ms median, %.3f ms worst (drawn to the end); "
                         "%.3f ms CPU per frame, all threads\n%-34s %s\n",
                row.name.c_str(), row.renderMedianMs, row.renderWorstMs, row.processCpuMsPerFrame, "",
                row.label.c_str());

    auto mb = [] (double bytes) { return bytes / (1024.0 * 1024.0); };
    auto printInstance = [&] (const char* label, const reso::bench::InstanceMemory& m)
    {
        std::printf ("%-34s %6zu allocations, %7.2f MiB requested, %7.2f MiB (%lld bytes) in use\n", label,
            m.allocations, mb ((double) m.bytesRequested), mb ((double) m.bytesInUse), m.bytesInUse);
    };
    std::printf ("\nheap per instance, constructed and prepared at 48 kHz:\n");
    printInstance ("  stereo instance", memory.stereo);
    printInstance ("  mono instance", memory.mono);
    for (size_t q = 0; q < memory.stereoEngineBytes.size(); ++q)
        std::printf ("  of which stereo engine N=%-5d    %7.2f MiB in use\n", reso::bench::qualitySizes[q],
            mb ((double) memory.stereoEngineBytes[q]));

    double spikeRatio = 0.0;
    if (spikes != nullptr)
    {
        spikeRatio = spikes->worstSeconds / std::max (spikes->analysisHopSeconds, 1e-12);
        std::printf ("\nhost blocks of 64 samples, NORMAL stereo, %d s, focus and a band automated on every block\n"
                     "(CPU time of each block, cheapest of %d passes):\n",
            (int) std::lround (spikes->blocks * 64 / 48000.0), spikes->passes);
        std::printf ("  median block                     %9.2f us\n", spikes->medianSeconds * 1e6);
        std::printf ("  median block with a plain hop    %9.2f us\n", spikes->plainHopSeconds * 1e6);
        std::printf ("  median block with analysis hop   %9.2f us\n", spikes->analysisHopSeconds * 1e6);
        std::printf ("  worst block                      %9.2f us  (%s), %.2fx the analysis-hop block\n",
            spikes->worstSeconds * 1e6, spikes->worstKind, spikeRatio);
    }

    const auto met = [] (bool ok) { return ok ? "met" : "NOT met"; };
    // the processor's goals as ratios to the FFTW pair of the same run (real-time factors change from machine to
    // machine by half, the ratio far less): NORMAL at 2.5x is 250x real time on a machine where the pair takes
    // 4.3 us at N 2048, HIGH at 4.0x and LOW LAT at 3.3x are 150x and 200x there
    const auto processorGoal = [&] (const char* quality, const char* label, double goal)
    {
        const auto found = slowestProcessor.find (quality);
        if (found != slowestProcessor.end())
            std::printf ("  %-58s %7.2fx  %s (%s)\n", label, found->second.first, met (found->second.first <= goal),
                found->second.second.c_str());
    };
    std::printf ("\ngoals:\n");
    if (worstEngineRatio > 0.0) // (a filter may have left the engine's rows out)
        std::printf ("  %-58s %7.2fx  %s (%s)\n", "engine per hop and channel within 5x the FFTW pair, every N:",
            worstEngineRatio, met (worstEngineRatio <= 5.0), worstEngineCase.c_str());
    processorGoal ("NORMAL", "NORMAL stereo within 2.5x FFTW pair/ch, every block size:", 2.5);
    processorGoal ("HIGH", "HIGH stereo within 4.0x FFTW pair/ch:", 4.0);
    processorGoal ("LOW-LAT", "LOW LAT stereo within 3.3x FFTW pair/ch:", 3.3);
    // the render tool end to end against the processor alone, both real-time factors of this run; and a batch
    // with two jobs against one, by the wall clock
    const auto realTimeOf = [&] (const char* name)
    {
        const auto found = std::find_if (rows.begin(), rows.end(), [&] (const Row& r) { return r.name == name; });
        return found != rows.end() && found->cpuSeconds > 0.0 ? found->audioSeconds / found->cpuSeconds : 0.0;
    };
    const double renderRealTime = realTimeOf ("render/stereo-NORMAL/report+plot"),
                 processorRealTime = realTimeOf ("processor/stereo-NORMAL/block256");
    if (renderRealTime > 0.0 && processorRealTime > 0.0)
        std::printf ("  %-58s %7.2fx  %s\n",
            "render tool (--report --plot) at 0.8x the processor or more:", renderRealTime / processorRealTime,
            met (renderRealTime / processorRealTime >= 0.8));
    const double serial = realTimeOf ("render/batch10/jobs1"), twoJobs = realTimeOf ("render/batch10/jobs2");
    const auto cpuOf = [&] (const char* name)
    {
        const auto found = std::find_if (rows.begin(), rows.end(), [&] (const Row& r) { return r.name == name; });
        return found != rows.end() ? found->processCpuSeconds : 0.0;
    };
    if (cpuOf ("render/batch10/jobs1") > 0.0 && cpuOf ("render/batch10/jobs2") > 0.0)
        std::printf ("  %-58s %7.2fx  (the jobs' CPU time against one job's: 1.00x when they do not slow each other)\n",
            "batch of ten files, 2 jobs, CPU time of the whole batch:",
            cpuOf ("render/batch10/jobs2") / cpuOf ("render/batch10/jobs1"));
    // on a machine shared with other work the wall clock shows the share the machine gave the batch; whether
    // the jobs ran side by side without holding each other up shows in their overlap and their time blocked
    const auto twoJobRow =
        std::find_if (rows.begin(), rows.end(), [] (const Row& r) { return r.name == "render/batch10/jobs2"; });
    if (twoJobRow != rows.end() && twoJobRow->overlap > 0.0)
    {
        std::printf ("  %-58s %7.2f   %s\n",
            "batch of ten files, 2 jobs running at once on average, 1.8+:", twoJobRow->overlap,
            met (twoJobRow->overlap >= 1.8));
        std::printf ("  %-58s %7.1f %%  %s (%.0f %% of their time waiting for a core: the machine's other work)\n",
            "batch of ten files, 2 jobs blocked (a lock, I/O) 5 % or less:", 100.0 * twoJobRow->blockedShare,
            met (twoJobRow->blockedShare <= 0.05), 100.0 * twoJobRow->coreWaitShare);
    }
    if (serial > 0.0 && twoJobs > 0.0)
        std::printf ("  %-58s %7.2fx  %s%s\n", "batch of ten files, 2 jobs at 1.8x one job or more:", twoJobs / serial,
            met (twoJobs / serial >= 1.8),
            std::thread::hardware_concurrency() < 2 ? " (this machine has one core)" : "");
    if (spikes != nullptr)
        std::printf ("  %-58s %7.2fx  %s\n", "worst 64-sample block within 2x the analysis-hop block:", spikeRatio,
            met (spikeRatio <= 2.0));
    std::printf ("  %-58s %7.2f MiB  %s\n",
        "at most 4 MiB per instance (stereo, in use):", mb ((double) memory.stereo.bytesInUse),
        met (mb ((double) memory.stereo.bytesInUse) <= 4.0));
    if (stepBuildMedian >= 0.0)
    {
        std::printf ("  %-58s %7.3f ms  %s (wall %.3f ms)\n",
            "history view step + build at most 1 ms (median CPU):", stepBuildCpu, met (stepBuildCpu <= 1.0),
            stepBuildMedian);
        std::printf ("  %-58s %7.4f  %s\n",
            "no allocation per frame after warm-up (step + build):", stepBuildAllocations,
            met (stepBuildAllocations == 0.0));
    }
    // the whole editor process may take 6 % of a core at 1000 x 560 and 10 % at 1500 x 840 while the view draws
    // 30 frames a second: the view's frame alone must stay well inside 2 ms and 3.3 ms
    for (const auto& [size, limit] : { std::pair (std::string ("1000x560"), 2.0), std::pair (std::string ("1500x840"), 3.3) })
        if (const auto found = softwareFrame.find (size); found != softwareFrame.end())
        {
            char label[80];
            std::snprintf (label, sizeof (label), "software frame at %s at most %.1f ms (median CPU):", size.c_str(), limit);
            std::printf ("  %-58s %7.3f ms  %s (wall %.3f ms)\n", label, found->second.first,
                met (found->second.first <= limit), found->second.second);
        }
}

} // namespace

int main (int argc, char** argv)
{
    reso::test::prepareX11();             // the GPU case opens a window; Xvfb has no window manager
    juce::ScopedJuceInitialiser_GUI juce; // the parameter tree needs the message manager

    // --table-only: print the summary alone, not every run; --no-spikes: leave out the block-cost measurement
    bool tableOnly = false, spikes = true;
    for (int i = 1; i < argc;)
    {
        const std::string option = argv[i];
        if (option == "--table-only")
            tableOnly = true;
        else if (option == "--no-spikes")
            spikes = false;
        else
        {
            ++i;
            continue;
        }
        std::copy (argv + i + 1, argv + argc, argv + i);
        --argc;
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    reso::bench::registerFftBenchmarks();
    reso::bench::registerEngineBenchmarks();
    reso::bench::registerProcessorBenchmarks();
    reso::bench::registerSceneBenchmarks();
    reso::bench::registerRenderBenchmarks();

    SummaryReporter reporter (! tableOnly);
    benchmark::RunSpecifiedBenchmarks (&reporter);
    const auto spikeReport = spikes ? reso::bench::measureBlockSpikes() : reso::bench::BlockSpikeReport{};
    printSummary (reporter.rows, reso::bench::measureInstanceMemory(), spikes ? &spikeReport : nullptr);
    benchmark::Shutdown();
    return 0;
}
