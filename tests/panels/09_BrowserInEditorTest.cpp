/*
 * Drives the preset browser and the settings drop-down through a full ResoEditor on a
 * ResoProcessor, using clicks at design-surface points and keys sent to the search box. Each test
 * then checks the preset files on disk, the processor's label and depth, and the strip's state.
 * Every test starts from an empty user data folder, and a separate temporary folder holds the
 * files to import. Pumping the message loop after each action lets queued updates and the status
 * timer run before the checks. The import tests swap the file chooser for a callback that the test
 * answers itself.
 */
#include "base/UserData.h"
#include "editor/ResoEditor.h"
#include "processor/ResoProcessor.h"
#include "support/MouseEvents.h"
#include "support/RendererChoice.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso;
using namespace reso::test;

// Runs the message loop for ms milliseconds so asynchronous updates and timers fire before the
// next check.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Points of the browser's card and the settings drop-down on the design surface.
const juce::Point<float> saveButton { 297, 416 }, saveAsButton { 405, 416 }, setDefaultButton { 538, 416 },
    importButton { 671, 416 }, userTab { 388, 60 };
// Folder and list rows are 26 high and the first is centred at y 126, which matches rows that
// start at 113.
juce::Point<float> folderRow (int i) { return { 320, 126.0f + 26.0f * (float) i }; }
juce::Point<float> listRow (int i) { return { 500, 126.0f + 26.0f * (float) i }; }
// Centres of the SAVE AS, DELETE and QUICKSTART entries in the drop-down.
const juce::Point<float> gearSaveAs { 600, 59 }, gearDelete { 600, 85 }, gearQuickstart { 600, 120 };

// Two %s slots that presetWith fills in order: first the preset name, then the depth value.
const char* const presetText = "<RESO_PRESET format=\"1\" name=\"%s\"><P id=\"depth\" v=\"%s\"/></RESO_PRESET>";

juce::String presetWith (const juce::String& name, const juce::String& depth)
{
    // Each replaceFirstOccurrenceOf fills the next free slot, so the name has to be filled first.
    return juce::String (presetText).replaceFirstOccurrenceOf ("%s", name).replaceFirstOccurrenceOf ("%s", depth);
}

// The browser and the settings drop-down as the editor wires them, on a processor over an empty data folder.
class BrowserInEditor : public ::testing::Test
{
protected:
    // User presets are saved to and read from userFolder, under the processor's data folder.
    juce::File root = userDataFolder();
    juce::File userFolder = root.getChildFile ("UserPresets/MY PRESETS");
    // This folder lies outside root, so an imported file is a copy and the original can be checked
    // afterwards.
    juce::File outside = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("orvel-import-" + juce::Uuid().toDashedString());
    std::unique_ptr<ResoProcessor> processor;
    std::unique_ptr<ResoEditor> editor;

    void SetUp() override
    {
        test::useSoftwareView(); // the panels are looked at here; the GPU path has tests of its own
        // The folder is cleared before open() builds the processor, since the processor reads it
        // on construction.
        root.deleteRecursively();
        outside.createDirectory();
        open();
    }

    void TearDown() override
    {
        // The editor is built on the processor, so it goes first. The pump then lets queued
        // messages finish before the folders are removed.
        editor.reset();
        processor.reset();
        pump (20);
        root.deleteRecursively();
        outside.deleteRecursively();
    }

    // Builds a fresh processor and editor, so files written since the last open are read. The old
    // editor is dropped before its processor is replaced.
    void open()
    {
        editor.reset();
        processor = std::make_unique<ResoProcessor>();
        editor = std::make_unique<ResoEditor> (*processor);
    }

    ui::BrowserPanel& browser() { return editor->getBrowser(); }
    juce::TextEditor& box() { return browser().getTextBox(); }
    juce::String label() { return processor->getCurrentPresetLabel(); }
    // Joins the strip's folder and name in the same "FOLDER / NAME" form as the processor label.
    juce::String stripLabel() { return editor->getStrip().getState().folder + " / " + editor->getStrip().getState().name; }
    float depth() { return processor->getParameters().getRawParameterValue ("depth")->load(); }

