/*
 * Tests the approximations in reso::fastmath against the standard library, computed in double. The
 * dB conversions are swept over wide ranges and must stay within 0.001 dB. exp and exp2 are
 * checked for clamping on huge, tiny and NaN inputs. exp and softPlus have ulp bounds,
 * raisedCosine an absolute bound, and the precise double functions a relative bound.
 */
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// Levels from far below the spectrum floor to far above full scale, in small steps.
TEST (FastMath, PowerToDbMatchesExactWithinAThousandthOfADecibel)
{
    double worst = 0.0;
    for (double db = -200.0; db <= 200.0; db += 0.0137)
    {
        // The exact value is taken from the float-rounded power, so only powerToDb's own error is
        // measured, not the rounding of the input.
        const float power = (float) std::pow (10.0, db / 10.0);
        const double exact = 10.0 * std::log10 ((double) power);
        worst = std::max (worst, std::abs ((double) reso::fastmath::powerToDb (power) - exact));
    }
    EXPECT_LT (worst, 0.001);
}

TEST (FastMath, DbToPowerMatchesExactWithinAThousandthOfADecibel)
{
    double worst = 0.0;
    for (double db = -300.0; db <= 300.0; db += 0.0113)
    {
        const float power = reso::fastmath::dbToPower ((float) db);
        // A zero power would give an infinite log below and make the worst error meaningless.
        ASSERT_GT (power, 0.0f) << db;
        worst = std::max (worst, std::abs (10.0 * std::log10 ((double) power) - db));
    }
    EXPECT_LT (worst, 0.001);
}

TEST (FastMath, Exp2ClampsItsExponent)
{
    EXPECT_EQ (reso::fastmath::exp2 (-126.5f), 0.0f);
    EXPECT_EQ (reso::fastmath::exp2 (-1000.0f), 0.0f);
    EXPECT_EQ (reso::fastmath::exp2 (std::nanf ("")), 0.0f);
    EXPECT_FLOAT_EQ (reso::fastmath::exp2 (500.0f), std::ldexp (1.0f, 126));
    EXPECT_FLOAT_EQ (reso::fastmath::exp2 (-126.0f), std::ldexp (1.0f, -126));
    EXPECT_FLOAT_EQ (reso::fastmath::exp2 (3.0f), 8.0f);
    EXPECT_FLOAT_EQ (reso::fastmath::exp2 (-3.0f), 0.125f);
}

TEST (FastMath, LogOfNonPositiveIsFiniteAndVeryLow)
{
    for (float x : { 0.0f, -1.0f, std::nanf ("") })
    {
        const float db = reso::fastmath::powerToDb (x);
        EXPECT_TRUE (std::isfinite (db));
        EXPECT_LT (db, -370.0f);
    }
}

// Distance in units in the last place of the float nearest to the exact value.
double floatUlps (double value, double exact)
{
    const float nearest = (float) exact;
    // The ulp is the gap from |nearest| to the next float up; for exact = 1.0 it is 2^-23 ≈
    // 1.19e-7, so an error of 2.4e-7 counts as about 2 ulps.
    const double ulp = (double) std::nextafter (std::abs (nearest), INFINITY) - std::abs (nearest);
    return std::abs (value - exact) / ulp;
}

TEST (FastMath, ExpIsWithinTwoUlps)
{
    double worst = 0.0;
    // The sweep stays between about exp(-87.3) ≈ 1.2e-38 and exp(87) ≈ 6e37, inside the normal
    // float range.
    for (double x = -87.3; x < 87.0; x += 0.000731)
        worst = std::max (worst, floatUlps (reso::fastmath::exp ((float) x), std::exp ((double) (float) x)));
    EXPECT_LT (worst, 2.0);
    EXPECT_EQ (reso::fastmath::exp (-88.0f), 0.0f);
    EXPECT_EQ (reso::fastmath::exp (-1.0e30f), 0.0f);
    EXPECT_EQ (reso::fastmath::exp (std::nanf ("")), 0.0f);
    EXPECT_TRUE (std::isfinite (reso::fastmath::exp (1.0e30f)));
}

TEST (FastMath, SoftPlusIsWithinFiveUlps)
{
    double worst = 0.0;
    for (double x = -80.0; x < 80.0; x += 0.000613)
    {
        const double exact = std::log1p (std::exp ((double) (float) x));
        worst = std::max (worst, floatUlps (reso::fastmath::softPlus ((float) x), exact));
    }
    EXPECT_LT (worst, 5.0);
}

TEST (FastMath, RaisedCosineIsWithinTwoTenMillionths)
{
    double worst = 0.0;
    for (double t = 0.0; t <= 1.0; t += 1.0e-5)
    {
        // An absolute bound is used because the value falls to 0 at t = 1.
        const double exact = (1.0 + std::cos (3.14159265358979323846 * (double) (float) t)) / 2.0;
        worst = std::max (worst, std::abs (reso::fastmath::raisedCosine ((float) t) - exact));
    }
    EXPECT_LT (worst, 2.0e-7);
}

// The double-precision pair, over the whole exponent range.
TEST (FastMath, PreciseLnAndExp2AreWithinAFewDoubleUlps)
{
    double worstLn = 0.0, worstExp = 0.0;
    for (double x = -1000.0; x < 1000.0; x += 0.0917)
    {
        const double v = std::exp2 (x);
        // Relative error; the 1e-300 floor avoids dividing by zero where v = 1 and log(v) = 0.
        worstLn = std::max (worstLn, std::abs (reso::fastmath::lnPrecise (v) - std::log (v)) / std::max (std::abs (std::log (v)), 1e-300));
        worstExp = std::max (worstExp, std::abs (reso::fastmath::exp2Precise (x) - v) / v);
    }
    // A finer sweep near 1, where log(v) is small; it skips an exact 1.0, whose log is 0.
    for (double v = 0.5; v < 2.0; v += 1.0e-4)
        if (v != 1.0)
            worstLn = std::max (worstLn, std::abs (reso::fastmath::lnPrecise (v) - std::log (v)) / std::abs (std::log (v)));
    EXPECT_LT (worstLn, 1.0e-15);
    EXPECT_LT (worstExp, 1.0e-15);
}

} // namespace
