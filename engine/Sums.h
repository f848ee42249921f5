#pragma once

#include <array>
#include <cstdint>

namespace reso
{

// Running sums and the reciprocals that turn window sums into means, for the per-bin loops.

// out[0] = 0 and out[i + 1] = in[0] + .. + in[i], in double. Four values at a time: the running total takes one
// addition per four values, so the loop is not one long chain of dependent additions (the rounding differs
// from strict left-to-right order only at double precision).
inline void prefixSums (const float* in, int count, double* out) noexcept
{
    double total = 0.0;
    out[0] = 0.0;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const double a = in[i], b = in[i + 1], c = in[i + 2], d = in[i + 3];
        const double ab = a + b;
        out[i + 1] = total + a;
        out[i + 2] = total + ab;
        out[i + 3] = total + (ab + c);
        total += ab + (c + d);
        out[i + 4] = total;
    }
    for (; i < count; ++i)
    {
        total += in[i];
        out[i + 1] = total;
    }
}

// Running sums in fixed point, exact: out[0] = 0 and out[i + 1] = q[0] + .. + q[i], with each value quantised to
// q = round (in * scale) (in clamped to +-fixedPointRange) and the total kept modulo 2^32. The difference of two
// totals, taken modulo 2^32 and read as a signed integer, is the exact sum of the values between them whenever
// that sum fits in 32 bits; unlike a floating-point running total, no rounding builds up along the array.
constexpr float fixedPointRange = 400.0f; // beyond any level in dB a float power can have (385 dB)

inline void fixedPrefixSums (const float* in, int count, float scale, std::uint32_t* out) noexcept
{
    out[0] = 0;
    // quantised first (a loop that vectorises), then summed in place
    for (int i = 0; i < count; ++i)
    {
        float v = in[i] > -fixedPointRange ? in[i] : -fixedPointRange;
        v = v < fixedPointRange ? v : fixedPointRange;
        v *= scale;
        // to nearest, ties away from zero, without a library call
        out[i + 1] = (std::uint32_t) (std::int32_t) (v + (v < 0.0f ? -0.5f : 0.5f));
    }
    for (int i = 0; i < count; ++i)
        out[i + 1] += out[i];
}

// The largest power of two by which values up to fixedPointRange can be scaled so that any window of up to
// widest of them sums within 32 bits.
inline float fixedPointScale (int widest) noexcept
{
    const double limit = 2147483647.0 / ((double) fixedPointRange * (widest > 1 ? widest : 1));
    float scale = 1.0f;
    while (scale * 2.0 <= limit && scale < 1048576.0f)
        scale *= 2.0f;
    return scale;
}

// The signed sum between two fixed-point running totals (the wrap-around read back as a 32-bit integer).
inline std::int32_t fixedSpan (std::uint32_t from, std::uint32_t to) noexcept { return (std::int32_t) (to - from); }

namespace detail
{
constexpr int reciprocalCount = 8192;

constexpr std::array<double, reciprocalCount> makeReciprocals()
{
    std::array<double, reciprocalCount> table {};
    for (int n = 1; n < reciprocalCount; ++n)
        table[(size_t) n] = 1.0 / n;
    return table;
}

inline constexpr std::array<double, reciprocalCount> reciprocals = makeReciprocals();
} // namespace detail

// 1 / n for a positive count, from a table computed at compile time (a multiplication instead of a division).
inline double reciprocal (int n) noexcept
{
    return n > 0 && n < detail::reciprocalCount ? detail::reciprocals[(size_t) n] : 1.0 / n;
}

// The table itself, for loops that look counts up without a test: 1 / n at n for n in 1 .. reciprocalLimit - 1
// (and 0 at 0).
constexpr int reciprocalLimit = detail::reciprocalCount;
inline const double* reciprocalTable() noexcept { return detail::reciprocals.data(); }

} // namespace reso
