/*
 * Tests the per-frame notch mask and the band sensitivity curve through their public calls. A
 * fixture prepares a NotchMask at 2048 points and 48 kHz, with smoothing, ballistics and slew each
 * switchable, and builds it from PeakRecord lists made by peakAt. In these tests raw() holds this
 * frame's notches, current() the value after ballistics and slew, and combine() merges a band gain
 * curve into finalMask(). Parameterised suites check the notch shape and depth, attack and
 * release, the slew limit, the handling of out-of-range input, the strength ramp, and that
 * SensitivityCurve adds up its five bands and recomputes only when one changes. Every test
 * prepares before it builds.
 */
#include "engine/NotchMask.h"
#include "engine/SensitivityCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using reso::BlockControls;
using reso::EngineConfig;
using reso::NotchMask;
using reso::PeakRecord;
using reso::SensitivityCurve;

// 2048 points give 1025 bins from 0 Hz to Nyquist, 23.4375 Hz apart at 48 kHz.
constexpr int fftSize = 2048;
constexpr int bins = fftSize / 2 + 1;
constexpr double sampleRate = 48000.0;
// The frame period: 512 samples, a quarter of the transform. At 48 kHz that is 10.6667 ms, the
// figure the ballistics and slew expectations below use.
constexpr int period = 2 * fftSize / 8;

// Makes a detected peak at a fractional bin. bin is the nearest whole bin and freqHz follows from
// the bin spacing, so 300 gives 7031.25 Hz. The default 40 dB level lies above the point where
// every strength setting tried below has reached 1.
PeakRecord peakAt (float fracBin, float widthBins = 2.0f, float levelDb = 40.0f, float q = 50.0f)
{
    PeakRecord p;
    p.bin = (int) std::lround (fracBin);
    p.fracBin = fracBin;
    p.freqHz = (float) (fracBin * sampleRate / fftSize);
    p.levelDb = levelDb;
    p.widthBins = widthBins;
    p.q = q;
    return p;
}

// A mask whose current array equals this frame's notches (no smoothing, ballistics or slew) unless told.
class NotchMaskTest : public ::testing::Test
{
protected:
    // Re-preparing also starts the mask again from 0 dB, which the slew tests rely on. The period
    // passed sets how far ballistics and slew advance per build.
    void prepare (bool smoothing = false, bool ballistics = false, bool slew = false)
    {
        config.notchSmoothingOn = smoothing;
        config.notchBallisticsOn = ballistics;
        config.notchSlewOn = slew;
        mask.prepare (fftSize, sampleRate, config, period);
    }

    // Builds one frame from the listed peaks. With null amount and presence arrays the fallback
    // path is taken: full depth is 12 dB times depth^1.2, or 18 dB in hard mode. first and last
    // bound the bins that may be notched, by default 2 to 1022.
    void build (std::initializer_list<PeakRecord> peaks, const float* amount = nullptr, const float* presence = nullptr,
        int first = 2, int last = bins - 3)
    {
        const std::vector<PeakRecord> list (peaks);
        mask.build (list.data(), (int) list.size(), controls, first, last, amount, presence);
    }

    // The lowest value in raw(), i.e. the depth of the deepest notch this frame as a negative dB
    // figure.
    float deepest() const { return *std::min_element (mask.raw(), mask.raw() + bins); }

    // Exact comparison: a bin no notch touches must hold exactly 0 dB, not a tiny negative value.
    bool allZero (const float* values) const
    {
        return std::all_of (values, values + bins, [] (float v) { return v == 0.0f; });
    }

    EngineConfig config;
    BlockControls controls;
    NotchMask mask;
};

//==============================================================================
struct ShapeCase
{
    // Per case: the sharpness control, the peak width, the distance in bins at which the notch is
    // back at 0 dB, and the half width of its flat top. In the listed cases the flat top is half
    // the peak width, and at sharpness 0.5 the notch ends at twice the width.
    float sharpness, widthBins, halfWidth, flat;
};

class NotchShape : public NotchMaskTest, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P (NotchShape, RaisedCosineWithAFlatTop)
{
    const auto c = GetParam();
    prepare();
    controls.sharpness = c.sharpness;
    controls.depth = 1.0f; // full strength, fallback depth 12 dB
    build ({ peakAt (300.0f, c.widthBins) });

