#pragma once

#include "FakeSnapshotSource.h"
#include "GoldenFiles.h"
#include "SceneTestStates.h"
#include "base/DepthTable.h"
#include "support/RecordedSnapshots.h"
#include "visualisation/HistoryModel.h"
#include "visualisation/SceneBuilder.h"

#include <cmath>
#include <memory>
#include <ostream>

// Scenes that the renderer tests draw: made up ones from a fake source, and the replay of a recording of the
// processor's own snapshots.

namespace reso::test
{

// Ten seconds of a view fed by a fake source: a spectrum falling 3 dB per octave, optionally with one
// resonance at 2.5 kHz that is being cut by 6 dB.
struct SceneSetup
{
    const char* name;
    bool resonance;
    bool delta;
};

inline void PrintTo (const SceneSetup& s, std::ostream* os) { *os << s.name; }

inline ufuk::Frame buildScene (const SceneSetup& setup, std::unique_ptr<HistoryModel>& model, FakeSnapshotSource& source)
{
    source.deliver (1025, 48000.0f, -200.0);
    auto& c = source.channels[0];
    if (setup.resonance)
    {
        for (int k = 1; k < c.bins; ++k)
            c.level[(size_t) k] = (float) (c.reference - 45.0 - 3.0 * std::log2 (k * c.binHz() / 1000.0));
        const int peak = c.binOf (2500.0);
        for (int k = peak - 2; k <= peak + 2; ++k)
        {
            c.level[(size_t) k] += (float) (18.0 - 4.0 * std::abs (k - peak));
            c.reduction[(size_t) k] = (float) -(6.0 - 2.0 * std::abs (k - peak));
        }
    }
    source.channels[1] = c;

    auto state = settledState();
    state.header.delta = setup.delta;
    model = std::make_unique<HistoryModel> (source, state.header);
    model->state.curve = state.curve;
    model->state.bandCurve = state.bandCurve;
    model->state.bandFrequency = state.bandFrequency;
    model->state.bandLabel = state.bandLabel;
    for (int step = 0; step < 600; ++step)
        model->tick (1.0 / 60.0);

    ufuk::Frame frame;
    scene::SceneBuilder builder;
    builder.build (model->state, frame, scene::rebuildAll);
    return frame;
}

// The committed recording of a second of the processor's snapshots (stereo pink noise with resonances at
// 2.5, 3.7 and 7.2 kHz, LOW LAT quality, depth 60 %), replayed through the model and the scene builder.
struct Replay
{
    RecordedSnapshots recording;
    std::unique_ptr<HistoryModel> model;
    ufuk::Frame frame;
};

// Every recorded frame is polled once and stepped once, and the scene is built after each; stops after
// `frames` frames (all when negative).
inline void replay (Replay& r, int frames = -1)
{
    UfukHeader header;
    header.depth = depthDb (0.6, 0.0);
    header.attack = 40.0;
    header.release = 220.0;
    header.focusLow = 20.0;
    header.focusHigh = 20000.0;
    r.model = std::make_unique<HistoryModel> (r.recording, header);

    auto bands = defaultBands();
    bands[2].gain = 4.0f; // band 3 at 1 kHz
    BandCurveCache curve;
    curve.update (bands, 48000.0, 3, true, r.model->state);

    r.frame.setNaming (true);
    scene::SceneBuilder builder;
    const int count = frames < 0 ? r.recording.size() : std::min (frames, r.recording.size());
    for (int k = 0; k < count; ++k)
    {
        r.recording.select (k);
        r.model->poll();
        r.model->step();
        builder.build (r.model->state, r.frame, k == 0 ? scene::rebuildAll : 0);
    }
}

inline juce::File recordedSnapshotsFile() { return visualisationFixture ("snapshots-lowlat-stereo.bin.gz"); }

} // namespace reso::test
