/*
 * Tests the intro animation: the easing curves, introTimeline's staggered panel values,
 * paintReveal's veiling masks, and TesmarIntro's step machine as it follows the hold (bypass) and
 * the reduce-motion setting. IntroSteps drives step() by hand with scripted times. The OnScreen
 * tests put a real window on the display and let the intro run its own timer with an injected
 * clock and hold. Motion's reduce-motion flag is global, so tests that set it clear it again.
 */
#include "kit/Motion.h"
#include "kit/TesmarIntro.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace tesmar::ui;

using reso::test::pump;

struct EasingCase
{
    double x;
    bool inOut;
    double expected, tolerance;
};

class Easing : public ::testing::TestWithParam<EasingCase>
{
};

TEST_P (Easing, FollowsTheCurve)
{
    const auto c = GetParam();
    EXPECT_NEAR (c.inOut ? easing::easeInOut (c.x) : easing::easeOut (c.x), c.expected, c.tolerance) << c.x;
}

// The cases at -3 and 7 expect exactly 0 and 1 with zero tolerance, so both curves clamp outside
// 0..1. easeInOut at 0.5 must be the midpoint to within 1e-13.
INSTANTIATE_TEST_SUITE_P (Points, Easing,
    ::testing::Values (EasingCase { 0.5, true, 0.5, 1e-13 }, EasingCase { 0.5, false, 0.6846, 1e-4 },
        EasingCase { 0.25, true, 0.1292, 1e-4 }, EasingCase { 0.0, true, 0.0, 0.0 }, EasingCase { -3.0, false, 0.0, 0.0 },
        EasingCase { 1.0, false, 1.0, 0.0 }, EasingCase { 7.0, true, 1.0, 0.0 }, EasingCase { 1e-9, true, 0.0, 1e-6 }));

TEST (Easing, RisesMonotonically)
{
    double previous = 0.0;
    // Steps of 1/200 across 0..1. Starting previous at 0 also checks that the first value is not
    // negative.
    for (int i = 1; i <= 200; ++i)
    {
        const double value = easing::easeInOut (i / 200.0);
        EXPECT_GE (value, previous) << i;
        previous = value;
    }
}

//==============================================================================
struct TimelineCase
{
    double t;
    int panels;
    std::vector<double> expected;
};

class Timeline : public ::testing::TestWithParam<TimelineCase>
{
};

