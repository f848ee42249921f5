#include "processor/WindowPoll.h"
#include "support/HostedPlugin.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using namespace reso::test;
using reso::ResoProcessor;

float delayedError (const std::vector<float>& in, const std::vector<float>& out, int delay, int from = 0)
{
    float worst = 0.0f;
    for (size_t t = (size_t) std::max (from, delay); t < out.size(); ++t)
        worst = std::max (worst, std::abs (out[t] - in[t - (size_t) delay]));
    return worst;
}

TEST (AudioPath, ABlockOf3000EqualsChunksOf1024And1024And952)
{
    const auto input = noise (3000 * 4, 11);

    auto whole = makePrepared (48000.0, 2);
    auto pieces = makePrepared (48000.0, 2);

    auto a = render (*whole, { input, input }, 3000);

    // the same three chunks as separate host blocks
    std::vector<std::vector<float>> b{ input, input };
    juce::MidiBuffer midi;
    int position = 0;
    while (position < (int) input.size())
        for (int piece : { 1024, 1024, 952 })
        {
            float* ptrs[] = { b[0].data() + position, b[1].data() + position };
            juce::AudioBuffer<float> buffer (ptrs, 2, piece);
            pieces->processBlock (buffer, midi);
            position += piece;
        }

    EXPECT_EQ (a, b);
}

TEST (AudioPath, OutputIsTheInputDelayedByTheLatencyAtEveryQuality)
{
    for (int quality : { 0, 1, 2 })
    {
        auto processor = std::make_unique<ResoProcessor>();
        setPlain (*processor, "quality", (float) quality);
        setPlain (*processor, "depth", 0.0f);
        processor->prepareToPlay (48000.0, 512);
        EXPECT_EQ (processor->getLatencySamples(), reso::qualityFftSizes[(size_t) quality]);

        const auto input = noise (20000, 3);
        const auto out = render (*processor, { input, input }, 512);
        EXPECT_LT (delayedError (input, out[0], processor->getLatencySamples()), 1e-5f) << quality;
        EXPECT_LT (delayedError (input, out[1], processor->getLatencySamples()), 1e-5f) << quality;
    }
}

TEST (AudioPath, CallsBeforePreparePassAudioThrough)
{
    ResoProcessor processor;
    juce::AudioBuffer<float> buffer (3, 256);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, 0.001f * (float) (i + c));

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), 0.001f * (float) i);
        EXPECT_EQ (buffer.getSample (1, i), 0.001f * (float) (i + 1));
        EXPECT_EQ (buffer.getSample (2, i), 0.0f);
    }
}

TEST (AudioPath, ChannelsBeyondTheSecondAreClearedAndTheFirstTwoProcessed)
{
    auto processor = makePrepared (48000.0, 2);
    setPlain (*processor, "depth", 0.0f); // nothing is cut: the output is the delayed input
    const auto input = noise (6000, 5);
    std::vector<std::vector<float>> signal{ input, input, input, input };
    const auto out = render (*processor, signal, 1000);

    EXPECT_LT (delayedError (input, out[0], 2048), 1e-5f);
    EXPECT_LT (delayedError (input, out[1], 2048), 1e-5f);
    for (int c : { 2, 3 })
        for (float v : out[(size_t) c])
            ASSERT_EQ (v, 0.0f);
}

TEST (AudioPath, StereoPreparedProcessorGivenOneChannelProcessesItAsMono)
{
    auto processor = makePrepared (48000.0, 2);
    setPlain (*processor, "depth", 0.0f);
    const auto input = noise (8000, 6);
    const auto out = render (*processor, { input }, 700);
    EXPECT_LT (delayedError (input, out[0], 2048), 1e-5f);
}

TEST (AudioPath, EmptyBlocksChangeNothing)
{
    auto processor = makePrepared (48000.0, 2);
    auto reference = makePrepared (48000.0, 2);
    const auto input = noise (5000, 8);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);
    auto a = render (*processor, { input, input }, 500);
    processor->processBlock (empty, midi);
    auto b = render (*reference, { input, input }, 500);
    EXPECT_EQ (a, b);
}

