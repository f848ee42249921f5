#pragma once

namespace reso::bench
{

// The history view's frame: model step and scene build, the software render at 1500 x 840, and the GPU
// renderer's tessellation (message thread) and drawing (render thread) at that size.
void registerSceneBenchmarks();

} // namespace reso::bench
