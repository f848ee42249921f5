/*
 * Tests the gesture helpers of the view: hit tests for the five band handles and the two focus
 * handles, the placement of the type word and of the value entry boxes, the pointer with its fine
 * mode, band and focus drags, and wheel steps on Q and on focus. Positions are in scene units. The
 * view spans x 12 to 712, and grid::xOfFrequency and grid::frequencyOfX map between x and
 * frequency. Each helper is called directly with plain values, so no component or processor is
 * needed.
 */
#include "visualisation/DisplayGrid.h"
#include "visualisation/ViewGestures.h"
#include "visualisation/WellFurnitureLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using namespace reso;
namespace g = reso::ui::gestures;
using P = juce::Point<double>;

// scene units per octave on the frequency axis
const double octave = 652.0 * std::log (2.0) / std::log (16000.0 / 63.0);

// A state whose band handles sit where the case puts them: band b at (X(hz[b]), 106 - 4 curve[b]).
UfukState handles (std::array<double, 5> hz, std::array<double, 5> curveDb = {})
{
    // Only the two band arrays are set, so each case decides where every handle sits; the rest of
    // the state keeps its defaults.
    UfukState state;
    state.bandFrequency = hz;
    state.bandCurve = curveDb;
    return state;
}

// With a flat curve these handles all sit at y 106; a curve of 6 dB lifts a handle by 24 units, to
// y 82.
const std::array<double, 5> defaults { 63.0, 250.0, 1000.0, 4000.0, 11000.0 };

//==============================================================================
struct BandHitCase
{
    const char* what;
    // A function rather than a value, so the state is built when the test runs and not while the
    // cases are listed.
    std::function<UfukState()> state;
    P point;
    // The band index 0 to 4, or -1 when no handle is hit.
    int expected;
};

// Gives gtest the case's description, so a failing case is named in its output.
void PrintTo (const BandHitCase& c, std::ostream* os) { *os << c.what; }

class BandHits : public ::testing::TestWithParam<BandHitCase>
{
};

TEST_P (BandHits, FindTheNearestHandleCloserThan12)
{
    const auto& c = GetParam();
    EXPECT_EQ (g::hitBand (c.state(), c.point), c.expected);
}

// two handles 10 units apart: band 3 at 1 kHz, band 4 moved 10 units to its right
double tenUnitsRight() { return grid::frequencyOfX (grid::xOfFrequency (1000.0) + 10.0); }

// The 11.99 and 12 unit cases show that the distance must be strictly below 12. The case between
// two handles shows that a tie goes to the lower band. A curve of 15 dB would put the handle at
// 106 - 60 = 46, above the view, so it is kept at y 68. A band at 20 Hz lies left of the view and
// is hit at x 12. A frequency of 0 means the band has no curve yet, and no band is hit.
INSTANTIATE_TEST_SUITE_P (
    Cases, BandHits,
    ::testing::Values (
        BandHitCase { "on a handle at rest", [] { return handles (defaults); }, { grid::xOfFrequency (4000.0), 106.0 }, 3 },
        BandHitCase { "exactly between two handles 10 apart: the lower band",
                      [] { return handles ({ 63.0, 250.0, 1000.0, tenUnitsRight(), 11000.0 }); },
                      { grid::xOfFrequency (1000.0) + 5.0, 106.0 }, 2 },
        BandHitCase { "11.99 units away hits", [] { return handles (defaults); },
                      { grid::xOfFrequency (250.0), 106.0 + 11.99 }, 1 },
        BandHitCase { "12 units away misses", [] { return handles (defaults); },
                      { grid::xOfFrequency (250.0), 106.0 + 12.0 }, -1 },
        BandHitCase { "the handle sits on the summed curve, not at the gain",
                      [] { return handles (defaults, { 0.0, 0.0, 6.0, 0.0, 0.0 }); },
                      { grid::xOfFrequency (1000.0), 82.0 }, 2 },
        BandHitCase { "a curve above the view's top is hit where the handle is kept, y 68",
                      [] { return handles (defaults, { 0.0, 0.0, 0.0, 15.0, 0.0 }); },
                      { grid::xOfFrequency (4000.0), 68.0 }, 3 },
        BandHitCase { "a band at 20 Hz, left of the view, is hit at its left edge",
                      [] { return handles ({ 20.0, 250.0, 1000.0, 4000.0, 11000.0 }); }, { 12.0, 106.0 }, 0 },
        BandHitCase { "a band without a curve yet is skipped",
                      [] { return handles ({ 0.0, 0.0, 0.0, 0.0, 0.0 }); }, { 12.0, 106.0 }, -1 }));

