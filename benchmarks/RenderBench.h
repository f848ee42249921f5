#pragma once

namespace reso::bench
{

// The render tool end to end (one file with and without its report and plot), and a batch of ten files with
// one job and with two.
void registerRenderBenchmarks();

} // namespace reso::bench
