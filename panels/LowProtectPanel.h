#pragma once

#include "kit/Layers.h"
#include "kit/TesmarValueEntry.h"
#include "panels/PanelBasics.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace reso::ui
{

// Where the low-protect fader is, in design units (the panel sits at 246, 498, 200 x 42).
namespace lowprotect
{
inline constexpr float originX = 246, originY = 498;
inline const juce::Rectangle<float> hitArea { 246, 516, 200, 22 };
inline constexpr float trackX = 252, trackWidth = 188, trackY = 527;
inline const juce::Rectangle<float> entryBox { 368, 499, 72, 20 };
// At or below this the protection is off.
inline constexpr float offHz = 40.5f;

// "OFF" at or below 40.5 Hz, otherwise the rounded frequency: "120 HZ".
std::string valueText (float hz);
// "off" in any case means the bottom of the range (40 Hz); anything else is not this parser's.
std::optional<float> parseOff (const juce::String& text);
} // namespace lowprotect

// What the low-protect panel draws.
struct LowProtectModel
{
    std::string text;
    float value = 0; // normalised
    bool bypass = false;
    float hover = 0, press = 0;
};

// The picture, in design units, group "low_protect".
tesmar::ui::LayerList lowProtectLayers (const LowProtectModel& model);

// The LOW PROTECT fader under the history view: steady low tones below its frequency are protected from
// suppression; at its bottom it is off. It works like the rail's faders: drag (Shift or Ctrl fine), wheel,
// Alt-click or right-click reset, and a double-click anywhere on it opens the typed entry, which takes
// "off" too. Every edit is one complete change gesture. Message thread only.
class LowProtectPanel : public juce::Component
{
public:
    explicit LowProtectPanel (juce::AudioProcessorValueTreeState& parameters);
    ~LowProtectPanel() override;

    void setValueEntry (tesmar::ui::TesmarValueEntry* shared) noexcept { valueEntry = shared; }
    void openEntry();
    tesmar::ui::EntryParam& entryParam() noexcept { return entry; }

    bool tick();
    const LowProtectModel& model() const noexcept { return current; }
    // The pointer is over the fader, or holds it.
    bool isHovered() const noexcept { return inside || pressed; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    static juce::Point<float> design (const juce::MouseEvent& e);
    float hz() const { return lowProtect.convertFrom0to1 (lowProtect.getValue()); }
    void setInside (bool nowInside);
    void rebuild();

    juce::RangedAudioParameter& lowProtect;
    juce::RangedAudioParameter& bypass;
    HoverPress level;
    bool inside = false, pressed = false, dirty = true, seenAny = false;
    float lastValue = 0, lastBypass = 0;
    FaderGrip grip;

    tesmar::ui::EntryParam entry;
    tesmar::ui::TesmarValueEntry* valueEntry = nullptr;
    LowProtectModel current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowProtectPanel)
};

} // namespace reso::ui
