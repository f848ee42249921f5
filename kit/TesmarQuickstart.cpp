/*
 * Shows the first-run quickstart card. QuickstartGate decides once, after the intro has played to
 * its end and nothing holds it, whether the card should show. QuickstartLayout divides a card into
 * label, title, body and the two buttons. TesmarQuickstart covers an area, centres the card, and
 * places the buttons from the same layout it paints with. Either button hides the card, calls
 * onSeen, then calls onStart or onSkip.
 */
#include "kit/TesmarQuickstart.h"

#include "kit/TesmarFonts.h"
#include "kit/TesmarLookAndFeel.h"

#include <algorithm>

namespace tesmar::ui
{

bool QuickstartGate::shouldShow (bool introStarted, double introProgress, double introLength, bool held,
    const std::function<bool()>& seenBefore)
{
    // decided latches on the first call that gets past these checks, so seenBefore is asked at
    // most once and every later call returns false.
    if (decided || ! introStarted || introProgress < introLength || held)
        return false;
    decided = true;
    return ! seenBefore();
}

QuickstartLayout QuickstartLayout::forCard (juce::Rectangle<int> card)
{
    QuickstartLayout layout;
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();

    // Buttons are 30 tall with their bottom 16 above the card's bottom. A card shorter than 33
    // gives 0. Example: h 200 puts their top at y + 154.
    const int buttonHeight = h < 33 ? 0 : std::min (h - 32, 30);
    const int buttonTop = y + h - 16 - buttonHeight;
    // Example: width 360 gives the start button 96 wide at x + 244. The skip button gets
    // clamp(216, 0, 96) = 96 at x + 140, 8 to the left.
    const int startWidth = std::max (0, std::min (w - 40, 96));
    const int startX = x + w - 20 - startWidth;
    const int skipWidth = std::clamp (startX - 8 - (x + 20), 0, 96);
    layout.start = { startX, buttonTop, startWidth, buttonHeight };
    layout.skip = { startX - 8 - skipWidth, buttonTop, skipWidth, buttonHeight };

    // each box takes what it needs of what is left of the card's height less its margins
    float left = (float) std::max (0, h - 32);
    const auto take = [&left] (float wanted) {
        const float given = std::min (wanted, left);
        left -= given;
        return given;
    };
    const float textX = (float) x + 20.0f, textW = (float) std::max (0, w - 40);
    float top = (float) y + 16.0f;
    const float labelH = take (16.0f);
    layout.label = { textX, top, textW, labelH };
    top += labelH + take (8.0f);
    const float titleH = take (22.0f);
    layout.title = { textX, top, textW, titleH };
    top += titleH + take (8.0f);
    layout.body = { textX, top, textW, take ((float) std::max (0, h - 124)) };
    return layout;
}

//==============================================================================
TesmarQuickstart::TesmarQuickstart (const juce::String& productName, std::uint32_t accentColour)
    : name (productName), accent (accentColour)
{
    setName ("Quickstart");
    setWantsKeyboardFocus (false);
    setVisible (false);
    // The look-and-feel property marks Start as the primary button.
    startButton.getProperties().set (TesmarLookAndFeel::primaryProperty, true);
    startButton.setWantsKeyboardFocus (false);
    skipButton.setWantsKeyboardFocus (false);
    startButton.onClick = [this] { dismiss (true); };
    skipButton.onClick = [this] { dismiss (false); };
    addAndMakeVisible (skipButton);
    addAndMakeVisible (startButton);
}

TesmarQuickstart::~TesmarQuickstart() = default;

void TesmarQuickstart::setBodyText (const juce::String& text)
{
    body = text;
    repaint();
}

void TesmarQuickstart::showIn (juce::Rectangle<int> area)
{
    setBounds (area);
    // The card has a fixed size centred in the area. setCard also places the buttons.
    setCard (juce::Rectangle<int> (cardWidth, cardHeight).withCentre (getLocalBounds().getCentre()));
    setVisible (true);
    toFront (false);
}

void TesmarQuickstart::setCard (juce::Rectangle<int> newCard)
{
    card = newCard;
    layoutButtons();
    repaint();
}

void TesmarQuickstart::layoutButtons()
{
    const auto layout = QuickstartLayout::forCard (card);
    startButton.setBounds (layout.start);
    skipButton.setBounds (layout.skip);
}

void TesmarQuickstart::dismiss (bool start)
{
    // The card is hidden before any callback. onSeen runs before the chosen action.
    setVisible (false);
    if (onSeen)
        onSeen();
    // Both callbacks are optional, so only the chosen one is checked before it is called.
    if (start ? (bool) onStart : (bool) onSkip)
        (start ? onStart : onSkip)();
}

// Outside the card the component refuses hits, so clicks there go to what lies beneath.
bool TesmarQuickstart::hitTest (int x, int y) { return card.contains (x, y); }

void TesmarQuickstart::paint (juce::Graphics& g)
{
    // An empty card, as before the first showIn, paints nothing.
    if (card.isEmpty())
        return;
    juce::DropShadow (juce::Colour (0x40000000), 10, { 0, 3 }).drawForRectangle (g, card);
    g.setColour (juce::Colour (0xFF202228));
    g.fillRect (card);
    g.setColour (juce::Colour (0xFF2E3138));
    g.drawRect (card, 1);

    // The same layout as layoutButtons keeps the text and the buttons from overlapping.
    const auto layout = QuickstartLayout::forCard (card);
    g.setColour (juce::Colour (accent));
    g.setFont (weightedFont (0, 9.5f, 0.0f));
    g.drawText ("// QUICKSTART", layout.label, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xFFE8E9EC));
    g.setFont (weightedFont (2, 17.0f, 0.0f));
    g.drawText ("WELCOME TO " + name.toUpperCase(), layout.title, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xFF9DA1A9));
    g.setFont (weightedFont (1, 12.0f, 0.0f));
    // The body wraps to at most 6 lines and is never squeezed narrower, because the minimum scale
    // is 1.
    g.drawFittedText (body, layout.body.toNearestInt(), juce::Justification::topLeft, 6, 1.0f);
}

} // namespace tesmar::ui
