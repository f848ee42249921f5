#pragma once

#include <juce_core/juce_core.h>

namespace reso::scene
{

// What keeps the framework from giving the GPU renderer an OpenGL context on the X display its windows use:
// no display, no GLX extension on it (an X server started without GLX), or no double-buffered RGBA
// frame-buffer configuration with these bit depths. Empty when nothing does. Message thread.
// The framework's X11 context goes on with a missing configuration and crashes, so ask this first.
juce::String glxProblem (int colourBits, int alphaBits, int depthBits, int stencilBits);

// Asks that buffer swaps of the current context on this thread do not wait for the display (swap interval
// 0), through GLX_EXT_swap_control or GLX_MESA_swap_control when the display offers one; true when one took
// the request. The framework only knows GLX_SGI_swap_control, which cannot express 0. (X servers drawing in
// software, such as Xvfb, offer none: their swaps never wait.) Render thread, context current.
bool setSwapIntervalZero();

} // namespace reso::scene
