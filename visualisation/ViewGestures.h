#pragma once

#include "UfukState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace reso::ui::gestures
{

// How the pointer meets the history view: where the band and focus handles are, which one a point hits,
// and how a drag or a wheel notch turns into parameter values. All positions are scene units (a point
// (x, y) of the view is scene point (x + 12, y + 48)); frequencies are Hz, gains dB.

inline constexpr double viewLeft = 12.0, viewRight = 712.0;
inline constexpr double bandHitRadius = 12.0;  // a band handle is hit strictly closer than this
inline constexpr double focusHitRadius = 7.0;  // a focus handle is hit this close or closer
inline constexpr double focusTop = 74.0, focusBottom = 548.0; // the rows where focus handles can be hit
inline constexpr double curveZero = 106.0, curveUnitsPerDb = 4.0;
inline constexpr double handleTop = 68.0, handleBottom = 432.0;
inline constexpr double gainUnitsPerDb = 4.0;  // a band drag moves the gain 0.25 dB per unit
inline constexpr double gainSnapDb = 0.15;     // a dragged gain closer to 0 than this is 0
inline constexpr double focusRatio = 1.1;      // the focus limits stay at least this ratio apart
inline constexpr double focusOffLow = 20.0, focusOffHigh = 20000.0; // the limits' "off" values
inline constexpr double edgeWidth = 1.0;       // the outermost unit of the view, where a focus handle goes off
inline constexpr double fineFactor = 0.1;      // Shift or Ctrl

// What the pointer is over, for the editor's status line: a band handle, the band type word, a focus
// handle, the REDUCTION PEAK readout, or nothing of these.
enum class Region
{
    none,
    bandHandle,
    bandType,
    focusLow,
    focusHigh,
    readout
};

// The REDUCTION PEAK readout with its label and unit.
inline const juce::Rectangle<double> readoutArea { 470.0, 494.0, 236.0, 38.0 };

enum FocusHandle
{
    noFocusHandle = -1,
    lowHandle = 0,
    highHandle = 1
};

// A view point as a scene point.
inline juce::Point<double> toScene (juce::Point<float> viewPoint) noexcept
{
    return { (double) viewPoint.x + 12.0, (double) viewPoint.y + 48.0 };
}

// Where a band's handle is drawn and hit: on the summed curve at the band's frequency, kept inside the view
// (x 12..712, y 68..432) so that a handle is always where it can be grabbed.
juce::Point<double> bandHandle (double frequencyHz, double curveDb) noexcept;

// The band (0..4) whose handle is nearest to p and closer than 12 units, the lower band on a tie; -1 for
// none. Bands without a computed curve (frequency 0) are skipped.
int hitBand (const UfukState& state, juce::Point<double> p) noexcept;

// The x a focus limit is hit at: its frequency's x kept inside the view.
double focusHitX (double hz) noexcept;

// The focus handle within 7 units of p (only for y 74..548): the high one when it is strictly nearer,
// otherwise the low one; noFocusHandle when neither is that close.
int hitFocus (double focusLowHz, double focusHighHz, juce::Point<double> p) noexcept;

// The x range [start - 4, end + 4] of the band type word in the band information line, drawn right-aligned
// at x 702 with size 10 and tracking 10; the prefix "BAND n · " comes before it.
juce::Range<double> typeWordSpan (const juce::String& infoLine, int bandNumber, const juce::String& typeName);
// True on the rows of the band information line (54 < y < 72).
bool onInfoLine (double y) noexcept;

// Where the typed entry opens, in view coordinates: 12 right of and 30 above a band handle; beside a focus
// handle (right of the low one, left of the high one) just above the focus band.
juce::Rectangle<int> bandEntryBox (juce::Point<double> handle) noexcept;
juce::Rectangle<int> focusEntryBox (int handle, double focusHz) noexcept;

//==============================================================================
// The pointer during a drag: with Shift or Ctrl held the virtual position moves a tenth as far as the
// pointer; without them it is the pointer. Its x stays inside the view.
class Pointer
{
public:
    void start (juce::Point<double> p) noexcept;
    void move (juce::Point<double> p, bool fine) noexcept;

    juce::Point<double> atDown() const noexcept { return down; }
    juce::Point<double> position() const noexcept { return virtualPosition; }
    // True once the virtual position has left the point where the drag began.
    bool hasMoved() const noexcept { return moved; }

private:
    juce::Point<double> down, raw, virtualPosition;
    bool moved = false;
};

struct BandValues
{
    double frequency = 1000.0; // Hz
    double gain = 0.0;         // dB
};

// A band drag, relative to where it began so that grabbing a handle never moves it: the handle's x moves
// with the pointer's (inside the view), the gain by 0.25 dB per unit of vertical travel, clamped to
// 20..20000 Hz and -12..12 dB, snapped to 0 dB within 0.15 dB. Without horizontal travel the frequency
// stays as it was.
BandValues dragBand (const BandValues& atDown, juce::Point<double> handleAtDown, juce::Point<double> pointerAtDown,
                     juce::Point<double> pointer) noexcept;

// The focus limits kept apart: low at most high / 1.1, high at least low * 1.1, both within 20..20000 Hz.
// This is also what a typed focus value goes through.
double limitFocus (int handle, double hz, double focusLowHz, double focusHighHz) noexcept;

// A focus handle dragged to x: the frequency there, or the limit's "off" value (20 Hz low, 20 kHz high)
// in the outermost unit of its side of the view, then kept apart from the other limit.
double dragFocus (int handle, double x, double focusLowHz, double focusHighHz) noexcept;

// One wheel notch on a band: Q times e^(+-0.12) (a tenth of that fine), within 0.3..8. deltaY 0 changes
// nothing.
double wheelQ (double q, float deltaY, bool fine) noexcept;

// One wheel notch on a focus handle: 0.02 of the normalised range (0.002 fine), then kept apart from the
// other limit; the new normalised value.
float wheelFocus (const juce::NormalisableRange<float>& range, float normalised, int handle, float deltaY, bool fine,
                  double focusLowHz, double focusHighHz) noexcept;

} // namespace reso::ui::gestures
