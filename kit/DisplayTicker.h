#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesmar::ui
{

// Calls back on the message thread at a chosen rate. While the component is on a window the calls ride the
// window's own refresh callbacks (its vertical blank), which wake the message thread anyway, so ticking costs
// no wake-up of its own and a repaint asked for in a tick goes out in the same pass; off a window a timer of its
// own ticks instead. A rate above the display's refresh ticks at every refresh. Over time the calls keep the
// rate asked for: a due call is made at the refresh that comes nearest, and the next one is due a period after
// the last one was due, not after the call. A window that stops refreshing (or goes without a word) is noticed
// within watchMs, and the timer ticks again. The owner must outlive the ticker (make it a member). Message thread
// only.
class DisplayTicker : private juce::Timer,
                      private juce::ComponentListener
{
public:
    static constexpr int watchMs = 500;

    DisplayTicker (juce::Component& owner, std::function<void()> onTick);
    ~DisplayTicker() override;

    // Ticks rate times a second from now on (1 to 1000); the first call is a period from now.
    void start (int rate);
    void stop();
    bool isRunning() const noexcept { return rate > 0; }
    // The rate asked for; 0 when stopped.
    int getRate() const noexcept { return rate; }
    // True while the calls come from the window's refresh.
    bool isOnDisplay() const noexcept { return onDisplay; }
    // How unevenly the calls can come, ms: half the refresh interval on a display, 1 from the timer.
    double unevennessMs() const noexcept { return onDisplay ? 0.5 * refreshMs : 1.0; }

    // For tests: the refresh callback, as the window would call it at nowMs (milliseconds on any steady clock).
    void refreshedAt (double nowMs);

private:
    void timerCallback() override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void follow();
    void tickFromTimer();
    void watchTheDisplay();

    juce::Component* owner;
    std::function<void()> onTick;
    juce::VBlankAttachment refresh;
    int rate = 0;
    bool onDisplay = false;
    double dueMs = 0.0, lastRefreshMs = 0.0, displaySinceMs = 0.0, refreshMs = 1000.0 / 60.0;

    JUCE_DECLARE_NON_COPYABLE (DisplayTicker)
};

} // namespace tesmar::ui
