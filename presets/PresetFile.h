#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace reso
{

// One entry of a preset: a parameter ID and its plain value (Hz, ms, dB, 0..1, or a choice index).
struct PresetValue
{
    juce::String id;
    float value = 0.0f;

    bool operator== (const PresetValue& other) const { return id == other.id && value == other.value; }
};

using PresetValues = std::vector<PresetValue>;

// The "*.orvelpreset" text: root "RESO_PRESET" with "format" and "name", one "P" child per value with
// "id" and "v".
namespace presetfile
{
inline constexpr const char* extension = ".orvelpreset";

// A real preset file is under 2 kB; larger files are refused unread.
inline constexpr std::size_t maxFileBytes = 64 * 1024;

// Elements nested deeper than this are refused before parsing (a preset nests two deep).
inline constexpr int maxNesting = 32;

// The preset as XML text, values in list order.
juce::String write (const juce::String& name, const PresetValues& values);

// Reads a preset text. Unknown IDs and other elements are skipped; a list without "low_protect" gets
// ("low_protect", 250). A value reads as a number, or its leading numeric part, or 0; one that is not finite
// ("nan", "inf", "1e999") reads as 0. Fails (leaving name and values untouched) when the text is not
// well-formed UTF-8, nests too deep, declares a document type, does not parse, has another root than
// "RESO_PRESET", or holds no usable value.
bool read (const juce::String& text, juce::String& name, PresetValues& values);

// Reads a preset file: a regular file of at most maxFileBytes, then as read above.
bool readFile (const juce::File& file, juce::String& name, PresetValues& values);
} // namespace presetfile

} // namespace reso
