#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace reso::fastmath
{

// Every function here is branch-free (selects instead of jumps), so that a loop calling it vectorises.

// Natural logarithm from the mantissa/exponent split and a short odd series in g = (m - 1) / (m + 1)
// with m folded into [sqrt(1/2), sqrt(2)]. Within 3 float ulps of the exact value for any positive normal
// float (below 0.001 dB as a level).
inline float ln (float x) noexcept
{
    x = x > 1.17549435e-38f ? x : 1.17549435e-38f; // non-positive, NaN or subnormal: the smallest normal
    x = x > 3.40282347e+38f ? 3.40282347e+38f : x;

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int e = (int) ((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u; // mantissa in [1, 2)
    float m;
    std::memcpy (&m, &bits, sizeof m);

    const bool high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    e = high ? e + 1 : e;

    const float g = (m - 1.0f) / (m + 1.0f);
    const float g2 = g * g;
    const float series = 1.0f + g2 * (1.0f / 3.0f + g2 * (1.0f / 5.0f + g2 * (1.0f / 7.0f)));
    return 2.0f * g * series + (float) e * 0.69314718f;
}

// std::min, std::max and std::clamp for floats, by value: the same comparisons (and so the same result for
// NaN and signed zeros), but a loop using them stays free of branches.
inline float minOf (float a, float b) noexcept { return b < a ? b : a; }
inline float maxOf (float a, float b) noexcept { return a < b ? b : a; }
inline float clampTo (float v, float lo, float hi) noexcept { return v < lo ? lo : (hi < v ? hi : v); }
inline double minOf (double a, double b) noexcept { return b < a ? b : a; }
inline double maxOf (double a, double b) noexcept { return a < b ? b : a; }

// A value decaying toward 0 lands on 0 once it is this small, instead of sinking into the subnormal range
// (slow on most processors, and otherwise only kept out by the flush-to-zero mode).
inline float snapToZero (float x, float threshold) noexcept { return std::abs (x) < threshold ? 0.0f : x; }

// 10 * log10(x) through the fast logarithm.
inline float powerToDb (float power) noexcept { return ln (power) * 4.3429446f; }

// 2^x with the exponent clamped to +-126; anything below -126 gives 0. The fraction uses a fifth-order
// polynomial, within 1e-4 relative: the engine's level conversions (dbToPower), whose results it keeps.
inline float exp2 (float x) noexcept
{
    // below -126 (or NaN) the exponent is clamped to -127, whose scale below is exactly 0
    x = x >= -127.0f ? x : -127.0f;
    x = x > 126.0f ? 126.0f : x;

    int i = (int) x;
    i -= (float) i > x ? 1 : 0; // floor for negative values
    const float t = x - (float) i;
    const float p = 1.0f + t * (0.6931472f + t * (0.2402265f + t * (0.05550411f + t * (0.00961813f + t * 0.00133336f))));

    const std::uint32_t bits = (std::uint32_t) (i + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

// 10^(db / 10) through the fast exp2.
inline float dbToPower (float db) noexcept { return exp2 (db * 0.3321928f); }

// e^x within 2 float ulps down to the smallest normal float (e^-87.3); 0 from about -87.7 down (and for NaN),
// e^87 at most. x = n ln 2 + r with n the nearest integer to x / ln 2 (ln 2 in two parts, so r keeps its
// precision), and e^r from a seventh-order polynomial.
inline float exp (float x) noexcept
{
    x = x > -88.0f ? x : -88.0f; // NaN too: n = -127, whose scale below is exactly 0
    x = x < 87.0f ? x : 87.0f;
    const float scaled = x * 1.44269504f;
    const int i = (int) (scaled + std::copysign (0.5f, scaled));
    const float r = (x - (float) i * 0.693145752f) - (float) i * 1.42860677e-06f;
    const float p = 1.0f + r + r * r * (0.500000012f + r * (0.166666655f + r * (0.0416657959f + r * (0.00833345190f + r * (0.00139819995f + r * 0.000198756915f)))));
    const std::uint32_t bits = (std::uint32_t) (i + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

// ln (1 + e^x), the soft plus, within 5 float ulps: max (x, 0) + log1p (e^-|x|), where log1p (t) is
// ln (1 + t) scaled by t / ((1 + t) - 1) so that the rounding of 1 + t cancels.
inline float softPlus (float x) noexcept
{
    const float t = exp (-std::abs (x));
    const float u = 1.0f + t;
    const float log1p = u == 1.0f ? t : ln (u) * (t / (u - 1.0f));
    return (x > 0.0f ? x : 0.0f) + log1p;
}

// (1 + cos (pi t)) / 2 for t in [0, 1], as cos^2 (pi t / 2) with the cosine from its series to the 12th
// power: within 2e-7 of the exact value.
inline float raisedCosine (float t) noexcept
{
    const float x = t * 1.57079633f;
    const float x2 = x * x;
    const float c = 1.0f + x2 * (-0.5f + x2 * (1.0f / 24.0f + x2 * (-1.0f / 720.0f + x2 * (1.0f / 40320.0f + x2 * (-1.0f / 3628800.0f + x2 * (1.0f / 479001600.0f))))));
    return c * c;
}

// Natural logarithm in double precision, within 5e-16 relative of the exact value for positive normal
// numbers (0, negative and NaN give the logarithm of the smallest normal double): the same split as ln
// with the series to g^21.
inline double lnPrecise (double x) noexcept
{
    x = x > 2.2250738585072014e-308 ? x : 2.2250738585072014e-308;
    x = x < 1.7976931348623157e308 ? x : 1.7976931348623157e308;

    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    // the biased exponent as a double, exactly: 2^52 + it, less 2^52 (no integer conversion, so it vectorises)
    const std::uint64_t exponentBits = ((bits >> 52) & 0x7ffu) | 0x4330000000000000ull;
    double e;
    std::memcpy (&e, &exponentBits, sizeof e);
    e -= 4503599627370496.0 + 1023.0;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    double m;
    std::memcpy (&m, &bits, sizeof m);

    const bool high = m > 1.4142135623730951;
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;

    const double g = (m - 1.0) / (m + 1.0);
    const double g2 = g * g;
    double series = 1.0 / 21.0;
    for (int k = 19; k >= 1; k -= 2)
        series = 1.0 / k + g2 * series;
    return 2.0 * g * series + e * 0.69314718055994530942;
}

// 2^x in double precision, within 2e-16 relative for x in [-1022, 1023] (clamped to that range; NaN gives
// 2^-1022): x = i + f with |f| <= 1/2, and e^(f ln 2) from its series to the 14th power.
inline double exp2Precise (double x) noexcept
{
    x = x > -1022.0 ? x : -1022.0;
    x = x < 1023.0 ? x : 1023.0;
    const double rounded = (double) (int) (x + (x >= 0.0 ? 0.5 : -0.5));
    const double r = (x - rounded) * 0.69314718055994530942;
    double p = 1.0;
    for (int k = 14; k >= 1; --k)
        p = 1.0 + p * r / k;
    const std::uint64_t bits = (std::uint64_t) ((int) rounded + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

} // namespace reso::fastmath
