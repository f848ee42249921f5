#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace reso::test
{

// Mouse events as the framework hands them to a component, for driving a panel's handlers without a window.
// Positions are in the component's own coordinates.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {},
    int clicks = 1, bool dragged = false, juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPosition, now, clicks,
        dragged);
}

inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline juce::ModifierKeys leftWith (int extra) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }

// Presses, drags through the points and releases, as a user's drag arrives: the first move after the press
// is already a real drag.
inline void dragThrough (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> points,
    juce::ModifierKeys mods = left)
{
    c.mouseDown (mouseEvent (c, from, mods, 1, false, from));
    auto last = from;
    for (auto p : points)
    {
        c.mouseDrag (mouseEvent (c, p, mods, 1, true, from));
        last = p;
    }
    c.mouseUp (mouseEvent (c, last, mods.withoutMouseButtons(), 1, true, from));
}

inline void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = left)
{
    c.mouseDown (mouseEvent (c, at, mods, 1, false, at));
    c.mouseUp (mouseEvent (c, at, mods.withoutMouseButtons(), 1, false, at));
}

inline void wheel (juce::Component& c, juce::Point<float> at, float deltaY, juce::ModifierKeys mods = {})
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    c.mouseWheelMove (mouseEvent (c, at, mods, 0, false, at), details);
}

} // namespace reso::test
