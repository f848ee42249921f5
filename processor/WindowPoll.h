#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace reso
{

// An editor's window refreshes many times a second and wakes the message thread each time. While one of the
// process's editors lives and its window refreshes, every processor's poll (ResoProcessor::latencyPollMs) rides
// those refreshes, latencyPollMs or more apart, and the poll's own timer wakes the message thread only every
// refreshWatchMs, to check that the refreshes still come; when they stop, or the last such editor goes, the
// timer ticks at latencyPollMs again. An editor makes one for its window. Message thread only.
class WindowPoll
{
public:
    static constexpr int refreshWatchMs = 200;

    explicit WindowPoll (juce::Component& editor);
    ~WindowPoll();

    // The window's refresh: called by the window, or by tests.
    void refreshed();

    // For tests: whether the processors' polls ride a window's refreshes now.
    static bool pollsRideAWindow();

private:
    juce::VBlankAttachment refresh;

    JUCE_DECLARE_NON_COPYABLE (WindowPoll)
};

} // namespace reso
