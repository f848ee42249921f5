#include "processor/ResoProcessor.h"
#include "support/HostedPlugin.h"
#include "support/ProcessorHelpers.h"
#include "support/RendererChoice.h"
#include "support/Signals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

// The orders in which real hosts call a plug-in, in the VST3 (through the framework's VST3 hosting) and in the
// LV2 (through its LV2 hosting, on lilv): a project restored before or after prepare, settings that arrive
// before the first block or during playback, a second prepare at another rate and block size, an offline
// export, a transport jump, the host's bypass. In each, for each quality and each channel layout, the output
// from the first processed sample is what a plain render of the same settings gives: at depth 0 the input
// delayed by exactly the latency the host was told, and at the default depth the same samples as the
// processor run on its own.

namespace
{

using namespace reso::test;
using reso::ResoProcessor;

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer's symbolizer reads the list of loaded modules once, and the hosts load and unload the
// plug-ins' binaries again and again: a binary loaded at a new address would be reported without names, and
// the suppressions, which go by name, would not apply. Both binaries stay loaded, at one address, for the
// whole program.
const bool pluginBinariesPinned = []
{
    for (const auto* bundle : { ORVEL_LV2_BUNDLE_PATH, ORVEL_VST3_BUNDLE_PATH })
        for (const auto& binary : juce::File (bundle).findChildFiles (juce::File::findFiles, true, "*.so"))
            if (dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NODELETE) == nullptr)
                return false;
    return true;
}();
#endif

enum class Format
{
    vst3,
    lv2
};

enum class Order
{
    stateThenPrepare,     // create, set the project's state, prepare, play
    prepareThenState,     // create, prepare, set the state, play (most hosts on project load)
    parametersBeforePlay, // create, prepare, set the parameters, play
    stateDuringPlayback,  // play, then a state arrives
    prepareTwice,         // set state, prepare, play, prepare again at another rate and block size, play
    offline,              // an export: not real time, large blocks
    resetMidStream,       // a transport jump while playing
    hostBypassThenPlay    // the host's bypass on, then off again
};

enum class Layout
{
    mono,
    leftRight,
    link,
    midSide
};

struct Case
{
    Format format;
    Order order;
    int quality;
    Layout layout;
};

const char* const orderNames[] = { "StateThenPrepare", "PrepareThenState", "ParametersBeforePlay",
    "StateDuringPlayback", "PrepareTwice", "Offline", "ResetMidStream", "HostBypassThenPlay" };
const char* const qualityNames[] = { "LowLat", "Normal", "High" };
const char* const layoutNames[] = { "Mono", "LR", "Link", "MS" };

// Every order at every quality in both formats; the channel layout turns with them, so that each quality
// meets each layout. The framework's LV2 wrapper offers stereo ports only: its rows take the stereo modes.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (auto format : { Format::vst3, Format::lv2 })
        for (int order = 0; order < 8; ++order)
            for (int quality = 0; quality < 3; ++quality)
            {
                const int layout = format == Format::vst3 ? (order + quality) % 4 : 1 + (order + quality) % 3;
                cases.push_back ({ format, (Order) order, quality, (Layout) layout });
            }
    return cases;
}

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    const auto& c = info.param;
    return std::string (c.format == Format::vst3 ? "Vst3" : "Lv2") + orderNames[(int) c.order] + qualityNames[c.quality]
           + layoutNames[(int) c.layout];
}

// The settings a case plays: its quality and layout, and depth 0 (nothing cut: a pure delay) or the default.
struct Settings
{
    int quality = 1;
    Layout layout = Layout::leftRight;
    bool depthZero = false;
};

using Channels = std::vector<std::vector<float>>;

constexpr double rate = 48000.0;
constexpr int block = 512;

// Pink noise with a narrow resonance on each side, so that the default depth has something to cut.
Channels programme (int length, bool mono)
{
    Channels x{ reso::signals::pinkNoise (length, 21, 0.1f) };
    reso::signals::addResonance (x[0], rate, 2500.0, 12.0, 8.0);
    if (! mono)
    {
        x.push_back (reso::signals::pinkNoise (length, 22, 0.1f));
        reso::signals::addResonance (x[1], rate, 3700.0, 12.0, 8.0);
    }
    return x;
}

Channels slice (const Channels& x, int from, int to)
{
    Channels part;
    for (const auto& channel : x)
        part.emplace_back (channel.begin() + from, channel.begin() + to);
    return part;
}

void append (Channels& to, const Channels& part)
{
    to.resize (part.size());
    for (size_t c = 0; c < part.size(); ++c)
        to[c].insert (to[c].end(), part[c].begin(), part[c].end());
}

