/*
 * Checks the drag and wheel maths of the panels' faders. Table-driven drags on a 228-unit track
 * replay press, start and move calls and compare each returned value, a zero-width track is
 * checked on its own, and wheel notches are checked against a fiftieth of the range. Each drag
 * step feeds the value it got back into the next call, as the parameter would.
 */
#include "panels/FaderDrag.h"
#include "panels/PanelBasics.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace reso::ui;

// One drag on the 228-unit DEPTH track at x 742: press, then events (x, fine), each with the value the
// drag sets; the parameter follows what the drag sets.
struct DragStep
{
    float x;
    bool fine;
    float expected;
};

struct DragCase
{
    const char* what;
    float pressX, startValue;
    std::vector<DragStep> steps;
};

void PrintTo (const DragCase& c, std::ostream* os) { *os << c.what; }

class FaderDragMaths : public ::testing::TestWithParam<DragCase>
{
};

TEST_P (FaderDragMaths, SetsWhatTheUserMeant)
{
    const auto& c = GetParam();
    // Worked: without Shift the value is the pointer's place on the track, (856 - 742) / 228 = 0.5
    // and (913 - 742) / 228 = 0.75; with Shift a move counts a tenth, so 57 units give 0.025.
    FaderDrag drag (742, 228);
    drag.press (c.pressX, c.startValue);
    EXPECT_FALSE (drag.isDragging());
    float value = c.startValue;
    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        const auto& s = c.steps[i];
        // The first event opens the drag with start, and later ones continue it with move; the
        // press alone, checked above, does not count as dragging.
        value = i == 0 ? drag.start (s.x, value, s.fine) : drag.move (s.x, value, s.fine);
        EXPECT_NEAR (value, s.expected, 1.0e-5f) << "step " << i;
    }
    EXPECT_TRUE (drag.isDragging());
}

INSTANTIATE_TEST_SUITE_P (Drags, FaderDragMaths,
    ::testing::Values (DragCase { "first move jumps to the pointer", 800, 0.31f, { { 856, false, 0.5f } } },
        DragCase { "follows the pointer", 800, 0.31f, { { 856, false, 0.5f }, { 913, false, 0.75f } } },
        DragCase { "clamps at both ends", 800, 0.31f, { { 700, false, 0.0f }, { 1200, false, 1.0f } } },
        DragCase { "fine from the start does not jump", 800, 0.31f,
            { { 856, true, 0.31f }, { 913, true, 0.335f }, { 742, true, 0.26f } } },
        DragCase { "Shift mid-drag re-anchors without a jump", 800, 0.31f,
            { { 856, false, 0.5f }, { 913, true, 0.5f }, { 970, true, 0.525f } } },
        DragCase { "letting Shift go re-anchors and follows the pointer again", 800, 0.31f,
            { { 856, true, 0.31f }, { 913, true, 0.335f }, { 799, false, 0.25f } } },
        DragCase { "fine stops at the ends", 800, 0.99f, { { 800, true, 0.99f }, { 1200, true, 1.0f } } }));

TEST (FaderDragMaths, ANarrowTrackStillDivides)
{
    // The expectations treat a zero-width track as one unit wide: half a unit right of the left
    // edge gives 0.5, and two units clamp to 1.
    FaderDrag drag (10, 0);
    drag.press (10, 0.5f);
    EXPECT_EQ (drag.start (10.5f, 0.5f, false), 0.5f);
    EXPECT_EQ (drag.start (12.0f, 0.5f, false), 1.0f);
}

struct WheelCase
{
    float value, deltaY;
    bool fine;
    float expected;
};

class WheelSteps : public ::testing::TestWithParam<WheelCase>
{
};

TEST_P (WheelSteps, OneNotchIsAFiftiethOfTheRange)
{
    const auto c = GetParam();
    // The step follows only the sign of deltaY, so 0.2 and -3.0 both move 0.02; fine moves 0.002,
    // and the result clamps to 0 and 1.
    EXPECT_NEAR (wheelStep (c.value, c.deltaY, c.fine), c.expected, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Notches, WheelSteps,
    ::testing::Values (WheelCase { 0.5f, 0.2f, false, 0.52f }, WheelCase { 0.5f, -3.0f, false, 0.48f },
        WheelCase { 0.5f, 0.01f, true, 0.502f }, WheelCase { 0.99f, 1.0f, false, 1.0f },
        WheelCase { 0.01f, -1.0f, false, 0.0f }, WheelCase { 0.5f, 0.0f, false, 0.5f }));

} // namespace
