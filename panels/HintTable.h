#pragma once

#include "panels/RailModel.h"

#include <juce_core/juce_core.h>

#include <array>

namespace reso::ui::hints
{

// Every region of the editor that explains itself in the status line when "Show hints" is on.
enum class Region : int
{
    none = -1,
    // the strip, in the order of its hit codes
    undo,
    redo,
    previousPreset,
    nextPreset,
    presetField,
    slotA,
    slotB,
    copySlot,
    settings,
    // the rail: one region per control, in the rail's own order (rail (chrome::depth) .. rail (chrome::bypass))
    railFirst,
    railLast = railFirst + chrome::ctlCount - 1,
    // under the history view
    lowProtect,
    // the history view
    bandHandle,
    bandType,
    focusLow,
    focusHigh,
    readout,
    // the two round buttons at the top right
    menuButton,
    helpButton
};

inline constexpr int regionCount = (int) Region::helpButton + 1;

// The region of one of the rail's controls.
constexpr Region rail (chrome::Ctl control) noexcept { return (Region) ((int) Region::railFirst + (int) control); }

// One row of the table: what the region is and does, and how it is worked.
struct Hint
{
    Region region;
    const char* what;
    const char* how;
};

// The table, one row per region in the order of Region.
const std::array<Hint, regionCount>& table();

// The status line's text for a region: "WHAT  ·  HOW"; empty for none.
juce::String lineFor (Region region);
// Where in that text the "how" part starts (the line draws it in a quieter colour); 0 for none.
int howStartsAt (Region region);

// The regions of the panels' own hit codes; none for a code that is no region.
Region forStrip (int hit) noexcept;
Region forRail (int control) noexcept;

// The status line's text: its size and tracking (layer text units) and the room it has on the design surface.
inline constexpr float textSize = 8.0f, textTracking = 6.0f;
inline constexpr float lineX = 16.0f, lineY = 549.0f, lineWidth = 900.0f, lineHeight = 11.0f;

} // namespace reso::ui::hints
