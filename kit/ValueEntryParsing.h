#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace tesmar::ui
{

// The units a typed number may carry. An entry's own unit decides which typed units it takes and how it
// converts them (ms and s, Hz and kHz, st and ct, percent of a 0..1 range).
enum class UnitKind
{
    derive = 0, // an option: take the kind from the entry's unit text
    none = 1,
    percent = 2,
    decibels = 3,
    milliseconds = 4,
    seconds = 5,
    hertz = 6,
    kilohertz = 7,
    semitones = 8,
    cents = 9
};

// A number as typed, with the unit it was typed in.
struct TypedNumber
{
    double value = 0.0;
    UnitKind unit = UnitKind::none;
};

// The number grammar shared by every typed entry: case, spaces, tabs and line breaks are ignored and a comma
// is a decimal point; one unit suffix (khz, hz, ms, st, ct, db, %, s) or, without one, a trailing k for
// thousands; a single leading sign; digits with at most one point. Nothing for anything else, and nothing
// when the value is not finite.
std::optional<TypedNumber> parseTypedNumber (const juce::String& text);

// The kind an entry's unit text stands for ("dB", "ms", "sec", "kHz", "cents"...); anything unknown is none.
UnitKind unitKindOf (const juce::String& unitText);

// How a unit is written after a number; for none, the entry's own unit text.
juce::String canonicalUnitText (UnitKind kind, const juce::String& entryUnit);

// A number with up to three decimals, trailing zeros and a trailing point removed, "-0" as "0".
juce::String shortNumber (double value);

// A value clamped into the range and snapped to its legal values; a value that is not finite counts as 0.
float clampToRange (const juce::NormalisableRange<float>& range, double value);

// Text to value, in an entry's typed units; nothing when the text is refused.
using EntryTextParser = std::function<std::optional<float> (const juce::String&)>;

// What an open entry reads typed text against.
struct EntryRules
{
    juce::NormalisableRange<float> range { 0.0f, 1.0f };
    UnitKind kind = UnitKind::none;
    juce::String unitText;
    // The value texts of a choice parameter, matched whole and ignoring case; empty for others.
    juce::StringArray choices;
    // Tried first; when it gives nothing, the text goes through the choices and the number grammar.
    EntryTextParser custom;
};

// The typed text as a value of the entry's range (clamped and snapped), or nothing when the text is not a
// value for this entry: unparseable, or in a unit that does not fit it (ms typed into a Hz entry).
std::optional<float> parseEntryText (const juce::String& text, const EntryRules& rules);

// What the box shows when it opens. With canonical set, a bare number written exactly as the range's
// interval would write it gains the entry's unit ("0.5" of a 0..1 percent entry opens as "50%"); texts
// with a unit or a word in them are shown as they are.
juce::String initialEntryText (const juce::String& text, const EntryRules& rules, bool canonical);

} // namespace tesmar::ui
