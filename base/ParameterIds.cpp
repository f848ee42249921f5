/*
 * Builds the parameter ID strings and three ID lists. Each list is made once, on first call, in a
 * function-local static and returned by reference. Band IDs, four per band in band order, follow
 * the shared IDs in the full and preset lists, with low protect last.
 */
#include "base/ParameterIds.h"

namespace reso
{

juce::String ids::band (int bandNumber, const char* suffix)
{
    // band (3, "gain") gives "b3_gain".
    return "b" + juce::String (bandNumber) + "_" + suffix;
}

namespace
{
// "b1_type", "b1_freq", "b1_gain", "b1_q", "b2_type", ... "b5_q"
void addBandIds (juce::StringArray& list)
{
    for (int b = 1; b <= numBands; ++b)
        for (auto* suffix : { "type", "freq", "gain", "q" })
            list.add (ids::band (b, suffix));
}
} // namespace

const juce::StringArray& allParameterIds()
{
    // A local static is initialised once even if threads call this at the same time.
    static const juce::StringArray list = [] {
        juce::StringArray l { ids::depth, ids::sharpness, ids::selectivity, ids::focusLow, ids::focusHigh, ids::mix,
                              ids::delta, ids::bypass, ids::attack, ids::release, ids::mode, ids::stereo,
                              ids::quality, ids::trim };
        addBandIds (l);
        // 14 shared IDs, 20 band IDs and this one make the 35 of numParameters.
        l.add (ids::lowProtect);
        return l;
    }();
    return list;
}

const juce::StringArray& presetParameterIds()
{
    static const juce::StringArray list = [] {
        juce::StringArray l { ids::depth, ids::sharpness, ids::selectivity, ids::attack, ids::release, ids::mode,
                              ids::mix, ids::focusLow, ids::focusHigh };
        addBandIds (l);
        // 9 shared IDs, 20 band IDs and low protect make the 30 a preset stores.
        l.add (ids::lowProtect);
        return l;
    }();
    return list;
}

const juce::StringArray& editTrackedParameterIds()
{
    static const juce::StringArray list = [] {
        // Copying the full list keeps its order and removing the two IDs leaves 33.
        auto l = allParameterIds();
        l.removeString (ids::delta);
        l.removeString (ids::bypass);
        return l;
    }();
    return list;
}

} // namespace reso
