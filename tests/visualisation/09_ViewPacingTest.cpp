#include "visualisation/SceneBuilder.h"
#include "visualisation/ViewPacing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace reso;
using reso::ui::FramePacer;

struct RateCase
{
    bool paintsInComponent;
    int cap;
    int expectedFps;
    int expectedTicks; // per second of a 60 Hz timer
};

class FrameRates : public ::testing::TestWithParam<RateCase>
{
};

// One second of a 60 Hz timer with 1 ms of jitter: as many ticks as the rate allows on whole timer periods,
// and always 60 fixed model steps, so the animation runs at the same speed whatever the rate.
TEST_P (FrameRates, TickAtTheRateAndKeepTheAnimationSpeed)
{
    const auto& c = GetParam();
    const int fps = FramePacer::framesPerSecond (c.paintsInComponent, c.cap);
    EXPECT_EQ (fps, c.expectedFps);

    FramePacer pacer;
    FixedSteps steps;
    int ticks = 0, stepsRun = 0;
    double now = 100.0;
    pacer.take (now, fps); // starts the clock
    for (int callback = 1; callback <= 60; ++callback)
    {
        now += 1.0 / 60.0 + (callback % 2 == 0 ? 0.001 : -0.001);
        if (const double dt = pacer.take (now, fps); dt > 0.0)
        {
            ++ticks;
            stepsRun += steps.take (dt);
        }
    }
    EXPECT_EQ (ticks, c.expectedTicks);
    EXPECT_NEAR (stepsRun, 60, 1);
}

INSTANTIATE_TEST_SUITE_P (Cases, FrameRates,
                          ::testing::Values (RateCase { true, 0, 30, 30 },   // software
                                             RateCase { false, 0, 60, 60 },  // GPU, up to 2 editors
                                             RateCase { false, 40, 40, 30 }, // 3 or 4 editors: every 2nd period
                                             RateCase { false, 30, 30, 30 }, // 5 to 8
                                             RateCase { true, 40, 30, 30 },  // the cap only ever lowers
                                             RateCase { true, 20, 20, 20 })); // 9 or more

// A machine that cannot keep up: frames are spaced to twice their work, down to 10 a second, and the model
// still runs its 60 steps a second.
TEST (FramePacer, LeavesTheMessageThreadHalfItsTimeWhenFramesTakeLong)
{
    struct Case
    {
        double workSeconds;
        int ticks;
    };
    for (auto c : { Case { 0.008, 30 }, Case { 0.03, 15 }, Case { 1.0, 10 } })
    {
        FramePacer pacer;
        for (int i = 0; i < 40; ++i)
            pacer.noteWork (c.workSeconds);
        pacer.noteWork (std::nan ("")); // ignored
        FixedSteps steps;
        int ticks = 0, stepsRun = 0;
        double now = 100.0;
        pacer.take (now, 30);
        for (int callback = 1; callback <= 60; ++callback)
        {
            now += 1.0 / 60.0;
            if (const double dt = pacer.take (now, 30); dt > 0.0)
            {
                ++ticks;
                stepsRun += steps.take (dt);
            }
        }
        EXPECT_EQ (ticks, c.ticks) << c.workSeconds;
        EXPECT_NEAR (stepsRun, 60, 1) << c.workSeconds;
    }
}

TEST (FramePacer, StartsTheClockFirstAndNeverCatchesUpMoreThanATenth)
{
    FramePacer pacer;
    EXPECT_EQ (pacer.take (5.0, 60), 0.0);
    EXPECT_NEAR (pacer.take (5.0 + 1.0 / 60.0, 60), 1.0 / 60.0, 1e-12);

    // a 2 s stall gives one tick of 0.1 s: at most 6 model steps
    const double dt = pacer.take (7.0, 60);
    EXPECT_EQ (dt, 0.1);
    FixedSteps steps;
    EXPECT_EQ (steps.take (dt), 6);

    // hidden for a while: the clock restarts instead of counting the hidden time
    pacer.pause();
    EXPECT_EQ (pacer.take (60.0, 60), 0.0);
    EXPECT_NEAR (pacer.take (60.0 + 1.0 / 60.0, 60), 1.0 / 60.0, 1e-12);
}

TEST (ReadinessClock, StartsWhenTheViewFirstShows)
{
    ui::ReadinessClock clock;
    clock.restart();
    EXPECT_FALSE (clock.expired (1e9)); // never shown: no verdict however long it takes
    clock.showing (10000.0);
    clock.showing (12000.0); // later showings do not move the start
    EXPECT_FALSE (clock.expired (13000.0));
    EXPECT_TRUE (clock.expired (13000.1));
    clock.restart();
    EXPECT_FALSE (clock.hasStarted());
    EXPECT_FALSE (clock.expired (20000.0));
}

