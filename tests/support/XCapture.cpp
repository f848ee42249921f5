/*
 * Reads a window's pixels from the X server over a display connection that each call opens and
 * closes itself, and copies them into an RGB image; the image stays invalid when the display
 * cannot be opened or the area cannot be read.
 */
#include "support/XCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace reso::test
{

juce::Image captureXWindow (unsigned long windowId, juce::Rectangle<int> area)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    juce::Image image;
    if (XImage* x = XGetImage (display, (Window) windowId, area.getX(), area.getY(), (unsigned) area.getWidth(),
            (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int px = 0; px < area.getWidth(); ++px)
            {
                const auto pixel = XGetPixel (x, px, y);
                // Each channel is masked, then shifted down by 16, 8 or 0 bits to fill one byte.
                image.setPixelAt (px, y, juce::Colour ((juce::uint8) ((pixel & x->red_mask) >> 16),
                                             (juce::uint8) ((pixel & x->green_mask) >> 8),
                                             (juce::uint8) (pixel & x->blue_mask)));
            }
        XDestroyImage (x);
    }
    XCloseDisplay (display);
    return image;
}

} // namespace reso::test