// The largest difference between two renders over [from, to).
float difference (const Channels& a, const Channels& b, int from, int to)
{
    float worst = 0.0f;
    for (size_t c = 0; c < a.size(); ++c)
        for (int t = from; t < to; ++t)
            worst = std::max (worst, std::abs (a[c][(size_t) t] - b[c][(size_t) t]));
    return worst;
}

// The largest difference between the output and the input delayed by latency, over output samples [from, to);
// before the first input sample arrives the output must be silent.
float delayedDifference (const Channels& in, const Channels& out, int latency, int from, int to)
{
    float worst = 0.0f;
    for (size_t c = 0; c < in.size(); ++c)
        for (int t = from; t < to; ++t)
            worst =
                std::max (worst, std::abs (out[c][(size_t) t] - (t >= latency ? in[c][(size_t) (t - latency)] : 0.0f)));
    return worst;
}

constexpr float minus120dB = 1.0e-6f;

//==============================================================================
// The processor on its own, as the reference: the same settings set directly, then the same calls.
class PlainRender
{
public:
    PlainRender (const Settings& s, double sampleRate, int hostBlock)
        : processor (ResoProcessor::StartValues::factoryDefaults)
        , blockSize (hostBlock)
    {
        const auto set = s.layout == Layout::mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        apply (processor, s);
        processor.setRateAndBufferSizeDetails (sampleRate, hostBlock);
        processor.prepareToPlay (sampleRate, hostBlock);
    }

    static void apply (ResoProcessor& p, const Settings& s)
    {
        setPlain (p, "quality", (float) s.quality);
        if (s.layout != Layout::mono)
            setPlain (p, "stereo", (float) ((int) s.layout - 1));
        if (s.depthZero)
            setPlain (p, "depth", 0.0f);
    }

    Channels play (const Channels& input) { return render (processor, input, blockSize); }

    ResoProcessor processor;
    int blockSize;
};

//==============================================================================
// The built bundle in one format, loaded as a host loads it.
class HostedFormat
{
public:
    explicit HostedFormat (Format f)
        : format (f)
    {
        if (format == Format::vst3)
        {
            auto types = HostedPlugin::describe();
            if (! types.isEmpty())
                description = *types[0];
        }
        else
        {
            lv2.searchPathsForPlugins (
                juce::FileSearchPath (juce::File (ORVEL_LV2_BUNDLE_PATH).getParentDirectory().getFullPathName()), true,
                false);
            juce::OwnedArray<juce::PluginDescription> types;
            lv2.findAllTypesForFile (types, ORVEL_LV2_URI);
            if (! types.isEmpty())
                description = *types[0];
        }
    }

    bool found() const { return description.name.isNotEmpty(); }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize, bool mono)
    {
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        if (format == Format::vst3)
            instance = vst3.createInstanceFromDescription (description, sampleRate, blockSize, error);
        else
            instance = lv2.createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance == nullptr)
            return nullptr;
        instance->enableAllBuses();
        if (mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (instance->setBusesLayout (layout));
        }
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        return instance;
    }

    // The host's parameter with this display name; the host's own bypass switch is not one of the plug-in's.
    static juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name && p != instance.getBypassParameter())
                return p;
        return nullptr;
    }

    static void apply (juce::AudioPluginInstance& instance, const Settings& s)
    {
        auto set = [&] (const char* name, float value)
        {
            auto* p = parameter (instance, name);
            ASSERT_NE (p, nullptr) << name;
            p->setValueNotifyingHost (value);
        };
        set ("Quality", (float) s.quality / 2.0f);
        if (s.layout != Layout::mono)
            set ("Stereo", (float) ((int) s.layout - 1) / 2.0f);
        if (s.depthZero)
            set ("Depth", 0.0f);
    }

    // A project saved by this format with these settings: an instance set up as a user would, played a
    // little (an LV2 plug-in hears of its parameters while it runs), its state taken.
    juce::MemoryBlock savedState (const Settings& s)
    {
        auto instance = create (rate, block, s.layout == Layout::mono);
        juce::MemoryBlock state;
        if (instance == nullptr)
            return state;
        instance->prepareToPlay (rate, block);
        apply (*instance, s);
        play (*instance, Channels (s.layout == Layout::mono ? 1 : 2, std::vector<float> (block * 4, 0.0f)), block);
        instance->getStateInformation (state);
        instance->releaseResources();
        return state;
    }

    // Plays the input through the instance in blocks, letting the message thread run between blocks as it
    // does in a host (latency reports, the plug-in's timers).
    static Channels play (juce::AudioPluginInstance& instance, const Channels& signal, int blockSize)
    {
        return render (
            instance, signal, blockSize, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (1); });
    }

    Format format;
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    juce::PluginDescription description;
};

