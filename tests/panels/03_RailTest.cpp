/*
 * Tests the rail of faders and switches at three levels: the pure text formatters and the depth
 * table's inverse, the hit-testing of design points, the layer list built from a RailValues model,
 * and a live RailPanel on a processor's parameters through the PanelOnProcessor fixture. The model
 * tests go through makeRailModel and railLayers and read nodes back by name. The panel tests drive
 * mouse, wheel and typed entry, then read parameter values, the GestureLog of host gestures and
 * the count of undo steps. Points are written in design coordinates and shifted into the panel by
 * at().
 */
#include "PanelFixture.h"
#include "base/DepthTable.h"
#include "panels/RailPanel.h"
#include "support/GestureLog.h"
#include "support/LayerLookup.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace reso;
using namespace reso::ui;
using namespace reso::test;
using tesmar::ui::LayerList;
using Outcome = tesmar::ui::TesmarValueEntry::Outcome;

//==============================================================================
TEST (RailTexts, AsTheRailWritesThem)
{
    // The expectations pin the rounding: 12.96 and 9.96 become a whole 13 and 10, and 9.5 keeps
    // its tenth. 5.04, whose tenth rounds to zero, drops it and shows "5".
    EXPECT_EQ (railtext::time (12.96f), "13 MS");
    EXPECT_EQ (railtext::time (9.96f), "10 MS");
    EXPECT_EQ (railtext::time (9.5f), "9.5 MS");
    EXPECT_EQ (railtext::time (5.04f), "5 MS");
    EXPECT_EQ (railtext::time (220.0f), "220 MS");
    // -0.04 rounds to zero and shows unsigned, while positive trims carry a plus sign, so 0.05
    // reads "+0.1".
    EXPECT_EQ (railtext::trim (-0.04f), "0.0 DB");
    EXPECT_EQ (railtext::trim (0.05f), "+0.1 DB");
    EXPECT_EQ (railtext::trim (-3.0f), "-3.0 DB");
    // mix takes a 0..1 fraction and shows a whole percent: 0.555 is 55.5, rounded up to 56.
    EXPECT_EQ (railtext::mix (1.0f), "100 %");
    EXPECT_EQ (railtext::mix (0.555f), "56 %");
    EXPECT_EQ (railtext::tenths (0.5f), "5.0");
    // depth takes the cut in dB as a positive number and shows it negated with one decimal. 0.049
    // rounds to 0.0 and gets no minus sign.
    EXPECT_EQ (railtext::depth (4.57), "-4.6");
    EXPECT_EQ (railtext::depth (0.049), "0.0");
    // a value that is not finite never shows as "nan"
    EXPECT_EQ (railtext::time (std::nanf ("")), "0 MS");
    EXPECT_EQ (railtext::depth (std::nan ("")), "0.0");
}

// One row of the inverse: a cut in dB, the mode (0 or 1, choosing the table), and the depth
// expected back.
struct InverseCase
{
    double cutDb, mode, expected;
};

class DepthForCut : public ::testing::TestWithParam<InverseCase>
{
};

TEST_P (DepthForCut, InvertsTheDepthTable)
{
    const auto c = GetParam();
    EXPECT_NEAR (depthForCutDb (c.cutDb, c.mode), c.expected, 1.0e-9);
}

// The rows cover the mid-point and the top of each mode's table, and cuts past the top (7 and 12
// dB) clamp to depth 1. Zero, negative and NaN cuts give 0. The last two rows are inner points:
// 3.176 dB in mode 0 is depth 0.31, the rail's default.
INSTANTIATE_TEST_SUITE_P (Cuts, DepthForCut,
    ::testing::Values (InverseCase { 4.57, 0, 0.5 }, InverseCase { 5.84, 1, 0.5 }, InverseCase { 6.82, 0, 1.0 },
        InverseCase { 8.29, 1, 1.0 }, InverseCase { 7.0, 0, 1.0 }, InverseCase { 12.0, 1, 1.0 },
        InverseCase { 0.0, 0, 0.0 }, InverseCase { -3.0, 0, 0.0 }, InverseCase { std::nan (""), 1, 0.0 },
        InverseCase { 0.11, 0, 0.05 }, InverseCase { 3.176, 0, 0.31 }));