// Bad samples are replaced by silence before they reach any history: a single one comes out as one zero,
// N samples later, and nothing else changes.
class BadSamples : public ::testing::TestWithParam<float>
{
};

TEST_P (BadSamples, NeverReachTheOutput)
{
    auto processor = makePrepared (48000.0, 2);
    auto clean = makePrepared (48000.0, 2);

    auto input = noise (12000, 9);
    auto dirty = input;
    dirty[3000] = GetParam();
    dirty[3001] = -GetParam();
    input[3000] = input[3001] = 0.0f;

    const auto a = render (*processor, { dirty, input }, 512);
    const auto b = render (*clean, { input, input }, 512);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < a[0].size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (a[(size_t) c][i]));
            ASSERT_EQ (a[(size_t) c][i], b[(size_t) c][i]) << "channel " << c << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Values, BadSamples,
    ::testing::Values (
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e9f, 3.0e38f));

// The timeline of a quality change from NORMAL to HIGH at 48 kHz with 512-sample blocks: the old engine is
// heard for 4096 + 512 samples, then a 2048-sample raised-cosine crossfade, then the new engine alone.
TEST (QualitySwitch, WarmsUpThenCrossfadesThenPublishesTheNewQuality)
{
    auto processor = makePrepared (48000.0, 1);
    setPlain (*processor, "depth", 0.0f); // nothing is cut: each engine is a pure delay

    const int block = 512, start = 20 * block;
    std::vector<float> input ((size_t) (start + 12 * 1024));
    for (size_t t = 0; t < input.size(); ++t)
        input[t] = 0.5f * std::sin (0.0021f * (float) t) + 0.3f * std::sin (0.017f * (float) t);

    std::vector<float> out = input;
    juce::MidiBuffer midi;
    int switchCompletedAt = -1;
    for (int pos = 0; pos < (int) input.size(); pos += block)
    {
        if (pos == start)
            setPlain (*processor, "quality", 2.0f);
        float* ptr = out.data() + pos;
        juce::AudioBuffer<float> buffer (&ptr, 1, block);
        processor->processBlock (buffer, midi);
        if (switchCompletedAt < 0 && processor->getPublishedQuality() == 2)
            switchCompletedAt = pos + block;
    }

    const int fadeStart = start + 4096 + 512;
    EXPECT_EQ (switchCompletedAt, fadeStart + 2048);

    for (int t = start; t < (int) out.size(); ++t)
    {
        const float oldOut = input[(size_t) (t - 2048)];
        const float newOut = input[(size_t) (t - 4096)];
        float expected = oldOut;
        if (t >= fadeStart + 2048)
            expected = newOut;
        else if (t >= fadeStart)
        {
            const float w =
                (1.0f - std::cos (juce::MathConstants<float>::pi * (float) (t - fadeStart) / 2048.0f)) / 2.0f;
            expected = oldOut + (newOut - oldOut) * w;
        }
        ASSERT_NEAR (out[(size_t) t], expected, 1e-5f) << "sample " << t - start << " after the change";
    }
}

TEST (QualitySwitch, AChangeDuringASwitchWaitsForItToComplete)
{
    auto processor = makePrepared (48000.0, 1);
    std::vector<float> silence (512, 0.0f);
    juce::MidiBuffer midi;
    auto runBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            float* ptr = silence.data();
            juce::AudioBuffer<float> buffer (&ptr, 1, 512);
            processor->processBlock (buffer, midi);
        }
    };

    runBlocks (1); // playing: a change now is a live switch
    setPlain (*processor, "quality", 2.0f);
    runBlocks (2);
    EXPECT_TRUE (processor->isQualitySwitchRunning());
    setPlain (*processor, "quality", 1.0f); // back to the heard quality while warming up
    runBlocks (11);                         // 4608 warm-up + 2048 fade = 13 blocks in all
    EXPECT_EQ (processor->getPublishedQuality(), 2);
    EXPECT_FALSE (processor->isQualitySwitchRunning());
    runBlocks (1);
    EXPECT_TRUE (processor->isQualitySwitchRunning()) << "a new switch back to NORMAL starts";
    runBlocks (2048 / 512 + 2560 / 512);
    EXPECT_EQ (processor->getPublishedQuality(), 1);
}

