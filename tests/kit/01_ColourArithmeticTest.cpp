#include "kit/Layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <iterator>
#include <random>
#include <vector>

namespace
{
using namespace tesmar::ui;

struct MixCase
{
    int a, b;
    float t;
    int expected;
};

class MixRgb : public ::testing::TestWithParam<MixCase>
{
};

TEST_P (MixRgb, MovesEachChannelAndRoundsHalvesToEven)
{
    const auto c = GetParam();
    EXPECT_EQ (mixRgb (c.a, c.b, c.t), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, MixRgb,
    ::testing::Values (MixCase { 0x102030, 0xFFFFFF, 0.0f, 0x102030 },  // t = 0 gives a
        MixCase { 0x102030, 0xFFFFFF, -3.0f, 0x102030 },                   // below 0 too
        MixCase { 0x102030, 0x405060, 1.0f, 0x405060 },                    // t = 1 gives b
        MixCase { 0x102030, 0x405060, 7.5f, 0x405060 },                    // beyond 1 is 1
        MixCase { 0x000000, 0x050301, 0.5f, 0x020200 },                    // 2.5 -> 2, 1.5 -> 2, 0.5 -> 0
        MixCase { 0xFF0000, 0x00FF00, 0.25f, 0xBF4000 },                   // 191.25, 63.75
        MixCase { 0x0A0A0A, 0x000000, 0.5f, 0x050505 }));                  // towards darker

struct DimCase
{
    int in, expected;
};

class DimRgb : public ::testing::TestWithParam<DimCase>
{
};

TEST_P (DimRgb, ScalesEachChannelBy087)
{
    EXPECT_EQ (dimRgb (GetParam().in), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, DimRgb,
    ::testing::Values (DimCase { 0xFFFFFF, 0xDEDEDE }, // 221.85 -> 222
        DimCase { 0x000000, 0x000000 }, DimCase { 0x640A01, 0x570901 })); // 87, 8.7 -> 9, 0.87 -> 1

struct StepCase
{
    int a, b;
    float maxStep;
    int expected;
};

class StepRgb : public ::testing::TestWithParam<StepCase>
{
};

TEST_P (StepRgb, LargestChannelMovesAtMostMaxStep)
{
    const auto c = GetParam();
    EXPECT_EQ (stepRgb (c.a, c.b, c.maxStep), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, StepRgb,
    ::testing::Values (StepCase { 0x000000, 0x0A1400, 5.0f, 0x020500 }, // t = 0.25; 2.5 rounds to even 2
        StepCase { 0x000000, 0x0A1400, 100.0f, 0x0A1400 },                 // a large step arrives
        StepCase { 0x123456, 0x123456, 4.0f, 0x123456 },                   // no difference: stays
        StepCase { 0xFF0000, 0x000000, 51.0f, 0xCC0000 }));                // 255 down by 51

struct RoundCase
{
    float in, expected;
};

class Hundredths : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P (Hundredths, RoundsHalvesAwayFromZero)
{
    EXPECT_FLOAT_EQ (roundToHundredths (GetParam().in), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, Hundredths,
    ::testing::Values (RoundCase { 12.345f, 12.35f }, RoundCase { -0.005f, -0.01f }, RoundCase { 0.004f, 0.0f },
        RoundCase { -12.345f, -12.35f }, RoundCase { 699.994f, 699.99f }, RoundCase { 1000.0f, 1000.0f },
        RoundCase { 0.125f, 0.13f }, RoundCase { 3.14159f, 3.14f }));

// The rounding as the library's floor and round give it, halves within the float's precision counted as halves.
float hundredthsByLibrary (float value)
{
    const double scaled = (double) value * 100.0, magnitude = std::abs (scaled), whole = std::floor (magnitude);
    double rounded = std::round (magnitude);
    if (std::abs (magnitude - whole - 0.5) <= magnitude * (double) FLT_EPSILON + 1.0e-9)
        rounded = whole + 1.0;
    return (float) (std::copysign (rounded, scaled) / 100.0);
}

std::uint32_t bits (float v)
{
    std::uint32_t b = 0;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

// Every point of every path is rounded, so the rounding has its own arithmetic; it must agree bit for bit with the
// library's, over the coordinates a scene holds and beyond.
TEST (Hundredths, AgreesWithTheLibrarysRoundingBitForBit)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> coordinate (-3000.0f, 3000.0f);
    std::uniform_int_distribution<int> hundredths (-300000, 300000);
    for (int i = 0; i < 200000; ++i)
    {
        const float a = coordinate (random);
        const float half = ((float) hundredths (random) + 0.5f) / 100.0f; // at or next to a half
        for (float v : { a, half, std::nextafter (half, 0.0f), std::nextafter (half, 1.0e9f) })
            ASSERT_EQ (bits (roundToHundredths (v)), bits (hundredthsByLibrary (v))) << v;
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : { 0.0f, -0.0f, 4.0e13f, -4.0e13f, 1.0e30f, FLT_MAX, -FLT_MAX, FLT_MIN, inf, -inf })
        EXPECT_EQ (bits (roundToHundredths (v)), bits (hundredthsByLibrary (v))) << v;
    EXPECT_TRUE (std::isnan (roundToHundredths (std::numeric_limits<float>::quiet_NaN())));
}

// The scene's points are rounded many at a time, two in a register: each must come out as the one-value rounding
// gives it, with values out of the register's range (huge, infinite, not a number) beside ordinary ones, an odd
// count, and the output over the input.
TEST (Hundredths, ManyAtOnceAgreeWithOneAtATime)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> coordinate (-3000.0f, 3000.0f);
    std::uniform_int_distribution<int> hundredths (-300000, 300000), pick (0, 15);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float odd[] = { 4.0e13f, -4.0e13f, 1.0e30f, FLT_MAX, -FLT_MAX, inf, -inf, nan, -0.0f, 0.0f, FLT_MIN };
    std::vector<float> values;
    for (int i = 0; i < 300001; ++i)
    {
        const int kind = pick (random);
        const float half = ((float) hundredths (random) + 0.5f) / 100.0f;
        values.push_back (kind == 0   ? odd[(size_t) i % std::size (odd)]
                          : kind < 4  ? half
                          : kind < 6  ? std::nextafter (half, (float) kind * 1.0e9f - 5.0e9f)
                                      : coordinate (random));
    }
    std::vector<float> out (values.size());
    roundToHundredths (values.data(), out.data(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ (bits (out[i]), bits (roundToHundredths (values[i]))) << values[i] << " at " << i;

    auto inPlace = values;
    roundToHundredths (inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_TRUE (std::equal (inPlace.begin(), inPlace.end(), out.begin(), out.end(),
                             [] (float a, float b) { return bits (a) == bits (b); }));
}

} // namespace
