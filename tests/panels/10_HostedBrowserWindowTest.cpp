#include "base/BuildInfo.h"
#include "panels/BrowserModel.h"
#include "panels/GearPanel.h"
#include "support/HostedEditorSession.h"

#include <gtest/gtest.h>

namespace
{
using namespace reso::test;

juce::File dataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tesmar/ORVEL");
}

juce::File userFolder() { return dataFolder().getChildFile ("UserPresets/MY PRESETS"); }

// Every test starts without user presets and without a default preset, before the plug-in is created.
struct FreshPresets
{
    FreshPresets()
    {
        dataFolder().getChildFile ("UserPresets").deleteRecursively();
        dataFolder().getChildFile ("default.orvelpreset").deleteFile();
    }
};

juce::Image picture (const tesmar::ui::LayerList& list)
{
    juce::Image image (juce::Image::RGB, 1000, 560, true);
    juce::Graphics g (image);
    tesmar::ui::paintLayers (g, list);
    return image;
}

// The browser and the settings drop-down in the real window, clicked and typed into with xdotool; what they
// did is read back through the host and from the user's folder.
class HostedBrowser : public ::testing::Test
{
protected:
    FreshPresets fresh;
    HostedEditorSession session;

    juce::String presetName()
    {
        auto state = session.projectState();
        return state != nullptr ? state->getStringAttribute ("presetFolder") + " / " + state->getStringAttribute ("presetName")
                                : juce::String ("no state");
    }

