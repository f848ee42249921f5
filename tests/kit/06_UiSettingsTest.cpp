/*
 * Checks that the UI settings store reads a JSON object from ui-settings.json in a given folder,
 * returns the caller's defaults when the file is absent or unusable, and writes back only when a
 * value really changes. Each test gets a fresh, uniquely named temp folder from the fixture and
 * builds a TesmarUiSettings on it. It then reads the file back through onDisk(), independent of
 * the store's own reader. Parameterised suites feed non-object contents and hostile files, each of
 * which must read as defaults. Other tests pin key order, the version key, merging between two
 * instances and silent failure when the folder cannot be made.
 */
#include "kit/TesmarUiSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace
{
using tesmar::ui::TesmarUiSettings;

// A fresh root folder per test.
class UiSettings : public ::testing::Test
{
protected:
    // The Uuid in the parent's name keeps repeated or parallel runs from sharing a folder. Root is
    // one level deeper so tests can see whether the store created it.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvel-ui-settings-" + juce::Uuid().toString())
                          .getChildFile ("ORVEL");
    juce::File file = root.getChildFile ("ui-settings.json");

    // Deletes the unique parent, not just root, so the blocker file made by
    // FolderThatCannotBeMadeFailsSilently is removed too.
    void TearDown() override { root.getParentDirectory().deleteRecursively(); }

    void writeFile (const juce::String& text)
    {
        // Root must exist before replaceWithText can create the file. A failed ASSERT only returns
        // from this helper, so the calling test carries on.
        root.createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // An unparsable file gives a void var, so later property lookups fall back to their defaults.
    juce::var onDisk() const { return juce::JSON::parse (file.loadFileAsString()); }
};

TEST_F (UiSettings, NoFileReadsDefaultsAndTheFirstChangeCreatesIt)
{
    TesmarUiSettings settings (root);
    EXPECT_FALSE (settings.getBool ("reduceMotion", false));
    EXPECT_TRUE (settings.getBool ("showHints", true));
    EXPECT_FALSE (settings.getBool ("quickstartSeen", false));
    EXPECT_EQ (settings.getInt ("uiWidth", 0), 0);
    // Reading alone must not touch the disk: not even the folder is created.
    EXPECT_FALSE (root.exists());

    settings.set ("showHints", false);
    ASSERT_TRUE (file.existsAsFile()); // the folder is created on the way
    const auto stored = onDisk();
    EXPECT_EQ (stored.getProperty ("showHints", true), juce::var (false));
    // The first write adds a version key of 1 alongside the changed key.
    EXPECT_EQ (stored.getProperty ("version", 0), juce::var (1));
    EXPECT_TRUE (file.loadFileAsString().containsChar ('\n')); // multi-line JSON
}

// Files that are not a JSON object read as no file, and the next change replaces them.
class UnusableFile : public UiSettings, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (UnusableFile, ReadsAsDefaultsAndIsReplaced)
{
    writeFile (GetParam());
    TesmarUiSettings settings (root);
    EXPECT_TRUE (settings.getBool ("showHints", true));
    EXPECT_EQ (settings.getInt ("uiWidth", 0), 0);

    settings.set ("reduceMotion", true);
    const auto stored = onDisk();
    ASSERT_NE (stored.getDynamicObject(), nullptr) << file.loadFileAsString();
    // Exactly two properties, the changed key plus version, so nothing from the unusable file
    // survives, not even the uiWidth inside the array case.
    EXPECT_EQ (stored.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ (stored.getProperty ("reduceMotion", false), juce::var (true));
}

// Each value is text, valid JSON or not, whose top level is not an object, plus the empty file.
INSTANTIATE_TEST_SUITE_P (Contents, UnusableFile,
    ::testing::Values ("", "not json at all {", "[1, 2, 3]", "[{\"uiWidth\": 1200}]", "42", "\"text\"", "null"));

// Files made to hurt read as no file too: nesting deep enough to overflow the parser's stack, bytes that are
// not UTF-8, a file far too large, a FIFO that would block a plain read, numbers too long for the parser to
// count.
struct HostileSettings
{
    const char* name;
    std::function<void (const juce::File&)> make;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo (const HostileSettings& h, std::ostream* os) { *os << h.name; }

class HostileSettingsFile : public UiSettings, public ::testing::WithParamInterface<HostileSettings>
{
};

TEST_P (HostileSettingsFile, ReadsAsDefaults)
{
    root.createDirectory();
    // The fixture's writeFile is bypassed because the Fifo case must create something other than a
    // regular file.
    GetParam().make (file);
    TesmarUiSettings settings (root);
    EXPECT_TRUE (settings.getBool ("showHints", true));
    EXPECT_EQ (settings.getInt ("uiWidth", 0), 0);
}

void writeBytes (const juce::File& f, const std::string& bytes) { ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size())); }

// Most cases pair a readable uiWidth of 1200 with one bad part, so reading 0 shows the whole file
// was dropped rather than partly used. The last argument names each generated test after the
// case's name field.
INSTANTIATE_TEST_SUITE_P (
    Files, HostileSettingsFile,
    ::testing::Values (
        HostileSettings { "DeepNesting", [] (const juce::File& f) { writeBytes (f, std::string (200000, '[') + std::string (200000, ']')); } },
        HostileSettings { "DeepInsideAnObject", [] (const juce::File& f) { writeBytes (f, "{\"uiWidth\": 1200, \"x\": " + std::string (100, '[') + std::string (100, ']') + "}"); } },
        HostileSettings { "InvalidUtf8", [] (const juce::File& f) { writeBytes (f, "{\"uiWidth\": 1200, \"showHints\": false, \"\xfb\": 1}"); } },
        HostileSettings { "TooLarge", [] (const juce::File& f) { writeBytes (f, "{\"uiWidth\": 1200, \"pad\": \"" + std::string (70000, 'x') + "\"}"); } },
        HostileSettings { "Fifo", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        HostileSettings { "LongExponent", [] (const juce::File& f) { writeBytes (f, "{\"uiWidth\": 1200, \"x\": 1e-99999999999}"); } },
        HostileSettings { "LongInteger", [] (const juce::File& f) { writeBytes (f, "{\"uiWidth\": 1200, \"x\": 98765432109876543210}"); } }),
    [] (const ::testing::TestParamInfo<HostileSettings>& param) { return std::string (param.param.name); });

TEST_F (UiSettings, LongDigitRunsInStringsAndFractionsAreRead)
{
    // Long digit runs inside a string, a long fraction and a tiny but short exponent must not trip
    // the checks that reject long integers and exponents, so uiWidth still reads as 1200.
    writeFile ("{\"uiWidth\": 1200, \"scale\": 0.12345678901234567890123, \"tag\": \"98765432109876543210\\\"1e99999999999\", \"big\": -1.5e-300}");
    TesmarUiSettings settings (root);
    EXPECT_EQ (settings.getInt ("uiWidth", 0), 1200);
}

TEST_F (UiSettings, CharactersBeyondTheBasicPlaneSurviveChanges)
{
    // written back escaped as surrogate pairs, which must read as the one character again
    const auto note = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5");
    writeFile ("{\"key " + note + "\": \"text " + note + "\"}");
    TesmarUiSettings settings (root);
    settings.set ("reduceMotion", true);
    // Each of the two sets changes the stored value, so the file goes through the writer before
    // the second instance reads it back.
    settings.set ("reduceMotion", false);

    const TesmarUiSettings again (root);
    EXPECT_EQ (again.getRoot().getProperty ("key " + note, {}), juce::var ("text " + note));
}

TEST_F (UiSettings, EqualValueWritesNothing)
{
    writeFile ("{\"reduceMotion\": true}");
    const auto before = file.loadFileAsString();
    TesmarUiSettings settings (root);
    settings.set ("reduceMotion", true);
    EXPECT_EQ (file.loadFileAsString(), before); // not even "version" was added
}

TEST_F (UiSettings, VersionComesWithEveryKeyAndKeysKeepTheirOrder)
{
    writeFile ("{\"showHints\": false, \"custom\": \"kept\"}");
    TesmarUiSettings settings (root);
    settings.setUiWidth (1200);
    settings.set ("quickstartSeen", true);
    const auto stored = onDisk();
    auto* object = stored.getDynamicObject();
    ASSERT_NE (object, nullptr);
    juce::StringArray keys;
    for (const auto& property : object->getProperties())
        keys.add (property.name.toString());
    // Existing keys keep their places and new ones are appended in the order set. Version is
    // appended with the first write, right after uiWidth.
    EXPECT_EQ (keys.joinIntoString (" "), "showHints custom uiWidth version quickstartSeen");
    EXPECT_EQ (object->getProperty ("uiWidth"), juce::var (1200));
    EXPECT_EQ (object->getProperty ("custom"), juce::var ("kept"));
}

TEST_F (UiSettings, TwoEditorsKeepEachOthersChanges)
{
    TesmarUiSettings first (root), second (root);
    first.set ("reduceMotion", true);
    second.set ("showHints", false); // read before the first one wrote
    // This write by first must merge with what second stored, not overwrite it with first's older
    // snapshot.
    first.setUiWidth (1300);
    const auto stored = onDisk();
    EXPECT_EQ (stored.getProperty ("reduceMotion", false), juce::var (true));
    EXPECT_EQ (stored.getProperty ("showHints", true), juce::var (false));
    EXPECT_EQ (stored.getProperty ("uiWidth", 0), juce::var (1300));
    EXPECT_FALSE (first.getBool ("showHints", true)); // the writer saw the other's change too
}

TEST_F (UiSettings, ReadsValuesOfOtherTypesAsTheRequestedOne)
{
    writeFile ("{\"uiWidth\": \"1400\", \"reduceMotion\": 1, \"showHints\": 0}");
    TesmarUiSettings settings (root);
    // The string "1400" converts to 1400, and the numbers 1 and 0 read as true and false.
    EXPECT_EQ (settings.getInt ("uiWidth", 0), 1400);
    EXPECT_TRUE (settings.getBool ("reduceMotion", false));
    EXPECT_FALSE (settings.getBool ("showHints", true));
}

TEST_F (UiSettings, FolderThatCannotBeMadeFailsSilently)
{
    const auto blocker = root.getParentDirectory().getChildFile ("blocker");
    root.getParentDirectory().createDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    // The settings folder's parent is a plain file, so the folder cannot be created and every
    // write fails.
    TesmarUiSettings settings (blocker.getChildFile ("ORVEL"));
    settings.set ("showHints", false);
    EXPECT_FALSE (settings.getBool ("showHints", true)); // kept in memory
    // The blocker is left as it was, not replaced by a folder.
    EXPECT_TRUE (blocker.existsAsFile());
}

} // namespace
