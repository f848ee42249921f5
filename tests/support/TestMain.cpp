// The main of every test program. Before a test runs, HOME points at a fresh temporary folder (and the per-user
// config folder with it), so that nothing a test does, nor a program or hosted bundle it starts, reads or writes
// the user's own files; the folder is removed at the end. A program whose HOME is still the user's real one
// (or became it again during the run) says so and fails.
//
// Built twice from this file: with the framework (ORVEL_TEST_WITH_FRAMEWORK=1) for every program on the JUCE
// side, which also runs the tests inside the framework (timers, components, windows under Xvfb) and points the
// plug-in's data folder into the temporary HOME, or the folder a parent test hands over with
// --orvel-data-root=<folder>; and without it for the engine's tests, which are plain C++.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

#if ORVEL_TEST_WITH_FRAMEWORK
 #include "base/UserData.h"
 #include "support/TestDataRoot.h"
 #include "support/XErrors.h"

 #include <juce_gui_basics/juce_gui_basics.h>

namespace reso::test
{
juce::File childDataRoot;
}
#endif

namespace
{
namespace fs = std::filesystem;

// The user's home folder as the system knows it, whatever HOME says.
fs::path realHome()
{
    if (const auto* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

bool sameFolder (const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return ! a.empty() && ! b.empty() && fs::equivalent (a, b, error);
}

// True when HOME names the temporary home and neither the user's real home nor the HOME we were started with.
bool homeIsIsolated (const fs::path& temporaryHome, const fs::path& startHome)
{
    const char* home = std::getenv ("HOME");
    return home != nullptr && sameFolder (home, temporaryHome) && ! sameFolder (home, realHome())
           && ! sameFolder (home, startHome);
}

int fail (const std::string& why)
{
    std::fprintf (stderr, "\n*** test main: %s: no test may touch the user's own files ***\n\n", why.c_str());
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const char* startHomeText = std::getenv ("HOME");
    const fs::path startHome = startHomeText != nullptr ? startHomeText : "";

    std::string pattern = (fs::temp_directory_path() / "orvel-test-home-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        return fail ("cannot make a temporary HOME in " + fs::temp_directory_path().string());
    const fs::path home = pattern;

    ::setenv ("HOME", home.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    int result = 0;
    if (! homeIsIsolated (home, startHome))
    {
        result = fail ("HOME is still the user's home (" + startHome.string() + ")");
    }
    else
    {
#if ORVEL_TEST_WITH_FRAMEWORK
        const juce::String rootOption ("--orvel-data-root=");
        for (int i = 1; i < argc; ++i)
            if (juce::String (argv[i]).startsWith (rootOption))
                reso::test::childDataRoot
                    = juce::File (juce::String (argv[i]).fromFirstOccurrenceOf (rootOption, false, false));

        reso::test::prepareX11();
        reso::setUserDataFolderOverride (reso::test::childDataRoot != juce::File()
                                             ? reso::test::childDataRoot
                                             : juce::File (home.string()).getChildFile (".config/Tesmar/ORVEL"));
        {
            juce::ScopedJuceInitialiser_GUI framework;
            result = RUN_ALL_TESTS();
        }
#else
        result = RUN_ALL_TESTS();
#endif
        if (! homeIsIsolated (home, startHome))
            result = fail ("a test pointed HOME back at the user's home");
    }

    std::error_code ignored;
    fs::remove_all (home, ignored);
    return result;
}
