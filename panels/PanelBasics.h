#pragma once

#include "kit/Colours.h"
#include "kit/EasedLevel.h"
#include "kit/ParameterGesture.h"
#include "panels/FaderDrag.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace reso::ui
{

// The design surface's colours, the easing of hover and press, and the parameter gestures come from the kit.
namespace colours = tesmar::ui::colours;
using tesmar::ui::DragGesture;
using tesmar::ui::EasedLevel;
using tesmar::ui::HoverPress;
using tesmar::ui::setAsOneGesture;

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