    const float* raw = mask.raw();
    ASSERT_FLOAT_EQ (raw[300], -12.0f);
    // Walks 50 bins either side of the centre. Inside the flat top a bin sits at full depth, and
    // at or beyond the half width it is exactly 0. In between it must lie strictly inside, climb
    // towards 0 moving outwards, and equal its mirror bin 600 - j.
    for (int j = 250; j <= 350; ++j)
    {
        const float d = std::abs ((float) j - 300.0f);
        if (d <= c.flat)
        {
            EXPECT_FLOAT_EQ (raw[j], -12.0f) << j;
        }
        else if (d >= c.halfWidth)
        {
            EXPECT_EQ (raw[j], 0.0f) << j;
        }
        else
        {
            EXPECT_GT (raw[j], -12.0f) << j;
            EXPECT_LT (raw[j], 0.0f) << j;
            EXPECT_GT (raw[j], raw[j > 300 ? j - 1 : j + 1]) << j; // rises away from the centre
            EXPECT_FLOAT_EQ (raw[j], raw[600 - j]) << j;           // symmetric
        }
    }
    // With smoothing, ballistics and slew off, the time-smoothed array equals this frame's notches
    // bin for bin.
    EXPECT_TRUE (std::equal (mask.current(), mask.current() + bins, raw));
}

// Sharpness 1 lets a 1-bin peak end at 3 bins, while sharpness 0 widens a 2-bin peak to 6 bins.
INSTANTIATE_TEST_SUITE_P (Widths, NotchShape,
    ::testing::Values (ShapeCase{ 0.5f, 2.0f, 4.0f, 1.0f }, ShapeCase{ 1.0f, 1.0f, 3.0f, 0.5f },
        ShapeCase{ 0.0f, 2.0f, 6.0f, 1.0f }, ShapeCase{ 0.5f, 6.0f, 12.0f, 3.0f },
        ShapeCase{ 0.75f, 10.0f, 15.0f, 5.0f }));

TEST_F (NotchMaskTest, FractionalPeakIsCentredBetweenBins)
{
    prepare();
    controls.depth = 1.0f;
    build ({ peakAt (200.5f) });
    const float* raw = mask.raw();
    // At 200.5 the notch is centred between bins 200 and 201, so bins pair up as 200 - d and 201 +
    // d. Bin 197 lies 3.5 bins from the centre, inside the 4-bin skirt; bin 196 lies 4.5 bins away
    // and stays at 0.
    for (int d = 0; d < 6; ++d)
        EXPECT_FLOAT_EQ (raw[200 - d], raw[201 + d]) << d;
    EXPECT_EQ (raw[196], 0.0f);
    EXPECT_LT (raw[197], 0.0f);
}

TEST_F (NotchMaskTest, ThreeTapSmoothingWidensTheSkirtButKeepsTheTop)
{
    prepare (true);
    controls.depth = 1.0f;
    // Without smoothing, the bin 3 from the centre sits at -12 x 0.25 = -3 dB and bin 304 at 0. A
    // 0.25 / 0.5 / 0.25 pass moves a quarter of the -3 dB into 304, giving -0.75. Bin 305 has only
    // 0 dB neighbours and stays at 0.
    build ({ peakAt (300.0f) });
    const float* raw = mask.raw();
    EXPECT_FLOAT_EQ (raw[300], -12.0f);
    EXPECT_FLOAT_EQ (raw[301], -12.0f);
    EXPECT_FLOAT_EQ (raw[304], 0.25f * -12.0f * 0.25f); // a quarter of the unsmoothed skirt at 3 bins
    EXPECT_EQ (raw[305], 0.0f);
}

TEST_F (NotchMaskTest, OverlappingNotchesKeepTheDeeperCut)
{
    prepare();
    controls.depth = 1.0f;
    // An 11.5 dB peak has strength 0.5 (see the Strength cases), so its notch is 6 dB deep. At 303
    // the first notch's skirt gives only -3 dB and the second notch's -6 dB wins. At 304 the first
    // notch has ended, while the second's flat top still covers the bin.
    build ({ peakAt (300.0f, 2.0f, 40.0f), peakAt (303.0f, 2.0f, 11.5f) }); // the second at half strength
    const float* raw = mask.raw();
    EXPECT_FLOAT_EQ (raw[300], -12.0f);
    EXPECT_FLOAT_EQ (raw[303], -6.0f);
    EXPECT_FLOAT_EQ (raw[304], -6.0f);
}