//==============================================================================
struct FocusHitCase
{
    const char* what;
    // The focus range in Hz; 20 and 20000 together mean focus is off.
    double low, high;
    P point;
    int expected;
};

void PrintTo (const FocusHitCase& c, std::ostream* os) { *os << c.what; }

class FocusHits : public ::testing::TestWithParam<FocusHitCase>
{
};

TEST_P (FocusHits, FindTheHandleWithin7)
{
    const auto& c = GetParam();
    EXPECT_EQ (g::hitFocus (c.low, c.high, c.point), c.expected);
}

// Positions of three frequencies on the axis, shared by the focus cases below.
const double x500 = grid::xOfFrequency (500.0), x1k = grid::xOfFrequency (1000.0), x2k = grid::xOfFrequency (2000.0);

// With low at 20 Hz the low handle is kept at x 12, so x 19 is exactly 7 units away and still
// hits, while 19.01 misses. Handles are hit only from y 74 down to y 548 inclusive. When both
// handles are equally near, the low one wins.
INSTANTIATE_TEST_SUITE_P (
    Cases, FocusHits,
    ::testing::Values (FocusHitCase { "exactly 7 units from the low handle (kept at x 12)", 20, 2000, { 19.0, 300 },
                                      g::lowHandle },
                       FocusHitCase { "7.01 units misses", 20, 2000, { 19.01, 300 }, g::noFocusHandle },
                       FocusHitCase { "the high handle", 500, 2000, { x2k - 3.0, 300 }, g::highHandle },
                       FocusHitCase { "equidistant from both: the low one", 1000, 1000,
                                      { grid::xOfFrequency (1000.0) + 5.0, 300 }, g::lowHandle },
                       FocusHitCase { "above y 74 nothing", 500, 2000, { x500, 73.9 }, g::noFocusHandle },
                       FocusHitCase { "down to y 548", 500, 2000, { x500, 548 }, g::lowHandle },
                       FocusHitCase { "focus off (20 Hz, 20 kHz): at the view's edges", 20, 20000, { 712, 300 },
                                      g::highHandle },
                       FocusHitCase { "focus off, the low handle at the left edge", 20, 20000, { 15, 300 },
                                      g::lowHandle }));

//==============================================================================
// The type word is where the kit draws it: the ink of the band information line with the word blanked out
// differs from the whole line exactly inside the span, and the span holds all of that ink.
TEST (TypeWord, SpanCoversTheDrawnWord)
{
    for (int type : { 0, 1, 2 })
    {
        ui::OverlayModel model;
        model.type = type;
        model.bandNumber = 2;
        model.frequency = 250.0;
        const auto line = ui::furniture::bandInfo (model);
        const auto word = ui::furniture::typeName (type);
        // The word is replaced by as many spaces, so the two drawings differ only where the word's
        // ink was.
        const auto blanked = line.replace (word, juce::String::repeatedString (" ", word.length()));

        // Drawn at 4 pixels per unit, so the ink's edges are found to a quarter unit.
        constexpr int scale = 4;
        auto ink = [] (const juce::String& text) {
            juce::Image image (juce::Image::ARGB, 720 * scale, 30 * scale, true);
            juce::Graphics gr (image);
            // Shifting up by 50 units puts the text at y 56 six units below the image's top,
            // inside its 30-unit height.
            gr.addTransform (juce::AffineTransform::translation (0, -50).scaled ((float) scale));
            tesmar::ui::LayerList list;
            list.addText ("secili bant bilgisi", 702, 56, text.toStdString(), 10.0f, 0xFFFFFF, 10.0f, 'R');
            tesmar::ui::paintLayers (gr, list);
            return image;
        };
        const auto a = ink (line), b = ink (blanked);
        // Sentinels that stay crossed when no pixel differs, so the assertion below then fails.
        double first = 1e9, last = -1e9;
        for (int x = 0; x < a.getWidth(); ++x)
            for (int y = 0; y < a.getHeight(); ++y)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    // A differing column x covers the units x/4 to (x+1)/4, so first and last
                    // bound the word's ink from outside.
                    first = std::min (first, (double) x / scale);
                    last = std::max (last, (double) (x + 1) / scale);
                }
        ASSERT_LT (first, last) << type;

        const auto span = g::typeWordSpan (line, 2, word);
        EXPECT_LE (span.getStart(), first) << word;
        EXPECT_GE (span.getEnd(), last) << word;
        // and no wider than the word and its 4 units of slack on each side (one letter's tracking)
        EXPECT_GT (span.getStart(), first - 6.0) << word;
        EXPECT_LT (span.getEnd(), last + 7.0) << word;
    }
    // The information line takes y values above 54 and below 72; both ends are excluded.
    EXPECT_FALSE (g::onInfoLine (54.0));
    EXPECT_TRUE (g::onInfoLine (54.5));
    EXPECT_TRUE (g::onInfoLine (71.9));
    EXPECT_FALSE (g::onInfoLine (72.0));
}

