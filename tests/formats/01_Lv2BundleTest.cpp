#include "processor/ResoProcessor.h"
#include "support/HostedPlugin.h"
#include "support/RendererChoice.h"
#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

// The LV2 bundle as LV2 hosts meet it: found and described by the lilv tools, its 35 parameters declared
// under their own IDs with their ranges and defaults, loaded by jalv, and, hosted through the framework's
// LV2 support (lilv), rendering what orvel-render renders, reporting its latency, keeping its state and
// opening its editor.

namespace
{

const juce::String uri = ORVEL_LV2_URI;
juce::File bundle() { return juce::File (ORVEL_LV2_BUNDLE_PATH); }

// Runs a shell command with LV2_PATH at the built bundle's folder; its standard output and exit code.
std::pair<juce::String, int> shell (const juce::String& command)
{
    const auto outFile = juce::File::createTempFile (".out");
    const juce::String full = "export LV2_PATH='" + bundle().getParentDirectory().getFullPathName() + "'; { " + command
                              + "; } > '" + outFile.getFullPathName() + "' 2>&1";
    const int status = std::system (full.toRawUTF8());
    const auto text = outFile.loadFileAsString();
    outFile.deleteFile();
    return { text, WIFEXITED (status) ? WEXITSTATUS (status) : -1 };
}

bool haveProgram (const char* name) { return shell (juce::String ("command -v ") + name).second == 0; }

TEST (Lv2Bundle, LilvToolsFindAndDescribeIt)
{
    const auto [list, listed] = shell ("lv2ls");
    ASSERT_EQ (listed, 0) << list;
    EXPECT_TRUE (list.contains (uri)) << list;

    const auto [info, described] = shell ("lv2info '" + uri + "'");
    ASSERT_EQ (described, 0) << info;
    EXPECT_TRUE (info.contains ("Name:              Tesmar ORVEL")) << info;
    EXPECT_TRUE (info.contains ("Has latency:       yes")) << info;
    EXPECT_TRUE (info.contains ("http://lv2plug.in/ns/extensions/ui#X11UI")) << "an editor";
    EXPECT_TRUE (info.contains ("http://lv2plug.in/ns/ext/state#interface")) << "a state";
    EXPECT_TRUE (info.contains ("Symbol:      audio_in_2")) << "stereo";
}

// Every parameter is an LV2 parameter named by its own ID, with the range and default the processor has.
TEST (Lv2Bundle, DeclaresEveryParameterUnderItsIdWithRangeAndDefault)
{
    const auto ttl = bundle().getChildFile ("dsp.ttl").loadFileAsString().toStdString();
    const std::regex declaration ("plug:([a-z0-9_]+)\\s+a lv2:Parameter ;\\s+rdfs:label \"([^\"]+)\" ;[^.]*?"
                                  "lv2:default ([-0-9.e]+) ;\\s+lv2:minimum ([-0-9.e]+) ;\\s+lv2:maximum ([-0-9.e]+)");

    std::map<std::string, std::array<std::string, 4>> declared;
    for (auto it = std::sregex_iterator (ttl.begin(), ttl.end(), declaration); it != std::sregex_iterator(); ++it)
        declared[(*it)[1]] = { (*it)[2], (*it)[3], (*it)[4], (*it)[5] };

    reso::ResoProcessor processor (reso::ResoProcessor::StartValues::factoryDefaults);
    const auto& parameters = processor.getParameters().processor.getParameters();
    EXPECT_EQ (declared.size(), (size_t) parameters.size());

    for (auto* p : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID().toStdString();
        ASSERT_EQ (declared.count (id), 1u) << id;
        const auto& [name, defaultText, minimumText, maximumText] = declared[id];
        EXPECT_EQ (name, ranged->getName (100).toStdString());
        const auto& range = ranged->getNormalisableRange();
        EXPECT_NEAR (std::stod (defaultText), ranged->convertFrom0to1 (ranged->getDefaultValue()),
            1e-3 * (range.end - range.start))
            << id;
        EXPECT_NEAR (std::stod (minimumText), range.start, 1e-6) << id;
        EXPECT_NEAR (std::stod (maximumText), range.end, 1e-6) << id;
    }
}

// Each step of a discrete parameter is labelled at its own value: "quality" 0, 1 and 2 read "LOW LAT",
// "NORMAL" and "HIGH", as the parameter itself names them.
TEST (Lv2Bundle, LabelsEachStepAtItsOwnValue)
{
    const auto ttl = bundle().getChildFile ("dsp.ttl").loadFileAsString().toStdString();
    const std::regex declaration (R"(plug:([a-z0-9_]+)\s+a lv2:Parameter ;([\s\S]*?) \.\n)");
    const std::regex point (R"re(rdfs:label "([^"]*)" ;\s*rdf:value ([-0-9.e]+) ;)re");

    reso::ResoProcessor processor (reso::ResoProcessor::StartValues::factoryDefaults);
    int labelled = 0;
    for (auto it = std::sregex_iterator (ttl.begin(), ttl.end(), declaration); it != std::sregex_iterator(); ++it)
    {
        const std::string id = (*it)[1], body = (*it)[2];
        auto* parameter = processor.getParameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        std::set<std::string> labels;
        for (auto p = std::sregex_iterator (body.begin(), body.end(), point); p != std::sregex_iterator(); ++p)
        {
            const float value = std::stof ((*p)[2]);
            EXPECT_EQ ((*p)[1].str(), parameter->getText (parameter->convertTo0to1 (value), 100).toStdString())
                << id << " at " << value;
            labels.insert ((*p)[1]);
        }
        if (! labels.empty())
        {
            ++labelled;
            EXPECT_EQ ((int) labels.size(), parameter->getNumSteps()) << id << ": every step once";
        }
    }
    EXPECT_EQ (labelled, 10) << "quality, stereo, mode, delta, bypass and the five band types";
}

// jalv, a console LV2 host, loads the plug-in against a JACK server with a dummy driver (no sound card) and
// lists its controls.
TEST (Lv2Bundle, JalvLoadsItHeadless)
{
    if (! haveProgram ("jalv") || ! haveProgram ("jackd"))
        GTEST_SKIP() << "jalv or jackd missing";
#ifdef ORVEL_NO_FOREIGN_HOSTS
    GTEST_SKIP() << "a ThreadSanitizer module does not load into a host built without it";
#endif
#ifdef ORVEL_HOST_PRELOAD
    // jalv's own leaks are not ours to report
    const juce::String preload = "LD_PRELOAD='" ORVEL_HOST_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#else
    const juce::String preload;
#endif

    const auto server = "orvel-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    std::string jackd = "/usr/bin/jackd", name = ("--name=" + server).toStdString(), noRt = "--no-realtime", d = "-d",
                driver = "dummy", rate = "-r", r = "48000", period = "-p", p = "512";
    char* arguments[] = { jackd.data(), noRt.data(), name.data(), d.data(), driver.data(), rate.data(), r.data(),
        period.data(), p.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, jackd.c_str(), nullptr, nullptr, arguments, environ), 0);
    std::this_thread::sleep_for (std::chrono::seconds (2));

    const auto [output, exitCode] = shell ("(echo controls; sleep 2) | JACK_DEFAULT_SERVER='" + server
                                           + "' JACK_NO_START_SERVER=1 " + preload + "timeout 30 jalv '" + uri + "'");
    ::kill (pid, SIGTERM);
    ::waitpid (pid, nullptr, 0);

    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (output.contains ("Plugin:       " + uri)) << output;
    for (const auto& id : reso::allParameterIds())
        EXPECT_TRUE (output.contains ("orvel_" + id + " = ")) << id << "\n" << output;
}

//==============================================================================
// The bundle hosted through the framework's own LV2 support, as an LV2 host (lilv) loads it.
class Lv2Hosted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // the GPU path has window tests of its own; the driver it would load is not kept loaded here, and its
        // memory would read as leaks at exit
        reso::test::useSoftwareView();
        format.searchPathsForPlugins (
            juce::FileSearchPath (bundle().getParentDirectory().getFullPathName()), true, false);
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, uri);
        ASSERT_EQ (types.size(), 1) << "not found: " << uri;
        description = *types[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (rate, block);
        }
        return instance;
    }

    static juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    juce::LV2PluginFormat format;
    juce::PluginDescription description;
};

