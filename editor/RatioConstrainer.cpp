/*
 * Defines the editor's size rules: clamping a width to a limit, checking that a width and height
 * form a legal pair, the largest width a screen area allows, and a frame-rate cap by editor count.
 * RatioConstrainer keeps resizes on the fixed ratio: it derives the height from the width and
 * keeps the edge opposite the dragged one in place.
 */
#include "editor/RatioConstrainer.h"

#include <cstdlib>

namespace reso
{

namespace editorsize
{
int clampWidth (int width, int limit)
{
    if (width < minWidth)
        return minWidth;
    // A limit below the minimum is raised to it; for example, (1800, 1200) gives 1200 and (1800,
    // 500) gives 750.
    return std::min (width, std::max (limit, minWidth));
}

bool isLegalSize (int width, int height)
{
    // One pixel of slack allows for rounding in heightFor.
    return width >= minWidth && width <= maxWidth && std::abs (height - heightFor (width)) <= 1;
}

int maxWidthForUserArea (juce::Rectangle<int> userArea)
{
    // The width is derived from the area's height, capped at the area's width less 16, and limited
    // to the legal range.
    int c = (userArea.getHeight() * 1000 - 48000) / 560;
    c = std::min (c, userArea.getWidth() - 16);
    return juce::jlimit (minWidth, maxWidth, c);
}

int frameRateCap (int editorsInProcess)
{
    // Up to two editors get 0; more editors get lower caps.
    if (editorsInProcess <= 2)
        return 0;
    if (editorsInProcess <= 4)
        return 40;
    if (editorsInProcess <= 8)
        return 30;
    return 20;
}
} // namespace editorsize

RatioConstrainer::RatioConstrainer()
{
    setFixedAspectRatio (editorsize::aspectRatio);
    setSizeLimits (editorsize::minWidth, editorsize::minHeight, editorsize::maxWidth, editorsize::maxHeight);
}

void RatioConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
    const juce::Rectangle<int>&, bool isStretchingTop, bool isStretchingLeft, bool, bool)
{
    using namespace editorsize;
    int w = bounds.getWidth();
    // only the height moved: the width follows it
    if (w == previousBounds.getWidth() && std::abs (bounds.getHeight() - heightFor (w)) > 1)
        w = widthFor (bounds.getHeight());

    w = w < getMinimumWidth() ? getMinimumWidth() : std::min (w, getMaximumWidth());
    const int h = heightFor (w);
    // When dragging the top or left edge, the opposite edge stays where it was.
    const int y = isStretchingTop ? previousBounds.getBottom() - h : bounds.getY();
    const int x = isStretchingLeft ? previousBounds.getRight() - w : bounds.getX();
    bounds = { x, y, w, h };
}

} // namespace reso
