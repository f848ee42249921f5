/*
 * Shows a failure message as a card at the bottom of an area. show stores the three lines, covers
 * the area, sizes the card to the widest line and starts the timer. setArea places the card again
 * after a resize. dismiss, called by the timer or by a click on the card, stops the timer and
 * hides the notice.
 */
#include "kit/TesmarNotice.h"

#include "kit/TesmarFonts.h"

namespace tesmar::ui
{

TesmarNotice::TesmarNotice()
{
    setName ("Notice");
    setWantsKeyboardFocus (false);
    setVisible (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Stopping the timer means no callback reaches a destroyed notice.
TesmarNotice::~TesmarNotice() { stopTimer(); }

void TesmarNotice::show (juce::Rectangle<int> area, const juce::String& newHeading, const juce::String& newSubject,
    const juce::String& newReason)
{
    heading = newHeading;
    subject = newSubject;
    reason = newReason;
    setArea (area);
    setVisible (true);
    toFront (false);
    // Starting the timer again resets it, so a second show before the first expires gives the full
    // showMs again.
    startTimer (showMs);
}

void TesmarNotice::setArea (juce::Rectangle<int> area)
{
    setBounds (area);
    placeCard();
    repaint();
}

void TesmarNotice::placeCard()
{
    const auto font = kitFont (0, 10.0f, 0.0f);
    // The width is the widest of the three lines plus 16 on each side, matching the inset used in
    // paint.
    const int wanted = (int) std::ceil (std::max ({ kitFont (1, 10.0f, 1.0f).getStringWidthFloat (heading),
                           font.getStringWidthFloat (subject), font.getStringWidthFloat (reason) }))
                       + 32;
    // The width is capped at maxCardWidth and at the area's width less 16 on each side. It is
    // never negative.
    const int width = std::max (0, std::min ({ wanted, maxCardWidth, getWidth() - 2 * sideMargin }));
    // The card is centred horizontally, with its bottom 16 pixels above the area's bottom.
    card = { (getWidth() - width) / 2, getHeight() - bottomMargin - cardHeight, width, cardHeight };
}

void TesmarNotice::dismiss()
{
    stopTimer();
    setVisible (false);
}

void TesmarNotice::paint (juce::Graphics& g)
{
    const auto box = card.toFloat();
    {
        juce::Path shape;
        shape.addRoundedRectangle (box, 10.0f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 24, { 0, 8 }).drawForPath (g, shape);
    }
    g.setColour (juce::Colour (0xFF17181B));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (0xFFE5484D).withAlpha (0.6f));
    g.drawRoundedRectangle (box.reduced (0.5f), 9.5f, 1.0f);

    // The heading, subject and reason sit 0, 15 and 29 pixels below the 8-pixel top padding, each
    // clipped to its own line.
    const auto lines = box.reduced (16.0f, 8.0f);
    g.setColour (juce::Colour (0xFFECECEE));
    g.setFont (kitFont (1, 10.0f, 1.0f));
    g.drawText (heading, lines.withHeight (14.0f), juce::Justification::centredLeft, true);
    g.setFont (kitFont (0, 10.0f, 0.0f));
    g.setColour (juce::Colour (0xFFA2A5AE));
    g.drawText (subject, lines.withTrimmedTop (15.0f).withHeight (13.0f), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xFF7A7D86));
    g.drawText (reason, lines.withTrimmedTop (29.0f).withHeight (13.0f), juce::Justification::centredLeft, true);
}

} // namespace tesmar::ui
