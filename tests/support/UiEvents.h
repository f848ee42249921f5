#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reso::test
{

// Runs the message loop for this long.
inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Runs the message loop until the condition holds or the time is up; true when it held.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (10);
    }
    return true;
}

// A mouse event at a point of the component, as the framework would deliver it.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
        &c, &c, now, p, now, 1, false);
}

// A press and release at the point, delivered straight to the component.
inline void click (juce::Component& c, juce::Point<int> p)
{
    c.mouseDown (mouseAt (c, p.toFloat()));
    c.mouseUp (mouseAt (c, p.toFloat()));
}

} // namespace reso::test
