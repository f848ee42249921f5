#include "processor/UserData.h"
#include "support/XErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The kit and editor tests run inside the framework (timers, components, windows under Xvfb). Nothing may
// touch the user's real folders: HOME, the per-user config folder and the plug-in's data folder all point
// into a temporary folder, which the hosted bundle (HOME-based) sees as well.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    reso::test::prepareX11();

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvel-test-home-" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    reso::setUserDataFolderOverride (home.getChildFile (".config/Tesmar/ORVEL"));

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
