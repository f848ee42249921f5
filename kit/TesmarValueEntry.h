#pragma once

#include "kit/TesmarTextBox.h"
#include "kit/ValueEntryParsing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace tesmar::ui
{

// One control that can be set by typing, as its panel describes it to the shared entry. The panel owns it
// and names itself as the owner: a commit that arrives after the owner is gone is dropped.
struct EntryParam
{
    EntryParam() = default;
    // Over the parameter's own range and texts, with this unit ("dB", "Hz", "ms", "%" or empty).
    EntryParam (juce::RangedAudioParameter& parameter, juce::String unit, juce::Component* owner);

    juce::RangedAudioParameter* parameter = nullptr;
    // The range of typed values; by default the parameter's own.
    juce::NormalisableRange<float> range;
    juce::String unit;
    // Typed value to the parameter's normalised value; without it the parameter's own normalisation.
    std::function<float (float)> mapping;
    // The text the box opens with; without it the parameter's current value text.
    std::function<juce::String()> text;
    juce::Component::SafePointer<juce::Component> owner;
    // The normalised value last committed.
    float pending = 0.0f;

    // The normalised value a typed value stands for, clamped to 0..1 (not finite counts as 0).
    float normalisedFor (float typedValue) const;
    // Posts the application of the pending value to the message thread: there, if the owner still exists,
    // one complete change gesture (begin, set with host notification, end) on the parameter.
    void endChangeGesture();
};

// The editor's one typed-value box. A panel opens it over a control with openFor; it opens pre-filled
// with the control's value, fully selected. Return or a click elsewhere applies the text, Escape abandons
// it. Text that is no value for the control changes nothing; values out of range are clamped. The change
// reaches the parameter as one gesture, posted so that it happens after the box has let go of the focus.
// The box lives in the component its owner added it to (the editor) and is laid out in that component's
// pixels. Message thread only.
class TesmarValueEntry : public juce::Component
{
public:
    enum class Outcome
    {
        none = 0,
        committed = 1,
        rejected = 2,
        cancelled = 3
    };

    struct Options
    {
        // The box in the host component's coordinates; a width or height below 1 means the host's bounds.
        juce::Rectangle<float> box;
        // The kind of the entry's unit; derive takes it from the entry's unit text.
        UnitKind unitKind = UnitKind::derive;
        // Tried before the choices and the number grammar, in the entry's typed units.
        EntryTextParser parser;
        // Rewrite a bare number that opens the box with the entry's unit.
        bool canonicalNumbers = true;
    };

    // The box never grows smaller than this, in its parent's pixels.
    static constexpr int minimumWidth = 64, minimumHeight = 22;

    TesmarValueEntry();
    ~TesmarValueEntry() override;

    // Opens the box for the control over the host component. An open box is committed first. Without a
    // parent (nobody added the entry to a component) nothing opens.
    void openFor (juce::Component& host, EntryParam& param, const Options& options);
    // Closes an open box: with commit, the text is parsed and applied (or refused); without, abandoned.
    void close (bool commit);

    bool isOpen() const noexcept { return isVisible(); }
    Outcome lastOutcome() const noexcept { return outcome; }
    // Told after every close.
    std::function<void (Outcome)> onOutcome;

    juce::TextEditor& textBox() noexcept { return editor; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Draws nothing of the text editor but its text and caret.
    struct BareLookAndFeel : public juce::LookAndFeel_V4
    {
        void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    };

    struct MouseWatcher;

    void applyColours();
    void stopWatching();

    BareLookAndFeel bare;
    TesmarTextBox editor;
    std::unique_ptr<MouseWatcher> watcher;

    std::function<std::optional<float> (const juce::String&)> parse;
    std::function<void (float)> commit;
    bool closing = false;
    Outcome outcome = Outcome::none;
    juce::Colour background { 0xFF131417 }, accent { 0xFFFF6A1F };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesmarValueEntry)
};

} // namespace tesmar::ui
