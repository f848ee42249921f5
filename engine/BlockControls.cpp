/*
 * Makes a copy of the controls with every numeric field clamped into its range, a non-finite value
 * replaced by its default or a fixed fallback, and a limit where 0 means off kept at 0 when it is
 * not positive.
 */
#include "BlockControls.h"

#include <algorithm>
#include <cmath>

namespace reso
{

namespace
{
// A finite value clamped into its range; anything else falls back.
float within (float value, float fallback, float lowest, float highest) noexcept
{
    return std::isfinite (value) ? std::clamp (value, lowest, highest) : fallback;
}

// A limit where 0 means off: a value that is not finite or not positive is off.
float limitOrOff (float value, float lowest, float highest) noexcept
{
    // For focusLow, 10 Hz becomes 20 Hz, while -5 or NaN becomes 0, which is off.
    return std::isfinite (value) && value > 0.0f ? std::clamp (value, lowest, highest) : 0.0f;
}
} // namespace

BlockControls sanitised (const BlockControls& in) noexcept
{
    const BlockControls defaults;
    // Starting from a copy carries the bool fields through unchanged.
    BlockControls c = in;

    c.depth = within (in.depth, defaults.depth, 0.0f, 1.0f);
    c.sharpness = within (in.sharpness, defaults.sharpness, 0.0f, 1.0f);
    c.selectivity = within (in.selectivity, defaults.selectivity, 0.0f, 1.0f);
    c.mix = within (in.mix, defaults.mix, 0.0f, 1.0f);
    c.focusLow = limitOrOff (in.focusLow, 20.0f, 20000.0f);
    c.focusHigh = limitOrOff (in.focusHigh, 20.0f, 20000.0f);
    // The attack range is 5 to 200 ms over 40 ms, so 0.125 to 5.
    c.attackScale = within (in.attackScale, 1.0f, 5.0f / 40.0f, 200.0f / 40.0f);
    // The release range is 40 to 1000 ms over 220 ms.
    c.releaseScale = within (in.releaseScale, 1.0f, 40.0f / 220.0f, 1000.0f / 220.0f);
    c.lowProtect = limitOrOff (in.lowProtect, 40.0f, 250.0f);

    for (int b = 0; b < 5; ++b)
    {
        auto& band = c.bands[b];
        const auto& fallback = defaults.bands[b];
        // An out-of-range type such as 7 becomes 2, a high shelf.
        band.type = std::clamp (in.bands[b].type, 0, 2);
        band.freq = within (in.bands[b].freq, fallback.freq, 20.0f, 20000.0f);
        band.gain = within (in.bands[b].gain, 0.0f, -12.0f, 12.0f);
        band.q = within (in.bands[b].q, fallback.q, 0.3f, 8.0f);
    }

    c.stereoMode = std::clamp (in.stereoMode, 0, 2);
    c.trimDb = within (in.trimDb, 0.0f, -12.0f, 12.0f);
    return c;
}

} // namespace reso
