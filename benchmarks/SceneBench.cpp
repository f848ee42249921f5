#include "BenchCommon.h"
#include "SceneBench.h"

#include "engine/BlockControls.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHelpers.h"
#include "support/RecordedSnapshots.h"
#include "visualisation/DepthTable.h"
#include "visualisation/HistoryModel.h"
#include "visualisation/SceneBuilder.h"
#include "visualisation/SceneRendererSoft.h"
#include "visualisation/ViewParameters.h"

#include <algorithm>
#include <chrono>
#include <ctime>

// The history view's frame on the message thread: one poll of the snapshot, one fixed step of the model
// and the scene build; and the software renderer painting that scene into the editor's picture at 1500 x 840
// (scale 1.5). The snapshots are two seconds recorded from the processor at "HIGH" quality (2049 bins, both
// channels) playing the benchmark programme, replayed in a loop. Each case warms up for 1200 frames, then
// times 600 frames one by one: median and worst (wall clock and thread CPU time), and heap allocations per
// frame.

namespace
{

using namespace reso::bench;

// the history fills after 480 frames, and from then on the looped recording and the row cadence repeat
// every 480 frames: a warm-up of 1200 frames has seen every scene the measured frames will show
constexpr int framesMeasured = 600, framesWarmUp = 1200;
constexpr int samplesPerFrame = 800; // one snapshot per 1/60 s at 48 kHz

const reso::test::RecordedSnapshots& highQualitySnapshots()
{
    static const auto recording = [] {
        auto processor = reso::test::makePrepared (sampleRate, 2, samplesPerFrame);
        reso::test::setPlain (*processor, "quality", 2.0f);
        reso::test::setPlain (*processor, "depth", 0.6f);
        processor->openEditorCount = 1;
        reso::ProcessorSnapshotSource source (*processor);
        reso::test::RecordedSnapshots r;
        const auto& signal = programme();
        for (int frame = 0; frame < 240; ++frame)
        {
            const auto start = (std::ptrdiff_t) frame * samplesPerFrame;
            reso::test::render (*processor,
                                { std::vector<float> (signal[0].begin() + start, signal[0].begin() + start + samplesPerFrame),
                                  std::vector<float> (signal[1].begin() + start, signal[1].begin() + start + samplesPerFrame) },
                                samplesPerFrame);
            if (frame >= 120) // after the quality switch and the detector have settled
                r.capture (source);
        }
        return r;
    }();
    return recording;
}

// The view's pipeline without the view: model, frame, builder, and the frame counter for the rebuild flags.
struct ViewPipeline
{
    reso::test::RecordedSnapshots snapshots = highQualitySnapshots();
    reso::HistoryModel model { snapshots, header() };
    ufuk::Frame frame;
    reso::scene::SceneBuilder builder;
    int frameNumber = 0;

    static reso::UfukHeader header()
    {
        reso::UfukHeader h;
        h.depth = reso::depthDb (0.6, 0.0);
        h.attack = 40.0;
        h.release = 220.0;
        h.focusLow = 20.0;
        h.focusHigh = 20000.0;
        return h;
    }

    ViewPipeline()
    {
        const reso::BlockControls fresh;
        reso::BandSettings bands;
        std::copy (std::begin (fresh.bands), std::end (fresh.bands), bands.begin());
        bands[2].gain = 3.0f; // band 3 at 1 kHz
        reso::BandCurveCache curve;
        curve.update (bands, sampleRate, 3, true, model.state);
    }

    void stepAndBuild()
    {
        snapshots.select (frameNumber);
        model.poll();
        model.step();
        builder.build (model.state, frame, frameNumber == 0 ? reso::scene::rebuildAll : 0);
        ++frameNumber;
    }
};

using Clock = std::chrono::steady_clock;

// CPU time of this thread in ms: on a machine shared with other work the wall clock also counts the time
// the thread waited for a core.
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e3 + (double) t.tv_nsec * 1e-6;
}

// Times `work` once per frame after `prepare` (untimed): median and worst by the wall clock and in thread
// CPU time, and allocations per frame.
template <typename Prepare, typename Work>
void timeFrames (benchmark::State& state, Prepare&& prepare, Work&& work)
{
    for (int i = 0; i < framesWarmUp; ++i)
    {
        prepare();
        work();
    }

    std::vector<double> wall ((size_t) framesMeasured), cpu ((size_t) framesMeasured);
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        allocations = 0;
        for (size_t f = 0; f < wall.size(); ++f)
        {
            prepare();
            reso::test::AllocationScope scope;
            const auto start = Clock::now();
            const double cpuStart = threadCpuMs();
            work();
            cpu[f] = threadCpuMs() - cpuStart;
            wall[f] = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
            allocations += scope.count();
        }
    }
    std::sort (wall.begin(), wall.end());
    std::sort (cpu.begin(), cpu.end());
    state.counters["median_ms"] = wall[wall.size() / 2];
    state.counters["worst_ms"] = wall.back();
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    state.counters["cpu_worst_ms"] = cpu.back();
    state.counters["allocs_per_frame"] = (double) allocations / framesMeasured;
    state.counters["frames"] = framesMeasured;
}

void stepAndBuild (benchmark::State& state)
{
    ViewPipeline view;
    timeFrames (state, [] {}, [&] { view.stepAndBuild(); });
}

void softwareRender (benchmark::State& state)
{
    ViewPipeline view;
    reso::scene::SceneRendererSoft renderer;
    renderer.submit (view.frame);
    juce::Image editor (juce::Image::ARGB, 1500, 840, true, juce::SoftwareImageType());
    timeFrames (state, [&] { view.stepAndBuild(); },
                [&] {
                    // the editor at scale 1.5; the view's own offset and its paint's (-12, -48) cancel out
                    juce::Graphics g (editor);
                    g.addTransform (juce::AffineTransform::scale (1.5f));
                    renderer.paint (g);
                });
}

} // namespace

void reso::bench::registerSceneBenchmarks()
{
    benchmark::RegisterBenchmark ("scene/step+build", stepAndBuild)->Iterations (1)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("scene/software-render-1500x840", softwareRender)
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
}
