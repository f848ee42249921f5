#include "RenderToolHarness.h"

#include "processor/Parameters.h"
#include "render/SignalGenerators.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

// What a render must never do to the user: write silence because a preset held a bad number, start from a
// default preset the user never asked for, leave debris after a hang-up, write into the plug-in's boot log,
// or keep quiet about the files it already replaced before a later step failed.

namespace
{

using namespace reso::test;

double rmsOf (const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t t = from; t < x.size(); ++t)
        sum += (double) x[t] * x[t];
    return std::sqrt (sum / (double) std::max<size_t> (1, x.size() - from));
}

// A noise signal with a resonance that the factory defaults cut.
Channels resonantInput (int length)
{
    auto x = reso::signals::pinkNoise (length, 17, 0.1f);
    reso::signals::addResonance (x, 48000.0, 2500.0, 12.0, 8.0);
    return { x };
}

juce::String presetText (const juce::String& value)
{
    juce::String text = "<RESO_PRESET format=\"1\" name=\"BAD\">";
    for (const auto& id : reso::presetParameterIds())
        text << "<P id=\"" << id << "\" v=\"" << value << "\"/>";
    return text + "</RESO_PRESET>";
}

TEST_F (RenderToolTest, APresetFullOfNanRendersAudio)
{
    const auto input = resonantInput (48000 * 2);
    writeAudio (file ("in.wav"), input, 48000.0, 32);
    ASSERT_TRUE (file ("nan.orvelpreset").replaceWithText (presetText ("nan")));

    const auto result = run ({ "in.wav", "out.wav", "--preset", "nan.orvelpreset", "-q" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto out = readAudio (file ("out.wav"));
    ASSERT_EQ (out.samples.size(), 1u);
    for (float v : out.samples[0])
        ASSERT_TRUE (std::isfinite (v));
    // every value reads as 0: mix 0 is the dry signal
    EXPECT_GT (rmsOf (out.samples[0]), 0.9 * rmsOf (input[0]));
}

// The user's default preset belongs to the plug-in: a render starts from the factory defaults unless told.
TEST_F (RenderToolTest, StartsFromTheFactoryDefaultsAndLeavesTheBootLogAlone)
{
    const auto data = root.getChildFile (".config/Tesmar/ORVEL");
    ASSERT_TRUE (data.createDirectory().wasOk());
    ASSERT_TRUE (data.getChildFile ("default.orvelpreset").replaceWithText (presetText ("0"))); // mix 0: dry

    const auto input = resonantInput (48000 * 3);
    writeAudio (file ("in.wav"), input, 48000.0, 32);

    const auto plain = run ({ "in.wav", "plain.wav", "-q" });
    ASSERT_EQ (plain.exitCode, 0) << plain.err;
    const auto asked = run ({ "in.wav", "asked.wav", "-q", "--preset", data.getChildFile ("default.orvelpreset").getFullPathName() });
    ASSERT_EQ (asked.exitCode, 0) << asked.err;

    const auto cut = readAudio (file ("plain.wav")).samples[0];
    const auto dry = readAudio (file ("asked.wav")).samples[0];
    double difference = 0.0;
    for (size_t t = 0; t < cut.size(); ++t)
        difference = std::max (difference, (double) std::abs (cut[t] - input[0][t]));
    EXPECT_GT (difference, 0.01) << "the factory defaults cut the resonance";
    for (size_t t = 0; t < dry.size(); ++t)
        ASSERT_NEAR (dry[t], input[0][t], 1e-5f) << "the default preset, named as a file, is dry";

    EXPECT_FALSE (data.getChildFile ("boot.log").exists());
}

// A hang-up (the terminal closed) or a stop request ends the render like Ctrl+C: exit code 130 and nothing
// left behind.
class RenderSignal : public RenderToolTest, public ::testing::WithParamInterface<int>
{
};

TEST_P (RenderSignal, StopsTheRenderAndLeavesNoTemporaryFile)
{
    writeAudio (file ("in.wav"), { noise (48000 * 240, 5), noise (48000 * 240, 6) }, 48000.0, 16);

    auto tool = RenderToolTest::tool().getFullPathName().toStdString();
    std::string in = file ("in.wav").getFullPathName().toStdString(), out = file ("out.wav").getFullPathName().toStdString();
    std::string quiet = "-q";
    char* arguments[] = { tool.data(), in.data(), out.data(), quiet.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, tool.c_str(), nullptr, nullptr, arguments, environ), 0);

    // the hidden temporary output exists while the render runs
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (workFiles().size() < 2 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    ASSERT_EQ (workFiles().size(), 2) << "the render never started";

    ::kill (pid, GetParam());
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFEXITED (status)) << "ended by the signal itself";
    EXPECT_EQ (WEXITSTATUS (status), 130);
    EXPECT_EQ (workFiles(), juce::StringArray { "in.wav" });
}

INSTANTIATE_TEST_SUITE_P (Signals, RenderSignal, ::testing::Values (SIGHUP, SIGTERM, SIGINT),
                          [] (const ::testing::TestParamInfo<int>& param) {
                              return param.param == SIGHUP ? std::string ("Hangup")
                                                           : param.param == SIGTERM ? std::string ("Terminate") : std::string ("Interrupt");
                          });

// When a later file cannot be moved into place, the message says which targets were already replaced.
TEST_F (RenderToolTest, AFailedMoveNamesWhatWasAlreadyReplaced)
{
    using reso::render::PendingFile;
    PendingFile audio (file ("out.wav")), report (file ("taken"));
    ASSERT_TRUE (audio.getTemporary().replaceWithText ("audio"));
    ASSERT_TRUE (report.getTemporary().replaceWithText ("report"));
    ASSERT_TRUE (file ("taken").getChildFile ("inside").create().wasOk()); // a folder in the way

    const auto result = reso::render::commitAll ({ &audio, nullptr, &report });
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("already replaced: \"" + file ("out.wav").getFullPathName() + "\""))
        << result.getErrorMessage();
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "audio");
    EXPECT_FALSE (report.getTemporary().exists());
}

