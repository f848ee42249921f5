/*
 * Checks the editor's size rules. RatioConstrainer::checkBounds must keep a dragged rectangle at
 * the 1000:560 ratio, between 750 and 2000 wide or a narrower display limit, anchored on the edges
 * not being dragged. The editorsize helpers must give heights and widths for that ratio, the
 * widest editor a display area allows, which sizes are legal, clamped widths, and a frame-rate cap
 * by number of editors.
 */
#include "editor/RatioConstrainer.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;

struct BoundsCase
{
    const char* what;
    // The bounds the drag asks for and the bounds before it.
    juce::Rectangle<int> proposed, previous;
    // Which edges the drag moves, in the order checkBounds takes them.
    bool top, left, bottom, right;
    juce::Rectangle<int> expected;
};

void PrintTo (const BoundsCase& c, std::ostream* os) { *os << c.what; }

class CheckBounds : public ::testing::TestWithParam<BoundsCase>
{
};

TEST_P (CheckBounds, KeepsTheRatioWithinTheLimits)
{
    const auto c = GetParam();
    RatioConstrainer constrainer;
    auto bounds = c.proposed;
    // An empty limits rectangle, so only the constrainer's own size limits apply.
    constrainer.checkBounds (bounds, c.previous, {}, c.top, c.left, c.bottom, c.right);
    EXPECT_EQ (bounds, c.expected) << bounds.toString();
}

// 1000 × 560 at (100, 50), the previous bounds for every drag case.
const juce::Rectangle<int> standard { 100, 50, 1000, 560 };

// Example, left-edge case: the proposed right edge is 400 + 700 = 1100. Raising the width to the
// 750 minimum moves x to 350 and sets the height to 420. In the top-left case, width 1050 gives
// height 588, so the top becomes 610 − 588 = 22.
INSTANTIATE_TEST_SUITE_P (Drags, CheckBounds,
    ::testing::Values (
        BoundsCase { "749 wide gives the minimum", { 100, 50, 749, 400 }, standard, false, false, true, true,
            { 100, 50, 750, 420 } },
        BoundsCase { "2000 wide is the maximum", { 100, 50, 2000, 900 }, standard, false, false, true, true,
            { 100, 50, 2000, 1120 } },
        BoundsCase { "beyond 2000 stops there", { 100, 50, 2400, 900 }, standard, false, false, true, true,
            { 100, 50, 2000, 1120 } },
        BoundsCase { "1001 rounds 560.56 up", { 100, 50, 1001, 560 }, standard, false, false, true, true,
            { 100, 50, 1001, 561 } },
        BoundsCase { "only the bottom edge: width follows the height", { 100, 50, 1000, 700 }, standard, false,
            false, true, false, { 100, 50, 1250, 700 } },
        BoundsCase { "height one off the ratio is the width's", { 100, 50, 1000, 561 }, standard, false, false,
            true, false, { 100, 50, 1000, 560 } },
        BoundsCase { "left edge keeps the right edge", { 0, 50, 1100, 560 }, standard, false, true, false, false,
            { 0, 50, 1100, 616 } },
        BoundsCase { "left edge past the minimum keeps the right edge", { 400, 50, 700, 560 }, standard, false,
            true, false, false, { 350, 50, 750, 420 } },
        BoundsCase { "top edge keeps the bottom edge", { 100, -90, 1000, 700 }, standard, true, false, false,
            false, { 100, -90, 1250, 700 } },
        BoundsCase { "top-left corner keeps the bottom-right", { 50, 0, 1050, 610 }, standard, true, true, false,
            false, { 50, 22, 1050, 588 } }));

TEST (CheckBounds, NarrowerDisplayLimitWins)
{
    RatioConstrainer constrainer;
    // A display limit of 1400 × 784 replaces the default 2000 maximum; 784 is 1400 × 0.56.
    constrainer.setSizeLimits (750, 420, 1400, 784);
    juce::Rectangle<int> bounds { 0, 0, 1800, 1008 };
    constrainer.checkBounds (bounds, standard, {}, false, false, true, true);
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, 1400, 784));
}

