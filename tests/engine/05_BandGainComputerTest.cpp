/*
 * Exercises reso::BandGainComputer with synthetic per-bin power spectra made of a flat floor plus
 * sines shaped by the square-root Hann window's lobes. Each computer is prepared with an FFT size,
 * sample rate, config and a frame period of 2N/8, then fed one spectrum per compute call, with a
 * BlockControls object and an optional per-bin curve. The tests read back the band grid, per-bin
 * presence and gain, and per-band amount, cut, gain and excess. From these they check the
 * quarter-ERB grid, the update divisor, the depth and level-gate thresholds, the locality of a
 * cut, the hard-mode factor and the 30 dB limit. They also check attack, release and hold timing,
 * reset, and the disabled state.
 */
#include "engine/BandGainComputer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using reso::BandGainComputer;
using reso::BlockControls;
using reso::EngineConfig;

// One synthetic sine: its exact frequency, and the level that its peak bin reaches when the sine
// sits on a bin centre.
struct Sine
{
    double hz, levelDb; // peak-bin level above 0 dB
};

// Power spectrum (per bin, as the computer takes it) of a flat noise floor plus sines, each spread over the main
// lobe and side lobes of the square-root Hann window (|W(m)| proportional to 1 / (1 - 4 m^2) for a sine centred on
// a bin).
std::vector<float> spectrum (int fftSize, double sampleRate, double floorDb, std::initializer_list<Sine> sines = {})
{
    const int bins = fftSize / 2 + 1;
    std::vector<float> powers ((size_t) bins);
    for (int k = 0; k < bins; ++k)
    {
        // The floor is added as linear power in every bin, for example 0 dB gives 1.0.
        double power = std::pow (10.0, floorDb / 10.0);
        for (const auto& s : sines)
        {
            // m is the distance in bins from the sine's exact position; 3000 Hz at 2048 points and
            // 48 kHz lands exactly on bin 128.
            const double m = k - s.hz * fftSize / sampleRate;
            if (std::abs (m) < 40.0)
                power += std::pow (10.0, s.levelDb / 10.0) / std::pow (1.0 - 4.0 * m * m, 2.0);
        }
        powers[(size_t) k] = (float) power;
    }
    return powers;
}

// Default engine config with only the FFT size changed.
EngineConfig configFor (int fftSize)
{
    EngineConfig config;
    config.fftSize = fftSize;
    return config;
}

// Default framing: an analysis frame every second hop of N / 8.
int periodFor (int fftSize) { return 2 * fftSize / 8; }

// The fftSize argument overrides the config's own, so a config passed in for another size still
// prepares a consistent computer; at 2048 the frame period is 512 samples.
BandGainComputer prepared (int fftSize = 2048, double sampleRate = 48000.0, EngineConfig config = configFor (2048))
{
    config.fftSize = fftSize;
    BandGainComputer computer;
    computer.prepare (fftSize, sampleRate, config, periodFor (fftSize));
    return computer;
}

// Feeds the same spectrum for the given number of frames, so the smoothed band state can settle.
void run (BandGainComputer& computer, const std::vector<float>& level, const BlockControls& controls, int frames,
    const float* curve = nullptr)
{
    for (int f = 0; f < frames; ++f)
        computer.compute (level.data(), controls, curve);
}

// Rounds a frequency to its nearest bin, for example 3000 Hz maps to bin 128 at 2048 points and 48
// kHz.
int binOf (double hz, int fftSize = 2048, double sampleRate = 48000.0)
{
    return (int) std::lround (hz * fftSize / sampleRate);
}

//==============================================================================
struct GridCase
{
    // Expected first and last analysed bins, ERB numbers of the lowest and highest bands, and the
    // band count for one rate and FFT size.
    double sampleRate;
    int fftSize;
    int firstBin, lastBin;
    double erbLow, erbHigh;
    int bands;
};

class BandGrid : public ::testing::TestWithParam<GridCase>
{
};