// OUTPUT kept as a link (into another folder, say) stays a link: the file it names gets the render, as the
// plug-in's own files are written through their links, and nothing is left beside either of them.
TEST_F (RenderToolTest, AnOutputThatIsALinkIsWrittenThroughAndStaysALink)
{
    writeAudio (file ("in.wav"), { noise (4800, 1) }, 48000.0, 24);
    ASSERT_TRUE (file ("renders").createDirectory().wasOk());
    ASSERT_TRUE (file ("renders/out.wav").replaceWithText ("old"));
    ASSERT_TRUE (file ("renders/out.wav").createSymbolicLink (file ("out.wav"), false));

    const auto result = run ({ "in.wav", "out.wav", "-q" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (file ("out.wav").isSymbolicLink());
    const auto rendered = readAudio (file ("renders/out.wav"));
    ASSERT_EQ (rendered.samples.size(), 1u);
    EXPECT_EQ (rendered.samples[0].size(), 4800u);
    EXPECT_EQ (workFiles(), juce::StringArray ({ "in.wav", "out.wav", "renders" }));
    EXPECT_EQ (file ("renders").getNumberOfChildFiles (juce::File::findFiles), 1);
}

// A file name in a legacy encoding is refused with a message, never read past its end.
TEST_F (RenderToolTest, AnArgumentThatIsNotUtf8IsRefused)
{
    const auto err = root.getChildFile ("err.txt");
    const std::string command = "cd '" + work.getFullPathName().toStdString() + "' && '"
                                + tool().getFullPathName().toStdString() + "' 'in\xff.wav' out.wav 2> '"
                                + err.getFullPathName().toStdString() + "'";
    const int status = std::system (command.c_str());
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 2);
    EXPECT_TRUE (err.loadFileAsString().contains ("not valid UTF-8")) << err.loadFileAsString();
}

} // namespace
