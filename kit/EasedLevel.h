#pragma once

#include <algorithm>
#include <cmath>

namespace tesmar::ui
{

// A level (0..1) that eases toward its target once per tick: rate of the remaining way, snapping within
// 0.004; when motion is still (reduced motion, or a still marker on the component) it jumps.
struct EasedLevel
{
    static constexpr float snap = 0.004f;

    float value = 0.0f, target = 0.0f;

    // True when the value moved.
    bool step (float rate, bool still) noexcept
    {
        const float before = value;
        if (still || std::abs (target - value) < snap)
            value = target;
        else
        {
            value += (target - value) * rate;
            if (std::abs (target - value) < snap)
                value = target;
        }
        return value != before;
    }
};

// The hover and press levels of one control (a fader, a button, a handle of the history view): hover eases
// 0.22 and press 0.35 of the way per tick.
struct HoverPress
{
    static constexpr float hoverRate = 0.22f, pressRate = 0.35f;

    EasedLevel hover, press;

    // True when either level moved.
    bool step (bool still) noexcept
    {
        const bool h = hover.step (hoverRate, still);
        const bool p = press.step (pressRate, still);
        return h || p;
    }
    float strongest() const noexcept { return std::max (hover.value, press.value); }
};

} // namespace tesmar::ui
