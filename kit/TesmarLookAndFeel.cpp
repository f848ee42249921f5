/*
 * Implements the kit look and feel. A stored Palette of ARGB values is written into the
 * framework's colour IDs by applyPalette, and the draw overrides read the palette directly for
 * shades that have no ID. Both constructors and setAccent run applyPalette, so changing the accent
 * needs no other call to reach the colour table. Two helpers feed the drawing: hoverColour moves a
 * colour in the palette's own sunken-to-raised direction, and readableOn flips text to its RGB
 * inverse when the palette's high text would read worse than its inverse on a background. Text
 * buttons carrying the primary property are filled with the accent instead of the raised shade.
 */
#include "kit/TesmarLookAndFeel.h"

#include "kit/TesmarFonts.h"

#include <cmath>

namespace tesmar::ui
{

namespace
{
// Weighted sum of the 0..255 channels with the Rec. 709 coefficients, so the result stays in
// 0..255. It is used only to compare the raised and sunken shades in hoverColour.
float luma (juce::Colour c)
{
    return 0.2126f * (float) c.getRed() + 0.7152f * (float) c.getGreen() + 0.0722f * (float) c.getBlue();
}

// WCAG relative luminance
double luminance (juce::Colour c)
{
    // Linearises one sRGB channel: values at or below 0.03928 take the straight segment and values
    // above it take the 2.4 power curve, so 0 maps to 0 and 255 maps to 1.
    const auto linear = [] (juce::uint8 channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

// WCAG contrast ratio, from 1 for equal luminances up to 21 for black against white. The larger
// luminance is always the numerator, so the order of the arguments does not matter.
double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// Flips each colour channel and forces full opacity, so the inverse of a translucent colour comes
// back opaque.
juce::Colour inverted (juce::Colour c)
{
    return juce::Colour ((juce::uint8) (255 - c.getRed()), (juce::uint8) (255 - c.getGreen()),
        (juce::uint8) (255 - c.getBlue()), (juce::uint8) 255);
}

// True only when the component carries the primary property with a true value; a missing property
// reads as false.
bool isPrimary (const juce::Component& c)
{
    return (bool) c.getProperties().getWithDefault (TesmarLookAndFeel::primaryProperty, false);
}
} // namespace

// Delegates to the palette constructor with a default Palette, so both construction paths run
// applyPalette.
TesmarLookAndFeel::TesmarLookAndFeel() : TesmarLookAndFeel (Palette {}) {}

TesmarLookAndFeel::TesmarLookAndFeel (const Palette& palette) : colours (palette) { applyPalette(); }

// Only the accent changes, but the whole table is written again because several IDs take the
// accent, such as focused outlines, highlights, slider fills and the caret.
void TesmarLookAndFeel::setAccent (std::uint32_t argb)
{
    colours.accent = argb;
    applyPalette();
}

void TesmarLookAndFeel::applyPalette()
{
    using namespace juce;
    // Each palette entry is converted once. textLow and primaryText have no ID here; the draw
    // methods read them directly.
    const auto accent = col (colours.accent), background = col (colours.background),
               surface = col (colours.surface), sunken = col (colours.sunken), raised = col (colours.raised),
               line = col (colours.line), textMid = col (colours.textMid), textHigh = col (colours.textHigh);

    // Pairs each framework colour ID with its palette shade. The popup menu background ID is fully
    // transparent because drawPopupMenuBackground fills the surface itself. Highlighted menu text
    // and on-button text use the background shade so they stand out on the accent fill.
    const std::pair<int, Colour> table[] = {
        { ResizableWindow::backgroundColourId, background },
        { Label::textColourId, textMid },
        { ComboBox::backgroundColourId, raised },
        { ComboBox::textColourId, textHigh },
        { ComboBox::outlineColourId, line },
        { ComboBox::arrowColourId, textMid },
        { ComboBox::buttonColourId, raised },
        { ComboBox::focusedOutlineColourId, accent },
        { PopupMenu::backgroundColourId, surface.withAlpha ((uint8) 0) },
        { PopupMenu::textColourId, textHigh },
        { PopupMenu::headerTextColourId, textMid },
        { PopupMenu::highlightedBackgroundColourId, accent },
        { PopupMenu::highlightedTextColourId, background },
        { TextEditor::backgroundColourId, raised },
        { TextEditor::textColourId, textHigh },
        { TextEditor::outlineColourId, line },
        { TextEditor::focusedOutlineColourId, accent },
        { TextEditor::highlightColourId, accent.withAlpha (0.3f) },
        { TextEditor::highlightedTextColourId, textHigh },
        { CaretComponent::caretColourId, accent },
        { TextButton::buttonColourId, raised },
        { TextButton::buttonOnColourId, accent },
        { TextButton::textColourOffId, textMid },
        { TextButton::textColourOnId, background },
        { ToggleButton::textColourId, textMid },
        { ToggleButton::tickColourId, accent },
        { Slider::rotarySliderFillColourId, accent },
        { Slider::rotarySliderOutlineColourId, line },
        { Slider::trackColourId, accent },
        { Slider::backgroundColourId, line },
        { Slider::thumbColourId, textHigh },
        { Slider::textBoxTextColourId, textHigh },
        { Slider::textBoxBackgroundColourId, Colour (0x00000000) },
        { Slider::textBoxOutlineColourId, Colour (0x00000000) },
        { ScrollBar::thumbColourId, line },
        { AlertWindow::backgroundColourId, surface },
        { AlertWindow::textColourId, textHigh },
        { AlertWindow::outlineColourId, line },
        { TooltipWindow::backgroundColourId, sunken },
        { TooltipWindow::textColourId, textHigh },
        { TooltipWindow::outlineColourId, line },
    };
    // setColour replaces any earlier value for an ID, so a second pass after setAccent overwrites
    // the previous accent everywhere.
    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

// Worked example with the default palette: raised 0x26282E has a luma of about 40.0 and sunken
// 0x131417 about 20.0, so d is about 20 and e at amount 1 is about 0.65. Red moves by 19*0.65, so
// 38 becomes 50; green goes 40 to 53 and blue 46 to 61. Because luma is linear, the result's luma
// rises by 13.
juce::Colour TesmarLookAndFeel::hoverColour (juce::Colour c, float amount) const
{
    // A zero or negative amount returns the colour unchanged; amounts above 1 are capped at 1
    // further down.
    if (amount <= 0.0f)
        return c;
    const auto raised = col (colours.raised), sunken = col (colours.sunken);
    const float d = std::abs (luma (raised) - luma (sunken));
    // Raised and sunken shades with almost equal luma give no direction to move in, and dividing
    // by such a small d would make the step huge, so the colour is returned as is.
    if (d < 0.5f)
        return c;
    // Scaling the raised-minus-sunken difference by 13/d makes the result's luma move by 13*amount
    // units before rounding and clamping. Alpha is carried over unchanged.
    const float e = std::min (amount, 1.0f) * 13.0f / d;
    const auto channel = [e] (juce::uint8 value, juce::uint8 hi, juce::uint8 lo) {
        const float moved = std::round ((float) value + ((float) hi - (float) lo) * e);
        return (juce::uint8) juce::jlimit (0.0f, 255.0f, moved);
    };
    return juce::Colour (channel (c.getRed(), raised.getRed(), sunken.getRed()),
        channel (c.getGreen(), raised.getGreen(), sunken.getGreen()),
        channel (c.getBlue(), raised.getBlue(), sunken.getBlue()), c.getAlpha());
}

// The choice depends only on the palette's textHigh, not on the text passed in. If textHigh
// contrasts with the background at least as well as its inverse, the text is returned as is;
// otherwise it is inverted too. With the default dark palette on the raised shade, textHigh wins
// and the text passes through.
juce::Colour TesmarLookAndFeel::readableOn (juce::Colour text, juce::Colour background) const
{
    const auto high = col (colours.textHigh);
    if (contrast (high, background) >= contrast (inverted (high), background))
        return text;
    return inverted (text);
}

// Static so it works on any component. Under this look and feel it uses that instance's accent and
// textMid; otherwise it falls back to the default palette's accent and textMid, written out as
// literals.
juce::Colour TesmarLookAndFeel::resizeCornerColour (const juce::Component& component, bool hovered)
{
    if (auto* kit = dynamic_cast<TesmarLookAndFeel*> (&component.getLookAndFeel()))
        return juce::Colour (hovered ? kit->colours.accent : kit->colours.textMid);
    return juce::Colour (hovered ? 0xFFFF6A1F : 0xFF9DA1A9);
}

//==============================================================================
void TesmarLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
    bool highlighted, bool down)
{
    // The rectangle is inset by half a pixel so 1 px strokes land on pixel centres. Width and
    // height are floored at zero for buttons less than one pixel wide or tall.
    const auto bounds = juce::Rectangle<float> ((float) 0.5f, 0.5f, (float) std::max (button.getWidth() - 1, 0),
        (float) std::max (button.getHeight() - 1, 0));
    const auto accent = col (colours.accent);

    // Primary buttons get an accent fill, darkened while pressed or lifted by hoverColour while
    // hovered, and a darker accent border. They get no shadow and no toggle tint.
    if (isPrimary (button))
    {
        auto fill = accent;
        fill = down ? fill.darker (0.15f) : (highlighted ? hoverColour (fill, 1.0f) : fill);
        g.setColour (fill);
        g.fillRect (bounds);
        g.setColour (accent.darker (0.25f));
        g.drawRect (bounds, 1.0f);
        return;
    }

    // A toggled-on button is tinted 12% toward the accent and gets a 1.5 px accent border. It does
    // not get the shadow, top highlight and line border of the off state.
    const bool on = button.getToggleState();
    auto base = col (colours.raised);
    if (on)
        base = base.interpolatedWith (accent, 0.12f);
    // Pressed takes priority over hovered, as in the primary branch.
    base = down ? base.darker (0.15f) : (highlighted ? hoverColour (base, 1.0f) : base);

    if (! on)
    {
        juce::Path shape;
        shape.addRectangle (bounds);
        // The shadow is drawn before the fill, so the fill covers its inner part and only the
        // offset edge shows below the button.
        juce::DropShadow (juce::Colour (0x40000000), 4, { 0, 1 }).drawForPath (g, shape);
    }
    g.setColour (base);
    g.fillRect (bounds);
    if (! on)
    {
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // A one-pixel faint white line just inside the top edge; its width is floored at zero for
        // very narrow buttons.
        g.fillRect (bounds.getX() + 1.0f, bounds.getY() + 1.0f, std::max (bounds.getWidth() - 2.0f, 0.0f), 1.0f);
        g.setColour (col (colours.line));
        g.drawRect (bounds, 1.0f);
    }
    else
    {
        g.setColour (accent);
        g.drawRect (bounds, 1.5f);
    }
}

void TesmarLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Colour precedence is primary, then toggled on, then enabled, then disabled. Primary text
    // uses primaryText only when hasPrimaryText is set and otherwise the background shade. The two
    // non-primary idle cases go through readableOn against the raised shade.
    juce::Colour colour;
    if (isPrimary (button))
        colour = col (colours.hasPrimaryText ? colours.primaryText : colours.background);
    else if (button.getToggleState())
        colour = col (colours.accent);
    else if (button.isEnabled())
        colour = readableOn (col (colours.textMid), col (colours.raised));
    else
        colour = readableOn (col (colours.textLow), col (colours.raised));

    g.setFont (weightedFont (1, 11.0f, 0.06f));
    g.setColour (colour);
    // Text is kept 6 px from each side and fitted on a single line.
    g.drawFittedText (button.getButtonText(), 6, 0, std::max (button.getWidth() - 12, 0), button.getHeight(),
        juce::Justification::centred, 1);
}

void TesmarLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto colour = editor.findColour (juce::TextEditor::backgroundColourId);
    // Vertical gradient from 5% brighter at the top to 6% darker at the bottom of the editor's
    // background ID colour, then the same one-pixel top highlight that off buttons get.
    g.setGradientFill (juce::ColourGradient::vertical (colour.brighter (0.05f), 0.0f, colour.darker (0.06f),
        (float) height));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (0, 1, width, 1);
}

void TesmarLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Disabled editors draw no outline at all.
    if (! editor.isEnabled())
        return;
    // Passing true also counts focus held by a child, so the outline stays accent while a child of
    // the editor has focus.
    const bool focused = editor.hasKeyboardFocus (true);
    g.setColour (col (focused ? colours.accent : colours.line));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f), 1.0f);
}

void TesmarLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
    bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    // The thumb takes the middle half of the bar's cross size; for example, a 12 px wide vertical
    // bar gives a 6 px thumb starting 3 px in. Corners round by half the smaller side, so the ends
    // are fully round.
    juce::Rectangle<float> thumb;
    if (vertical)
        thumb = { (float) x + (float) width / 4.0f, (float) thumbStart, (float) width / 2.0f, (float) thumbSize };
    else
        thumb = { (float) thumbStart, (float) y + (float) height / 4.0f, (float) thumbSize, (float) height / 2.0f };

    // Pressed takes priority over hovered; hovered uses textMid at 70% alpha.
    auto colour = col (colours.line);
    if (mouseDown)
        colour = col (colours.textMid);
    else if (mouseOver)
        colour = col (colours.textMid).withAlpha (0.7f);
    g.setColour (colour);
    g.fillRoundedRectangle (thumb, std::min (thumb.getWidth(), thumb.getHeight()) / 2.0f);
}

void TesmarLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Fills and outlines the surface shade here, which is why the popup background ID was made
    // transparent.
    const juce::Rectangle<float> body (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (col (colours.surface));
    g.fillRect (body);
    g.setColour (col (colours.line));
    g.drawRect (body, 1.0f);
}

void TesmarLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
    bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
    const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour* textColour)
{
    // A separator is a 1 px line across the item's centre, inset 10 px on each side.
    if (isSeparator)
    {
        g.setColour (col (colours.line));
        g.fillRect (area.getX() + 10, area.getCentreY(), area.getWidth() - 20, 1);
        return;
    }

    // Only active items show the highlight, inset 4 px at the sides and 1 px at the top and
    // bottom.
    if (isHighlighted && isActive)
    {
        g.setColour (col (colours.raised));
        g.fillRoundedRectangle (area.toFloat().withTrimmedLeft (4).withTrimmedRight (4).withTrimmedTop (1)
                                    .withTrimmedBottom (1), 2.0f);
    }

    auto colour = textColour != nullptr ? *textColour : col (colours.textHigh);
    // Inactive items always use textLow, overriding any colour the item supplies.
    if (! isActive)
        colour = col (colours.textLow);

    const auto x = (float) area.getX(), cy = (float) area.getCentreY();
    if (isTicked)
    {
        g.setColour (col (colours.accent));
        g.fillEllipse (x + 8.0f, cy - 3.0f, 6.0f, 6.0f);
    }

    if (hasSubMenu)
    {
        const float right = (float) area.getRight() - 12.0f;
        juce::Path chevron;
        chevron.startNewSubPath (right - 3.0f, cy - 4.0f);
        chevron.lineTo (right + 1.0f, cy);
        chevron.lineTo (right - 3.0f, cy + 4.0f);
        g.setColour (colour);
        g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved,
                                   juce::PathStrokeType::rounded));
    }

    const auto font = getPopupMenuFont();
    // Text starts 14 px in, plus up to 18 px of indent that shrinks on items narrower than 46 px.
    // For example, a 40 px item gives free 12, so the text starts at x+26, and its width floors at
    // 0 after the 20 px kept on the right for the submenu chevron.
    const int free = std::max (0, area.getWidth() - 28);
    const int left = area.getX() + 14 + std::min (18, free);
    auto textArea = juce::Rectangle<int> (left, area.getY(), std::max (0, area.getRight() - left - 20),
        area.getHeight());
    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    // The shortcut is drawn in a smaller textLow font, right-aligned in the same box as the label.
    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (11.0f));
        g.setColour (col (colours.textLow));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void TesmarLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // Keeps the base class's sizes and changes only the separator height, to 9 px.
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    if (isSeparator)
        idealHeight = 9;
}

