#pragma once

#include <array>

namespace reso
{

// The history view's coordinates, in scene units of the editor's 1000 x 560 design space: the view covers
// x 12..712, y 48..548, y grows downwards. Frequencies map to x logarithmically (63 Hz at x 36, 16 kHz at
// x 688); levels map to heights above a baseline at 2 units per dB down to -84 dB. The display grid is
// 351 points two units apart across the whole view. All mappings are computed in double.
namespace grid
{
inline constexpr int points = 351;
inline constexpr int lastPoint = points - 1;
inline constexpr double viewLeft = 12.0, viewTop = 48.0, viewWidth = 700.0, viewHeight = 500.0;
inline constexpr double floorDb = -84.0;

// Scene x of a frequency in Hz.
double xOfFrequency (double hz) noexcept;
// Frequency in Hz at scene x (the inverse of xOfFrequency).
double frequencyOfX (double x) noexcept;

// Scene x of grid point i: 12 + 2 i.
constexpr double xOf (int i) noexcept { return 12.0 + 2.0 * i; }

// The frequencies of the 351 grid points, built once per process on first use (thread-safe) and shared.
const std::array<double, points>& frequencies() noexcept;

// The grid point nearest to scene x, clamped to 0..350.
int indexOfX (double x) noexcept;

// Height in scene units of a level in dB: 2 units per dB above the -84 dB floor.
constexpr double levelHeight (double db) noexcept { return ((db > floorDb ? db : floorDb) - floorDb) * 2.0; }
} // namespace grid

} // namespace reso
