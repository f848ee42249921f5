/*
 * Pins down the value-entry text rules through table-driven cases. parseTypedNumber reads a signed
 * number with an optional multiplier or unit word. parseEntryText converts that number into a
 * parameter's range and unit, then clamps, snaps or refuses it. initialEntryText formats the text
 * shown when an entry opens, and shortNumber trims decimals. Each parameterized suite pairs a case
 * struct with a PrintTo overload, so a failing case is reported by its text. rulesFor builds the
 * EntryRules every entry case uses.
 */
#include "kit/ValueEntryParsing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tesmar::ui;

//==============================================================================
struct NumberCase
{
    // Read as UTF-8, so non-ASCII cases reach the parser as characters rather than raw bytes.
    const char* text;
    // When false, value and unit are left zero and never checked.
    bool valid;
    double value;
    UnitKind unit;
};

// GoogleTest finds this overload for the parameter, so failure messages quote the typed text
// instead of dumping the struct's bytes.
void PrintTo (const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberGrammar : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P (NumberGrammar, ReadsTheValueAndItsUnit)
{
    const auto c = GetParam();
    const auto typed = parseTypedNumber (juce::String::fromUTF8 (c.text));
    // ASSERT rather than EXPECT, so the dereferences below never run on an empty optional.
    ASSERT_EQ (typed.has_value(), c.valid);
    if (! c.valid)
        return;
    EXPECT_DOUBLE_EQ (typed->value, c.value);
    EXPECT_EQ (typed->unit, c.unit);
}

// A bare "k" scales the number ("2k" gives 2000 with no unit), but a unit word keeps the number in
// that unit ("1.5 khz" stays 1.5 kHz). A comma works as the decimal point, and space between the
// sign and the digits is tolerated. Exponents, hex, nan, inf, a doubled suffix and a sign after a
// digit are all refused.
INSTANTIATE_TEST_SUITE_P (Texts, NumberGrammar,
    ::testing::Values (NumberCase { "2k", true, 2000.0, UnitKind::none },
        NumberCase { "1.5k", true, 1500.0, UnitKind::none },
        NumberCase { "1.5 khz", true, 1.5, UnitKind::kilohertz },
        NumberCase { "1,5 kHz", true, 1.5, UnitKind::kilohertz },
        NumberCase { "1500hz", true, 1500.0, UnitKind::hertz },
        NumberCase { "-3 db", true, -3.0, UnitKind::decibels },
        NumberCase { "  - 6\tdB \r\n", true, -6.0, UnitKind::decibels },
        NumberCase { "40 ms", true, 40.0, UnitKind::milliseconds },
        NumberCase { "2 S", true, 2.0, UnitKind::seconds },
        NumberCase { "50%", true, 50.0, UnitKind::percent },
        NumberCase { "+7st", true, 7.0, UnitKind::semitones },
        NumberCase { "200 ct", true, 200.0, UnitKind::cents },
        NumberCase { "-.5", true, -0.5, UnitKind::none },
        NumberCase { "5.", true, 5.0, UnitKind::none },
        NumberCase { "", false }, NumberCase { "-", false }, NumberCase { ".", false },
        NumberCase { "k", false }, NumberCase { "dB", false }, NumberCase { "1.2.3", false },
        NumberCase { "+-3", false }, NumberCase { "3-", false }, NumberCase { "1-2", false },
        NumberCase { "1e3", false }, NumberCase { "nan", false }, NumberCase { "inf", false },
        NumberCase { "2kk", false }, NumberCase { "10 mss", false }, NumberCase { "k2", false },
        NumberCase { "\xd9\xa1\xd9\xa2", false }, // Arabic-Indic digits are not ours
        NumberCase { "0x10", false }));

TEST (NumberGrammar, AValueTooLargeToBeFiniteIsRefused)
{
    // 401 digits overflow a double, so the result is not finite and is refused.
    const auto huge = "1" + juce::String::repeatedString ("0", 400);
    EXPECT_FALSE (parseTypedNumber (huge).has_value());
    // 307 nines is about 1e307, which is still finite, but the k multiplies it past the double
    // maximum, so the text is refused after scaling.
    EXPECT_FALSE (parseTypedNumber ("9" + juce::String::repeatedString ("9", 306) + "k").has_value());
    EXPECT_TRUE (parseTypedNumber ("1" + juce::String::repeatedString ("0", 300)).has_value()); // large, finite
}

TEST (UnitKinds, EntryUnitWordsAndTheirCanonicalTexts)
{
    // Unit words are trimmed and matched without case, and several spellings map to one kind.
    EXPECT_EQ (unitKindOf (" dB "), UnitKind::decibels);
    EXPECT_EQ (unitKindOf ("sec"), UnitKind::seconds);
    EXPECT_EQ (unitKindOf ("Seconds"), UnitKind::seconds);
    EXPECT_EQ (unitKindOf ("kHz"), UnitKind::kilohertz);
    EXPECT_EQ (unitKindOf ("semi"), UnitKind::semitones);
    EXPECT_EQ (unitKindOf ("cents"), UnitKind::cents);
    // A word with no known kind, or no word, gives none.
    EXPECT_EQ (unitKindOf ("Q"), UnitKind::none);
    EXPECT_EQ (unitKindOf (""), UnitKind::none);
    // For a known kind the passed text is ignored; for none it is returned as it came.
    EXPECT_EQ (canonicalUnitText (UnitKind::kilohertz, "x"), "kHz");
    EXPECT_EQ (canonicalUnitText (UnitKind::none, "Q"), "Q");
}

//==============================================================================
EntryRules rulesFor (float start, float end, const char* unit, float interval = 0.0f, float skew = 1.0f)
{
    EntryRules rules;
    rules.range = juce::NormalisableRange<float> (start, end, interval, skew);
    rules.unitText = unit;
    // The kind is derived from the unit word, so the two always agree; "Q" keeps its text but has
    // kind none.
    rules.kind = unitKindOf (unit);
    return rules;
}

struct EntryCase
{
    const char* what;
    EntryRules rules;
    const char* text;
    bool accepted;
    float value;
};

void PrintTo (const EntryCase& c, std::ostream* os) { *os << c.what << ": \"" << c.text << '"'; }

class EntryParse : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P (EntryParse, ConvertsClampsOrRefuses)
{
    const auto& c = GetParam();
    const auto value = parseEntryText (c.text, c.rules);
    ASSERT_EQ (value.has_value(), c.accepted);
    if (c.accepted)
    {
        // The tolerance absorbs float error in conversions such as 2500 Hz to 2.5 kHz.
        EXPECT_NEAR (*value, c.value, 1.0e-4f);
    }
}

EntryRules lowProtectRules()
{
    auto rules = rulesFor (40.0f, 250.0f, "Hz");
    // Maps "off" to the range start and returns nullopt for anything else, which the cases show
    // falls through to the normal parser.
    rules.custom = [] (const juce::String& t) -> std::optional<float> {
        if (t.trim().equalsIgnoreCase ("off"))
            return 40.0f;
        return std::nullopt;
    };
    return rules;
}

EntryRules choiceRules (juce::StringArray choices)
{
    // max keeps a one-choice list from giving an empty 0..0 range; {"ONLY"} gets 0..1 with
    // interval 1.
    auto rules = rulesFor (0.0f, (float) std::max (choices.size() - 1, 1), "", 1.0f);
    rules.choices = std::move (choices);
    return rules;
}

EntryRules brokenCustom()
{
    auto rules = rulesFor (40.0f, 250.0f, "Hz");
    // Always NaN; the matching case expects 40, meaning the result is treated as 0 and clamped to
    // the 40 Hz bottom.
    rules.custom = [] (const juce::String&) -> std::optional<float> { return std::nanf (""); };
    return rules;
}

// Units convert within a family (s and ms, ct and st, Hz and kHz) and are refused across families
// (ms or dB for Hz). Percent maps by range: "50%" gives 0.5 for 0..1 but 50 for 0..100. Rules
// without a unit take any unit's number as it stands ("40 ms" gives 40). An interval of 0.5 snaps
// 3.3 to 3.5. "1 s" on the skewed 40..1000 ms range lands on the end at 1000.
INSTANTIATE_TEST_SUITE_P (Entries, EntryParse,
    ::testing::Values (EntryCase { "Hz", rulesFor (20, 20000, "Hz"), "1,5 kHz", true, 1500 },
        EntryCase { "Hz", rulesFor (20, 20000, "Hz"), "1.5k", true, 1500 },
        EntryCase { "Hz", rulesFor (20, 20000, "Hz"), "1500hz", true, 1500 },
        EntryCase { "Hz", rulesFor (20, 20000, "Hz"), "2k", true, 2000 },
        EntryCase { "Hz clamps low", rulesFor (20, 20000, "Hz"), "2", true, 20 },
        EntryCase { "Hz clamps high", rulesFor (20, 20000, "Hz"), "99 khz", true, 20000 },
        EntryCase { "ms in Hz", rulesFor (20, 20000, "Hz"), "40 ms", false, 0 },
        EntryCase { "dB in Hz", rulesFor (20, 20000, "Hz"), "-3 dB", false, 0 },
        EntryCase { "kHz bare", rulesFor (0, 20, "kHz"), "2.5", true, 2.5f },
        EntryCase { "kHz from Hz", rulesFor (0, 20, "kHz"), "2500 hz", true, 2.5f },
        EntryCase { "percent of one", rulesFor (0, 1, "%"), "50%", true, 0.5f },
        EntryCase { "percent of one, bare", rulesFor (0, 1, "%"), "50", true, 0.5f },
        EntryCase { "percent of one, over", rulesFor (0, 1, "%"), "150 %", true, 1 },
        EntryCase { "percent of 100", rulesFor (0, 100, "%"), "50%", true, 50 },
        EntryCase { "no unit takes %", rulesFor (0, 1, ""), "50%", true, 0.5f },
        EntryCase { "no unit takes any", rulesFor (0, 1000, ""), "40 ms", true, 40 },
        EntryCase { "no unit, bare", rulesFor (0, 1, ""), "0.25", true, 0.25f },
        EntryCase { "s into ms", rulesFor (0, 5000, "ms"), "2 s", true, 2000 },
        EntryCase { "ms into s", rulesFor (0, 10, "s"), "500 ms", true, 0.5f },
        EntryCase { "ms in ms", rulesFor (5, 200, "ms"), "40ms", true, 40 },
        EntryCase { "ct into st", rulesFor (-24, 24, "st"), "200 ct", true, 2 },
        EntryCase { "st into ct", rulesFor (-100, 1200, "cents"), "1 st", true, 100 },
        EntryCase { "dB with spaces", rulesFor (-12, 12, "dB"), " -6 dB ", true, -6 },
        EntryCase { "dB", rulesFor (-12, 12, "dB"), "-3 db", true, -3 },
        EntryCase { "dB clamps", rulesFor (-12, 12, "dB"), "+20", true, 12 },
        EntryCase { "% in dB", rulesFor (-12, 12, "dB"), "3 %", false, 0 },
        EntryCase { "junk", rulesFor (-12, 12, "dB"), "loud", false, 0 },
        EntryCase { "second point", rulesFor (-12, 12, "dB"), "1.2.3", false, 0 },
        EntryCase { "own word unit", rulesFor (0.3f, 8, "Q"), "2.5 q", true, 2.5f },
        EntryCase { "snaps to the interval", rulesFor (0, 10, "", 0.5f), "3.3", true, 3.5f },
        EntryCase { "custom off", lowProtectRules(), " OFF ", true, 40 },
        EntryCase { "custom falls through", lowProtectRules(), "120", true, 120 },
        EntryCase { "custom falls through, kHz", lowProtectRules(), "0.12 kHz", true, 120 },
        EntryCase { "custom, junk", lowProtectRules(), "of", false, 0 },
        EntryCase { "custom not finite counts as 0", brokenCustom(), "7", true, 40 },
        EntryCase { "choice", choiceRules ({ "SOFT", "HARD" }), "hard", true, 1 },
        EntryCase { "choice by number", choiceRules ({ "SOFT", "HARD" }), "1", true, 1 },
        EntryCase { "not a choice", choiceRules ({ "SOFT", "HARD" }), "medium", false, 0 },
        EntryCase { "a single choice", choiceRules ({ "ONLY" }), "only", true, 0 },
        EntryCase { "skewed range", rulesFor (40, 1000, "ms", 0, 0.38685f), "1 s", true, 1000 }));

//==============================================================================
struct OpeningCase
{
    const char* what;
    EntryRules rules;
    const char* text;
    // When false, the text is returned unchanged, as the "not asked for" case shows.
    bool canonical;
    const char* shown;
};

void PrintTo (const OpeningCase& c, std::ostream* os) { *os << c.what; }

class EntryOpening : public ::testing::TestWithParam<OpeningCase>
{
};

TEST_P (EntryOpening, ShowsTheValueWithItsUnit)
{
    const auto& c = GetParam();
    EXPECT_EQ (initialEntryText (c.text, c.rules, c.canonical), juce::String (c.shown));
}

// With the canonical flag set, "0.50" on a 0..1 percent range shows as "50%" and "-0.0" shows as
// "0 dB". A number not written as the interval writes it ("-3" for a 0.1 step) is left alone. On a
// continuous range "5.0" is kept, but seven decimals are shortened ("5.2500000" becomes "5.25 s").
// Text that already carries a unit, or is a word, stays as it is.
INSTANTIATE_TEST_SUITE_P (Texts, EntryOpening,
    ::testing::Values (OpeningCase { "percent of one", rulesFor (0, 1, "%", 0.01f), "0.50", true, "50%" },
        OpeningCase { "decibels", rulesFor (-12, 12, "dB", 0.1f), "-3.0", true, "-3 dB" },
        OpeningCase { "minus zero", rulesFor (-12, 12, "dB", 0.1f), "-0.0", true, "0 dB" },
        OpeningCase { "whole interval", rulesFor (0, 500, "ms", 1), "40", true, "40 ms" },
        OpeningCase { "three decimals", rulesFor (0, 1, "", 0.0001f), "0.1236", true, "0.124" },
        OpeningCase { "own unit word", rulesFor (0, 10, "Q", 0.5f), "2.5", true, "2.5 Q" },
        OpeningCase { "not as the interval writes it", rulesFor (-12, 12, "dB", 0.1f), "-3", true, "-3" },
        OpeningCase { "continuous range", rulesFor (0, 10, ""), "5.0", true, "5.0" },
        OpeningCase { "seven decimals of a continuous range", rulesFor (0, 10, "s"), "5.2500000", true,
            "5.25 s" },
        OpeningCase { "has a unit already", rulesFor (5, 200, "ms", 1), "40 ms", true, "40 ms" },
        OpeningCase { "a word", rulesFor (40, 250, "Hz", 1), "OFF", true, "OFF" },
        OpeningCase { "empty", rulesFor (0, 1, "%", 0.01f), "", true, "" },
        OpeningCase { "not asked for", rulesFor (0, 1, "%", 0.01f), "0.50", false, "0.50" }));

TEST (ShortNumber, ThreeDecimalsAtMost)
{
    // At most three decimals and no trailing zeros; -0.0004 rounds to 0 and loses its minus sign.
    EXPECT_EQ (shortNumber (2.0), "2");
    EXPECT_EQ (shortNumber (2.5), "2.5");
    EXPECT_EQ (shortNumber (-0.0004), "0");
    EXPECT_EQ (shortNumber (1234.5678), "1234.568");
}

} // namespace
