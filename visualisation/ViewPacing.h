#pragma once

#include "UfukState.h"
#include "kit/EasedLevel.h"

#include <array>
#include <cstdint>

namespace reso::ui
{

// When the history view's timer runs a tick. The timer fires at 60 Hz; a tick is due once 1/fps of time
// (less 4 ms of timer jitter) has gathered, and is given the gathered time, at most 0.1 s, so a stall never
// causes a burst of catch-up work. The model's fixed 1/60 s steps make the animation speed independent of
// the rate. The first call after a reset only starts the clock.
// The message thread is the host's too: frames are also kept at least twice as far apart as a frame's
// work (tick and paint) takes, so that on a starved machine the view never takes more than about half of
// that thread's time and the host and the user's input still get through. On a machine that keeps up
// (a frame's work well under half the frame period) this changes nothing.
class FramePacer
{
public:
    static constexpr int softwareFps = 30, gpuFps = 60;
    static constexpr double jitterSeconds = 0.004, longestTick = 0.1;
    static constexpr double workShare = 0.5;  // of the message thread's time, at most
    static constexpr double workEasing = 0.25; // share of a new measurement in the work estimate

    // 30 frames per second where the renderer paints inside the component, 60 where it does not; a cap
    // above 0 (many editors open in the process) lowers it.
    static int framesPerSecond (bool paintsInComponent, int cap) noexcept;

    // The seconds a tick should advance by now (clock in seconds), or 0 when no tick is due. A frame is due
    // slackSeconds before its time (the ticks' own unevenness: a timer's, or half the display's refresh when
    // the ticks come from it), at least jitterSeconds.
    double take (double nowSeconds, int fps, double slackSeconds = jitterSeconds) noexcept;
    // The wall time one frame's work took, s; eased into the estimate that spaces the frames.
    void noteWork (double seconds) noexcept;
    double workEstimate() const noexcept { return work; }
    // Stops the clock (hidden or frozen view); the next take starts it again.
    void pause() noexcept { last = 0.0; }
    // Stops the clock and forgets the time gathered.
    void reset() noexcept;

private:
    double last = 0.0, accumulated = 0.0, work = 0.0;
};

// How long a GPU renderer has had to become ready (it draws in software meanwhile). The clock starts the
// first time the view is showing with that renderer, not when it was attached: a host that shows its
// window late must not make the view give up on the renderer before it could draw. The view starts it
// again when its window shows again with the renderer not ready (the framework closes a hidden window's
// context and opens a new one when it shows).
class ReadinessClock
{
public:
    static constexpr double limitMs = 3000.0;

    // A new renderer: the clock waits for the view to show.
    void restart() noexcept { startMs = -1.0; }
    // The view is showing now.
    void showing (double nowMs) noexcept
    {
        if (startMs < 0.0)
            startMs = nowMs;
    }
    bool hasStarted() const noexcept { return startMs >= 0.0; }
    // More than 3 s since the view first showed.
    bool expired (double nowMs) const noexcept { return startMs >= 0.0 && nowMs - startMs > limitMs; }

private:
    double startMs = -1.0;
};

// The hover and drag highlight of a focus handle: the kit's hover and press levels, the press being the drag.
using HandleEase = tesmar::ui::HoverPress;

// The focus handle the furniture highlights: the one whose hover or drag value is above 0.01, the high one
// when both are; -1 for none.
int activeFocusHandle (const std::array<HandleEase, 2>& handles) noexcept;

// The REDUCTION PEAK value: the deepest shown cut among the needles inside the focus range that cut at least
// 0.3 dB, rounded to 0.1 dB; 0 while bypassed.
double peakReadout (const UfukState& state) noexcept;

// Which rarely changing layers a tick rebuilds (the scene builder's flags): the sensitivity curve and the
// focus veils on request and on the first frame; the delta flame and frame while the delta fade is above
// 0.003 or was at the previous tick (and on the first frame); the curve again while the bypass fade moves.
std::uint8_t buildFlags (bool staticLayersDirty, bool firstFrame, double deltaFade, double previousDeltaFade,
                         double bypassFade, double previousBypassFade) noexcept;

} // namespace reso::ui