//==============================================================================
class CallOrder : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override { useSoftwareView(); }

    // A stretch of output that, at depth 0, must be the input delayed by a latency.
    struct Delayed
    {
        int from, to, latency;
    };

    // What the host heard, and what the processor on its own gives for the same calls.
    struct Run
    {
        Channels input, hosted, reference;
        int latency = 0;               // what the host was told once the plug-in played
        std::vector<Delayed> delayed;  // at depth 0: the whole output, but for a quality switch under way
        std::vector<Delayed> bypassed; // at any depth: where the host's bypass holds
    };

    Run play (const Settings& s)
    {
        const auto& c = GetParam();
        HostedFormat host (c.format);
        EXPECT_TRUE (host.found());
        Run run;
        if (! host.found())
            return run;

        const bool mono = s.layout == Layout::mono;
        const int length = 3 * 16384;
        run.input = programme (length, mono);
        const int latency = reso::qualityFftSizes[(size_t) s.quality];
        auto askLatency = [] (juce::AudioPluginInstance& instance)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return instance.getLatencySamples();
        };

        switch (c.order)
        {
            case Order::stateThenPrepare:
            case Order::prepareThenState:
            case Order::parametersBeforePlay:
            case Order::offline:
            {
                const bool offline = c.order == Order::offline;
                const int size = offline ? 4096 : block;
                const auto state = host.savedState (s);
                auto instance = host.create (rate, size, mono);
                if (instance == nullptr)
                    return run;
                if (offline)
                    instance->setNonRealtime (true);
                if (c.order == Order::stateThenPrepare || offline)
                    instance->setStateInformation (state.getData(), (int) state.getSize());
                instance->prepareToPlay (rate, size);
                if (c.order == Order::prepareThenState)
                    instance->setStateInformation (state.getData(), (int) state.getSize());
                if (c.order == Order::parametersBeforePlay)
                    HostedFormat::apply (*instance, s);
                run.hosted = HostedFormat::play (*instance, run.input, size);
                run.latency = askLatency (*instance);

                PlainRender plain (s, rate, size);
                run.reference = plain.play (run.input);
                run.delayed = { { 0, length, latency } };
                break;
            }

            case Order::prepareTwice:
            {
                const auto state = host.savedState (s);
                auto instance = host.create (44100.0, 256, mono);
                if (instance == nullptr)
                    return run;
                instance->setStateInformation (state.getData(), (int) state.getSize());
                instance->prepareToPlay (44100.0, 256);
                HostedFormat::play (*instance, slice (run.input, 0, 8192), 256);
                instance->releaseResources();
                instance->prepareToPlay (96000.0, 1024);
                run.hosted = HostedFormat::play (*instance, run.input, 1024);
                run.latency = askLatency (*instance);

                PlainRender plain (s, 96000.0, 1024);
                run.reference = plain.play (run.input);
                run.delayed = { { 0, length, latency } };
                break;
            }

            case Order::resetMidStream:
            {
                const auto state = host.savedState (s);
                auto instance = host.create (rate, block, mono);
                if (instance == nullptr)
                    return run;
                instance->prepareToPlay (rate, block);
                instance->setStateInformation (state.getData(), (int) state.getSize());
                const int jump = 16384;
                run.hosted = HostedFormat::play (*instance, slice (run.input, 0, jump), block);
                instance->reset();
                append (run.hosted, HostedFormat::play (*instance, slice (run.input, jump, length), block));
                run.latency = askLatency (*instance);

                if (c.format == Format::vst3)
                {
                    // the jump starts the plug-in afresh: what follows it is a render of its own
                    run.input = slice (run.input, jump, length);
                    run.hosted = slice (run.hosted, jump, length);
                    PlainRender after (s, rate, block);
                    run.reference = after.play (run.input);
                    run.delayed = { { 0, length - jump, latency } };
                }
                else
                {
                    // an LV2 host has no call for it: the plug-in plays on
                    PlainRender plain (s, rate, block);
                    run.reference = plain.play (run.input);
                    run.delayed = { { 0, length, latency } };
                }
                break;
            }

            case Order::stateDuringPlayback:
            {
                // playing at NORMAL in L/R (at the case's depth) when the project's state arrives
                Settings before;
                before.layout = mono ? Layout::mono : Layout::leftRight;
                before.depthZero = s.depthZero;
                const auto first = host.savedState (before), second = host.savedState (s);
                auto instance = host.create (rate, block, mono);
                if (instance == nullptr)
                    return run;
                instance->prepareToPlay (rate, block);
                instance->setStateInformation (first.getData(), (int) first.getSize());
                const int arrival = 16384;
                run.hosted = HostedFormat::play (*instance, slice (run.input, 0, arrival), block);
                instance->setStateInformation (second.getData(), (int) second.getSize());
                append (run.hosted, HostedFormat::play (*instance, slice (run.input, arrival, length), block));
                run.latency = askLatency (*instance);

                PlainRender plain (before, rate, block);
                run.reference = plain.play (slice (run.input, 0, arrival));
                ResoProcessor saved (ResoProcessor::StartValues::factoryDefaults);
                PlainRender::apply (saved, s);
                juce::MemoryBlock state;
                saved.getStateInformation (state);
                plain.processor.setStateInformation (state.getData(), (int) state.getSize());
                append (run.reference, plain.play (slice (run.input, arrival, length)));

                // a new quality takes over after its warm-up and crossfade, counted in whole blocks
                const int switchLength =
                    s.quality == 1 ? 0 : latency + ResoProcessor::warmupExtra + ResoProcessor::fadeLength;
                run.delayed = { { 0, arrival, reso::qualityFftSizes[1] },
                    { arrival + ((switchLength + block - 1) / block) * block, length, latency } };
                break;
            }

            case Order::hostBypassThenPlay:
            {
                const auto state = host.savedState (s);
                auto instance = host.create (rate, block, mono);
                if (instance == nullptr)
                    return run;
                instance->setStateInformation (state.getData(), (int) state.getSize());
                instance->prepareToPlay (rate, block);
                auto* hostBypass = instance->getBypassParameter();
                EXPECT_NE (hostBypass, nullptr);
                if (hostBypass == nullptr)
                    return run;
                const int on = 16384, off = 32768;
                run.hosted = HostedFormat::play (*instance, slice (run.input, 0, on), block);
                hostBypass->setValueNotifyingHost (1.0f);
                append (run.hosted, HostedFormat::play (*instance, slice (run.input, on, off), block));
                hostBypass->setValueNotifyingHost (0.0f);
                append (run.hosted, HostedFormat::play (*instance, slice (run.input, off, length), block));
                run.latency = askLatency (*instance);

                PlainRender plain (s, rate, block);
                run.reference = plain.play (slice (run.input, 0, on));
                setPlain (plain.processor, "bypass", 1.0f);
                append (run.reference, plain.play (slice (run.input, on, off)));
                setPlain (plain.processor, "bypass", 0.0f);
                append (run.reference, plain.play (slice (run.input, off, length)));
                run.delayed = { { 0, length, latency } };
                // the fade to the dry signal (8 ms, settled to a hundred-thousandth) is over within 8192 samples
                run.bypassed = { { on + 8192, off, latency } };
                break;
            }
        }

        EXPECT_EQ (run.latency, latency) << "the latency the host was told";
        return run;
    }
};

