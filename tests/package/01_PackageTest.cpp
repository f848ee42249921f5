#include "base/ShippedFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <stdlib.h>
#include <unistd.h>

// The release packages as a distribution checks them, from the trees the fixture unpacked (make-packages.sh):
// the .deb holds exactly the expected files, says what it is and passes lintian; the plug-ins from its root load
// in the framework's hosts and render what orvel-render from the same root renders; the menu entry and the
// manual pages are valid; the programs find their licence texts wherever they were put, the per-user tarball
// moved and installed as its INSTALL note says included.

namespace
{

const juce::File checkDir (ORVEL_PACKAGE_CHECK_DIR);
const juce::File root = checkDir.getChildFile ("root");
const juce::File tarball = checkDir.getChildFile ("tarball").getChildFile (ORVEL_TARBALL_NAME);
const juce::String arch = ORVEL_ARCHITECTURE;

juce::File debFile()
{
    const auto found = checkDir.getChildFile ("packages").findChildFiles (juce::File::findFiles, false, "*.deb");
    return found.size() == 1 ? found[0] : juce::File();
}

// Runs a shell command; its output (standard and error) and exit code.
std::pair<juce::String, int> shell (const juce::String& command)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray{ "/bin/sh", "-c", "{ " + command + "; } 2>&1" }))
        return { "could not start: " + command, -1 };
    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return { text, (int) process.getExitCode() };
}

juce::String quoted (const juce::File& f) { return "'" + f.getFullPathName() + "'"; }

// Every file and link under a folder, by its path relative to it.
std::set<std::string> filesUnder (const juce::File& folder)
{
    std::set<std::string> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        if (! entry.isDirectory() || entry.getFile().isSymbolicLink())
            files.insert (entry.getFile().getRelativePathFrom (folder).toStdString());
    return files;
}

std::string join (const std::set<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "  " + line + "\n";
    return text;
}

// What the .deb installs, by its path under the root; the tarball holds the same for one user.
std::set<std::string> expectedInPackage()
{
    std::set<std::string> files{ "usr/bin/orvel", "usr/bin/orvel-render", "usr/lib/lv2/Tesmar ORVEL.lv2/dsp.ttl",
        "usr/lib/lv2/Tesmar ORVEL.lv2/libTesmar ORVEL.so", "usr/lib/lv2/Tesmar ORVEL.lv2/manifest.ttl",
        "usr/lib/lv2/Tesmar ORVEL.lv2/ui.ttl",
        ("usr/lib/vst3/Tesmar ORVEL.vst3/Contents/" + arch + "/Tesmar ORVEL.so").toStdString(),
        "usr/share/applications/tesmar-orvel.desktop", "usr/share/doc/tesmar-orvel/README.md",
        "usr/share/doc/tesmar-orvel/changelog.gz", "usr/share/doc/tesmar-orvel/copyright",
        "usr/share/icons/hicolor/scalable/apps/tesmar-orvel.svg", "usr/share/man/man1/orvel.1.gz",
        "usr/share/man/man1/orvel-render.1.gz" };
    for (const auto* licences : { "usr/lib/lv2/Tesmar ORVEL.lv2/Licenses/",
             "usr/lib/vst3/Tesmar ORVEL.vst3/Contents/Resources/Licenses/", "usr/share/doc/tesmar-orvel/" })
        for (const auto* text :
            { "LICENSE", "THIRD_PARTY_NOTICES.md", "JetBrainsMono-OFL.txt", "SpaceGrotesk-OFL.txt" })
            files.insert (std::string (licences) + text);
    return files;
}

TEST (DebianPackage, HoldsExactlyTheExpectedFiles)
{
    ASSERT_TRUE (debFile().existsAsFile());
    const auto actual = filesUnder (root);
    const auto expected = expectedInPackage();
    EXPECT_EQ (actual, expected) << "unpacked:\n" << join (actual) << "expected:\n" << join (expected);
    for (const auto* program : { "usr/bin/orvel", "usr/bin/orvel-render" })
        EXPECT_EQ (::access (root.getChildFile (program).getFullPathName().toRawUTF8(), X_OK), 0) << program;
}

