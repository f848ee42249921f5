/*
 * Maps frequency to scene x on a logarithmic axis and back, and builds the grid points' frequency
 * table once on first use. Points left of x 36 and right of x 688 extrapolate, to about 51 Hz at x
 * 12 and about 19.6 kHz at x 712.
 */
#include "DisplayGrid.h"

#include <algorithm>
#include <cmath>

namespace reso::grid
{

namespace
{
constexpr double lowHz = 63.0, highHz = 16000.0;
constexpr double lowX = 36.0, spanX = 652.0;
} // namespace

// Example: 1000 Hz lands at about x 361.5.
double xOfFrequency (double hz) noexcept { return lowX + spanX * std::log (hz / lowHz) / std::log (highHz / lowHz); }

double frequencyOfX (double x) noexcept { return lowHz * std::pow (highHz / lowHz, (x - lowX) / spanX); }

const std::array<double, points>& frequencies() noexcept
{
    static const auto table = [] {
        std::array<double, points> f {};
        for (int i = 0; i < points; ++i)
            f[(size_t) i] = frequencyOfX (xOf (i));
        return f;
    }();
    return table;
}

int indexOfX (double x) noexcept
{
    // The fractional grid index: x 361.5 gives 174.75, which rounds to point 175.
    const double position = (x - 12.0) * 0.5;
    if (! (position > 0.0)) // also NaN
        return 0;
    if (position >= (double) lastPoint)
        return lastPoint;
    return std::clamp ((int) std::lround (position), 0, lastPoint);
}

} // namespace reso::grid