TEST (QualitySwitch, ResetAndPrepareForceTheParameterQuality)
{
    auto processor = makePrepared (48000.0, 2);
    std::vector<float> l (512), r (512);
    float* ptrs[] = { l.data(), r.data() };
    juce::AudioBuffer<float> buffer (ptrs, 2, 512);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    setPlain (*processor, "quality", 0.0f);
    processor->processBlock (buffer, midi);
    EXPECT_TRUE (processor->isQualitySwitchRunning());

    processor->reset();
    EXPECT_FALSE (processor->isQualitySwitchRunning());
    EXPECT_EQ (processor->getPublishedQuality(), 0);
}

// A change made on the message thread (the editor, a preset) is reported at once; one from another thread
// (host automation, the audio thread) is flagged, and the message thread's timer reports it.
TEST (Latency, FollowsTheQualityOnTheMessageThread)
{
    auto processor = makePrepared (48000.0, 2);
    render (*processor, { noise (512, 1), noise (512, 2) }, 512); // playing
    EXPECT_EQ (processor->getLatencySamples(), 2048);

    setPlain (*processor, "quality", 2.0f);
    EXPECT_EQ (processor->getLatencySamples(), 4096);
    EXPECT_EQ (processor->getReportedLatency(), 4096);
    EXPECT_FALSE (processor->isLatencyUpdatePending());
    EXPECT_EQ (processor->getPublishedQuality(), 1) << "the audio switch completes later";

    std::thread host ([&] { setPlain (*processor, "quality", 0.0f); });
    host.join();
    EXPECT_TRUE (processor->isLatencyUpdatePending());
    EXPECT_TRUE (HostedPlugin::pumpUntil ([&] { return processor->getLatencySamples() == 1024; }));
    EXPECT_FALSE (processor->isLatencyUpdatePending());
}

// Every processor in the process is polled from one timer: changes made off the message thread reach each of
// them, while others come and go on other threads (a session's instances added and removed), and the timer
// starts again for processors made after the last one went.
TEST (Latency, EveryProcessorIsPolledWhileOthersComeAndGo)
{
    for (int round = 0; round < 2; ++round)
    {
        std::vector<std::unique_ptr<ResoProcessor>> kept, passing;
        for (int i = 0; i < 6; ++i)
        {
            kept.push_back (makePrepared (48000.0, 2));
            passing.push_back (makePrepared (48000.0, 2));
        }
        std::thread host (
            [&]
            {
                for (size_t i = 0; i < kept.size(); ++i)
                {
                    setPlain (*kept[i], "quality", i % 2 == 0 ? 0.0f : 2.0f);
                    passing[i].reset(); // destroyed on the host's thread, between the others' changes
                }
            });
        host.join();
        EXPECT_TRUE (HostedPlugin::pumpUntil (
            [&]
            {
                for (size_t i = 0; i < kept.size(); ++i)
                    if (kept[i]->getLatencySamples() != (i % 2 == 0 ? 1024 : 4096))
                        return false;
                return true;
            }))
            << "round " << round;
        kept.clear();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the timer goes with the last one
    }
}

// A quality change made on the host's thread: flagged for the message thread's poll.
void changeQualityOffTheMessageThread (ResoProcessor& processor, float quality)
{
    std::thread host ([&] { setPlain (processor, "quality", quality); });
    host.join();
}