TEST (DebianPackage, SaysWhatItIsAndWhatItNeeds)
{
    const auto field = [] (const char* name)
    { return shell ("dpkg-deb -f " + quoted (debFile()) + " " + name).first.trim(); };
    EXPECT_EQ (field ("Package"), "tesmar-orvel");
    EXPECT_EQ (field ("Version"), ORVEL_PACKAGE_VERSION);
    EXPECT_EQ (field ("Section"), "sound");
    EXPECT_EQ (field ("Maintainer"), "Tesmar <support@tesmar.audio>");
    EXPECT_TRUE (field ("Description").startsWith ("resonance suppressor audio plug-in")) << field ("Description");
    // worked out by dpkg-shlibdeps from what the programs and modules link
    const auto depends = field ("Depends");
    for (const auto* library : { "libc6", "libstdc++6", "libasound2", "libfreetype6", "libflac12", "libgl1" })
        EXPECT_TRUE (depends.contains (library)) << library << " in " << depends;
}

// lintian reports no error; every warning it gives is one the README keeps, with its reason.
TEST (DebianPackage, LintianFindsNoError)
{
    const auto [output, exitCode] = shell ("lintian --allow-root --no-tag-display-limit " + quoted (debFile()));
    EXPECT_EQ (exitCode, 0) << output;
    const auto readme = juce::File (ORVEL_README_PATH).loadFileAsString();
    const std::regex tagLine (R"(^([EWIPX]): tesmar-orvel[^:]*: ([a-z0-9-]+))");
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        std::smatch match;
        const auto text = line.toStdString();
        if (! std::regex_search (text, match, tagLine))
            continue;
        EXPECT_NE (match[1].str(), "E") << line;
        if (match[1].str() == "W")
        {
            EXPECT_TRUE (readme.contains ("`" + juce::String (match[2].str()) + "`"))
                << "a warning the README does not keep: " << line;
        }
    }
}

//==============================================================================
// The demonstration rendered by orvel-render from the root, and the plug-ins from the root run over its input
// as a host runs them: the same processor, so the same output once the latency is accounted for.
class FromTheRoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto [output, exitCode] =
            shell (quoted (root.getChildFile ("usr/bin/orvel-render")) + " --demo " + quoted (demo) + " -q");
        ASSERT_EQ (exitCode, 0) << output;
        input = read (demo.getChildFile ("demo-input.wav"));
        rendered = read (demo.getChildFile ("demo-output.wav"));
        ASSERT_EQ (input.getNumChannels(), 2);
        ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
    }

    void TearDown() override { demo.deleteRecursively(); }

    static juce::AudioBuffer<float> read (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        juce::AudioBuffer<float> buffer;
        if (reader != nullptr)
        {
            buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        }
        return buffer;
    }

    // Runs the input through the hosted plug-in in blocks of 512 samples, then latency samples of silence, and
    // gives the largest difference from the render (the output read latency samples later).
    float largestDifference (juce::AudioPluginInstance& instance)
    {
        constexpr int block = 512;
        const int length = input.getNumSamples();
        juce::AudioBuffer<float> buffer (2, block), output (2, length + latency + block);
        juce::MidiBuffer midi;
        for (int start = 0; start < length + latency; start += block)
        {
            buffer.clear();
            for (int ch = 0; ch < 2; ++ch)
                if (start < length)
                    buffer.copyFrom (ch, 0, input, ch, start, std::min (block, length - start));
            instance.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, buffer, ch, 0, block);
        }
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int t = 0; t < length; ++t)
                worst = std::max (worst, std::abs (output.getSample (ch, t + latency) - rendered.getSample (ch, t)));
        return worst;
    }

    static constexpr double rate = 48000.0;
    static constexpr int latency = 2048;                // "NORMAL", the default quality
    static constexpr float quantum = 1.0f / 8388608.0f; // the render is written at 24 bits

    juce::File demo = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvel-package-demo-" + juce::Uuid().toString());
    juce::AudioBuffer<float> input, rendered;
};

