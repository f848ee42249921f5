/*
 * Checks how ResoProcessor loads, steps through, saves, deletes and defaults presets through its
 * preset library. Each test points the user data folder at a fresh temporary directory, so user
 * presets and default presets saved in one test never reach another, and puts the earlier folder
 * back afterwards. Two helpers let the tests read parameters in the plain units of the factory
 * table and load presets by folder and name. Assertions cover parameter values, the "FOLDER /
 * NAME" label, undo step counts, edit-state snapshots and the preset files on disk.
 */
#include "base/UserData.h"
#include "presets/FactoryPresets.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{

using reso::PresetLibrary;
using reso::ResoProcessor;
using namespace reso::test;

// Each test gets its own data folder, restored afterwards.
class PresetOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current folder is read before the override, because reading it afterwards would
        // return the temporary root.
        previous = reso::userDataFolder();
        // A Uuid in the folder name keeps concurrent or repeated runs apart; the folder itself is
        // not created here.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("orvel-presets-" + juce::Uuid().toDashedString());
        reso::setUserDataFolderOverride (root);
    }

    void TearDown() override
    {
        // The override is reset before the temporary tree is removed recursively.
        reso::setUserDataFolderOverride (previous);
        root.deleteRecursively();
    }

    // Converts the normalised 0..1 value back to the parameter's own range so tests can compare
    // against the factory table's numbers; id must name an existing parameter, since the pointer
    // is used unchecked.
    static float plain (ResoProcessor& p, const juce::String& id)
    {
        auto* param = p.getParameters().getParameter (id);
        return param->convertFrom0to1 (param->getValue());
    }

    // The position from find is passed straight to loadPreset and returned, so callers can assert
    // it is non-negative.
    static int loadByName (ResoProcessor& p, const char* folder, const char* name)
    {
        const int position = p.getPresetLibrary().find (folder, name);
        p.loadPreset (position);
        return position;
    }

    juce::File root, previous;
};

// Every factory row arrives through the processor with every value of the table.
TEST_F (PresetOperations, EveryFactoryPresetLoadsItsTableValues)
{
    ResoProcessor p;
    for (const auto& row : reso::factory::presets())
    {
        ASSERT_GE (loadByName (p, row.folder, row.name), 0) << row.name;
        for (const auto& v : reso::factory::values (row))
            EXPECT_NEAR (plain (p, v.id), v.value, 1e-3f * std::max (1.0f, v.value)) << row.name << " " << v.id;
        EXPECT_EQ (p.getCurrentPresetLabel(), juce::String (row.folder) + " / " + row.name);
    }
}

TEST_F (PresetOperations, APresetLeavesStereoQualityAndTrimAlone)
{
    ResoProcessor p;
    setPlain (p, "stereo", 2.0f);
    setPlain (p, "quality", 2.0f);
    setPlain (p, "trim", -4.0f);
    // The preset sets the focus limits to 40 and 300 and mode to 0, while stereo, quality and trim
    // keep the values set above.
    loadByName (p, "BASS", "SUB CLEAN");
    EXPECT_EQ (plain (p, "stereo"), 2.0f);
    EXPECT_EQ (plain (p, "quality"), 2.0f);
    EXPECT_NEAR (plain (p, "trim"), -4.0f, 1e-5f);
    EXPECT_NEAR (plain (p, "focus_low"), 40.0f, 0.01f);
    EXPECT_NEAR (plain (p, "focus_high"), 300.0f, 0.01f);
    EXPECT_EQ (plain (p, "mode"), 0.0f);
}

TEST_F (PresetOperations, PadSmoothMeansNoFocusLimits)
{
    ResoProcessor p;
    // SUB CLEAN is loaded first so its 40/300 focus limits must be cleared by PAD SMOOTH rather
    // than left in place.
    loadByName (p, "BASS", "SUB CLEAN");
    loadByName (p, "KEYS", "PAD SMOOTH");
    const auto controls = p.currentBlockControls (false);
    EXPECT_EQ (controls.focusLow, 0.0f);
    EXPECT_EQ (controls.focusHigh, 0.0f);
}