    void writeUserFile (const juce::String& fileName, const juce::String& text)
    {
        userFolder.createDirectory();
        // An ASSERT in a void helper ends only this helper when it fails.
        ASSERT_TRUE (userFolder.getChildFile (fileName).replaceWithText (text));
    }

    juce::StringArray userFileNames()
    {
        juce::StringArray names;
        for (const auto& f : userFolder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        // Sorted, so comparisons do not depend on the order the directory is listed in.
        names.sort (true);
        return names;
    }

    juce::StringArray rowNames()
    {
        juce::StringArray names;
        for (const auto& row : browser().getRows())
            names.add (row.name);
        return names;
    }

    // As typed: through the box's own filter of characters and length.
    void type (const juce::String& text)
    {
        box().insertTextAtCaret (text);
        // The pump lets the panel react to the changed text before the caller checks.
        pump (20);
    }

    void key (int code)
    {
        // Keys go to the box, where the panel takes Up, Down, Return and Escape.
        box().keyPressed (juce::KeyPress (code));
        pump (20);
    }

    void clickBrowser (juce::Point<float> p) { click (browser(), p); }
    void clickGear (juce::Point<float> p) { click (editor->getGear(), p); }
};

// With nothing loaded the browser opens on FACTORY with folder ALL and all 23 rows. Loading
// SIBILANT SOFT makes the next opening select VOCALS, folder 7. For 15 user files with row 12
// current, the scroll is 12 - 4 = 8, held to the last page at 15 - 10 = 5.
TEST_F (BrowserInEditor, OpensAtTheCurrentPresetsTabFolderAndRow)
{
    editor->getStrip().onHit (ResoEditor::hitBrowser);
    ASSERT_TRUE (browser().isVisible());
    EXPECT_TRUE (editor->getStrip().getState().browserOpen);
    EXPECT_FALSE (browser().isUserTab());
    EXPECT_EQ (browser().getSelectedFolder(), 0); // nothing current: ALL
    EXPECT_EQ (browser().getRows().size(), 23u);

    processor->loadPreset (processor->getPresetLibrary().find ("VOCALS", "SIBILANT SOFT"));
    editor->showBrowser();
    EXPECT_EQ (browser().getSelectedFolder(), 7);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "AIRY TOP", "NASAL CUT", "SIBILANT SOFT", "ROOM TONE" }));

    // a user preset far down the list: its tab, with its row four below the top
    for (int i = 0; i < 15; ++i)
        writeUserFile ("p" + juce::String (i).paddedLeft ('0', 2) + ".orvelpreset", presetWith ("P" + juce::String (i), "0.5"));
    editor->hideOverlays();
    editor->showBrowser(); // the folder is read again on opening
    clickBrowser (userTab);
    ASSERT_EQ (browser().getRows().size(), 15u);
    // rows[12].position is the library index of that row, whatever order the tab lists its files
    // in.
    processor->loadPreset (browser().getRows()[12].position);
    editor->showBrowser();
    EXPECT_TRUE (browser().isUserTab());
    EXPECT_EQ (browser().getScroll(), 5); // 12 - 4, held to the last page

    // x 239 is one pixel left of the card, so the press closes the browser and the strip shows it
    // closed.
    clickBrowser ({ 239, 200 }); // just outside the card
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (editor->getStrip().getState().browserOpen);
}

