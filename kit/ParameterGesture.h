#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tesmar::ui
{

// A parameter change made by the user from a control: one complete gesture (begin, set with host
// notification, end), so that the host records it and the edit history takes it as one step. A value that is
// not finite counts as 0; others are clamped to 0..1.
void setAsOneGesture (juce::RangedAudioParameter& parameter, float normalised);

// The gesture of a drag, open from its first real movement to the release. Ending it is never forgotten:
// a control that goes away in the middle of a drag ends it on the way out, or the edit history would wait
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

} // namespace tesmar::ui
