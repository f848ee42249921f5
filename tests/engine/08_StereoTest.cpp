/*
 * Runs the full ResoEngine on stereo signals to check its three stereo modes, which these tests
 * treat as 0 independent channels, 1 linked channels with shared gains, and 2 mid/side. Helpers
 * prepare an engine for two channels at 48 kHz and feed signals through process() in blocks,
 * reloading the controls before each block. They then measure either the worst difference from the
 * input delayed by 2048 samples, or the level change in a band around a 2500 Hz resonance. The
 * tests cover transparency at depth 0, cutting in each mode, seamless mode switches, bad input
 * samples, the mono path, allocation while processing, and preparation on several threads.
 */
#include "engine/ResoEngine.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using reso::BlockControls;
using reso::EngineConfig;
using reso::ResoEngine;
using namespace reso::test;

constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

// Controls with only the stereo mode and depth set; at depth 0 the tests expect nothing to be cut.
BlockControls controlsFor (int mode, float depth)
{
    BlockControls c;
    c.stereoMode = mode;
    c.depth = depth;
    return c;
}

// Loads the controls before prepare, then prepares two channels. The default 2048-point size
// matches the 2048-sample delay the checks assume.
void prepareStereo (ResoEngine& engine, const BlockControls& controls, int fftSize = 2048)
{
    EngineConfig config;
    config.fftSize = fftSize;
    engine.loadBlockControls (controls);
    engine.prepare (rate, config, 2);
}

// Runs a stereo signal through the engine in blocks; changeAt / after switch the controls mid-way.
Stereo run (ResoEngine& engine, Stereo s, const BlockControls& controls, int changeAt = -1,
    const BlockControls* after = nullptr, int block = 700)
{
    // s is a copy, processed in place block by block, and the last block is shorter when the
    // length is not a multiple of block. The after controls apply from the first block whose start
    // is at or past changeAt, so 30000 with 700-sample blocks switches at 30100.
    for (int start = 0; start < (int) s.left.size(); start += block)
    {
        const int n = std::min (block, (int) s.left.size() - start);
        engine.loadBlockControls (after != nullptr && changeAt >= 0 && start >= changeAt ? *after : controls);
        engine.process (s.left.data() + start, s.right.data() + start, n);
    }
    return s;
}

// Largest absolute difference between each output sample and the input sample delay samples
// earlier; the first delay output samples are skipped.
float worstDelayedError (const std::vector<float>& in, const std::vector<float>& out, int delay)
{
    float worst = 0.0f;
    for (size_t t = (size_t) delay; t < out.size(); ++t)
        worst = std::max (worst, std::abs (out[t] - in[t - (size_t) delay]));
    return worst;
}

Stereo correlatedNoise (int length)
{
    auto l = pinkNoise (length, 31, 0.1f);
    auto r = pinkNoise (length, 32, 0.1f);
    // Mixes the left noise into the right at 0.6 and 0.8. Since 0.6² + 0.8² = 1, two uncorrelated
    // noises of equal power give a right channel of the same power with a correlation of 0.6.
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = 0.6f * l[i] + 0.8f * r[i];
    return { l, r };
}

double resonanceChangeDb (const std::vector<float>& in, const std::vector<float>& out)
{
    // Drops the first 2048 output samples, the delay at this size, so both spectra cover the same
    // stretch of input.
    const std::vector<float> aligned (out.begin() + 2048, out.end());
    const auto a = powerSpectrum (in, (int) rate * 2, (int) aligned.size());
    const auto b = powerSpectrum (aligned, (int) rate * 2, (int) aligned.size());
    // Level change in the 2420 to 2580 Hz band around the added 2500 Hz resonance; it is negative
    // when the engine cut it.
    return bandLevelDb (b, rate, 2420.0, 2580.0) - bandLevelDb (a, rate, 2420.0, 2580.0);
}