TEST (EntryBoxes, BesideTheirHandles)
{
    // The box is 80 by 22 units, and its x is the handle's x rounded: 300.4 gives 300.
    EXPECT_EQ (g::bandEntryBox ({ 300.4, 120.6 }), juce::Rectangle<int> (300, 43, 80, 22));
    // These boxes are placed relative to the view's x 12. The low box starts 6 units right of its
    // handle; the high box is 80 + 6 units to its left, so it ends 6 units before the handle.
    EXPECT_EQ (g::focusEntryBox (g::lowHandle, 1000.0), juce::Rectangle<int> ((int) std::lround (x1k - 12) + 6, 428, 80, 22));
    EXPECT_EQ (g::focusEntryBox (g::highHandle, 1000.0), juce::Rectangle<int> ((int) std::lround (x1k - 12) - 86, 428, 80, 22));
    // At 20 Hz the handle is kept at x 12.5, which gives 0.5 relative to the view; lround makes
    // that 1, and 1 + 6 = 7.
    EXPECT_EQ (g::focusEntryBox (g::lowHandle, 20.0), juce::Rectangle<int> (7, 428, 80, 22)); // clamped to x 12.5
}

//==============================================================================
TEST (Pointer, FineModeMovesATenthAndReleasingItSnapsToThePointer)
{
    g::Pointer pointer;
    pointer.start ({ 100, 200 });
    EXPECT_FALSE (pointer.hasMoved());
    // A move back to the down point is not yet a move.
    pointer.move ({ 100, 200 }, false);
    EXPECT_FALSE (pointer.hasMoved());

    // In fine mode the position moves a tenth of the pointer's travel: from (100, 200) by (100,
    // -50) to (110, 195).
    pointer.move ({ 200, 150 }, true);
    EXPECT_EQ (pointer.position(), P (110, 195));
    EXPECT_TRUE (pointer.hasMoved());
    // The tenth is taken from the pointer's step since the last move, 20 units here, so x goes
    // from 110 to 112 and not to 112 from the down point.
    pointer.move ({ 220, 150 }, true);
    EXPECT_EQ (pointer.position(), P (112, 195));
    pointer.move ({ 230, 150 }, false); // Shift let go
    EXPECT_EQ (pointer.position(), P (230, 150));

    // Outside fine mode x is clamped to the view, 12 to 712; the down point stays as it was.
    pointer.move ({ 900, 150 }, false);
    EXPECT_EQ (pointer.position().x, 712.0);
    pointer.move ({ -40, 150 }, false);
    EXPECT_EQ (pointer.position().x, 12.0);
    EXPECT_EQ (pointer.atDown(), P (100, 200));
}

struct BandDragCase
{
    const char* what;
    g::BandValues atDown;
    P grabbedAt;   // where the pointer went down
    P pointer;     // where it is now
    double frequency, gain;
};

void PrintTo (const BandDragCase& c, std::ostream* os) { *os << c.what; }

class BandDrags : public ::testing::TestWithParam<BandDragCase>
{
};

