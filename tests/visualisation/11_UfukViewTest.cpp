#include "kit/Motion.h"
#include "processor/ResoProcessor.h"
#include "support/ProcessorHelpers.h"
#include "support/UiEvents.h"
#include "visualisation/DisplayGrid.h"
#include "visualisation/ScenePalette.h"
#include "visualisation/UfukView.h"
#include "kit/TesmarValueEntry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{

using namespace reso;
namespace g = reso::ui::gestures;
using P = juce::Point<double>;

using reso::test::pump;
using reso::test::pumpUntil;

// Where band b's handle is now.
P handleOf (const ui::UfukView& view, int b)
{
    const auto& s = view.getState();
    return g::bandHandle (s.bandFrequency[(size_t) b], s.bandCurve[(size_t) b]);
}

const double octave = 652.0 * std::log (2.0) / std::log (16000.0 / 63.0);

// A renderer that draws outside the component, as a GPU one does; the test decides whether it is ready or
// has failed.
class FakeGpuRenderer final : public scene::SceneRenderer
{
public:
    juce::String name() const override { return "opengl"; }
    bool attach (juce::Component&) override { return true; }
    void detach() override {}
    bool isReady() const override { return ready; }
    bool hasFailed() const override { return failed; }
    juce::String describe() const override { return "fake gpu"; }
    void setArea (juce::Rectangle<float> a) override { area = a; }
    void submit (const ufuk::Frame&) override { ++submits; }
    void requestRepaint() override {}
    bool paintsInComponent() const override { return false; }
    void paint (juce::Graphics&) override {}
    bool renderToImage (const ufuk::Frame&, float, juce::Image&) override { return false; }

    bool ready = false, failed = false;
    int submits = 0;
    juce::Rectangle<float> area;
};

// Collects the "[Scene] " lines while it is installed.
class LogLines : public juce::Logger
{
public:
    LogLines() { juce::Logger::setCurrentLogger (this); }
    ~LogLines() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

// A view on a processor with the factory settings, attached to a stand-in for the editor and ticked once,
// so its curve and handles exist. Mouse events are given in scene units.
class View : public ::testing::Test
{
protected:
    std::unique_ptr<ResoProcessor> processor = std::make_unique<ResoProcessor> (ResoProcessor::StartValues::factoryDefaults);
    juce::Component editor;
    std::unique_ptr<ui::UfukView> view;
    FakeGpuRenderer* gpu = nullptr;

    void SetUp() override
    {
        tesmar::ui::motion::setReduceMotion (false);
        editor.setBounds (0, 0, 1000, 560);
    }

    void TearDown() override
    {
        view.reset();
        editor.removeFromDesktop();
        processor.reset();
        pump (20);
    }

    void open (bool withGpu = false, bool gpuReady = true)
    {
        view = std::make_unique<ui::UfukView> (*processor);
        if (withGpu)
            view->setGpuRendererFactory ([this, gpuReady] {
                auto fake = std::make_unique<FakeGpuRenderer>();
                fake->ready = gpuReady;
                gpu = fake.get();
                return fake;
            });
        editor.addAndMakeVisible (*view);
        view->attach (editor, false);
        view->tick (1.0 / 30.0);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->getParameters().getParameter (id); }
    float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
    // Sets a value as host automation would: no gesture, no undo step.
    void automate (const juce::String& id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }
    int undoSteps() { return processor->getEditState().getNumUndoSteps(); }

    P handle (int b) const { return handleOf (*view, b); }

    juce::MouseEvent event (P scene, juce::ModifierKeys mods, int clicks = 1) const
    {
        const juce::Point<float> local ((float) (scene.x - 12.0), (float) (scene.y - 48.0));
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                                 juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, view.get(), view.get(), now, local,
                                 now, clicks, false);
    }
};

//==============================================================================
// A gesture: the events, given the view's handles once the case's settings are in place.
struct Ev
{
    enum Kind
    {
        down,
        drag,
        up,
        wheel
    } kind;
    P at;
    juce::ModifierKeys mods = {};
    float wheelY = 0.0f;
};

