#pragma once

namespace reso
{

// The largest cut in dB that a "depth" setting implies, per mode: a 21-point table over depth 0..1 with
// linear interpolation between its points. The history view scales its highlights by it and the rail reads
// its DEPTH value from it. depth is clamped to 0..1; mode above 0.5 is "HARD", otherwise "SOFT".
double depthDb (double depth, double mode) noexcept;

// The last table entry of a mode: the cut at depth 1 (6.82 dB "SOFT", 8.29 dB "HARD").
double maximumDepthDb (double mode) noexcept;

} // namespace reso
