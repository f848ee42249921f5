/*
 * Draws and drives the main menu as an overlay component covering a given area. openAt sizes it to
 * that area, rebuilds the rows from the product info and preset counts, places the panel against
 * the anchor and takes keyboard focus. Layout, hit tests, scrolling and the UI-size chips come
 * from the menu helpers, while this class keeps the scroll offset, the hovered row and the last
 * mouse point, and paints each row by its kind. A click acts at mouse-up inside the panel; a press
 * outside the panel, or Escape, closes the menu. Most actions close first and then call their
 * callback, falling back to the link opener or the about window when none is set.
 */
#include "kit/TesmarMainMenu.h"

#include "base/SafeWrite.h"
#include "kit/HintSwitch.h"
#include "kit/Icons.h"
#include "kit/Motion.h"
#include "kit/TesmarAboutWindow.h"
#include "kit/TesmarFonts.h"

namespace tesmar::ui
{

using menu::RowKind;

namespace
{
// Fixed shades used only by this menu, independent of the look and feel palette; only the accent
// comes from the product info.
constexpr std::uint32_t panelFill = 0xFF17181B, textHigh = 0xFFECECEE, textLow = 0xFF7A7D86, iconGrey = 0xFFA2A5AE,
                        trackOff = 0xFF333438, knobOn = 0xFF1F1F21, knobOff = 0xFF6B6E75;

juce::Colour white (float alpha) { return juce::Colours::white.withAlpha (alpha); }

// Draws one line in the given font and colour, ending it with an ellipsis when it does not fit the
// box.
void text (juce::Graphics& g, const juce::String& s, const juce::Font& font, juce::Colour colour,
    juce::Rectangle<float> box, juce::Justification justification = juce::Justification::centredLeft)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (s, box, justification, true);
}
} // namespace

// Starts hidden. The rows are built here with the initial counts and rebuilt by refresh and
// openAt.
TesmarMainMenu::TesmarMainMenu (const TesmarProductInfo& productInfo) : info (productInfo)
{
    setName ("Main menu");
    setWantsKeyboardFocus (true);
    setVisible (false);
    rows = menu::buildRows (info, factoryCount, userCount);
}

TesmarMainMenu::~TesmarMainMenu() = default;

void TesmarMainMenu::setUiSizeRange (int minimum, int maximum)
{
    minPercent = minimum;
    // A maximum below the minimum is raised to the minimum, so the size range is never inverted.
    maxPercent = std::max (minimum, maximum);
}

// Only stores the counts; they reach the rows at the next refresh or openAt.
void TesmarMainMenu::setPresetCounts (int factory, int user)
{
    factoryCount = factory;
    userCount = user;
}

void TesmarMainMenu::refresh()
{
    rows = menu::buildRows (info, factoryCount, userCount);
    repaint();
}

void TesmarMainMenu::openAt (juce::Point<int> anchor, juce::Rectangle<int> area)
{
    // The component covers the whole area so it receives clicks outside the panel, which close the
    // menu.
    setBounds (area);
    rows = menu::buildRows (info, factoryCount, userCount);
    panel = menu::placePanel (anchor, area, menu::contentHeight (rows));
    // Scroll, hover and the last mouse point are reset, so a reopened menu starts unscrolled with
    // nothing highlighted. The point (-1, -1) lies above and left of the component's own area.
    scrollOffset = 0;
    hovered = -1;
    lastMouse = { -1, -1 };
    setVisible (true);
    toFront (true);
    grabKeyboardFocus();
    repaint();
}

void TesmarMainMenu::close()
{
    // Does nothing when already hidden, so onClose fires once per opening even if several paths
    // call close.
    if (! isVisible())
        return;
    setVisible (false);
    hovered = -1;
    if (onClose)
        onClose();
}

juce::Rectangle<int> TesmarMainMenu::boundsOf (RowKind kind) const
{
    // Returns the bounds of the first row of that kind at the current scroll, or an empty
    // rectangle when no row has that kind.
    const auto bounds = menu::rowBounds (panel, scrollOffset, rows);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind)
            return bounds[i];
    return {};
}