TEST_F (PresetOperations, AnotherPresetPutsTheHarshBandBack)
{
    ResoProcessor p;
    loadByName (p, "MIX BUS", "HARSH 2 TO 5K");
    EXPECT_NEAR (plain (p, "b4_freq"), 3500.0f, 0.1f);
    EXPECT_NEAR (plain (p, "b4_gain"), 3.0f, 1e-4f);
    EXPECT_NEAR (plain (p, "b4_q"), 1.2f, 1e-4f);
    // The second preset returns band 4 to 4000, 0 and 1, undoing what the first preset changed.
    loadByName (p, "VOCALS", "NASAL CUT");
    EXPECT_NEAR (plain (p, "b4_freq"), 4000.0f, 0.1f);
    EXPECT_NEAR (plain (p, "b4_gain"), 0.0f, 1e-4f);
    EXPECT_NEAR (plain (p, "b4_q"), 1.0f, 1e-4f);
}

TEST_F (PresetOperations, ALoadIsOneUndoStepAndUndoRestoresEverything)
{
    ResoProcessor p;
    // Snapshot and undo count are taken first so the load can be shown to add exactly one step and
    // to be fully reverted by one undo.
    const auto before = p.getEditState().snapshot();
    const int steps = p.getEditState().getNumUndoSteps();
    loadByName (p, "DRUMS", "SNARE RING");
    EXPECT_EQ (p.getEditState().getNumUndoSteps(), steps + 1);
    EXPECT_FALSE (reso::EditState::equal (p.getEditState().snapshot(), before));
    p.getEditState().undo();
    EXPECT_TRUE (reso::EditState::equal (p.getEditState().snapshot(), before));
}

TEST_F (PresetOperations, AListChangesOnlyWhatItHoldsAndClampsThroughTheRanges)
{
    ResoProcessor p;
    setPlain (p, "sharpness", 0.9f);
    // Mode 7 lies past the last choice and is clamped to 1; sharpness is absent from the list and
    // must keep 0.9.
    p.applyPresetValues ({ { "depth", 0.75f }, { "low_protect", 250.0f }, { "mode", 7.0f } });
    EXPECT_NEAR (plain (p, "depth"), 0.75f, 1e-6f);
    EXPECT_EQ (plain (p, "mode"), 1.0f) << "7 is clamped to the last choice";
    EXPECT_NEAR (plain (p, "sharpness"), 0.9f, 1e-6f);
}

TEST_F (PresetOperations, SteppingIsOneRingAndStartsAtTheEnds)
{
    {
        ResoProcessor p;
        // With nothing current, +1 loads the first entry and -1 the last; the ring wraps in both
        // directions.
        p.stepPreset (+1);
        EXPECT_EQ (p.getCurrentPresetLabel(), "BASS / SUB CLEAN");
        p.stepPreset (-1);
        EXPECT_EQ (p.getCurrentPresetLabel(), "VOCALS / ROOM TONE") << "back from the first wraps to the last";
    }
    {
        ResoProcessor p;
        p.stepPreset (-1);
        EXPECT_EQ (p.getCurrentPresetLabel(), "VOCALS / ROOM TONE") << "nothing current: back loads the last entry";
        // The saved name appears upper-cased in the label, and the user preset joins the ring
        // after the factory entries.
        ASSERT_TRUE (p.saveUserPreset ("zz mine", false));
        EXPECT_EQ (p.getCurrentPresetLabel(), "MY PRESETS / ZZ MINE");
        p.stepPreset (+1);
        EXPECT_EQ (p.getCurrentPresetLabel(), "BASS / SUB CLEAN") << "forward from the last user preset";
        p.stepPreset (-1);
        EXPECT_EQ (p.getCurrentPresetLabel(), "MY PRESETS / ZZ MINE");
    }
}

TEST_F (PresetOperations, DeletingTheCurrentUserPresetKeepsTheSound)
{
    ResoProcessor p;
    setPlain (p, "depth", 0.66f);
    // "my vocal!" becomes "MY VOCAL": upper-cased with the "!" dropped, stored as that name plus
    // ".orvelpreset".
    ASSERT_TRUE (p.saveUserPreset ("my vocal!", false));
    EXPECT_EQ (p.getCurrentPresetLabel(), "MY PRESETS / MY VOCAL");
    const auto file = p.getPresetLibrary().userFolder().getChildFile ("MY VOCAL.orvelpreset");
    ASSERT_TRUE (file.existsAsFile());
    const auto before = p.getEditState().snapshot();

    EXPECT_TRUE (p.deleteCurrentUserPreset());
    EXPECT_FALSE (file.exists());
    // The label falls back to INIT while the snapshot shows every parameter unchanged.
    EXPECT_EQ (p.getCurrentPresetLabel(), "INIT");
    EXPECT_TRUE (reso::EditState::equal (p.getEditState().snapshot(), before));
    // Only the 23 other entries remain after the single user preset is gone.
    EXPECT_EQ (p.getPresetLibrary().size(), 23);
    EXPECT_FALSE (p.deleteCurrentUserPreset()) << "nothing current any more";

    loadByName (p, "BASS", "BOX CUT");
    EXPECT_FALSE (p.deleteCurrentUserPreset()) << "factory presets cannot be deleted";
}