TEST_F (NotchMaskTest, PeaksWithoutDepthOrProtectedGetNoNotch)
{
    // Everything is switched on, so the full path is exercised. Each case below must leave raw()
    // with no notch at all.
    prepare (true, true, true);
    const std::vector<float> noAmount (bins, 0.0f), fullAmount (bins, 1.0f), presence (bins, 1.0f);

    // A protected peak is skipped even at full depth.
    auto held = peakAt (300.0f);
    held.isProtected = true;
    controls.depth = 1.0f;
    build ({ held });
    EXPECT_TRUE (allZero (mask.raw()));

    build ({ peakAt (300.0f) }, noAmount.data(), presence.data()); // band amount 0
    EXPECT_TRUE (allZero (mask.raw()));

    build ({ peakAt (300.0f, 2.0f, 6.0f) }, fullAmount.data(), presence.data()); // below threshold
    EXPECT_TRUE (allZero (mask.raw()));

    controls.depth = 0.0f; // fallback path at depth 0
    build ({ peakAt (300.0f) });
    EXPECT_TRUE (allZero (mask.raw()));
    // None of the earlier builds in this test drew anything, so the time-smoothed array must still
    // be flat too.
    EXPECT_TRUE (allZero (mask.current()));

    controls.depth = 0.02f; // fallback depth 0.02^1.2 x 12 = 0.109 dB: drawn
    build ({ peakAt (300.0f) });
    EXPECT_NEAR (deepest(), -0.1090f, 1e-3f);
}

//==============================================================================
struct DepthCase
{
    // Per case: presence and band amount fill every bin, q and levelDb describe the peak, and
    // depthDb is the expected notch depth as a positive dB figure.
    float presence, q, levelDb, amount, sharpness;
    bool hard;
    float depthDb;
};

class NotchDepth : public NotchMaskTest, public ::testing::WithParamInterface<DepthCase>
{
};

TEST_P (NotchDepth, ScalesWithAmountSharpnessModeAndPresence)
{
    const auto c = GetParam();
    prepare (true);
    controls.sharpness = c.sharpness;
    controls.hardMode = c.hard;
    const std::vector<float> amount (bins, c.amount), presence (bins, c.presence);
    // Passing amount and presence arrays takes the per-bin path instead of the 12 dB fallback.
    build ({ peakAt (300.0f, 2.0f, c.levelDb, c.q) }, amount.data(), presence.data());
    EXPECT_NEAR (-deepest(), c.depthDb, 1e-4f);
}

// Against the first case's 2 dB: full sharpness gives 12 dB, sharpness 0.25 halves it to 1 dB, and
// hard mode multiplies it by 1.5 to 3 dB. That is the same ratio as 18 against 12 dB on the
// fallback path. Without presence, q 5 gets nothing and q 30 at 30 dB gets 4 dB. Lowering the
// level or the q halves that, and presence 0.2 with both lowered gives 1.6 dB.
INSTANTIATE_TEST_SUITE_P (Cases, NotchDepth,
    ::testing::Values (DepthCase{ 1.0f, 5.0f, 30.0f, 0.5f, 0.5f, false, 2.0f },
        DepthCase{ 1.0f, 5.0f, 30.0f, 0.5f, 1.0f, false, 12.0f }, // six times deeper at full sharpness
        DepthCase{ 1.0f, 5.0f, 30.0f, 0.5f, 0.25f, false, 1.0f },
        DepthCase{ 1.0f, 5.0f, 30.0f, 0.5f, 0.5f, true, 3.0f },
        // no presence: only a sharp (high Q) and prominent peak gets a notch
        DepthCase{ 0.0f, 5.0f, 30.0f, 1.0f, 0.5f, false, 0.0f },
        DepthCase{ 0.0f, 30.0f, 30.0f, 1.0f, 0.5f, false, 4.0f },
        DepthCase{ 0.0f, 30.0f, 19.0f, 1.0f, 0.5f, false, 2.0f },
        DepthCase{ 0.0f, 18.0f, 30.0f, 1.0f, 0.5f, false, 2.0f },
        DepthCase{ 0.2f, 18.0f, 19.0f, 1.0f, 0.5f, false, 1.6f }));

TEST_F (NotchMaskTest, FallbackDepthFollowsTheDepthControl)
{
    prepare();
    controls.depth = 0.5f;
    build ({ peakAt (300.0f) });
    // 0.5^1.2 = 0.435, so the fallback depth is 5.22 dB, and 7.84 dB in hard mode.
    EXPECT_NEAR (deepest(), -12.0f * std::pow (0.5f, 1.2f), 1e-4f);
    controls.hardMode = true;
    build ({ peakAt (300.0f) });
    EXPECT_NEAR (deepest(), -18.0f * std::pow (0.5f, 1.2f), 1e-4f);
}

