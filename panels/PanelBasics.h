#pragma once

#include "panels/FaderDrag.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace reso::ui
{

// Design-surface colours the panels share.
namespace colours
{
inline constexpr int ivory = 0xEDE9E1;
inline constexpr int grey = 0x8C8A85;
inline constexpr int dimGrey = 0x6A6965;
inline constexpr int saffron = 0xFFBE26;
inline constexpr int slate = 0x2E2F35;
} // namespace colours

// A level (0..1) that eases toward its target once per tick: rate of the remaining way, snapping within
// 0.004; under reduced motion it jumps.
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

// The hover and press levels of one control: hover eases 0.22 and press 0.35 of the way per tick.
struct HoverPress
{
    static constexpr float hoverRate = 0.22f, pressRate = 0.35f;

    EasedLevel hover, press;

    bool step (bool still) noexcept
    {
        const bool h = hover.step (hoverRate, still);
        const bool p = press.step (pressRate, still);
        return h || p;
    }
    float strongest() const noexcept { return std::max (hover.value, press.value); }
};

// A parameter change made by the user from a panel: one complete gesture (begin, set with host
// notification, end), so that the host records it and the edit history takes it as one step.
void setAsOneGesture (juce::RangedAudioParameter& parameter, float normalised);

// The gesture of a drag, open from its first real movement to the release. Ending it is never forgotten:
// a panel that goes away in the middle of a drag ends it on the way out, or the edit history would wait
// for that gesture forever.
class DragGesture
{
public:
    DragGesture() = default;
    ~DragGesture() { end(); }

    void begin (juce::RangedAudioParameter& parameter);
    // Sets the value of the open gesture's parameter; nothing when none is open.
    void set (float normalised);
    void end();
    bool isOpen() const noexcept { return parameter != nullptr; }

private:
    juce::RangedAudioParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DragGesture)
};

// A fader held by the mouse: the drag arithmetic and the drag's change gesture together. The press anchors
// and changes nothing; the first real drag begins the gesture; the release ends it.
class FaderGrip
{
public:
    void press (juce::RangedAudioParameter& parameter, float trackLeft, float trackWidth, float x);
    // A drag event at design x; fine with Shift or Ctrl held.
    void drag (float x, bool fine);
    void release();
    bool isHeld() const noexcept { return held != nullptr; }

private:
    juce::RangedAudioParameter* held = nullptr;
    FaderDrag maths { 0, 1 };
    DragGesture gesture;
};

// Reduced motion is in force for this component: the process-wide switch or a still marker on it or a parent.
bool motionIsStill (const juce::Component& component);

} // namespace reso::ui
