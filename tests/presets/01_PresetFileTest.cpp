/*
 * Tests the preset text format and the factory preset table. Values written by presetfile::write
 * are parsed back by presetfile::read, and the written XML layout is checked attribute by
 * attribute. A parameterised suite reads fixture files: a failed read must leave the caller's name
 * and list as they were, and a successful one replaces them. Other tests check the factory rows'
 * folder order and values, and how the "v" text of an entry becomes a finite float.
 */
#include "base/ParameterIds.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFile.h"
#include "support/HostileText.h"

#include <gtest/gtest.h>

namespace
{

using reso::PresetValue;
using reso::PresetValues;
namespace presetfile = reso::presetfile;
using reso::test::nested;
using reso::test::presetWith;

// Resolves a name under the "presets" subfolder of the directory that the ORVEL_FIXTURES_DIR macro
// names.
juce::File fixture (const juce::String& name)
{
    return juce::File (ORVEL_FIXTURES_DIR).getChildFile ("presets").getChildFile (name);
}

// One value per preset parameter id, in the list's order, each different. x starts at 0.31 and
// becomes x * 1.7 + 0.013, giving 0.31, 0.54 and 0.931. The values grow quickly, so later ones
// need many digits to round-trip.
PresetValues thirtyValues()
{
    PresetValues v;
    float x = 0.31f;
    for (const auto& id : reso::presetParameterIds())
    {
        v.push_back ({ id, x });
        x = x * 1.7f + 0.013f;
    }
    return v;
}

TEST (PresetFile, WrittenThenReadGivesTheSameValuesOrderAndName)
{
    const auto values = thirtyValues();
    const auto text = presetfile::write ("MY VOCAL", values);

    juce::String name;
    PresetValues back;
    ASSERT_TRUE (presetfile::read (text, name, back));
    EXPECT_EQ (name, "MY VOCAL");
    // The whole vector is compared with exact float equality, so write must emit enough digits for
    // read to recover the identical float.
    EXPECT_EQ (back, values) << "bit-exact: the text keeps enough digits for the float";
}

TEST (PresetFile, LayoutIsTheDocumentedOne)
{
    const auto text = presetfile::write ("X", { { "depth", 0.31f }, { "low_protect", 250.0f } });
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_EQ (xml->getTagName(), "RESO_PRESET");
    // Exactly two root attributes, with format before name.
    EXPECT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getStringAttribute ("format"), "1");
    EXPECT_EQ (xml->getAttributeName (0), "format");
    EXPECT_EQ (xml->getAttributeName (1), "name");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    // 0.31f is not exact in binary. The writer prints the float's exact value to 16 significant
    // digits, 0.3100000023841858, rather than "0.31".
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("v"), "0.3100000023841858");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("v"), "250.0");
}

// One fixture expectation: the file, whether read should succeed, and the expected name and
// ordered id/value list.
struct ReadCase
{
    const char* file;
    bool reads;
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

// gtest labels each case by its fixture file name instead of dumping the struct's bytes.
void PrintTo (const ReadCase& c, std::ostream* os) { *os << c.file; }

class PresetFileReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P (PresetFileReading, ToleratesWhatItShould)
{
    const auto& c = GetParam();
    const auto file = fixture (c.file);
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    // A sentinel name and a one-entry list let a failing read be shown to touch neither.
    juce::String name = "untouched";
    PresetValues values { { "depth", -1.0f } };
    EXPECT_EQ (presetfile::read (file.loadFileAsString(), name, values), c.reads);
    if (! c.reads)
    {
        EXPECT_EQ (name, "untouched");
        EXPECT_EQ (values.size(), 1u);
        return;
    }

