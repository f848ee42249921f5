/*
 * Turns text typed into a value box into a value in the entry's range, and makes the text the box
 * opens with. parseEntryText tries a custom parser, then the parameter's choice names, then a
 * number with an optional unit suffix, converting between related units and clamping to the range.
 * initialEntryText rewrites a bare number written exactly at the range's precision with the
 * entry's canonical unit. Decimal commas are read as points, and numbers are formatted with
 * snprintf, after which any comma a host locale produced is turned back into a point.
 */
#include "kit/ValueEntryParsing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tesmar::ui
{

namespace
{
struct Suffix
{
    const char* text;
    UnitKind kind;
};

// tested in this order: the longer word first where one ends another
constexpr Suffix suffixes[] = { { "khz", UnitKind::kilohertz }, { "hz", UnitKind::hertz },
    { "ms", UnitKind::milliseconds }, { "st", UnitKind::semitones }, { "ct", UnitKind::cents },
    { "db", UnitKind::decibels }, { "%", UnitKind::percent }, { "s", UnitKind::seconds } };

// The typed value in the entry's units, or nothing when the typed unit does not fit the entry.
std::optional<double> convertUnits (double value, UnitKind typed, UnitKind entry, float rangeEnd)
{
    // A percent entry whose range ends at 1 or below holds fractions: "50%" on 0..1 gives 0.5,
    // while on 0..100 it stays 50.
    const bool percentOfOne = rangeEnd <= 1.0f;
    // A bare number is taken in the entry's units, except on a percent-of-one entry, where "50"
    // gives 0.5.
    if (typed == UnitKind::none)
        return entry == UnitKind::percent && percentOfOne ? value / 100.0 : value;
    // An entry with no unit kind accepts any typed unit as it stands, apart from the percent
    // scaling.
    if (entry == UnitKind::none)
        return typed == UnitKind::percent && percentOfOne ? value / 100.0 : value;

    // Otherwise only the same unit or its scaled partner fits: "2 s" on a ms entry gives 2000, and
    // "3 dB" on a Hz entry gives nothing.
    switch (typed)
    {
        case UnitKind::percent:
            if (entry == UnitKind::percent)
                return percentOfOne ? value / 100.0 : value;
            break;
        case UnitKind::decibels:
            if (entry == UnitKind::decibels)
                return value;
            break;
        case UnitKind::milliseconds:
            if (entry == UnitKind::milliseconds)
                return value;
            if (entry == UnitKind::seconds)
                return value / 1000.0;
            break;
        case UnitKind::seconds:
            if (entry == UnitKind::seconds)
                return value;
            if (entry == UnitKind::milliseconds)
                return value * 1000.0;
            break;
        case UnitKind::hertz:
            if (entry == UnitKind::hertz)
                return value;
            if (entry == UnitKind::kilohertz)
                return value / 1000.0;
            break;
        case UnitKind::kilohertz:
            if (entry == UnitKind::kilohertz)
                return value;
            if (entry == UnitKind::hertz)
                return value * 1000.0;
            break;
        case UnitKind::semitones:
            if (entry == UnitKind::semitones)
                return value;
            if (entry == UnitKind::cents)
                return value * 100.0;
            break;
        case UnitKind::cents:
            if (entry == UnitKind::cents)
                return value;
            if (entry == UnitKind::semitones)
                return value / 100.0;
            break;
        case UnitKind::derive:
        case UnitKind::none:
            break;
    }
    return std::nullopt;
}

// Decimals of the range's interval: 7 for a continuous range, 0 for a whole-number interval.
int intervalDecimals (float interval)
{
    if (interval == 0.0f)
        return 7;
    if (std::floor (interval) == interval)
        return 0;
    // E.g. 0.25 prints as "0.2500000", which trims to "0.25", giving 2 decimals.
    char buffer[64];
    std::snprintf (buffer, sizeof buffer, "%.7f", (double) interval);
    juce::String text = juce::String (buffer).replaceCharacter (',', '.');
    text = text.trimCharactersAtEnd ("0");
    const int point = text.indexOfChar ('.');
    return point < 0 ? 0 : text.length() - point - 1;
}

juce::String fixed (double value, int decimals)
{
    char buffer[512];
    std::snprintf (buffer, sizeof buffer, "%.*f", decimals, value);
    return juce::String (buffer).replaceCharacter (',', '.'); // whatever locale the host set
}
} // namespace

//==============================================================================
std::optional<TypedNumber> parseTypedNumber (const juce::String& text)
{
    // Case, decimal commas and all whitespace are normalised first: " 1,5 kHz " becomes "1.5khz".
    auto s = text.toLowerCase().replaceCharacter (',', '.').removeCharacters (" \t\r\n");

    TypedNumber result;
    double multiplier = 1.0;
    bool suffixFound = false;
    // The first matching suffix wins in table order, so "khz" is taken before "hz" and "ms" before
    // "s".
    for (const auto& suffix : suffixes)
        if (s.endsWith (suffix.text))
        {
            result.unit = suffix.kind;
            s = s.dropLastCharacters ((int) std::strlen (suffix.text));
            suffixFound = true;
            break;
        }
    // A trailing k with no unit scales by 1000: "2k" gives 2000 with no unit.
    if (! suffixFound && s.endsWithChar ('k'))
    {
        s = s.dropLastCharacters (1);
        multiplier = 1000.0;
    }

    // What remains may hold only digits, signs and points, with a sign only in front, at least one
    // digit and at most one point, so "-.5" passes but "1-2", "1.2.3" and "." fail.
    if (s.isEmpty() || ! s.containsOnly ("+-0123456789."))
        return std::nullopt;
    for (int i = 1; i < s.length(); ++i)
        if (s[i] == '+' || s[i] == '-')
            return std::nullopt;
    if (! s.containsAnyOf ("0123456789") || s.indexOfChar ('.') != s.lastIndexOfChar ('.'))
        return std::nullopt;

    result.value = s.getDoubleValue() * multiplier;
    // A product that is not finite is refused.
    if (! std::isfinite (result.value))
        return std::nullopt;
    return result;
}

UnitKind unitKindOf (const juce::String& unitText)
{
    // Unit text is matched trimmed and without regard to case, including a few spelled-out forms;
    // anything else, empty included, has no kind.
    const auto u = unitText.trim().toLowerCase();
    if (u == "%")
        return UnitKind::percent;
    if (u == "db")
        return UnitKind::decibels;
    if (u == "ms")
        return UnitKind::milliseconds;
    if (u == "s" || u == "sec" || u == "seconds")
        return UnitKind::seconds;
    if (u == "hz")
        return UnitKind::hertz;
    if (u == "khz")
        return UnitKind::kilohertz;
    if (u == "st" || u == "semi" || u == "semitones")
        return UnitKind::semitones;
    if (u == "ct" || u == "cent" || u == "cents")
        return UnitKind::cents;
    return UnitKind::none;
}

juce::String canonicalUnitText (UnitKind kind, const juce::String& entryUnit)
{
    switch (kind)
    {
        case UnitKind::percent: return "%";
        case UnitKind::decibels: return "dB";
        case UnitKind::milliseconds: return "ms";
        case UnitKind::seconds: return "s";
        case UnitKind::hertz: return "Hz";
        case UnitKind::kilohertz: return "kHz";
        case UnitKind::semitones: return "st";
        case UnitKind::cents: return "ct";
        case UnitKind::derive:
        case UnitKind::none: break;
    }
    // Kinds with no spelling of their own fall back to the entry's own unit text.
    return entryUnit;
}

juce::String shortNumber (double value)
{
    // Uses at most three decimals, with trailing zeros and a bare point removed: 2.500 gives "2.5"
    // and 3.000 gives "3", and a negative value that rounds to zero prints "0" rather than "-0".
    auto text = fixed (value, 3);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

float clampToRange (const juce::NormalisableRange<float>& range, double value)
{
    if (! std::isfinite (value))
        value = 0.0;
    // The bounds are ordered first so a reversed range still clamps; the range then snaps the
    // value to its interval, and a non-finite snap falls back to the range's start.
    const double lo = std::min (range.start, range.end), hi = std::max (range.start, range.end);
    const float snapped = range.snapToLegalValue ((float) juce::jlimit (lo, hi, value));
    return std::isfinite (snapped) ? snapped : range.start;
}

std::optional<float> parseEntryText (const juce::String& text, const EntryRules& rules)
{
    auto t = text.trim();
    // An entry whose kind is none strips its own unit text here, e.g. "voices" from "4 voices";
    // known units are read by the number parser.
    if (rules.kind == UnitKind::none && rules.unitText.isNotEmpty() && t.endsWithIgnoreCase (rules.unitText))
        t = t.dropLastCharacters (rules.unitText.length()).trim();

    // The custom parser sees the trimmed text first; its value is clamped like any other, and a
    // refusal falls through to the next step.
    if (rules.custom)
        if (const auto v = rules.custom (t))
            return clampToRange (rules.range, *v);

    // A choice name maps to its evenly spaced step: the second of 3 choices is 0.5 normalised,
    // which is then converted into the range.
    if (const int n = rules.choices.size(); n > 0)
        for (int i = 0; i < n; ++i)
            if (rules.choices[i].equalsIgnoreCase (t))
                return clampToRange (rules.range,
                    rules.range.convertFrom0to1 (n > 1 ? (float) i / (float) (n - 1) : 0.0f));

    const auto typed = parseTypedNumber (t);
    if (! typed)
        return std::nullopt;
    // The range's end decides whether percent values are scaled as fractions.
    const auto value = convertUnits (typed->value, typed->unit, rules.kind, rules.range.end);
    if (! value)
        return std::nullopt;
    return clampToRange (rules.range, *value);
}

juce::String initialEntryText (const juce::String& text, const EntryRules& rules, bool canonical)
{
    // Only text made of digits, minus signs and points is rewritten; text with letters or a unit
    // stays as the parameter wrote it.
    if (! canonical || text.isEmpty() || ! text.containsOnly ("-0123456789."))
        return text;
    const auto typed = parseTypedNumber (text);
    if (! typed)
        return text;

    const double v = typed->value;
    const float interval = rules.range.interval;
    // The text counts as a raw number only if it reads back exactly, either as the value fixed at
    // the interval's decimals or, for whole intervals of 1 or more, as the rounded integer; with
    // interval 0.01, "0.5" fails against "0.50" and is kept.
    const bool written = text == fixed (v, intervalDecimals (interval))
                      || (interval >= 1.0f && std::floor (interval) == interval && std::abs (v) < 1.0e15
                          && text == juce::String ((juce::int64) std::llround (v)));
    if (! written)
        return text;

    if (rules.kind == UnitKind::percent && rules.range.end <= 1.0f)
        return shortNumber (v * 100.0) + "%";
    const auto unit = canonicalUnitText (rules.kind, rules.unitText);
    // E.g. "1200" on a Hz entry with interval 1 opens as "1200 Hz"; with no unit, only the short
    // number is shown.
    return unit.isEmpty() ? shortNumber (v) : shortNumber (v) + " " + unit;
}

} // namespace tesmar::ui
