#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace reso
{

// The editor's size model: every panel is laid out once on a 1000 x 560 design surface that is scaled to
// the window's width, so the height always follows the width (width x 0.56, rounded half up) and widths run
// from 750 to 2000.
namespace editorsize
{
constexpr int designWidth = 1000, designHeight = 560;
constexpr int minWidth = 750, maxWidth = 2000;
constexpr int minHeight = 420, maxHeight = 1120;
constexpr double aspectRatio = 1.7857142857142858; // 1000 : 560

// width x 0.56 rounded half up, in integers
constexpr int heightFor (int width) { return (width * 1120 + 1000) / 2000; }
// height / 0.56 rounded half up, in integers
constexpr int widthFor (int height) { return (height * 2000 + 560) / 1120; }

// A width brought into 750 .. limit (limit itself at least 750).
int clampWidth (int width, int limit = maxWidth);
// True for the sizes the editor can have: 750 to 2000 wide with the height on the ratio (one pixel of
// rounding either way, as hosts round the aspect ratio themselves).
bool isLegalSize (int width, int height);
// The widest editor whose height leaves 48 pixels of this display area and 16 of its width, in 750..2000.
int maxWidthForUserArea (juce::Rectangle<int> userArea);
// Frames per second the history view may draw with this many editors open in the process; 0 = no cap.
int frameRateCap (int editorsInProcess);
} // namespace editorsize

// Keeps the editor on the 1000 : 560 ratio within its limits. The width leads; a drag of only the bottom or
// top edge sets the width from the height instead. Dragging the left or top edge keeps the opposite edge.
class RatioConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    RatioConstrainer();

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
        const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom,
        bool isStretchingRight) override;
};

} // namespace reso
