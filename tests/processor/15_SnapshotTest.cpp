/*
 * Checks the per-channel analysis frames ResoProcessor publishes: level and reduction per bin, bin
 * count, sample rate and reference level. Frames go to slots read through readAnalysisSnapshot
 * only while openEditorCount is non-zero, or are handed to an observer callback instead of the
 * slots. The tests cover an empty state after prepare, channel clamping, mono processors, the bin
 * count following a quality switch, reads on another thread during processing, observer frames
 * matching slot reads, and a report's powers and linear gains agreeing with its levels and
 * reductions.
 */
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{

using namespace reso::test;

struct Frame
{
    // 2049 floats fit the largest bin count these tests see, at quality 2; readAnalysisSnapshot
    // writes into these buffers.
    std::vector<float> level = std::vector<float> (2049), reduction = std::vector<float> (2049);
    int bins = 0;
    float rate = 0.0f, reference = 0.0f;

    bool readFrom (const reso::ResoProcessor& p, int channel = 0)
    {
        return p.readAnalysisSnapshot (channel, level.data(), reduction.data(), &bins, &rate, &reference);
    }
};

void process (reso::ResoProcessor& p, int samples, unsigned seed = 1)
{
    // Consecutive seeds give the two channels different noise, rendered in 512-sample blocks.
    render (p, { noise (samples, seed), noise (samples, seed + 1) }, 512);
}

TEST (Snapshot, NothingToReadRightAfterPrepare)
{
    auto p = makePrepared (48000.0, 2);
    // An editor is open but nothing has been processed, so neither channel has a frame yet.
    p->openEditorCount = 1;
    Frame f;
    EXPECT_FALSE (f.readFrom (*p, 0));
    EXPECT_FALSE (f.readFrom (*p, 1));
}

TEST (Snapshot, PublishesOnlyWhileAnEditorIsOpen)
{
    auto p = makePrepared (48000.0, 2);
    process (*p, 48000);
    Frame f;
    EXPECT_FALSE (f.readFrom (*p)) << "no editor: the slots are never written";

    p->openEditorCount = 1;
    process (*p, 2048);
    ASSERT_TRUE (f.readFrom (*p, 1));
    // 1025 bins is 2048 / 2 + 1, consistent with a 2048-point spectrum at NORMAL quality.
    EXPECT_EQ (f.bins, 1025);
    EXPECT_EQ (f.rate, 48000.0f);
    EXPECT_NEAR (f.reference, 56.284f, 0.001f);
    for (int k = 0; k < f.bins; ++k)
    {
        ASSERT_LE (f.reduction[(size_t) k], 0.0f);
        ASSERT_TRUE (std::isfinite (f.level[(size_t) k]));
    }
    // Channel 7 is clamped to an existing channel, so the read succeeds.
    EXPECT_TRUE (f.readFrom (*p, 7)) << "the channel is clamped";
}

TEST (Snapshot, AMonoProcessorPublishesChannelZeroOnly)
{
    auto p = makePrepared (48000.0, 1);
    p->openEditorCount = 1;
    render (*p, { noise (8192, 3) }, 512);
    Frame f;
    EXPECT_TRUE (f.readFrom (*p, 0));
    // A mono processor never writes channel 1's slot, so that read fails even though channel
    // indices are clamped.
    EXPECT_FALSE (f.readFrom (*p, 1));
}

TEST (Snapshot, ReadsFollowTheQualityOnceTheSwitchCompletes)
{
    auto p = makePrepared (48000.0, 2);
    p->openEditorCount = 1;
    process (*p, 8192);
    Frame f;
    ASSERT_TRUE (f.readFrom (*p));
    EXPECT_EQ (f.bins, 1025);

    setPlain (*p, "quality", 2.0f);
    // Right after the switch the reads still come from the NORMAL engine's 1025 bins.
    process (*p, 4096); // warming up: still the NORMAL engine
    ASSERT_TRUE (f.readFrom (*p));
    EXPECT_EQ (f.bins, 1025);

    process (*p, 4096 + 512 + 2048);
    // Once the published quality reaches 2, four more blocks are processed before reading so a
    // frame of the new engine has been written.
    EXPECT_EQ (p->getPublishedQuality(), 2);
    process (*p, 4 * 512);
    ASSERT_TRUE (f.readFrom (*p));
    EXPECT_EQ (f.bins, 2049);
    // The reference rises from 56.284 to 62.304, about 6.02 dB, with the doubled bin count.
    EXPECT_NEAR (f.reference, 62.304f, 0.001f);
}

// The editor reads on its own thread while the audio thread publishes; every successful read is one whole
// frame of the heard engine.
TEST (Snapshot, ConcurrentReadsSeeWholeFrames)
{
    auto p = makePrepared (48000.0, 2);
    p->openEditorCount = 1;
    std::atomic<bool> stop { false };
    std::atomic<int> good { 0 }, bad { 0 };

    std::thread reader ([&] {
        Frame f;
        while (! stop.load())
            if (f.readFrom (*p))
            {
                // A frame torn between two publishes could show the wrong bin count or rate, a
                // positive reduction or a non-finite level, each of which counts as bad.
                bool sane = f.bins == 1025 && f.rate == 48000.0f;
                for (int k = 0; k < f.bins && sane; ++k)
                    sane = f.reduction[(size_t) k] <= 0.0f && std::isfinite (f.level[(size_t) k]);
                ++(sane ? good : bad);
            }
    });
    // Two seconds of stereo audio give the reader thread many publishes to overlap with.
    process (*p, 48000 * 2);
    stop = true;
    reader.join();
    EXPECT_EQ (bad.load(), 0);
    EXPECT_GT (good.load(), 0);
}

// What an offline renderer sees through an observer: the frames an open editor would read, at the same rate,
// with nothing written to the slots meanwhile.
struct ObservedFrames
{
    std::array<Frame, 2> latest;
    std::array<int, 2> count{};

    // context is the ObservedFrames given to observeFrames; each call copies the report's arrays
    // into that channel's latest frame and counts it.
    static void take (void* context, int channel, const reso::FrameReport& report)
    {
        auto& self = *static_cast<ObservedFrames*> (context);
        auto& f = self.latest[(size_t) channel];
        std::copy (report.levelDb, report.levelDb + report.binCount, f.level.begin());
        std::copy (report.reductionDb, report.reductionDb + report.binCount, f.reduction.begin());
        f.bins = report.binCount;
        f.rate = (float) report.sampleRate;
        f.reference = report.referenceLevelDb;
        ++self.count[(size_t) channel];
    }
};

TEST (Snapshot, AnObserverGetsTheFramesAnEditorWouldRead)
{
    auto withEditor = makePrepared (48000.0, 2);
    auto observed = makePrepared (48000.0, 2);
    withEditor->openEditorCount = 1;
    ObservedFrames frames;
    observed->observeFrames (&ObservedFrames::take, &frames);

    // 94 blocks of 512 are 48128 samples, a little over one second at 48 kHz.
    const int block = 512, blocks = 94; // about a second
    const auto left = noise (block * blocks, 21), right = noise (block * blocks, 22);
    int compared = 0;
    for (int b = 0; b < blocks; ++b)
    {
        std::vector<float> l (left.begin() + b * block, left.begin() + (b + 1) * block);
        std::vector<float> r (right.begin() + b * block, right.begin() + (b + 1) * block);
        render (*withEditor, { l, r }, block);
        render (*observed, { l, r }, block);

        for (int c = 0; c < 2; ++c)
        {
            Frame read;
            const bool published = read.readFrom (*withEditor, c);
            // The observed processor must report a frame for a channel on exactly the blocks where
            // the editor-open processor has one to read.
            ASSERT_EQ (published, frames.count[(size_t) c] > 0) << "block " << b;
            if (! published)
                continue;
            const auto& seen = frames.latest[(size_t) c];
            ASSERT_EQ (seen.bins, read.bins);
            EXPECT_EQ (seen.rate, read.rate);
            EXPECT_EQ (seen.reference, read.reference);
            for (int k = 0; k < read.bins; ++k)
            {
                ASSERT_EQ (seen.level[(size_t) k], read.level[(size_t) k]) << "block " << b << ", bin " << k;
                ASSERT_EQ (seen.reduction[(size_t) k], read.reduction[(size_t) k]) << "block " << b << ", bin " << k;
            }
            ++compared;
        }
    }
    // Two channels over 94 blocks leave at most 188 comparisons; more than 150 means nearly every
    // block published.
    EXPECT_GT (compared, 150);

    // one frame every publish divisor-th hop of 256 samples, for each channel
    const int expected = block * blocks / 256 / observed->getPublishDivisor (1);
    EXPECT_EQ (frames.count[0], expected);
    EXPECT_EQ (frames.count[1], expected);
    Frame slot;
    EXPECT_FALSE (slot.readFrom (*observed)) << "the observer takes the frames instead of the slots";

    observed->observeFrames (nullptr, nullptr);
    render (*observed, { noise (48000, 5), noise (48000, 6) }, block);
    // Another second of audio after clearing leaves the counts where they were.
    EXPECT_EQ (frames.count[0], expected) << "no calls once the observer is cleared";
}

// The render tool's report sums each frame's bin powers and its gains as factors: the powers must be the ones the
// frame's levels were made from, and the gains the factors of its reductions, also once the focus moves and its
// weighting enters the curve (bins outside the processed range: factor 1 and no reduction).
struct PowersAndGains
{
    int frames = 0, cutBins = 0;
    float worstLevelDb = 0.0f, worstGainDb = 0.0f;

    static void take (void* context, int, const reso::FrameReport& report)
    {
        auto& self = *static_cast<PowersAndGains*> (context);
        ASSERT_NE (report.power, nullptr);
        ASSERT_NE (report.gainLinear, nullptr);
        for (int k = 0; k < report.binCount; ++k)
        {
            // Power becomes dB with 10 log10 and the linear gain with 20 log10, so a bin with
            // factor 1 maps to 0 dB and matches an unreduced bin.
            const float levelFromPower = 10.0f * std::log10 (report.power[k]);
            const float gainDb = 20.0f * std::log10 (report.gainLinear[k]);
            self.worstLevelDb = std::max (self.worstLevelDb, std::abs (levelFromPower - report.levelDb[k]));
            self.worstGainDb = std::max (self.worstGainDb, std::abs (gainDb - report.reductionDb[k]));
            // Bins cut by more than 1 dB are counted so the test can prove that the gains were
            // actually exercised.
            self.cutBins += report.reductionDb[k] < -1.0f ? 1 : 0;
        }
        ++self.frames;
    }
};

TEST (Snapshot, AFramesPowersAndGainsAreThoseOfItsLevelsAndReductions)
{
    auto p = makePrepared (48000.0, 2);
    PowersAndGains check;
    p->observeFrames (&PowersAndGains::take, &check);

    // noise with a loud tone in each channel: something to cut
    auto left = noise (48000 * 2, 31), right = noise (48000 * 2, 32);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Tones at 2200 Hz on the left and 3700 Hz on the right; the second half's 400 to 3000 Hz
        // focus leaves the right tone above the upper limit.
        left[i] += 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 2200.0 * (double) i / 48000.0);
        right[i] += 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 3700.0 * (double) i / 48000.0);
    }
    const auto half = [] (const std::vector<float>& x, int part) {
        const auto middle = x.begin() + (std::ptrdiff_t) x.size() / 2;
        return part == 0 ? std::vector<float> (x.begin(), middle) : std::vector<float> (middle, x.end());
    };
    // The first half runs with the default focus and the second after the focus change, so both
    // curves are checked.
    render (*p, { half (left, 0), half (right, 0) }, 512);
    setPlain (*p, reso::ids::focusLow, 400.0f);
    setPlain (*p, reso::ids::focusHigh, 3000.0f);
    render (*p, { half (left, 1), half (right, 1) }, 512);

    EXPECT_GT (check.frames, 100);
    EXPECT_GT (check.cutBins, 100) << "nothing was cut: the gains were not put to the test";
    EXPECT_LT (check.worstLevelDb, 0.002f);
    EXPECT_LT (check.worstGainDb, 0.001f);
}

} // namespace
