#include "engine/ResoEngine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

// What callers may get wrong, and what long runs do to the engine's state: controls that are not numbers
// or far out of range, values decaying toward zero, a right channel that was left out for a while.

namespace
{

using reso::BlockControls;
using reso::EngineConfig;
using reso::ResoChannel;
using reso::ResoEngine;
using namespace reso::test;

constexpr double rate = 48000.0;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

void prepare (ResoEngine& engine, int channels, const BlockControls& controls = {})
{
    EngineConfig config;
    config.fftSize = 2048;
    engine.loadBlockControls (controls);
    engine.prepare (rate, config, channels);
}

// Pink noise with a narrow +12 dB resonance at 2.5 kHz.
std::vector<float> resonantNoise (int length, unsigned seed)
{
    auto x = pinkNoise (length, seed, 0.1f);
    addResonance (x, rate, 2500.0, 12.0, 8.0);
    return x;
}

void runMono (ResoEngine& engine, std::vector<float>& x, int from, int to, const BlockControls& controls)
{
    for (int start = from; start < to; start += 512)
    {
        engine.loadBlockControls (controls);
        engine.process (x.data() + start, nullptr, std::min (512, to - start));
    }
}

double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int t = from; t < to; ++t)
        sum += (double) x[(size_t) t] * x[(size_t) t];
    return std::sqrt (sum / std::max (1, to - from));
}

//==============================================================================
struct Poison
{
    const char* name;
    std::function<void (BlockControls&)> apply;
};

void PrintTo (const Poison& p, std::ostream* os) { *os << p.name; }

class PoisonedControls : public ::testing::TestWithParam<Poison>
{
};

// Two seconds of poisoned controls, then four of good ones: the output stays finite throughout and ends
// up as an engine's that only ever saw good ones (before, a NaN stayed in the band gains and the notch mask
// for good and suppression stopped).
TEST_P (PoisonedControls, LeaveNoTraceOnceTheControlsAreGoodAgain)
{
    BlockControls good;
    good.depth = 0.6f;
    auto bad = good;
    GetParam().apply (bad);

    const int length = (int) rate * 6, switchAt = (int) rate * 2;
    const auto input = resonantNoise (length, 11);

    ResoEngine poisoned, clean;
    prepare (poisoned, 1, good);
    prepare (clean, 1, good);
    auto a = input, b = input;
    runMono (poisoned, a, 0, switchAt, bad);
    runMono (poisoned, a, switchAt, length, good);
    runMono (clean, b, 0, length, good);

    for (size_t t = 0; t < a.size(); ++t)
        ASSERT_TRUE (std::isfinite (a[t])) << "sample " << t;

    // the last second: the same cut, so nearly the same signal
    std::vector<float> difference ((size_t) length);
    for (size_t t = 0; t < difference.size(); ++t)
        difference[t] = a[t] - b[t];
    const int from = length - (int) rate;
    EXPECT_LT (20.0 * std::log10 (rms (difference, from, length) / rms (b, from, length)), -40.0);
    EXPECT_LT (rms (b, from, length), 0.98 * rms (input, from - 2048, length - 2048)) << "the resonance is being cut";
}

INSTANTIATE_TEST_SUITE_P (
    Controls, PoisonedControls,
    ::testing::Values (Poison { "NanDepth", [] (BlockControls& c) { c.depth = nan; } },
                       Poison { "HugeDepth", [] (BlockControls& c) { c.depth = 1.0e30f; } },
                       Poison { "NanSharpness", [] (BlockControls& c) { c.sharpness = nan; } },
                       Poison { "InfiniteSelectivity", [] (BlockControls& c) { c.selectivity = -inf; } },
                       Poison { "NanAttack", [] (BlockControls& c) { c.attackScale = nan; } },
                       Poison { "ZeroAttack", [] (BlockControls& c) { c.attackScale = 0.0f; } },
                       Poison { "InfiniteRelease", [] (BlockControls& c) { c.releaseScale = inf; } },
                       Poison { "NegativeRelease", [] (BlockControls& c) { c.releaseScale = -5.0f; } },
                       Poison { "NanFocus", [] (BlockControls& c) { c.focusLow = nan; c.focusHigh = nan; } },
                       Poison { "FocusBeyondNyquist", [] (BlockControls& c) { c.focusLow = 1.0e9f; } },
                       Poison { "NanLowProtect", [] (BlockControls& c) { c.lowProtect = nan; } },
                       Poison { "NanBandGain", [] (BlockControls& c) { c.bands[2].gain = nan; } },
                       Poison { "HugeBandGain", [] (BlockControls& c) { c.bands[3].gain = 1.0e30f; } },
                       Poison { "NanBandFrequencyAndQ", [] (BlockControls& c) { c.bands[1].freq = nan; c.bands[1].q = nan; } },
                       Poison { "ZeroBandQ", [] (BlockControls& c) { c.bands[0].q = 0.0f; } },
                       Poison { "BandTypeOutOfRange", [] (BlockControls& c) { c.bands[4].type = -7; } },
                       Poison { "NanMixAndTrim", [] (BlockControls& c) { c.mix = nan; c.trimDb = nan; } }),
    [] (const ::testing::TestParamInfo<Poison>& param) { return std::string (param.param.name); });