TEST (HandleEase, EasesSnapsAndJumps)
{
    ui::HandleEase handle;
    EXPECT_FALSE (handle.step (false)); // at rest
    handle.hover.target = 1.0f;
    handle.press.target = 1.0f; // dragged
    EXPECT_TRUE (handle.step (false));
    EXPECT_FLOAT_EQ (handle.hover.value, 0.22f);
    EXPECT_FLOAT_EQ (handle.press.value, 0.35f);

    int ticks = 1;
    while (handle.step (false))
        ++ticks;
    EXPECT_EQ (handle.hover.value, 1.0f); // snapped, not creeping towards it forever
    EXPECT_EQ (handle.press.value, 1.0f);
    EXPECT_LT (ticks, 30);

    handle.hover.target = 0.0f;
    EXPECT_TRUE (handle.step (true)); // reduced motion: straight to the target
    EXPECT_EQ (handle.hover.value, 0.0f);
}

TEST (ActiveFocusHandle, TheHighOneWinsAndNoneBelowAHundredth)
{
    std::array<ui::HandleEase, 2> h {};
    EXPECT_EQ (ui::activeFocusHandle (h), -1);
    h[0].hover.value = 0.01f;
    EXPECT_EQ (ui::activeFocusHandle (h), -1);
    h[0].hover.value = 0.02f;
    EXPECT_EQ (ui::activeFocusHandle (h), 0);
    h[1].press.value = 0.5f;
    EXPECT_EQ (ui::activeFocusHandle (h), 1);
}

//==============================================================================
UfukState withNeedles (std::initializer_list<std::pair<double, double>> needles, double low = 20, double high = 20000)
{
    UfukState state;
    state.header.focusLow = low;
    state.header.focusHigh = high;
    size_t j = 0;
    for (auto [hz, depth] : needles)
    {
        state.needles[j] = { hz, depth, -20.0 };
        state.needleDepth[j++] = depth;
    }
    state.needleCount = (int) j;
    return state;
}

TEST (PeakReadout, DeepestShownCutInsideTheFocus)
{
    EXPECT_EQ (ui::peakReadout (withNeedles ({})), 0.0);
    EXPECT_DOUBLE_EQ (ui::peakReadout (withNeedles ({ { 1000, 3.26 }, { 3000, 5.26 } })), 5.3);
    EXPECT_DOUBLE_EQ (ui::peakReadout (withNeedles ({ { 1000, 3.0 }, { 8000, 9.0 } }, 200, 4000)), 3.0);
    EXPECT_DOUBLE_EQ (ui::peakReadout (withNeedles ({ { 200, 2.0 } }, 200, 4000)), 2.0); // on the limit counts
    EXPECT_EQ (ui::peakReadout (withNeedles ({ { 1000, 0.29 } })), 0.0);
    EXPECT_DOUBLE_EQ (ui::peakReadout (withNeedles ({ { 1000, 0.3 } })), 0.3);

    auto bypassed = withNeedles ({ { 1000, 6.0 } });
    bypassed.header.bypass = true;
    EXPECT_EQ (ui::peakReadout (bypassed), 0.0);
}

struct FlagsCase
{
    const char* what;
    bool dirty, first;
    double delta, previousDelta, bypass, previousBypass;
    int expected;
};

void PrintTo (const FlagsCase& c, std::ostream* os) { *os << c.what; }

class BuildFlags : public ::testing::TestWithParam<FlagsCase>
{
};

TEST_P (BuildFlags, RebuildOnlyWhatChanged)
{
    const auto& c = GetParam();
    EXPECT_EQ ((int) ui::buildFlags (c.dirty, c.first, c.delta, c.previousDelta, c.bypass, c.previousBypass), c.expected);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, BuildFlags,
    ::testing::Values (FlagsCase { "first frame: everything", false, true, 0, 0, 0, 0, scene::rebuildAll },
                       FlagsCase { "steady: nothing", false, false, 0, 0, 0, 0, 0 },
                       FlagsCase { "curve or focus changed", true, false, 0, 0, 0, 0, 0x12 },
                       FlagsCase { "delta fading in", false, false, 0.18, 0, 0, 0, 0x24 },
                       FlagsCase { "delta just faded out: cleared once more", false, false, 0.003, 0.0036, 0, 0, 0x24 },
                       FlagsCase { "delta at rest", false, false, 0.003, 0.003, 0, 0, 0 },
                       FlagsCase { "bypass fading", false, false, 0, 0, 0.5, 0.4, 0x02 },
                       FlagsCase { "bypass settled within 0.0001", false, false, 0, 0, 0.99995, 0.9999, 0 }));

} // namespace
