/*
 * Ties a fader drag to one change gesture: press anchors the drag maths, the first drag begins the
 * gesture, and release ends it and forgets the parameter. motionIsStill joins the process-wide and
 * per-component reduced-motion checks.
 */
#include "panels/PanelBasics.h"

#include "kit/Motion.h"

#include <cmath>

namespace reso::ui
{

void FaderGrip::press (juce::RangedAudioParameter& parameter, float trackLeft, float trackWidth, float x)
{
    // Ends any gesture left open by an earlier hold.
    release();
    held = &parameter;
    maths = FaderDrag (trackLeft, trackWidth);
    maths.press (x, parameter.getValue());
}

void FaderGrip::drag (float x, bool fine)
{
    if (held == nullptr)
        return;
    const float now = held->getValue();
    float value;
    if (! maths.isDragging())
    {
        gesture.begin (*held);
        value = maths.start (x, now, fine);
    }
    else
        value = maths.move (x, now, fine);
    // An unchanged value is not sent.
    if (value != now)
        gesture.set (value);
}

void FaderGrip::release()
{
    gesture.end();
    maths.release();
    held = nullptr;
}

bool motionIsStill (const juce::Component& component)
{
    return tesmar::ui::motion::isReduceMotion() || tesmar::ui::motion::isMotionStill (&component);
}

} // namespace reso::ui