TEST_F (BrowserInEditor, FoldersRowsAndTheSearchBox)
{
    editor->showBrowser();
    // Folder 2 is DRUMS, and its second row loads TOM BOX into both the processor and the strip.
    clickBrowser (folderRow (2)); // DRUMS
    EXPECT_EQ (rowNames(), juce::StringArray ({ "SNARE RING", "TOM BOX", "OVERHEAD HARSH" }));
    clickBrowser (listRow (1));
    EXPECT_EQ (label(), "DRUMS / TOM BOX");
    EXPECT_EQ (stripLabel(), "DRUMS / TOM BOX");
    clickBrowser ({ 240, 200 }); // the card's edge: still open
    EXPECT_TRUE (browser().isVisible());

    type ("box");
    EXPECT_EQ (rowNames(), juce::StringArray ({ "BOX CUT", "TOM BOX" }));
    // The first Escape only empties the search, which brings back DRUMS' three rows; the second
    // Escape closes the browser.
    key (juce::KeyPress::escapeKey); // clears the search
    EXPECT_EQ (box().getText(), "");
    EXPECT_EQ (browser().getRows().size(), 3u);
    key (juce::KeyPress::escapeKey); // closes
    EXPECT_FALSE (browser().isVisible());
}

// With "box" typed, the first Down takes the first row because the current preset is not listed.
// Down then moves on and stops at the last row, and Up goes back. Each step loads its preset while
// the search text stays. While a name is being typed the arrow keys act on the box and load
// nothing.
TEST_F (BrowserInEditor, UpAndDownFromTheSearchBoxStepThroughTheList)
{
    editor->showBrowser();
    type ("box");
    key (juce::KeyPress::downKey); // the current preset is not listed: the first row
    EXPECT_EQ (label(), "BASS / BOX CUT");
    key (juce::KeyPress::downKey);
    EXPECT_EQ (label(), "DRUMS / TOM BOX");
    key (juce::KeyPress::downKey); // the last row holds
    EXPECT_EQ (label(), "DRUMS / TOM BOX");
    EXPECT_EQ (stripLabel(), "DRUMS / TOM BOX");
    key (juce::KeyPress::upKey);
    EXPECT_EQ (label(), "BASS / BOX CUT");
    EXPECT_EQ (box().getText(), "box");

    // while a name is typed the keys stay in the box
    clickBrowser (saveAsButton);
    key (juce::KeyPress::downKey);
    EXPECT_EQ (label(), "BASS / BOX CUT");
    EXPECT_TRUE (browser().isNaming());
}

// Save As from the drop-down closes it and opens the browser in naming on the user tab. "NEW
// PRESET" is fully selected, so typing replaces it. Rows and tabs ignore presses while naming.
// Return saves under the upper-cased name, loads the new preset, lists it and reports it. Saving
// again under a taken name adds " 2". Escape ends naming with nothing saved and leaves the browser
// open.
TEST_F (BrowserInEditor, SaveAsNamesANewPresetAndNumbersATakenName)
{
    processor->loadPreset (0);
    editor->showGear();
    clickGear (gearSaveAs);
    EXPECT_FALSE (editor->getGear().isVisible());
    ASSERT_TRUE (browser().isVisible());
    EXPECT_TRUE (browser().isNaming());
    EXPECT_TRUE (browser().isUserTab());
    EXPECT_EQ (box().getText(), "NEW PRESET");
    EXPECT_EQ (box().getHighlightedText(), "NEW PRESET");
    EXPECT_EQ (browser().getStatus(), "NAME IT, ENTER TO SAVE");

    clickBrowser (listRow (0)); // ignored while naming
    clickBrowser ({ 300, 60 }); // FACTORY: ignored too
    EXPECT_TRUE (browser().isNaming());
    EXPECT_TRUE (browser().isUserTab());

    box().clear();
    type ("my vocal");
    key (juce::KeyPress::returnKey);
    EXPECT_FALSE (browser().isNaming());
    EXPECT_EQ (userFileNames(), juce::StringArray ({ "MY VOCAL.orvelpreset" }));
    EXPECT_EQ (stripLabel(), "MY PRESETS / MY VOCAL");
    EXPECT_EQ (browser().getStatus(), "SAVED MY VOCAL");
    EXPECT_EQ (rowNames(), juce::StringArray ({ "MY VOCAL" }));

    clickBrowser (saveAsButton);
    EXPECT_EQ (box().getText(), "MY VOCAL"); // a user preset offers its own name
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (userFileNames(), juce::StringArray ({ "MY VOCAL 2.orvelpreset", "MY VOCAL.orvelpreset" }));
    EXPECT_EQ (stripLabel(), "MY PRESETS / MY VOCAL 2");
    EXPECT_EQ (browser().getStatus(), "SAVED MY VOCAL 2");

    // Escape leaves naming and saves nothing
    clickBrowser (saveAsButton);
    key (juce::KeyPress::escapeKey);
    EXPECT_FALSE (browser().isNaming());
    EXPECT_EQ (browser().getStatus(), "");
    EXPECT_EQ (userFileNames().size(), 2);
    EXPECT_TRUE (browser().isVisible());
}