TEST_F (FromTheRoot, OrvelRenderRendersTheDemo)
{
    for (const auto* name : { "demo-input.wav", "demo-output.wav", "demo-report.csv", "demo-plot.png" })
        EXPECT_GT (demo.getChildFile (name).getSize(), 0) << name;
    EXPECT_GT (input.getNumSamples(), (int) rate);
    // it cut something: the output is not the input
    float change = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int t = 0; t < input.getNumSamples(); ++t)
            change = std::max (change, std::abs (input.getSample (ch, t) - rendered.getSample (ch, t)));
    EXPECT_GT (change, 0.01f);
}

TEST_F (FromTheRoot, Vst3LoadsInTheFrameworksHostAndRendersTheSame)
{
    const auto bundle = root.getChildFile ("usr/lib/vst3/Tesmar ORVEL.vst3");
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (types.size(), 1) << "no plug-in in " << bundle.getFullPathName();
    EXPECT_EQ (types[0]->name, "Tesmar ORVEL");
    EXPECT_EQ (types[0]->version, ORVEL_PACKAGE_VERSION);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->enableAllBuses();
    instance->prepareToPlay (rate, 512);
    EXPECT_EQ (instance->getLatencySamples(), latency);
    EXPECT_LE (largestDifference (*instance), quantum);
}

TEST_F (FromTheRoot, Lv2IsListedByLv2lsAndRendersTheSame)
{
    // the lilv tools look only in the root (LV2_PATH), the framework's host is given it as its search path
    const auto lv2Folder = root.getChildFile ("usr/lib/lv2");
    ASSERT_EQ (::setenv ("LV2_PATH", lv2Folder.getFullPathName().toRawUTF8(), 1), 0);

    const auto [list, listed] = shell ("lv2ls");
    ASSERT_EQ (listed, 0) << list;
    EXPECT_TRUE (list.contains (ORVEL_LV2_URI)) << list;
    const auto [info, described] = shell (juce::String ("lv2info ") + ORVEL_LV2_URI);
    EXPECT_TRUE (info.contains ("file://" + lv2Folder.getFullPathName())) << info;

    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (lv2Folder.getFullPathName()), true, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, ORVEL_LV2_URI);
    ASSERT_EQ (types.size(), 1) << "not found: " << ORVEL_LV2_URI;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->enableAllBuses();
    instance->prepareToPlay (rate, 512);
    EXPECT_LE (largestDifference (*instance), quantum);
    EXPECT_EQ (instance->getLatencySamples(), latency); // an LV2 host reads it from the port once the plug-in ran
}

//==============================================================================
TEST (DebianPackage, DesktopEntryIsValidAndStartsTheInstalledProgram)
{
    const auto entry = root.getChildFile ("usr/share/applications/tesmar-orvel.desktop");
    const auto [output, exitCode] = shell ("desktop-file-validate " + quoted (entry));
    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (output.trim().isEmpty()) << output; // no hint or warning either

    juce::StringPairArray keys;
    for (const auto& line : juce::StringArray::fromLines (entry.loadFileAsString()))
        if (line.containsChar ('='))
            keys.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    EXPECT_TRUE (root.getChildFile ("usr/bin").getChildFile (keys["Exec"]).existsAsFile()) << keys["Exec"];
    EXPECT_TRUE (root.getChildFile ("usr/share/icons/hicolor/scalable/apps/" + keys["Icon"] + ".svg").existsAsFile())
        << keys["Icon"];
}

// Each program's manual page renders without a warning and names every option its --help names.
class ManualPage : public ::testing::TestWithParam<const char*>
{
};

