// Two helpers around the framework's OpenGL support on X11. glxProblem checks, under the
// framework's X lock and before any context is made, whether the display can offer a
// double-buffered RGBA configuration with the given bit depths. setSwapIntervalZero stops the
// current context's swaps from waiting for the display, through whichever swap-control extension
// the display advertises. The define exposes the framework's X window system headers that both
// helpers call into.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "GlxProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <GL/glx.h>

namespace reso::scene
{

juce::String glxProblem (int colourBits, int alphaBits, int depthBits, int stencilBits)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return "no X display";

    // The lock is held across every query that follows, so they run under the framework's own X
    // lock.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return "no GLX on this X display";

    // what the framework asks for when it makes the context's window
    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                               GLX_RED_SIZE, colourBits, GLX_GREEN_SIZE, colourBits, GLX_BLUE_SIZE, colourBits,
                               GLX_ALPHA_SIZE, alphaBits, GLX_DEPTH_SIZE, depthBits, GLX_STENCIL_SIZE, stencilBits,
                               None };
    auto* x11 = juce::X11Symbols::getInstance();
    int count = 0;
    // Only whether a list came back and how many entries it holds matter, so the list is freed at
    // once.
    auto* configs = glXChooseFBConfig (display, x11->xDefaultScreen (display), attributes, &count);
    if (configs != nullptr)
        x11->xFree (configs);
    if (configs == nullptr || count == 0)
        return "no GLX frame-buffer configuration for the context";
    // An empty string means nothing stands in the way.
    return {};
}

bool setSwapIntervalZero()
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Without a context current on this thread there is no display or drawable, and nothing is
    // changed.
    auto* display = glXGetCurrentDisplay();
    const auto drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0)
        return false;

    // The string is split on whitespace, so each extension name is matched as a whole token.
    const juce::StringArray extensions = juce::StringArray::fromTokens (
        glXQueryExtensionsString (display, juce::X11Symbols::getInstance()->xDefaultScreen (display)), false);
    const auto function = [] (const char* name) { return glXGetProcAddress ((const GLubyte*) name); };

    // (never read the interval back with glXQueryDrawable: some of Mesa's drivers crash on that query)
    if (extensions.contains ("GLX_EXT_swap_control"))
        if (auto setInterval = (void (*) (Display*, GLXDrawable, int)) function ("glXSwapIntervalEXT"))
        {
            // The EXT entry point returns nothing, so success is taken as soon as the function
            // exists.
            setInterval (display, drawable, 0);
            return true;
        }
    // The MESA entry point acts on the current context and returns 0 on success.
    if (extensions.contains ("GLX_MESA_swap_control"))
        if (auto setInterval = (int (*) (unsigned int)) function ("glXSwapIntervalMESA"))
            return setInterval (0) == 0;
    return false;
}

} // namespace reso::scene
