/*
 * Paces the history view's ticks and derives a few per-tick values. FramePacer gathers elapsed
 * timer time into due ticks and spaces frames by an eased estimate of each frame's work. The free
 * functions pick the highlighted focus handle, the peak readout value and the scene builder's
 * rebuild flags from the current state.
 */
#include "ViewPacing.h"

#include "SceneBuilder.h"

#include <algorithm>
#include <cmath>

namespace reso::ui
{

int FramePacer::framesPerSecond (bool paintsInComponent, int cap) noexcept
{
    const int fps = paintsInComponent ? softwareFps : gpuFps;
    return cap > 0 ? std::min (fps, cap) : fps;
}

double FramePacer::take (double nowSeconds, int fps, double slackSeconds) noexcept
{
    // A zero clock marks a stopped pacer (after pause or reset), so the time spent stopped is
    // never counted.
    if (last == 0.0)
    {
        last = nowSeconds;
        return 0.0;
    }
    accumulated += nowSeconds - last;
    last = nowSeconds;
    // Slack stays between the 4 ms jitter and half a period, and a non-finite value falls back to
    // the jitter. Example: fps 60, slack 0.004 and work 0.02 s give period max(0.0167 - 0.004,
    // 0.04) = 0.04 s.
    const double slack = std::isfinite (slackSeconds)
                             ? std::clamp (slackSeconds, jitterSeconds, 0.5 / std::max (fps, 1))
                             : jitterSeconds;
    const double period = std::max (1.0 / std::max (fps, 1) - slack, work / workShare);
    if (accumulated < period)
        return 0.0;
    // All of the gathered time goes to one tick and is then cleared.
    const double dt = std::min (accumulated, longestTick);
    accumulated = 0.0;
    return dt;
}

void FramePacer::noteWork (double seconds) noexcept
{
    if (std::isfinite (seconds) && seconds >= 0.0)
        work += (std::min (seconds, longestTick * workShare) - work) * workEasing; // at least 10 frames a second
}

void FramePacer::reset() noexcept
{
    last = 0.0;
    accumulated = 0.0;
}

//==============================================================================
int activeFocusHandle (const std::array<HandleEase, 2>& handles) noexcept
{
    auto active = [] (const HandleEase& h) { return h.hover.value > 0.01f || h.press.value > 0.01f; };
    if (active (handles[1]))
        return 1;
    return active (handles[0]) ? 0 : -1;
}

double peakReadout (const UfukState& state) noexcept
{
    if (state.header.bypass)
        return 0.0;
    double peak = 0.0;
    for (size_t j = 0; j < state.needles.size(); ++j)
    {
        const double hz = state.needles[j].frequency, depth = state.needleDepth[j];
        if (hz > 0.0 && hz >= state.header.focusLow && hz <= state.header.focusHigh && depth >= 0.3)
            peak = std::max (peak, depth);
    }
    // Rounds to one decimal, so a deepest cut of 2.46 reads 2.5.
    return std::round (peak * 10.0) / 10.0;
}

std::uint8_t buildFlags (bool staticLayersDirty, bool firstFrame, double deltaFade, double previousDeltaFade,
                         double bypassFade, double previousBypassFade) noexcept
{
    std::uint8_t flags = 0;
    if (staticLayersDirty || firstFrame)
        flags |= scene::rebuildSensitivity | scene::rebuildFocusVeils;
    // Both fades must be at rest, so the tick after the fade falls to 0.003 still rebuilds the
    // delta layers once at their resting value.
    const bool deltaAtRest = deltaFade <= 0.003 && previousDeltaFade <= 0.003;
    if (! deltaAtRest || firstFrame)
        flags |= scene::rebuildDeltaFlame | scene::rebuildDeltaFrame;
    if (std::abs (bypassFade - previousBypassFade) > 0.0001)
        flags |= scene::rebuildSensitivity;
    return flags;
}

} // namespace reso::ui
