#include "DisplayTicker.h"

#include <algorithm>
#include <cmath>

namespace tesmar::ui
{

DisplayTicker::DisplayTicker (juce::Component& c, std::function<void()> callback)
    : owner (&c)
    , onTick (std::move (callback))
    , refresh (&c, [this] { refreshedAt (juce::Time::getMillisecondCounterHiRes()); })
{
    owner->addComponentListener (this);
}

DisplayTicker::~DisplayTicker()
{
    stopTimer();
    owner->removeComponentListener (this);
}

void DisplayTicker::start (int newRate)
{
    const bool wasRunning = rate > 0;
    rate = std::clamp (newRate, 1, 1000);
    dueMs = juce::Time::getMillisecondCounterHiRes() + 1000.0 / rate;
    if (! wasRunning)
        onDisplay = false;
    follow();
}

void DisplayTicker::stop()
{
    rate = 0;
    onDisplay = false;
    stopTimer();
}

void DisplayTicker::follow()
{
    if (rate <= 0)
        return;
    if (owner->getPeer() != nullptr)
    {
        if (! onDisplay)
            displaySinceMs = juce::Time::getMillisecondCounterHiRes();
        watchTheDisplay();
    }
    else
    {
        tickFromTimer();
    }
}

void DisplayTicker::tickFromTimer()
{
    onDisplay = false;
    const int intervalMs = std::max (1, (int) std::lround (1000.0 / rate));
    if (getTimerInterval() != intervalMs)
        startTimer (intervalMs);
}

// On a window the timer only watches that its refresh still comes, at watchMs.
void DisplayTicker::watchTheDisplay()
{
    onDisplay = true;
    if (getTimerInterval() != watchMs)
        startTimer (watchMs);
}

void DisplayTicker::componentParentHierarchyChanged (juce::Component&) { follow(); }

void DisplayTicker::timerCallback()
{
    if (onDisplay)
    {
        const double quietMs = juce::Time::getMillisecondCounterHiRes() - std::max (lastRefreshMs, displaySinceMs);
        if (owner->getPeer() != nullptr && quietMs < watchMs)
            return;
        // the window went, or stopped refreshing: tick from the timer
        tickFromTimer();
        dueMs = juce::Time::getMillisecondCounterHiRes() + 1000.0 / rate;
        onTick();
        return;
    }
    // a window appeared since: its refresh takes over
    if (owner->getPeer() != nullptr && lastRefreshMs > 0.0
        && juce::Time::getMillisecondCounterHiRes() - lastRefreshMs < watchMs)
    {
        watchTheDisplay();
        return;
    }
    onTick();
}

void DisplayTicker::refreshedAt (double nowMs)
{
    // the refresh interval, eased, from the gaps between calls (a gap of a stall is no measure of it)
    const double gap = nowMs - lastRefreshMs;
    if (lastRefreshMs > 0.0 && gap > 0.5 && gap < 100.0)
        refreshMs += (gap - refreshMs) * 0.125;
    lastRefreshMs = nowMs;

    if (rate <= 0)
        return;
    if (! onDisplay)
        watchTheDisplay(); // the window called before this ticker heard of it
    // a later refresh would be nearer to the due time
    if (nowMs < dueMs - 0.5 * refreshMs)
        return;
    const double period = 1000.0 / rate;
    dueMs += period;
    if (dueMs < nowMs) // behind (a stall, or a rate above the refresh): count again from now
        dueMs = nowMs + period;
    onTick();
}

} // namespace tesmar::ui