struct AreaCase
{
    int w, h, expected;
};

class MaxWidthForDisplay : public ::testing::TestWithParam<AreaCase>
{
};

TEST_P (MaxWidthForDisplay, LeavesRoomAroundTheEditor)
{
    const auto c = GetParam();
    // The result stays within 750 to 2000: a 3840-wide area still gives 2000, and a 0 × 0 or 1280
    // × 400 area gives 750.
    EXPECT_EQ (editorsize::maxWidthForUserArea ({ 0, 0, c.w, c.h }), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Displays, MaxWidthForDisplay,
    ::testing::Values (AreaCase { 1920, 1040, 1771 }, AreaCase { 1280, 680, 1128 }, AreaCase { 800, 500, 784 }, AreaCase { 1280, 400, 750 },
        AreaCase { 3840, 2100, 2000 }, AreaCase { 1000, 1400, 984 }, AreaCase { 0, 0, 750 }));

TEST (EditorSize, HeightFollowsWidthHalfUp)
{
    // Height is width × 0.56 rounded half up, as in 1001 to 560.56 to 561; widthFor inverts it, as
    // in 700 / 0.56 = 1250.
    EXPECT_EQ (editorsize::heightFor (750), 420);
    EXPECT_EQ (editorsize::heightFor (1000), 560);
    EXPECT_EQ (editorsize::heightFor (2000), 1120);
    EXPECT_EQ (editorsize::heightFor (1001), 561); // 560.56
    EXPECT_EQ (editorsize::heightFor (1006), 563); // 563.36
    EXPECT_EQ (editorsize::widthFor (700), 1250);
}

struct LegalCase
{
    int w, h;
    bool legal;
};

class LegalSize : public ::testing::TestWithParam<LegalCase>
{
};

TEST_P (LegalSize, OnlyRatioSizesWithinTheRange)
{
    // Both 1001 × 560 and 1001 × 561 count as legal, while 1000 × 600 and anything outside 750 to
    // 2000 wide do not.
    EXPECT_EQ (editorsize::isLegalSize (GetParam().w, GetParam().h), GetParam().legal);
}

INSTANTIATE_TEST_SUITE_P (Sizes, LegalSize,
    ::testing::Values (LegalCase { 1000, 560, true }, LegalCase { 1001, 560, true }, LegalCase { 750, 420, true },
        LegalCase { 2000, 1120, true }, LegalCase { 749, 419, false }, LegalCase { 2001, 1121, false },
        LegalCase { 1000, 600, false }, LegalCase { 0, 0, false }, LegalCase { 1200, 672, true }));

TEST (EditorSize, ClampTakesTheDisplayLimitButNeverBelowTheMinimum)
{
    // The default upper limit is 2000. A display limit below the 750 minimum, such as 700, still
    // gives 750.
    EXPECT_EQ (editorsize::clampWidth (600), 750);
    EXPECT_EQ (editorsize::clampWidth (-5), 750);
    EXPECT_EQ (editorsize::clampWidth (1500, 1400), 1400);
    EXPECT_EQ (editorsize::clampWidth (5000), 2000);
    EXPECT_EQ (editorsize::clampWidth (1000, 700), 750);
}

struct CapCase
{
    int editors, cap;
};

class FrameRateCap : public ::testing::TestWithParam<CapCase>
{
};

TEST_P (FrameRateCap, ThrottlesWithManyEditors)
{
    // The expected cap is 0 for 0 and 2 editors, 40 for 3 and 4, 30 for 5 and 8, and 20 for 9 and
    // 40.
    EXPECT_EQ (editorsize::frameRateCap (GetParam().editors), GetParam().cap);
}

INSTANTIATE_TEST_SUITE_P (Counts, FrameRateCap,
    ::testing::Values (CapCase { 0, 0 }, CapCase { 2, 0 }, CapCase { 3, 40 }, CapCase { 4, 40 }, CapCase { 5, 30 },
        CapCase { 8, 30 }, CapCase { 9, 20 }, CapCase { 40, 20 }));

} // namespace
