/*
 * Tests the low-protect fader: its hertz text, the layer list drawn from a LowProtectModel, and a
 * live LowProtectPanel on a processor's parameters through the PanelOnProcessor fixture. On the
 * live panel, typed entry, drag, wheel and reset are checked against the parameter, the host
 * gesture log and the undo count. Design points are shifted into the panel by at().
 */
#include "PanelFixture.h"
#include "panels/LowProtectPanel.h"
#include "support/GestureLog.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;
using namespace reso::ui;
using namespace reso::test;
using Outcome = tesmar::ui::TesmarValueEntry::Outcome;

TEST (LowProtectText, OffAtTheBottom)
{
    // The bottom of the range, 40 Hz, shows as OFF, and so does 40.5. From 41 up the value is
    // whole hertz, with 119.6 rounding to 120, and NaN falls back to OFF.
    EXPECT_EQ (lowprotect::valueText (40.0f), "OFF");
    EXPECT_EQ (lowprotect::valueText (40.5f), "OFF");
    EXPECT_EQ (lowprotect::valueText (41.0f), "41 HZ");
    EXPECT_EQ (lowprotect::valueText (119.6f), "120 HZ");
    EXPECT_EQ (lowprotect::valueText (250.0f), "250 HZ");
    EXPECT_EQ (lowprotect::valueText (std::nanf ("")), "OFF");
}

TEST (LowProtectLayers, BypassDrawsTheFaderDisabled)
{
    // 0.4 is the fader's normalised position.
    LowProtectModel m { "120 HZ", 0.4f, false, 0.0f, 0.0f };
    auto list = lowProtectLayers (m);
    EXPECT_EQ (list.nodes[0].name, "LOW PROTECT etiket //");
    EXPECT_EQ (list.find ("LOW PROTECT deger")->text, "120 HZ");
    EXPECT_EQ (list.find ("LOW PROTECT deger")->colour, 0xEDE9E1);
    EXPECT_EQ (list.find ("LOW PROTECT dolgu")->fill, 0x8C8A85);
    // The fill is 0.4 of the track the drag tests below span, 0 at 252 and 0.5 at 346, so 188
    // units wide: 188 × 0.4 = 75.2.
    EXPECT_FLOAT_EQ (list.find ("LOW PROTECT dolgu")->w, 75.2f);
    EXPECT_FLOAT_EQ (list.find ("LOW PROTECT kapak")->h, 12.0f);
    for (const auto& n : list.nodes)
        EXPECT_EQ (n.group, "low_protect");

    // Bypass changes only colours: the fill and the value text take the disabled ones.
    m.bypass = true;
    list = lowProtectLayers (m);
    EXPECT_EQ (list.find ("LOW PROTECT dolgu")->fill, 0x3A3B40);
    EXPECT_EQ (list.find ("LOW PROTECT kapak")->fill, 0x8C8A85);
    EXPECT_EQ (list.find ("LOW PROTECT deger")->colour, 0x8C8A85);
}

// The low-protect panel on a processor's parameters.
class LowProtect : public PanelOnProcessor<LowProtectPanel>
{
protected:
    juce::RangedAudioParameter& lowProtect() { return param ("low_protect"); }
    // The fader's value in plain hertz.
    float hz() { return lowProtect().convertFrom0to1 (lowProtect().getValue()); }
    static juce::Point<float> at (float x, float y) { return { x - lowprotect::originX, y - lowprotect::originY }; }

    Outcome type (const juce::String& text, bool apply = true)
    {
        return typeInto ([&] { panel->openEntry(); }, text, apply);
    }
};

TEST_F (LowProtect, TypedOffSetsTheBottomAndReadsOff)
{
    // Spaces and letter case are ignored, and OFF sets the parameter to its bottom, 0 normalised.
    EXPECT_EQ (type (" Off "), Outcome::committed);
    EXPECT_FLOAT_EQ (hz(), 40.0f);
    EXPECT_EQ (lowProtect().getValue(), 0.0f);
    EXPECT_EQ (panel->model().text, "OFF");
    EXPECT_EQ (undoSteps(), 1);
}

struct Typed
{
    const char* text;
    Outcome outcome;
    float hz; // < 0: unchanged
};