struct NameCase
{
    const char* what;
    const char* typed;
    // file is the one name expected in the user folder afterwards.
    const char* file; // null: nothing saved
    const char* status;
};

void PrintTo (const NameCase& c, std::ostream* os) { *os << c.what; }

class TypedNames : public BrowserInEditor, public ::testing::WithParamInterface<NameCase>
{
};

// After Return there must be exactly that file or none. The loop checks that every preset file
// under root sits directly in the user folder, whatever path was typed.
TEST_P (TypedNames, ComeOutAsSafeFileNames)
{
    const auto& c = GetParam();
    editor->showBrowserForNaming();
    box().clear();
    type (juce::String (juce::CharPointer_UTF8 (c.typed)));
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (userFileNames(), c.file == nullptr ? juce::StringArray() : juce::StringArray (c.file));
    EXPECT_EQ (browser().getStatus(), c.status);
    for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*.orvelpreset"))
        EXPECT_EQ (f.getParentDirectory(), userFolder) << f.getFullPathName();
}

// As the cases show, names are upper-cased and kept to 40 characters. Slashes, punctuation,
// control characters and letters outside the accepted set are dropped, while dots stay. A name
// left empty or blank saves nothing and leaves the status empty.
INSTANTIATE_TEST_SUITE_P (Cases, TypedNames,
    ::testing::Values (NameCase { "upper case, punctuation dropped", "my vocal!", "MY VOCAL.orvelpreset", "SAVED MY VOCAL" },
        NameCase { "slashes and dots", "../../etc/passwd", "....ETCPASSWD.orvelpreset", "SAVED ....ETCPASSWD" },
        NameCase { "control characters", "a\tb\x01" "c\x7f", "ABC.orvelpreset", "SAVED ABC" },
        NameCase { "100 characters keep 40",
            "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij",
            "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ.orvelpreset", "SAVED ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ" },
        NameCase { "letters outside the set", "caf\xc3\xa9 \xe2\x82\xac", "CAF.orvelpreset", "SAVED CAF" },
        NameCase { "only white space saves nothing", "   ", nullptr, "" },
        NameCase { "only characters the box refuses", "!?/\\", nullptr, "" },
        NameCase { "a dot", ".", "..orvelpreset", "SAVED ." }));

// Two user files with the same preset name list as two SAME rows. Save writes to the file that was
// loaded, b, leaves a at 0.2 and adds no file. The check on b stops at "0.55" because the stored
// value may carry more digits. For a factory preset, Save starts naming instead of writing.
TEST_F (BrowserInEditor, SaveWritesTheLoadedFileAndStartsNamingForAFactoryPreset)
{
    writeUserFile ("a.orvelpreset", presetWith ("SAME", "0.2"));
    writeUserFile ("b.orvelpreset", presetWith ("SAME", "0.8"));
    editor->showBrowser();
    clickBrowser (userTab);
    ASSERT_EQ (rowNames(), juce::StringArray ({ "SAME", "SAME" }));
    clickBrowser (listRow (1));
    EXPECT_NEAR (depth(), 0.8f, 1e-6f);

    processor->getParameters().getParameter ("depth")->setValueNotifyingHost (0.55f);
    clickBrowser (saveButton);
    EXPECT_EQ (browser().getStatus(), "SAVED SAME");
    EXPECT_TRUE (userFolder.getChildFile ("a.orvelpreset").loadFileAsString().contains ("v=\"0.2\""));
    EXPECT_TRUE (userFolder.getChildFile ("b.orvelpreset").loadFileAsString().contains ("v=\"0.55"));
    EXPECT_EQ (userFileNames().size(), 2);

    processor->loadPreset (0);
    clickBrowser (saveButton);
    EXPECT_TRUE (browser().isNaming());
    EXPECT_EQ (box().getText(), "NEW PRESET");
}