//==============================================================================
struct TimeCase
{
    // Scale factors for the attack and release controls, and the time constants in ms they must
    // produce.
    float attackScale, releaseScale;
    double attackMs, releaseMs;
};

class NotchTiming : public NotchMaskTest, public ::testing::WithParamInterface<TimeCase>
{
};

TEST_P (NotchTiming, TimeConstantsEqualTheAttackAndReleaseControls)
{
    const auto c = GetParam();
    prepare (false, true, false);
    controls.depth = 1.0f;
    controls.attackScale = c.attackScale;
    controls.releaseScale = c.releaseScale;

    build ({ peakAt (300.0f) });
    // One frame of a one-pole attack towards -12 dB leaves -12 (1 - e^(-T/tau)), with T the period
    // in ms. Solving gives tau = -T / ln(1 - value / -12).
    const double afterAttack = mask.current()[300];
    EXPECT_NEAR (-mask.periodMs() / std::log (1.0 - afterAttack / -12.0), c.attackMs, 1e-3 * c.attackMs);

    // An empty frame starts the release. The bin decays as afterAttack x e^(-T/tau), so tau = -T /
    // ln(afterRelease / afterAttack).
    build ({});
    const double afterRelease = mask.current()[300];
    EXPECT_NEAR (-mask.periodMs() / std::log (afterRelease / afterAttack), c.releaseMs, 1e-3 * c.releaseMs);
}

// Unit scales give a 40 ms attack and a 220 ms release. Each scale multiplies its own time
// constant, e.g. 0.25 and 0.5 give 10 and 110 ms.
INSTANTIATE_TEST_SUITE_P (Controls, NotchTiming,
    ::testing::Values (TimeCase{ 1.0f, 1.0f, 40.0, 220.0 }, TimeCase{ 2.0f, 1.0f, 80.0, 220.0 },
        TimeCase{ 1.0f, 2.0f, 40.0, 440.0 }, TimeCase{ 0.25f, 0.5f, 10.0, 110.0 }));

struct SlewCase
{
    // The rate, the transform size, and the dB per frame expected at 0.3 dB per ms with a period
    // of a quarter of the transform.
    double sampleRate;
    int fftSize;
    float dbPerFrame;
};

class NotchSlew : public ::testing::TestWithParam<SlewCase>
{
};