TEST_P (BandDrags, MoveRelativeToWhereTheyBegan)
{
    const auto& c = GetParam();
    // The handle a band at this frequency would have with a flat curve; the drag moves relative to
    // it and not to where the pointer went down.
    const auto handle = g::bandHandle (c.atDown.frequency, 0.0);
    const auto v = g::dragBand (c.atDown, handle, c.grabbedAt, c.pointer);
    EXPECT_NEAR (v.frequency, c.frequency, c.frequency * 1e-9);
    EXPECT_NEAR (v.gain, c.gain, 1e-9);
}

// Four units of height are one dB: 8 units up gives +2 dB, and octave units to the right double
// the frequency. A grab 9 units off centre moved 1 unit right shifts the band by 1 unit only, so
// it does not jump to the pointer. Gains within 0.1 dB of zero snap to 0, 0.2 dB stays, and gain
// is clamped to ±12. A band at 20 Hz starts its drag from its handle at x 12, so 10 units right
// gives frequencyOfX (22).
INSTANTIATE_TEST_SUITE_P (
    Cases, BandDrags,
    ::testing::Values (
        BandDragCase { "an octave right and 8 units up", { 1000, 0 }, { x1k, 106 }, { x1k + octave, 98 }, 2000, 2 },
        BandDragCase { "grabbed 9 units off the centre: no jump", { 1000, 3 }, { x1k + 9, 110 }, { x1k + 10, 110 },
                       1000.0 * std::pow (2.0, 1.0 / octave), 3 },
        BandDragCase { "a gain dragged to +0.1 dB snaps to 0", { 1000, 0 }, { x1k, 106 }, { x1k, 105.6 }, 1000, 0 },
        BandDragCase { "a gain dragged to -0.1 dB snaps to 0", { 1000, 0 }, { x1k, 106 }, { x1k, 106.4 }, 1000, 0 },
        BandDragCase { "0.2 dB stays", { 1000, 0 }, { x1k, 106 }, { x1k, 105.2 }, 1000, 0.2 },
        BandDragCase { "the gain stops at +12", { 1000, 10 }, { x1k, 106 }, { x1k, 20 }, 1000, 12 },
        BandDragCase { "the gain stops at -12", { 1000, -10 }, { x1k, 106 }, { x1k, 300 }, 1000, -12 },
        BandDragCase { "the handle stops at the view's right edge", { 16000, 0 }, { 688, 106 }, { 712, 106 },
                       grid::frequencyOfX (712), 0 },
        BandDragCase { "a band at 20 Hz dragged only up keeps its frequency", { 20, 0 }, { 12, 106 }, { 12, 90 }, 20, 4 },
        BandDragCase { "a band at 20 Hz dragged right starts from the view's edge", { 20, 0 }, { 12, 106 }, { 22, 106 },
                       grid::frequencyOfX (22), 0 }));

struct FocusDragCase
{
    const char* what;
    int handle;
    double x, low, high, expected;
};

void PrintTo (const FocusDragCase& c, std::ostream* os) { *os << c.what; }

class FocusDrags : public ::testing::TestWithParam<FocusDragCase>
{
};

TEST_P (FocusDrags, StayApartAndSwitchOffAtTheEdges)
{
    const auto& c = GetParam();
    EXPECT_NEAR (g::dragFocus (c.handle, c.x, c.low, c.high), c.expected, c.expected * 1e-9);
}

// The handles stay a ratio of 1.1 apart: a high handle dragged below a low of 500 stops at 550. Up
// to x 13 the low handle switches focus off (20 Hz), and from 13.5 on it follows the axis. Only
// the right edge switches the high handle off (20 kHz).
INSTANTIATE_TEST_SUITE_P (
    Cases, FocusDrags,
    ::testing::Values (
        FocusDragCase { "low follows the pointer", g::lowHandle, x1k, 100, 20000, 1000 },
        FocusDragCase { "low dragged past high stops at high / 1.1", g::lowHandle, x2k + 50, 100, 2000, 2000 / 1.1 },
        FocusDragCase { "high dragged below low stops at low * 1.1", g::highHandle, 40, 500, 8000, 550 },
        FocusDragCase { "low at the left edge switches off (20 Hz)", g::lowHandle, 12.5, 300, 20000, 20 },
        FocusDragCase { "low one unit in is off too", g::lowHandle, 13, 300, 20000, 20 },
        FocusDragCase { "low just inside the edge unit is the view's lowest frequencies", g::lowHandle, 13.5, 300, 20000,
                        grid::frequencyOfX (13.5) },
        FocusDragCase { "high at the right edge switches off (20 kHz)", g::highHandle, 712, 20, 5000, 20000 },
        FocusDragCase { "high at the left edge is not off", g::highHandle, 12, 20, 5000, grid::frequencyOfX (12) }));