TEST (DepthForCut, RoundTripsThroughTheTable)
{
    // depthDb and depthForCutDb must undo each other within 1e-9 in both modes, near both ends of
    // 0..1 as well as in the middle.
    for (double mode : { 0.0, 1.0 })
        for (double depth : { 0.013, 0.31, 0.5, 0.777, 0.999 })
            EXPECT_NEAR (depthForCutDb (depthDb (depth, mode), mode), depth, 1.0e-9) << depth << " " << mode;
}

//==============================================================================
struct ItemCase
{
    // A design point in the window's coordinates. expected is a chrome item index, or -1 where
    // nothing is hit.
    float x, y;
    int expected;
};

class RailHits : public ::testing::TestWithParam<ItemCase>
{
};

TEST_P (RailHits, ItemUnderADesignPoint)
{
    const auto c = GetParam();
    EXPECT_EQ (rail::itemAt ({ c.x, c.y }), c.expected) << c.x << ", " << c.y;
}

// The cases probe edges. 975.9, 177.9 is still DEPTH, while 976, 160 is not. The 856 column
// between paired controls such as ATTACK and RELEASE hits nothing, and neither does 730, 300 left
// of the controls.
INSTANTIATE_TEST_SUITE_P (Points, RailHits,
    ::testing::Values (ItemCase { 736, 144, chrome::depth }, ItemCase { 975.9f, 177.9f, chrome::depth },
        ItemCase { 976, 160, -1 }, ItemCase { 856, 178, -1 }, ItemCase { 856, 100, -1 },
        ItemCase { 800, 237, chrome::sharpness }, ItemCase { 800, 287, chrome::selectivity },
        ItemCase { 740, 339, chrome::attack }, ItemCase { 900, 339, chrome::release }, ItemCase { 856, 339, -1 },
        ItemCase { 740, 379, chrome::mix }, ItemCase { 900, 379, chrome::trim }, ItemCase { 900, 419, chrome::mode },
        ItemCase { 900, 449, chrome::stereo }, ItemCase { 900, 479, chrome::quality },
        ItemCase { 780, 520, chrome::delta }, ItemCase { 900, 520, chrome::bypass }, ItemCase { 730, 300, -1 }));

TEST (RailHits, SwitchSegmentsAndTheirChoices)
{
    // segmentAt turns an x into a segment index, and choiceOfSegment turns that index into the
    // parameter's choice. For STEREO the two orders differ.
    EXPECT_EQ (rail::segmentAt (chrome::stereo, 888), 1);
    EXPECT_EQ (rail::choiceOfSegment (chrome::stereo, 1), 0); // the middle segment is "L/R", choice 0
    EXPECT_EQ (rail::choiceOfSegment (chrome::stereo, 0), 1); // "LINK" is choice 1
    EXPECT_EQ (rail::choiceOfSegment (chrome::stereo, 2), 2);
    EXPECT_STREQ (rail::segmentLabel (chrome::stereo, 0), "LINK");
    // 888 is the first x of MODE's second segment, and 887.9 still falls in the first.
    EXPECT_EQ (rail::segmentAt (chrome::mode, 887.9f), 0);
    EXPECT_EQ (rail::segmentAt (chrome::mode, 888.0f), 1);
    EXPECT_EQ (rail::segmentAt (chrome::quality, 2000.0f), 2); // clamped to the switch
    // A fader has no segments, so segmentAt answers -1.
    EXPECT_EQ (rail::segmentAt (chrome::depth, 800.0f), -1);

    // Double-clicks use wider areas than itemAt: 856, 100 hits nothing in itemAt but opens DEPTH
    // here. 900, 420 lies on MODE, a switch, so no fader is returned.
    EXPECT_EQ (rail::faderForDoubleClick ({ 856, 100 }), chrome::depth);
    EXPECT_EQ (rail::faderForDoubleClick ({ 900, 210 }), chrome::sharpness);
    EXPECT_EQ (rail::faderForDoubleClick ({ 800, 320 }), chrome::attack);
    EXPECT_EQ (rail::faderForDoubleClick ({ 900, 420 }), -1);
}

