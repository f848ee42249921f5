#include "kit/DisplayTicker.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace tesmar::ui;

using reso::test::pumpUntil;

// The calls a ticker makes when a display refreshes every refreshMs for seconds, starting at startMs.
std::vector<double> callsOnRefresh (DisplayTicker& ticker, int& calls, double startMs, double refreshMs, double seconds,
    double wobbleMs = 0.0)
{
    std::vector<double> at;
    for (int k = 1; k * refreshMs <= seconds * 1000.0; ++k)
    {
        // a refresh callback comes a little early or late (a timer's or a scheduler's unevenness)
        const double now = startMs + k * refreshMs + wobbleMs * std::sin (k * 2.39996);
        const int before = calls;
        ticker.refreshedAt (now);
        if (calls != before)
            at.push_back (now);
    }
    return at;
}

struct PaceCase
{
    int rate;
    double refreshMs, wobbleMs;
    double expectedPerSecond, shortestGapMs, longestGapMs;
};

class DisplayTickerPace : public ::testing::TestWithParam<PaceCase>
{
};

// Ticks ride the refresh: the rate asked for on average, never two calls within one refresh, and no gap longer
// than the period plus one refresh.
TEST_P (DisplayTickerPace, KeepsTheRateOnTheRefresh)
{
    const auto c = GetParam();
    juce::Component owner;
    int calls = 0;
    DisplayTicker ticker (owner, [&calls] { ++calls; });
    ticker.start (c.rate);
    const double start = juce::Time::getMillisecondCounterHiRes();
    const auto at = callsOnRefresh (ticker, calls, start, c.refreshMs, 10.0, c.wobbleMs);

    ASSERT_GE (at.size(), 2u);
    EXPECT_NEAR ((double) at.size() / 10.0, c.expectedPerSecond, 0.02 * c.expectedPerSecond + 0.2);
    for (size_t i = 1; i < at.size(); ++i)
    {
        EXPECT_GE (at[i] - at[i - 1], c.shortestGapMs) << i;
        EXPECT_LE (at[i] - at[i - 1], c.longestGapMs) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, DisplayTickerPace,
    ::testing::Values (PaceCase { 30, 10.0, 0.0, 30.0, 29.0, 41.0 },           // a display without a refresh rate
        PaceCase { 30, 1000.0 / 60.0, 0.0, 30.0, 33.0, 34.0 },               // every other refresh
        PaceCase { 30, 1000.0 / 60.0, 1.5, 30.0, 15.0, 51.0 },               // the same, uneven
        PaceCase { 20, 1000.0 / 144.0, 0.0, 20.0, 48.0, 56.0 },              // a fast display
        PaceCase { 60, 1000.0 / 60.0, 0.0, 60.0, 16.0, 17.0 },               // every refresh
        PaceCase { 60, 1000.0 / 30.0, 0.0, 30.0, 33.0, 34.0 },               // faster than the refresh: every one
        PaceCase { 4, 10.0, 0.0, 4.0, 249.0, 251.0 }));

// A stalled message thread gets one call when it comes back, not the calls it missed.
TEST (DisplayTicker, MakesNoBurstAfterAStall)
{
    juce::Component owner;
    int calls = 0;
    DisplayTicker ticker (owner, [&calls] { ++calls; });
    ticker.start (30);
    const double start = juce::Time::getMillisecondCounterHiRes();
    callsOnRefresh (ticker, calls, start, 10.0, 1.0);
    const int beforeStall = calls;

    const double back = start + 3000.0; // two seconds without a refresh
    for (int k = 0; k < 3; ++k)
        ticker.refreshedAt (back + 10.0 * k);
    EXPECT_EQ (calls, beforeStall + 1);
}

TEST (DisplayTicker, StopsAndStartsAgain)
{
    juce::Component owner;
    int calls = 0;
    DisplayTicker ticker (owner, [&calls] { ++calls; });
    ticker.start (60);
    ticker.stop();
    EXPECT_FALSE (ticker.isRunning());
    callsOnRefresh (ticker, calls, juce::Time::getMillisecondCounterHiRes(), 10.0, 0.5);
    EXPECT_EQ (calls, 0);

    ticker.start (20);
    EXPECT_EQ (ticker.getRate(), 20);
    callsOnRefresh (ticker, calls, juce::Time::getMillisecondCounterHiRes(), 10.0, 1.0);
    EXPECT_NEAR (calls, 20, 1);
}

// Off a window a timer of its own ticks; once the component is on a window its refresh does, and when the
// window goes (the framework says nothing of that) the timer takes over again within the watch.
TEST (DisplayTickerOnScreen, FollowsTheComponentOntoAWindowAndOff)
{
    juce::Component owner;
    owner.setBounds (0, 0, 40, 40);
    int calls = 0;
    DisplayTicker ticker (owner, [&calls] { ++calls; });
    ticker.start (50);
    EXPECT_FALSE (ticker.isOnDisplay());
    EXPECT_TRUE (pumpUntil ([&] { return calls >= 3; }, 2000)) << "off a window, the timer ticks";

    owner.addToDesktop (0);
    owner.setVisible (true);
    EXPECT_TRUE (ticker.isOnDisplay());
    calls = 0;
    EXPECT_TRUE (pumpUntil ([&] { return calls >= 3; }, 2000)) << "on a window, its refresh ticks";

    owner.removeFromDesktop();
    EXPECT_TRUE (pumpUntil ([&] { return ! ticker.isOnDisplay(); }, 3 * DisplayTicker::watchMs));
    calls = 0;
    EXPECT_TRUE (pumpUntil ([&] { return calls >= 3; }, 2000)) << "off the window again, the timer ticks";
}

// A child deep in a window follows its window too (the editor's views are several levels down).
TEST (DisplayTickerOnScreen, AChildFollowsItsWindow)
{
    juce::Component window, middle, child;
    window.setBounds (0, 0, 60, 60);
    middle.setBounds (0, 0, 50, 50);
    child.setBounds (0, 0, 40, 40);
    window.addAndMakeVisible (middle);
    middle.addAndMakeVisible (child);
    int calls = 0;
    DisplayTicker ticker (child, [&calls] { ++calls; });
    ticker.start (50);
    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (ticker.isOnDisplay());
    EXPECT_TRUE (pumpUntil ([&] { return calls >= 3; }, 2000));
    window.removeFromDesktop();
    EXPECT_TRUE (pumpUntil ([&] { return ! ticker.isOnDisplay(); }, 3 * DisplayTicker::watchMs));
}

} // namespace
