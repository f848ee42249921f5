/*
 * HoverPress eases a hover and a press level toward their targets: each step moves them a fixed
 * share of the distance left, snaps them once close, and returns whether anything moved.
 */
#include "kit/EasedLevel.h"

#include <gtest/gtest.h>

namespace
{

using tesmar::ui::HoverPress;

TEST (EasedLevels, MoveAShareOfTheWayAndSnap)
{
    HoverPress level;
    level.hover.target = 1.0f;
    level.press.target = 1.0f;
    EXPECT_TRUE (level.step (false));
    // One step moves hover 22% and press 35% of the way.
    EXPECT_FLOAT_EQ (level.hover.value, 0.22f);
    EXPECT_FLOAT_EQ (level.press.value, 0.35f);

    int ticks = 1;
    while (level.step (false))
        ++ticks;
    EXPECT_EQ (level.hover.value, 1.0f);
    EXPECT_EQ (level.press.value, 1.0f);
    EXPECT_EQ (ticks, 23); // 0.78^23 is the first distance under the 0.004 snap

    level.hover.target = 0.0f;
    EXPECT_TRUE (level.step (true)); // reduced motion: straight to the target
    EXPECT_EQ (level.hover.value, 0.0f);
    // Nothing left to move, so step reports false.
    EXPECT_FALSE (level.step (true));
}

} // namespace
