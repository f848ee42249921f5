/*
 * Exercises reso::PitchGuard by pushing a seeded sum of sines plus noise into it one sample at a
 * time, or in blocks, and reading back its derived geometry, analysis count, peaks and per-bin
 * holds. push returns true on the sample that completes an analysis, which pushUntilAnalysis uses
 * to measure analysis timing in input samples. The tests cover several things: the decimation
 * factor and long-FFT geometry chosen per sample rate, and the configurations that disable the
 * guard. They also check the decimator's pass and stop behaviour and the holds around harmonic
 * series with low protect on and off. Finally, a split analysis (advanceAnalysis, pushBlock,
 * finishAnalysis) must match per-sample push exactly.
 */
#include "engine/PitchGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{

constexpr double twoPi = 6.283185307179586476925;

// Starts from a default config and changes only the FFT size; the enabled cases use 2048, while
// 1024 is one of the disabling cases.
reso::EngineConfig configWithFft (int fftSize)
{
    reso::EngineConfig config;
    config.fftSize = fftSize;
    return config;
}

// Sum of sines (frequency, amplitude) plus uniform white noise with a fixed seed.
class TestSignal
{
public:
    // Both the seed and the noise range are fixed, so two signals built with the same arguments
    // yield the same sample sequence.
    TestSignal (double sampleRate, std::vector<std::pair<double, double>> sines, float noiseAmplitude = 0.0f,
        unsigned seed = 1u)
        : rate (sampleRate)
        , partials (std::move (sines))
        , noise (-noiseAmplitude, noiseAmplitude)
        , rng (seed)
    {
    }

    // Phase is computed from the absolute sample index in double precision rather than
    // accumulated, so it does not drift over millions of samples; each call draws exactly one
    // noise value.
    float next()
    {
        double x = 0.0;
        for (const auto& [freq, amp] : partials)
            x += amp * std::sin (twoPi * freq * (double) index / rate);
        ++index;
        return (float) x + noise (rng);
    }

private:
    double rate;
    std::vector<std::pair<double, double>> partials;
    std::uniform_real_distribution<float> noise;
    std::mt19937 rng;
    long long index = 0;
};

// Pushes samples until an analysis runs; returns how many were pushed (or -1 after limit samples).
long long pushUntilAnalysis (reso::PitchGuard& guard, TestSignal& signal, long long limit = 1 << 22)
{
    // Counting from 1 makes the return value the number of samples consumed, including the one
    // that triggered the analysis; the default limit is 4194304 samples.
    for (long long n = 1; n <= limit; ++n)
        if (guard.push (signal.next()))
            return n;
    return -1;
}

//==============================================================================
struct RateCase
{
    // Expected decimation factor, the rate after decimation, and the first and last analysed bins
    // of the 8192-point spectrum.
    double sampleRate;
    int decimation;
    double decimatedRate;
    int firstBin, lastBin;
};

class PitchGuardRates : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (PitchGuardRates, DerivesDecimationAndLongFftGeometry)
{
    const auto c = GetParam();
    reso::PitchGuard guard;
    guard.prepare (c.sampleRate, configWithFft (2048));

    ASSERT_TRUE (guard.enabled());
    EXPECT_EQ (guard.decimation(), c.decimation);
    EXPECT_DOUBLE_EQ (guard.decimatedRate(), c.decimatedRate);
    EXPECT_EQ (guard.fftLength(), 8192);
    EXPECT_EQ (guard.hop(), 1024);
    // For example, 6000 / 8192 gives about 0.732 Hz per bin, so bins 55 to 1638 span roughly 40 Hz
    // to 1200 Hz; at 5512.5 Hz, bins 60 to 1783 span the same range.
    EXPECT_NEAR (guard.binWidth(), c.decimatedRate / 8192.0, 1e-12);
    EXPECT_EQ (guard.firstBin(), c.firstBin);
    EXPECT_EQ (guard.lastBin(), c.lastBin);
    EXPECT_EQ (guard.holdFrames(), 2);
}

