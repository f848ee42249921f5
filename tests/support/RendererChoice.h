#pragma once

#include <cstdlib>

namespace reso::test
{

// Which renderer the history view of the editors a test opens from now on takes: the software one
// ("soft"), or the GPU one when the display offers it, even when it rasterises on the CPU ("opengl": the
// test display's Mesa llvmpipe is one). Editors read it from the
// environment as they open, hosted bundles included.
// Tests of the panels and overlays in a window keep the view in software: they look at the panels, the
// framework's component snapshots cannot see what the GPU draws, and on the CI's software rasteriser
// (Mesa's llvmpipe) the GPU path takes more of the two cores than the software path, which would slow
// every click those tests wait for. The GPU path has window tests of its own.
inline void useSoftwareView() { setenv ("ORVEL_RENDERER", "soft", 1); }
inline void useGpuView() { setenv ("ORVEL_RENDERER", "opengl", 1); }

} // namespace reso::test