TEST_P (ManualPage, MatchesTheProgramsHelp)
{
    const juce::String program = GetParam();
    const auto page = root.getChildFile ("usr/share/man/man1/" + program + ".1.gz");
    ASSERT_TRUE (page.existsAsFile());
    const auto [text, rendered] =
        shell ("LC_ALL=C MANWIDTH=100 man --warnings -l " + quoted (page) + " 2>&1 >/dev/null");
    EXPECT_TRUE (text.trim().isEmpty()) << text; // what groff warns about
    const auto [manual, shown] = shell ("LC_ALL=C MANWIDTH=200 man -l " + quoted (page) + " | col -b");
    ASSERT_EQ (shown, 0) << manual;
    EXPECT_TRUE (manual.contains ("NAME")) << manual;

    const auto [help, helped] = shell (quoted (root.getChildFile ("usr/bin/" + program)) + " --help");
    ASSERT_EQ (helped, 0) << help;
    const std::regex option (R"((^|[\s,])(--?[a-zA-Z][a-z-]*))");
    const auto helpText = help.toStdString();
    int options = 0;
    for (auto it = std::sregex_iterator (helpText.begin(), helpText.end(), option); it != std::sregex_iterator(); ++it)
    {
        ++options;
        EXPECT_TRUE (manual.contains ((*it)[2].str())) << (*it)[2].str() << " missing from " << program << ".1";
    }
    EXPECT_GE (options, 2);
}

INSTANTIATE_TEST_SUITE_P (Programs, ManualPage, ::testing::Values ("orvel", "orvel-render"),
    [] (const auto& testCase) { return juce::String (testCase.param).removeCharacters ("-").toStdString(); });

//==============================================================================
TEST (Tarball, LaidOutForOneUser)
{
    ASSERT_TRUE (tarball.isDirectory()) << tarball.getFullPathName();
    std::set<std::string> expected{ "INSTALL" };
    for (auto file : expectedInPackage())
    {
        for (const auto& [system, user] : { std::pair<std::string, std::string>{ "usr/lib/vst3/", "vst3/" },
                 { "usr/lib/lv2/", "lv2/" }, { "usr/", "" } })
            if (file.rfind (system, 0) == 0)
            {
                file = user + file.substr (system.size());
                break;
            }
        expected.insert (file);
    }
    const auto actual = filesUnder (tarball);
    EXPECT_EQ (actual, expected) << "unpacked:\n" << join (actual) << "expected:\n" << join (expected);
}

//==============================================================================
// The standalone program reports where it found its licence texts (what its about window links to), from wherever
// it was installed: the .deb's root, started through PATH by a link in another folder, the tarball moved elsewhere,
// the tarball installed into a home folder by the commands of its INSTALL note.
struct InstallCase
{
    const char* name;
    // sets the install up under scratch; gives the command that starts the program and the expected folder
    std::function<std::pair<juce::String, juce::File> (const juce::File& scratch)> prepare;
};

void PrintTo (const InstallCase& c, std::ostream* os) { *os << c.name; }

class InstalledProgram : public ::testing::TestWithParam<InstallCase>
{
protected:
    void TearDown() override { scratch.deleteRecursively(); }
    juce::File scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("orvel-installed-" + juce::Uuid().toString());
};

TEST_P (InstalledProgram, FindsItsLicenceTexts)
{
    ASSERT_TRUE (scratch.createDirectory().wasOk());
    const auto [command, expected] = GetParam().prepare (scratch);
    const auto [output, exitCode] = shell ("cd " + quoted (scratch) + " && " + command + " --version");
    ASSERT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (output.startsWith ("orvel (Tesmar ORVEL) " ORVEL_PACKAGE_VERSION)) << output;
    const auto found = output.fromFirstOccurrenceOf ("Licence texts: ", false, false).trim();
    EXPECT_EQ (found, expected.getFullPathName()) << output;
    EXPECT_TRUE (juce::File (found).getChildFile ("THIRD_PARTY_NOTICES.md").existsAsFile()) << found;
}