struct MouseCase
{
    const char* what;
    std::map<juce::String, float> settings;                  // set before the view's first tick
    std::function<std::vector<Ev> (const ui::UfukView&)> events;
    std::map<juce::String, double> expected;                 // plain values afterwards
    int undoSteps;                                           // steps recorded by the gesture
    int selectedBand;                                        // -1: not checked
};

void PrintTo (const MouseCase& c, std::ostream* os) { *os << c.what; }

class MouseOnView : public View, public ::testing::WithParamInterface<MouseCase>
{
};

TEST_P (MouseOnView, ChangesTheParametersAsOneStep)
{
    const auto& c = GetParam();
    for (const auto& [id, value] : c.settings)
        automate (id, value);
    open();
    const int before = undoSteps();

    for (const auto& e : c.events (*view))
    {
        const auto me = event (e.at, e.mods, 1);
        switch (e.kind)
        {
            case Ev::down: view->mouseDown (me); break;
            case Ev::drag: view->mouseDrag (me); break;
            case Ev::up: view->mouseUp (me); break;
            case Ev::wheel:
            {
                juce::MouseWheelDetails wheel {};
                wheel.deltaY = e.wheelY;
                view->mouseWheelMove (me, wheel);
                break;
            }
        }
    }

    for (const auto& [id, value] : c.expected)
        EXPECT_NEAR (plain (id), value, std::abs (value) * 2e-4 + 1e-4) << id;
    EXPECT_EQ (undoSteps() - before, c.undoSteps);
    if (c.selectedBand >= 0)
    {
        EXPECT_EQ (view->getSelectedBand(), c.selectedBand);
    }
    EXPECT_EQ (view->getDraggedBand(), -1);
    EXPECT_EQ (view->getDraggedFocusHandle(), -1);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys altLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

std::vector<Ev> dragBy (P from, P by, juce::ModifierKeys mods = left)
{
    return { { Ev::down, from, mods }, { Ev::drag, from + by * 0.5, mods }, { Ev::drag, from + by, mods },
             { Ev::up, from + by, mods } };
}

double xOf (double hz) { return grid::xOfFrequency (hz); }

// A focus limit at a normalised value of its parameter (20..20000 Hz, 1 kHz at the centre).
double focusAt (float normalised)
{
    juce::NormalisableRange<float> range (20.0f, 20000.0f);
    range.setSkewForCentre (1000.0f);
    return range.convertFrom0to1 (normalised);
}

INSTANTIATE_TEST_SUITE_P (
    Gestures, MouseOnView,
    ::testing::Values (
        MouseCase { "band 4 dragged an octave right and 8 units up",
                    {},
                    [] (const ui::UfukView& v) { return dragBy (handleOf (v, 3), { octave, -8 }); },
                    { { "b4_freq", 8000.0 }, { "b4_gain", 2.0 }, { "b4_q", 1.0 }, { "b4_type", 0.0 } },
                    1,
                    3 },
        MouseCase { "band 2 grabbed off its centre moves by the pointer's travel only",
                    {},
                    [] (const ui::UfukView& v) {
                        return dragBy (handleOf (v, 1) + P (8, 5), { octave, 0 });
                    },
                    { { "b2_freq", 500.0 }, { "b2_gain", 0.0 } },
                    1,
                    1 },
        MouseCase { "Shift gives a tenth of the travel",
                    {},
                    [] (const ui::UfukView& v) {
                        return dragBy (handleOf (v, 3), { octave * 10, -40 }, shiftLeft);
                    },
                    { { "b4_freq", 8000.0 }, { "b4_gain", 1.0 } },
                    1,
                    3 },
        MouseCase { "Ctrl too",
                    {},
                    [] (const ui::UfukView& v) {
                        return dragBy (handleOf (v, 2), { -octave * 10, 40 }, ctrlLeft);
                    },
                    { { "b3_freq", 500.0 }, { "b3_gain", -1.0 } },
                    1,
                    2 },
        MouseCase { "grabbed and let go without moving: nothing changes, no step",
                    { { "b3_gain", 0.1f } },
                    [] (const ui::UfukView& v) {
                        const auto h = handleOf (v, 2);
                        return std::vector<Ev> { { Ev::down, h, left }, { Ev::drag, h, left }, { Ev::up, h, left } };
                    },
                    { { "b3_gain", 0.1 }, { "b3_freq", 1000.0 } },
                    0,
                    2 },
        MouseCase { "Alt-click resets only the gain and selects the band",
                    { { "b2_gain", 5.0f }, { "b2_q", 2.0f }, { "b2_freq", 300.0f } },
                    [] (const ui::UfukView& v) {
                        return std::vector<Ev> { { Ev::down, handleOf (v, 1), altLeft },
                                                 { Ev::up, handleOf (v, 1), altLeft } };
                    },
                    { { "b2_gain", 0.0 }, { "b2_q", 2.0 }, { "b2_freq", 300.0 }, { "b2_type", 0.0 } },
                    1,
                    1 },
        MouseCase { "a right click resets as well",
                    { { "b5_gain", -7.0f } },
                    [] (const ui::UfukView& v) {
                        return std::vector<Ev> { { Ev::down, handleOf (v, 4), right },
                                                 { Ev::up, handleOf (v, 4), right } };
                    },
                    { { "b5_gain", 0.0 } },
                    1,
                    4 },
        MouseCase { "the wheel on a band multiplies its Q by e^0.12",
                    {},
                    [] (const ui::UfukView& v) {
                        return std::vector<Ev> { { Ev::wheel, handleOf (v, 1), {}, 0.25f } };
                    },
                    { { "b2_q", std::exp (0.12) } },
                    1,
                    1 },
        MouseCase { "the wheel at Q 8 leaves it there and still selects the band",
                    { { "b1_q", 8.0f } },
                    [] (const ui::UfukView& v) {
                        return std::vector<Ev> { { Ev::wheel, handleOf (v, 0), {}, 1.0f } };
                    },
                    { { "b1_q", 8.0 } },
                    0,
                    0 },
        MouseCase { "the low focus handle dragged past the high one stops at high / 1.1",
                    { { "focus_low", 200.0f }, { "focus_high", 2000.0f } },
                    [] (const ui::UfukView&) { return dragBy ({ xOf (200), 300 }, { xOf (5000) - xOf (200), 0 }); },
                    { { "focus_low", 2000.0 / 1.1 }, { "focus_high", 2000.0 } },
                    1,
                    -1 },
        MouseCase { "the low focus handle dragged to the left edge switches the limit off",
                    { { "focus_low", 300.0f } },
                    [] (const ui::UfukView&) { return dragBy ({ xOf (300), 300 }, { -400, 0 }); },
                    { { "focus_low", 20.0 } },
                    1,
                    -1 },
        MouseCase { "the high focus handle dragged to the right edge switches the limit off",
                    { { "focus_high", 5000.0f } },
                    [] (const ui::UfukView&) { return dragBy ({ xOf (5000), 300 }, { 300, 0 }); },
                    { { "focus_high", 20000.0 } },
                    1,
                    -1 },
        MouseCase { "the resting low handle grabbed 6 units in and let go leaves focus off",
                    {},
                    [] (const ui::UfukView&) {
                        return std::vector<Ev> { { Ev::down, { 18, 300 }, left }, { Ev::drag, { 18, 300 }, left },
                                                 { Ev::up, { 18, 300 }, left } };
                    },
                    { { "focus_low", 20.0 } },
                    0,
                    -1 },
        MouseCase { "the resting low handle nudged within the edge stays off",
                    {},
                    [] (const ui::UfukView&) { return dragBy ({ 12.5, 300 }, { 0.4, 3 }); },
                    { { "focus_low", 20.0 } },
                    0,
                    -1 },
        MouseCase { "the wheel on a focus handle steps its normalised value",
                    { { "focus_low", 1000.0f } },
                    [] (const ui::UfukView&) {
                        return std::vector<Ev> { { Ev::wheel, { xOf (1000), 300 }, {}, -1.0f } };
                    },
                    { { "focus_low", focusAt (0.48f) } },
                    1,
                    -1 }));

TEST_F (View, AClickOnTheTypeWordCyclesTheSelectedBandsType)
{
    open();
    for (int expected : { 1, 2, 0 })
    {
        const int before = undoSteps();
        const auto shown = view->overlayModel();
        const auto span = g::typeWordSpan (ui::furniture::bandInfo (shown), 4, ui::furniture::typeName (shown.type));
        const auto at = P ((span.getStart() + span.getEnd()) / 2.0, 63);
        view->mouseDown (event (at, left));
        view->mouseUp (event (at, left));
        EXPECT_EQ (plain ("b4_type"), (float) expected);
        EXPECT_EQ (undoSteps() - before, 1);
    }
    const auto span = g::typeWordSpan (ui::furniture::bandInfo (view->overlayModel()), 4, "BELL");
    // left of the word, on "BAND 4", nothing happens
    view->mouseDown (event (P (span.getStart() - 30, 63), left));
    EXPECT_EQ (plain ("b4_type"), 0.0f);
}

//==============================================================================
// A double-click opens the editor's typed entry beside the handle; what is typed is one undo step.
TEST_F (View, ADoubleClickTypesABandsGainOrAFocusLimit)
{
    automate ("focus_high", 2000.0f);
    open();
    view->mouseDoubleClick (event (handle (1), left, 2)); // no entry yet: nothing happens

    tesmar::ui::TesmarValueEntry entry;
    editor.addChildComponent (entry);
    view->setValueEntry (&entry);

    const auto h = handle (1);
    view->mouseDoubleClick (event (h, left, 2));
    ASSERT_TRUE (entry.isOpen());
    EXPECT_EQ (view->getSelectedBand(), 1);
    // 12 right of and 30 above the handle, in the view; the box lives in the editor
    EXPECT_EQ (entry.getBounds(), g::bandEntryBox (h).translated (12, 48));
    int before = undoSteps();
    entry.textBox().setText ("-6");
    entry.close (true);
    pump (50); // the entry posts its change
    EXPECT_NEAR (plain ("b2_gain"), -6.0, 1e-4);
    EXPECT_EQ (undoSteps() - before, 1);

    // the low focus limit, off at rest: typed above high / 1.1, it stops there
    view->mouseDoubleClick (event ({ 16, 300 }, left, 2));
    ASSERT_TRUE (entry.isOpen());
    EXPECT_EQ (entry.getBounds(), juce::Rectangle<int> (7, 428, 80, 22).translated (12, 48));
    before = undoSteps();
    entry.textBox().setText ("5k");
    entry.close (true);
    pump (50);
    EXPECT_NEAR (plain ("focus_low"), 2000.0 / 1.1, 0.05);
    EXPECT_EQ (undoSteps() - before, 1);

    // and the high one, beside its handle on the other side
    view->tick (1.0 / 30.0);
    const double xHigh = xOf (2000.0);
    view->mouseDoubleClick (event ({ xHigh, 300 }, left, 2));
    ASSERT_TRUE (entry.isOpen());
    EXPECT_EQ (entry.getBounds(), g::focusEntryBox (g::highHandle, 2000.0).translated (12, 48));
    entry.close (false);
    view->setValueEntry (nullptr);
}

TEST_F (View, HoverFindsHandlesAndLightsTheFocusHandleUp)
{
    open();
    view->mouseMove (event (handle (1), {}));
    EXPECT_EQ (view->getHoveredBand(), 1);
    EXPECT_EQ (view->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    view->mouseMove (event ({ xOf (20000) - 2, 300 }, {})); // the high focus handle, at the right edge
    EXPECT_EQ (view->getHoveredBand(), -1);
    EXPECT_EQ (view->getHoveredFocusHandle(), 1);
    EXPECT_EQ (view->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    for (int i = 0; i < 40; ++i)
        view->tick (1.0 / 30.0);
    EXPECT_EQ (view->getFurniture().model().activeFocusHandle, 1);
    EXPECT_EQ (view->getFurniture().model().hover, 1.0);

    view->mouseExit (event ({ 800, 300 }, {}));
    EXPECT_EQ (view->getHoveredFocusHandle(), -1);
    for (int i = 0; i < 40; ++i)
        view->tick (1.0 / 30.0);
    EXPECT_EQ (view->getFurniture().model().activeFocusHandle, -1);

    // grabbed without a hover first, dragged away and let go there: the highlight goes off again
    view->mouseDown (event ({ 15, 300 }, left));
    view->mouseDrag (event ({ 300, 300 }, left));
    view->mouseUp (event ({ 300, 300 }, left));
    for (int i = 0; i < 40; ++i)
        view->tick (1.0 / 30.0);
    EXPECT_EQ (view->getFurniture().model().activeFocusHandle, -1);
}

TEST_F (View, FurnitureIsRebuiltOnlyWhenSomethingOnItChanges)
{
    open();
    for (int i = 0; i < 10; ++i)
        view->tick (1.0 / 30.0);
    const int settled = view->getFurniture().rebuildCount();
    for (int i = 0; i < 30; ++i)
        view->tick (1.0 / 30.0);
    EXPECT_EQ (view->getFurniture().rebuildCount(), settled);

    // automation of the focus or a band, and bypass, reach the furniture on the next tick
    automate ("focus_low", 250.0f);
    view->tick (1.0 / 30.0);
    EXPECT_EQ (view->getFurniture().model().focusLow, plain ("focus_low"));
    automate ("b4_gain", 3.0f);
    view->tick (1.0 / 30.0);
    EXPECT_NEAR (view->getFurniture().model().gain, 3.0, 1e-6);
    automate ("bypass", 1.0f);
    view->tick (1.0 / 30.0);
    EXPECT_TRUE (view->getFurniture().model().bypass);
    const int afterChanges = view->getFurniture().rebuildCount();
    EXPECT_EQ (afterChanges, settled + 3);
}

TEST_F (View, FocusChangesRebuildTheVeils)
{
    open();
    const auto veilWidth = [this] {
        const auto& frame = view->getFrame();
        return frame.nodeCount (4) > 0 ? frame.node (4, 0).width : -1.0f;
    };
    EXPECT_EQ (veilWidth(), 0.0f); // focus off: the left veil has no width
    automate ("focus_low", 1000.0f);
    view->tick (1.0 / 30.0);
    EXPECT_NEAR (veilWidth(), xOf (plain ("focus_low")) - 12.0, 0.01);
}

// An editor closed in the middle of a drag must not leave the gestures open: the history would wait for
// them to end and never record another step.
TEST_F (View, DetachingMidDragEndsTheGestures)
{
    open();
    view->mouseDown (event (handle (3), left));
    view->mouseDrag (event (handle (3) + P (10, -10), left));
    EXPECT_EQ (view->getDraggedBand(), 3);
    view->detach();
    EXPECT_EQ (view->getDraggedBand(), -1);
    const int steps = undoSteps();
    EXPECT_GE (steps, 1); // the drag's own step

    auto& depth = parameter ("depth");
    depth.beginChangeGesture();
    depth.setValueNotifyingHost (0.9f);
    depth.endChangeGesture();
    EXPECT_EQ (undoSteps(), steps + 1);
}

//==============================================================================
TEST_F (View, ARendererThatFailsIsReplacedBySoftwareAtTheNextTick)
{
    LogLines log;
    open (true);
    ASSERT_NE (gpu, nullptr);
    EXPECT_FALSE (view->rendererPaintsInComponent());
    EXPECT_EQ (gpu->area, juce::Rectangle<float> (12, 48, 700, 500)); // the view in the editor's coordinates
    EXPECT_GT (gpu->submits, 0);

    gpu->failed = true;
    view->tick (1.0 / 60.0);
    ASSERT_NE (view->getRenderer(), nullptr);
    EXPECT_EQ (view->getRenderer()->name(), "software");
    EXPECT_TRUE (view->rendererPaintsInComponent());
    ASSERT_EQ (log.lines.size(), 3);
    EXPECT_EQ (log.lines[0], "[Scene] renderer: fake gpu");
    EXPECT_EQ (log.lines[1], "[Scene] falling back to the software renderer: fake gpu");
    EXPECT_EQ (log.lines[2], "[Scene] renderer: software (juce::Graphics)");
}

TEST_F (View, TheSoftPreferenceSkipsTheGpuRenderer)
{
    view = std::make_unique<ui::UfukView> (*processor);
    view->setGpuRendererFactory ([] { return std::make_unique<FakeGpuRenderer>(); });
    view->setRendererPreference ("soft");
    editor.addAndMakeVisible (*view);
    view->attach (editor, false);
    EXPECT_EQ (view->getRenderer()->name(), "software");
}

// For a renderer drawing outside the component the view paints only what it leaves out: texts, value
// plates, veils, the delta frame; the ridges are not painted in the component.
TEST_F (View, TheOverlayPathPaintsVeilsAndTextsButNoRidges)
{
    automate ("focus_low", 1000.0f);
    open (true);
    juce::Image image (juce::Image::ARGB, 700, 500, true);
    {
        juce::Graphics gr (image);
        view->paint (gr);
    }
    const auto veil = image.getPixelAt (100 - 12, 300 - 48);
    EXPECT_EQ (veil.getAlpha(), 158); // 0.62 of the veil colour
    EXPECT_EQ (image.getPixelAt (600 - 12, 452 - 48).getAlpha(), 0); // where the front ridge would be
    int text = 0;                                                      // the band numbers under their handles
    for (int y = 110; y < 128; ++y)
        for (int x = (int) xOf (4000) - 6; x < (int) xOf (4000) + 6; ++x)
            text += image.getPixelAt (x - 12, y - 48).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (text, 3);

    // the same view in software paints its own background and ridges
    gpu->failed = true;
    view->tick (1.0 / 30.0);
    juce::Image soft (juce::Image::ARGB, 700, 500, true);
    {
        juce::Graphics gr (soft);
        view->paint (gr);
    }
    EXPECT_EQ (soft.getPixelAt (600 - 12, 300 - 48).getAlpha(), 255);
}

TEST_F (View, TheRendererAreaFollowsTheEditorsScale)
{
    juce::Component content;
    content.setBounds (0, 0, 1000, 560);
    content.setTransform (juce::AffineTransform::scale (1.5f));
    editor.setBounds (0, 0, 1500, 840);
    editor.addAndMakeVisible (content);
    view = std::make_unique<ui::UfukView> (*processor);
    view->setGpuRendererFactory ([this] {
        auto fake = std::make_unique<FakeGpuRenderer>();
        gpu = fake.get();
        return fake;
    });
    content.addAndMakeVisible (*view);
    view->attach (editor, false);
    EXPECT_EQ (gpu->area, juce::Rectangle<float> (18, 72, 1050, 750));
    view->detach();
    content.removeChildComponent (view.get());
}

//==============================================================================
// On screen: the timer throttles while the view is hidden, the GPU renderer's 3 s start only when it first
// shows, and a stilled view freezes while gestures still edit.
TEST_F (View, OnScreenTheReadinessClockStartsWhenTheViewShows)
{
    LogLines log;
    open (true, false);
    pump (1000); // not on screen yet: throttled, and no clock running
    EXPECT_TRUE (view->isThrottled());
    EXPECT_EQ (view->getRenderer()->name(), "opengl");

    editor.addToDesktop (0);
    editor.setVisible (true);
    const auto shown = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([this] { return view->getRenderer()->name() == "software"; }, 6000));
    const double waited = juce::Time::getMillisecondCounterHiRes() - shown;
    EXPECT_GT (waited, 2900.0);
    EXPECT_LT (waited, 4500.0);
    EXPECT_FALSE (view->isThrottled());
    EXPECT_EQ (log.lines.joinIntoString ("\n"), "[Scene] renderer: fake gpu\n"
                                                "[Scene] falling back to the software renderer: fake gpu\n"
                                                "[Scene] renderer: software (juce::Graphics)");
}

TEST_F (View, AStilledViewFreezesButGesturesStillEdit)
{
    open();
    const double start = view->getState().time;
    editor.addToDesktop (0);
    editor.setVisible (true);
    pump (300);
    EXPECT_GT (view->getState().time, start);

    tesmar::ui::motion::setMotionStill (editor, true);
    pump (50);
    const double frozen = view->getState().time;
    pump (300);
    EXPECT_EQ (view->getState().time, frozen);

    const auto h = handle (3);
    view->mouseDown (event (h, left));
    view->mouseDrag (event (h + P (0, -20), left));
    view->mouseUp (event (h + P (0, -20), left));
    EXPECT_NEAR (plain ("b4_gain"), 5.0, 1e-4);

    tesmar::ui::motion::setMotionStill (editor, false);
    pump (300);
    EXPECT_GT (view->getState().time, frozen);
    EXPECT_NEAR (view->getFurniture().model().gain, 5.0, 1e-4);
}

//==============================================================================
// What wakes a view at rest, and how.
struct Wake
{
    const char* name; // "sound": new sound reaches the analysis; otherwise a change to the view or a parameter
    bool sound;
};

void PrintTo (const Wake& w, std::ostream* os) { *os << w.name; }

// A view on a prepared processor whose analysis the view reads, fed a block of audio per 1/60 s and
// ticked, as its timer would, only when it says it has something to show.
class ViewAtRest : public View, public ::testing::WithParamInterface<Wake>
{
protected:
    static constexpr int block = 800; // 1/60 s at 48 kHz
    unsigned seed = 1;

    void SetUp() override
    {
        View::SetUp();
        processor = test::makePrepared (48000.0, 2, block);
        processor->openEditorCount = 1;
        open();
    }

    void feed (bool sound)
    {
        std::vector<std::vector<float>> audio (2, std::vector<float> ((size_t) block, 0.0f));
        if (sound)
            for (auto& channel : audio)
                channel = test::noise (block, seed++, 0.3f);
        test::render (*processor, audio, block);
    }

    void wake (const juce::String& what)
    {
        if (what == "sound")
            feed (true);
        else if (what == "focus")
            automate (ids::focusLow, 200.0f);
        else if (what == "delta")
            automate (ids::delta, 1.0f);
        else if (what == "band_gain")
            automate ("b2_gain", 4.0f);
        else if (what == "hover") // the pointer over the low focus handle, at the view's left edge
            view->mouseMove (event (P (12.0 + 3.0, 300.0), {}));
    }

    // One timer decision: true when the view built a frame.
    bool frame()
    {
        if (! view->hasSomethingToShow())
            return false;
        view->tick (1.0 / 60.0);
        return true;
    }

    // Silence until the view has wanted no frame 30 times in a row; false if that takes more than maxBlocks.
    bool settle (int maxBlocks)
    {
        for (int quiet = 0, n = 0; n < maxBlocks; ++n)
        {
            feed (false);
            quiet = frame() ? 0 : quiet + 1;
            if (quiet == 30)
                return true;
        }
        return false;
    }
};

// Silence comes to rest once the history has scrolled through (8 s): from then on no frame is built and the
// view's clock stands, however long the silence lasts. Each change wakes it at once; a change that leaves
// the analysis as it was lets it rest again within a second or so.
TEST_P (ViewAtRest, DrawsNothingUntilSomethingChanges)
{
    ASSERT_TRUE (settle (60 * 15)) << "still drawing after 15 s of silence";
    const int frames = view->framesBuilt();
    const double clock = view->getState().time;
    for (int n = 0; n < 120; ++n)
    {
        feed (false);
        ASSERT_FALSE (frame()) << "a frame after " << n << " more blocks of silence";
    }
    EXPECT_EQ (view->framesBuilt(), frames);
    EXPECT_EQ (view->getState().time, clock);

    wake (GetParam().name);
    EXPECT_TRUE (frame()) << "woken by " << GetParam().name;
    EXPECT_GT (view->framesBuilt(), frames);

    if (! GetParam().sound)
    {
        EXPECT_TRUE (settle (120)) << "back at rest after " << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Wakes, ViewAtRest,
    ::testing::Values (
        Wake { "sound", true }, Wake { "focus", false }, Wake { "delta", false }, Wake { "band_gain", false },
        Wake { "hover", false }),
    [] (const auto& test) { return std::string (test.param.name); });

// With sound going on the view never rests: every block of new analysis is a frame.
TEST_F (View, SoundKeepsTheViewDrawing)
{
    processor = test::makePrepared (48000.0, 2, 800);
    processor->openEditorCount = 1;
    open();
    int frames = 0;
    unsigned seed = 7;
    for (int n = 0; n < 60 * 10; ++n)
    {
        test::render (*processor, { test::noise (800, seed, 0.3f), test::noise (800, seed + 1, 0.3f) }, 800);
        seed += 2;
        if (view->hasSomethingToShow())
        {
            view->tick (1.0 / 60.0);
            ++frames;
        }
    }
    EXPECT_GE (frames, 60 * 10 - 1);
}

} // namespace
