/*
 * Reads the plug-in's parameters for the history view and turns the five sensitivity bands into
 * the drawn curve. ViewParameters looks up each parameter's atomic value once at construction, so
 * header() and bands() are plain loads. BandCurveCache compares the bands, sample rate and
 * selected band with its last inputs, and only on a difference fills the UfukState's curve,
 * per-band values and labels.
 */
#include "ViewParameters.h"

#include "base/DepthTable.h"
#include "engine/SensitivityCurve.h"
#include "processor/ControlValues.h"
#include "processor/Parameters.h"

#include <cmath>

namespace reso
{

namespace
{
std::atomic<float>* bind (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    // An unknown ID trips the assertion in debug builds.
    auto* raw = parameters.getRawParameterValue (id);
    jassert (raw != nullptr);
    return raw;
}

// The ID suffixes in the order of a band's four slots: band[b][0] is the type, 1 the frequency, 2
// the gain and 3 the Q.
const char* const bandSuffixes[4] = { "type", "freq", "gain", "q" };
} // namespace

ViewParameters::ViewParameters (juce::AudioProcessorValueTreeState& parameters)
    : depth (bind (parameters, ids::depth))
    , mode (bind (parameters, ids::mode))
    , attack (bind (parameters, ids::attack))
    , release (bind (parameters, ids::release))
    , focusLow (bind (parameters, ids::focusLow))
    , focusHigh (bind (parameters, ids::focusHigh))
    , delta (bind (parameters, ids::delta))
    , bypass (bind (parameters, ids::bypass))
{
    // Band numbers in the IDs start at 1, hence b + 1.
    for (int b = 0; b < 5; ++b)
        for (int p = 0; p < 4; ++p)
            band[b][p] = bind (parameters, ids::band (b + 1, bandSuffixes[p]));
}

UfukHeader ViewParameters::header() const noexcept
{
    UfukHeader h;
    h.depth = depthDb (depth->load(), mode->load());
    h.attack = attack->load();
    h.release = release->load();
    h.focusLow = focusLow->load();
    h.focusHigh = focusHigh->load();
    // Switches are stored as floats, and a value above 0.5 counts as on.
    h.delta = delta->load() > 0.5f;
    h.bypass = bypass->load() > 0.5f;
    return h;
}

BandSettings ViewParameters::bands() const noexcept
{
    BandSettings out;
    for (int b = 0; b < 5; ++b)
    {
        auto& o = out[(size_t) b];
        o.type = choiceIndex (band[b][0]->load(), 3);
        o.freq = band[b][1]->load();
        const float gain = band[b][2]->load();
        // Tiny gains snap to exactly 0, so 0.003 dB both draws and compares as flat.
        o.gain = std::abs (gain) < 0.005f ? 0.0f : gain;
        o.q = band[b][3]->load();
    }
    return out;
}

bool BandCurveCache::update (const BandSettings& bands, double sampleRate, int selectedBand, bool force,
                             UfukState& state) noexcept
{
    // The replaced rate is also the one cached and compared, so an unknown rate and 48 kHz count
    // as the same input.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        sampleRate = 48000.0; // no rate known yet: any valid one draws the same shape
    selectedBand = juce::jlimit (0, 4, selectedBand);

    // The comparisons are exact, so any change to a band value, however small, recomputes the
    // curve.
    bool same = valid && ! force && sampleRate == cachedRate && selectedBand == cachedSelected;
    for (size_t b = 0; b < bands.size() && same; ++b)
        same = bands[b].type == cachedBands[b].type && bands[b].freq == cachedBands[b].freq
               && bands[b].gain == cachedBands[b].gain && bands[b].q == cachedBands[b].q;
    if (same)
        return false;

    // The inputs are stored before computing, so the next call with the same inputs returns false.
    cachedBands = bands;
    cachedRate = sampleRate;
    cachedSelected = selectedBand;
    valid = true;

    auto sumAt = [&] (double hz) {
        double sum = 0.0;
        for (const auto& b : bands)
            sum += SensitivityCurve::response (b, hz, sampleRate);
        return sum;
    };

    const auto& f = grid::frequencies();
    for (size_t i = 0; i < f.size(); ++i)
        state.curve[i] = sumAt (f[i]);
    for (size_t b = 0; b < bands.size(); ++b)
    {
        // Each band's marker sits on the summed curve at its own frequency, not on that band's
        // response alone.
        state.bandCurve[b] = sumAt (bands[b].freq);
        state.bandFrequency[b] = bands[b].freq;
        state.bandLabel[b] = (int) b + 1;
    }
    // Labels are 1-based, so selected band 0 shows as 1.
    state.selectedLabel = selectedBand + 1;
    return true;
}

} // namespace reso