TEST_F (PresetOperations, ADeleteThatLeavesTheFileKeepsThePresetCurrent)
{
    ResoProcessor p;
    ASSERT_TRUE (p.saveUserPreset ("my vocal", false));
    const auto file = p.getPresetLibrary().userFolder().getChildFile ("MY VOCAL.orvelpreset");
    // something that cannot be removed where the preset was (a folder with something in it)
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.getChildFile ("inside").create());

    // A failed removal returns false and keeps both the path and the current label.
    EXPECT_FALSE (p.deleteCurrentUserPreset());
    EXPECT_TRUE (file.exists());
    EXPECT_EQ (p.getCurrentPresetLabel(), "MY PRESETS / MY VOCAL");
}

TEST_F (PresetOperations, SavingTheCurrentUserPresetOverwritesIt)
{
    ResoProcessor p;
    EXPECT_FALSE (p.saveCurrentUserPreset()) << "nothing current";
    loadByName (p, "BASS", "BOX CUT");
    EXPECT_FALSE (p.saveCurrentUserPreset()) << "factory presets are not overwritten";

    ASSERT_TRUE (p.saveUserPreset ("mine", false));
    setPlain (p, "depth", 0.7f);
    const int undoSteps = p.getEditState().getNumUndoSteps();
    ASSERT_TRUE (p.saveCurrentUserPreset());
    EXPECT_EQ (p.getCurrentPresetLabel(), "MY PRESETS / MINE");
    // Overwriting the current preset adds no undo step.
    EXPECT_EQ (p.getEditState().getNumUndoSteps(), undoSteps);
    // Exactly one file in the user folder shows the save overwrote "MINE" instead of adding a
    // second file.
    const auto files = p.getPresetLibrary().userFolder().findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (files.size(), 1);
    juce::String name;
    reso::PresetValues values;
    ASSERT_TRUE (reso::presetfile::readFile (files[0], name, values));
    EXPECT_EQ (name, "MINE");
    const auto depth = std::find_if (values.begin(), values.end(), [] (const auto& v) { return v.id == "depth"; });
    ASSERT_NE (depth, values.end());
    EXPECT_NEAR (depth->value, 0.7f, 1e-6f);

    // a project that names a preset whose file is gone: saved again under its name
    files[0].deleteFile();
    // After the file is deleted and the library rescanned, the current preset's name is still used
    // to write the file back at the same path.
    p.getPresetLibrary().rescan();
    ASSERT_TRUE (p.saveCurrentUserPreset());
    EXPECT_TRUE (files[0].existsAsFile());
}

TEST_F (PresetOperations, TheUsersDefaultPresetLoadsAtStartWithoutAnUndoStep)
{
    {
        ResoProcessor p;
        setPlain (p, "depth", 0.8f);
        setPlain (p, "attack", 12.0f);
        setPlain (p, "trim", 5.0f);
        // The processor is destroyed at the end of this scope, before the fresh one reads the
        // stored default.
        ASSERT_TRUE (p.setDefaultPreset());
    }
    ResoProcessor fresh;
    EXPECT_NEAR (plain (fresh, "depth"), 0.8f, 1e-5f);
    EXPECT_NEAR (plain (fresh, "attack"), 12.0f, 1e-3f);
    // Trim was 5 when the default was stored but starts at 0, and loading the default leaves the
    // label INIT and nothing to undo.
    EXPECT_EQ (plain (fresh, "trim"), 0.0f) << "trim is not part of a preset";
    EXPECT_EQ (fresh.getCurrentPresetLabel(), "INIT");
    EXPECT_FALSE (fresh.getEditState().canUndo());
}

} // namespace