//==============================================================================
bool isSubnormal (float v) { return std::fpclassify (v) == FP_SUBNORMAL; }

// Without the engine's flush-to-zero scope (a channel driven directly), values that decay toward zero must
// land on zero rather than sink into the subnormal range: the notch gains after a cut has gone, the harmonic
// weights after harmonics have gone, and the smoothed harmonicity.
TEST (DecayingState, NeverBecomesSubnormal)
{
    ResoChannel channel;
    EngineConfig config;
    config.fftSize = 2048;
    channel.prepare (rate, config);
    BlockControls controls;
    controls.depth = 0.8f;
    channel.setControls (controls);

    // a bright harmonic tone with a resonance, then a long stretch of plain low noise
    const int toneLength = (int) rate * 3, noiseLength = (int) rate * 40;
    std::vector<float> x ((size_t) (toneLength + noiseLength));
    for (int t = 0; t < toneLength; ++t)
        for (int h = 1; h <= 12; ++h)
            x[(size_t) t] += 0.05f / (float) h * (float) std::sin (2.0 * 3.14159265358979 * 220.0 * h * t / rate);
    addResonance (x, rate, 2500.0, 12.0, 8.0);
    const auto tail = pinkNoise (noiseLength, 4, 0.001f);
    std::copy (tail.begin(), tail.end(), x.begin() + toneLength);

    bool sawHarmonicity = false;
    std::vector<float> out (x.size());
    for (int done = 0; done < (int) x.size();)
    {
        const int piece = std::min ((int) x.size() - done, channel.hopSize() - channel.samplesSinceHop());
        channel.processSamples (x.data() + done, out.data() + done, piece, nullptr);
        if (channel.hopDue())
            channel.runHop();
        sawHarmonicity = sawHarmonicity || channel.harmonicity() > 0.1f;
        done += piece;
    }
    ASSERT_TRUE (sawHarmonicity) << "the tone should have counted as harmonic";

    const int bins = channel.binCount();
    for (int k = 0; k < bins; ++k)
    {
        ASSERT_FALSE (isSubnormal (channel.notches().current()[k])) << "notch gain, bin " << k;
        ASSERT_FALSE (isSubnormal (channel.spectralDetector().harmonicWeight()[k])) << "harmonic weight, bin " << k;
    }
    EXPECT_FALSE (isSubnormal (channel.harmonicity()));
}

//==============================================================================
// A host may call a stereo engine with no right channel for a while. When the right channel comes back it
// starts from silence, in step with the left: nothing it held from before the gap is played again.
TEST (StereoAfterMonoCalls, TheRightChannelRestartsFromSilenceInStep)
{
    ResoEngine engine;
    BlockControls controls;
    controls.depth = 0.0f;
    prepare (engine, 2, controls);

    const int before = 30000, gap = 7777, after = 20000;
    std::vector<float> left ((size_t) (before + gap + after)), right (left.size(), 0.0f);
    for (size_t t = 0; t < left.size(); ++t)
        left[t] = 0.1f * (float) std::sin (0.01 * (double) t);
    for (int t = 0; t < before; ++t)
        right[(size_t) t] = 0.5f * (float) std::sin (0.037 * t); // loud, then silent after the gap

    engine.process (left.data(), right.data(), before);
    for (int start = before; start < before + gap; start += 1000)
        engine.process (left.data() + start, nullptr, std::min (1000, before + gap - start));
    const int resume = before + gap;
    for (int start = resume; start < (int) left.size(); start += 700)
    {
        const int n = std::min (700, (int) left.size() - start);
        engine.process (left.data() + start, right.data() + start, n);
    }

    EXPECT_EQ (engine.channel (1).samplesSinceHop(), engine.channel (0).samplesSinceHop());
    float loudest = 0.0f;
    for (size_t t = (size_t) resume; t < right.size(); ++t)
        loudest = std::max (loudest, std::abs (right[t]));
    EXPECT_LT (loudest, 1.0e-6f) << "stale audio from before the gap";
}

} // namespace