TEST_P (Timeline, StaggersThePanels)
{
    const auto c = GetParam();
    const auto values = introTimeline (c.t, c.panels);
    ASSERT_EQ (values.size(), c.expected.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (values[i], c.expected[i], 1e-9) << "panel " << i;
}

INSTANTIATE_TEST_SUITE_P (Times, Timeline,
    ::testing::Values (TimelineCase { 0.0, 2, { 0.35, 0.35 } }, TimelineCase { 0.15, 2, { 0.35, 0.35 } },
        TimelineCase { 0.525, 1, { 0.675 } },                    // half way through the one panel
        TimelineCase { 0.9, 2, { 1.0, 0.35 + 0.65 * easing::easeInOut (0.6 / 0.75) } },
        TimelineCase { 1.05, 2, { 1.0, 1.0 } }, TimelineCase { 1.25, 9, { 1, 1, 1, 1, 1, 1 } }, // at most six
        TimelineCase { 0.3, 0, {} }));

TEST (Reveal, VeilsEachMaskByItsValueAndCoversPartPixels)
{
    juce::Image image (juce::Image::RGB, 60, 30, false);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    TesmarIntroScene scene;
    scene.maskColour = 0x000000;
    // The first mask's edges fall on half pixels, so pixels only partly inside it, such as (10, 5)
    // and (19, 14), must still get the full veil.
    scene.masks = { { 10.5f, 5.5f, 9.0f, 9.0f, 0 }, { 30, 5, 10, 10, 0 }, { 45, 5, 10, 10, 0 } };
    paintReveal (g, { 0.35, 1.0 }, scene); // a third mask without a value is left alone

    EXPECT_NEAR (image.getPixelAt (10, 5).getRed(), 89, 2);   // white under black at 0.65: rounded outward
    EXPECT_NEAR (image.getPixelAt (19, 14).getRed(), 89, 2);
    // The pixel just left of the first mask stays untouched.
    EXPECT_EQ (image.getPixelAt (9, 5).getRed(), 255);
    EXPECT_EQ (image.getPixelAt (35, 10).getRed(), 255);      // revealed
    EXPECT_EQ (image.getPixelAt (50, 10).getRed(), 255);
}

//==============================================================================
// A script of the intro: at each time, whether the plug-in is held (bypassed), and what the step should
// report, the progress it should then have and whether the target should be marked still.
struct Beat
{
    double time;
    bool held;
    int result;
    double progress;
    bool still;
};

struct IntroScript
{
    const char* what;
    bool reduceMotion;
    bool heldAtStart;
    std::vector<Beat> beats;
};

void PrintTo (const IntroScript& s, std::ostream* os) { *os << s.what; }

class IntroSteps : public ::testing::TestWithParam<IntroScript>
{
protected:
    void TearDown() override { motion::setReduceMotion (false); }
};

TEST_P (IntroSteps, FollowTheHold)
{
    const auto& script = GetParam();
    motion::setReduceMotion (script.reduceMotion);
    juce::Component target;
    TesmarIntro intro;
    intro.setTarget (&target);
    intro.start (0.0, script.heldAtStart);
    intro.start (0.5, ! script.heldAtStart); // only the first start counts

    for (const auto& beat : script.beats)
    {
        EXPECT_EQ (intro.step (beat.time, beat.held), beat.result) << "at " << beat.time;
        EXPECT_NEAR (intro.progressAt (beat.time), beat.progress, 1e-9) << "at " << beat.time;
        EXPECT_EQ (motion::isMotionStill (&target), beat.still) << "at " << beat.time;
    }
}

// Short names for the step results keep the script table readable.
constexpr int unchanged = TesmarIntro::unchanged, jumped = TesmarIntro::jumped, finished = TesmarIntro::finished,
              moving = TesmarIntro::moving;

INSTANTIATE_TEST_SUITE_P (
    Scripts, IntroSteps,
    ::testing::Values (
        IntroScript { "reveal runs 1.25 s", false, false,
            { { 0.5, false, moving, 0.5, false }, { 1.3, false, finished, 1.25, false }, { 2.0, false, unchanged, 1.25, false } } },
        IntroScript { "bypass mid-reveal turns back and rests veiled", false, false,
            { { 0.5, true, moving, 0.5, false }, { 0.8, true, moving, 0.2, false }, { 1.1, true, finished, 0.0, true },
                { 1.5, true, unchanged, 0.0, true } } },
        IntroScript { "release runs forward again and wakes the panels at once", false, false,
            { { 1.3, true, moving, 1.25, false }, { 2.6, true, finished, 0.0, true }, { 3.0, false, moving, 0.0, false },
                { 3.5, false, moving, 0.5, false }, { 4.5, false, finished, 1.25, false } } },
        IntroScript { "bypassed when opened: veiled without a reveal", false, true,
            { { 0.4, true, unchanged, 0.0, true }, { 1.0, false, moving, 0.0, false } } },
        IntroScript { "reduce motion: no reveal", true, false, { { 0.0, false, unchanged, 1.25, false } } },
        IntroScript { "reduce motion: bypass dims at once", true, false,
            { { 0.1, true, jumped, 0.0, true }, { 0.2, true, unchanged, 0.0, true }, { 0.3, false, jumped, 1.25, false } } },
        IntroScript { "reduce motion, bypassed when opened", true, true, { { 0.0, true, unchanged, 0.0, true } } }));

// A showing target (a window on the test display, so these tests take the display: "OnScreen"): the intro starts
// itself, runs its own timer only while it moves, and on destruction leaves neither a listener, a timer nor a still
// marker behind.
TEST (IntroOnScreen, RunsOnItsOwnTimerAndCleansUp)
{
    // Counts the listeners already registered, so the checks are relative to whatever other tests
    // left.
    const int listeners = motion::listenerCount();
    juce::Component target;
    target.setBounds (0, 0, 40, 40);
    // Added to the desktop and made visible so the target counts as showing.
    target.addToDesktop (0);
    target.setVisible (true);
    double clock = 10.0;
    bool held = false;
    {
        TesmarIntro intro;
        intro.setClock ([&clock] { return clock; });
        intro.setHold ([&held] { return held; });
        intro.setTarget (&target);
        EXPECT_EQ (motion::listenerCount(), listeners + 1);

        intro.update();
        ASSERT_TRUE (intro.hasStarted());
        EXPECT_TRUE (intro.isTimerRunning());
        // Moving the injected clock 2 s on passes the 1.25 s length, so the next timer tick
        // finishes the reveal.
        clock = 12.0;
        pump (100);
        EXPECT_FALSE (intro.isTimerRunning()); // finished: nothing left to animate
        EXPECT_EQ (intro.currentProgress(), TesmarIntro::length);

        // Holding turns the intro back. By 14.0 it has returned to 0 and marked the target still.
        held = true;
        intro.update();
        clock = 14.0;
        pump (100);
        EXPECT_TRUE (motion::isMotionStill (&target));
        EXPECT_FALSE (intro.isTimerRunning());
    }
    // Destroying the intro cleared the still mark and removed its listener.
    EXPECT_FALSE (motion::isMotionStill (&target));
    EXPECT_EQ (motion::listenerCount(), listeners);
}

TEST (IntroOnScreen, ReduceMotionNotificationMovesAnIntroThatIsRunning)
{
    juce::Component target;
    target.setBounds (0, 0, 40, 40);
    target.addToDesktop (0);
    target.setVisible (true);
    TesmarIntro intro;
    intro.setClock ([] { return 1.0; });
    intro.setTarget (&target);
    intro.update();
    ASSERT_TRUE (intro.isTimerRunning());
    // The reduce-motion notification reaches the running intro, which jumps to the end and stops
    // its timer.
    motion::setReduceMotion (true);
    EXPECT_FALSE (intro.isTimerRunning());
    EXPECT_EQ (intro.currentProgress(), TesmarIntro::length);
    motion::setReduceMotion (false);
}

TEST (Intro, OutlivedTargetIsHarmless)
{
    TesmarIntro intro;
    {
        juce::Component target;
        intro.setTarget (&target);
        // Starting held marks the target still straight away.
        intro.start (0.0, true);
        EXPECT_TRUE (motion::isMotionStill (&target));
    }
    // The target's destruction was noticed, so the intro dropped its pointer and later calls do
    // not touch it.
    EXPECT_EQ (intro.getTarget(), nullptr);
    intro.update();
    EXPECT_EQ (intro.step (1.0, false), TesmarIntro::moving);
}

} // namespace