// What orvel-render writes for a file is what the LV2 plug-in plays, once its latency is accounted for.
TEST_F (Lv2Hosted, RendersWhatTheRendererRenders)
{
    constexpr double rate = 48000.0;
    constexpr int length = 48000 * 3, block = 512;
    std::vector<float> left = reso::signals::pinkNoise (length, 3, 0.1f),
                       right = reso::signals::pinkNoise (length, 4, 0.1f);
    reso::signals::addResonance (left, rate, 2500.0, 12.0, 8.0);
    reso::signals::addResonance (right, rate, 3700.0, 12.0, 8.0);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvel-lv2-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory().wasOk());
    {
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (folder.getChildFile ("in.wav"));
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        const float* channels[] = { left.data(), right.data() };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, length));
    }
    const auto command = "'" + juce::String (ORVEL_RENDER_TOOL_PATH) + "' '"
                         + folder.getChildFile ("in.wav").getFullPathName() + "' '"
                         + folder.getChildFile ("out.wav").getFullPathName() + "' -q";
    ASSERT_EQ (shell (command).second, 0);

    juce::AudioBuffer<float> rendered;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::FileInputStream (folder.getChildFile ("out.wav")), true));
        ASSERT_NE (reader, nullptr);
        rendered.setSize (2, length);
        reader->read (&rendered, 0, length, 0, true, true);
    }
    folder.deleteRecursively();

    auto instance = create (rate, block);
    ASSERT_NE (instance, nullptr);
    constexpr int latency = 2048; // what "NORMAL" reports; an LV2 host reads it from the port once the plug-in runs

    // the input followed by latency samples of silence, so the output holds all of it
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> outLeft, outRight;
    for (int start = 0; start < length + latency; start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            const int t = start + i;
            buffer.setSample (0, i, t < length ? left[(size_t) t] : 0.0f);
            buffer.setSample (1, i, t < length ? right[(size_t) t] : 0.0f);
        }
        instance->processBlock (buffer, midi);
        outLeft.insert (outLeft.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        outRight.insert (outRight.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
    }

    EXPECT_EQ (instance->getLatencySamples(), latency);

    float worst = 0.0f;
    for (int t = 0; t < length; ++t)
    {
        worst = std::max (worst, std::abs (outLeft[(size_t) (t + latency)] - rendered.getSample (0, t)));
        worst = std::max (worst, std::abs (outRight[(size_t) (t + latency)] - rendered.getSample (1, t)));
    }
    EXPECT_LT (worst, 1e-6f);
}

