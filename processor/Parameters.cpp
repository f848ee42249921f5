/*
 * Builds the plug-in's host parameter layout and the text each parameter shows and accepts. Each
 * float parameter is made from a range passed through guarded, which turns any non-finite value
 * into 0 before the framework converts or snaps it, and from one to-text and one from-text
 * function in the text namespace. createParameterLayout adds the global parameters first, then
 * four per band from a loop, then Low Protect, and that order is the host order. Each ParameterID
 * carries the version number given next to it.
 */
#include "Parameters.h"

#include "base/SafeRead.h"

#include <cmath>
#include <cstdio>

namespace reso
{

namespace
{
// snprintf stops at the buffer, so any output longer than 63 characters comes back cut short.
juce::String formatted (const char* format, double value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof buffer, format, value);
    return buffer;
}

// One decimal, without a minus sign on a value that rounds to zero.
juce::String oneDecimal (double value)
{
    auto s = formatted ("%.1f", value);
    // A value such as -0.04 prints as "-0.0" and is shown as "0.0".
    return s == "-0.0" ? juce::String ("0.0") : s;
}

// Plain values come back from the normalised range with float noise (1000 as 999.99994): snap them to a
// thousandth before a display threshold decides on them.
double snapped (float value) { return std::round ((double) value * 1000.0) / 1000.0; }

// Only the allowed characters are kept, in order, before the leading number is read: "1.5 kHz"
// becomes "1.5", and with no minus allowed "-20" reads as 20.
float readNumber (const juce::String& text, const char* allowed)
{
    return (float) tesmar::detail::leadingNumber (text.retainCharacters (allowed));
}

float finiteOrZero (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

// The range as given, except that a value that is not finite counts as 0 before anything else, whichever
// way it comes: a plain value from a preset, a project or typed text, or a normalised one from a host. The
// framework's own clamps let NaN through.
juce::NormalisableRange<float> guarded (const juce::NormalisableRange<float>& range)
{
    // Each conversion ignores the start and end the framework passes in and uses the captured
    // range, so its skew and snapping still apply.
    juce::NormalisableRange<float> result { range.start, range.end,
        [range] (float, float, float v) { return range.convertFrom0to1 (finiteOrZero (v)); },
        [range] (float, float, float v) { return range.convertTo0to1 (finiteOrZero (v)); },
        [range] (float, float, float v) { return range.snapToLegalValue (finiteOrZero (v)); } };
    result.skew = range.skew; // for whoever reads the shape (the conversions above are what count)
    result.symmetricSkew = range.symmetricSkew;
    return result;
}

// An interval of 0 keeps the range continuous, and a skew of 1 keeps it linear.
juce::NormalisableRange<float> linearRange (float min, float max) { return guarded ({ min, max, 0.0f, 1.0f }); }

juce::NormalisableRange<float> centredRange (float min, float max, float centre)
{
    juce::NormalisableRange<float> range { min, max, 0.0f, 1.0f };
    // The skew puts the centre at the normalised midpoint: for 20 to 20000 with centre 1000, the
    // first half of the travel covers 20 Hz to 1 kHz.
    range.setSkewForCentre (centre);
    return guarded (range);
}

using Attributes = juce::AudioParameterFloatAttributes;
using ToText = juce::String (*) (float);
using FromText = float (*) (const juce::String&);

// The wrappers drop the maximum-length argument the framework passes to the to-text function.
std::unique_ptr<juce::AudioParameterFloat> floatParameter (const juce::String& id, const juce::String& name,
    juce::NormalisableRange<float> range, float defaultValue, int version, ToText toText, FromText fromText)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, version }, name, range,
        defaultValue,
        Attributes()
            .withStringFromValueFunction ([toText] (float v, int) { return toText (v); })
            .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText (t); }));
}

std::unique_ptr<juce::AudioParameterChoice> choiceParameter (const juce::String& id, const juce::String& name,
    const juce::StringArray& choices, int defaultIndex, int version)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, version }, name, choices, defaultIndex);
}

// Indexed 0 to 3 by the name lambda in createParameterLayout, in the same order as the band
// suffixes.
const char* const bandWords[] = { "Type", "Freq", "Gain", "Q" };
} // namespace