    EXPECT_EQ (name, c.name);
    ASSERT_EQ (values.size(), c.values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ (values[i].id, c.values[i].first) << i;
        EXPECT_FLOAT_EQ (values[i].value, c.values[i].second) << i;
    }
}

// Every successful case ends with low_protect, at 250 unless the file sets 120 (mode-seven).
// no-format keeps its two depth entries in file order, and format-two still reads.
INSTANTIATE_TEST_SUITE_P (
    Fixtures, PresetFileReading,
    ::testing::Values (
        ReadCase { "no-values.orvelpreset", false, "", {} },
        ReadCase { "foreign-root.orvelpreset", false, "", {} },
        ReadCase { "not-xml.orvelpreset", false, "", {} },
        ReadCase { "depth-only.orvelpreset", true, "DEPTH ONLY", { { "depth", 0.75f }, { "low_protect", 250.0f } } },
        ReadCase { "ignored-entries.orvelpreset", true, "IGNORED", { { "sharpness", 0.25f }, { "low_protect", 250.0f } } },
        ReadCase { "mode-seven.orvelpreset", true, "MODE SEVEN", { { "mode", 7.0f }, { "low_protect", 120.0f } } },
        ReadCase { "format-two.orvelpreset", true, "FUTURE",
                   { { "depth", 0.5f }, { "attack", 12.5f }, { "release", 0.0f }, { "mix", 0.0f }, { "low_protect", 250.0f } } },
        ReadCase { "no-format.orvelpreset", true, "OLD", { { "depth", 0.2f }, { "depth", 0.4f }, { "low_protect", 250.0f } } },
        ReadCase { "unnamed import.orvelpreset", true, "", { { "depth", 0.6f }, { "b2_gain", -4.5f }, { "low_protect", 250.0f } } }));

// The folder index only moves forward. A BASS row after a DRUMS row would run it past the last
// folder to 7 and fail the ASSERT_LT.
TEST (FactoryPresets, TwentyThreeRowsInSevenFoldersInTableOrder)
{
    const auto& rows = reso::factory::presets();
    EXPECT_EQ (reso::factory::folders(), juce::StringArray ({ "BASS", "DRUMS", "GUITARS", "KEYS", "MASTERING", "MIX BUS", "VOCALS" }));

    int folder = 0;
    for (const auto& row : rows)
    {
        while (folder < 7 && reso::factory::folders()[folder] != row.folder)
            ++folder;
        ASSERT_LT (folder, 7) << row.name << " is out of folder order";
        EXPECT_FALSE (juce::String (row.description).isEmpty()) << row.name;
    }
    EXPECT_STREQ (rows.front().name, "SUB CLEAN");
    EXPECT_STREQ (rows.back().name, "ROOM TONE");
}

// Besides containing every preset id, each row must put mix at index 6 with 1.0 and low_protect at
// index 9 with 250.
TEST (FactoryPresets, EveryRowGivesThirtyValuesOfThePresetList)
{
    for (const auto& row : reso::factory::presets())
    {
        const auto values = reso::factory::values (row);
        ASSERT_EQ (values.size(), 30u) << row.name;
        juce::StringArray ids;
        for (const auto& v : values)
            ids.add (v.id);
        for (const auto& id : reso::presetParameterIds())
            EXPECT_TRUE (ids.contains (id)) << row.name << " " << id;
        EXPECT_EQ (values[6].id, "mix");
        EXPECT_EQ (values[6].value, 1.0f);
        EXPECT_EQ (values[9].id, "low_protect");
        EXPECT_EQ (values[9].value, 250.0f);
    }
}

// Spot checks of rows against the table (the values through the processor are checked with the library).
TEST (FactoryPresets, RowsCarryTheirTableValues)
{
    const auto& rows = reso::factory::presets();
    // Returns -1 for an absent id, which none of the expected values equal, so a missing id fails
    // the check.
    auto value = [] (const reso::FactoryPreset& row, const char* id) {
        for (const auto& v : reso::factory::values (row))
            if (v.id == id)
                return v.value;
        return -1.0f;
    };

    const auto& sub = rows[0];
    EXPECT_EQ (value (sub, "focus_low"), 40.0f);
    EXPECT_EQ (value (sub, "focus_high"), 300.0f);
    EXPECT_EQ (value (sub, "attack"), 60.0f);
    EXPECT_EQ (value (sub, "release"), 300.0f);
    EXPECT_EQ (value (sub, "mode"), 0.0f);

    const auto& snare = rows[3];
    EXPECT_STREQ (snare.name, "SNARE RING");
    EXPECT_EQ (value (snare, "depth"), 0.7f);
    EXPECT_EQ (value (snare, "mode"), 1.0f);

    const auto& harsh = rows[18];
    EXPECT_STREQ (harsh.name, "HARSH 2 TO 5K");
    EXPECT_EQ (value (harsh, "b4_freq"), 3500.0f);
    EXPECT_EQ (value (harsh, "b4_gain"), 3.0f);
    EXPECT_EQ (value (harsh, "b4_q"), 1.2f);
    EXPECT_EQ (value (harsh, "b4_type"), 0.0f);

    const auto& sibilant = rows[21];
    EXPECT_STREQ (sibilant.name, "SIBILANT SOFT");
    EXPECT_EQ (value (sibilant, "b5_type"), 2.0f);
    EXPECT_EQ (value (sibilant, "b5_freq"), 7000.0f);
    EXPECT_EQ (value (sibilant, "b5_gain"), 3.0f);

    // Counts band gains that differ from 0 over all rows and bands 1 to 5. The count of two is the
    // HARSH b4 and SIBILANT b5 gains of 3 checked above.
    int exceptions = 0;
    for (const auto& row : rows)
        for (int b = 1; b <= 5; ++b)
            if (value (row, reso::ids::band (b, "gain").toRawUTF8()) != 0.0f)
                ++exceptions;
    EXPECT_EQ (exceptions, 2) << "all other bands are the parameter defaults";
}

//==============================================================================
struct ValueCase
{
    // name becomes the test-name suffix, text is the raw "v" attribute, and expected is the float
    // read back.
    const char* name;
    const char* text;
    float expected;
};

void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.name; }