juce::Font TesmarLookAndFeel::getPopupMenuFont() { return weightedFont (0, 13.0f); }
juce::Font TesmarLookAndFeel::getAlertWindowMessageFont() { return weightedFont (0, 13.0f); }
juce::Font TesmarLookAndFeel::getAlertWindowFont() { return weightedFont (0, 13.0f); }
juce::Font TesmarLookAndFeel::getAlertWindowTitleFont() { return weightedFont (2, 17.0f); }

//==============================================================================
juce::Font TesmarLookAndFeel::tooltipFont() { return weightedFont (0, 12.0f, 0.02f); }

juce::Rectangle<int> TesmarLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
    juce::Rectangle<int> parentArea)
{
    // The width is the text width plus 16 px, which matches the 8 px side padding drawTooltip
    // removes with reduced (8, 0). The height is the font height plus 8 px.
    const auto font = tooltipFont();
    const int w = (int) std::ceil (font.getStringWidthFloat (tipText)) + 16;
    const int h = (int) std::ceil (font.getHeight()) + 8;
    // beside the pointer, on the side of the area where there is room
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
        screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void TesmarLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Colours come from the tooltip IDs set in applyPalette, so a changed palette reaches tooltips
    // without any change here.
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (tooltipFont());
    g.drawText (text, juce::Rectangle<int> (width, height).reduced (8, 0), juce::Justification::centred, true);
}

} // namespace tesmar::ui
