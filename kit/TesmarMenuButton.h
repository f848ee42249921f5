#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesmar::ui
{

// The button that opens the main menu: the kit's three-line icon in an 18 x 18 square centred in the
// button, light while hovered, pressed or toggled on, grey otherwise.
class TesmarMenuButton : public juce::Button
{
public:
    static constexpr std::uint32_t activeColour = 0xFFECECEE, idleColour = 0xFFA2A5AE;

    TesmarMenuButton();
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace tesmar::ui