TEST_F (Lv2Hosted, ReportsTheLatencyOfItsQualityAndKeepsItsState)
{
    auto first = create();
    ASSERT_NE (first, nullptr);
    auto* quality = parameter (*first, "Quality");
    auto* depth = parameter (*first, "Depth");
    ASSERT_NE (quality, nullptr);
    ASSERT_NE (depth, nullptr);

    quality->setValueNotifyingHost (1.0f); // HIGH
    depth->setValueNotifyingHost (0.8f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (first->getLatencySamples() != 4096 && juce::Time::getMillisecondCounter() < deadline)
    {
        buffer.clear();
        first->processBlock (buffer, midi); // the latency port is written while the plug-in runs
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    EXPECT_EQ (first->getLatencySamples(), 4096);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    auto second = create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    // the plug-in tells the host its restored values as it runs
    for (int i = 0; i < 8; ++i)
    {
        buffer.clear();
        second->processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    EXPECT_NEAR (parameter (*second, "Depth")->getValue(), 0.8f, 1e-4f);
    EXPECT_EQ (parameter (*second, "Quality")->getValue(), 1.0f);
}

// The host's Enabled switch (its "enabled" port) and the plug-in's own BYPASS agree both ways: a flip of the
// host's switch flips the plug-in's, which the host hears of; the plug-in's switch, set by its editor, by
// automation or by a restored project, bypasses while the host's stays on.
TEST_F (Lv2Hosted, TheHostsSwitchAndThePluginsBypassAgree)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    auto* hostSwitch = instance->getBypassParameter();
    ASSERT_NE (hostSwitch, nullptr) << "the enabled port";
    juce::AudioProcessorParameter* bypass = nullptr;
    for (auto* p : instance->getParameters())
        if (p->getName (100) == "Bypass" && p != hostSwitch)
            bypass = p;
    ASSERT_NE (bypass, nullptr) << "the plug-in's own bypass";

    constexpr int block = 512, latency = 2048;
    const auto input = reso::signals::pinkNoise (48000 * 8, 5, 0.1f);
    std::vector<float> output;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // plays blocks; true when the last of them is the input delayed, i.e. bypassed
    auto play = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const auto start = output.size();
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input.data() + start, block);
            instance->processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }
        float worst = 0.0f;
        for (size_t t = output.size() - block; t < output.size(); ++t)
            worst = std::max (worst, std::abs (output[t] - input[t - latency]));
        return worst < 1e-6f;
    };
    auto bypassReads = [&] (float expected)
    {
        return reso::test::HostedPlugin::awaited (
            [&]
            {
                play (1);
                return bypass->getValue();
            },
            expected);
    };

    EXPECT_FALSE (play (16));
    hostSwitch->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (play (16)) << "the host's switch bypasses";
    EXPECT_EQ (bypassReads (1.0f), 1.0f) << "and the plug-in's switch shows it";

    hostSwitch->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (play (16));
    EXPECT_EQ (bypassReads (0.0f), 0.0f);

    bypass->setValueNotifyingHost (1.0f); // the plug-in's own switch, while the host's stays on
    EXPECT_TRUE (play (16)) << "the plug-in's switch bypasses";
    EXPECT_EQ (hostSwitch->getValue(), 0.0f);

    // a project saved bypassed opens bypassed
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    auto reopened = create();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    instance = std::move (reopened);
    output.clear();
    bypass = nullptr;
    for (auto* p : instance->getParameters())
        if (p->getName (100) == "Bypass" && p != instance->getBypassParameter())
            bypass = p;
    ASSERT_NE (bypass, nullptr);
    EXPECT_TRUE (play (16)) << "restored bypassed";
    EXPECT_EQ (bypassReads (1.0f), 1.0f);
}

TEST_F (Lv2Hosted, OpensItsEditor)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 560);
    editor.reset();
}

} // namespace