TEST_P (BandGrid, CoversTheAnalysedRangeInQuarterErbSteps)
{
    const auto c = GetParam();
    const auto computer = prepared (c.fftSize, c.sampleRate);

    // For example, 48000 / 2048 gives 23.4375 Hz, so bins 18 to 768 span about 422 Hz to 18000 Hz.
    EXPECT_DOUBLE_EQ (computer.binWidth(), c.sampleRate / c.fftSize);
    EXPECT_EQ (computer.firstBin(), c.firstBin);
    EXPECT_EQ (computer.lastBin(), c.lastBin);
    ASSERT_EQ (computer.bandCount(), c.bands);
    EXPECT_NEAR (BandGainComputer::erbNumber (computer.bandHz (0)), c.erbLow, 1e-4);
    EXPECT_NEAR (BandGainComputer::erbNumber (computer.bandHz (c.bands - 1)), c.erbHigh, 1e-4);
    // The loop stops before the top band, so only the gap into the top band is exempt from the
    // quarter-ERB spacing.
    for (int i = 1; i < c.bands - 1; ++i)
        ASSERT_NEAR (
            BandGainComputer::erbNumber (computer.bandHz (i)) - BandGainComputer::erbNumber (computer.bandHz (i - 1)),
            0.25, 1e-9);
}

INSTANTIATE_TEST_SUITE_P (Rates, BandGrid,
    ::testing::Values (GridCase{ 48000.0, 2048, 18, 768, 1.2165, 41.6865, 163 },
        // binWidth 46.875 Hz lies above 0.8 x 40 Hz, so the grid starts at the first bin's frequency
        GridCase{ 48000.0, 1024, 9, 384, 1.7319, 41.6865, 161 },
        GridCase{ 44100.0, 2048, 19, 835, 1.2165, 41.6865, 163 },
        // at a low rate the top is limited by 0.45 x rate and by the band just below Nyquist
        GridCase{ 22050.0, 1024, 19, 460, 1.2165, 36.1685, 141 }));

TEST (BandGainComputer, PresenceWeightRisesFromNothingBelow400HzToFullInThePresenceRange)
{
    const auto computer = prepared();
    const float* presence = computer.presenceBin();
    const double binWidth = computer.binWidth();

    // The weight is exactly zero for every bin below 390 Hz.
    for (int k = 0; k * binWidth < 390.0; ++k)
        EXPECT_EQ (presence[k], 0.0f) << k;
    // From 400 Hz up to about 3400 Hz the weight never decreases from one bin to the next.
    for (int k = binOf (400.0); k * binWidth < 3400.0; ++k)
        EXPECT_LE (presence[k], presence[k + 1]) << k;
    for (int k = binOf (3700.0); k * binWidth < 5800.0; ++k)
        EXPECT_NEAR (presence[k], 1.0f, 1e-6f) << k;
    // Bin 1024 is the Nyquist bin at 2048 points; from 19 kHz up to there the weight holds at 0.7.
    for (int k = binOf (19000.0); k <= 1024; ++k)
        EXPECT_NEAR (presence[k], 0.7f, 1e-6f) << k;
}

//==============================================================================
struct DivisorCase
{
    // Sample rate, FFT size and the expected number of frames between band updates.
    double sampleRate;
    int fftSize;
    int divisor;
};

class UpdateRate : public ::testing::TestWithParam<DivisorCase>
{
};

