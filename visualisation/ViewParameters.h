#pragma once

#include "UfukState.h"
#include "engine/BlockControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace reso
{

using BandSettings = std::array<BandControl, 5>;

// The parameters the history view draws: bound once by ID, then read as plain values without lookups or
// allocation.
class ViewParameters
{
public:
    explicit ViewParameters (juce::AudioProcessorValueTreeState& parameters);

    // depth in dB from the depth table, attack, release, focus limits, and the delta and bypass switches.
    UfukHeader header() const noexcept;
    // The five sensitivity bands: type as a choice index 0..2, gain 0 when below 0.005 dB in magnitude.
    BandSettings bands() const noexcept;

private:
    std::atomic<float>*depth, *mode, *attack, *release, *focusLow, *focusHigh, *delta, *bypass;
    std::atomic<float>* band[5][4];
};

// The sensitivity curve over the display grid and at each band's own frequency: the sum of the five bands'
// responses (the engine's band filters). Recomputed only when forced or when a band, the sample rate or
// the selected band differs from the last computation.
class BandCurveCache
{
public:
    // Updates the curve fields of the state when due; true when it recomputed. selectedBand is 0..4.
    bool update (const BandSettings& bands, double sampleRate, int selectedBand, bool force, UfukState& state) noexcept;
    // The next update recomputes.
    void invalidate() noexcept { valid = false; }

private:
    BandSettings cachedBands {};
    double cachedRate = 0.0;
    int cachedSelected = -1;
    bool valid = false;
};

} // namespace reso