// DEFAULT SET would go 2.6 s after it was said, but after 1 s the lasting Save As prompt replaced
// it, and the prompt is still shown at 3 s. SAVED NEW PRESET holds at 2.2 s. The poll then allows
// up to 1.5 s more, since the clearing timer only runs on the message loop.
TEST_F (BrowserInEditor, ANewerStatusOutlivesAnOlderOnesTimeAndTheNamingPromptStays)
{
    editor->showBrowser();
    clickBrowser (setDefaultButton);
    EXPECT_EQ (browser().getStatus(), "DEFAULT SET");
    pump (1000);
    clickBrowser (saveAsButton);
    pump (2000); // past the moment DEFAULT SET was due to go
    EXPECT_EQ (browser().getStatus(), "NAME IT, ENTER TO SAVE");

    key (juce::KeyPress::returnKey);
    EXPECT_EQ (browser().getStatus(), "SAVED NEW PRESET");
    pump (2200);
    EXPECT_EQ (browser().getStatus(), "SAVED NEW PRESET");
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    while (browser().getStatus().isNotEmpty() && juce::Time::getMillisecondCounter() < end)
        pump (20);
    EXPECT_EQ (browser().getStatus(), ""); // 2.6 s after it was said
}

// SET DEFAULT writes default.orvelpreset into the data folder. A processor built afterwards starts
// from its values but is labelled INIT. A directory at that path makes the write fail, which shows
// as COULD NOT SET DEFAULT.
TEST_F (BrowserInEditor, SetDefaultIsWhatTheNextInstanceStartsFrom)
{
    processor->getParameters().getParameter ("depth")->setValueNotifyingHost (0.77f);
    editor->showBrowser();
    clickBrowser (setDefaultButton);
    EXPECT_EQ (browser().getStatus(), "DEFAULT SET");
    EXPECT_TRUE (root.getChildFile ("default.orvelpreset").existsAsFile());
    ResoProcessor next;
    EXPECT_NEAR (next.getParameters().getRawParameterValue ("depth")->load(), 0.77f, 1e-6f);
    EXPECT_EQ (next.getCurrentPresetLabel(), "INIT");

    // a folder where the file would go: said, and the folder is left alone
    ASSERT_TRUE (root.getChildFile ("default.orvelpreset").deleteFile());
    ASSERT_TRUE (root.getChildFile ("default.orvelpreset").getChildFile ("x").create());
    clickBrowser (setDefaultButton);
    EXPECT_EQ (browser().getStatus(), "COULD NOT SET DEFAULT");
}

//==============================================================================
// IMPORT asks its picker for a file; here the picker hands over the test's file at once or later.
class BrowserImport : public BrowserInEditor
{
protected:
    // The callback the panel handed to the picker, kept until the test answers it.
    std::function<void (const juce::File&)> pending;

    void pickLater()
    {
        // The panel calls the picker with a callback for the chosen file. Storing that callback
        // lets the test answer later, or not at all.
        browser().setFilePicker ([this] (std::function<void (const juce::File&)> chosen) { pending = std::move (chosen); });
    }

    void importFile (const juce::File& file)
    {
        pickLater();
        clickBrowser (importButton);
        ASSERT_TRUE (pending != nullptr);
        // pending is emptied before the answer, so each import has to hand over a new callback,
        // which the ASSERT checks.
        auto chosen = std::exchange (pending, nullptr);
        chosen (file);
    }
};