TEST_P (UpdateRate, BandWorkRunsOnEveryDivisorthFrameOnly)
{
    const auto c = GetParam();
    auto computer = prepared (c.fftSize, c.sampleRate);
    ASSERT_EQ (computer.updateDivisor(), c.divisor);
    // For example, at 44.1 kHz with 512 points the period is 128 samples, so 3 x 128 x 1000 /
    // 44100 gives about 8.71 ms; the other three cases each give about 10.67 ms.
    EXPECT_NEAR (computer.updateMs(), c.divisor * periodFor (c.fftSize) * 1000.0 / c.sampleRate, 1e-9);

    const BlockControls controls;
    const auto flat = spectrum (c.fftSize, c.sampleRate, 0.0);
    const auto peaked = spectrum (c.fftSize, c.sampleRate, 0.0, { { 3000.0, 50.0 } });
    const int peakBin = binOf (3000.0, c.fftSize, c.sampleRate);

    // The first frame is an update frame, so the flat spectrum yields no cut; the next divisor - 1
    // frames must leave the gain untouched even though a 50 dB peak is present.
    computer.compute (flat.data(), controls, nullptr);
    ASSERT_EQ (computer.gainBin()[peakBin], 0.0f);
    for (int f = 1; f < c.divisor; ++f)
    {
        computer.compute (peaked.data(), controls, nullptr);
        ASSERT_EQ (computer.gainBin()[peakBin], 0.0f) << "frame " << f;
    }
    // Only the divisor-th frame after the first updates the bands and cuts the peak by more than 1
    // dB.
    computer.compute (peaked.data(), controls, nullptr);
    EXPECT_LT (computer.gainBin()[peakBin], -1.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, UpdateRate,
    ::testing::Values (DivisorCase{ 48000.0, 2048, 1 }, DivisorCase{ 48000.0, 1024, 2 },
        DivisorCase{ 96000.0, 1024, 4 }, DivisorCase{ 44100.0, 512, 3 }));

//==============================================================================
TEST (BandGainComputer, DepthZeroNeverCutsEvenAStrongNarrowPeak)
{
    auto computer = prepared();
    BlockControls controls;
    controls.depth = 0.0f;
    controls.hardMode = true;
    // Even 60 dB peaks in hard mode must produce no amount, cut or gain at zero depth.
    run (computer, spectrum (2048, 48000.0, 0.0, { { 3000.0, 60.0 }, { 6000.0, 60.0 } }), controls, 40);

    for (int i = 0; i < computer.bandCount(); ++i)
    {
        ASSERT_EQ (computer.bandAmount (i), 0.0f) << i;
        ASSERT_EQ (computer.bandCut (i), 0.0f) << i;
        ASSERT_EQ (computer.bandGainDb (i), 0.0f) << i;
    }
    for (int k = computer.firstBin(); k <= computer.lastBin(); ++k)
        ASSERT_EQ (computer.gainBin()[k], 0.0f) << k;
}

TEST (BandGainComputer, FloorThresholdDrops87Point7DbPerUnitOfDepth)
{
    // On a flat floor only the floor level and the threshold decide the amount: half a unit of depth
    // more must equal a floor 43.85 dB louder.
    auto atHalf = prepared();
    auto atFull = prepared();
    BlockControls half, full;
    half.depth = 0.5f;
    full.depth = 1.0f;
    // Both floors sit 43.85 dB apart, which matches the half unit of depth between the two
    // computers.
    run (atHalf, spectrum (2048, 48000.0, -18.5), half, 3);
    run (atFull, spectrum (2048, 48000.0, -18.5 - 43.85), full, 3);

    int midRange = 0;
    for (int i = 0; i < atHalf.bandCount(); ++i)
    {
        EXPECT_NEAR (atFull.bandAmount (i), atHalf.bandAmount (i), 2e-4f) << i;
        // Counts bands whose amount lies between 0.2 and 0.8.
        midRange += atHalf.bandAmount (i) > 0.2f && atHalf.bandAmount (i) < 0.8f;
    }
    EXPECT_GT (midRange, 50); // the comparison is made where the amount is sensitive to the threshold
}

TEST (BandGainComputer, SensitivityCurveCountsLikeALouderFloor)
{
    auto withCurve = prepared();
    auto louder = prepared();
    const BlockControls controls;
    // The curve has one entry per bin up to Nyquist; a constant 10 must act like adding 10 dB to
    // every bin (-40 dB plus 10 dB against -30 dB).
    const std::vector<float> curve (1025, 10.0f);
    run (withCurve, spectrum (2048, 48000.0, -40.0), controls, 3, curve.data());
    run (louder, spectrum (2048, 48000.0, -30.0), controls, 3);

    for (int k = 0; k <= 1024; ++k)
        ASSERT_NEAR (withCurve.amountAt (k), louder.amountAt (k), 2e-4f) << k;
}

//==============================================================================
struct GateCase
{
    // Input level in dB and the expected gate value.
    float inputDb;
    float gate;
};

class LevelGate : public ::testing::TestWithParam<GateCase>
{
};

TEST_P (LevelGate, OpensAroundMinus49Point5DbAtDefaultDepth)
{
    const auto c = GetParam();
    const BlockControls controls; // depth 0.31: half open at -22.31 - 0.31 x 87.7 dB
    const auto level = spectrum (2048, 48000.0, 0.0);

    auto open = prepared();
    // The 0 dB reference computer gives the ungated amounts that the gated ones are scaled from.
    open.setInputLevelDb (0.0f);
    run (open, level, controls, 2);

    auto gated = prepared();
    gated.setInputLevelDb (c.inputDb);
    run (gated, level, controls, 2);

    EXPECT_NEAR (gated.levelGate(), c.gate, 1e-4f);
    for (int i = 0; i < gated.bandCount(); i += 10)
        EXPECT_NEAR (gated.bandAmount (i), open.bandAmount (i) * c.gate, 1e-4f) << i;
}

// The gate goes from 0 at -54.497 dB to 1 at -44.497 dB; at -51.997 dB, t = 0.25 and 3t^2 - 2t^3 =
// 0.15625, which matches a smoothstep over that 10 dB span.
INSTANTIATE_TEST_SUITE_P (InputLevels, LevelGate,
    ::testing::Values (GateCase{ -49.497f, 0.5f }, GateCase{ -54.497f, 0.0f }, GateCase{ -60.0f, 0.0f },
        GateCase{ -51.997f, 0.15625f }, GateCase{ -44.497f, 1.0f }, GateCase{ -20.0f, 1.0f }));

//==============================================================================
struct PeakCase
{
    // Peak frequency, and whether a cut is expected there.
    double hz;
    bool cut;
};

class NarrowPeak : public ::testing::TestWithParam<PeakCase>
{
};

TEST_P (NarrowPeak, IsCutAroundItsFrequencyAndNowhereElse)
{
    const auto c = GetParam();
    auto computer = prepared();
    const BlockControls controls;
    // A single 36 dB sine over a 0 dB floor, given 40 frames to settle.
    run (computer, spectrum (2048, 48000.0, 0.0, { { c.hz, 36.0 } }), controls, 40);

    const float* gain = computer.gainBin();
    const int peakBin = binOf (c.hz);
    if (c.cut)
    {
        EXPECT_LT (gain[peakBin], -3.0f);
    }

    for (int k = computer.firstBin(); k <= computer.lastBin(); ++k)
    {
        ASSERT_LE (gain[k], 0.0f) << k;
        const double hz = k * computer.binWidth();
        // Outside half an octave on each side the gain must be exactly zero; for 3000 Hz that
        // means below about 2121 Hz or above about 4243 Hz, and everywhere for a peak that is not
        // cut.
        if (! c.cut || hz < c.hz / std::sqrt (2.0) || hz > c.hz * std::sqrt (2.0))
        {
            ASSERT_EQ (gain[k], 0.0f) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Frequencies, NarrowPeak,
    ::testing::Values (PeakCase{ 2000.0, true }, PeakCase{ 3000.0, true }, PeakCase{ 6000.0, true },
        PeakCase{ 11000.0, true },
        // the presence weight is 0 below 400 Hz: the band computer leaves low resonances to the notches
        PeakCase{ 300.0, false }));

TEST (BandGainComputer, HardModeMultipliesEveryBandCutBy1Point45)
{
    auto soft = prepared();
    auto hard = prepared();
    BlockControls softControls, hardControls;
    hardControls.hardMode = true;
    const auto level = spectrum (2048, 48000.0, 0.0, { { 2500.0, 30.0 }, { 5000.0, 40.0 }, { 9000.0, 24.0 } });
    run (soft, level, softControls, 20);
    run (hard, level, hardControls, 20);

    int compared = 0;
    for (int i = 0; i < soft.bandCount(); ++i)
    {
        // Hard mode multiplies each soft cut by 1.45 and then clamps it to 30 dB; the tolerance
        // grows with the cut's size.
        EXPECT_NEAR (hard.bandCut (i), std::min (soft.bandCut (i) * 1.45f, 30.0f), 1e-5f * (1.0f + hard.bandCut (i)));
        // Counts bands with more than 1 dB of cut, so the test cannot pass on all-zero cuts.
        compared += soft.bandCut (i) > 1.0f;
    }
    EXPECT_GT (compared, 5);
}

TEST (BandGainComputer, NoBandCutExceeds30Db)
{
    auto computer = prepared();
    BlockControls controls;
    controls.depth = 1.0f;
    controls.hardMode = true;
    controls.selectivity = 0.0f;
    // Peaks 150 dB above a -60 dB floor, at full depth, in hard mode and with zero selectivity,
    // push the cut to its limit.
    run (computer, spectrum (2048, 48000.0, -60.0, { { 2500.0, 150.0 }, { 7000.0, 150.0 } }), controls, 30);

    float deepest = 0.0f;
    for (int i = 0; i < computer.bandCount(); ++i)
    {
        ASSERT_TRUE (std::isfinite (computer.bandCut (i)));
        ASSERT_LE (computer.bandCut (i), 30.0f) << i;
        deepest = std::max (deepest, computer.bandCut (i));
    }
    // The deepest band must reach exactly 30 dB, showing that the cap is what stops it.
    EXPECT_EQ (deepest, 30.0f);
    for (int k = computer.firstBin(); k <= computer.lastBin(); ++k)
        ASSERT_GE (computer.gainBin()[k], -30.0f) << k;
}

TEST (BandGainComputer, SilenceGivesNoCutAndNoNaN)
{
    auto computer = prepared();
    BlockControls controls;
    controls.depth = 1.0f;
    // An input level of -200 dB together with a -100 dB floor tests how the computer handles very
    // small powers.
    computer.setInputLevelDb (-200.0f);
    run (computer, spectrum (2048, 48000.0, -100.0), controls, 10);
    for (int k = 0; k <= 1024; ++k)
    {
        ASSERT_TRUE (std::isfinite (computer.amountAt (k))) << k;
        ASSERT_EQ (computer.gainBin()[k], 0.0f) << k;
    }
}

//==============================================================================
struct TimingCase
{
    // Control times in ms, and the expected band attack, release and hold times in ms.
    float attackMs, releaseMs;
    double bandAttackMs, bandReleaseMs, holdMs;
};

class BandTiming : public ::testing::TestWithParam<TimingCase>
{
protected:
    // Inverts a one-pole coefficient c = 1 - exp(-step / tau) to recover tau = -step / ln(1 - c).
    static double timeConstant (float coefficient, double stepMs) { return -stepMs / std::log (1.0 - coefficient); }
};

TEST_P (BandTiming, FollowsTheAttackAndReleaseControls)
{
    const auto c = GetParam();
    auto computer = prepared();
    BlockControls controls;
    // The scales are relative to 40 ms attack and 220 ms release, so these controls give scales of
    // 1, 2 or 0.5.
    controls.attackScale = c.attackMs / 40.0f;
    controls.releaseScale = c.releaseMs / 220.0f;
    run (computer, spectrum (2048, 48000.0, 0.0), controls, 1);

    const double step = computer.updateMs();
    // The expected band attack is attackScale^2.4 ms, for example 2^2.4, about 5.28 ms; times
    // below a tenth of the roughly 10.67 ms step, such as 1 ms, can only be checked as
    // near-instant.
    if (c.bandAttackMs > 0.1 * step)
        EXPECT_NEAR (timeConstant (computer.attackCoefficient(), step), c.bandAttackMs, 0.01 * c.bandAttackMs);
    else
        EXPECT_GT (computer.attackCoefficient(), 0.9999f); // instant within one update
    // The expected release is 80 ms times releaseScale.
    EXPECT_NEAR (timeConstant (computer.releaseCoefficient(), step), c.bandReleaseMs, 0.001 * c.bandReleaseMs);
    // The hold is 120 ms times releaseScale and must fall within half an update of holdFrames x
    // step; for example, 120 / 10.67 is about 11.25 frames.
    EXPECT_NEAR (computer.holdFrames() * step, c.holdMs, 0.5 * step);
}

TEST_P (BandTiming, HoldsAGrowingCutBeforeReleasing)
{
    const auto c = GetParam();
    auto computer = prepared();
    BlockControls controls;
    controls.attackScale = c.attackMs / 40.0f;
    controls.releaseScale = c.releaseMs / 220.0f;
    // The 4000 Hz sine grows by 0.4 dB per frame, from 16 dB to 31.6 dB, so each update deepens
    // the cut.
    for (int f = 0; f < 40; ++f) // a resonance that keeps growing until it stops
        run (computer, spectrum (2048, 48000.0, 0.0, { { 4000.0, 16.0 + 0.4 * f } }), controls, 1);

    int band = 0;
    // Picks the band with the most negative gain, the one centred on the resonance.
    for (int i = 1; i < computer.bandCount(); ++i)
        if (computer.bandGainDb (i) < computer.bandGainDb (band))
            band = i;
    const float held = computer.bandGainDb (band);
    ASSERT_LT (held, -3.0f);

    const auto flat = spectrum (2048, 48000.0, 0.0);
    int heldFrames = 0;
    // After the resonance vanishes, counts how many frames the deepest gain stays exactly where it
    // was.
    for (; heldFrames < 100; ++heldFrames)
    {
        computer.compute (flat.data(), controls, nullptr);
        if (computer.bandGainDb (band) != held)
            break;
    }
    EXPECT_EQ (heldFrames, computer.holdFrames());
    EXPECT_GT (computer.bandGainDb (band), held); // then it releases
}

INSTANTIATE_TEST_SUITE_P (Controls, BandTiming,
    ::testing::Values (TimingCase{ 40.0f, 220.0f, 1.0, 80.0, 120.0 }, TimingCase{ 40.0f, 440.0f, 1.0, 160.0, 240.0 },
        TimingCase{ 80.0f, 220.0f, std::pow (2.0, 2.4), 80.0, 120.0 },
        TimingCase{ 20.0f, 110.0f, std::pow (0.5, 2.4), 40.0, 60.0 }));

//==============================================================================
TEST (BandGainComputer, ResetBehavesLikeAFreshComputer)
{
    auto used = prepared();
    BlockControls other;
    other.sharpness = 0.8f;
    other.attackScale = 2.0f;
    other.depth = 0.9f;
    // The prior run uses a louder floor and different controls, so any state that survives reset
    // would change the later results.
    run (used, spectrum (2048, 48000.0, 10.0, { { 5000.0, 40.0 } }), other, 7);
    used.reset();

    auto fresh = prepared();
    const BlockControls controls;
    const auto level = spectrum (2048, 48000.0, 0.0, { { 3000.0, 36.0 } });
    run (used, level, controls, 5);
    run (fresh, level, controls, 5);

    // Exact equality is required: after reset, the computer must be indistinguishable from a
    // freshly prepared one.
    for (int k = 0; k <= 1024; ++k)
    {
        ASSERT_EQ (used.amountAt (k), fresh.amountAt (k)) << k;
        ASSERT_EQ (used.gainBin()[k], fresh.gainBin()[k]) << k;
    }
    for (int b = 0; b < fresh.bandCount(); ++b)
        ASSERT_EQ (used.bandExcessDb (b), fresh.bandExcessDb (b)) << b;
}

TEST (BandGainComputer, DisabledComputerLeavesItsOutputsAtZero)
{
    EngineConfig config = configFor (2048);
    // With bandGainOn at 0 the computer reports itself disabled and must leave every per-bin
    // output at zero, even with a 50 dB peak.
    config.bandGainOn = 0;
    auto computer = prepared (2048, 48000.0, config);
    EXPECT_FALSE (computer.enabled());
    run (computer, spectrum (2048, 48000.0, 0.0, { { 3000.0, 50.0 } }), BlockControls(), 10);
    for (int k = 0; k <= 1024; ++k)
    {
        ASSERT_EQ (computer.amountAt (k), 0.0f);
        ASSERT_EQ (computer.gainBin()[k], 0.0f);
    }
}

} // namespace
