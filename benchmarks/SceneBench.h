#pragma once

namespace reso::bench
{

// The history view's frame: model step and scene build, and the software render at 1500 x 840.
void registerSceneBenchmarks();

} // namespace reso::bench
