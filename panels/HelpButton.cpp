/*
 * A button that strokes a cached question-mark glyph, scaled into its middle, in a lighter colour
 * while hovered or held.
 */
#include "panels/HelpButton.h"

namespace reso::ui
{

HelpButton::HelpButton() : juce::Button ("Quickstart")
{
    setTooltip ("Quickstart");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // It never takes keyboard focus, so clicking it leaves focus where it was.
    setWantsKeyboardFocus (false);
    setBounds (936, 8, 26, 24);
}

const juce::Path& HelpButton::glyph()
{
    static const juce::Path path = [] {
        auto p = juce::Drawable::parseSVGPath ("M9.09 9a3 3 0 0 1 5.83 1c0 2-3 3-3 3 M12 17h.01");
        p.addEllipse (2.0f, 2.0f, 20.0f, 20.0f);
        return p;
    }();
    return path;
}

void HelpButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // the 24-unit glyph at three quarters, 18 x 18, in the middle of the button
    constexpr float scale = 0.75f;
    const auto centre = getLocalBounds().toFloat().getCentre();
    // With bounds of 26 × 24 the centre is (13, 12), so the 18-unit glyph starts at (4, 3).
    const auto transform = juce::AffineTransform::scale (scale).translated (centre.x - 12.0f * scale, centre.y - 12.0f * scale);
    g.setColour (juce::Colour (highlighted || down ? activeColour : idleColour));
    g.strokePath (glyph(), juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
        transform);
}

} // namespace reso::ui
