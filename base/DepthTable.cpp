/*
 * Maps a depth setting to a cut in dB by linear interpolation in one of two 21-point tables,
 * picked by mode. depthDb scales depth onto the table's 20 intervals, and maximumDepthDb reads the
 * last point.
 */
#include "base/DepthTable.h"

#include <algorithm>
#include <cmath>

namespace reso
{

namespace
{
constexpr double soft[21] = { 0.0, 0.11, 0.49, 1.06, 1.75, 2.46, 3.08, 3.56, 3.94, 4.27, 4.57,
                              4.86, 5.12, 5.36, 5.6, 5.82, 6.03, 6.24, 6.45, 6.64, 6.82 };
constexpr double hard[21] = { 0.0, 0.16, 0.69, 1.47, 2.39, 3.3, 4.07, 4.64, 5.09, 5.48, 5.84,
                              6.17, 6.47, 6.75, 7.01, 7.26, 7.49, 7.71, 7.92, 8.11, 8.29 };

const double* tableFor (double mode) noexcept { return mode > 0.5 ? hard : soft; }
} // namespace

double depthDb (double depth, double mode) noexcept
{
    const double* t = tableFor (mode);
    const double d = (depth > 0.0 ? std::min (depth, 1.0) : 0.0) * 20.0; // NaN reads as 0
    // Capping k at 19 keeps t[k + 1] inside the table: depth 1 gives d = 20 and k = 19, so the
    // result is t[20].
    const int k = std::min ((int) std::floor (d), 19);
    // Default depth 0.31 in soft mode: d = 6.2, k = 6, giving 3.08 + 0.48 × 0.2 = 3.176 dB.
    return t[k] + (t[k + 1] - t[k]) * (d - k);
}

double maximumDepthDb (double mode) noexcept { return tableFor (mode)[20]; }

} // namespace reso