//==============================================================================
RailValues defaults()
{
    // normalised holds one position per fader, MIX among them at 1.0. depth, sharpness and
    // selectivity are also set on their own fields. 0.31 for depth matches the default the panel
    // tests undo back to.
    RailValues v;
    v.normalised = { 0.31f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f };
    v.depth = 0.31f;
    v.sharpness = v.selectivity = 0.5f;
    return v;
}

TEST (RailLayers, ControlsAtRest)
{
    // The third argument gives a pressed segment per switch, MODE first and STEREO second. -1
    // means none is pressed.
    auto list = railLayers (makeRailModel (defaults(), {}, { -1, -1, -1 }));
    // Every node belongs to the "ray" group, and the node named "ray" comes first.
    for (const auto& n : list.nodes)
        EXPECT_EQ (n.group, "ray");
    EXPECT_EQ (list.nodes.front().name, "ray");
    // Depth 0.31 in mode 0 is a 3.176 dB cut (see the inverse rows), drawn as "-3.2".
    EXPECT_EQ (node (list, "DEPTH deger").text, "-3.2");
    EXPECT_EQ (node (list, "DEPTH deger").colour, 0xEDE9E1);
    EXPECT_EQ (node (list, "DEPTH dolgu").fill, 0xFFBE26);
    EXPECT_FLOAT_EQ (node (list, "DEPTH dolgu").w, 70.68f); // 228 x 0.31
    EXPECT_FLOAT_EQ (node (list, "DEPTH kapak").x, 811.18f);  // 742 + 70.68 - 1.5
    EXPECT_EQ (node (list, "SHARPNESS dolgu").fill, 0x8C8A85);
    EXPECT_EQ (node (list, "MIX deger").colour, 0xE8E9EC);
    EXPECT_EQ (node (list, "ATTACK deger").text, "40 MS");

    // 21 ticks, every fifth long, the last at the track's end
    EXPECT_FLOAT_EQ (node (list, "DEPTH tik0").h, 4.0f);
    EXPECT_FLOAT_EQ (node (list, "DEPTH tik1").h, 2.0f);
    // 969.5 lies half a unit short of 742 + 228 = 970, the track end given by the fill width and
    // cap position above.
    EXPECT_FLOAT_EQ (node (list, "DEPTH tik20").x, 969.5f);
    EXPECT_EQ (list.find ("DEPTH tik21"), nullptr);
    // Only DEPTH carries ticks.
    EXPECT_EQ (list.find ("SHARPNESS tik0"), nullptr);

    EXPECT_EQ (node (list, "STEREO L/R").colour, 0xEDE9E1); // choice 0 sits in the middle
    EXPECT_EQ (node (list, "STEREO LINK").colour, 0x6A6965);
    EXPECT_FLOAT_EQ (node (list, "STEREO secili").x, 861.67f);
    EXPECT_EQ (node (list, "DELTA govde").stroke, 0x2E2F35);
    EXPECT_TRUE (node (list, "DELTA govde").shadow);
}

TEST (RailLayers, BypassDrawsEveryControlDisabled)
{
    // With bypass on, every fader's fill and cap take the disabled colours although the values are
    // unchanged. DELTA draws as off even though delta is set. BYPASS itself is drawn lit, and MODE
    // still sets its selected segment apart.
    auto values = defaults();
    values.bypass = true;
    values.delta = true;
    const auto list = railLayers (makeRailModel (values, {}, { -1, -1, -1 }));
    for (const char* fader : { "DEPTH", "SHARPNESS", "SELECTIVITY", "ATTACK", "RELEASE", "MIX", "TRIM" })
    {
        EXPECT_EQ (node (list, std::string (fader) + " dolgu").fill, 0x3A3B40) << fader;
        EXPECT_EQ (node (list, std::string (fader) + " kapak").fill, 0x8C8A85) << fader;
    }
    EXPECT_EQ (node (list, "DEPTH deger").colour, 0x8C8A85);
    EXPECT_EQ (node (list, "MIX deger").colour, 0x8C8A85);
    EXPECT_EQ (node (list, "DELTA govde").fill, 0x1C1D21); // disabled even though delta is on
    EXPECT_EQ (node (list, "DELTA yazi").colour, 0x6A6965);
    EXPECT_EQ (node (list, "BYPASS govde").fill, 0xEDE9E1);
    EXPECT_EQ (node (list, "BYPASS yazi").colour, 0x16171A);
    EXPECT_EQ (node (list, "MODE SOFT").colour, 0x8C8A85);
    EXPECT_EQ (node (list, "MODE HARD").colour, 0x6A6965);
}

