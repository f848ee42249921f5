/*
 * Tests PresetLibrary on a new temporary data folder per test. The factory entries come first,
 * followed by the user files. Saving uses a sanitised upper-case name and numbers taken names. The
 * tests also cover importing and overwriting files, the default preset, and failure when folders
 * cannot be made. save, importFile and overwrite return a position usable with entry(), or -1 when
 * nothing was added.
 */
#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>

namespace
{

using reso::PresetLibrary;
using reso::PresetValues;

// A library on a fresh temporary data folder.
class Library : public ::testing::Test
{
protected:
    // A UUID in the folder name keeps tests from sharing files. The folder itself is not created
    // here, which StartsWithTheFactoryPresets relies on.
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("orvel-library-" + juce::Uuid().toDashedString());
        library = std::make_unique<PresetLibrary> (root);
    }

    // Removes whatever the test wrote under the data folder.
    void TearDown() override { root.deleteRecursively(); }

    // A two-entry list whose depth tells saves apart; values[0] is always depth.
    static PresetValues values (float depth) { return { { "depth", depth }, { "low_protect", 120.0f } }; }

    // Lists files directly in the user folder, not subfolders, sorted ignoring case, so a test can
    // compare the exact set on disk.
    juce::StringArray userFileNames() const
    {
        juce::StringArray names;
        for (const auto& f : library->userFolder().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (true);
        return names;
    }

    juce::File root;
    std::unique_ptr<PresetLibrary> library;
};

TEST_F (Library, StartsWithTheFactoryPresets)
{
    // The 23 factory entries take positions 0 to 22, so the first user entry lands at 23. find
    // matches folder and name case-sensitively.
    EXPECT_EQ (library->size(), 23);
    EXPECT_EQ (library->factoryCount(), 23);
    EXPECT_EQ (library->entry (0).name, "SUB CLEAN");
    EXPECT_TRUE (library->entry (0).isFactory);
    EXPECT_EQ (library->find ("VOCALS", "ROOM TONE"), 22);
    EXPECT_EQ (library->find ("vocals", "ROOM TONE"), -1) << "case-sensitive";
    EXPECT_EQ (library->userFolder(), root.getChildFile ("UserPresets/MY PRESETS"));
    EXPECT_FALSE (root.exists()) << "nothing is written until something is saved";
}

TEST_F (Library, SavesUnderTheSanitisedName)
{
    // Outer spaces and "!" are dropped and letters are upper-cased: "  my vocal!  " becomes "MY
    // VOCAL".
    const int position = library->save ("  my vocal!  ", values (0.4f), false);
    ASSERT_EQ (position, 23);
    EXPECT_EQ (library->entry (position).name, "MY VOCAL");
    EXPECT_EQ (library->entry (position).folder, "MY PRESETS");
    EXPECT_EQ (userFileNames(), juce::StringArray ({ "MY VOCAL.orvelpreset" }));
    EXPECT_TRUE (library->userFolder().getChildFile ("MY VOCAL.orvelpreset").loadFileAsString().contains ("name=\"MY VOCAL\""));
}

TEST_F (Library, NumbersATakenNameAndOverwritesOnRequest)
{
    ASSERT_GE (library->save ("MY VOCAL", values (0.1f), false), 0);
    // "my vocal" sanitises to the taken "MY VOCAL", so it becomes "MY VOCAL 2", and the next
    // becomes "MY VOCAL 3".
    const int second = library->save ("my vocal", values (0.2f), false);
    const int third = library->save ("MY VOCAL", values (0.3f), false);
    ASSERT_GE (second, 0);
    ASSERT_GE (third, 0);
    EXPECT_EQ (library->entry (second).name, "MY VOCAL 2");
    EXPECT_EQ (library->entry (third).name, "MY VOCAL 3");

    // With overwrite true the unnumbered file is replaced rather than numbered, so the count stays
    // 23 + 3 = 26.
    const int replaced = library->save ("MY VOCAL", values (0.9f), true);
    ASSERT_GE (replaced, 0);
    EXPECT_EQ (library->entry (replaced).name, "MY VOCAL");
    EXPECT_FLOAT_EQ (library->entry (replaced).values[0].value, 0.9f);
    EXPECT_EQ (library->size(), 26);
    EXPECT_EQ (userFileNames(), juce::StringArray ({ "MY VOCAL 2.orvelpreset", "MY VOCAL 3.orvelpreset", "MY VOCAL.orvelpreset" }));
}

TEST_F (Library, ALongTakenNameKeepsThirtySixCharactersBeforeItsNumber)
{
    const juce::String name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ"; // 40 characters
    // The test expects the plain 40-character name to collide with this save, so the EXTRA tail is
    // not part of the stored name.
    ASSERT_GE (library->save (name + "EXTRA", values (0.1f), false), 0);
    const int numbered = library->save (name, values (0.2f), false);
    ASSERT_GE (numbered, 0);
    // The numbered name keeps the first 36 characters, then " 2".
    EXPECT_EQ (library->entry (numbered).name, name.substring (0, 36) + " 2");
}

TEST_F (Library, WhenEveryNumberIsTakenTheSaveFailsAndReplacesNothing)
{
    ASSERT_TRUE (library->userFolder().createDirectory().wasOk());
    // FULL, then FULL 2 to FULL 999, fill every number, so save returns -1 and FULL 999 keeps its
    // text.
    for (int n = 1; n <= 999; ++n)
        library->userFolder()
            .getChildFile (n == 1 ? juce::String ("FULL.orvelpreset") : "FULL " + juce::String (n) + ".orvelpreset")
            .replaceWithText ("untouched");
    EXPECT_EQ (library->save ("FULL", values (0.5f), false), -1);
    EXPECT_EQ (library->userFolder().getChildFile ("FULL 999.orvelpreset").loadFileAsString(), "untouched");
}

TEST_F (Library, NamesWithNothingUsableCannotBeSaved)
{
    // Names with nothing usable after sanitising fail without creating the user folder.
    EXPECT_EQ (library->save ("!!! ???", values (0.5f), false), -1);
    EXPECT_EQ (library->save ("   ", values (0.5f), false), -1);
    EXPECT_FALSE (library->userFolder().exists());
    // &, parentheses, #, +, _, . and spaces survive sanitising; only the letters change case.
    EXPECT_EQ (PresetLibrary::sanitiseName ("a&b (c) #1 + d_e.f"), "A&B (C) #1 + D_E.F");
}

TEST_F (Library, ListsUserFilesByTheirNameAttributeSortedIgnoringCase)
{
    const auto folder = library->userFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    folder.getChildFile ("b file.orvelpreset").replaceWithText (reso::presetfile::write ("SHOWN AS THIS", values (0.1f)));
    folder.getChildFile ("A file.orvelpreset").replaceWithText (reso::presetfile::write ("", values (0.2f)));
    folder.getChildFile ("c broken.orvelpreset").replaceWithText ("not a preset");
    folder.getChildFile ("d other.txt").replaceWithText (reso::presetfile::write ("OTHER", values (0.3f)));
    // Needed because these files were written behind the library's back.
    library->rescan();

    ASSERT_EQ (library->size(), 25);
    // The broken file and the .txt file are skipped, giving 23 + 2. User entries sort by shown
    // name ignoring case. An empty name attribute falls back to the file name without its
    // extension, in its own case.
    EXPECT_EQ (library->entry (23).name, "A file") << "no name attribute: the file name";
    EXPECT_EQ (library->entry (24).name, "SHOWN AS THIS");
    EXPECT_EQ (library->entry (24).file.getFileName(), "b file.orvelpreset");
}

TEST_F (Library, ImportsUnderTheFileNameWhenThePresetHasNone)
{
    const auto fixtures = juce::File (ORVEL_FIXTURES_DIR).getChildFile ("presets");
    const int position = library->importFile (fixtures.getChildFile ("unnamed import.orvelpreset"));
    ASSERT_GE (position, 0);
    // The fallback file name is sanitised to upper case here, unlike a listed user file.
    EXPECT_EQ (library->entry (position).name, "UNNAMED IMPORT");
    EXPECT_TRUE (fixtures.getChildFile ("unnamed import.orvelpreset").existsAsFile()) << "the original stays";
}

TEST_F (Library, ImportOfAForeignFileFailsAndChangesNothing)
{
    const auto fixtures = juce::File (ORVEL_FIXTURES_DIR).getChildFile ("presets");
    EXPECT_EQ (library->importFile (fixtures.getChildFile ("foreign-root.orvelpreset")), -1);
    EXPECT_EQ (library->importFile (fixtures.getChildFile ("does-not-exist.orvelpreset")), -1);
    EXPECT_EQ (library->size(), 23);
    EXPECT_FALSE (library->userFolder().exists());
}

// An import tells a file that is no preset from a copy that could not be written.
struct ImportCase
{
    const char* what;
    const char* file;      // in the preset fixtures
    // A plain file where the user folder would be makes creating it fail.
    bool blockUserFolder;  // a plain file where the user folder would be created
    PresetLibrary::ImportFailure failure;
};

void PrintTo (const ImportCase& c, std::ostream* os) { *os << c.what; }

// Reuses the Library fixture with a parameter, so each case gets its own fresh folder.
class LibraryImport : public Library, public ::testing::WithParamInterface<ImportCase>
{
};

TEST_P (LibraryImport, SaysWhyNothingWasAdded)
{
    const auto c = GetParam();
    if (c.blockUserFolder)
    {
        library->userFolder().getParentDirectory().createDirectory();
        library->userFolder().replaceWithText ("not a folder");
    }
    // Starts at notSaved so the test sees importFile write the outcome, including none on success.
    auto failure = PresetLibrary::ImportFailure::notSaved;
    const int position
        = library->importFile (juce::File (ORVEL_FIXTURES_DIR).getChildFile ("presets").getChildFile (c.file), &failure);
    EXPECT_EQ (failure, c.failure);
    EXPECT_EQ (position >= 0, c.failure == PresetLibrary::ImportFailure::none);
    EXPECT_EQ (library->size(), position >= 0 ? 24 : 23);
}

// An empty file name resolves to the fixture folder itself. When the file is no preset and the
// folder is blocked, notAPreset is reported, not notSaved.
INSTANTIATE_TEST_SUITE_P (Files, LibraryImport,
    ::testing::Values (ImportCase { "a preset", "depth-only.orvelpreset", false, PresetLibrary::ImportFailure::none },
        ImportCase { "another root", "foreign-root.orvelpreset", false, PresetLibrary::ImportFailure::notAPreset },
        ImportCase { "not XML", "not-xml.orvelpreset", false, PresetLibrary::ImportFailure::notAPreset },
        ImportCase { "no file", "does-not-exist.orvelpreset", false, PresetLibrary::ImportFailure::notAPreset },
        ImportCase { "a folder", "", false, PresetLibrary::ImportFailure::notAPreset },
        ImportCase { "a preset with nowhere to go", "depth-only.orvelpreset", true,
            PresetLibrary::ImportFailure::notSaved },
        ImportCase { "no preset and nowhere to go", "not-xml.orvelpreset", true,
            PresetLibrary::ImportFailure::notAPreset }));

TEST_F (Library, OverwriteWritesTheEntrysOwnFileUnderItsName)
{
    const auto folder = library->userFolder();
    folder.createDirectory();
    // A second file carrying the name attribute "MY VOCAL" under a different file name.
    folder.getChildFile ("copy.orvelpreset").replaceWithText (
        "<RESO_PRESET format=\"1\" name=\"MY VOCAL\"><P id=\"depth\" v=\"0.2\"/></RESO_PRESET>");
    ASSERT_GE (library->save ("MY VOCAL", values (0.4f), false), 0);
    library->rescan();
    const int copy = library->findFile (folder.getChildFile ("copy.orvelpreset"));
    ASSERT_GE (copy, 0);

    // overwrite writes the entry's own file, copy.orvelpreset, not the file named after its preset
    // name.
    const int position = library->overwrite (copy, values (0.9f));
    ASSERT_GE (position, 0);
    EXPECT_EQ (library->entry (position).file, folder.getChildFile ("copy.orvelpreset"));
    EXPECT_EQ (library->entry (position).name, "MY VOCAL");
    EXPECT_EQ (library->entry (position).values, values (0.9f));
    const int namesake = library->findFile (folder.getChildFile ("MY VOCAL.orvelpreset"));
    ASSERT_GE (namesake, 0);
    EXPECT_EQ (library->entry (namesake).values, values (0.4f)) << "the other file of that name is untouched";

    // Factory index 0 and an index past the end both return -1.
    EXPECT_EQ (library->overwrite (0, values (0.9f)), -1) << "factory presets are not files";
    EXPECT_EQ (library->overwrite (library->size(), values (0.9f)), -1);
}

TEST_F (Library, DefaultPresetRoundTrip)
{
    PresetValues read;
    // No default exists yet, so loadDefault reports false.
    EXPECT_FALSE (library->loadDefault (read));
    ASSERT_TRUE (library->setDefault (values (0.66f)));
    // setDefault writes default.orvelpreset directly under the data folder, with the name
    // "DEFAULT".
    const auto file = root.getChildFile ("default.orvelpreset");
    EXPECT_TRUE (file.loadFileAsString().contains ("name=\"DEFAULT\""));
    ASSERT_TRUE (library->loadDefault (read));
    EXPECT_EQ (read, values (0.66f));
}

TEST_F (Library, AnUncreatableFolderFailsCleanly)
{
    root.getParentDirectory().createDirectory();
    // A plain file at the data folder's path makes every folder creation under it fail.
    root.replaceWithText ("a file where the data folder should be");
    PresetLibrary blocked (root);
    EXPECT_EQ (blocked.save ("NAME", values (0.5f), false), -1);
    EXPECT_FALSE (blocked.setDefault (values (0.5f)));
    // The factory entries are still listed although nothing can be saved.
    EXPECT_EQ (blocked.size(), 23);
    // Removes the blocking file this test made.
    root.deleteFile();
}

} // namespace
