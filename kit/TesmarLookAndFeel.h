#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tesmar::ui
{

// The kit's look and feel: one dark palette with a single accent colour, the embedded faces for the
// framework's widgets, and flat drawing of text buttons, text editors, scroll bars, pop-up menus and alert
// windows. Installed on the editor, so every child inherits it. Colours are ARGB.
class TesmarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    struct Palette
    {
        std::uint32_t accent = 0xFFFF6A1F;
        std::uint32_t primaryText = 0xFF000000; // used only when hasPrimaryText
        bool hasPrimaryText = false;
        std::uint32_t background = 0xFF17181B;
        std::uint32_t surface = 0xFF1E2024;
        std::uint32_t sunken = 0xFF131417;
        std::uint32_t raised = 0xFF26282E;
        std::uint32_t raisedAlt = 0xFF202228;
        std::uint32_t line = 0xFF2E3138;
        std::uint32_t well = 0xFF0D0E10;
        std::uint32_t textMid = 0xFF9DA1A9;
        std::uint32_t textLow = 0xFF6E737C;
        std::uint32_t textHigh = 0xFFE8E9EC;
    };

    TesmarLookAndFeel();
    explicit TesmarLookAndFeel (const Palette& palette);

    const Palette& palette() const noexcept { return colours; }
    // Stores the accent and applies the palette to the framework's colour IDs again.
    void setAccent (std::uint32_t argb);

    // c moved by 13 luma units from sunken toward raised (lighter on a dark palette), by amount 0..1.
    juce::Colour hoverColour (juce::Colour c, float amount) const;
    // The palette text colour, or its RGB inverse when that reads better on this background.
    juce::Colour readableOn (juce::Colour text, juce::Colour background) const;
    // Idle or hovered colour of the resize corner of a component under this look and feel or another.
    static juce::Colour resizeCornerColour (const juce::Component& component, bool hovered);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
        bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
        int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
        bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
        const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
        int& idealWidth, int& idealHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getAlertWindowTitleFont() override;
    // Tooltips: one line in the kit's text face on the sunken tone, outlined like the other controls.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
        juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    static juce::Font tooltipFont();

    // "tesmarPrimary" on a text button draws it as the primary, accent-filled action.
    static constexpr const char* primaryProperty = "tesmarPrimary";

private:
    void applyPalette();
    juce::Colour col (std::uint32_t argb) const { return juce::Colour (argb); }

    Palette colours;
};

} // namespace tesmar::ui