TEST (FocusLimits, TypedValuesStayApartLikeDraggedOnes)
{
    // Typed values keep the same 1.1 ratio, 4400 / 1.1 = 4000 and 1000 * 1.1 = 1100, and are
    // clamped to 20..20000 Hz.
    EXPECT_DOUBLE_EQ (g::limitFocus (g::lowHandle, 5000, 100, 4400), 4000);
    EXPECT_DOUBLE_EQ (g::limitFocus (g::highHandle, 300, 1000, 20000), 1100);
    EXPECT_DOUBLE_EQ (g::limitFocus (g::lowHandle, 5, 20, 20000), 20);
    EXPECT_DOUBLE_EQ (g::limitFocus (g::highHandle, 1e6, 20, 20000), 20000);
}

struct WheelCase
{
    double q;
    float deltaY;
    bool fine;
    double expected;
};

class WheelOnQ : public ::testing::TestWithParam<WheelCase>
{
};

TEST_P (WheelOnQ, MultipliesByTheNotchFactorWithinTheRange)
{
    const auto& c = GetParam();
    EXPECT_NEAR (g::wheelQ (c.q, c.deltaY, c.fine), c.expected, 1e-12);
}

// Only the sign of deltaY counts: 0.1 and -0.5 both take one notch of exp (±0.12), and fine mode
// takes a tenth of that exponent. Q stays within 0.3 to 8, so 7.9 stepped up stops at 8, and a
// delta of zero leaves Q unchanged.
INSTANTIATE_TEST_SUITE_P (Cases, WheelOnQ,
                          ::testing::Values (WheelCase { 1.0, 0.1f, false, std::exp (0.12) },
                                             WheelCase { 1.0, -0.5f, false, std::exp (-0.12) },
                                             WheelCase { 1.0, 0.1f, true, std::exp (0.012) },
                                             WheelCase { 8.0, 0.1f, false, 8.0 }, WheelCase { 7.9, 1.0f, false, 8.0 },
                                             WheelCase { 0.3, -1.0f, false, 0.3 }, WheelCase { 2.0, 0.0f, false, 2.0 }));

TEST (WheelOnFocus, StepsTheNormalisedRangeAndStaysApart)
{
    // the focus parameters' range: 20..20000 Hz, 1 kHz at the centre
    juce::NormalisableRange<float> range (20.0f, 20000.0f);
    // Puts 1 kHz at the middle of the normalised range.
    range.setSkewForCentre (1000.0f);
    const float half = range.convertTo0to1 (1000.0f);
    // One notch steps the normalised value by 0.02, or by 0.002 in fine mode.
    EXPECT_NEAR (g::wheelFocus (range, half, g::lowHandle, 1.0f, false, 1000, 20000), half + 0.02f, 1e-5);
    EXPECT_NEAR (g::wheelFocus (range, half, g::lowHandle, -1.0f, true, 1000, 20000), half - 0.002f, 1e-5);
    // the low limit cannot pass high / 1.1
    const float below = g::wheelFocus (range, half, g::lowHandle, 1.0f, false, 1000, 1050);
    EXPECT_NEAR (range.convertFrom0to1 (below), 1050 / 1.1, 0.05);
    // At the top of the range a step up stays at 1; a delta of zero leaves the value unchanged.
    EXPECT_EQ (g::wheelFocus (range, 1.0f, g::highHandle, 1.0f, false, 20, 20000), 1.0f);
    EXPECT_EQ (g::wheelFocus (range, half, g::highHandle, 0.0f, false, 20, 20000), half);
}

} // namespace
