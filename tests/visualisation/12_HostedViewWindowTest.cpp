#include "support/GlDriver.h"
#include "support/HostedEditorWindow.h"
#include "support/StderrCapture.h"
#include "visualisation/DisplayGrid.h"
#include "visualisation/ViewGestures.h"
#include "visualisation/WellFurnitureLayer.h"

#include <cmath>

namespace
{
using namespace reso;
using reso::test::HostedPlugin;
using Signal = reso::host::RealtimeAudio::Signal;

[[maybe_unused]] const bool glDriverKept = reso::test::keepGlDriverLoaded(); // the view on the GPU below

const double octave = 652.0 * std::log (2.0) / std::log (16000.0 / 63.0);

// The built bundle in a top-level window with audio at real-time pace, as a DAW runs it; what the view
// shows is read from the X server's picture of the window, and what the user's gestures did from the
// hosted parameters. The quickstart card is marked as seen, so that nothing covers the view.
class HostedView : public test::HostedEditorTest
{
protected:
    void play (Signal signal)
    {
        startAudio();
        audio->setSignal (signal);
    }

    // Opens the editor at this width (or the widest the test display allows), in the screen's corner so
    // that it can be captured whole, and waits until it shows.
    bool openAt (int width)
    {
        configFolder.createDirectory();
        settingsFile.replaceWithText ("{\"quickstartSeen\": true}");
        if (! open (0, 0))
            return false;
        width = std::min (width, displayLimit());
        return resizeTo (width, editorsize::heightFor (width)).getWidth() == width;
    }

    float scale() const { return (float) window->editorBounds().getWidth() / 1000.0f; }

