/*
 * Computes the main menu's geometry with plain functions that keep no state: the fixed row list,
 * the panel placed against the editor area, each row's rectangle and the row under a point at a
 * scroll offset, the clamped wheel scroll, and the UI-size chips with their track and hit test.
 * Every result depends only on the arguments, so the caller must pass the same rows, panel and
 * scroll offset to rowBounds and rowAt for painting and hit testing to agree.
 */
#include "kit/TesmarMenuLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tesmar::ui::menu
{

namespace
{
const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
} // namespace

// Heights are fixed per kind: 30 for a section, 33 for a one-line row, 47 for a row with a
// sub-label, 40 for the size row, 1 for a divider. The rescan sub-label holds the counts, so the
// rows must be rebuilt when the counts change.
std::vector<Row> buildRows (const TesmarProductInfo& info, int factoryPresets, int userPresets)
{
    return {
        { RowKind::section, 30, "VIEW", {} },
        { RowKind::uiSize, 40, "UI size", {} },
        { RowKind::reduceMotion, 47, "Reduce motion", "Stops animations" + dot + "lowers CPU / GPU" },
        { RowKind::showHints, 47, "Show hints", "Explains each control in the status bar" },
        { RowKind::divider, 1, {}, {} },
        { RowKind::section, 30, "PRESETS", {} },
        { RowKind::openPresetFolder, 33, "Open preset folder", {} },
        { RowKind::rescan, 47, "Rescan library",
            juce::String (factoryPresets) + " factory" + dot + juce::String (userPresets) + " user" },
        { RowKind::divider, 1, {}, {} },
        { RowKind::section, 30, "HELP", {} },
        { RowKind::userManual, 33, "User manual", {} },
        { RowKind::whatsNew, 47, juce::String::fromUTF8 ("What\xe2\x80\x99s new"), "v" + info.version + " notes" },
        { RowKind::contactSupport, 33, "Contact support", {} },
        { RowKind::divider, 1, {}, {} },
        { RowKind::about, 47, "About " + info.name, info.aboutSubLabel() },
    };
}

int contentHeight (const std::vector<Row>& rows)
{
    // The 14 is 7 pixels of padding above the first row, matching the 7 in rowBounds, plus 7 below
    // the last. With the rows of buildRows the heights sum to 467, so the content is 481.
    int height = 14;
    for (const auto& row : rows)
        height += row.height;
    return height;
}

bool isActionable (RowKind kind) { return kind != RowKind::section && kind != RowKind::divider; }

juce::Rectangle<int> placePanel (juce::Point<int> anchor, juce::Rectangle<int> area, int content)
{
    const int w = area.getWidth(), h = area.getHeight();
    // f is the anchor's distance from the area's top and g the panel height that fits below it.
    // Example: h 600 and content 481. Anchor y 40 gives g = min(552, 481) = 481, so the panel
    // opens under the anchor. Anchor y 450 gives g = 142, below 240, so g becomes 481 and f = 600
    // - 481 - 8 = 111, 8 pixels above the bottom.
    int f = anchor.y - area.getY();
    int g = std::min (h - f - edgeMargin, content);
    if (g < minRoomBelow)
    {
        g = std::min (h - 2 * edgeMargin, content);
        f = h - g - edgeMargin;
    }
    // The max keeps the upper bound of std::clamp at or above the lower one when the area is
    // narrower than the panel plus both margins.
    const int x = std::clamp (anchor.x - area.getX(), edgeMargin, std::max (edgeMargin, w - panelWidth - edgeMargin));
    const int y = std::clamp (f, edgeMargin, edgeMargin + std::max (0, (h - 2 * edgeMargin) - g));
    // When the area cannot fit even one pixel between the two margins, the width is 0.
    const int width = w < 2 * edgeMargin + 1 ? 0 : std::min (w - 2 * edgeMargin, panelWidth);
    const int height = std::max (0, std::min (h - 2 * edgeMargin, g));
    return { x, y, width, height };
}

std::vector<juce::Rectangle<int>> rowBounds (juce::Rectangle<int> panel, int scrollOffset, const std::vector<Row>& rows)
{
    std::vector<juce::Rectangle<int>> bounds;
    bounds.reserve (rows.size());
    // The one-pixel inset keeps the panel's border out of the rows. The first row starts 7 pixels
    // below the panel's top, moved up by the scroll offset.
    const int visibleTop = panel.getY() + 1, visibleBottom = panel.getBottom() - 1;
    int top = panel.getY() - scrollOffset + 7;
    for (const auto& row : rows)
    {
        // A row that shows only in part keeps its full height. A row that is wholly hidden gets an
        // empty rectangle, so indices still match the rows.
        const bool shows = top + row.height > visibleTop && top < visibleBottom;
        bounds.push_back (shows ? juce::Rectangle<int> (panel.getX() + 1, top, rowWidth, row.height)
                                : juce::Rectangle<int>());
        top += row.height;
    }
    return bounds;
}

int rowAt (juce::Point<int> point, juce::Rectangle<int> panel, int scrollOffset, const std::vector<Row>& rows)
{
    // Points on the one-pixel border or outside the panel never hit a row.
    if (! panel.reduced (1).contains (point))
        return -1;
    const auto bounds = rowBounds (panel, scrollOffset, rows);
    for (size_t i = 0; i < bounds.size(); ++i)
        if (! bounds[i].isEmpty() && bounds[i].contains (point))
            return (int) i;
    return -1;
}

int scrolled (int offset, float wheelDeltaY, int content, int panelHeight)
{
    // One unit of deltaY moves 120 pixels. Example: content 481, panel 300, offset 0 and deltaY
    // -0.5 give 60. The offset is clamped to the range 0 to 181.
    if (content <= panelHeight)
        return offset;
    return std::clamp (offset - (int) std::lround (wheelDeltaY * 120.0f), 0, content - panelHeight);
}

std::vector<int> sizeSteps (int minPercent, int maxPercent)
{
    std::vector<int> steps;
    // Example: a range of 80 to 180 gives 100, 125 and 150. A range of 110 to 120 contains no
    // step, so it gives 110 and 120.
    for (int s : { 75, 100, 125, 150, 200 })
        if (s >= minPercent && s <= maxPercent)
            steps.push_back (s);
    if (steps.empty())
    {
        steps.push_back (minPercent);
        if (maxPercent != minPercent)
            steps.push_back (maxPercent);
    }
    return steps;
}

int currentStep (const std::vector<int>& steps, int percent)
{
    // With no steps the percentage itself is returned. The strict comparison keeps the earlier
    // step on a tie: with steps 150 and 200, 175 gives 150.
    int best = steps.empty() ? percent : steps.front();
    for (int s : steps)
        if (std::abs (s - percent) < std::abs (best - percent))
            best = s;
    return best;
}

std::vector<Chip> layoutChips (const std::vector<int>& steps, int current, juce::Rectangle<int> row,
    const std::function<float (const juce::String&)>& textWidth)
{
    std::vector<Chip> chips;
    float total = 0.0f;
    for (int s : steps)
    {
        const bool isCurrent = s == current;
        // Each chip is its text width plus 12. The current chip is 2 wider and 24 tall instead of
        // 22. Every chip's top is 7 below the row's top.
        const float w = std::ceil (textWidth (juce::String (s))) + 12.0f + (isCurrent ? 2.0f : 0.0f);
        chips.push_back ({ s, isCurrent, { 0.0f, (float) row.getY() + 7.0f, w, isCurrent ? 24.0f : 22.0f } });
        total += w;
    }
    // The chips start at 283 - 2 - total from the row's left, so their right edge is always 281
    // pixels from the row's left, inside its 298 pixels.
    float x = (float) row.getX() + 282.0f - (2.0f + total) + 1.0f;
    for (auto& chip : chips)
    {
        chip.bounds.setX (x);
        x += chip.bounds.getWidth();
    }
    return chips;
}

juce::Rectangle<float> chipTrack (const std::vector<Chip>& chips)
{
    if (chips.empty())
        return {};
    const float left = chips.front().bounds.getX(), right = chips.back().bounds.getRight();
    // The track reaches 1 pixel past the chips on each side and above the first chip, and is 26
    // tall.
    return { left - 1.0f, chips.front().bounds.getY() - 1.0f, right - left + 2.0f, 26.0f };
}

int chipAt (const std::vector<Chip>& chips, juce::Point<float> point)
{
    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& b = chips[i].bounds;
        // Growing each chip by 4 pixels above and below lets a click just off the chip still
        // count. The first match wins.
        if (juce::Rectangle<float> (b.getX(), b.getY() - 4.0f, b.getWidth(), b.getHeight() + 8.0f).contains (point))
            return (int) i;
    }
    return -1;
}

} // namespace tesmar::ui::menu