// With nothing to cut every mode is a pure delay: the matrix and its inverse cancel.
class StereoTransparency : public ::testing::TestWithParam<int>
{
};

TEST_P (StereoTransparency, EveryModeIsTheDelayedInput)
{
    ResoEngine engine;
    prepareStereo (engine, controlsFor (GetParam(), 0.0f));
    const auto in = correlatedNoise (30000);
    const auto out = run (engine, in, controlsFor (GetParam(), 0.0f));
    EXPECT_LT (worstDelayedError (in.left, out.left, 2048), 1e-5f);
    EXPECT_LT (worstDelayedError (in.right, out.right, 2048), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P (Modes, StereoTransparency, ::testing::Values (0, 1, 2));

TEST (MidSide, IdenticalChannelsLeaveTheSideSilentAndTreatBothSidesAlike)
{
    ResoEngine engine;
    const auto controls = controlsFor (2, 0.8f);
    prepareStereo (engine, controls);

    auto mono = pinkNoise ((int) rate * 3, 5, 0.1f);
    addResonance (mono, rate, 2500.0, 12.0, 8.0);
    const auto out = run (engine, { mono, mono }, controls);

    // With identical inputs both outputs must match to 1e-6 at every sample, so the side channel
    // adds nothing back.
    for (size_t t = 0; t < out.left.size(); ++t)
        ASSERT_NEAR (out.left[t], out.right[t], 1e-6f) << t;
    EXPECT_EQ (engine.channel (1).peaksFound(), 0) << "nothing stands out in a silent side channel";
    EXPECT_LT (resonanceChangeDb (mono, out.left), -3.0) << "the mid channel is cut";
}

TEST (Link, AResonanceInOneChannelIsCutOnBothAlike)
{
    auto base = pinkNoise ((int) rate * 4, 6, 0.1f);
    auto left = base;
    addResonance (left, rate, 2500.0, 12.0, 8.0);
    const Stereo in{ left, base };

    // Mode 0 processes each channel on its own; mode 1 links them.
    for (int mode : { 0, 1 })
    {
        ResoEngine engine;
        const auto controls = controlsFor (mode, 0.6f);
        prepareStereo (engine, controls);
        const auto out = run (engine, in, controls);

        const double leftCut = resonanceChangeDb (in.left, out.left);
        const double rightCut = resonanceChangeDb (in.right, out.right);
        EXPECT_LT (leftCut, -3.0) << "mode " << mode;
        if (mode == 1)
        {
            EXPECT_LT (rightCut, -1.5) << "the right channel gets the same gains";
            const float* c0 = engine.channel (0).appliedCurve();
            const float* c1 = engine.channel (1).appliedCurve();
            // All 1025 bins of the applied gain curves must be bitwise equal between the two
            // channels.
            for (int k = 0; k < 1025; ++k)
                ASSERT_EQ (c0[k], c1[k]) << "bin " << k;
        }
        else
        {
            EXPECT_GT (rightCut, -0.5) << "independent channels: the clean right side is left alone";
        }
    }
}

// A silent left channel must not close the level gate of the linked analysis: a resonance on the right alone
// is cut about as much as in independent mode, and both outputs get the same gains.
TEST (Link, ALoudRightChannelOpensTheLevelGate)
{
    auto right = pinkNoise ((int) rate * 4, 7, 0.1f);
    addResonance (right, rate, 2500.0, 12.0, 8.0);
    // The left input is all zeros; only the right carries noise and the resonance.
    const Stereo in{ std::vector<float> (right.size(), 0.0f), right };

    double cut[2] = {};
    for (int mode : { 0, 1 })
    {
        ResoEngine engine;
        const auto controls = controlsFor (mode, 0.6f);
        prepareStereo (engine, controls);
        const auto out = run (engine, in, controls);
        cut[mode] = resonanceChangeDb (in.right, out.right);
        if (mode == 1)
        {
            const float* c0 = engine.channel (0).appliedCurve();
            const float* c1 = engine.channel (1).appliedCurve();
            for (int k = 0; k < 1025; ++k)
                ASSERT_EQ (c0[k], c1[k]) << "bin " << k;
        }
    }
    // The independent cut must exceed 3 dB, and the linked cut must come within 1.5 dB of it.
    EXPECT_LT (cut[0], -3.0);
    EXPECT_NEAR (cut[1], cut[0], 1.5) << "independent " << cut[0] << " dB, linked " << cut[1] << " dB";
}

// The matrix turns gradually and every output sample is un-rotated with the angle its own input was rotated
// with: with nothing cut the switch is invisible, and with cutting it makes no jump.
TEST (ModeSwitch, LeftRightToMidSideIsSeamless)
{
    const auto in = correlatedNoise ((int) rate * 2);
    // With 700-sample blocks the switch takes effect at 30100, the first block start at or past
    // 30000.
    const int switchAt = 30000;

    {
        // Depth 0: the turning matrix alone must stay within 1e-5 of the delayed input across the
        // switch.
        ResoEngine engine;
        const auto before = controlsFor (0, 0.0f), after = controlsFor (2, 0.0f);
        prepareStereo (engine, before);
        const auto out = run (engine, in, before, switchAt, &after);
        EXPECT_LT (worstDelayedError (in.left, out.left, 2048), 1e-5f);
        EXPECT_LT (worstDelayedError (in.right, out.right, 2048), 1e-5f);
    }

    // Largest sample-to-sample step on either channel, from the switch point through 4096 + 2048 +
    // 4000 samples after it. With doSwitch false, changeAt is -1, so after is never used and the
    // run gives the baseline.
    auto jumps = [&] (bool doSwitch)
    {
        ResoEngine engine;
        const auto before = controlsFor (0, 0.8f), after = controlsFor (2, 0.8f);
        prepareStereo (engine, before);
        const auto out = run (engine, in, before, doSwitch ? switchAt : -1, &after);
        float largest = 0.0f;
        for (size_t t = (size_t) switchAt; t < (size_t) switchAt + 4096 + 2048 + 4000; ++t)
            largest = std::max (
                { largest, std::abs (out.left[t] - out.left[t - 1]), std::abs (out.right[t] - out.right[t - 1]) });
        return largest;
    };
    // The switch may raise the largest step by less than 20% over the same signal processed
    // without one.
    EXPECT_LT (jumps (true), jumps (false) * 1.2f);
}

// Into and out of M/S, with nothing cut, the output stays the delayed input: on the way back the matrix is left
// out only once no sample in its rings was turned.
class ModeSwitchTransparency : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P (ModeSwitchTransparency, EverySwitchIsTheDelayedInput)
{
    const auto [from, to] = GetParam();
    const auto in = correlatedNoise ((int) rate);
    const auto before = controlsFor (from, 0.0f), after = controlsFor (to, 0.0f);
    // Two block sizes put the switch at different points: 12032 with 64-sample blocks and 12600
    // with 700-sample blocks.
    for (int block : { 64, 700 })
    {
        ResoEngine engine;
        prepareStereo (engine, before);
        const auto out = run (engine, in, before, 12000, &after, block);
        EXPECT_LT (worstDelayedError (in.left, out.left, 2048), 1e-5f) << "blocks of " << block;
        EXPECT_LT (worstDelayedError (in.right, out.right, 2048), 1e-5f) << "blocks of " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, ModeSwitchTransparency,
    ::testing::Values (std::make_pair (2, 0), std::make_pair (2, 1), std::make_pair (0, 2), std::make_pair (1, 2)));

// A bad sample in one channel is cleaned before the matrix: the other channel keeps its sample.
TEST (MidSide, ABadSampleInOneChannelLeavesTheOtherIntact)
{
    // Mid/side at half depth, so the bad samples pass through the matrix with cutting on.
    const auto controls = controlsFor (2, 0.5f);
    auto in = correlatedNoise (20000);
    auto dirty = in;
    dirty.left[7000] = std::numeric_limits<float>::quiet_NaN();
    dirty.left[7001] = std::numeric_limits<float>::infinity();
    dirty.left[7002] = 2.0e9f;
    // The reference run has zeros where the dirty run has NaN, infinity and 2e9. Bitwise equal
    // outputs therefore require each of these to act exactly as a zero, with the right channel
    // untouched.
    in.left[7000] = in.left[7001] = in.left[7002] = 0.0f;

    ResoEngine a, b;
    prepareStereo (a, controls);
    prepareStereo (b, controls);
    const auto outDirty = run (a, dirty, controls);
    const auto outClean = run (b, in, controls);
    EXPECT_EQ (outDirty.left, outClean.left);
    EXPECT_EQ (outDirty.right, outClean.right);
}

TEST (Stereo, ANullRightPointerTakesTheMonoPath)
{
    ResoEngine engine;
    const auto controls = controlsFor (2, 0.0f);
    prepareStereo (engine, controls);
    auto x = pinkNoise (10000, 9, 0.1f);
    auto out = x;
    for (int start = 0; start < 10000; start += 1000)
    {
        engine.loadBlockControls (controls);
        // A null right pointer with mid/side selected: the output must still be the delayed mono
        // input.
        engine.process (out.data() + start, nullptr, 1000);
    }
    EXPECT_LT (worstDelayedError (x, out, 2048), 1e-5f);
}

TEST (Stereo, NoAllocationInAnyModeOrSwitch)
{
    ResoEngine engine;
    prepareStereo (engine, controlsFor (0, 0.5f));
    auto in = correlatedNoise ((int) rate * 2);
    std::size_t allocations = 0;
    int step = 0;
    // Only whole 1024-sample blocks are processed; (step / 10) % 3 cycles through modes 0, 1 and 2
    // for ten blocks each.
    for (int start = 0; start + 1024 <= (int) in.left.size(); start += 1024, ++step)
    {
        // The controls are built before the scope opens, so the count covers only
        // loadBlockControls and process.
        const auto controls = controlsFor ((step / 10) % 3, 0.5f);
        AllocationScope scope;
        engine.loadBlockControls (controls);
        engine.process (in.left.data() + start, in.right.data() + start, 1024);
        allocations += scope.count();
    }
    EXPECT_EQ (allocations, 0u);
}

} // namespace

// A host prepares its instances on several threads at once; the tables engines share (the transform's, the
// detector's windows) are made and handed out under a lock, and every engine renders as one prepared alone.
TEST (Stereo, EnginesPreparedOnSeveralThreadsAtOnceRenderAsOnePreparedAlone)
{
    // One second of two independent noises; the reference output comes from an engine prepared on
    // this thread alone.
    const Stereo input{ pinkNoise ((int) rate, 41, 0.1f), pinkNoise ((int) rate, 42, 0.1f) };
    const auto controls = controlsFor (0, 0.8f);
    ResoEngine alone;
    prepareStereo (alone, controls);
    const auto expected = run (alone, input, controls);

    std::vector<std::unique_ptr<ResoEngine>> engines;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        engines.push_back (std::make_unique<ResoEngine>());
    for (int i = 0; i < 4; ++i)
        threads.emplace_back (
            [&, i]
            {
                // other sizes in between, so that tables are made, shared and let go while others are
                ResoEngine other;
                prepareStereo (other, controls, i % 2 == 0 ? 1024 : 4096);
                // other is destroyed when the lambda returns, after the engine kept for rendering
                // has been prepared.
                prepareStereo (*engines[(size_t) i], controls);
            });
    for (auto& t : threads)
        t.join();

    for (auto& engine : engines)
    {
        // Every engine must render output bitwise equal to the reference.
        const auto out = run (*engine, input, controls);
        ASSERT_EQ (out.left, expected.left);
        ASSERT_EQ (out.right, expected.right);
    }
}
