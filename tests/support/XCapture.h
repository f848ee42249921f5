#pragma once

#include <juce_graphics/juce_graphics.h>

namespace reso::test
{
// What the X server shows of a window and the windows inside it (a plug-in's embedded editor too), as a
// screenshot would; an invalid image when the window cannot be read.
juce::Image captureXWindow (unsigned long windowId, juce::Rectangle<int> area);
} // namespace reso::test
