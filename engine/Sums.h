#pragma once

#include <array>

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
