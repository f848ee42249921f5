/*
 * Checks the look-and-feel's palette and accent colours, the hover and readable-text colour rules,
 * the resize-corner colour lookup, the button fills for each state and the widget fonts. Some
 * checks read colours straight from findColour; others paint a button to an image and sample it.
 */
#include "kit/TesmarLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using tesmar::ui::TesmarLookAndFeel;

// Luma with the BT.709 weights, on the 0..255 channel scale.
float luma (juce::Colour c)
{
    return 0.2126f * c.getRed() + 0.7152f * c.getGreen() + 0.0722f * c.getBlue();
}

TEST (TesmarLookAndFeel, WidgetsTakeThePaletteAndTheNewAccent)
{
    TesmarLookAndFeel lf;
    EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xFF17181B));
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFFFF6A1F));
    // The popup menu background is fully transparent.
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xFF131417));

    lf.setAccent (0xFFFFBE26);
    for (auto id : { (int) juce::TextButton::buttonOnColourId, (int) juce::CaretComponent::caretColourId,
             (int) juce::Slider::trackColourId, (int) juce::PopupMenu::highlightedBackgroundColourId })
        EXPECT_EQ (lf.findColour (id), juce::Colour (0xFFFFBE26)) << id;
    // The text selection takes the accent at 30% alpha, not opaque.
    EXPECT_EQ (lf.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xFFFFBE26).withAlpha (0.3f));
}

TEST (TesmarLookAndFeel, HoverLightensByThirteenLumaOnTheDarkPalette)
{
    TesmarLookAndFeel lf;
    const juce::Colour raised (0xFF26282E);
    const auto hovered = lf.hoverColour (raised, 1.0f);
    // Full hover raises luma by 13, within 1, and keeps the colour opaque. Amount 0 returns the
    // input unchanged, and amounts above 1 behave as 1.
    EXPECT_NEAR (luma (hovered) - luma (raised), 13.0f, 1.0f);
    EXPECT_EQ (hovered.getAlpha(), 0xFF);
    EXPECT_EQ (lf.hoverColour (raised, 0.0f), raised);
    EXPECT_EQ (lf.hoverColour (raised, 5.0f), hovered); // amount is capped at 1
}

TEST (TesmarLookAndFeel, HoverDarkensOnALightPaletteAndIsInertWithoutContrast)
{
    TesmarLookAndFeel::Palette light;
    light.raised = 0xFFF0F0F0;
    light.sunken = 0xFFFFFFFF;
    const juce::Colour c (0xFF808080);
    // Here raised is darker than sunken, and hover darkens by more than 12 luma.
    EXPECT_LT (luma (TesmarLookAndFeel (light).hoverColour (c, 1.0f)), luma (c) - 12.0f);

    TesmarLookAndFeel::Palette flat;
    flat.raised = 0xFF202020;
    flat.sunken = 0xFF202021; // luma differs by 0.07
    // When raised and sunken are this close, hover leaves the colour unchanged.
    EXPECT_EQ (TesmarLookAndFeel (flat).hoverColour (c, 1.0f), c);
}

TEST (TesmarLookAndFeel, ReadableTextInvertsOnlyOnLightBackgrounds)
{
    TesmarLookAndFeel lf;
    const juce::Colour mid (0xFF9DA1A9);
    EXPECT_EQ (lf.readableOn (mid, juce::Colour (0xFF26282E)), mid);
    // On white each channel is inverted: 0x9D becomes 0x62 (157 becomes 98), and likewise 0xA1 to
    // 0x5E and 0xA9 to 0x56.
    EXPECT_EQ (lf.readableOn (mid, juce::Colours::white), juce::Colour (0xFF625E56));
}

TEST (TesmarLookAndFeel, ResizeCornerColourFollowsTheComponentsLookAndFeel)
{
    TesmarLookAndFeel lf;
    lf.setAccent (0xFFFFBE26);
    juce::Component withKit, plain;
    withKit.setLookAndFeel (&lf);
    // Active takes the component's accent; inactive takes the expected grey. A component without
    // this look-and-feel falls back to the default accent.
    EXPECT_EQ (TesmarLookAndFeel::resizeCornerColour (withKit, true), juce::Colour (0xFFFFBE26));
    EXPECT_EQ (TesmarLookAndFeel::resizeCornerColour (withKit, false), juce::Colour (0xFF9DA1A9));
    EXPECT_EQ (TesmarLookAndFeel::resizeCornerColour (plain, true), juce::Colour (0xFFFF6A1F));
    withKit.setLookAndFeel (nullptr);
}

// Paints a button of 80 x 24 and returns the colour in its middle, away from the text.
juce::Colour buttonFill (TesmarLookAndFeel& lf, bool primary, bool toggled, bool highlighted)
{
    juce::TextButton button ("");
    button.setLookAndFeel (&lf);
    button.setSize (80, 24);
    button.getProperties().set (TesmarLookAndFeel::primaryProperty, primary);
    button.setToggleState (toggled, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 80, 24, true);
    {
        juce::Graphics g (image);
        // The red colour passed in shows up in none of the expected fills; the fill comes from the
        // palette and the button's state.
        lf.drawButtonBackground (g, button, juce::Colours::red, highlighted, false);
    }
    button.setLookAndFeel (nullptr);
    return image.getPixelAt (40, 12);
}

TEST (TesmarLookAndFeel, ButtonsFillWithRaisedAccentOrHover)
{
    TesmarLookAndFeel lf;
    lf.setAccent (0xFFFFBE26);
    // Plain buttons are raised, primary buttons take the accent, highlighted buttons take the full
    // hover of raised, and toggled buttons blend raised 12% toward the accent.
    EXPECT_EQ (buttonFill (lf, false, false, false), juce::Colour (0xFF26282E));
    EXPECT_EQ (buttonFill (lf, true, false, false), juce::Colour (0xFFFFBE26));
    EXPECT_EQ (buttonFill (lf, false, false, true), lf.hoverColour (juce::Colour (0xFF26282E), 1.0f));
    EXPECT_EQ (buttonFill (lf, false, true, false),
        juce::Colour (0xFF26282E).interpolatedWith (juce::Colour (0xFFFFBE26), 0.12f));
}

TEST (TesmarLookAndFeel, WidgetFontsAreTheEmbeddedMonospace)
{
    TesmarLookAndFeel lf;
    EXPECT_EQ (lf.getPopupMenuFont().getTypefacePtr()->getName(), "JetBrains Mono");
    // Popup menus use height 13 and alert titles height 17.
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (lf.getAlertWindowTitleFont().getHeight(), 17.0f);
}

} // namespace
