/*
 * Turns pointer positions, in scene units, into band and focus handle hits, and turns drags and
 * wheel notches into clamped parameter values. The hit tests place each handle with the same
 * functions that draw it (bandHandle, focusHitX), so a handle is hit where it is shown. Pointer
 * supplies a drag's virtual position, which dragBand and dragFocus consume. Every focus change,
 * whether dragged or wheeled, ends in limitFocus, so the two limits stay a ratio of 1.1 apart.
 */
#include "ViewGestures.h"

#include "DisplayGrid.h"
#include "kit/Layers.h"

#include <algorithm>
#include <cmath>

namespace reso::ui::gestures
{

juce::Point<double> bandHandle (double frequencyHz, double curveDb) noexcept
{
    // Curve y is 106 minus 4 per dB: +6 dB gives 82 and -12 dB gives 154, both inside 68..432.
    return { std::clamp (grid::xOfFrequency (frequencyHz), viewLeft, viewRight),
             std::clamp (curveZero - curveUnitsPerDb * curveDb, handleTop, handleBottom) };
}

int hitBand (const UfukState& state, juce::Point<double> p) noexcept
{
    int best = -1;
    // Starting at the radius makes a hit strict (d < 12), and the strict comparison below keeps
    // the lower band on a tie.
    double bestDistance = bandHitRadius;
    for (int b = 0; b < (int) state.bandFrequency.size(); ++b)
    {
        // The negated test skips 0, negative and NaN frequencies alike.
        if (! (state.bandFrequency[(size_t) b] > 0.0))
            continue;
        const double d = p.getDistanceFrom (bandHandle (state.bandFrequency[(size_t) b], state.bandCurve[(size_t) b]));
        if (d < bestDistance)
        {
            best = b;
            bestDistance = d;
        }
    }
    return best;
}

double focusHitX (double hz) noexcept { return std::clamp (grid::xOfFrequency (hz), viewLeft, viewRight); }

int hitFocus (double focusLowHz, double focusHighHz, juce::Point<double> p) noexcept
{
    // Outside these rows no focus handle is hit, whatever x is.
    if (p.y < focusTop || p.y > focusBottom)
        return noFocusHandle;
    const double dl = std::abs (p.x - focusHitX (focusLowHz));
    const double dh = std::abs (p.x - focusHitX (focusHighHz));
    if (std::min (dl, dh) > focusHitRadius)
        return noFocusHandle;
    // Equal distances go to the low handle.
    return dh < dl ? highHandle : lowHandle;
}

juce::Range<double> typeWordSpan (const juce::String& infoLine, int bandNumber, const juce::String& typeName)
{
    constexpr float size = 10.0f, tracking = 10.0f;
    // measured widths carry the tracking after their last letter; the drawn line ends without it
    const double whole = tesmar::ui::measureText (infoLine, size, tracking);
    const double prefix = tesmar::ui::measureText ("BAND " + juce::String (bandNumber) + juce::String::fromUTF8 (" \xc2\xb7 "),
                                                   size, tracking);
    const double word = tesmar::ui::measureText (typeName, size, tracking);
    // Removing one trailing tracking (10 * 10 / 100 = 1 unit) from the whole width puts the line's
    // start at 702 minus its drawn width. The prefix's own trailing tracking is the gap before the
    // type word.
    const double start = 702.0 - (whole - size * tracking / 100.0) + prefix;
    return { start - 4.0, start + word + 4.0 };
}

bool onInfoLine (double y) noexcept { return y > 54.0 && y < 72.0; }

juce::Rectangle<int> bandEntryBox (juce::Point<double> handle) noexcept
{
    // Subtracting 12 and 48 converts the handle to view coordinates before the offset: handle
    // (400, 200) gives a box at (400, 122), 80 by 22.
    return { (int) std::lround (handle.x - 12.0) + 12, (int) std::lround (handle.y - 48.0) - 30, 80, 22 };
}

juce::Rectangle<int> focusEntryBox (int handle, double focusHz) noexcept
{
    const double fx = std::clamp (grid::xOfFrequency (focusHz), 12.5, 711.5);
    const int x = (int) std::lround (fx - 12.0);
    // The high box's right edge sits 6 left of the handle (x - 86 + 80).
    return { handle == highHandle ? x - 86 : x + 6, 428, 80, 22 };
}

//==============================================================================
void Pointer::start (juce::Point<double> p) noexcept
{
    raw = p;
    // raw stays unclamped, so fine steps are measured from the real pointer.
    p.x = std::clamp (p.x, viewLeft, viewRight);
    down = virtualPosition = p;
    moved = false;
}

void Pointer::move (juce::Point<double> p, bool fine) noexcept
{
    if (fine)
        virtualPosition += (p - raw) * fineFactor;
    else
        virtualPosition = p;
    raw = p;
    virtualPosition.x = std::clamp (virtualPosition.x, viewLeft, viewRight);
    // Once set, moved stays true even if the pointer returns.
    moved = moved || virtualPosition != down;
}

BandValues dragBand (const BandValues& atDown, juce::Point<double> handleAtDown, juce::Point<double> pointerAtDown,
                     juce::Point<double> pointer) noexcept
{
    BandValues out = atDown;
    const double dx = pointer.x - pointerAtDown.x;
    // Without horizontal travel the frequency is not recomputed through frequencyOfX, so merely
    // grabbing a handle leaves it unchanged.
    if (dx != 0.0)
        out.frequency = std::clamp (grid::frequencyOfX (std::clamp (handleAtDown.x + dx, viewLeft, viewRight)),
                                    focusOffLow, focusOffHigh);
    // Each unit up adds 0.25 dB: from 3 dB, 10 units up gives 5.5 dB.
    const double gain = std::clamp (atDown.gain + (pointerAtDown.y - pointer.y) / gainUnitsPerDb, -12.0, 12.0);
    out.gain = std::abs (gain) < gainSnapDb ? 0.0 : gain;
    return out;
}

double limitFocus (int handle, double hz, double focusLowHz, double focusHighHz) noexcept
{
    if (handle == lowHandle)
        hz = std::min (hz, focusHighHz / focusRatio);
    else
        hz = std::max (hz, focusLowHz * focusRatio);
    return std::clamp (hz, focusOffLow, focusOffHigh);
}

double dragFocus (int handle, double x, double focusLowHz, double focusHighHz) noexcept
{
    double hz = grid::frequencyOfX (std::clamp (x, viewLeft, viewRight));
    // The unclamped x is tested, so a pointer beyond the view also switches the limit off.
    if (handle == lowHandle && x <= viewLeft + edgeWidth)
        hz = focusOffLow;
    else if (handle == highHandle && x >= viewRight - edgeWidth)
        hz = focusOffHigh;
    return limitFocus (handle, hz, focusLowHz, focusHighHz);
}

double wheelQ (double q, float deltaY, bool fine) noexcept
{
    if (deltaY == 0.0f)
        return q;
    const double sign = deltaY > 0.0f ? 1.0 : -1.0;
    // Only the sign of deltaY counts: Q 1.0 becomes about 1.13 per notch up, or about 1.01 fine.
    return std::clamp (q * std::exp (0.12 * (fine ? fineFactor : 1.0) * sign), 0.3, 8.0);
}

float wheelFocus (const juce::NormalisableRange<float>& range, float normalised, int handle, float deltaY, bool fine,
                  double focusLowHz, double focusHighHz) noexcept
{
    if (deltaY == 0.0f)
        return normalised;
    const float step = 0.02f * (fine ? (float) fineFactor : 1.0f) * (deltaY > 0.0f ? 1.0f : -1.0f);
    const float v = std::clamp (normalised + step, 0.0f, 1.0f);
    // The step goes back to Hz for limitFocus and returns normalised, clamped against rounding.
    const double hz = limitFocus (handle, range.convertFrom0to1 (v), focusLowHz, focusHighHz);
    return std::clamp (range.convertTo0to1 ((float) hz), 0.0f, 1.0f);
}

} // namespace reso::ui::gestures
