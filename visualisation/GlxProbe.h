#pragma once

#include <juce_core/juce_core.h>

namespace reso::scene
{

// What keeps the framework from giving the GPU renderer an OpenGL context on the X display its windows use:
// no display, no GLX extension on it (an X server started without GLX), or no double-buffered RGBA
// frame-buffer configuration with these bit depths. Empty when nothing does. Message thread.
// The framework's X11 context goes on with a missing configuration and crashes, so ask this first.
juce::String glxProblem (int colourBits, int alphaBits, int depthBits, int stencilBits);

} // namespace reso::scene
