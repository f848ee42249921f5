/*
 * Maps pointer x on a horizontal track to fader values in 0..1: press only anchors, start jumps to
 * the pointer or anchors the current value in fine mode, and move follows the pointer or scales
 * its travel from the anchor.
 */
#include "panels/FaderDrag.h"

#include <algorithm>
#include <cmath>

namespace reso::ui
{

namespace
{
// Non-finite input becomes 0 rather than passing through clamp.
float unit (float v) noexcept { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f; }
} // namespace

FaderDrag::FaderDrag (float trackLeft, float trackWidth) noexcept
    : left (trackLeft), width (std::max (trackWidth, 1.0f))
{
}

float FaderDrag::positionOf (float x) const noexcept { return unit ((x - left) / width); }

void FaderDrag::press (float x, float value) noexcept
{
    dragging = false;
    fineMode = false;
    anchorX = x;
    anchorValue = unit (value);
}

float FaderDrag::start (float x, float currentValue, bool fine) noexcept
{
    dragging = true;
    const float value = fine ? unit (currentValue) : positionOf (x);
    anchorX = x;
    anchorValue = value;
    fineMode = fine;
    return value;
}

float FaderDrag::move (float x, float currentValue, bool fine) noexcept
{
    if (fine != fineMode)
    {
        fineMode = fine;
        anchorX = x;
        anchorValue = unit (currentValue);
    }
    if (! fineMode)
        return positionOf (x);
    // Positions are clamped first, so travel past the track ends adds nothing. Example: track
    // 100..300, anchor 0.5 at x 150, pointer at 250 gives 0.5 + 0.1 × (0.75 − 0.25) = 0.55.
    return unit (anchorValue + fineRatio * (positionOf (x) - positionOf (anchorX)));
}

float wheelStep (float value, float deltaY, bool fine) noexcept
{
    const float step = fine ? 0.002f : 0.02f;
    const float sign = deltaY > 0.0f ? 1.0f : (deltaY < 0.0f ? -1.0f : 0.0f);
    return unit (value + step * sign);
}

} // namespace reso::ui
