#pragma once

#include <cmath>

namespace reso
{

// The nearest whole number to x for x >= 0, halves rounded up: what std::lround gives there, without a call.
inline int nearestWhole (double x) noexcept
{
    const int whole = (int) x;
    return whole + (x - (double) whole >= 0.5 ? 1 : 0);
}

// For each of count candidate frequencies, the harmonic of f0 it lies on, or 0 for none: h is the nearest whole
// number to f / f0 when that ratio is in [0.5, top + 0.5), and it counts when |f - h f0| <= f relative +
// absolute. No branches, so that the loop vectorises; the matching that follows goes in candidate order.
inline void harmonicNumbers (const double* freq, int count, double f0, int top, double relative, double absolute,
                             int* harmonic) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double f = freq[i];
        const double r = f / f0;
        const bool inRange = (r >= 0.5) & (r < top + 0.5);
        const int h = nearestWhole (inRange ? r : 1.0);
        const bool close = ! (std::abs (f - h * f0) > f * relative + absolute);
        harmonic[i] = (inRange & (h >= 1) & (h <= top) & close) ? h : 0;
    }
}

} // namespace reso
