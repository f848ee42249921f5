/*
 * Tests bindFamilyChrome, which ties a TesmarUiSettings file to the menu's reduce motion and hints
 * switches and to the quickstart's seen flag. Binding reads the JSON file and applies it to the
 * process-wide motion and hintswitch flags and to the menu. It also wraps the callbacks so each
 * change is written before the previously set callback runs. Each test uses its own temp folder,
 * removed in TearDown along with resetting both global flags.
 */
#include "kit/HintSwitch.h"
#include "kit/Motion.h"
#include "kit/TesmarFamilyChrome.h"

#include <gtest/gtest.h>

namespace
{
using namespace tesmar::ui;

class FamilyChrome : public ::testing::Test
{
protected:
    // A unique folder per fixture keeps runs apart; root is a child of it, so TearDown deletes the
    // parent to remove both.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvel-chrome-" + juce::Uuid().toString())
                          .getChildFile ("ORVEL");
    juce::File file = root.getChildFile ("ui-settings.json");
    TesmarMainMenu menuUnderTest { TesmarProductInfo {} };
    TesmarQuickstart quickstart { "ORVEL", 0xFFFFBE26 };

    void SetUp() override
    {
        motion::setReduceMotion (false);
        hintswitch::setShowHints (true);
    }
    void TearDown() override
    {
        motion::setReduceMotion (false);
        hintswitch::setShowHints (true);
        root.getParentDirectory().deleteRecursively();
    }

    // A failing ASSERT here ends only this helper, not the calling test.
    void writeFile (const juce::String& text)
    {
        root.createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // Reads the file as it is on disk now, so tests see exactly what was written.
    juce::var onDisk() const { return juce::JSON::parse (file.loadFileAsString()); }
};

TEST_F (FamilyChrome, AppliesTheStoredSwitches)
{
    writeFile ("{\"reduceMotion\": true, \"showHints\": false}");
    TesmarUiSettings settings (root);
    // Binding applies the stored values at once, to the global flags as well as the menu.
    bindFamilyChrome (settings, menuUnderTest, &quickstart);
    EXPECT_TRUE (motion::isReduceMotion());
    EXPECT_TRUE (menuUnderTest.getReduceMotion());
    EXPECT_FALSE (menuUnderTest.getShowHints());
    EXPECT_FALSE (hintswitch::isShowHints()); // every editor of the process goes by it
}

TEST_F (FamilyChrome, NoFileMeansDefaultsAndNothingWritten)
{
    TesmarUiSettings settings (root);
    motion::setReduceMotion (true); // another editor's earlier state does not survive a fresh binding
    hintswitch::setShowHints (false);
    // The quickstart may be nullptr; with no file, the defaults of motion off and hints on
    // overwrite the globals without creating the file.
    bindFamilyChrome (settings, menuUnderTest, nullptr);
    EXPECT_FALSE (motion::isReduceMotion());
    EXPECT_TRUE (menuUnderTest.getShowHints());
    EXPECT_TRUE (hintswitch::isShowHints());
    EXPECT_FALSE (file.exists());
}

TEST_F (FamilyChrome, EveryToggleIsStoredBeforeTheEarlierCallbackRuns)
{
    TesmarUiSettings settings (root);
    juce::StringArray calls;
    menuUnderTest.onShowHints = [&] (bool on) {
        // Reads the disk from inside the earlier callback: stored 1 means showHints was already
        // false on disk when it ran.
        calls.add ("hints " + juce::String ((int) on) + " stored " + juce::String ((int) ! onDisk().getProperty ("showHints", true)));
    };
    quickstart.onSeen = [&] { calls.add ("seen"); };
    bindFamilyChrome (settings, menuUnderTest, &quickstart);

    menuUnderTest.onShowHints (false);
    // onReduceMotion has no earlier callback here, yet its value is still written.
    menuUnderTest.onReduceMotion (true);
    quickstart.onSeen();
    EXPECT_EQ (calls.joinIntoString (", "), "hints 0 stored 1, seen");
    const auto stored = onDisk();
    EXPECT_EQ (stored.getProperty ("showHints", true), juce::var (false));
    EXPECT_EQ (stored.getProperty ("reduceMotion", false), juce::var (true));
    EXPECT_EQ (stored.getProperty ("quickstartSeen", false), juce::var (true));
    // Written files carry version 1 beside the switches.
    EXPECT_EQ (stored.getProperty ("version", 0), juce::var (1));
}

TEST_F (FamilyChrome, BindingTwiceStoresOnceAndCallsBothEarlierCallbacksNewestFirst)
{
    TesmarUiSettings settings (root);
    juce::StringArray calls;
    menuUnderTest.onReduceMotion = [&] (bool) { calls.add ("first"); };
    bindFamilyChrome (settings, menuUnderTest, nullptr);
    const auto bound = menuUnderTest.onReduceMotion;
    // This wrapper becomes the earlier callback of the second binding, so one toggle runs second
    // and then first.
    menuUnderTest.onReduceMotion = [&, bound] (bool on) {
        calls.add ("second");
        bound (on);
    };
    bindFamilyChrome (settings, menuUnderTest, nullptr);

    menuUnderTest.onReduceMotion (true);
    EXPECT_EQ (calls.joinIntoString (", "), "second, first");
    const auto afterFirst = file.getLastModificationTime();
    const auto text = file.loadFileAsString();
    // Unchanged content and modification time show that a repeated value writes nothing.
    menuUnderTest.onReduceMotion (true); // the same value again: nothing to write
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (file.getLastModificationTime(), afterFirst);
}

// A file someone broke is replaced by a proper object on the next toggle; the editor keeps working.
class BrokenSettingsFile : public FamilyChrome, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (BrokenSettingsFile, IsReplacedOnTheNextToggle)
{
    writeFile (GetParam());
    TesmarUiSettings settings (root);
    // A broken file reads as defaults, so hints stay on.
    bindFamilyChrome (settings, menuUnderTest, &quickstart);
    EXPECT_TRUE (menuUnderTest.getShowHints());
    menuUnderTest.onShowHints (false);

    const auto stored = onDisk();
    auto* object = stored.getDynamicObject();
    ASSERT_NE (object, nullptr) << file.loadFileAsString();
    EXPECT_EQ (object->getProperty ("showHints"), juce::var (false));
    EXPECT_EQ (object->getProperty ("version"), juce::var (1));
    // Exactly two properties: nothing of the broken content survives, only the toggled switch and
    // version.
    EXPECT_EQ (object->getProperties().size(), 2);
}

// The cases cover text that is not JSON, a top-level array, a cut-off object, an empty file and a
// bare number.
INSTANTIATE_TEST_SUITE_P (Contents, BrokenSettingsFile,
    ::testing::Values ("garbage \x01\x02", "[true, {\"showHints\": true}]", "{\"showHints\": ", "", "17"));

} // namespace
