#include "BenchCommon.h"
#include "SceneBench.h"

#include "base/DepthTable.h"
#include "engine/BlockControls.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHelpers.h"
#include "support/RecordedSnapshots.h"
#include "visualisation/HistoryModel.h"
#include "visualisation/SceneBuilder.h"
#include "visualisation/SceneRendererGL.h"
#include "visualisation/SceneRendererSoft.h"
#include "visualisation/ViewParameters.h"
#include "visualisation/WellFurnitureLayer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

// The history view's frame on the message thread: one poll of the snapshot, one fixed step of the model
// and the scene build; and the software path's whole frame (step, build, drawing and the copy into the
// editor's picture) at 1000 x 560 and 1500 x 840, with signal and with silence. The GPU renderer's share of the message thread is the tessellation of that scene at scale
// 1.5; its render thread uploads and draws the mesh into a window of 1500 x 840 on the display (skipped
// without a display that has GLX; under Xvfb the "GPU" is Mesa's llvmpipe, which rasterises on the CPU). The snapshots are two seconds recorded from the processor at "HIGH" quality (2049 bins, both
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

const reso::test::RecordedSnapshots& highQualitySnapshots (bool silent = false)
{
    static const auto record = [] (bool silence) {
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
            std::vector<std::vector<float>> block (2, std::vector<float> ((size_t) samplesPerFrame, 0.0f));
            if (! silence)
                block = { std::vector<float> (signal[0].begin() + start, signal[0].begin() + start + samplesPerFrame),
                          std::vector<float> (signal[1].begin() + start, signal[1].begin() + start + samplesPerFrame) };
            reso::test::render (*processor, block, samplesPerFrame);
            if (frame >= 120) // after the quality switch and the detector have settled
                r.capture (source);
        }
        return r;
    };
    static const auto programmeRecording = record (false);
    static const auto silentRecording = record (true);
    return silent ? silentRecording : programmeRecording;
}

// The view's pipeline without the view: model, frame, builder, and the frame counter for the rebuild flags.
struct ViewPipeline
{
    explicit ViewPipeline (bool silent = false) : snapshots (highQualitySnapshots (silent)) { setUp(); }

    reso::test::RecordedSnapshots snapshots;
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

    void setUp()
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

// The software path's whole frame on the message thread, as the view runs it with the editor at a width of
// 1000 x scale: one model step and scene build, the submit, the frame and the view's furniture drawn into the
// view's picture and the picture copied into the editor's window image. With the benchmark programme and with
// silence (a silent view that has come to rest draws no frames at all; this is what a frame of it costs while it
// scrolls).
void softwareFrame (benchmark::State& state, float scale, bool silent)
{
    ViewPipeline view (silent);
    reso::scene::SceneRendererSoft renderer;
    // the view's furniture, drawn into the picture with each frame as the view has it
    reso::ui::WellFurnitureLayer furniture;
    furniture.setBounds (0, 0, 700, 500);
    furniture.rebuild ({});
    furniture.setDrawnByView (renderer.takeOverlay (
        [&furniture] (juce::Image& rgb, float s, juce::Point<int> corner) { furniture.drawOnto (rgb, s, corner); }));
    juce::Image editor (juce::Image::ARGB, (int) std::lround (1000.0f * scale), (int) std::lround (560.0f * scale), true,
                        juce::SoftwareImageType());
    timeFrames (state, [] {},
                [&] {
                    view.stepAndBuild();
                    renderer.submit (view.frame);
                    // the view's own offset and its paint's (-12, -48) cancel out
                    juce::Graphics g (editor);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    renderer.paint (g);
                });
}

void gpuTessellation (benchmark::State& state)
{
    ViewPipeline view;
    reso::scene::SceneTessellator tessellator;
    reso::scene::Mesh mesh;
    timeFrames (state, [&] { view.stepAndBuild(); }, [&] { tessellator.tessellate (view.frame, 1.5f, true, mesh); });
    state.counters["triangles"] = mesh.triangleCount();
}

// CPU time of the whole process in ms: on a CPU rasteriser the drawing happens on its worker threads.
double processCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e3 + (double) t.tv_nsec * 1e-6;
}