TEST (RailLayers, PressedControls)
{
    // One HoverPress per chrome control. DEPTH, STEREO and DELTA are set fully hovered and fully
    // pressed, and the rest stay at zero.
    std::array<HoverPress, chrome::ctlCount> levels {};
    for (int c : { (int) chrome::depth, (int) chrome::stereo, (int) chrome::delta })
        levels[(size_t) c].hover.value = levels[(size_t) c].press.value = 1.0f;
    auto values = defaults();
    values.delta = true;
    // { -1, 2, -1 } presses STEREO's third segment, M/S, while its selection stays on choice 0.
    const auto list = railLayers (makeRailModel (values, levels, { -1, 2, -1 }));

    EXPECT_EQ (node (list, "DEPTH etiket").colour, 0xFFBE26);
    const auto* halo = &node (list, "DEPTH kapak hale"); // only the press glow: the hover halo is (1 - p) h = 0
    EXPECT_FLOAT_EQ (halo->w, 11.0f);
    EXPECT_FLOAT_EQ (halo->opacity, 0.3f);
    EXPECT_EQ (halo->fill, 0xFFBE26);

    const auto& cell = node (list, "STEREO hucre2"); // the pressed, unselected M/S segment
    EXPECT_TRUE (cell.innerShadow);
    EXPECT_EQ (node (list, "STEREO M/S").colour, 0x8C8A85);

    // With delta on and DELTA pressed, the body fill is dimRgb of the colour DEPTH's fill uses,
    // not that colour itself.
    EXPECT_EQ (node (list, "DELTA govde").fill, tesmar::ui::dimRgb (0xFFBE26));
}

//==============================================================================
// The rail on a processor's parameters.
class Rail : public PanelOnProcessor<RailPanel>
{
protected:
    // The parameter's normalised 0..1 value, not its plain value.
    float value (const char* id) { return param (id).getValue(); }

    // a design point in the panel's coordinates
    static juce::Point<float> at (float x, float y) { return { x - rail::originX, y - rail::originY }; }

    // Opens the entry for one fader and types text into it. With apply false the entry ends
    // cancelled, as the Escape test shows.
    Outcome type (int fader, const juce::String& text, bool apply = true)
    {
        return typeInto ([&] { panel->openEntry (fader); }, text, apply);
    }
};

TEST_F (Rail, ADragIsOneUndoStepAndOneHostGesture)
{
    GestureLog log (param ("depth"));
    // The value follows the pointer's x along the 228-unit track that starts at 742, not the
    // distance dragged: the last point, 913, gives (913 - 742) / 228 = 0.75. Each of the three
    // moves sends one set inside a single begin/end pair.
    dragThrough (*panel, at (800, 160), { at (830, 160), at (856, 161), at (913, 158) });
    EXPECT_FLOAT_EQ (value ("depth"), 0.75f);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (log.events[0], "begin");
    EXPECT_EQ (log.events[log.events.size() - 1], "end");
    EXPECT_EQ (log.count ("begin"), 1);
    EXPECT_EQ (log.count ("end"), 1);
    EXPECT_EQ (log.sets(), 3);

    // Undoing the one step returns to the 0.31 from before the press.
    processor->getEditState().undo();
    EXPECT_NEAR (value ("depth"), 0.31f, 1.0e-6f);
}

