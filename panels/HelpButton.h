#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace reso::ui
{

// The round question mark at the top right of the strip that brings the quickstart card back. It sits on
// the design surface at (936, 8, 26, 24); the editor decides what a click does.
class HelpButton : public juce::Button
{
public:
    static constexpr std::uint32_t activeColour = 0xFFECECEE, idleColour = 0xFFA2A5AE;

    HelpButton();

    // The glyph in its 24-unit box: a circle and the question mark, built once.
    static const juce::Path& glyph();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace reso::ui