namespace text
{
// 0.5 shows as "50 %".
juce::String percent (float value) { return juce::String ((int) std::nearbyint ((double) value * 100.0)) + " %"; }

juce::String frequency (float value)
{
    // Snapping first keeps 999.99994 from showing as "1000 Hz": it becomes 1000, which shows as
    // "1.00 kHz". 2500 shows as "2.50 kHz", 15000 as "15.0 kHz" and 440 as "440 Hz".
    const double hz = snapped (value);
    if (hz >= 1000.0)
        return formatted (hz < 10000.0 ? "%.2f" : "%.1f", hz / 1000.0) + " kHz";
    return juce::String ((int) std::lround (hz)) + " Hz";
}

juce::String milliseconds (float value)
{
    const double ms = snapped (value);
    // 5 shows as "5.0 ms". 31.6 snaps to 31.6 and shows through %g as "31.6 ms", and 200 shows as
    // "200 ms".
    return formatted (ms < 10.0 ? "%.1f" : "%g", ms) + " ms";
}

// The sign appears only above 0.04, so a value that prints as "0.0" never gets one: 3 shows as
// "+3.0 dB" and 0.04 as "0.0 dB".
juce::String decibels (float db) { return (db > 0.04f ? "+" : "") + oneDecimal (db) + " dB"; }

juce::String qValue (float q) { return formatted ("%.2f", q); }

juce::String lowProtect (float hz)
{
    // The range starts at 40, so its bottom, and anything up to 40.5, shows as "Off".
    if (hz <= 40.5f)
        return "Off";
    return juce::String ((int) std::lround (hz)) + " Hz";
}

// "50 %" reads as 0.5, and the result is clamped to 0..1.
float parsePercent (const juce::String& t) { return juce::jlimit (0.0f, 1.0f, readNumber (t, "0123456789.") / 100.0f); }

float parseFrequency (const juce::String& t)
{
    const float value = readNumber (t, "0123456789.");
    // A 'k' anywhere scales the number, so "2.5k" and "2.5 kHz" both give 2500.
    return t.containsChar ('k') || t.containsChar ('K') ? value * 1000.0f : value;
}

// The minus sign is allowed here, so negative gain and trim can be typed.
float parsePlainNumber (const juce::String& t) { return readNumber (t, "0123456789.-"); }

float parseLowProtect (const juce::String& t)
{
    const auto trimmed = t.trim();
    // "Off", in any case, gives the bottom of the range, which displays as "Off" again.
    if (trimmed.startsWithIgnoreCase ("off"))
        return 40.0f;
    // Clamped to the parameter's own 40 to 250 Hz range.
    return juce::jlimit (40.0f, 250.0f, readNumber (trimmed, "0123456789."));
}
} // namespace text

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace text;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    namespace d = defaults;
    layout.add (floatParameter (ids::depth, "Depth", linearRange (0, 1), d::depth, 1, percent, parsePercent),
        floatParameter (ids::sharpness, "Sharpness", linearRange (0, 1), d::sharpness, 1, percent, parsePercent),
        floatParameter (ids::selectivity, "Selectivity", linearRange (0, 1), d::selectivity, 1, percent, parsePercent),
        floatParameter (ids::focusLow, "Focus Low", centredRange (20, 20000, 1000), d::focusLow, 1, frequency, parseFrequency),
        floatParameter (ids::focusHigh, "Focus High", centredRange (20, 20000, 1000), d::focusHigh, 1, frequency, parseFrequency),
        floatParameter (ids::mix, "Mix", linearRange (0, 1), d::mix, 1, percent, parsePercent),
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::delta, 1 }, "Delta", d::delta),
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::bypass, 1 }, "Bypass", d::bypass),
        floatParameter (ids::attack, "Attack", centredRange (5, 200, 31.6f), d::attack, 2, milliseconds, parsePlainNumber),
        floatParameter (ids::release, "Release", centredRange (40, 1000, 200), d::release, 2, milliseconds, parsePlainNumber),
        choiceParameter (ids::mode, "Mode", { "SOFT", "HARD" }, d::mode, 2),
        choiceParameter (ids::stereo, "Stereo", { "L/R", "LINK", "M/S" }, d::stereo, 2),
        choiceParameter (ids::quality, "Quality", { "LOW LAT", "NORMAL", "HIGH" }, d::quality, 2),
        floatParameter (ids::trim, "Trim", linearRange (-12, 12), d::trim, 2, decibels, parsePlainNumber));

    for (int b = 1; b <= numBands; ++b)
    {
        // Band IDs start at 1, while the defaults array starts at 0.
        const auto& band = d::bands[(size_t) b - 1];
        // For band 2, name (1) gives "Band 2 Freq".
        const auto name = [b] (int word) { return "Band " + juce::String (b) + " " + bandWords[word]; };
        layout.add (choiceParameter (ids::band (b, "type"), name (0), { "BELL", "LOW SHELF", "HIGH SHELF" }, band.type, 2),
            floatParameter (ids::band (b, "freq"), name (1), centredRange (20, 20000, 1000), band.freq, 2, frequency, parseFrequency),
            floatParameter (ids::band (b, "gain"), name (2), linearRange (-12, 12), band.gain, 2, decibels, parsePlainNumber),
            floatParameter (ids::band (b, "q"), name (3), centredRange (0.3f, 8.0f, 1.5f), band.q, 2, qValue, parsePlainNumber));
    }

    layout.add (floatParameter (ids::lowProtect, "Low Protect", centredRange (40, 250, 100), d::lowProtect, 3, lowProtect, parseLowProtect));
    return layout;
}

} // namespace reso