TEST_P (CallOrder, AtDepthZeroTheOutputIsTheInputDelayedByTheReportedLatency)
{
    Settings s;
    s.quality = GetParam().quality;
    s.layout = GetParam().layout;
    s.depthZero = true;
    const auto run = play (s);
    if (run.hosted.empty())
        return;

    for (const auto& d : run.delayed)
        EXPECT_LT (delayedDifference (run.input, run.hosted, d.latency, d.from, d.to), minus120dB)
            << "output samples " << d.from << " to " << d.to << ", latency " << d.latency;
    EXPECT_LT (difference (run.hosted, run.reference, 0, (int) run.hosted[0].size()), minus120dB)
        << "against the processor on its own";
}

TEST_P (CallOrder, AtTheDefaultDepthTheOutputIsThePlainRender)
{
    Settings s;
    s.quality = GetParam().quality;
    s.layout = GetParam().layout;
    const auto run = play (s);
    if (run.hosted.empty())
        return;

    EXPECT_LT (difference (run.hosted, run.reference, 0, (int) run.hosted[0].size()), minus120dB)
        << "against the processor on its own";
    const auto& d = run.delayed.back();
    EXPECT_GT (delayedDifference (run.input, run.hosted, d.latency, d.from, d.to), 1.0e-3f) << "the resonances are cut";
    for (const auto& b : run.bypassed)
        EXPECT_LT (delayedDifference (run.input, run.hosted, b.latency, b.from, b.to), minus120dB)
            << "bypassed by the host: the input, delayed";
}

INSTANTIATE_TEST_SUITE_P (Hosts, CallOrder, ::testing::ValuesIn (allCases()), caseName);

} // namespace
