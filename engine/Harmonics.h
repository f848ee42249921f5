#pragma once

#include <algorithm>
#include <climits>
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
inline void harmonicNumbers (
    const double* freq, int count, double f0, int top, double relative, double absolute, int* harmonic) noexcept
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

// The harmonics a series on f0 finds among candidates: how many numbers matched, the lowest and the highest.
struct HarmonicMatch
{
    int matched = 0, lo = INT_MAX, hi = 0;
};

// Matches count candidates (with their frequencies in freq and a levelDb each) to the harmonics 1 .. top of f0 as
// harmonicNumbers does: slot[h] becomes the candidate taken as harmonic h, the loudest of those lying on it (the
// first of equally loud ones), or -1 (slot has top + 1 entries); harmonicOf holds each candidate's harmonic.
template <typename Candidate>
inline HarmonicMatch matchHarmonics (const Candidate* candidates, const double* freq, int count, double f0, int top,
    double relative, double absolute, int* harmonicOf, int* slot) noexcept
{
    std::fill (slot, slot + top + 1, -1);
    harmonicNumbers (freq, count, f0, top, relative, absolute, harmonicOf);

    HarmonicMatch m;
    for (int i = 0; i < count; ++i)
    {
        const int h = harmonicOf[i];
        if (h == 0)
            continue;
        int& s = slot[h];
        if (s < 0)
        {
            m.lo = std::min (m.lo, h);
            m.hi = std::max (m.hi, h);
            ++m.matched;
            s = i;
        }
        else if (candidates[i].levelDb > candidates[s].levelDb)
        {
            s = i;
        }
    }
    return m;
}

// Whether the matched harmonics fill at least the fraction density of the numbers from the lowest to the highest.
inline bool denseEnough (const HarmonicMatch& m, float density) noexcept
{
    return ! ((float) (m.hi - m.lo + 1) * density > (float) m.matched);
}

// Where a peak at bin k lies between bins: the vertex of the parabola through the levels at k - 1, k and k + 1,
// as an offset from k within +-1/2 (0 where the three do not bend down).
inline float parabolaOffset (const float* level, int k) noexcept
{
    const float c = level[k - 1] - 2.0f * level[k] + level[k + 1];
    if (! (c < -1e-9f))
        return 0.0f;
    return std::clamp ((level[k - 1] - level[k + 1]) / (2.0f * c), -0.5f, 0.5f);
}

} // namespace reso