std::vector<menu::Chip> TesmarMainMenu::chips() const
{
    // Returns no chips when the size row is missing or its bounds are empty. Otherwise it gives
    // one chip per size step, measured with the same font paintChips draws with, and marks the
    // step matching uiPercent as current.
    const auto row = boundsOf (RowKind::uiSize);
    if (row.isEmpty())
        return {};
    const auto steps = menu::sizeSteps (minPercent, maxPercent);
    const auto font = kitFont (1, 9.0f, 0.0f);
    return menu::layoutChips (steps, menu::currentStep (steps, uiPercent), row,
        [&font] (const juce::String& s) { return font.getStringWidthFloat (s); });
}

//==============================================================================
void TesmarMainMenu::paint (juce::Graphics& g)
{
    // Nothing is drawn until openAt has placed the panel.
    if (panel.isEmpty())
        return;
    const auto shape = panel.toFloat();
    {
        juce::Path outline;
        outline.addRoundedRectangle (shape, 12.0f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 40, { 0, 18 }).drawForPath (g, outline);
    }
    g.setColour (juce::Colour (panelFill));
    g.fillRoundedRectangle (shape, 12.0f);
    g.setColour (white (0.1f));
    g.drawRoundedRectangle (shape.reduced (0.5f), 11.5f, 1.0f);

    // Rows are clipped to the panel inset by 1 px so scrolled rows do not cover the border. The
    // saved state restores the clip when this scope ends, and rows with empty bounds are skipped.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (panel.reduced (1));
    const auto bounds = menu::rowBounds (panel, scrollOffset, rows);
    for (size_t i = 0; i < rows.size(); ++i)
        if (! bounds[i].isEmpty())
            paintRow (g, rows[i], bounds[i], (int) i == hovered);
    // Chips are painted last, over the rows, using the last mouse point for their hover shade.
    paintChips (g, lastMouse);
}

void TesmarMainMenu::paintRow (juce::Graphics& g, const menu::Row& row, juce::Rectangle<int> bounds, bool isHovered) const
{
    const auto r = bounds.toFloat();
    const float x = r.getX(), y = r.getY();
    const auto accent = juce::Colour (info.accent);

    // Section, divider and size rows get no hover fill; the size row shows hover per chip instead.
    if (isHovered && row.kind != RowKind::section && row.kind != RowKind::divider && row.kind != RowKind::uiSize)
    {
        g.setColour (white (0.04f));
        g.fillRoundedRectangle (x + 6.0f, y + 1.0f, r.getWidth() - 12.0f, r.getHeight() - 2.0f, 6.0f);
    }

    const auto labelFont = kitFont (2, 13.0f, 0.0f), subFont = kitFont (0, 9.0f, 0.0f);
    const auto labelAndSub = [&] (float width) {
        text (g, row.label, labelFont, juce::Colour (textHigh), { x + 16.0f, y + 8.0f, width, 17.0f });
        if (row.subLabel.isNotEmpty())
            text (g, row.subLabel, subFont, juce::Colour (textLow), { x + 16.0f, y + 27.0f, width, 12.0f });
    };

    switch (row.kind)
    {
        case RowKind::divider:
            g.setColour (white (0.07f));
            g.fillRect (r);
            break;
        case RowKind::section:
            text (g, row.label, kitFont (1, 9.0f, 1.08f), juce::Colour (textLow), { x + 16.0f, y + 12.0f, 266.0f, 12.0f });
            break;
        case RowKind::uiSize:
            text (g, row.label, labelFont, juce::Colour (textHigh), { x + 16.0f, y + 10.5f, 115.0f, 17.0f });
            break; // the chips are painted over all rows
        case RowKind::reduceMotion:
        case RowKind::showHints:
        {
            labelAndSub (228.0f);
            // The switch track is the accent when on. The knob centre sits 22 px into the track
            // when on and 8 px when off, so it travels 14 px.
            const bool on = row.kind == RowKind::reduceMotion ? reduceMotion : showHints;
            g.setColour (on ? accent : juce::Colour (trackOff));
            g.fillRoundedRectangle (x + 252.0f, y + 15.5f, 30.0f, 16.0f, 8.0f);
            const float knobX = x + 252.0f + (on ? 22.0f : 8.0f);
            g.setColour (juce::Colour (on ? knobOn : knobOff));
            g.fillEllipse (knobX - 6.0f, y + 23.5f - 6.0f, 12.0f, 12.0f);
            break;
        }
        case RowKind::about:
            labelAndSub (252.0f);
            drawKitIcon (g, kitIconChevronRight, { x + 273.0f, y + 17.5f, 12.0f, 12.0f }, juce::Colour (iconGrey));
            break;
        case RowKind::openPresetFolder:
        case RowKind::userManual:
        case RowKind::contactSupport:
            labelAndSub (250.0f);
            drawKitIcon (g, kitIconExternalLink, { x + 272.0f, y + 10.5f, 12.0f, 12.0f }, juce::Colour (iconGrey));
            break;
        case RowKind::rescan:
        case RowKind::whatsNew:
            labelAndSub (266.0f);
            break;
    }
}

