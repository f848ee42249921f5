#pragma once

#include "base/ParameterIds.h"
#include "engine/BlockControls.h"

namespace reso
{

// The raw (plain, denormalised) parameter values the audio path reads once per host block; until the first
// block, the parameters' defaults.
struct RawControlValues
{
    struct Band
    {
        float type, freq, gain, q;
    };

    float depth = defaults::depth, sharpness = defaults::sharpness, selectivity = defaults::selectivity;
    float focusLow = defaults::focusLow, focusHigh = defaults::focusHigh;
    float mix = defaults::mix, delta = defaults::delta ? 1.0f : 0.0f, bypass = defaults::bypass ? 1.0f : 0.0f;
    float attack = defaults::attack, release = defaults::release;
    float mode = (float) defaults::mode, stereo = (float) defaults::stereo, quality = (float) defaults::quality;
    float trim = defaults::trim;
    float lowProtect = defaults::lowProtect;
    Band bands[numBands] = { raw (defaults::bands[0]), raw (defaults::bands[1]), raw (defaults::bands[2]),
                             raw (defaults::bands[3]), raw (defaults::bands[4]) };

private:
    static constexpr Band raw (const defaults::Band& b) noexcept { return { (float) b.type, b.freq, b.gain, b.q }; }
};

// A choice value as an index: the nearest integer, clamped to 0 .. count - 1.
int choiceIndex (float raw, int count) noexcept;

// Derives the engine's block controls from raw values. bypassed is true for a host bypass call.
BlockControls makeBlockControls (const RawControlValues& raw, bool bypassed) noexcept;

} // namespace reso