// The editor's window at 1500 x 840 with the view's rectangle where the editor puts it at that width, and
// a stand-in for the view that paints what the renderer draws in the component until the GPU is ready.
struct GpuWindow
{
    struct ViewStandIn : juce::Component
    {
        reso::scene::SceneRenderer* renderer = nullptr;
        void paint (juce::Graphics& g) override
        {
            g.addTransform (juce::AffineTransform::scale (1.5f).translated (-18.0f, -72.0f));
            if (renderer != nullptr && renderer->paintsInComponent())
                renderer->paint (g);
        }
    };

    juce::Component editor;
    ViewStandIn view;
    reso::scene::SceneRendererGL renderer { "opengl" }; // the display may offer only llvmpipe

    GpuWindow()
    {
        editor.setBounds (0, 0, 1500, 840);
        view.setBounds (18, 72, 1050, 750);
        view.renderer = &renderer;
        editor.addAndMakeVisible (view);
    }
    ~GpuWindow() { renderer.detach(); }

    bool start (const ufuk::Frame& frame)
    {
        if (! renderer.attach (editor))
            return false;
        renderer.setArea ({ 18.0f, 72.0f, 1050.0f, 750.0f });
        editor.addToDesktop (0);
        editor.setVisible (true);
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        while (! renderer.isReady() && ! renderer.hasFailed() && juce::Time::getMillisecondCounter() < until)
        {
            renderer.submit (frame);
            view.repaint();
            renderer.requestRepaint();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return renderer.isReady();
    }

    // Submits the frame, asks for it to be drawn and waits until the render thread has drawn it.
    bool draw (const ufuk::Frame& frame)
    {
        const int before = renderer.framesDrawn();
        renderer.submit (frame);
        renderer.requestRepaint();
        const auto until = juce::Time::getMillisecondCounter() + 2000;
        while (renderer.framesDrawn() == before)
        {
            if (juce::Time::getMillisecondCounter() > until)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        return true;
    }
};

// Per frame on the render thread: the upload and draw of the view's mesh, waited for to the end (glFinish),
// median and worst; and the CPU time of the whole process per frame (every thread: the message thread's
// tessellation and waiting, the render thread, the rasteriser's workers).
void gpuRender (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("no display");
        return;
    }
    ViewPipeline view;
    view.stepAndBuild();
    GpuWindow window;
    if (! window.start (view.frame))
    {
        state.SkipWithError (("no GPU renderer: " + window.renderer.describe()).toRawUTF8());
        return;
    }
    window.renderer.setTimingFrames (true);

    for (int i = 0; i < framesWarmUp / 4; ++i)
    {
        view.stepAndBuild();
        window.draw (view.frame);
    }
    std::vector<double> render;
    double cpu = 0.0;
    for (auto _ : state)
    {
        render.clear();
        cpu = 0.0;
        for (int f = 0; f < framesMeasured; ++f)
        {
            view.stepAndBuild();
            const double cpuStart = processCpuMs();
            if (! window.draw (view.frame))
            {
                state.SkipWithError ("the render thread stopped drawing");
                return;
            }
            cpu += processCpuMs() - cpuStart;
            render.push_back (window.renderer.renderMs());
        }
    }
    std::sort (render.begin(), render.end());
    state.counters["render_ms_median"] = render[render.size() / 2];
    state.counters["render_ms_worst"] = render.back();
    state.counters["process_cpu_ms_per_frame"] = cpu / framesMeasured;
    state.counters["gpu_frames"] = framesMeasured;
    state.SetLabel (window.renderer.describe().toStdString());
}

} // namespace

void reso::bench::registerSceneBenchmarks()
{
    benchmark::RegisterBenchmark ("scene/step+build", stepAndBuild)->Iterations (1)->Unit (benchmark::kMillisecond);
    for (const auto& [size, scale] : { std::pair ("1000x560", 1.0f), std::pair ("1500x840", 1.5f) })
        for (const bool silent : { false, true })
            benchmark::RegisterBenchmark ((std::string ("scene/software-frame-") + size + (silent ? "/silence" : "/signal")).c_str(),
                                          softwareFrame, scale, silent)
                ->Iterations (1)
                ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("scene/gpu-tessellate-1500x840", gpuTessellation)
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("scene/gpu-render-1500x840", gpuRender)->Iterations (1)->Unit (benchmark::kMillisecond);
}
