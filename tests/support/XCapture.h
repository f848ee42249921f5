#pragma once

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace reso::test
{
// What the X server shows of a window and the windows inside it (a plug-in's embedded editor too), as a
// screenshot would; an invalid image when the window cannot be read.
juce::Image captureXWindow (unsigned long windowId, juce::Rectangle<int> area);

// Within 3 steps per channel of the expected colour; says what was shown when not.
inline ::testing::AssertionResult isNear (juce::Colour shown, juce::uint32 expected, int tolerance = 3)
{
    const juce::Colour e (expected);
    if (std::abs (shown.getRed() - e.getRed()) <= tolerance && std::abs (shown.getGreen() - e.getGreen()) <= tolerance
        && std::abs (shown.getBlue() - e.getBlue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown " << shown.toDisplayString (false) << ", expected "
                                         << e.toDisplayString (false);
}

// Whether a capture shows a painted editor: a window the editor has not painted since it was shown or
// resized is black, and the editor's own background never is. Looked at on a 3 x 3 grid over the whole
// window, since after a resize the part that was there before may be painted while the new part is not.
inline bool hasPainted (const juce::Image& shot)
{
    if (! shot.isValid())
        return false;
    for (const float fx : { 0.0f, 0.5f, 1.0f })
        for (const float fy : { 0.0f, 0.5f, 1.0f })
        {
            const int x = juce::jlimit (2, std::max (2, shot.getWidth() - 3), juce::roundToInt (fx * (float) shot.getWidth()));
            const int y = juce::jlimit (2, std::max (2, shot.getHeight() - 3), juce::roundToInt (fy * (float) shot.getHeight()));
            if ((shot.getPixelAt (x, y).getARGB() & 0xFFFFFF) == 0)
                return false;
        }
    return true;
}

} // namespace reso::test
