/*
 * Draws the framework's corner resizer as a stroked corner icon in the bottom-right square of its
 * bounds, coloured by hover or press, and wraps the base drag handling so onDragStart runs before
 * the resize starts and onDragEnd after it ends.
 */
#include "kit/TesmarResizeCorner.h"

#include "kit/Icons.h"
#include "kit/TesmarLookAndFeel.h"

namespace tesmar::ui
{

TesmarResizeCorner::TesmarResizeCorner (juce::Component* componentToResize,
    juce::ComponentBoundsConstrainer* sizeConstrainer)
    : juce::ResizableCornerComponent (componentToResize, sizeConstrainer)
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    setRepaintsOnMouseActivity (true);
}

void TesmarResizeCorner::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;
    // The icon sits in the largest square flush with the bottom-right corner, e.g. a 20×14 corner
    // gives a 14-pixel square starting at x 6.
    const int side = std::min (getWidth(), getHeight());
    if (side < 8)
        return;

    static const juce::Path corner = juce::Drawable::parseSVGPath ("M21 8v11a2 2 0 0 1-2 2H8 M17 13l-4 4");
    const juce::Rectangle<float> square ((float) (getWidth() - side), (float) (getHeight() - side), (float) side,
        (float) side);
    const bool hovered = isMouseOver (true) || isMouseButtonDown();
    strokeIconPath (g, corner, square, TesmarLookAndFeel::resizeCornerColour (*this, hovered));
}

void TesmarResizeCorner::mouseDown (const juce::MouseEvent& e)
{
    if (onDragStart)
        onDragStart();
    juce::ResizableCornerComponent::mouseDown (e);
    // Each press and release repaints so the icon switches between its hovered and idle colour at
    // once.
    repaint();
}

void TesmarResizeCorner::mouseUp (const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseUp (e);
    if (onDragEnd)
        onDragEnd();
    repaint();
}

} // namespace tesmar::ui