    // What the window shows; with ORVEL_SHOTS_DIR set, also written there as NAME.png.
    juce::Image capture (const juce::String& name) const
    {
        auto shot = captureEditor();
        const auto folder = juce::SystemStats::getEnvironmentVariable ("ORVEL_SHOTS_DIR", {});
        if (shot.isValid() && folder.isNotEmpty())
        {
            const auto file = juce::File (folder).getChildFile (name + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
        return shot;
    }

    // How many pixels of a scene rectangle pass the test.
    int count (const juce::Image& shot, juce::Rectangle<float> scene, const std::function<bool (juce::Colour)>& test) const
    {
        const auto r = (scene * scale()).getSmallestIntegerContainer().getIntersection (shot.getBounds());
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += test (shot.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }

    // The pointer to a scene point (the editor fills the window).
    void moveTo (double x, double y)
    {
        xdotool ("mousemove --window ID " + juce::String (juce::roundToInt (x * scale())) + " "
                 + juce::String (juce::roundToInt (y * scale())));
    }

    float normalised (const juce::String& name)
    {
        auto* p = HostedPlugin::parameter (*instance, name);
        EXPECT_NE (p, nullptr) << name;
        return p != nullptr ? p->getValue() : -1.0f;
    }
};

bool saffron (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 140 && c.getGreen() < 220 && c.getBlue() < 110; }
bool bright (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150; }
bool ridge (juce::Colour c) { return c.getBrightness() > 0.3f; }

// Frequencies and Q have ranges with 1 kHz and 1.5 at their centres.
double fromNormalised (float v, float start, float end, float centre)
{
    juce::NormalisableRange<float> range (start, end);
    range.setSkewForCentre (centre);
    return range.convertFrom0to1 (v);
}

struct ViewCase
{
    int width;
    bool gpu; // the view on the GPU (the display has GLX), else in software
};

void PrintTo (const ViewCase& c, std::ostream* os) { *os << c.width << (c.gpu ? " gpu" : " software"); }

class HostedViewAtWidth : public HostedView, public ::testing::WithParamInterface<ViewCase>
{
};

// Pink noise with a +12 dB resonance at 2.5 kHz: after 3 s the ridges stand, a needle hangs at the x of
// 2.5 kHz with its value, and the REDUCTION readout shows a cut (four characters reach left of where "0.0"
// starts). The same on the GPU as in software: the GPU draws the ridges, needles and bar into the view's
// rectangle of the window, and the view paints the value plates and texts over them.
TEST_P (HostedViewAtWidth, AResonanceShowsAsANeedleAndACut)
{
    if (GetParam().gpu)
        test::useGpuView();
    test::StderrCapture log;
    play (Signal::pinkResonance);
    ASSERT_TRUE (openAt (GetParam().width));
    pump (3000);
    const auto shot = capture ("resonance-" + juce::String (window->editorBounds().getWidth())
                               + (GetParam().gpu ? "-gpu" : ""));
    const auto scene = log.lines ("[Scene] ");
    ASSERT_FALSE (scene.isEmpty());
    EXPECT_EQ (scene[0], GetParam().gpu ? "[Scene] renderer: opengl (context pending)" : "[Scene] renderer: software (juce::Graphics)");
    EXPECT_EQ (scene.size(), GetParam().gpu ? 2 : 1) << scene.joinIntoString ("\n");
    ASSERT_TRUE (shot.isValid());

    // needles stand on display grid points, 2 units apart: the one for 2.5 kHz is within 3 units of its x
    const double needleX = grid::xOfFrequency (2500.0);
    EXPECT_GT (count (shot, { (float) needleX - 3.0f, 71.0f, 6.0f, 6.0f }, saffron), 0) << "the needle's cap";
    for (double x : { needleX - 60.0, needleX + 60.0 })
        EXPECT_EQ (count (shot, { (float) x - 3.0f, 71.0f, 6.0f, 6.0f }, saffron), 0) << "no needle at " << x;
    EXPECT_GT (count (shot, { (float) needleX - 3.0f, 80.0f, 6.0f, 60.0f }, [] (juce::Colour c) {
                   return c.getRed() > c.getBlue() + 50; // the stem: saffron at half opacity
               }),
               20 * scale());
    EXPECT_GT (count (shot, { 14.0f, 160.0f, 690.0f, 290.0f }, ridge), 2000 * scale()) << "the ridges";
    EXPECT_GT (count (shot, { 606.0f, 498.0f, 18.0f, 24.0f }, bright), 5) << "a cut in the readout";
    EXPECT_GT (audio->blocksProcessed(), 200);
}

INSTANTIATE_TEST_SUITE_P (Widths, HostedViewAtWidth,
                          ::testing::Values (ViewCase { 1000, false }, ViewCase { 1500, false }, ViewCase { 1000, true },
                                             ViewCase { 1500, true }),
                          [] (const auto& test) {
                              return std::to_string (test.param.width) + (test.param.gpu ? "_gpu" : "_software");
                          });

// In silence every ridge flattens: the view looks the same in every column, and the readout falls to 0.0.
TEST_F (HostedView, SilenceSettlesToFlatRidges)
{
    play (Signal::pinkResonance);
    ASSERT_TRUE (openAt (1000));
    pump (2000);
    audio->setSignal (Signal::silence);

    const auto columnsAgree = [this] (const juce::Image& shot) {
        for (int y = 160; y < 450; ++y)
        {
            const auto reference = shot.getPixelAt (300, y);
            for (int x : { 200, 420, 600, 680 })
            {
                const auto c = shot.getPixelAt (x, y);
                if (std::abs (c.getRed() - reference.getRed()) > 6 || std::abs (c.getGreen() - reference.getGreen()) > 6
                    || std::abs (c.getBlue() - reference.getBlue()) > 6)
                    return false;
            }
        }
        return true;
    };
    juce::Image shot;
    EXPECT_TRUE (HostedPlugin::pumpUntil (
        [&] {
            shot = capture ("silence");
            return shot.isValid() && count (shot, { 300.0f, 160.0f, 1.0f, 290.0f }, ridge) > 5 && columnsAgree (shot);
        },
        20000));
    EXPECT_GT (count (shot, { 300.0f, 160.0f, 1.0f, 290.0f }, ridge), 5) << "the flat rows are still drawn";
    EXPECT_EQ (count (shot, { 606.0f, 498.0f, 18.0f, 24.0f }, bright), 0) << "the readout is back at 0.0";
}

// A user's gestures through the X server: a band handle dragged, the wheel over another band, a click on
// the type word, the low focus handle dragged in and back out to the edge.
TEST_F (HostedView, UserGesturesReachTheParameters)
{
    play (Signal::pinkResonance);
    ASSERT_TRUE (openAt (1000));
    pump (1500); // after the reveal

    // band 4 at rest (4 kHz, 0 dB): an octave and a pixel to the right and 8 up
    const double x4 = std::round (grid::xOfFrequency (4000.0));
    moveTo (x4, 106);
    xdotool ("mousedown 1");
    moveTo (x4 + 40, 102);
    moveTo (x4 + 82, 98);
    xdotool ("mouseup 1");
    pump (200);
    const double dragged = 4000.0 * std::pow (2.0, 82.0 / octave);
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return (float) fromNormalised (normalised ("Band 4 Freq"), 20, 20000, 1000); }, (float) dragged, 30.0f), dragged, 30.0);
    EXPECT_NEAR (-12.0 + 24.0 * normalised ("Band 4 Gain"), 2.0, 0.01);