// While an editor's window refreshes, the polls ride its refreshes and the timer only watches: a change waits
// for the next refresh (not for the timer), and when the refreshes stop the timer polls again by itself.
TEST (Latency, PollsRideAWindowsRefreshesUntilTheyStop)
{
    auto processor = makePrepared (48000.0, 2);
    juce::Component editor; // on no window: its refreshes are the test's calls
    reso::WindowPoll poll (editor);
    EXPECT_FALSE (reso::WindowPoll::pollsRideAWindow()) << "the timer ticks until the window first refreshes";
    poll.refreshed();
    EXPECT_TRUE (reso::WindowPoll::pollsRideAWindow());

    changeQualityOffTheMessageThread (*processor, 0.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (reso::WindowPoll::refreshWatchMs / 2);
    EXPECT_TRUE (processor->isLatencyUpdatePending()) << "the timer polled while the window refreshed";
    poll.refreshed();
    EXPECT_FALSE (processor->isLatencyUpdatePending()) << "the refresh did not poll";
    EXPECT_EQ (processor->getLatencySamples(), 1024);

    // no more refreshes (the window went without a word)
    changeQualityOffTheMessageThread (*processor, 2.0f);
    EXPECT_TRUE (HostedPlugin::pumpUntil ([&] { return processor->getLatencySamples() == 4096; }));
    EXPECT_FALSE (reso::WindowPoll::pollsRideAWindow());
}

// The last editor's window to close hands the polls back to the timer at once; a processor made while a window
// is open (after every earlier one went) rides its refreshes from the next one.
TEST (Latency, TheLastWindowToCloseHandsThePollsBackAtOnce)
{
    auto processor = makePrepared (48000.0, 2);
    juce::Component first, second;
    auto firstPoll = std::make_unique<reso::WindowPoll> (first);
    {
        reso::WindowPoll secondPoll (second);
        secondPoll.refreshed();
        EXPECT_TRUE (reso::WindowPoll::pollsRideAWindow());
    }
    EXPECT_TRUE (reso::WindowPoll::pollsRideAWindow()) << "one window is still open";

    processor.reset(); // the poll's clock goes with the last processor
    processor = makePrepared (48000.0, 2);
    EXPECT_FALSE (reso::WindowPoll::pollsRideAWindow());
    firstPoll->refreshed();
    EXPECT_TRUE (reso::WindowPoll::pollsRideAWindow());

    firstPoll.reset();
    EXPECT_FALSE (reso::WindowPoll::pollsRideAWindow());
    changeQualityOffTheMessageThread (*processor, 0.0f);
    EXPECT_TRUE (HostedPlugin::pumpUntil ([&] { return processor->getLatencySamples() == 1024; }));
}

// Settings that arrive before any audio since prepare or reset (a project restored, a preset applied before
// playback, on whichever thread) are heard from the first sample, as if the processor had been prepared with
// them: the same output as a processor set up first and prepared after, the latency already reported, and at
// depth 0 the input delayed by exactly that latency, with no warm-up, crossfade or glide in between.
enum class Arrival
{
    stateAfterPrepare,
    parametersAfterPrepare,
    parametersFromAnotherThread,
    parametersAfterReset
};

struct SettingsArrival
{
    Arrival arrival;
    int quality, stereo;
    bool depthZero;
};

void applySettings (ResoProcessor& p, const SettingsArrival& a)
{
    setPlain (p, "quality", (float) a.quality);
    setPlain (p, "stereo", (float) a.stereo);
    if (a.depthZero)
        setPlain (p, "depth", 0.0f);
}

class SettingsBeforePlayback : public ::testing::TestWithParam<SettingsArrival>
{
};

TEST_P (SettingsBeforePlayback, AreHeardFromTheFirstSample)
{
    const auto a = GetParam();
    auto processor = makePrepared (48000.0, 2);

    switch (a.arrival)
    {
        case Arrival::stateAfterPrepare:
        {
            ResoProcessor saved (ResoProcessor::StartValues::factoryDefaults);
            applySettings (saved, a);
            juce::MemoryBlock state;
            saved.getStateInformation (state);
            processor->setStateInformation (state.getData(), (int) state.getSize());
            break;
        }
        case Arrival::parametersAfterPrepare:
            applySettings (*processor, a);
            break;
        case Arrival::parametersFromAnotherThread:
        {
            std::thread host ([&] { applySettings (*processor, a); });
            host.join();
            processor->handlePendingLatencyUpdate();
            break;
        }
        case Arrival::parametersAfterReset:
            render (*processor, { noise (5000, 1), noise (5000, 2) }, 512); // played, then the transport jumps
            processor->reset();
            applySettings (*processor, a);
            break;
    }

    const int latency = reso::qualityFftSizes[(size_t) a.quality];
    EXPECT_EQ (processor->getLatencySamples(), latency);

    const auto left = noise (latency + 16384, 5), right = noise (latency + 16384, 6);
    const auto out = render (*processor, { left, right }, 512);
    EXPECT_EQ (processor->getPublishedQuality(), a.quality);
    EXPECT_FALSE (processor->isQualitySwitchRunning());

    auto prepared = std::make_unique<ResoProcessor>();
    applySettings (*prepared, a);
    prepared->prepareToPlay (48000.0, 512);
    EXPECT_EQ (out, render (*prepared, { left, right }, 512)) << "as if prepared with the settings";

    if (a.depthZero)
    {
        EXPECT_LT (delayedError (left, out[0], latency), 1e-6f);
        EXPECT_LT (delayedError (right, out[1], latency), 1e-6f);
        float before = 0.0f; // what plays before the first input sample arrives: the engine's empty delay
        for (int t = 0; t < latency; ++t)
            before = std::max (before, std::abs (out[0][(size_t) t]));
        EXPECT_LT (before, 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P (Arrivals, SettingsBeforePlayback,
    ::testing::Values (SettingsArrival{ Arrival::stateAfterPrepare, 2, 0, true },
        SettingsArrival{ Arrival::stateAfterPrepare, 0, 2, false },
        SettingsArrival{ Arrival::parametersAfterPrepare, 2, 2, true },
        SettingsArrival{ Arrival::parametersAfterPrepare, 1, 2, false },
        SettingsArrival{ Arrival::parametersFromAnotherThread, 0, 1, true },
        SettingsArrival{ Arrival::parametersAfterReset, 2, 2, false }));

TEST (Latency, FollowsTheParameterEvenBeforeTheTreeCatchesUp)
{
    auto processor = makePrepared (48000.0, 2);
    processor->getParameters().getParameter ("quality")->setValue (1.0f); // no listener has run yet
    EXPECT_EQ (processor->getParameters().getRawParameterValue ("quality")->load(), 1.0f);
    processor->updateLatency();
    EXPECT_EQ (processor->getLatencySamples(), 4096);
}

// The message thread reports the new quality, then the host prepares on its own thread while the tree's raw
// value still lags: prepare must not put the old latency back.
TEST (Latency, PrepareAfterTheUpdateKeepsTheNewLatency)
{
    auto processor = makePrepared (48000.0, 2);
    processor->getParameters().getParameter ("quality")->setValue (1.0f); // raw value not refreshed yet
    processor->updateLatency();
    ASSERT_EQ (processor->getLatencySamples(), 4096);

    std::thread host ([&] { processor->prepareToPlay (48000.0, 512); });
    host.join();
    EXPECT_EQ (processor->getLatencySamples(), 4096);
    EXPECT_EQ (processor->getReportedLatency(), 4096);
}

// An LV2 host bypasses through a port of its own, which the wrapper hands over as processBlockBypassed. Each
// flip of it flips "bypass" (what the editor, the project and the host's view of the parameter show), at once
// for the sound and on the message thread for the parameter; between flips the parameter is the switch, so
// the editor's BYPASS, automation and a restored project keep working.
TEST (HostBypass, AnLv2HostsSwitchFlipsTheBypassParameterAndTheParameterRulesBetweenFlips)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    ResoProcessor processor (ResoProcessor::StartValues::factoryDefaults);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (processor.getBypassParameter(), nullptr) << "the wrapper must not write its port into the parameter";
    processor.prepareToPlay (48000.0, 512);
    auto* bypass = processor.getParameters().getParameter ("bypass");

    const int block = 512, latency = 2048;
    const auto input = noise (block * 80, 9);
    std::vector<float> out = input;
    juce::MidiBuffer midi;
    int position = 0;
    // plays blocks with the host's switch on or off; true when the last of them is the input delayed
    auto play = [&] (int blocks, bool hostBypassed)
    {
        for (int b = 0; b < blocks; ++b, position += block)
        {
            float* ptr = out.data() + position;
            juce::AudioBuffer<float> buffer (&ptr, 1, block);
            if (hostBypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }
        float worst = 0.0f;
        for (int t = position - block; t < position; ++t)
            worst = std::max (worst, std::abs (out[(size_t) t] - input[(size_t) (t - latency)]));
        return worst < 1e-6f;
    };

    EXPECT_FALSE (play (12, false));
    EXPECT_TRUE (play (12, true)) << "the host's switch bypasses at once";
    EXPECT_TRUE (processor.isHostBypassChangePending());
    processor.handleHostBypassChange();
    EXPECT_EQ (bypass->getValue(), 1.0f) << "and the plug-in's own switch shows it";
    EXPECT_FALSE (processor.isHostBypassChangePending());

    EXPECT_FALSE (play (12, false)) << "the host's switch back on";
    processor.handleHostBypassChange();
    EXPECT_EQ (bypass->getValue(), 0.0f);

    bypass->setValueNotifyingHost (1.0f); // the editor's BYPASS, automation, a restored project
    EXPECT_TRUE (play (12, false)) << "the parameter rules while the host's switch stays where it is";
    processor.handleHostBypassChange();
    EXPECT_EQ (bypass->getValue(), 1.0f) << "no flip, nothing written";
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (play (12, false));
}

// An LV2 plug-in runs a message thread of its own, and the host destroys the instance on a thread of its own.
// A destruction that meets the message thread in the middle of its poll (here the poll writing the host's
// bypass flip into "bypass", which a listener holds up) waits for the poll to end: the processor is never
// freed under a running poll, and no poll reaches it afterwards.
TEST (HostBypass, DestroyedOnTheHostsThreadWhileTheMessageThreadPollsWaitsForThePoll)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto processor = std::make_unique<ResoProcessor> (ResoProcessor::StartValues::factoryDefaults);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->prepareToPlay (48000.0, 512);

    struct HoldsThePoll final : juce::AudioProcessorListener
    {
        explicit HoldsThePoll (ResoProcessor* p)
            : processor (p)
        {
        }
        ResoProcessor* processor;
        juce::WaitableEvent entered, destroying;
        std::atomic<bool> first{ true }, destroyed{ false }, freedDuringThePoll{ false };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread() || ! first.exchange (false))
                return;
            entered.signal();
            destroying.wait (5000);
            juce::Thread::sleep (150); // the host's thread has every chance to go on meanwhile
            // the processor's own parts must still be whole (a freed preset library is an error under the
            // address sanitizer, and reads as garbage without it)
            freedDuringThePoll = destroyed.load() || processor->getPresetLibrary().size() < 1;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } listener (processor.get());
    processor->addListener (&listener);

    std::atomic<bool> hostDone{ false };
    std::thread host (
        [&]
        {
            std::vector<float> samples (512, 0.0f);
            float* ptr = samples.data();
            juce::AudioBuffer<float> buffer (&ptr, 1, 512);
            juce::MidiBuffer midi;
            processor->processBlockBypassed (buffer, midi); // the host's switch flips
            const bool polled = listener.entered.wait (10000);
            listener.destroying.signal();
            processor.reset();
            listener.destroyed = true;
            EXPECT_TRUE (polled) << "the message thread never wrote the flip";
            hostDone = true;
        });
    for (int i = 0; i < 1000 && ! hostDone; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    host.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // lets the timer go
    EXPECT_FALSE (listener.freedDuringThePoll) << "the processor was destroyed under the running poll";
}

// Everywhere else the host's bypass is the parameter itself.
TEST (HostBypass, OtherFormatsBypassThroughTheParameter)
{
    ResoProcessor processor (ResoProcessor::StartValues::factoryDefaults);
    ASSERT_NE (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getBypassParameter(), processor.getParameters().getParameter ("bypass"));
}

TEST (Buses, MonoAndStereoOnlyWithInputEqualToOutput)
{
    ResoProcessor processor;
    auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::disabled(), Set::disabled())));
}

TEST (Snapshot, PublishDivisorGivesAboutSixtyFramesPerSecond)
{
    auto processor = makePrepared (48000.0, 2);
    EXPECT_EQ (processor->getPublishDivisor (0), 6);
    EXPECT_EQ (processor->getPublishDivisor (1), 3);
    EXPECT_EQ (processor->getPublishDivisor (2), 2);
    processor->prepareToPlay (192000.0, 512);
    EXPECT_EQ (processor->getPublishDivisor (1), 13);
}

} // namespace
