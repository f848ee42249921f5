#pragma once

#include "kit/TesmarValueEntry.h"
#include "panels/RailModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace reso::ui
{

// The column of controls right of the history view: the DEPTH fader with its cut in dB, SHARPNESS and
// SELECTIVITY, ATTACK, RELEASE, MIX and TRIM, the MODE, STEREO and QUALITY switches and the DELTA and BYPASS
// lamps. Faders drag (Shift or Ctrl for fine), step with the wheel, reset to their default with Alt-click or
// a right-click, and open the typed entry on a double-click; switches and lamps act on the press. Every
// edit is one complete change gesture, a drag from its first movement to the release. The panel polls the
// parameters in its tick (the editor's timer: 60 Hz, 20 Hz at rest) and paints through named layers. Message
// thread only.
class RailPanel : public juce::Component
{
public:
    explicit RailPanel (juce::AudioProcessorValueTreeState& parameters);
    ~RailPanel() override;

    // The editor's shared typed entry; double-clicks open nothing without one.
    void setValueEntry (tesmar::ui::TesmarValueEntry* shared) noexcept { valueEntry = shared; }
    // Opens the typed entry over a fader.
    void openEntry (int fader);
    tesmar::ui::EntryParam& entryParam (int fader) { return entries[(size_t) juce::jlimit (0, chrome::faderCount - 1, fader)]; }
    // The DEPTH entry's reading of typed text: a percentage of "depth" becomes its cut in dB, a bare number
    // or dB its magnitude in dB; nothing for other units.
    std::optional<float> parseDepthText (const juce::String& text) const;

    // Eases the highlights and rebuilds when something moved or a parameter changed; true when it repainted.
    bool tick();

    const RailModel& model() const noexcept { return current; }
    // The control under the pointer, or the one held by a drag; -1 for none.
    int hoveredControl() const noexcept { return pressed >= 0 ? pressed : hovered; }
    tesmar::ui::LayerList layers() const { return railLayers (current); }
    juce::RangedAudioParameter& parameter (int ctl) const { return *params[(size_t) ctl]; }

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
    float normalised (int ctl) const { return params[(size_t) ctl]->getValue(); }
    float plain (int ctl) const;
    bool bypassed() const { return normalised (chrome::bypass) > 0.5f; }
    void hoverAt (juce::Point<float> p);
    void rebuild();
    void makeEntries();

    std::array<juce::RangedAudioParameter*, chrome::ctlCount> params {};
    std::array<HoverPress, chrome::ctlCount> levels {};
    std::array<int, chrome::switchCount> animatedSegments { -1, -1, -1 };
    std::array<float, chrome::ctlCount> lastSeen {};
    bool seenAny = false, dirty = true;

    int hovered = -1, hoveredSegment = -1, pressed = -1, pressedSegment = -1;
    FaderGrip grip;

    std::array<tesmar::ui::EntryParam, chrome::faderCount> entries;
    tesmar::ui::TesmarValueEntry* valueEntry = nullptr;
    RailModel current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RailPanel)
};

} // namespace reso::ui
