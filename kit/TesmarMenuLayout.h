#pragma once

#include "kit/TesmarProductInfo.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace tesmar::ui
{

// The main menu's geometry as plain values: its rows, where its panel opens, which rows show at a scroll
// offset, and the UI-size chips. All in the menu's own pixels (the editor's window pixels, not scaled).
namespace menu
{

enum class RowKind
{
    section,
    uiSize,
    reduceMotion,
    showHints,
    divider,
    openPresetFolder,
    rescan,
    userManual,
    whatsNew,
    contactSupport,
    about
};

struct Row
{
    RowKind kind;
    int height;
    juce::String label, subLabel;
};

constexpr int panelWidth = 300, rowWidth = 298, edgeMargin = 8, minRoomBelow = 240;
constexpr int defaultMinPercent = 75, defaultMaxPercent = 200;

// The rows in display order for this product and these preset counts.
std::vector<Row> buildRows (const TesmarProductInfo& info, int factoryPresets, int userPresets);
// 14 plus every row's height.
int contentHeight (const std::vector<Row>& rows);
// True for rows a click acts on (the pointing hand shows over them).
bool isActionable (RowKind kind);

// The panel in the menu's coordinates (the menu covers the area): under the anchor when at least 240
// pixels are left there, else pinned 8 pixels above the bottom; always 8 pixels inside the area's edges.
juce::Rectangle<int> placePanel (juce::Point<int> anchor, juce::Rectangle<int> area, int contentHeight);

// Each row's rectangle at this scroll offset, or an empty rectangle when no part of it shows.
std::vector<juce::Rectangle<int>> rowBounds (juce::Rectangle<int> panel, int scrollOffset, const std::vector<Row>& rows);
// The row under the point, or -1.
int rowAt (juce::Point<int> point, juce::Rectangle<int> panel, int scrollOffset, const std::vector<Row>& rows);

// The scroll offset after a wheel movement (deltaY as the framework reports it, 1 per 120 units);
// unchanged when everything fits.
int scrolled (int offset, float wheelDeltaY, int contentHeight, int panelHeight);

// The steps of 75, 100, 125, 150, 200 within [minPercent, maxPercent]; when none is, the minimum and
// (if different) the maximum.
std::vector<int> sizeSteps (int minPercent, int maxPercent);
// The step nearest to the percentage; the earlier one on a tie.
int currentStep (const std::vector<int>& steps, int percent);

struct Chip
{
    int step;
    bool current;
    juce::Rectangle<float> bounds;
};

// The chips of the UI-size row, right-aligned in the row; textWidth measures a step's number.
std::vector<Chip> layoutChips (const std::vector<int>& steps, int current, juce::Rectangle<int> row,
    const std::function<float (const juce::String&)>& textWidth);
// The track behind the chips.
juce::Rectangle<float> chipTrack (const std::vector<Chip>& chips);
// The chip whose rectangle, grown by 4 pixels above and below, holds the point; -1 for none.
int chipAt (const std::vector<Chip>& chips, juce::Point<float> point);

} // namespace menu
} // namespace tesmar::ui
