/*
 * Draws the menu button as the kit's menu icon in an 18-pixel square at its centre, in the active
 * colour while hovered, pressed or toggled on and in the idle colour otherwise.
 */
#include "kit/TesmarMenuButton.h"

#include "kit/Icons.h"

namespace tesmar::ui
{

TesmarMenuButton::TesmarMenuButton() : juce::Button ("Menu")
{
    setTooltip ("Menu");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Clicking the button does not take keyboard focus.
    setWantsKeyboardFocus (false);
}

void TesmarMenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool active = highlighted || down || getToggleState();
    const auto square = juce::Rectangle<float> (18.0f, 18.0f).withCentre (getLocalBounds().toFloat().getCentre());
    drawKitIcon (g, kitIconMenu, square, juce::Colour (active ? activeColour : idleColour));
}

} // namespace tesmar::ui
