/*
 * A single typed-value box that panels open over a control. openFor builds a parser and a
 * committer from the control's EntryParam and options, sizes the box in the parent's pixels and
 * focuses it. Return, Escape, focus loss and any mouse press outside the box all end in close,
 * which runs the parser and committer once and reports the outcome. A commit stores the normalised
 * value on the EntryParam and posts one full change gesture, which is dropped if the owning panel
 * is gone by then.
 */
#include "kit/TesmarValueEntry.h"

#include "kit/TesmarFonts.h"
#include "kit/TesmarLookAndFeel.h"

#include <cmath>

namespace tesmar::ui
{

EntryParam::EntryParam (juce::RangedAudioParameter& p, juce::String unitText, juce::Component* ownerComponent)
    : parameter (&p), range (p.getNormalisableRange()), unit (std::move (unitText)), owner (ownerComponent)
{
}

float EntryParam::normalisedFor (float typedValue) const
{
    float normalised = 0.0f;
    // The custom mapping takes precedence over the parameter's own normalisation; with neither,
    // the result is 0.
    if (mapping)
        normalised = mapping (typedValue);
    else if (parameter != nullptr)
        normalised = parameter->convertTo0to1 (typedValue);
    // A NaN or infinite result becomes 0 rather than being clamped, so it lands at the bottom of
    // the range.
    return std::isfinite (normalised) ? juce::jlimit (0.0f, 1.0f, normalised) : 0.0f;
}

void EntryParam::endChangeGesture()
{
    if (parameter == nullptr)
        return;
    // The pointer and the pending value are captured now, so a later commit posts its own value;
    // only the owner's SafePointer decides whether this one still applies.
    juce::MessageManager::callAsync ([p = parameter, value = pending, panel = owner] {
        if (panel == nullptr)
            return; // the panel went away: the typed value goes with it
        p->beginChangeGesture();
        p->setValueNotifyingHost (value);
        p->endChangeGesture();
    });
}

//==============================================================================
// While a box is open: a press on any other component of the process applies it, whether or not that
// component takes the keyboard focus away from the box.
struct TesmarValueEntry::MouseWatcher : public juce::MouseListener
{
    explicit MouseWatcher (TesmarValueEntry& e) : entry (e) {}
    ~MouseWatcher() override { stop(); }

    // The flag makes start and stop idempotent: repeated starts register the listener once, and
    // the destructor can call stop whether or not it is watching.
    void start()
    {
        if (! watching)
            juce::Desktop::getInstance().addGlobalMouseListener (this);
        watching = true;
    }

    void stop()
    {
        if (watching)
            juce::Desktop::getInstance().removeGlobalMouseListener (this);
        watching = false;
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        auto* target = e.eventComponent;
        // Presses on the box or its text editor are ignored; any other press commits, even on a
        // component that never takes the focus.
        if (entry.isOpen() && target != &entry && ! entry.isParentOf (target))
            entry.close (true);
    }

