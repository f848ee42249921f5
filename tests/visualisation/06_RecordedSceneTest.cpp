#include "SceneSamples.h"
#include "base/DepthTable.h"
#include "support/ProcessorHelpers.h"
#include "support/RecordedSnapshots.h"
#include "support/Signals.h"
#include "visualisation/HistoryModel.h"

#include <gtest/gtest.h>

#include <cmath>

// A second of analysis snapshots recorded from a processor render (stereo pink noise, LOW LAT quality,
// depth 60 %) with known resonances: 2.5 kHz on the left, 3.7 kHz on the right, 7.2 kHz on both. Replayed
// through the model and the scene builder it must give the committed frame dump. The recording is an input
// fixture: make it again with ORVEL_RECORD_SNAPSHOTS=1 (only when the snapshot itself changes); the dump is
// the golden output (ORVEL_UPDATE_GOLDEN=1).

namespace
{

using namespace reso;
using namespace reso::test;

constexpr double rate = 48000.0;
constexpr int blockPerFrame = 800; // one snapshot per 1/60 s
constexpr int settleFrames = 90, recordedFrames = 60;
const double resonances[] = { 2500.0, 3700.0, 7200.0 };

RecordedSnapshots recordFromProcessor()
{
    auto processor = makePrepared (rate, 2, blockPerFrame);
    setPlain (*processor, "quality", 0.0f);
    setPlain (*processor, "depth", 0.6f);
    processor->openEditorCount = 1;

    const int length = (settleFrames + recordedFrames) * blockPerFrame;
    auto left = pinkNoise (length, 41, 0.1f);
    auto right = pinkNoise (length, 42, 0.1f);
    addResonance (left, rate, resonances[0], 12.0, 10.0);
    addResonance (right, rate, resonances[1], 12.0, 10.0);
    addResonance (left, rate, resonances[2], 10.0, 12.0);
    addResonance (right, rate, resonances[2], 10.0, 12.0);

    ProcessorSnapshotSource source (*processor);
    RecordedSnapshots recording;
    for (int frame = 0; frame < settleFrames + recordedFrames; ++frame)
    {
        const auto start = (std::ptrdiff_t) frame * blockPerFrame;
        render (*processor,
                { std::vector<float> (left.begin() + start, left.begin() + start + blockPerFrame),
                  std::vector<float> (right.begin() + start, right.begin() + start + blockPerFrame) },
                blockPerFrame);
        if (frame >= settleFrames)
            recording.capture (source);
    }
    return recording;
}

TEST (RecordedScene, ReplayGivesTheCommittedFrame)
{
    const auto recordingFile = recordedSnapshotsFile();
    Replay r;
    if (juce::SystemStats::getEnvironmentVariable ("ORVEL_RECORD_SNAPSHOTS", {}) == "1")
    {
        r.recording = recordFromProcessor();
        recordingFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (r.recording.save (recordingFile));
    }
    ASSERT_TRUE (r.recording.load (recordingFile)) << "missing fixture " << recordingFile.getFullPathName();
    ASSERT_EQ (r.recording.size(), recordedFrames);

    replay (r);
    const auto& reader = r.model->reader;
    ASSERT_TRUE (reader.hasData());
    EXPECT_EQ (reader.mappedBinCount(), 513);

    // the known resonances are found where they are
    for (double hz : resonances)
    {
        bool found = false;
        for (const auto& n : r.model->needles)
            found = found || (n.depth > 0.5 && std::abs (std::log (n.frequency / hz)) < 0.03);
        EXPECT_TRUE (found) << "no needle near " << hz << " Hz";
    }
    EXPECT_EQ (r.model->state.historyCount, 4);

    const auto dumped = ufuk::dump (r.frame);
    const auto golden = visualisationFixture ("recorded-scene.dump");
    if (updatingGoldenFiles())
    {
        ASSERT_TRUE (golden.replaceWithText (dumped));
        GTEST_SKIP() << "golden dump written: " << golden.getFullPathName();
    }
    ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName();
    const auto difference = compareDumps (dumped, golden.loadFileAsString().toStdString());
    EXPECT_TRUE (difference.empty()) << difference;
}

} // namespace
