/*
 * Holds the hint table and turns a Region into its status-line text. Lookups index rows by the
 * Region's integer value, so the row order must follow the enum; the region field in each row is
 * not consulted. lineFor joins what and how with a separator, and howStartsAt gives the character
 * where how begins so the line can colour it apart.
 */
#include "panels/HintTable.h"

namespace reso::ui::hints
{

namespace
{
// how the faders are worked, the rail's and LOW PROTECT alike
#define FADER_GESTURES                                                                                             \
    "DRAG, SHIFT OR CTRL FOR FINE \xc2\xb7 WHEEL \xc2\xb7 DOUBLE-CLICK TO TYPE \xc2\xb7 ALT-CLICK OR RIGHT-CLICK " \
    "RESETS"

// Rail rows use rail(), so their place follows the rail's control order. The fader controls share
// one gesture text, and the macro is undefined right after the table.
const std::array<Hint, regionCount> rows{ {
    { Region::undo, "UNDO: TAKES BACK THE LAST EDIT", "CLICK" },
    { Region::redo, "REDO: BRINGS BACK WHAT UNDO TOOK", "CLICK" },
    { Region::previousPreset, "PREVIOUS PRESET IN THE LIBRARY", "CLICK" },
    { Region::nextPreset, "NEXT PRESET IN THE LIBRARY", "CLICK" },
    { Region::presetField, "PRESETS: BROWSE, SEARCH, SAVE, IMPORT", "CLICK TO OPEN \xc2\xb7 ESCAPE CLOSES" },
    { Region::slotA, "SLOT A: COMPARE TWO SETS OF VALUES", "CLICK TO HEAR A" },
    { Region::slotB, "SLOT B: COMPARE TWO SETS OF VALUES",
        "CLICK TO HEAR B \xc2\xb7 THE FIRST CLICK COPIES A INTO IT" },
    { Region::copySlot, "A>B: PUTS THE CURRENT VALUES INTO BOTH SLOTS", "CLICK" },
    { Region::settings, "SETTINGS: SAVE AS, DELETE, QUICKSTART, LATENCY", "CLICK TO OPEN \xc2\xb7 ESCAPE CLOSES" },
    { rail (chrome::depth), "DEPTH: HOW DEEP RESONANCES ARE CUT", FADER_GESTURES },
    { rail (chrome::sharpness), "SHARPNESS: HOW NARROW EACH CUT IS", FADER_GESTURES },
    { rail (chrome::selectivity), "SELECTIVITY: HOW FAR A PEAK MUST STAND OUT TO BE CUT", FADER_GESTURES },
    { rail (chrome::attack), "ATTACK: HOW FAST A CUT CLOSES IN", FADER_GESTURES },
    { rail (chrome::release), "RELEASE: HOW FAST A CUT LETS GO", FADER_GESTURES },
    { rail (chrome::mix), "MIX: PROCESSED AGAINST DRY", FADER_GESTURES },
    { rail (chrome::trim), "TRIM: OUTPUT LEVEL", FADER_GESTURES },
    { rail (chrome::mode), "MODE: SOFT OR HARD CUTS", "CLICK A SIDE TO CHOOSE" },
    { rail (chrome::stereo), "STEREO: LINKED, LEFT AND RIGHT APART, OR MID AND SIDE", "CLICK ONE TO CHOOSE" },
    { rail (chrome::quality), "QUALITY: FINER ANALYSIS FOR MORE LATENCY", "CLICK ONE TO CHOOSE" },
    { rail (chrome::delta), "DELTA: PLAYS ONLY WHAT IS REMOVED", "CLICK TO SWITCH" },
    { rail (chrome::bypass), "BYPASS: ORVEL OFF, SAME LATENCY", "CLICK TO SWITCH" },
    { Region::lowProtect, "LOW PROTECT: STEADY LOWS BELOW IT ARE KEPT \xc2\xb7 OFF AT THE BOTTOM", FADER_GESTURES },
    { Region::bandHandle, "BAND: CUT MORE OR LESS HERE",
        "DRAG ACROSS FOR FREQUENCY, UP OR DOWN FOR GAIN, SHIFT OR CTRL FINE \xc2\xb7 WHEEL FOR Q \xc2\xb7 "
        "DOUBLE-CLICK TO TYPE \xc2\xb7 ALT-CLICK OR RIGHT-CLICK RESETS" },
    { Region::bandType, "BAND TYPE: BELL, LOW SHELF OR HIGH SHELF", "CLICK TO CHANGE" },
    { Region::focusLow, "FOCUS LOW: NOTHING BELOW IS CUT",
        "DRAG, TO THE EDGE FOR OFF, SHIFT OR CTRL FOR FINE \xc2\xb7 WHEEL \xc2\xb7 DOUBLE-CLICK TO TYPE \xc2\xb7 "
        "ALT-CLICK OR RIGHT-CLICK RESETS" },
    { Region::focusHigh, "FOCUS HIGH: NOTHING ABOVE IS CUT",
        "DRAG, TO THE EDGE FOR OFF, SHIFT OR CTRL FOR FINE \xc2\xb7 WHEEL \xc2\xb7 DOUBLE-CLICK TO TYPE \xc2\xb7 "
        "ALT-CLICK OR RIGHT-CLICK RESETS" },
    { Region::readout, "REDUCTION PEAK: THE DEEPEST CUT INSIDE THE FOCUS RANGE NOW, IN DB", "READ ONLY" },
    { Region::menuButton, "MENU: UI SIZE, REDUCE MOTION, HINTS, PRESET FOLDER, HELP",
        "CLICK TO OPEN \xc2\xb7 ESCAPE CLOSES" },
    { Region::helpButton, "QUICKSTART: THE WELCOME CARD AGAIN", "CLICK \xc2\xb7 ESCAPE CLOSES THE CARD" },
} };

#undef FADER_GESTURES

// Shared by lineFor and howStartsAt, so the offset always matches the joined text.
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
} // namespace

const std::array<Hint, regionCount>& table() { return rows; }

juce::String lineFor (Region region)
{
    const int i = (int) region;
    // none is -1 and falls out of range, giving empty text.
    if (i < 0 || i >= regionCount)
        return {};
    const auto& row = rows[(size_t) i];
    // The row strings hold UTF-8 bytes, so they are read with fromUTF8 rather than as plain chars.
    return juce::String::fromUTF8 (row.what) + separator + juce::String::fromUTF8 (row.how);
}

int howStartsAt (Region region)
{
    const int i = (int) region;
    if (i < 0 || i >= regionCount)
        return 0;
    // Lengths are counted in characters of the decoded strings, not bytes, so the offset lands
    // where how begins in the joined text; a what of 30 characters puts how at 30 plus the
    // separator's length.
    return juce::String::fromUTF8 (rows[(size_t) i].what).length() + separator.length();
}

// Strip hit codes map one to one because the strip regions start at 0 and run to settings; any
// other code, negative included, is none.
Region forStrip (int hit) noexcept { return hit >= 0 && hit <= (int) Region::settings ? (Region) hit : Region::none; }

Region forRail (int control) noexcept
{
    // Out-of-range controls give none instead of a region past railLast.
    return control >= 0 && control < chrome::ctlCount ? rail ((chrome::Ctl) control) : Region::none;
}

} // namespace reso::ui::hints