void TesmarMainMenu::paintChips (juce::Graphics& g, juce::Point<int> mouse) const
{
    const auto all = chips();
    if (all.empty())
        return;
    const auto track = menu::chipTrack (all);
    g.setColour (white (0.04f));
    g.fillRoundedRectangle (track, 7.0f);
    g.setColour (white (0.1f));
    g.drawRoundedRectangle (track, 7.0f, 1.0f);

    const auto accent = juce::Colour (info.accent);
    const auto lightAccent = accent.interpolatedWith (juce::Colours::white, 0.356f);
    const auto font = kitFont (1, 9.0f, 0.0f);
    for (const auto& chip : all)
    {
        const auto& b = chip.bounds;
        if (chip.current)
        {
            g.setColour (accent.withAlpha (0.18f));
            g.fillRoundedRectangle (b, 6.0f);
            g.setColour (accent.withAlpha (0.7f));
            g.drawRoundedRectangle (b, 6.0f, 1.0f);
        }
        else if (b.contains (mouse.toFloat()))
        {
            g.setColour (white (0.06f));
            g.fillRoundedRectangle (b, 6.0f);
        }
        // The current chip's label sits 1 px lower than the others.
        text (g, juce::String (chip.step), font, chip.current ? lightAccent : juce::Colour (iconGrey),
            { b.getX(), b.getY() + (chip.current ? 6.0f : 5.0f), b.getWidth(), 12.0f }, juce::Justification::centred);
    }
}

