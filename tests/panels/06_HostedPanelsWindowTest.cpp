/*
 * Drives the plugin's editor in a real window through a HostedEditorSession. It sends clicks,
 * drags, wheel turns and keystrokes at design points, then reads parameters, project state and
 * screen captures back through the host. Values that settle later are polled with
 * HostedPlugin::awaited and awaitedNear, and captureWhen retakes shots until one passes a pixel
 * test. The DEPTH readout is checked by drawing the expected one offscreen from the rail's own
 * layers and comparing a region of the capture against it.
 */
#include "panels/RailModel.h"
#include "support/GestureLog.h"
#include "support/HostedEditorSession.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso::test;

// The panels in the real window, clicked, dragged and typed into with xdotool; what they did is read back
// through the host.
class HostedPanels : public ::testing::Test
{
protected:
    HostedEditorSession session;

    // Parameters are looked up by their host names, such as "Depth", not by the ids the panel
    // tests use.
    float value (const char* name) { return session.param (name).getValue(); }
    juce::String text (const char* name) { return session.param (name).getCurrentValueAsText(); }

    std::vector<float> allValues()
    {
        // Every plugin parameter's normalised value in the host's order, so whole states can be
        // compared.
        std::vector<float> values;
        for (auto* p : session.plugin().getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // The DEPTH readout as the rail draws it for a depth in "SOFT" mode: the rail's body and the value text.
    static juce::Image depthReadout (float depth)
    {
        reso::ui::RailValues values;
        values.depth = depth;
        const auto all = reso::ui::railLayers (reso::ui::makeRailModel (values, {}, { -1, -1, -1 }));
        tesmar::ui::LayerList readout;
        // Only the rail body and the DEPTH value text are kept, so two renders differ only where
        // the readout's text does.
        for (const auto& n : all.nodes)
            if (n.name == "ray" || n.name == "DEPTH deger")
                readout.nodes.push_back (n);
        // 1000 × 560 is the design size, and the image starts cleared before painting.
        juce::Image image (juce::Image::RGB, 1000, 560, true);
        juce::Graphics g (image);
        tesmar::ui::paintLayers (g, readout);
        return image;
    }

    static void expectSameValues (const std::vector<float>& a, const std::vector<float>& b)
    {
        // The ASSERT stops on a size mismatch before the loop indexes b.
        ASSERT_EQ (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR (a[i], b[i], 1.0e-6f) << "parameter " << i;
    }
};

TEST_F (HostedPanels, HardCanBeUndoneFromTheStrip)
{
    ASSERT_TRUE (session.open());
    auto state = session.projectState();
    ASSERT_NE (state, nullptr);
    // An empty preset name in the project state goes with the strip showing FACTORY / INIT.
    EXPECT_EQ (state->getStringAttribute ("presetName"), ""); // the strip reads FACTORY / INIT
    auto shot = session.capture();
    EXPECT_TRUE (isNear (session.shownAt (shot, 180, 12), 0xFF1C1D21)); // UNDO flat
    EXPECT_TRUE (isNear (session.shownAt (shot, 238, 12), 0xFF1C1D21)); // REDO flat

    session.click (930, 419); // HARD
    EXPECT_EQ (HostedPlugin::awaited ([this] { return text ("Mode"); }, juce::String ("HARD")), "HARD");
    // The capture is retaken until UNDO's pixel leaves the flat colour, because the strip may
    // redraw after the host already reports HARD.
    shot = session.captureWhen ([this] (const juce::Image& s) { return ! isNear (session.shownAt (s, 180, 12), 0xFF1C1D21); });
    EXPECT_FALSE (isNear (session.shownAt (shot, 180, 12), 0xFF1C1D21)); // UNDO live: the raised face
    EXPECT_TRUE (isNear (session.shownAt (shot, 180, 12), 0xFF2B2C31, 4));

    session.click (200, 20); // UNDO
    EXPECT_EQ (HostedPlugin::awaited ([this] { return text ("Mode"); }, juce::String ("SOFT")), "SOFT");
}

TEST_F (HostedPanels, NextPresetThenTheSlotsChangeNothingUntilUsed)
{
    ASSERT_TRUE (session.open());
    session.click (650, 20); // next
    auto state = session.projectState();
    ASSERT_NE (state, nullptr);
    // From INIT, next lands on the BASS folder's SUB CLEAN preset.
    EXPECT_EQ (state->getStringAttribute ("presetFolder"), "BASS");
    EXPECT_EQ (state->getStringAttribute ("presetName"), "SUB CLEAN");
    const auto preset = allValues();

    session.click (860, 20); // B: a copy of A
    expectSameValues (allValues(), preset);
    auto shot = session.captureWhen ([this] (const juce::Image& s) { return isNear (session.shownAt (s, 852, 11), 0xFF2A2A24); });
    EXPECT_TRUE (isNear (session.shownAt (shot, 852, 11), 0xFF2A2A24)); // B lit
    EXPECT_FALSE (isNear (session.shownAt (shot, 822, 11), 0xFF2A2A24));

    session.click (900, 20); // A>B
    expectSameValues (allValues(), preset);

    // used: B takes an edit, A brings the preset back, B the edit again
    session.drag ({ { 800, 237 }, { 840, 237 }, { 913, 237 } });
    const float edited = value ("Sharpness");
    EXPECT_NEAR (edited, 0.75f, 0.01f);
    session.click (830, 20);
    expectSameValues (allValues(), preset);
    session.click (860, 20);
    EXPECT_NEAR (value ("Sharpness"), edited, 1.0e-6f);
}

TEST_F (HostedPanels, TypedDepthAndLowProtect)
{
    ASSERT_TRUE (session.open());
    session.doubleClick (900, 100); // on the DEPTH value
    session.type ("50%");
    session.key ("Return");
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return value ("Depth"); }, 0.5f, 1.0e-6f), 0.5f, 1.0e-6f);
    // the readout shows the table's cut for 0.5, "-4.6", and no longer the default's "-3.2"
    const juce::Rectangle<int> readout (780, 84, 165, 60);
    // Fewer than 1% differing pixels in the region counts as showing the 0.5 readout. More than 5%
    // against the 0.31 render confirms the text really changed.
    const auto shot = session.captureWhen ([&] (const juce::Image& s) { return session.differingShare (s, depthReadout (0.5f), readout) < 0.01; });
    EXPECT_LT (session.differingShare (shot, depthReadout (0.5f), readout), 0.01);
    EXPECT_GT (session.differingShare (shot, depthReadout (0.31f), readout), 0.05);