    TesmarValueEntry& entry;
    bool watching = false;
};

TesmarValueEntry::TesmarValueEntry() : watcher (std::make_unique<MouseWatcher> (*this))
{
    setVisible (false);
    setWantsKeyboardFocus (false);

    // The bare look and feel drops the editor's own background and outline, so this component's
    // paint draws the frame.
    editor.setLookAndFeel (&bare);
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setScrollbarsShown (false);
    editor.setPopupMenuEnabled (false); // a menu would take the focus and apply the box under it
    editor.setBorder ({});
    editor.setIndents (0, 0);
    editor.setJustification (juce::Justification::centred);
    editor.setSelectAllWhenFocused (true);
    editor.setInputRestrictions (64); // a value with its unit is a few characters; a paste is cut there
    // Return applies and Escape abandons while the key is still being handled, so both come before
    // any click that follows.
    editor.onReturnKey = [this] { close (true); };
    editor.onEscapeKey = [this] { close (false); };
    // focus loss is reported later through the message queue: by then this box may have been closed and
    // another opened with the focus, which must stay open
    editor.onFocusLost = [this] {
        if (! editor.hasKeyboardFocus (true))
            close (true);
    };
    addAndMakeVisible (editor);
}

TesmarValueEntry::~TesmarValueEntry()
{
    // closing the editor abandons an open box: whoever it was opened for is going away too
    editor.onReturnKey = nullptr;
    editor.onEscapeKey = nullptr;
    editor.onFocusLost = nullptr;
    // The global mouse listener is removed before the watcher and this component are torn down.
    stopWatching();
    parse = nullptr;
    commit = nullptr;
    editor.setLookAndFeel (nullptr);
}

void TesmarValueEntry::openFor (juce::Component& host, EntryParam& param, const Options& options)
{
    // Opening over another control commits the old box first, with the old control's own parse and
    // commit.
    if (isOpen())
        close (true);

    auto* parent = getParentComponent();
    if (parent == nullptr || param.parameter == nullptr)
        return;

    EntryRules rules;
    rules.range = param.range;
    rules.unitText = param.unit;
    // With derive, the unit text decides, e.g. "dB" gives decibels.
    rules.kind = options.unitKind == UnitKind::derive ? unitKindOf (param.unit) : options.unitKind;
    // The parameter's value strings let a typed choice name select its step.
    rules.choices = param.parameter->getAllValueStrings();
    rules.custom = options.parser;

    // Both closures hold only a SafePointer to the panel: once it is gone, parse returns nothing,
    // so the close counts as rejected and commit writes nothing.
    juce::Component::SafePointer<juce::Component> owner = param.owner;
    parse = [rules, owner] (const juce::String& text) -> std::optional<float> {
        if (owner == nullptr)
            return std::nullopt;
        return parseEntryText (text, rules);
    };
    commit = [entryParam = &param, owner] (float value) {
        if (owner == nullptr)
            return; // the panel and its entry description are gone
        entryParam->pending = entryParam->normalisedFor (value);
        entryParam->endChangeGesture();
    };

    const auto current = param.text ? param.text() : param.parameter->getCurrentValueAsText();
    // E.g. over a percent range of 0..1 with interval 0.01, the value text "0.50" opens as "50%".
    const auto shown = initialEntryText (current, rules, options.canonicalNumbers);

    // the box in the parent's pixels: at least the minimum size around the same centre, inside the parent
    auto box = options.box.getWidth() < 1.0f || options.box.getHeight() < 1.0f ? host.getLocalBounds().toFloat()
                                                                               : options.box;
    // Options.box is in the host's coordinates; it is converted to the parent's.
    box = parent->getLocalArea (&host, box);
    // A 40×16 label area grows to 64×22 around the same centre, then is rounded and kept inside
    // the parent.
    box = box.withSizeKeepingCentre (std::max (box.getWidth(), (float) minimumWidth),
        std::max (box.getHeight(), (float) minimumHeight));
    const auto bounds = box.toNearestInt().constrainedWithin (parent->getLocalBounds());

    applyColours();
    // The font is 55% of the box height, kept within 12..20; the 22-pixel minimum gives 12.1.
    editor.setFont (weightedFont (0, juce::jlimit (12.0f, 20.0f, (float) bounds.getHeight() * 0.55f)));
    editor.setText (shown, juce::dontSendNotification);
    setBounds (bounds);
    setVisible (true);
    // The box is raised without taking the focus; the editor then takes it and selects everything,
    // so typing replaces the value.
    toFront (false);
    watcher->start();
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void TesmarValueEntry::close (bool apply)
{
    if (! isVisible() || closing)
        return;
    // The guard blocks re-entry from callbacks that run while this close is under way.
    const juce::ScopedValueSetter<bool> guard (closing, true);

    // Parse and commit are moved out first, so each opening commits at most once.
    auto parseText = std::move (parse);
    auto commitValue = std::move (commit);
    parse = nullptr;
    commit = nullptr;
    const auto text = editor.getText();
    stopWatching();
    // The box is hidden before anything is applied, so the commit and onOutcome already see a
    // closed box.
    setVisible (false);

    if (! apply)
        outcome = Outcome::cancelled;
    else if (parseText && commitValue)
    {
        // Text that parses to nothing leaves the parameter untouched and counts as rejected.
        if (const auto value = parseText (text))
        {
            commitValue (*value);
            outcome = Outcome::committed;
        }
        else
            outcome = Outcome::rejected;
    }
    else
        outcome = Outcome::rejected;

    if (onOutcome)
        onOutcome (outcome);
}

void TesmarValueEntry::stopWatching() { watcher->stop(); }

void TesmarValueEntry::applyColours()
{
    auto text = juce::Colour (0xFFE8E9EC);
    background = juce::Colour (0xFF131417);
    accent = juce::Colour (0xFFFF6A1F);
    // The fallback colours stand unless the current look and feel is the kit's, whose palette then
    // supplies text, background and accent.
    if (auto* kit = dynamic_cast<TesmarLookAndFeel*> (&getLookAndFeel()))
    {
        text = juce::Colour (kit->palette().textHigh);
        background = juce::Colour (kit->palette().sunken);
        accent = juce::Colour (kit->palette().accent);
    }

    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    editor.setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.3f));
    editor.setColour (juce::CaretComponent::caretColourId, accent);
    // The editor's own fills and outlines stay transparent, so only the background and accent
    // frame drawn in paint show.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
             juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        editor.setColour (id, juce::Colours::transparentBlack);
}

void TesmarValueEntry::paint (juce::Graphics& g)
{
    // Draws a rounded background, a dark one-pixel line just inside the top edge, and the accent
    // outline.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (background);
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (1.0f, 1.0f, std::max (0.0f, (float) getWidth() - 2.0f), 1.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (area, 2.0f, 1.0f);
}

void TesmarValueEntry::resized()
{
    // The editor is inset 4 pixels left and right and 1 pixel top and bottom; max keeps a tiny box
    // from getting negative sizes.
    editor.setBounds (4, 1, std::max (0, getWidth() - 8), std::max (0, getHeight() - 2));
}

} // namespace tesmar::ui