TEST_F (Rail, APressWithoutMovingChangesNothing)
{
    GestureLog log (param ("sharpness"));
    // A press at 950 would mean about 0.91 on the track, but nothing moves until a drag, so the
    // press alone starts no gesture.
    click (*panel, at (950, 237));
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (Rail, ShiftMidDragMovesATenthAsFast)
{
    auto& p = *panel;
    const auto down = at (800, 160);
    // The events are sent one at a time here so the modifier can change mid-drag.
    p.mouseDown (mouseEvent (p, down, left, 1, false, down));
    // 856 gives (856 - 742) / 228 = 0.5.
    p.mouseDrag (mouseEvent (p, at (856, 160), left, 1, true, down));
    EXPECT_FLOAT_EQ (value ("depth"), 0.5f);
    const auto shift = leftWith (juce::ModifierKeys::shiftModifier);
    p.mouseDrag (mouseEvent (p, at (913, 160), shift, 1, true, down));
    EXPECT_FLOAT_EQ (value ("depth"), 0.5f); // re-anchored, no jump
    // From the new anchor at 913, 57 units is a quarter of the track. A tenth of that adds 0.025
    // to 0.5.
    p.mouseDrag (mouseEvent (p, at (970, 160), shift, 1, true, down));
    EXPECT_NEAR (value ("depth"), 0.525f, 1.0e-6f);
    // The whole drag, fine part included, still closes as one undo step.
    p.mouseUp (mouseEvent (p, at (970, 160), {}, 1, true, down));
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (Rail, TheWheelStepsByAFiftiethAndFineByAFiveHundredth)
{
    GestureLog log (param ("sharpness"));
    // The wheel step is fixed, not scaled by the delta. 0.3 up adds 1/50. With shift, 0.3 down
    // takes 1/500, giving 0.518. Each turn is its own gesture and its own undo step.
    wheel (*panel, at (850, 237), 0.3f);
    EXPECT_NEAR (value ("sharpness"), 0.52f, 1.0e-6f);
    wheel (*panel, at (850, 237), -0.3f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (value ("sharpness"), 0.518f, 1.0e-6f);
    EXPECT_EQ (undoSteps(), 2);
    EXPECT_EQ (log.events, juce::StringArray ({ "begin", "set 0.5200", "end", "begin", "set 0.5180", "end" }));

    wheel (*panel, at (900, 419), 1.0f); // a switch takes no wheel
    // mix is set straight, outside the panel. The count still at 2 afterwards shows that neither
    // the switch nor the wheel at the top added a step.
    param ("mix").setValueNotifyingHost (1.0f);
    wheel (*panel, at (800, 379), 1.0f); // at the top already: no gesture for nothing
    EXPECT_EQ (undoSteps(), 2);
    EXPECT_FLOAT_EQ (value ("mode"), 0.0f);
}

TEST_F (Rail, AltClickAndRightClickResetToTheDefault)
{
    // Moving MIX down from its 1.0 default gives the reset something to do.
    dragThrough (*panel, at (800, 379), { at (760, 379) }); // MIX down
    ASSERT_LT (value ("mix"), 0.5f);
    GestureLog log (param ("mix"));
    click (*panel, at (800, 379), leftWith (juce::ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ (value ("mix"), 1.0f);
    // The reset is a full gesture with one set straight to the default.
    EXPECT_EQ (log.events, juce::StringArray ({ "begin", "set 1.0000", "end" }));

    dragThrough (*panel, at (800, 160), { at (950, 160) });
    click (*panel, at (800, 160), right);
    EXPECT_NEAR (value ("depth"), 0.31f, 1.0e-6f);
    // Four steps: the MIX drag, its reset, the DEPTH drag and its right-click reset.
    EXPECT_EQ (undoSteps(), 4);
}

TEST_F (Rail, SwitchesActOnThePressAsOneStep)
{
    click (*panel, at (930, 419)); // HARD
    EXPECT_FLOAT_EQ (value ("mode"), 1.0f);
    EXPECT_TRUE (processor->getEditState().canUndo());
    processor->getEditState().undo();
    EXPECT_FLOAT_EQ (value ("mode"), 0.0f);

    auto& stereo = dynamic_cast<juce::AudioParameterChoice&> (param ("stereo"));
    click (*panel, at (820, 449)); // left segment: LINK
    EXPECT_EQ (stereo.getIndex(), 1);
    click (*panel, at (888, 449)); // middle segment: L/R
    EXPECT_EQ (stereo.getIndex(), 0);
    click (*panel, at (960, 479)); // QUALITY HIGH
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param ("quality")).getIndex(), 2);
}

TEST_F (Rail, DeltaIgnoresTheMouseWhileBypassed)
{
    // 900, 520 is BYPASS, and this click turns bypass on.
    click (*panel, at (900, 520));
    ASSERT_FLOAT_EQ (value ("bypass"), 1.0f);
    panel->mouseMove (mouseEvent (*panel, at (780, 520)));
    click (*panel, at (780, 520));
    // tick pulls the parameters and hover into the model, so the checks below see what the ignored
    // click left.
    panel->tick();
    EXPECT_FLOAT_EQ (value ("delta"), 0.0f);
    EXPECT_EQ (panel->model().hover[chrome::delta], 0.0f);
    EXPECT_EQ (node (panel->layers(), "DELTA govde").fill, 0x1C1D21);

    // the faders draw disabled but still follow a drag
    dragThrough (*panel, at (800, 237), { at (970, 237) });
    EXPECT_FLOAT_EQ (value ("sharpness"), 1.0f);
    panel->tick();
    EXPECT_EQ (node (panel->layers(), "SHARPNESS dolgu").fill, 0x3A3B40);

    // Bypass off again, after which the DELTA click does set delta.
    click (*panel, at (900, 520));
    click (*panel, at (780, 520));
    EXPECT_FLOAT_EQ (value ("delta"), 1.0f);
    EXPECT_EQ (undoSteps(), 1); // delta and bypass are not part of the history
}

TEST_F (Rail, ThePanelGoingAwayMidDragEndsItsGesture)
{
    GestureLog log (param ("depth"));
    const auto down = at (800, 160);
    panel->mouseDown (mouseEvent (*panel, down, left, 1, false, down));
    panel->mouseDrag (mouseEvent (*panel, at (900, 160), left, 1, true, down));
    // Destroying the panel while the button is still down must close the host gesture and keep the
    // drag as one undo step.
    panel.reset();
    EXPECT_EQ (log.events[log.events.size() - 1], "end");
    EXPECT_EQ (undoSteps(), 1);

    // and the history still takes later edits
    setAsOneGesture (param ("sharpness"), 0.9f);
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (Rail, TheTickFollowsTheHost)
{
    // The first tick takes in whatever the fresh panel has not shown yet, so the next one reports
    // no change.
    panel->tick();
    EXPECT_FALSE (panel->tick());
    param ("trim").setValueNotifyingHost (param ("trim").convertTo0to1 (-3.0f)); // automation, no gesture
    // tick returns true when a parameter moved since the last tick, and the TRIM text is rebuilt
    // from the plain -3 dB.
    EXPECT_TRUE (panel->tick());
    EXPECT_EQ (panel->model().faderTexts[chrome::trim], "-3.0 DB");
    EXPECT_FALSE (panel->tick());
}

//==============================================================================
TEST_F (Rail, DepthTypedAsPercentSetsThatDepthAndReadsItsCut)
{
    // The percent form sets the normalised depth directly.
    EXPECT_EQ (type (chrome::depth, "50%"), Outcome::committed);
    EXPECT_NEAR (value ("depth"), 0.5f, 1.0e-6f);
    EXPECT_EQ (panel->model().depthText, "-4.6"); // 4.57 dB in the soft table
    EXPECT_EQ (undoSteps(), 1);
}

struct DepthTyping
{
    const char* text;
    float mode;
    Outcome outcome;
    double cutDb; // of the depth it sets; < 0: unchanged
};

// Names the case in gtest's output by its text and mode.
void PrintTo (const DepthTyping& c, std::ostream* os) { *os << '"' << c.text << "\" mode " << c.mode; }

class RailDepthEntry : public Rail, public ::testing::WithParamInterface<DepthTyping>
{
};

TEST_P (RailDepthEntry, TypedCutSetsTheDepthThatGivesIt)
{
    const auto c = GetParam();
    // mode is set first because a dB text is turned into a depth through that mode's table.
    param ("mode").setValueNotifyingHost (c.mode);
    const float before = value ("depth");
    EXPECT_EQ (type (chrome::depth, c.text), c.outcome);
    // A negative cutDb marks the rows where the text must leave the depth as it was.
    if (c.cutDb < 0)
    {
        EXPECT_EQ (value ("depth"), before);
    }
    else
    {
        EXPECT_NEAR (depthDb (value ("depth"), c.mode), c.cutDb, 1.0e-4);
    }
}

// A leading minus and a "dB" suffix read as the same cut. Cuts past a table's top (12 dB) and
// percents above 100 land at full depth, whose cut is 6.82 in mode 0 and 8.29 in mode 1. Times,
// words and doubled signs are rejected.
INSTANTIATE_TEST_SUITE_P (Texts, RailDepthEntry,
    ::testing::Values (DepthTyping { "-6", 0, Outcome::committed, 6.0 },
        DepthTyping { "6 dB", 1, Outcome::committed, 6.0 }, DepthTyping { "12", 0, Outcome::committed, 6.82 },
        DepthTyping { "12", 1, Outcome::committed, 8.29 }, DepthTyping { "0", 0, Outcome::committed, 0.0 },
        DepthTyping { "100%", 1, Outcome::committed, 8.29 }, DepthTyping { "250 %", 0, Outcome::committed, 6.82 },
        DepthTyping { "40 ms", 0, Outcome::rejected, -1 }, DepthTyping { "deep", 0, Outcome::rejected, -1 },
        DepthTyping { "--3", 0, Outcome::rejected, -1 }));

TEST_F (Rail, EscapeLeavesTheDepth)
{
    // apply false cancels, leaving the parameter and the history untouched.
    EXPECT_EQ (type (chrome::depth, "50%", false), Outcome::cancelled);
    EXPECT_NEAR (value ("depth"), 0.31f, 1.0e-6f);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (Rail, DoubleClickOpensTheEntryOverItsControl)
{
    const auto p = at (900, 100); // on the DEPTH value
    panel->mouseDoubleClick (mouseEvent (*panel, p, left, 2, false, p));
    ASSERT_TRUE (entry.isOpen());
    // The panel supplies the entry's bounds and its starting text with units: "-3.2 dB" here, for
    // the 0.31 default.
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (812, 82, 128, 52));
    EXPECT_EQ (entry.textBox().getText(), "-3.2 dB");
    // close (false) dismisses without applying, so the second double-click starts from a closed
    // entry.
    entry.close (false);

    const auto q = at (800, 340); // ATTACK's area
    panel->mouseDoubleClick (mouseEvent (*panel, q, left, 2, false, q));
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (776, 310, 72, 22)); // raised to the minimum height
    EXPECT_EQ (entry.textBox().getText(), "40 ms");
}

struct FaderTyping
{
    int fader;
    const char* text;
    const char* id;
    float plain;
};

// Names the case in gtest's output by parameter id and text.
void PrintTo (const FaderTyping& c, std::ostream* os) { *os << c.id << " \"" << c.text << '"'; }

class RailFaderEntry : public Rail, public ::testing::WithParamInterface<FaderTyping>
{
};

TEST_P (RailFaderEntry, TypedValueInTheControlsUnits)
{
    const auto c = GetParam();
    EXPECT_EQ (type (c.fader, c.text), Outcome::committed);
    auto& p = param (c.id);
    EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), c.plain, 1.0e-3f);
    EXPECT_EQ (undoSteps(), 1);
}

// Texts use each control's shown units: SHARPNESS in tenths (7.5 is 0.75), MIX in percent (50 is
// 0.5), ATTACK in seconds or milliseconds (0.1 s is 100 ms). Out-of-range numbers clamp, so 12
// tenths gives 1, 2 ms gives 5 and +20 dB gives 12.
INSTANTIATE_TEST_SUITE_P (Texts, RailFaderEntry,
    ::testing::Values (FaderTyping { chrome::sharpness, "7.5", "sharpness", 0.75f },
        FaderTyping { chrome::selectivity, "12", "selectivity", 1.0f },
        FaderTyping { chrome::attack, "0.1 s", "attack", 100.0f }, FaderTyping { chrome::attack, "2", "attack", 5.0f },
        FaderTyping { chrome::release, "500ms", "release", 500.0f }, FaderTyping { chrome::mix, "50", "mix", 0.5f },
        FaderTyping { chrome::mix, "25 %", "mix", 0.25f }, FaderTyping { chrome::trim, "-3 dB", "trim", -3.0f },
        FaderTyping { chrome::trim, "+20", "trim", 12.0f }));

} // namespace