    // two wheel notches up over band 2: Q 1.0 to e^0.24
    moveTo (std::round (grid::xOfFrequency (250.0)), 106);
    xdotool ("click 4");
    xdotool ("click 4");
    pump (200);
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return (float) fromNormalised (normalised ("Band 2 Q"), 0.3f, 8.0f, 1.5f); }, (float) std::exp (0.24), 0.002f), std::exp (0.24), 0.002);

    // band 2 is selected now: its type word, "BELL", cycles to "LOW SHELF"
    ui::OverlayModel band2;
    band2.bandNumber = 2;
    band2.frequency = 250.0;
    band2.q = std::exp (0.24);
    const auto span = ui::gestures::typeWordSpan (ui::furniture::bandInfo (band2), 2, "BELL");
    moveTo ((span.getStart() + span.getEnd()) / 2.0, 62);
    pump (300); // the band line follows the selection on the view's next frames
    xdotool ("click 1");
    pump (200);
    EXPECT_EQ (HostedPlugin::awaited ([this] { return juce::roundToInt (normalised ("Band 2 Type") * 2.0f); }, 1), 1);

    // the low focus handle, off at rest: grabbed and let go stays off; dragged in it follows; dragged back
    // to the edge it is off again
    moveTo (16, 300);
    xdotool ("mousedown 1");
    xdotool ("mouseup 1");
    pump (100);
    EXPECT_NEAR (fromNormalised (normalised ("Focus Low"), 20, 20000, 1000), 20.0, 0.01);
    pump (600); // the next press is a new grab, not the second click of a double-click (which types a value)
    xdotool ("mousedown 1");
    moveTo (100, 300);
    moveTo (std::round (grid::xOfFrequency (200.0)), 300);
    xdotool ("mouseup 1");
    pump (200);
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return (float) fromNormalised (normalised ("Focus Low"), 20, 20000, 1000); }, 200.0f, 3.0f), 200.0, 3.0);
    xdotool ("mousedown 1");
    moveTo (60, 300);
    moveTo (0, 300);
    xdotool ("mouseup 1");
    pump (200);
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return (float) fromNormalised (normalised ("Focus Low"), 20, 20000, 1000); }, 20.0f, 0.01f), 20.0, 0.01);

    // a double-click on band 2's handle opens the typed entry over the view: "-6" and Return
    moveTo (std::round (grid::xOfFrequency (250.0)), 106);
    xdotool ("click --repeat 2 --delay 60 1");
    pump (300);
    const auto open = capture ("typed-entry-open");
    xdotool ("type -- -6");
    xdotool ("key Return");
    pump (300);
    EXPECT_NEAR (HostedPlugin::awaitedNear ([this] { return -12.0f + 24.0f * normalised ("Band 2 Gain"); }, -6.0f, 0.01f), -6.0, 0.01);
    // the box sat 12 right of and 30 above the handle, in the entry's accent colour
    const auto box = juce::Rectangle<float> ((float) std::round (grid::xOfFrequency (250.0)) + 12.0f, 76.0f, 80.0f, 22.0f);
    EXPECT_GT (count (open, box, saffron), 40) << "the entry's outline";
}

} // namespace