juce::File copyOfTarball (const juce::File& scratch)
{
    const auto copy = scratch.getChildFile ("unpacked");
    EXPECT_EQ (shell ("cp -R " + quoted (tarball) + " " + quoted (copy)).second, 0);
    return copy;
}

INSTANTIATE_TEST_SUITE_P (Places, InstalledProgram,
    ::testing::Values (InstallCase{ "DebianRoot",
                           [] (const juce::File&)
                           {
                               return std::make_pair (quoted (root.getChildFile ("usr/bin/orvel")),
                                   root.getChildFile ("usr/share/doc/tesmar-orvel"));
                           } },
        InstallCase{ "ThroughALinkOnThePath",
            [] (const juce::File& scratch)
            {
                const auto links = scratch.getChildFile ("links");
                links.createDirectory();
                root.getChildFile ("usr/bin/orvel").createSymbolicLink (links.getChildFile ("orvel"), true);
                return std::make_pair (
                    "PATH=" + quoted (links) + ":$PATH orvel", root.getChildFile ("usr/share/doc/tesmar-orvel"));
            } },
        InstallCase{ "TarballMovedElsewhere",
            [] (const juce::File& scratch)
            {
                const auto moved = scratch.getChildFile ("moved/elsewhere");
                moved.getParentDirectory().createDirectory();
                copyOfTarball (scratch).moveFileTo (moved);
                return std::make_pair (
                    juce::String ("moved/elsewhere/bin/orvel"), moved.getChildFile ("share/doc/tesmar-orvel"));
            } },
        InstallCase{ "TarballInstalledAsItsNoteSays",
            [] (const juce::File& scratch)
            {
                // the note's own commands, run in the unpacked folder with HOME at a fresh folder
                const auto home = scratch.getChildFile ("home");
                home.createDirectory();
                const auto unpacked = copyOfTarball (scratch);
                juce::StringArray commands;
                for (const auto& line :
                    juce::StringArray::fromLines (unpacked.getChildFile ("INSTALL").loadFileAsString()))
                    if (line.startsWith ("    mkdir ") || line.startsWith ("    cp "))
                        commands.add (line.trim());
                EXPECT_EQ (commands.size(), 5) << "the note's install commands";
                const auto [output, exitCode] = shell ("cd " + quoted (unpacked) + " && export HOME=" + quoted (home)
                                                       + " && " + commands.joinIntoString (" && "));
                EXPECT_EQ (exitCode, 0) << output;
                unpacked.deleteRecursively(); // nothing of the unpacked folder is used once installed
                EXPECT_TRUE (home.getChildFile (".vst3/Tesmar ORVEL.vst3").isDirectory());
                EXPECT_TRUE (home.getChildFile (".lv2/Tesmar ORVEL.lv2/manifest.ttl").existsAsFile());
                return std::make_pair (quoted (home.getChildFile (".local/bin/orvel")),
                    home.getChildFile (".local/share/doc/tesmar-orvel"));
            } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The plug-ins' modules in the root find the licence texts their bundles carry.
TEST (DebianPackage, PluginModulesFindTheLicencesInTheirBundles)
{
    const auto vst3 = root.getChildFile ("usr/lib/vst3/Tesmar ORVEL.vst3");
    EXPECT_EQ (reso::shippedLicences (vst3.getChildFile ("Contents/" + arch + "/Tesmar ORVEL.so")),
        vst3.getChildFile ("Contents/Resources/Licenses"));
    const auto lv2 = root.getChildFile ("usr/lib/lv2/Tesmar ORVEL.lv2");
    EXPECT_EQ (reso::shippedLicences (lv2.getChildFile ("libTesmar ORVEL.so")), lv2.getChildFile ("Licenses"));
}

} // namespace