TEST_P (NotchSlew, LimitsTheChangePerFrameTo0Point3DbPerMs)
{
    const auto c = GetParam();
    EngineConfig config;
    config.notchBallisticsOn = false;
    config.notchSmoothingOn = false;
    NotchMask mask;
    // Built outside the fixture so that rate and size can vary. Slew is left at EngineConfig's
    // default, which these expectations require to be on.
    mask.prepare (c.fftSize, c.sampleRate, config, 2 * c.fftSize / 8);
    // 0.3 dB/ms times the period. 512 samples at 48 kHz is 10.667 ms, giving 3.2 dB. 256 samples
    // at 44.1 kHz gives 1.74 dB, and 1024 samples at 96 kHz again gives 3.2 dB.
    EXPECT_NEAR (mask.slewPerFrame(), c.dbPerFrame, 1e-4f);

    BlockControls controls;
    controls.depth = 1.0f;
    const PeakRecord peak = peakAt (100.0f);
    // Enough frames to reach -12 dB. At 3.2 dB per frame ceil(3.75) = 4, tracing -3.2, -6.4 and
    // -9.6, and then -12 where the target stops the descent.
    const int steps = (int) std::ceil (12.0f / c.dbPerFrame);
    for (int f = 1; f <= steps; ++f)
    {
        mask.build (&peak, 1, controls, 2, c.fftSize / 2 - 2, nullptr, nullptr);
        ASSERT_NEAR (mask.current()[100], std::max (-12.0f, -c.dbPerFrame * f), 1e-4f) << f;
    }
    // An empty frame moves the bin back by one slew step, from -12 to -8.8 dB at 3.2 dB per frame.
    mask.build (nullptr, 0, controls, 2, c.fftSize / 2 - 2, nullptr, nullptr);
    EXPECT_NEAR (mask.current()[100], -12.0f + c.dbPerFrame, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P (Rates, NotchSlew,
    ::testing::Values (SlewCase{ 48000.0, 2048, 3.2f }, SlewCase{ 44100.0, 1024, 0.3f * 256000.0f / 44100.0f },
        SlewCase{ 96000.0, 4096, 3.2f }));

TEST_F (NotchMaskTest, SlewAlsoLimitsTheBallistics)
{
    prepare (false, true, true);
    controls.depth = 1.0f;
    build ({ peakAt (300.0f) }); // 12 dB step: the 40 ms attack moves 2.8 dB, below the slew limit
    EXPECT_NEAR (mask.current()[300], -12.0f * (1.0f - std::exp (-10.6667f / 40.0f)), 1e-3f);

    // Re-preparing returns to 0 dB, so this step is again the first frame.
    prepare (false, true, true);
    controls.hardMode = true;
    build ({ peakAt (300.0f) }); // 18 dB step: the attack would move 4.2 dB, the slew allows 3.2
    EXPECT_NEAR (mask.current()[300], -3.2f, 1e-4f);
}

//==============================================================================
TEST_F (NotchMaskTest, IndicesStayInsideTheBinRangeWhateverTheCallerPasses)
{
    prepare (true, true, true);
    controls.depth = 1.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto broken = peakAt (400.0f, nan);
    // Peaks at both edges, far outside the range and at NaN, plus a peak with NaN width, with a
    // bin range reaching 50 bins past each end. The expectations require every value to stay
    // finite and at or below 0 dB, the edge peaks to be notched almost fully, and the NaN-width
    // peak at 400 to draw nothing.
    build ({ peakAt (0.0f), peakAt ((float) bins - 1.0f), peakAt (-1e9f), peakAt (1e9f), peakAt (nan), broken },
        nullptr, nullptr, -50, bins + 50);

    for (int j = 0; j < bins; ++j)
    {
        ASSERT_TRUE (std::isfinite (mask.raw()[j])) << j;
        ASSERT_LE (mask.current()[j], 0.0f) << j;
    }
    EXPECT_LT (mask.raw()[0], -11.0f);
    EXPECT_LT (mask.raw()[bins - 1], -11.0f);
    EXPECT_EQ (mask.raw()[400], 0.0f);

    // Combining over a range past both ends must still yield a valid final mask.
    mask.combine (mask.current(), -50, bins + 50);
    EXPECT_TRUE (mask.finalValid());
}

TEST_F (NotchMaskTest, NotchesStayInsideTheGivenBinRange)
{
    prepare (true, true, true);
    controls.depth = 1.0f;
    // A 4-bin-wide peak would reach past both sides of bins 100 to 102. Even with smoothing on,
    // nothing may land outside that range.
    build ({ peakAt (100.0f, 4.0f) }, nullptr, nullptr, 100, 102);
    for (int j = 0; j < bins; ++j)
    {
        if (j >= 100 && j <= 102)
        {
            EXPECT_LT (mask.raw()[j], 0.0f) << j;
        }
        else
        {
            EXPECT_EQ (mask.raw()[j], 0.0f) << j;
        }
    }
}

//==============================================================================
TEST_F (NotchMaskTest, CombineTakesTheDeeperOfNotchAndBandGainInsideTheRange)
{
    prepare();
    controls.depth = 1.0f;
    build ({ peakAt (300.0f) });
    // Until combine runs, curve() returns the time-smoothed array itself (the same pointer).
    EXPECT_FALSE (mask.finalValid());
    EXPECT_EQ (mask.curve(), mask.current());

    const std::vector<float> band (bins, -5.0f);
    // Inside 250..350 each bin takes the lower of notch and band gain, e.g. min(-12, -5) = -12 at
    // 300 and -5 where there is no notch. Outside the range the notch value passes through
    // unchanged.
    mask.combine (band.data(), 250, 350);
    ASSERT_TRUE (mask.finalValid());
    EXPECT_EQ (mask.curve(), mask.finalMask());
    for (int j = 0; j < bins; ++j)
    {
        const float expected = j >= 250 && j <= 350 ? std::min (mask.current()[j], -5.0f) : mask.current()[j];
        ASSERT_EQ (mask.finalMask()[j], expected) << j;
    }

    NotchMask copy;
    copy.prepare (fftSize, sampleRate, config, period);
    // copyFrom carries over the combined curve, the raw notches and the valid flag into a mask
    // prepared at the same size.
    copy.copyFrom (mask);
    EXPECT_TRUE (copy.finalValid());
    EXPECT_TRUE (std::equal (copy.curve(), copy.curve() + bins, mask.curve()));
    EXPECT_TRUE (std::equal (copy.raw(), copy.raw() + bins, mask.raw()));

    build ({}); // a new build invalidates the combination
    EXPECT_FALSE (mask.finalValid());
    EXPECT_EQ (mask.curve(), mask.current());
}

TEST_F (NotchMaskTest, ResetClearsTheMaskAndItsCombination)
{
    prepare (true, true, true);
    controls.depth = 1.0f;
    // Five frames with ballistics leave state in every array before the reset.
    for (int f = 0; f < 5; ++f)
        build ({ peakAt (300.0f) });
    const std::vector<float> band (bins, -5.0f);
    mask.combine (band.data(), 2, bins - 3);
    mask.reset();
    EXPECT_FALSE (mask.finalValid());
    EXPECT_TRUE (allZero (mask.raw()));
    EXPECT_TRUE (allZero (mask.current()));
    EXPECT_TRUE (allZero (mask.finalMask()));
}

//==============================================================================
struct StrengthCase
{
    // Peak level, the three controls strength reads, and the expected strength from 0 to 1.
    float levelDb, sharpness, selectivity;
    bool hard;
    float strength;
};

class Strength : public ::testing::TestWithParam<StrengthCase>
{
};

TEST_P (Strength, RampsFromTheThresholdToFullStrength)
{
    const auto c = GetParam();
    BlockControls controls;
    controls.sharpness = c.sharpness;
    controls.selectivity = c.selectivity;
    controls.hardMode = c.hard;
    // strength is called without a mask object; it uses only the level, the controls and the
    // config passed.
    EXPECT_NEAR (NotchMask::strength (c.levelDb, controls, EngineConfig()), c.strength, 1e-5f);
}

// Threshold 6.5 dB at selectivity 0.5, 9.5 dB at 1; the ramp runs from 4 dB (2.5 dB in HARD) to 6 dB above it.
INSTANTIATE_TEST_SUITE_P (Levels, Strength,
    ::testing::Values (StrengthCase{ -20.0f, 0.5f, 0.5f, false, 0.0f }, StrengthCase{ 10.5f, 0.5f, 0.5f, false, 0.0f },
        StrengthCase{ 11.5f, 0.5f, 0.5f, false, 0.5f }, StrengthCase{ 12.5f, 0.5f, 0.5f, false, 1.0f },
        StrengthCase{ 60.0f, 0.5f, 0.5f, false, 1.0f }, StrengthCase{ 8.5f, 0.5f, 0.5f, true, 0.0f },
        StrengthCase{ 10.75f, 0.5f, 0.5f, true, 0.5f }, StrengthCase{ 12.5f, 0.5f, 0.5f, true, 1.0f },
        StrengthCase{ 11.5f, 0.5f, 1.0f, false, 0.0f }, StrengthCase{ 14.5f, 0.5f, 1.0f, false, 0.5f },
        // sharpness 0: a 12 dB knee reaches past the ramp start and lifts the strength a little
        StrengthCase{ 11.5f, 0.0f, 0.5f, false, 0.531231f }));

TEST (NotchStrength, NeverDecreasesWithLevelAndStaysWithinZeroToOne)
{
    for (const bool hard : { false, true })
        for (const float sharpness : { 0.0f, 0.3f, 0.5f, 1.0f })
            for (const float selectivity : { 0.0f, 0.5f, 1.0f })
            {
                BlockControls controls;
                controls.hardMode = hard;
                controls.sharpness = sharpness;
                controls.selectivity = selectivity;
                // previous begins at 0, so the first level is only checked to be non-negative.
                float previous = 0.0f;
                // Steps of 0.05 dB up to 40 dB. The final value must be exactly 1, so every
                // combination reaches full strength below 40 dB.
                for (float level = -10.0f; level < 40.0f; level += 0.05f)
                {
                    const float s = NotchMask::strength (level, controls, EngineConfig());
                    ASSERT_GE (s, previous) << level;
                    ASSERT_LE (s, 1.0f);
                    previous = s;
                }
                EXPECT_EQ (previous, 1.0f);
            }
}

TEST (NotchStrength, LinearRampWhenTheStartIsZero)
{
    EngineConfig config;
    config.strengthStartDb = 0.0f;
    BlockControls controls;
    controls.sharpness = 1.0f; // 2 dB knee
    // With the ramp start at 0, the ramp runs from the 6.5 dB threshold to 6 dB above it. So 3 dB
    // above gives 0.5, 9 dB above gives 1, and 1 dB below the threshold gives 0.
    EXPECT_NEAR (NotchMask::strength (6.5f + 3.0f, controls, config), 0.5f, 1e-6f);
    EXPECT_EQ (NotchMask::strength (6.5f + 9.0f, controls, config), 1.0f);
    EXPECT_EQ (NotchMask::strength (6.5f - 1.0f, controls, config), 0.0f);
}

//==============================================================================
class SensitivityCurveTest : public ::testing::Test
{
protected:
    // Each test starts from a fresh curve at 2048 points and 48 kHz.
    void SetUp() override { curve.prepare (fftSize, sampleRate); }

    // Reads the bin nearest a frequency: 1000 Hz is 42.67 bins, so bin 43.
    float at (double hz) const { return curve.values()[(int) std::lround (hz * fftSize / sampleRate)]; }

    SensitivityCurve curve;
    BlockControls controls; // five bands at 0 dB
};

TEST_F (SensitivityCurveTest, InactiveAndZeroWhileEveryGainIsZero)
{
    // With all five bands at 0 dB the curve reports itself inactive.
    curve.update (controls.bands);
    EXPECT_FALSE (curve.active());

    controls.bands[2].gain = 6.0f;
    curve.update (controls.bands);
    EXPECT_TRUE (curve.active());

    controls.bands[2].gain = 0.0f;
    curve.update (controls.bands);
    EXPECT_FALSE (curve.active());
    // Going back to all-zero gains must clear every bin as well, not only the flag.
    for (int k = 0; k < bins; ++k)
        ASSERT_EQ (curve.values()[k], 0.0f) << k;
}

struct BandCase
{
    // type selects the band's shape. probeHz, expectedDb and toleranceDb say where the curve is
    // read and what it must show there.
    int type;
    float freq, gain, q;
    double probeHz, expectedDb, toleranceDb;
};

class BandResponse : public SensitivityCurveTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P (BandResponse, ReachesItsGainWhereTheBandActs)
{
    const auto c = GetParam();
    // Only band 1 changes and the others stay at 0 dB, so the curve is that band's response alone.
    controls.bands[1] = { c.type, c.freq, c.gain, c.q };
    curve.update (controls.bands);
    ASSERT_TRUE (curve.active());
    EXPECT_NEAR (at (c.probeHz), c.expectedDb, c.toleranceDb);
}

// In these cases type 0 reaches its gain at its own frequency and returns to 0 dB far from it.
// Type 1 reaches its gain at low frequencies (23.4375 Hz is bin 1), with half of it at its
// frequency. Type 2 reaches its gain at high frequencies.
INSTANTIATE_TEST_SUITE_P (Bands, BandResponse,
    ::testing::Values (BandCase{ 0, 1000.0f, 6.0f, 1.0f, 1000.0, 6.0, 0.01 },
        BandCase{ 0, 1000.0f, 6.0f, 1.0f, 100.0, 0.0, 0.1 }, BandCase{ 0, 1000.0f, 6.0f, 1.0f, 12000.0, 0.0, 0.1 },
        BandCase{ 0, 4000.0f, -12.0f, 4.0f, 4000.0, -12.0, 0.1 },
        BandCase{ 0, 4000.0f, -12.0f, 4.0f, 1000.0, 0.0, 0.1 }, BandCase{ 1, 100.0f, 6.0f, 0.71f, 23.4375, 6.0, 0.3 },
        BandCase{ 1, 100.0f, 6.0f, 0.71f, 100.0, 3.0, 0.5 }, BandCase{ 1, 100.0f, 6.0f, 0.71f, 5000.0, 0.0, 0.01 },
        BandCase{ 2, 5000.0f, -6.0f, 0.71f, 20000.0, -6.0, 0.3 },
        BandCase{ 2, 5000.0f, -6.0f, 0.71f, 200.0, 0.0, 0.01 }));

struct BandSet
{
    // Used for gtest failure output and for the instantiated test names.
    const char* name;
    double rate;
    int fftSize;
    std::array<reso::BandControl, 5> bands;
};

// Makes gtest print the set's name instead of its bytes.
void PrintTo (const BandSet& set, std::ostream* os) { *os << set.name; }

class BandsAddUp : public ::testing::TestWithParam<BandSet>
{
};

// The curve is the sum of the bands' responses (each evaluated on its own, in double) at every bin, to within
// a millionth of a dB: also next to 0 Hz under narrow low bands and next to Nyquist under high ones, where
// the responses are differences of nearly equal terms.
TEST_P (BandsAddUp, ToTheBandsResponsesAtEveryBin)
{
    const auto& set = GetParam();
    SensitivityCurve curve;
    curve.prepare (set.fftSize, set.rate);
    BlockControls controls;
    // Copies the five bands into the controls' band array, which update reads.
    std::copy (set.bands.begin(), set.bands.end(), controls.bands);
    curve.update (controls.bands);
    ASSERT_TRUE (curve.active());

    for (int k = 0; k < curve.binCount(); ++k)
    {
        // Bin 0 lies at 0 Hz; the reference there is taken at 1 Hz, so the curve's first bin must
        // match the response at 1 Hz.
        const double hz = std::max (k * set.rate / set.fftSize, 1.0);
        double sum = 0.0;
        for (const auto& band : controls.bands)
            sum += SensitivityCurve::response (band, hz, set.rate);
        ASSERT_NEAR (curve.values()[k], sum, 1e-6) << "bin " << k;
    }
}

// Four band sets; the lambda turns each set's name into the test name suffix.
INSTANTIATE_TEST_SUITE_P (
    Sets, BandsAddUp,
    ::testing::Values (
        BandSet { "shelves_and_a_bell", 48000.0, 2048,
                  { { { 1, 80.0f, 4.0f, 0.71f }, { 0, 250.0f, 0.0f, 1.0f }, { 0, 1000.0f, -3.0f, 2.0f },
                      { 0, 4000.0f, 0.0f, 1.0f }, { 2, 9000.0f, 5.0f, 0.71f } } } },
        BandSet { "narrow_low_bands_at_96k", 96000.0, 4096,
                  { { { 1, 21.0f, 3.3f, 5.8f }, { 0, 20.2f, -10.0f, 6.9f }, { 0, 28.5f, -7.5f, 4.8f },
                      { 1, 23.4f, 1.9f, 1.0f }, { 2, 2301.5f, -5.4f, 0.59f } } } },
        BandSet { "high_bands_at_44k1", 44100.0, 1024,
                  { { { 0, 20000.0f, 12.0f, 8.0f }, { 2, 19000.0f, -12.0f, 0.3f }, { 0, 15000.0f, -9.0f, 8.0f },
                      { 0, 21000.0f, 7.0f, 3.0f }, { 1, 40.0f, 12.0f, 0.3f } } } },
        BandSet { "every_band_at_full_gain", 48000.0, 4096,
                  { { { 1, 63.0f, 12.0f, 0.71f }, { 0, 250.0f, -12.0f, 8.0f }, { 0, 1000.0f, 12.0f, 0.3f },
                      { 0, 4000.0f, -12.0f, 8.0f }, { 2, 11000.0f, 12.0f, 0.71f } } } }),
    [] (const ::testing::TestParamInfo<BandSet>& param) { return std::string (param.param.name); });

TEST_F (SensitivityCurveTest, RecomputesOnlyWhenABandChanges)
{
    controls.bands[3].gain = 3.0f;
    curve.update (controls.bands);
    curve.update (controls.bands);
    curve.update (controls.bands);
    // Three updates with unchanged bands compute the curve once.
    EXPECT_EQ (curve.computations(), 1);

    controls.bands[0].q = 1.2f; // a change in a band at 0 dB still counts as a change
    curve.update (controls.bands);
    EXPECT_EQ (curve.computations(), 2);

    controls.bands[3].type = 2;
    curve.update (controls.bands);
    curve.update (controls.bands);
    EXPECT_EQ (curve.computations(), 3);

    curve.prepare (1024, sampleRate); // prepare invalidates the cache
    curve.update (controls.bands);
    // The counter restarts with prepare, so the first update afterwards counts as 1.
    EXPECT_EQ (curve.computations(), 1);
    EXPECT_TRUE (curve.active());
}

TEST_F (SensitivityCurveTest, ExtremeBandsGiveAFiniteCurve)
{
    controls.bands[0] = { 0, 30000.0f, 18.0f, 0.0f };  // above Nyquist, no bandwidth
    controls.bands[1] = { 1, -5.0f, -18.0f, 40.0f };   // below 0 Hz
    controls.bands[2] = { 2, 23990.0f, 18.0f, 0.71f }; // at Nyquist
    controls.bands[3] = { 7, 1000.0f, 6.0f, 1.0f };    // unknown type
    curve.update (controls.bands);
    // Every bin must be finite, whatever the frequency, bandwidth or type.
    for (int k = 0; k < bins; ++k)
        ASSERT_TRUE (std::isfinite (curve.values()[k])) << k;
}

} // namespace