TEST_P (PitchGuardRates, AnalysesAfterFullWindowThenEveryHopAndReportsPeaksFromWarmup)
{
    const auto c = GetParam();
    reso::PitchGuard guard;
    guard.prepare (c.sampleRate, configWithFft (2048));
    TestSignal signal (c.sampleRate, { { 120.0, 0.1 } }, 0.01f, 5u);

    // decimated sample n is taken at input sample n x decimation, the first one at input sample 0
    const long long firstAnalysisAt = (long long) c.decimation * (guard.fftLength() - 1) + 1;
    // Each hop of 1024 decimated samples costs decimation x 1024 input samples, for example 8192
    // at 48 kHz.
    const long long hopInInput = (long long) c.decimation * guard.hop();

    // The second run checks that reset restores exactly the first-run timing and the empty state.
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EQ (pushUntilAnalysis (guard, signal), firstAnalysisAt);
        EXPECT_EQ (guard.analyses(), 1);
        for (int analysis = 2; analysis <= 6; ++analysis)
        {
            // Analyses one to five report no peaks; a peak is expected only once the sixth has
            // run.
            EXPECT_EQ (guard.peakCount(), 0) << "analysis " << analysis - 1;
            EXPECT_EQ (pushUntilAnalysis (guard, signal), hopInInput);
            EXPECT_EQ (guard.analyses(), analysis);
        }
        EXPECT_GT (guard.peakCount(), 0);

        guard.reset();
        EXPECT_EQ (guard.analyses(), 0);
        EXPECT_EQ (guard.peakCount(), 0);
        // Reading age 0 as zero shows that reset also clears the decimated history, not just the
        // counters.
        EXPECT_FLOAT_EQ (guard.decimatedSample (0), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, PitchGuardRates,
    ::testing::Values (RateCase{ 22050.0, 4, 5512.5, 60, 1783 }, RateCase{ 44100.0, 8, 5512.5, 60, 1783 },
        RateCase{ 48000.0, 8, 6000.0, 55, 1638 }, RateCase{ 96000.0, 16, 6000.0, 55, 1638 },
        RateCase{ 192000.0, 32, 6000.0, 55, 1638 }));

//==============================================================================
struct DisabledCase
{
    // Either a 1024-point engine FFT or the guard switch at 0 must leave the guard disabled.
    int fftSize;
    int pitchGuardOn;
};

class PitchGuardDisabled : public ::testing::TestWithParam<DisabledCase>
{
};

TEST_P (PitchGuardDisabled, NeverAnalysesReportsOrHolds)
{
    auto config = configWithFft (GetParam().fftSize);
    config.pitchGuardOn = GetParam().pitchGuardOn;
    reso::PitchGuard guard;
    guard.prepare (48000.0, config);
    EXPECT_FALSE (guard.enabled());

    TestSignal signal (48000.0, { { 55.0, 0.3 }, { 110.0, 0.3 }, { 165.0, 0.3 }, { 220.0, 0.3 } });
    // 200000 samples at 48 kHz is well beyond the 65529 an enabled guard needs for its first
    // analysis.
    EXPECT_EQ (pushUntilAnalysis (guard, signal, 200000), -1);
    EXPECT_EQ (guard.analyses(), 0);
    EXPECT_EQ (guard.peakCount(), 0);
    EXPECT_FALSE (guard.holdNear (110.0f, 50.0f));
    EXPECT_FLOAT_EQ (guard.decimatedSample (0), 0.0f);
    guard.reset();
    // Even after reset, a disabled guard never reports an analysis.
    EXPECT_FALSE (guard.push (1.0f));
}

INSTANTIATE_TEST_SUITE_P (
    LowLatencyOrSwitchedOff, PitchGuardDisabled, ::testing::Values (DisabledCase{ 1024, 1 }, DisabledCase{ 4096, 0 }));

//==============================================================================
struct DecimatorCase
{
    // Tone frequency and the accepted range of the decimator's gain, in dB, for that tone.
    double sampleRate;
    double toneHz;
    double minGainDb, maxGainDb;
};

class PitchGuardDecimator : public ::testing::TestWithParam<DecimatorCase>
{
};

TEST_P (PitchGuardDecimator, PassesLowToneAndRejectsAliasingTones)
{
    const auto c = GetParam();
    reso::PitchGuard guard;
    guard.prepare (c.sampleRate, configWithFft (2048));
    TestSignal signal (c.sampleRate, { { c.toneHz, 1.0 } });

    // settle the filters, then measure the RMS of the newest decimated samples
    const int settle = 2000 * guard.decimation();
    for (int n = 0; n < settle; ++n)
        guard.push (signal.next());

    double power = 0.0;
    const int count = 1500;
    // Age 0 is the newest decimated sample, so this averages the 1500 most recent outputs.
    for (int age = 0; age < count; ++age)
        power += (double) guard.decimatedSample (age) * guard.decimatedSample (age);
    // A unit-amplitude sine has a mean square of 0.5, so dividing by it gives the gain relative to
    // the input; the 1e-30 keeps log10 finite if the output is exactly zero.
    const double gainDb = 10.0 * std::log10 (power / count / 0.5 + 1e-30);
    EXPECT_GE (gainDb, c.minGainDb);
    EXPECT_LE (gainDb, c.maxGainDb);
}

// Low tones pass at unity (1200 Hz, the top of the analysed band, sits on the short stages' slight droop);
// tones that would fold into the analysed band (at or above the decimated rate minus 1200 Hz) are removed.
INSTANTIATE_TEST_SUITE_P (Tones, PitchGuardDecimator,
    ::testing::Values (DecimatorCase{ 48000.0, 200.0, -0.05, 0.05 }, DecimatorCase{ 48000.0, 1200.0, -1.0, 0.0 },
        DecimatorCase{ 48000.0, 20000.0, -300.0, -60.0 }, DecimatorCase{ 48000.0, 4800.0, -300.0, -60.0 },
        DecimatorCase{ 44100.0, 4500.0, -300.0, -60.0 }, DecimatorCase{ 96000.0, 200.0, -0.05, 0.05 },
        DecimatorCase{ 96000.0, 20000.0, -300.0, -60.0 }, DecimatorCase{ 22050.0, 200.0, -0.05, 0.05 },
        DecimatorCase{ 22050.0, 7000.0, -300.0, -60.0 }));

//==============================================================================
// A 55 Hz tone with partials at 110, 165 and 220 Hz, optionally with a second series on 200 Hz whose
// only sub-bass reading (66.7 Hz) is too sparse to be consumed by the sub-bass pass.
struct SeriesCase
{
    // The low-protect setting, whether the 200 Hz series is added, and the hold expected on each
    // series' partials.
    bool lowProtectOff;
    bool withSeriesAt200;
    bool bassPartialsHeld, series200Held;
};

class PitchGuardSeries : public ::testing::TestWithParam<SeriesCase>
{
};

TEST_P (PitchGuardSeries, HoldsPartialsUnlessTheSubBassPassConsumesThem)
{
    const auto c = GetParam();
    std::vector<std::pair<double, double>> sines{ { 55.0, 0.2 }, { 110.0, 0.2 }, { 165.0, 0.2 }, { 220.0, 0.2 } };
    if (c.withSeriesAt200)
        for (double f : { 200.0, 400.0, 600.0, 800.0 })
            sines.push_back ({ f, 0.1 });
    TestSignal signal (48000.0, sines, 0.001f, 11u);

    reso::PitchGuard guard;
    guard.prepare (48000.0, configWithFft (2048));
    guard.setLowProtectOff (c.lowProtectOff);
    // Each of the three iterations waits for one more analysis; a positive return shows it
    // happened within the limit.
    for (int analysis = 0; analysis < 3; ++analysis)
        ASSERT_GT (pushUntilAnalysis (guard, signal), 0);

    for (float f : { 55.0f, 110.0f, 165.0f, 220.0f })
        EXPECT_EQ (guard.holdNear (f, 1.0f), c.bassPartialsHeld) << f << " Hz";
    for (float f : { 200.0f, 400.0f, 600.0f, 800.0f })
        EXPECT_EQ (guard.holdNear (f, 1.0f), c.series200Held) << f << " Hz";
    // 700 Hz is neither a multiple of 55 Hz nor of 200 Hz, so nothing there should be held.
    EXPECT_FALSE (guard.holdNear (700.0f, 3.0f));

    // a held partial covers its bin +-2 and nothing further
    if (c.bassPartialsHeld)
    {
        // At 48 kHz, 110 / 0.732 is about 150.2, which rounds to bin 150.
        const int bin = (int) std::lround (110.0 / guard.binWidth());
        EXPECT_GT (guard.holds()[bin], 0);
        EXPECT_EQ (guard.holds()[bin + 5], 0);
        EXPECT_EQ (guard.holds()[bin - 5], 0);
        EXPECT_TRUE (guard.holdNear (5000.0f, 1.0e9f)); // a huge reach is clamped to the spectrum
    }

    // queries outside the spectrum or with a negative reach find nothing and read nothing out of range
    EXPECT_FALSE (guard.holdNear (std::nanf (""), 10.0f));
    EXPECT_FALSE (guard.holdNear (-1.0e12f, 10.0f));
    EXPECT_FALSE (guard.holdNear (1.0e12f, 10.0f));
    EXPECT_FALSE (guard.holdNear (110.0f, -5.0f));
}

INSTANTIATE_TEST_SUITE_P (LowProtect, PitchGuardSeries,
    ::testing::Values (SeriesCase{ false, false, true, false }, SeriesCase{ true, false, false, false },
        SeriesCase{ true, true, false, true }, SeriesCase{ false, true, true, true }));

//==============================================================================
TEST (PitchGuard, ReportsNarrowSteadyResonanceWithFineFrequencyAndWidth)
{
    TestSignal signal (48000.0, { { 120.0, 0.1 } }, 0.01f, 3u);
    reso::PitchGuard guard;
    guard.prepare (48000.0, configWithFft (2048));
    // Six analyses are needed because the earlier test shows peaks appear only from the sixth
    // analysis onward.
    while (guard.analyses() < 6)
        ASSERT_GT (pushUntilAnalysis (guard, signal), 0);

    ASSERT_GT (guard.peakCount(), 0);
    int strongest = 0;
    for (int i = 1; i < guard.peakCount(); ++i)
        if (guard.peaks()[i].levelDb > guard.peaks()[strongest].levelDb)
            strongest = i;
    const auto& peak = guard.peaks()[strongest];

    // 120 Hz lies 0.16 bin off a bin centre: the parabola brings the estimate far inside one bin
    EXPECT_NEAR (peak.freqHz, 120.0f, 0.05f);
    EXPECT_GT (peak.levelDb, 30.0f);
    // The width must lie between one and five bins, about 0.73 Hz to 3.66 Hz at a 6000 Hz
    // decimated rate.
    EXPECT_GE (peak.widthHz, guard.binWidth());
    EXPECT_LE (peak.widthHz, 5.0 * guard.binWidth());
    EXPECT_FALSE (peak.isProtected);

    for (int i = 0; i < guard.peakCount(); ++i)
    {
        if (i == strongest)
            continue;
        // One resonance must yield one peak, so any other peak has to be more than 5 Hz away.
        EXPECT_GT (std::abs (guard.peaks()[i].freqHz - 120.0f), 5.0f) << "second peak on the same resonance";
    }
}

//==============================================================================
class PitchGuardInParts : public ::testing::TestWithParam<int>
{
};

// An analysis that pushBlock only notes and that then runs part by part, blocks later, gives exactly what
// it gives when it runs on the sample that completes its frame, even when low protect changes in between.
TEST_P (PitchGuardInParts, GivesWhatAnAnalysisOnTheSpotGives)
{
    // Block sizes of 1, 64, 333 and 4096 cover single samples, sizes that do not divide the hop,
    // and blocks larger than the hop.
    const int block = GetParam();
    const std::vector<std::pair<double, double>> bass { { 55.0, 0.1 }, { 110.0, 0.06 }, { 165.0, 0.05 },
        { 220.0, 0.04 }, { 275.0, 0.03 }, { 330.0, 0.02 } };
    TestSignal signal (48000.0, bass, 0.01f, 4u);
    reso::PitchGuard onTheSpot, inParts;
    onTheSpot.prepare (48000.0, configWithFft (2048));
    inParts.prepare (48000.0, configWithFft (2048));

    std::vector<float> x ((size_t) block);
    for (int blocks = 0; onTheSpot.analyses() < 14; ++blocks)
    {
        // Low protect toggles every three blocks (blocks 0 to 2 off, 3 to 5 on, and so on), so a
        // pending analysis can see the setting change before it finishes.
        const bool lowProtectOff = (blocks / 3) % 2 == 0;
        onTheSpot.setLowProtectOff (lowProtectOff);
        inParts.setLowProtectOff (lowProtectOff);
        for (auto& v : x)
            v = signal.next();

        for (float v : x)
            onTheSpot.push (v);
        // Calling advanceAnalysis before each block moves any noted analysis one part forward, so
        // its work is spread over later blocks.
        inParts.advanceAnalysis();
        inParts.pushBlock (x.data(), block);

        // Results are compared only every fourth block, after finishAnalysis has completed
        // whatever part is still pending.
        if (blocks % 4 != 3)
            continue;
        inParts.finishAnalysis();
        ASSERT_EQ (inParts.analyses(), onTheSpot.analyses());
        const int bins = inParts.fftLength() / 2 + 1;
        // Float outputs are compared with exact equality: the split analysis must be bit-identical
        // to the one run on the spot.
        for (int k = 0; k < bins; ++k)
            ASSERT_EQ (inParts.holds()[k], onTheSpot.holds()[k]) << "bin " << k;
        ASSERT_EQ (inParts.peakCount(), onTheSpot.peakCount());
        for (int i = 0; i < inParts.peakCount(); ++i)
        {
            ASSERT_EQ (inParts.peaks()[i].freqHz, onTheSpot.peaks()[i].freqHz);
            ASSERT_EQ (inParts.peaks()[i].levelDb, onTheSpot.peaks()[i].levelDb);
            ASSERT_EQ (inParts.peaks()[i].widthHz, onTheSpot.peaks()[i].widthHz);
            ASSERT_EQ (inParts.peaks()[i].isProtected, onTheSpot.peaks()[i].isProtected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, PitchGuardInParts, ::testing::Values (1, 64, 333, 4096));

} // namespace
