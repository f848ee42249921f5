#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesmar::ui::motion
{

// The component property that stops a component and everything inside it from animating.
inline constexpr const char* stillProperty = "tesmarMotionStill";

// Told when the process-wide switch or a component's still marker changes. Listeners add themselves with
// addListener and are taken off the list when they are destroyed. Message thread only.
class Listener
{
public:
    virtual ~Listener();
    virtual void reduceMotionChanged (bool /*reduce*/) {}
    virtual void motionStillChanged (juce::Component& /*component*/) {}
};

// Sets the process-wide reduce-motion switch; when the value changes, every listener hears of it.
// Returns the previous value.
bool setReduceMotion (bool reduce);
// Read per frame by every animated component; safe from any thread.
bool isReduceMotion() noexcept;

// Sets or removes the component's still marker; listeners hear of a change.
void setMotionStill (juce::Component& component, bool still);
// True when the component or one of its parents carries the still marker.
bool isMotionStill (const juce::Component* component);

// A listener is added once; adding it again changes nothing.
void addListener (Listener* listener);
void removeListener (Listener* listener);
// How many listeners are on the list now.
int listenerCount();

} // namespace tesmar::ui::motion