void PrintTo (const Typed& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LowProtectTyping : public LowProtect, public ::testing::WithParamInterface<Typed>
{
};

TEST_P (LowProtectTyping, InHertz)
{
    const auto c = GetParam();
    const float before = hz();
    EXPECT_EQ (type (c.text), c.outcome);
    // Rejected texts must leave the value where it was.
    EXPECT_NEAR (hz(), c.hz < 0 ? before : c.hz, 0.01f);
}

// kHz is scaled to hertz, and numbers outside 40..250 clamp to the nearer end.
INSTANTIATE_TEST_SUITE_P (Texts, LowProtectTyping,
    ::testing::Values (Typed { "120", Outcome::committed, 120 }, Typed { "0.12 kHz", Outcome::committed, 120 },
        Typed { "80 HZ", Outcome::committed, 80 }, Typed { "300", Outcome::committed, 250 },
        Typed { "10", Outcome::committed, 40 }, Typed { "offf", Outcome::rejected, -1 },
        Typed { "40 ms", Outcome::rejected, -1 }, Typed { "", Outcome::rejected, -1 }));

TEST_F (LowProtect, DoubleClickOnTheLabelOpensTheEntry)
{
    const auto label = at (280, 508); // outside the fader's hit area
    panel->mouseDoubleClick (mouseEvent (*panel, label, left, 2, false, label));
    ASSERT_TRUE (entry.isOpen());
    // The entry opens with the current text, "250 HZ" for the default at the top of the range.
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (368, 498, 72, 22));
    EXPECT_EQ (entry.textBox().getText(), "250 HZ");
}

TEST_F (LowProtect, DragWheelAndResetAreEachOneStep)
{
    GestureLog log (lowProtect());
    // 252 is the track's start, so the drag ends at 0 normalised, which a tick then shows as OFF.
    dragThrough (*panel, at (400, 527), { at (300, 527), at (252, 527) });
    EXPECT_FLOAT_EQ (lowProtect().getValue(), 0.0f);
    EXPECT_EQ (log.count ("begin"), 1);
    EXPECT_EQ (log.count ("end"), 1);
    panel->tick();
    EXPECT_EQ (panel->model().text, "OFF");

    wheel (*panel, at (300, 527), 1.0f);
    // One wheel turn adds a fiftieth.
    EXPECT_NEAR (lowProtect().getValue(), 0.02f, 1.0e-6f);
    wheel (*panel, at (300, 505), 1.0f); // over the label, not the fader
    EXPECT_NEAR (lowProtect().getValue(), 0.02f, 1.0e-6f);

    click (*panel, at (300, 527), leftWith (juce::ModifierKeys::altModifier));
    // Alt-click resets to the 250 Hz default, and so does the right-click after the next drag.
    // Drag, wheel, reset, drag and reset make five steps, and the wheel over the label makes none.
    EXPECT_FLOAT_EQ (hz(), 250.0f);
    dragThrough (*panel, at (300, 527), { at (350, 527) });
    click (*panel, at (300, 527), right);
    EXPECT_FLOAT_EQ (hz(), 250.0f);
    EXPECT_EQ (undoSteps(), 5);
}

TEST_F (LowProtect, BypassedItStillDrags)
{
    processor->getParameters().getParameter ("bypass")->setValueNotifyingHost (1.0f);
    panel->tick();
    EXPECT_TRUE (panel->model().bypass);
    dragThrough (*panel, at (400, 527), { at (346, 527) });
    // With bypass on, the fader still takes a drag: 346 is halfway along the track from 252.
    EXPECT_NEAR (lowProtect().getValue(), 0.5f, 1.0e-6f);
}

TEST_F (LowProtect, GoingAwayMidDragEndsTheGesture)
{
    GestureLog log (lowProtect());
    const auto down = at (400, 527);
    panel->mouseDown (mouseEvent (*panel, down, left, 1, false, down));
    panel->mouseDrag (mouseEvent (*panel, at (300, 527), left, 1, true, down));
    // Destroying the panel mid-drag still sends the end of the gesture and leaves one undo step.
    panel.reset();
    EXPECT_EQ (log.events[log.events.size() - 1], "end");
    EXPECT_EQ (undoSteps(), 1);
}

} // namespace