    juce::StringArray userFiles()
    {
        juce::StringArray names;
        for (const auto& f : userFolder().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (true);
        return names;
    }

    // The browser's list as it is drawn with these rows and nothing current or hovered.
    static juce::Image listPicture (std::initializer_list<const char*> rows)
    {
        reso::ui::browser::View view;
        view.folders = reso::ui::browser::folders (false);
        for (auto* row : rows)
            view.rowNames.push_back (row);
        return picture (reso::ui::browser::layers (view));
    }

    // The figure of the drop-down's latency as it is drawn for this latency.
    static juce::Image infoPicture (int latency)
    {
        const auto items = reso::ui::gear::items ({ reso::build::productVersion, latency, false });
        return picture (reso::ui::gear::layers (items, -1));
    }

    static juce::Rectangle<int> latencyFigure()
    {
        const auto before = "VERSION " + juce::String (reso::build::productVersion)
                            + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 LATENCY "));
        const int x = 488 + juce::roundToInt (tesmar::ui::measureText (before, 9.0f, 12.0f));
        return { x, 148, 36, 14 };
    }
};

const juce::Rectangle<int> listArea { 406, 114, 340, 270 };

TEST_F (HostedBrowser, OpensSearchesStepsWithTheKeysAndCloses)
{
    ASSERT_TRUE (session.open());
    session.moveTo (100, 300);
    const auto closed = session.capture();
    EXPECT_FALSE (isNear (session.shownAt (closed, 250, 300), 0xFF1C1D21));

    session.click (500, 20); // the preset field
    const auto all = listPicture ({ "SUB CLEAN", "BOX CUT", "AMP FIZZ", "SNARE RING", "TOM BOX", "OVERHEAD HARSH",
                                    "ACOUSTIC BOOM", "ELECTRIC FIZZ", "CABINET HONK", "PIANO HONK", "EP BELL" });
    auto shot = session.captureWhen ([&] (const juce::Image& s) { return session.differingShare (s, all, listArea) < 0.01; });
    EXPECT_TRUE (isNear (session.shownAt (shot, 250, 300), 0xFF1C1D21)); // the card
    EXPECT_LT (session.differingShare (shot, all, listArea), 0.01);

    session.type ("box"); // the search box has the keyboard
    const auto found = listPicture ({ "BOX CUT", "TOM BOX" });
    shot = session.captureWhen ([&] (const juce::Image& s) { return session.differingShare (s, found, listArea) < 0.01; });
    EXPECT_LT (session.differingShare (shot, listPicture ({ "BOX CUT", "TOM BOX" }), listArea), 0.01);
    const juce::Rectangle<int> twoRows { 430, 118, 160, 44 };
    EXPECT_LT (session.differingShare (shot, listPicture ({ "BOX CUT", "TOM BOX" }), twoRows), 0.01);
    EXPECT_GT (session.differingShare (shot, listPicture ({ "SUB CLEAN", "BOX CUT" }), twoRows), 0.02);

    session.key ("Down");
    EXPECT_EQ (HostedPlugin::awaited ([this] { return presetName(); }, juce::String ("BASS / BOX CUT")), "BASS / BOX CUT");
    session.key ("Down");
    EXPECT_EQ (HostedPlugin::awaited ([this] { return presetName(); }, juce::String ("DRUMS / TOM BOX")), "DRUMS / TOM BOX");
    session.key ("Up");
    EXPECT_EQ (HostedPlugin::awaited ([this] { return presetName(); }, juce::String ("BASS / BOX CUT")), "BASS / BOX CUT");

    session.key ("Escape"); // clears the search
    session.click (320, 204); // GUITARS
    session.click (500, 152); // its second row
    EXPECT_EQ (HostedPlugin::awaited ([this] { return presetName(); }, juce::String ("GUITARS / ELECTRIC FIZZ")), "GUITARS / ELECTRIC FIZZ");

    session.click (239, 300); // just outside the card
    session.moveTo (100, 300);
    EXPECT_FALSE (HostedPlugin::awaited ([this] { return (bool) isNear (session.shownAt (session.capture(), 250, 300), 0xFF1C1D21); }, false));
}

TEST_F (HostedBrowser, SaveAsTwiceThenDeleteAfterBeingAsked)
{
    ASSERT_TRUE (session.open());
    session.click (500, 20);
    session.click (405, 416); // SAVE AS: the box holds NEW PRESET, selected
    session.type ("my vocal");
    session.key ("Return");
    EXPECT_EQ (HostedPlugin::awaited ([this] { return userFiles(); }, juce::StringArray ({ "MY VOCAL.orvelpreset" })), juce::StringArray ({ "MY VOCAL.orvelpreset" }));
    EXPECT_EQ (HostedPlugin::awaited ([this] { return presetName(); }, juce::String ("MY PRESETS / MY VOCAL")), "MY PRESETS / MY VOCAL");

    session.click (405, 416); // the same name again
    session.key ("Return");
    EXPECT_EQ (HostedPlugin::awaited ([this] { return userFiles(); }, juce::StringArray ({ "MY VOCAL 2.orvelpreset", "MY VOCAL.orvelpreset" })), juce::StringArray ({ "MY VOCAL 2.orvelpreset", "MY VOCAL.orvelpreset" }));
    EXPECT_EQ (HostedPlugin::awaited ([this] { return presetName(); }, juce::String ("MY PRESETS / MY VOCAL 2")), "MY PRESETS / MY VOCAL 2");

    session.key ("Escape"); // the box is empty: the browser closes
    session.click (694, 20); // the settings button
    session.click (600, 85);  // DELETE asks
    EXPECT_EQ (userFiles().size(), 2);
    session.click (600, 85); // CONFIRM DELETE
    EXPECT_EQ (HostedPlugin::awaited ([this] { return userFiles(); }, juce::StringArray ({ "MY VOCAL.orvelpreset" })), juce::StringArray ({ "MY VOCAL.orvelpreset" }));
    EXPECT_EQ (HostedPlugin::awaited ([this] { return presetName(); }, juce::String (" / ")), " / ");

    session.click (694, 20);
    session.click (600, 85); // nothing current: DELETE is off
    session.click (600, 85);
    EXPECT_EQ (userFiles().size(), 1);
}

// Two busy loops for as long as the object lives: a machine as loaded as one running a heavy session.
struct BusyLoops
{
    juce::ChildProcess loops[2];
    BusyLoops()
    {
        for (auto& loop : loops)
            EXPECT_TRUE (loop.start (juce::StringArray { "sh", "-c", "while :; do :; done" }, 0));
    }
    ~BusyLoops()
    {
        for (auto& loop : loops)
            loop.kill();
    }
};

// A user who names a preset, presses Return and goes straight on to the next, twenty times, on a loaded
// machine. All of it reaches the window while the editor is busy (the message thread does not run until the
// last key has been sent), so the editor sees each click, name and Return only behind the ones before, and
// all of them before anything it put off for later: each acts only if the editor takes its input in the
// order it came.
TEST_F (HostedBrowser, NamesTypedAndSavedAtOnceUnderLoadAreAllKept)
{
    ASSERT_TRUE (session.open());
    BusyLoops busy;
    const auto send = [] (const juce::String& arguments) {
        juce::ChildProcess xdotool;
        ASSERT_TRUE (xdotool.start (juce::StringArray::fromTokens ("xdotool " + arguments, false)));
        xdotool.waitForProcessToFinish (10000);
        EXPECT_EQ (xdotool.getExitCode(), 0u) << arguments;
    };
    const auto closed = session.shownAt (session.capture(), 300, 60);
    session.click (500, 20); // the preset field: the browser opens, its box has the keyboard
    const auto shown = session.captureWhen ([&] (const juce::Image& shot) { return session.shownAt (shot, 300, 60) != closed; });
    ASSERT_NE (session.shownAt (shown, 300, 60), closed) << "the browser's card";
    juce::StringArray expected;
    for (int i = 1; i <= 20; ++i)
    {
        send (session.pointer (405, 416) + " click 1"); // SAVE AS: NEW PRESET, or the last name, selected
        send ("type --delay 20 take" + juce::String (i));
        send ("key Return");
        expected.add ("TAKE" + juce::String (i) + ".orvelpreset");
    }
    expected.sort (true);
    EXPECT_EQ (HostedPlugin::awaited ([this] { return userFiles(); }, expected, 60000), expected);
    EXPECT_EQ (HostedPlugin::awaited ([this] { return presetName(); }, juce::String ("MY PRESETS / TAKE20")), "MY PRESETS / TAKE20");
}

TEST_F (HostedBrowser, SetDefaultIsWhereTheNextInstanceStarts)
{
    ASSERT_TRUE (session.open());
    session.click (930, 419); // HARD
    ASSERT_EQ (session.param ("Mode").getCurrentValueAsText(), "HARD");
    session.click (500, 20);
    session.click (538, 416); // SET DEFAULT
    EXPECT_TRUE (dataFolder().getChildFile ("default.orvelpreset").existsAsFile());

    juce::String error;
    auto next = HostedPlugin::create (48000.0, 512, error);
    ASSERT_NE (next, nullptr) << error;
    EXPECT_EQ (HostedPlugin::parameter (*next, "Mode")->getCurrentValueAsText(), "HARD");
}

TEST_F (HostedBrowser, TheDropDownShowsTheLatencyOfTheQuality)
{
    ASSERT_TRUE (session.open());
    session.click (694, 20);
    session.moveTo (600, 300);
    auto shot = session.captureWhen ([&] (const juce::Image& s) { return session.differingShare (s, infoPicture (2048), latencyFigure()) < 0.02; });
    EXPECT_LT (session.differingShare (shot, infoPicture (2048), latencyFigure()), 0.02);
    EXPECT_GT (session.differingShare (shot, infoPicture (4096), latencyFigure()), 0.05);

    session.key ("Escape");
    session.click (943, 479); // HIGH
    session.click (694, 20);
    session.moveTo (600, 300);
    shot = session.captureWhen ([&] (const juce::Image& s) { return session.differingShare (s, infoPicture (4096), latencyFigure()) < 0.02; });
    EXPECT_LT (session.differingShare (shot, infoPicture (4096), latencyFigure()), 0.02);
}

} // namespace