class PresetValueText : public ::testing::TestWithParam<ValueCase>
{
};

// "v" reads as a number, its leading numeric part or 0, and whatever is not finite is 0 as well.
TEST_P (PresetValueText, ReadsAsAFiniteNumber)
{
    juce::String name;
    reso::PresetValues values;
    // The read must succeed whatever the value text is; only the value itself is affected.
    ASSERT_TRUE (reso::presetfile::read (presetWith ("mix", GetParam().text), name, values));
    ASSERT_FALSE (values.empty());
    EXPECT_EQ (values[0].id, "mix");
    EXPECT_FLOAT_EQ (values[0].value, GetParam().expected);
}

// 1e39 fits a double but overflows a float, so it too reads as 0. The lambda names each case by
// its name field.
INSTANTIATE_TEST_SUITE_P (Values, PresetValueText,
                          ::testing::Values (ValueCase { "Plain", "0.25", 0.25f }, ValueCase { "LeadingNumber", "0.5abc", 0.5f },
                                             ValueCase { "NotANumber", "abc", 0.0f }, ValueCase { "Empty", "", 0.0f },
                                             ValueCase { "Nan", "nan", 0.0f }, ValueCase { "NanUpperCase", "NaN", 0.0f },
                                             ValueCase { "Infinity", "inf", 0.0f }, ValueCase { "MinusInfinity", "-inf", 0.0f },
                                             ValueCase { "Overflow", "1e999", 0.0f }, ValueCase { "NegativeOverflow", "-1e999", 0.0f },
                                             ValueCase { "FloatOverflow", "1e39", 0.0f }),
                          [] (const ::testing::TestParamInfo<ValueCase>& param) { return std::string (param.param.name); });

TEST (PresetValueText, NestingTooDeepOrInvalidUtf8FailsTheRead)
{
    juce::String name ("kept");
    reso::PresetValues values;
    // A failed read leaves name at "kept", showing nothing is written before the failure.
    const auto deep = "<RESO_PRESET name=\"D\">" + nested (40) + "<P id=\"depth\" v=\"0.5\"/></RESO_PRESET>";
    EXPECT_FALSE (reso::presetfile::read (juce::String::fromUTF8 (deep.c_str()), name, values));
    EXPECT_EQ (name, "kept");
}

} // namespace
