/*
 * Draws the about card over a covered area and turns clicks and Escape into closing the card or
 * opening its links. The card's top-left corner is set by showIn and kept inside the area by
 * setArea. Every element is drawn and hit-tested as an offset from that corner. linkBoxes computes
 * the link geometry once for paint, mouseMove and mouseUp alike, so the drawn links and their
 * clickable areas always match. close hides the component and notifies onClose.
 */
#include "kit/TesmarAboutWindow.h"

#include "kit/Icons.h"
#include "kit/TesmarFonts.h"

namespace tesmar::ui
{

namespace
{
constexpr std::uint32_t cardFill = 0xFF17181B, textHigh = 0xFFECECEE, textLow = 0xFF7A7D86, textMid = 0xFFA2A5AE;
const juce::String maker = "TESMAR";

// Draws one line, left-aligned and vertically centred in the box, with an ellipsis when the text
// is too wide.
void text (juce::Graphics& g, const juce::String& s, const juce::Font& font, juce::Colour colour,
    juce::Rectangle<float> box)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (s, box, juce::Justification::centredLeft, true);
}

// The accent blended towards white, used for the product name and for every link and link icon.
juce::Colour lightAccent (std::uint32_t accent)
{
    return juce::Colour (accent).interpolatedWith (juce::Colours::white, 0.356f);
}
} // namespace

TesmarAboutWindow::TesmarAboutWindow (const TesmarProductInfo& productInfo) : info (productInfo)
{
    setName ("About");
    setWantsKeyboardFocus (true);
    // The component stays hidden until showIn.
    setVisible (false);
}

TesmarAboutWindow::~TesmarAboutWindow() = default;

void TesmarAboutWindow::showIn (juce::Rectangle<int> area)
{
    setBounds (area);
    // Integer centring: an 800 x 600 area puts the card at (180, 166). An area narrower than the
    // card gives a negative x, e.g. width 400 gives -20.
    card = { (float) ((area.getWidth() - cardWidth) / 2), (float) ((area.getHeight() - cardHeight) / 2) };
    setVisible (true);
    toFront (true);
    grabKeyboardFocus();
    repaint();
}

void TesmarAboutWindow::setArea (juce::Rectangle<int> area)
{
    setBounds (area);
    // keep the card where the user saw it, but never (partly) outside a smaller window, where it would
    // catch every click unseen
    const float maxX = (float) std::max (0, area.getWidth() - cardWidth);
    const float maxY = (float) std::max (0, area.getHeight() - cardHeight);
    // Example: card.x 180 with a new width of 500 gives maxX 60, so x becomes 60.
    card = { juce::jlimit (0.0f, maxX, card.x), juce::jlimit (0.0f, maxY, card.y) };
    repaint();
}

void TesmarAboutWindow::close()
{
    // Returning early keeps onClose to one call per showing, even if a click and Escape both close
    // the card.
    if (! isVisible())
        return;
    setVisible (false);
    if (onClose)
        onClose();
}

std::vector<TesmarAboutWindow::Link> TesmarAboutWindow::linkBoxes() const
{
    // A link with an empty target is still drawn; mouseUp ignores it.
    const std::pair<juce::String, juce::String> targets[] = {
        { info.makerDomain, info.homePage },
        { "Privacy", info.privacyPage },
        { "Third-party licenses", info.licences },
    };
    const auto font = kitFont (0, 10.0f, 0.0f);
    std::vector<Link> result;
    float x = card.x + 29.0f;
    const float y = card.y + 206.0f;
    for (const auto& [label, target] : targets)
    {
        // The width includes the trailing space that paint draws after each label. The icon sits
        // 1.5 px before the end of that width.
        const float width = font.getStringWidthFloat (label + " ");
        Link link { label, target, { x, y, width, 13.0f }, { x + width - 1.5f, card.y + 208.0f, 9.0f, 9.0f } };
        result.push_back (link);
        // The next link starts 22 px after this one's text width, leaving room for the 9 px icon.
        x += width + 22.0f;
    }
    return result;
}

void TesmarAboutWindow::paint (juce::Graphics& g)
{
    const auto box = cardBounds();
    // All coordinates are offsets from the card corner, so the whole card moves with it.
    const float x = card.x, y = card.y;
    {
        juce::Path shape;
        shape.addRoundedRectangle (box, 14.0f);
        // The shadow is drawn before the fill, so the card covers its own shadow.
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 60, { 0, 24 }).drawForPath (g, shape);
    }
    g.setColour (juce::Colour (cardFill));
    g.fillRoundedRectangle (box, 14.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawRoundedRectangle (box.reduced (0.5f), 13.5f, 1.0f);

    const auto heading = kitFont (1, 17.0f, 1.36f);
    text (g, maker, heading, juce::Colour (textHigh), { x + 29.0f, y + 25.0f, 120.0f, 22.0f });
    // The product name starts after the maker word's measured width, minus one tracking step, plus
    // a 10 px gap.
    const float nameX = x + 29.0f + heading.getStringWidthFloat (maker) - 1.36f + 10.0f;
    text (g, info.name.toUpperCase(), heading, lightAccent (info.accent), { nameX, y + 25.0f, 300.0f, 22.0f });

    drawKitIcon (g, kitIconClose, { x + 399.0f, y + 28.0f, 16.0f, 16.0f }, juce::Colour (textMid));
    text (g, info.tagline, kitFont (2, 14.0f, 0.0f), juce::Colour (textMid), { x + 29.0f, y + 61.0f, 382.0f, 18.0f });

    const juce::Rectangle<float> infoBox (x + 29.0f, y + 93.0f, 382.0f, 99.0f);
    g.setColour (juce::Colours::white.withAlpha (0.03f));
    g.fillRoundedRectangle (infoBox, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (infoBox, 8.0f, 1.0f);
    float rowY = y + 106.0f;
    for (const auto& [label, value] : info.aboutRows())
    {
        text (g, label, kitFont (1, 9.0f, 0.72f), juce::Colour (textLow), { x + 44.0f, rowY, 110.0f, 12.0f });
        text (g, value, kitFont (0, 10.0f, 0.0f), juce::Colour (textHigh), { x + 162.0f, rowY, 234.0f, 13.0f });
        rowY += 20.0f;
    }

    const auto linkFont = kitFont (0, 10.0f, 0.0f);
    for (const auto& link : linkBoxes())
    {
        text (g, link.label + " ", linkFont, lightAccent (info.accent), link.textBox);
        drawKitIcon (g, kitIconExternalLink, link.iconBox, lightAccent (info.accent));
    }
}

void TesmarAboutWindow::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // The hand cursor shows over the close mark or any link's hit box, which is 2 px larger than
    // the text and icon.
    bool overTarget = closeArea().contains (p);
    for (const auto& link : linkBoxes())
        overTarget = overTarget || link.hitBox().contains (p);
    setMouseCursor (overTarget ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void TesmarAboutWindow::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Any click outside the card closes the window, anywhere on the covered area.
    if (! cardBounds().contains (p) || closeArea().contains (p))
    {
        close();
        return;
    }
    for (const auto& link : linkBoxes())
        if (link.hitBox().contains (p))
        {
            // A link with an empty target still takes the click, which ends here without opening
            // anything.
            if (link.target.isNotEmpty())
                opener.open (link.target);
            return;
        }
}

bool TesmarAboutWindow::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false so they reach the parent components.
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    return false;
}

} // namespace tesmar::ui