//==============================================================================
void TesmarMainMenu::mouseMove (const juce::MouseEvent& e)
{
    lastMouse = e.getPosition();
    const int row = menu::rowAt (lastMouse, panel, scrollOffset, rows);
    // The pointing-hand cursor appears only over rows the menu helpers report as actionable.
    const bool acts = row >= 0 && menu::isActionable (rows[(size_t) row].kind);
    setMouseCursor (acts ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // only the rows whose look changes: the one left, the one entered, the chips under the mouse
    const auto bounds = menu::rowBounds (panel, scrollOffset, rows);
    const auto repaintRow = [this, &bounds] (int index) {
        if (index >= 0)
            repaint (bounds[(size_t) index]);
    };
    // When the row changes, both the row left and the row entered are repainted. Staying on the
    // size row still repaints it so the chip hover follows the mouse.
    if (row != hovered)
    {
        repaintRow (hovered);
        repaintRow (row);
        hovered = row;
    }
    else if (row >= 0 && rows[(size_t) row].kind == RowKind::uiSize)
    {
        repaintRow (row);
    }
}

void TesmarMainMenu::mouseExit (const juce::MouseEvent&)
{
    // Clearing the mouse point removes any chip hover, and the whole panel is repainted.
    lastMouse = { -1, -1 };
    hovered = -1;
    repaint (panel);
}

void TesmarMainMenu::mouseDown (const juce::MouseEvent& e)
{
    // A press outside the panel closes the menu at mouse-down; presses inside wait for mouse-up.
    if (! panel.contains (e.getPosition()))
        close();
}

void TesmarMainMenu::mouseUp (const juce::MouseEvent& e)
{
    // Ignored when the press already hid the menu or the release falls outside the panel, so a
    // drag that ends outside does nothing.
    if (! isVisible() || ! panel.contains (e.getPosition()))
        return;
    const int row = menu::rowAt (e.getPosition(), panel, scrollOffset, rows);
    if (row >= 0)
        act (row, e.getPosition());
}

void TesmarMainMenu::act (int rowIndex, juce::Point<int> point)
{
    switch (rows[(size_t) rowIndex].kind)
    {
        case RowKind::uiSize:
        {
            // A click on the size row that lands between chips does nothing. A hit chip stores its
            // step as uiPercent, closes the menu and reports the step.
            const auto all = chips();
            const int chip = menu::chipAt (all, point.toFloat());
            if (chip < 0)
                return;
            const int step = all[(size_t) chip].step;
            uiPercent = step;
            close();
            if (onUiSize)
                onUiSize (step);
            return;
        }
        case RowKind::reduceMotion:
            // The toggle flips the stored value, pushes it to the shared motion setting, reports
            // it and repaints, leaving the menu open; the hints toggle below works the same way.
            reduceMotion = ! reduceMotion;
            motion::setReduceMotion (reduceMotion);
            if (onReduceMotion)
                onReduceMotion (reduceMotion);
            repaint();
            return;
        case RowKind::showHints:
            showHints = ! showHints;
            hintswitch::setShowHints (showHints);
            if (onShowHints)
                onShowHints (showHints);
            repaint();
            return;
        // Without a callback, the preset folder is made if needed and then opened. If it cannot be
        // made, the failure is reported through the link opener's onFailed with a fixed reason.
        case RowKind::openPresetFolder:
            close();
            if (onOpenPresetFolder)
                onOpenPresetFolder();
            else if (tesmar::detail::makeFolder (presetFolder))
                links.open (presetFolder.getFullPathName());
            else if (links.onFailed)
                links.onFailed (presetFolder.getFullPathName(), "THE FOLDER COULD NOT BE MADE");
            return;
        case RowKind::rescan:
            close();
            if (onRescanLibrary)
                onRescanLibrary();
            return;
        case RowKind::userManual:
            close();
            openPage (info.productPage);
            return;
        case RowKind::whatsNew:
            close();
            if (onWhatsNew)
                onWhatsNew();
            else
                openPage (info.productPage);
            return;
        case RowKind::contactSupport:
            close();
            openPage (info.supportPage);
            return;
        case RowKind::about:
        {
            // The menu's area is passed to the about window, which is shown only when no onAbout
            // is set and the window exists.
            const auto area = getBounds();
            close();
            if (onAbout)
                onAbout();
            else if (aboutWindow != nullptr)
                aboutWindow->showIn (area);
            return;
        }
        case RowKind::section:
        case RowKind::divider:
            return;
    }
}

void TesmarMainMenu::openPage (const juce::String& page)
{
    // Empty page addresses are skipped, so a product without that page sends nothing to the link
    // opener.
    if (page.isNotEmpty())
        links.open (page);
}

void TesmarMainMenu::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The new offset comes from the wheel delta, the content height and the panel height. When it
    // changes, the hovered row is recomputed at the last mouse point because the rows have moved
    // under it.
    const int next = menu::scrolled (scrollOffset, wheel.deltaY, menu::contentHeight (rows), panel.getHeight());
    if (next != scrollOffset)
    {
        scrollOffset = next;
        hovered = menu::rowAt (lastMouse, panel, scrollOffset, rows);
        repaint (panel);
    }
}

bool TesmarMainMenu::keyPressed (const juce::KeyPress& key)
{
    // Only Escape is handled; other keys return false and pass on to other handlers.
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    return false;
}

} // namespace tesmar::ui