// The import copies the file into the user folder under its upper-cased preset name, loads it,
// switches to the user tab and reports it. Answering with an empty File cancels and changes
// nothing.
TEST_F (BrowserImport, AValidFileIsCopiedLoadedAndShown)
{
    const auto file = outside.getChildFile ("Shared.orvelpreset");
    file.replaceWithText (presetWith ("Shared Vocal", "0.66"));
    editor->showBrowser();
    importFile (file);
    EXPECT_EQ (userFileNames(), juce::StringArray ({ "SHARED VOCAL.orvelpreset" }));
    EXPECT_EQ (label(), "MY PRESETS / SHARED VOCAL");
    EXPECT_EQ (stripLabel(), "MY PRESETS / SHARED VOCAL");
    EXPECT_NEAR (depth(), 0.66f, 1e-6f);
    EXPECT_TRUE (browser().isUserTab());
    EXPECT_EQ (rowNames(), juce::StringArray ({ "SHARED VOCAL" }));
    EXPECT_EQ (browser().getStatus(), "IMPORTED SHARED VOCAL");
    EXPECT_TRUE (file.existsAsFile()) << "the original stays where it was";

    importFile (juce::File()); // the user gave up
    EXPECT_EQ (browser().getStatus(), "IMPORTED SHARED VOCAL");
    EXPECT_EQ (userFileNames().size(), 1);
}

struct RefusedCase
{
    const char* what;
    // When text is null the chosen file is never written.
    const char* text;     // the chosen file's content; null: no file there
    bool blockUserFolder; // a plain file where the user folder would go
    const char* status;
};

void PrintTo (const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedImport : public BrowserImport, public ::testing::WithParamInterface<RefusedCase>
{
};

// Each refusal must leave the label and depth as they were, and no preset file anywhere under
// root.
TEST_P (RefusedImport, SaysWhyAndWritesNothing)
{
    const auto& c = GetParam();
    const auto file = outside.getChildFile ("chosen.orvelpreset");
    if (c.text != nullptr)
        file.replaceWithText (c.text);
    if (c.blockUserFolder)
    {
        userFolder.getParentDirectory().createDirectory();
        userFolder.replaceWithText ("not a folder");
    }
    const auto before = label();
    const float depthBefore = depth();
    editor->showBrowser();
    importFile (file);
    EXPECT_EQ (browser().getStatus(), c.status);
    EXPECT_EQ (label(), before);
    EXPECT_EQ (depth(), depthBefore);
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true, "*.orvelpreset").size(), 0);
}

// Text that is not XML, another root element, a preset with no known parameter and a missing file
// are all refused as not a preset. With a plain file where the user folder goes, the preset is
// read but cannot be saved.
INSTANTIATE_TEST_SUITE_P (Cases, RefusedImport,
    ::testing::Values (RefusedCase { "not XML", "not a preset", false, "NOT A ORVEL PRESET" },
        RefusedCase { "another root", "<OTHER name=\"X\"><P id=\"depth\" v=\"0.5\"/></OTHER>", false, "NOT A ORVEL PRESET" },
        RefusedCase { "no usable value", "<RESO_PRESET name=\"X\"><P id=\"nope\" v=\"1\"/></RESO_PRESET>", false,
            "NOT A ORVEL PRESET" },
        RefusedCase { "a file that is gone", nullptr, false, "NOT A ORVEL PRESET" },
        RefusedCase { "a preset with nowhere to be written", "<RESO_PRESET name=\"X\"><P id=\"depth\" v=\"0.5\"/></RESO_PRESET>",
            true, "COULD NOT SAVE" }));