    session.doubleClick (900, 100);
    session.type ("90%");
    // Escape closes the entry without applying 90%.
    session.key ("Escape");
    EXPECT_NEAR (value ("Depth"), 0.5f, 1.0e-6f);

    session.doubleClick (300, 508); // the LOW PROTECT label
    session.type ("off");
    session.key ("Return");
    EXPECT_EQ (HostedPlugin::awaited ([this] { return value ("Low Protect"); }, 0.0f), 0.0f);
    // The host's text for the bottom value reads "Off", the parameter's own wording, not the
    // panel's "OFF".
    EXPECT_EQ (HostedPlugin::awaited ([this] { return text ("Low Protect"); }, juce::String ("Off")), "Off");

    session.doubleClick (790, 360); // MIX, then a click elsewhere applies it
    session.type ("50");
    // A click outside the entry commits what was typed, as Return does.
    session.click (400, 300);
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return value ("Mix"); }, 0.5f, 1.0e-6f), 0.5f, 1.0e-6f);
}

TEST_F (HostedPanels, ADragIsOneGestureAndOneUndoStep)
{
    ASSERT_TRUE (session.open());
    {
        GestureLog log (session.param ("Depth"));
        session.drag ({ { 800, 160 }, { 830, 160 }, { 860, 161 }, { 900, 160 } });
        EXPECT_EQ (log.count ("begin"), 1);
        EXPECT_EQ (log.count ("end"), 1);
        EXPECT_GE (log.sets(), 3);
    }
    // The depth follows the last pointer x, 900, over the 228-unit track that starts at 742.
    EXPECT_NEAR (value ("Depth"), (900.0f - 742.0f) / 228.0f, 0.005f);
    session.click (200, 20); // UNDO takes the whole drag back
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return value ("Depth"); }, 0.31f, 1.0e-6f), 0.31f, 1.0e-6f);

    {
        GestureLog log (session.param ("Sharpness"));
        // One wheel step adds a fiftieth, 0.5 to 0.52, as a gesture of its own.
        session.wheel (850, 237, true);
        EXPECT_EQ (log.count ("begin"), 1);
        EXPECT_EQ (log.count ("end"), 1);
    }
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return value ("Sharpness"); }, 0.52f, 1.0e-6f), 0.52f, 1.0e-6f);

    session.altClick (850, 237);
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return value ("Sharpness"); }, 0.5f, 1.0e-6f), 0.5f, 1.0e-6f);
    session.drag ({ { 800, 160 }, { 950, 160 } });
    session.click (800, 160, 3); // a right-click resets too
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return value ("Depth"); }, 0.31f, 1.0e-6f), 0.31f, 1.0e-6f);
}

TEST_F (HostedPanels, StripAndRailAreDrawnAtTwoSizes)
{
    ASSERT_TRUE (session.open());
    session.moveTo (400, 300); // nothing hovered
    for (int width : { 1000, 1250 })
    {
        // The height keeps the 1000 × 560 ratio, rounded to the nearest unit: in integer division,
        // 1000 gives 1121000 / 2000 = 560 and 1250 gives 1401000 / 2000 = 700.
        ASSERT_EQ (session.resizeTo (width, (width * 1120 + 1000) / 2000).getWidth(), width);
        const auto shot = session.capture();
        ASSERT_TRUE (shot.isValid());
        // shownAt takes design points, so the same spots are checked at both sizes.
        EXPECT_TRUE (isNear (session.shownAt (shot, 760, 160), 0xFFFFBE26)) << width;  // DEPTH fill
        EXPECT_TRUE (isNear (session.shownAt (shot, 950, 160), 0xFF0D0E10)) << width;  // DEPTH track
        EXPECT_TRUE (isNear (session.shownAt (shot, 500, 39.2f), 0xFF0B0C0E)) << width; // strip's lower edge
        EXPECT_TRUE (isNear (session.shownAt (shot, 370, 30), 0xFF121315)) << width;   // preset field
        EXPECT_TRUE (isNear (session.shownAt (shot, 831, 9.5f), 0xFF2A2A24)) << width; // A lit
        EXPECT_TRUE (isNear (session.shownAt (shot, 856, 298), 0xFF1F2024)) << width;  // rail body
    }
}

} // namespace
