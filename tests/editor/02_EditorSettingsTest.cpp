/*
 * Checks the editor width helpers against real files in a throwaway folder. migrateLegacyWidth
 * copies an old window.size width into ui-settings.json, writeLegacyWidth writes that file, and
 * rememberedWidth picks the width to start at. Each case writes only the files it names, runs the
 * helper, and reads the result back through a fresh TesmarUiSettings, so only what reached disk
 * counts.
 */
#include "editor/EditorSettings.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;
using tesmar::ui::TesmarUiSettings;

class LegacyWidth : public ::testing::Test
{
protected:
    // A Uuid in the folder name gives each test its own folder, so cases never see one another's
    // files.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvel-legacy-" + juce::Uuid().toString());

    void SetUp() override { root.createDirectory(); }
    void TearDown() override { root.deleteRecursively(); }
    void windowSize (const juce::String& text) { root.getChildFile ("window.size").replaceWithText (text); }
};

struct MigrationCase
{
    const char* settings; // ui-settings.json, or null for none
    const char* windowSize; // window.size, or null for none
    int expectedUiWidth;    // 0: none stored
};

class Migration : public LegacyWidth, public ::testing::WithParamInterface<MigrationCase>
{
};

TEST_P (Migration, TakesTheOldWidthOverOnlyWhenUsable)
{
    const auto c = GetParam();
    if (c.settings != nullptr)
        root.getChildFile ("ui-settings.json").replaceWithText (c.settings);
    if (c.windowSize != nullptr)
        windowSize (c.windowSize);

    TesmarUiSettings settings (root);
    editorsettings::migrateLegacyWidth (settings, root);
    // Reading through a new TesmarUiSettings rather than `settings` proves that the migration was
    // written to the file and not only held in memory.
    EXPECT_EQ (TesmarUiSettings (root).getInt ("uiWidth", 0), c.expectedUiWidth);
}

// A stored uiWidth of 0 or -3 counts as none and takes the old width (1400, 900), while a positive
// one (1100) stays. Old widths of 600 and 2400 fall outside the accepted range and leave nothing
// stored.
INSTANTIATE_TEST_SUITE_P (Files, Migration,
    ::testing::Values (MigrationCase { "{\"uiWidth\": 0}", "1400", 1400 },
        MigrationCase { nullptr, "1400", 1400 },
        MigrationCase { nullptr, "600", 0 },               // below 750: not taken
        MigrationCase { nullptr, "2400", 0 },              // above 2000: not taken
        MigrationCase { nullptr, "wide", 1000 },           // not a number reads as 1000
        MigrationCase { nullptr, "", 1000 },
        MigrationCase { "{\"uiWidth\": 1100}", "1400", 1100 }, // a stored width stays
        MigrationCase { "{\"uiWidth\": -3}", "900", 900 },
        MigrationCase { nullptr, nullptr, 0 }));

TEST_F (LegacyWidth, WrittenThroughTheSafeWrite)
{
    // The folder "new" does not exist yet, so finding the file inside it shows that the write
    // creates the folder.
    editorsettings::writeLegacyWidth (root.getChildFile ("new"), 1200);
    EXPECT_EQ (root.getChildFile ("new/window.size").loadFileAsString(), "1200");
    // no temporary sibling left behind
    EXPECT_EQ (root.getChildFile ("new").getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

struct RememberedCase
{
    bool projectKnown;
    int projectWidth;
    const char* settings;
    const char* windowSize;
    int expected;
};

class RememberedWidth : public LegacyWidth, public ::testing::WithParamInterface<RememberedCase>
{
};

TEST_P (RememberedWidth, ProjectThenSettingsThenOldFileThenDefault)
{
    const auto c = GetParam();
    PluginState project;
    if (c.projectKnown)
        project.setEditorSize (c.projectWidth, 0);
    if (c.settings != nullptr)
        root.getChildFile ("ui-settings.json").replaceWithText (c.settings);
    if (c.windowSize != nullptr)
        windowSize (c.windowSize);
    EXPECT_EQ (editorsettings::rememberedWidth (project, TesmarUiSettings (root), root), c.expected);
}

// The project's 1300 beats the file's 1200. Without a project, a positive uiWidth wins, and
// uiWidth 0 falls through to window.size 1100. With nothing usable, such as a settings file
// holding an array beside a width of "0", the result is 1000.
INSTANTIATE_TEST_SUITE_P (Sources, RememberedWidth,
    ::testing::Values (RememberedCase { true, 1300, "{\"uiWidth\": 1200}", "1100", 1300 },
        RememberedCase { false, 0, "{\"uiWidth\": 1200}", "1100", 1200 },
        RememberedCase { false, 0, "{\"uiWidth\": 0}", "1100", 1100 },
        RememberedCase { false, 0, nullptr, nullptr, 1000 },
        RememberedCase { false, 0, "[]", "0", 1000 }));

} // namespace