// The editor is destroyed before the picker answers. The late answer must write no file and load
// nothing, so the label stays INIT.
TEST_F (BrowserImport, AnAnswerAfterTheEditorClosedReachesNothing)
{
    const auto file = outside.getChildFile ("late.orvelpreset");
    file.replaceWithText (presetWith ("LATE", "0.5"));
    editor->showBrowser();
    pickLater();
    clickBrowser (importButton);
    ASSERT_TRUE (pending != nullptr);
    editor.reset();
    pending (file);
    EXPECT_EQ (userFileNames().size(), 0);
    EXPECT_EQ (label(), "INIT");
}

//==============================================================================
TEST_F (BrowserInEditor, DeleteRemovesExactlyTheLoadedFileAfterBeingAsked)
{
    writeUserFile ("a.orvelpreset", presetWith ("SAME", "0.2"));
    writeUserFile ("b.orvelpreset", presetWith ("SAME", "0.8"));
    // open() rebuilds everything so the library lists the two files. User entries come after
    // factoryCount, and first + 1 loads the one with depth 0.8, which is b.
    open();
    const int first = processor->getPresetLibrary().factoryCount();
    processor->loadPreset (first + 1);
    editor->refreshStrip();
    EXPECT_EQ (stripLabel(), "MY PRESETS / SAME");

    // The first press only asks and leaves the drop-down open. The second deletes b alone even
    // though a has the same preset name, closes the drop-down and shows FACTORY / INIT, while the
    // parameters keep their values.
    editor->getStrip().onHit (ResoEditor::hitGear);
    clickGear (gearDelete);
    EXPECT_EQ (userFileNames().size(), 2) << "asked first";
    EXPECT_TRUE (editor->getGear().isVisible());
    clickGear (gearDelete);
    EXPECT_EQ (userFileNames(), juce::StringArray ({ "a.orvelpreset" }));
    EXPECT_FALSE (editor->getGear().isVisible());
    EXPECT_EQ (stripLabel(), "FACTORY / INIT");
    EXPECT_NEAR (depth(), 0.8f, 1e-6f) << "the sound stays";

    // nothing current now: DELETE does nothing
    editor->showGear();
    clickGear (gearDelete);
    clickGear (gearDelete);
    EXPECT_EQ (userFileNames().size(), 1);
}

TEST_F (BrowserInEditor, ADeleteThatLeavesTheFileSaysSo)
{
    // The preset is stored under its upper-cased name, which is the path checked next.
    ASSERT_TRUE (processor->saveUserPreset ("stuck", false));
    const auto file = userFolder.getChildFile ("STUCK.orvelpreset");
    // in its place, something that cannot be removed
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.getChildFile ("inside").create());

    // The failed removal keeps the drop-down open, relabels DELETE (item 1) and leaves the preset
    // current and its path in place.
    editor->showGear();
    clickGear (gearDelete);
    clickGear (gearDelete);
    EXPECT_TRUE (editor->getGear().isVisible());
    EXPECT_EQ (editor->getGear().getItems()[1].label, "COULD NOT DELETE");
    EXPECT_EQ (stripLabel(), "MY PRESETS / STUCK");
    EXPECT_TRUE (file.exists());
}

TEST_F (BrowserInEditor, TheOverlaysStayUnderTheHelpAndMenuButtons)
{
    auto& content = editor->getContent();
    // Takes the content's children in their current order, so a reordering by an overlay would
    // show up.
    const auto order = [&content] {
        std::vector<juce::Component*> children;
        for (auto* c : content.getChildren())
            children.push_back (c);
        return children;
    };
    const auto before = order();
    // Showing either overlay must leave the child order unchanged, and opening the drop-down hides
    // the browser.
    editor->showBrowser();
    EXPECT_EQ (order(), before);
    editor->showGear();
    EXPECT_EQ (order(), before);
    EXPECT_FALSE (browser().isVisible());

    // QUICKSTART closes the drop-down and shows the quickstart overlay.
    clickGear (gearQuickstart);
    EXPECT_FALSE (editor->getGear().isVisible());
    EXPECT_TRUE (editor->getOverlays().getQuickstart().isVisible());
}

} // namespace
