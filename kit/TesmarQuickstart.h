#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace tesmar::ui
{

// Whether an editor shows the quickstart card by itself: decided once, as soon as the opening reveal has
// run to its end while nothing holds it back (the plug-in bypassed, or a panel the user opened still over the
// editor); the card then shows unless the user has seen it ("quickstartSeen", or the older marker file),
// which is asked only then.
class QuickstartGate
{
public:
    // Called every tick; true exactly once, on the tick the card should show. held: wait, decide later.
    bool shouldShow (bool introStarted, double introProgress, double introLength, bool held,
        const std::function<bool()>& seenBefore);
    bool isDecided() const noexcept { return decided; }

private:
    bool decided = false;
};

// The card's parts in window pixels for a card rectangle: the two buttons and the three text boxes, which
// give way in turn when the card is too low.
struct QuickstartLayout
{
    juce::Rectangle<int> start, skip;
    juce::Rectangle<float> label, title, body;

    static QuickstartLayout forCard (juce::Rectangle<int> card);
};

// The card that greets a new user: the product's name, three lines on what the view shows, START and
// SKIP. Both buttons hide it and tell onSeen, then onStart or onSkip. The component covers the editor but
// only its card takes clicks, so the panels around it stay usable. Window pixels, not the scaled design
// surface; it never takes keyboard focus. Message thread only.
class TesmarQuickstart : public juce::Component
{
public:
    static constexpr int cardWidth = 520, cardHeight = 240;

    TesmarQuickstart (const juce::String& productName, std::uint32_t accent);
    ~TesmarQuickstart() override;

    void setBodyText (const juce::String& text);
    const juce::String& getBodyText() const noexcept { return body; }

    // Covers the area, centres the card in it and shows it in front, without taking focus.
    void showIn (juce::Rectangle<int> area);
    // Places the card (component coordinates) and lays the buttons out for it.
    void setCard (juce::Rectangle<int> newCard);
    juce::Rectangle<int> getCard() const noexcept { return card; }
    void layoutButtons();
    // Hides the card; then onSeen, then onStart (START) or onSkip (SKIP).
    void dismiss (bool start);

    std::function<void()> onSeen, onStart, onSkip;

    juce::TextButton& getStartButton() noexcept { return startButton; }
    juce::TextButton& getSkipButton() noexcept { return skipButton; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override { layoutButtons(); }

private:
    juce::String name, body;
    std::uint32_t accent;
    juce::Rectangle<int> card;
    juce::TextButton startButton { "START" }, skipButton { "SKIP" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TesmarQuickstart)
};

} // namespace tesmar::ui
