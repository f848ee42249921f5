#include "ResoProcessor.h"

#include "BootLog.h"
#include "WindowPoll.h"
#include "base/UserData.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace reso
{

namespace
{
float load (const std::atomic<float>* value) noexcept { return value->load (std::memory_order_relaxed); }

std::vector<juce::RangedAudioParameter*> editTrackedParameters (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<juce::RangedAudioParameter*> list;
    for (const auto& id : editTrackedParameterIds())
        list.push_back (tree.getParameter (id));
    return list;
}
} // namespace

// Every processor's poll in the process runs from one timer: a session of many instances wakes the message thread
// no more often than one instance does. A processor's poll goes through its Poller, which it cuts off when it goes.
class ResoProcessor::Poller final
{
public:
    explicit Poller (ResoProcessor& processor)
        : owner (&processor)
    {
    }

    // The processor joins the process's clock (made on first use).
    static std::shared_ptr<Poller> join (ResoProcessor& processor)
    {
        auto poller = std::make_shared<Poller> (processor);
        poller->clock = Clock::add (poller);
        return poller;
    }

    // Called by the processor's destructor, on whatever thread the host destroys it: once this returns, no
    // poll is running and none will reach the processor.
    static void detach (std::shared_ptr<Poller> poller)
    {
        {
            const std::lock_guard<std::mutex> held (poller->lock);
            poller->owner = nullptr;
        }
        Clock::release (std::move (poller->clock), poller.get());
    }

    void pollOnce()
    {
        const std::lock_guard<std::mutex> held (lock);
        if (owner != nullptr)
            owner->poll();
    }

    // While an editor's window refreshes: polls at its refreshes, latencyPollMs or more apart (message thread).
    static void windowOpened() { Clock::windowOpened(); }
    static void windowClosed() { Clock::windowClosed(); }
    static void windowRefreshed() { Clock::windowRefreshed (juce::Time::getMillisecondCounterHiRes()); }
    static bool ridesAWindow() { return Clock::ridesAWindow(); }

private:
    // The timer, every latencyPollMs on the message thread, over the pollers alive. While an editor's window is
    // open and refreshing, which wakes the message thread many times a second anyway, the polls ride its
    // refreshes instead and the timer only checks, every WindowPoll::refreshWatchMs, that they still come; when
    // they stop, or the last window closes, it ticks at latencyPollMs again. Each poller holds the clock; the last
    // one to go lets go of it on the message thread: off it, the timer may be about to call back (the framework
    // calls a timer outside its own lock), so it is stopped there and deleted on the message thread.
    class Clock final : private juce::Timer
    {
    public:
        static std::shared_ptr<Clock> add (const std::shared_ptr<Poller>& poller)
        {
            const std::lock_guard<std::mutex> held (registry());
            auto clock = running().lock();
            if (clock == nullptr)
            {
                clock = std::make_shared<Clock>();
                running() = clock;
                clock->startTimer (latencyPollMs); // a window's next refresh, if one is open, takes over
            }
            clock->pollers.push_back (poller);
            return clock;
        }

        // The poller's processor has been cut off from it; the last one stops the timer.
        static void release (std::shared_ptr<Clock> clock, const Poller* leaving)
        {
            {
                const std::lock_guard<std::mutex> held (registry());
                auto& list = clock->pollers;
                const auto gone = [leaving] (const std::weak_ptr<Poller>& p)
                {
                    const auto poller = p.lock();
                    return poller == nullptr || poller.get() == leaving;
                };
                list.erase (std::remove_if (list.begin(), list.end(), gone), list.end());
                if (! list.empty())
                    return;
                if (running().lock() == clock)
                    running().reset();
            }
            clock->stopTimer();
            auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
            if (messageManager == nullptr || messageManager->isThisTheMessageThread())
                return; // nothing can be calling it now: the reference goes with the last holder
            // off the message thread a call may be under way: the timer is deleted after it, on the message thread
            // (with no message loop left the message is dropped at once, and with it the timer: nothing calls it)
            juce::MessageManager::callAsync ([keep = std::move (clock)] {});
        }

        static void windowOpened()
        {
            const std::lock_guard<std::mutex> held (registry());
            ++windows();
        }

        static void windowClosed()
        {
            const std::lock_guard<std::mutex> held (registry());
            windows() = std::max (0, windows() - 1);
            auto clock = running().lock();
            if (windows() == 0 && clock != nullptr && clock->riding)
                clock->pollOnItsOwn(); // no refresh comes any more: at once, not after the watch
        }

        static void windowRefreshed (double nowMs)
        {
            std::shared_ptr<Clock> clock;
            {
                const std::lock_guard<std::mutex> held (registry());
                clock = running().lock();
                if (clock == nullptr || windows() == 0)
                    return;
                clock->lastRefreshMs = nowMs;
                if (! clock->riding)
                {
                    clock->riding = true;
                    clock->startTimer (WindowPoll::refreshWatchMs);
                }
                if (nowMs - clock->lastPollMs < (double) latencyPollMs)
                    return;
            }
            clock->pollAll (nowMs);
        }

        static bool ridesAWindow()
        {
            const std::lock_guard<std::mutex> held (registry());
            const auto clock = running().lock();
            return clock != nullptr && clock->riding;
        }

        ~Clock() override { stopTimer(); }

    private:
        // (never destroyed: a processor a host leaks may go after the statics of this library)
        static std::mutex& registry()
        {
            static auto* m = new std::mutex();
            return *m;
        }
        static std::weak_ptr<Clock>& running()
        {
            static auto* c = new std::weak_ptr<Clock>();
            return *c;
        }
        static int& windows() // editors' windows open in the process, under registry()
        {
            static int count = 0;
            return count;
        }

        void pollOnItsOwn() // the timer polls again, every latencyPollMs; under registry()
        {
            riding = false;
            startTimer (latencyPollMs);
        }

        void timerCallback() override
        {
            const double now = juce::Time::getMillisecondCounterHiRes();
            {
                const std::lock_guard<std::mutex> held (registry());
                if (riding)
                {
                    if (now - lastRefreshMs < (double) WindowPoll::refreshWatchMs)
                        return;                         // the window still refreshes: its refreshes poll
                    if (running().lock().get() == this) // (not a clock let go of meanwhile)
                        pollOnItsOwn();
                }
            }
            pollAll (now);
        }

        void pollAll (double nowMs)
        {
            // the pollers alive now, held while they poll (a poll may make or destroy a processor)
            std::vector<std::shared_ptr<Poller>> due;
            {
                const std::lock_guard<std::mutex> held (registry());
                lastPollMs = nowMs;
                due.reserve (pollers.size());
                for (const auto& p : pollers)
                    if (auto poller = p.lock())
                        due.push_back (std::move (poller));
            }
            for (const auto& poller : due)
                poller->pollOnce();
        }

        // under registry()
        bool riding = false; // polling at a window's refreshes, the timer only watching that they come
        double lastRefreshMs = 0.0, lastPollMs = 0.0;
        std::vector<std::weak_ptr<Poller>> pollers; // under registry(); a poller is here until it is released
    };

    std::mutex lock;
    ResoProcessor* owner;
    std::shared_ptr<Clock> clock;
};

WindowPoll::WindowPoll (juce::Component& editor)
    : refresh (&editor, [this] { refreshed(); })
{
    ResoProcessor::Poller::windowOpened();
}

WindowPoll::~WindowPoll() { ResoProcessor::Poller::windowClosed(); }

void WindowPoll::refreshed() { ResoProcessor::Poller::windowRefreshed(); }

bool WindowPoll::pollsRideAWindow() { return ResoProcessor::Poller::ridesAWindow(); }

ResoProcessor::ResoProcessor (StartValues startValues)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, stateType, createParameterLayout())
    , editState (editTrackedParameters (parameters))
{
    auto pointer = [this] (const juce::String& id)
    {
        auto* p = parameters.getRawParameterValue (id);
        jassert (p != nullptr);
        return p;
    };

    raw.depth = pointer (ids::depth);
    raw.sharpness = pointer (ids::sharpness);
    raw.selectivity = pointer (ids::selectivity);
    raw.focusLow = pointer (ids::focusLow);
    raw.focusHigh = pointer (ids::focusHigh);
    raw.mix = pointer (ids::mix);
    raw.delta = pointer (ids::delta);
    raw.bypass = pointer (ids::bypass);
    raw.attack = pointer (ids::attack);
    raw.release = pointer (ids::release);
    raw.mode = pointer (ids::mode);
    raw.stereo = pointer (ids::stereo);
    raw.quality = pointer (ids::quality);
    raw.trim = pointer (ids::trim);
    raw.lowProtect = pointer (ids::lowProtect);
    const char* const suffixes[] = { "type", "freq", "gain", "q" };
    for (int b = 0; b < numBands; ++b)
        for (int s = 0; s < 4; ++s)
            raw.bands[b][s] = pointer (ids::band (b + 1, suffixes[s]));

    for (int q = 0; q < 3; ++q)
        for (int c = 0; c < 2; ++c)
            publishContexts[(size_t) q][(size_t) c] = { this, q, c, 0 };

    qualityParameter = parameters.getParameter (ids::quality);
    bypassParameter = parameters.getParameter (ids::bypass);
    qualityParameter->addListener (this);

    // hosts may ask for the latency before the first prepare
    setLatencySamples (reportedLatency.load());

    BootLog::writeOncePerProcess();

    // the user's default preset, set directly: no undo step, no current preset
    presetLibrary = std::make_unique<PresetLibrary> (userDataFolder());
    PresetValues defaults;
    if (startValues == StartValues::userDefault && presetLibrary->loadDefault (defaults))
        for (const auto& v : defaults)
            if (auto* p = parameters.getParameter (v.id))
                p->setValueNotifyingHost (p->convertTo0to1 (v.value));

    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread.store (juce::Thread::getCurrentThreadId());
    poller = Poller::join (*this);
}

ResoProcessor::~ResoProcessor()
{
    Poller::detach (std::move (poller));
    qualityParameter->removeListener (this);
    for (auto& engine : engines)
        for (int c = 0; c < 2; ++c)
            engine.channel (c).attachPublisher (nullptr, nullptr);
}

//==============================================================================
bool ResoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

int ResoProcessor::qualityParameterIndex() const noexcept { return choiceIndex (load (raw.quality), 3); }

BlockControls ResoProcessor::currentBlockControls (bool bypassed) const noexcept
{
    RawControlValues v;
    v.depth = load (raw.depth);
    v.sharpness = load (raw.sharpness);
    v.selectivity = load (raw.selectivity);
    v.focusLow = load (raw.focusLow);
    v.focusHigh = load (raw.focusHigh);
    v.mix = load (raw.mix);
    v.delta = load (raw.delta);
    v.bypass = load (raw.bypass);
    v.attack = load (raw.attack);
    v.release = load (raw.release);
    v.mode = load (raw.mode);
    v.stereo = load (raw.stereo);
    v.quality = load (raw.quality);
    v.trim = load (raw.trim);
    v.lowProtect = load (raw.lowProtect);
    for (int b = 0; b < numBands; ++b)
        v.bands[b] = { load (raw.bands[b][0]), load (raw.bands[b][1]), load (raw.bands[b][2]), load (raw.bands[b][3]) };
    return makeBlockControls (v, bypassed);
}

void ResoProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate.exchange (newSampleRate);
    channelCount = juce::jlimit (1, 2, getTotalNumInputChannels());

    for (int q = 0; q < 3; ++q)
    {
        auto& engine = engines[(size_t) q];
        EngineConfig config;
        config.fftSize = qualityFftSizes[(size_t) q];

        for (int c = 0; c < 2; ++c)
            engine.channel (c).attachPublisher (nullptr, nullptr);

        engine.loadBlockControls (currentBlockControls (false));
        engine.prepare (newSampleRate, config, channelCount);
        engine.loadBlockControls (currentBlockControls (false));

        for (int c = 0; c < channelCount; ++c)
        {
            slots[(size_t) q][(size_t) c].clear ((float) newSampleRate, engine.channel (c).referenceLevelDb());
            auto& context = publishContexts[(size_t) q][(size_t) c];
            context.counter = 0;
            engine.channel (c).attachPublisher (&ResoProcessor::publishFrame, &context);
        }

        const double hop = (double) config.fftSize / config.overlap;
        publishDivisor[(size_t) q] = juce::jmax (1, (int) std::lround (newSampleRate / (hop * 60.0)));
    }

    const int idx = qualityParameterIndex();
    currentQuality = targetQuality = idx;
    switchState = SwitchState::idle;
    publishedQuality.exchange (idx);
    heardSinceReset = false;
    updateLatency();
    prepared = true;
}

void ResoProcessor::reset()
{
    if (! prepared)
        return;

    for (auto& engine : engines)
        engine.reset();
    switchState = SwitchState::idle;
    const int idx = qualityParameterIndex();
    targetQuality = currentQuality = idx;
    publishedQuality.exchange (idx);
    heardSinceReset = false;
}

//==============================================================================
void ResoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { runBlock (buffer, false); }

void ResoProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

juce::AudioProcessorParameter* ResoProcessor::getBypassParameter() const
{
    // The LV2 wrapper would write its host's "enabled" port into this parameter on every block, over the
    // editor's BYPASS, automation and restored projects: there the port's changes are taken over instead
    // (runBlock), and the parameter stays the one switch.
    if (wrapperType == wrapperType_LV2)
        return nullptr;
    return bypassParameter;
}

void ResoProcessor::runBlock (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const int used = juce::jmin (channels, 2);

    if (! buffer.hasBeenCleared())
        for (int c = used; c < channels; ++c)
            buffer.clear (c, 0, numSamples);

    if (! prepared || numSamples <= 0 || used < 1)
        return;

    auto controls = currentBlockControls (bypassed && ! hostSwitchesBypass());
    if (hostSwitchesBypass())
    {
        // the host's own switch arrives as processBlockBypassed: each time it is flipped, it flips "bypass"
        // (on the message thread), and until that has happened it rules the output
        if (bypassed != hostBypassedLastBlock)
        {
            hostBypassedLastBlock = bypassed;
            hostBypassRequest.store (bypassed ? 1 : 0);
        }
        if (const int request = hostBypassRequest.load(); request >= 0)
            controls.bypassed = request == 1;
    }

    float* left = buffer.getWritePointer (0); // also marks the buffer as not clear
    float* right = nullptr;
    if (used > 1 && channelCount > 1)
        right = buffer.getWritePointer (1);

    for (int offset = 0; offset < numSamples; offset += maxChunk)
    {
        const int count = juce::jmin (maxChunk, numSamples - offset);
        processChunk (left + offset, right != nullptr ? right + offset : nullptr, count, controls);
    }
}

void ResoProcessor::processChunk (float* left, float* right, int numSamples, const BlockControls& controls) noexcept
{
    if (! heardSinceReset)
    {
        // The first audio since prepare or reset. Whatever arrived before it (a restored project, a preset
        // applied before playback) is in place from the first sample, as if the engines had been prepared
        // with it: the quality's own engine, started afresh under these controls (the stereo matrix at its
        // mode, the output gains at their values), with nothing to glide or crossfade from.
        heardSinceReset = true;
        const int idx = qualityParameterIndex();
        currentQuality = targetQuality = idx;
        publishedQuality.exchange (idx);
        auto& engine = engines[(size_t) idx];
        engine.loadBlockControls (controls);
        engine.reset();
    }
    else if (switchState == SwitchState::idle)
    {
        const int idx = qualityParameterIndex();
        if (idx != currentQuality)
        {
            targetQuality = idx;
            engines[(size_t) idx].reset();
            switchState = SwitchState::warmingUp;
            fadePosition = 0;
            warmupRemaining = qualityFftSizes[(size_t) idx] + warmupExtra;
        }
    }

    auto& current = engines[(size_t) currentQuality];
    if (switchState == SwitchState::idle)
    {
        current.loadBlockControls (controls);
        current.process (left, right, numSamples);
        return;
    }

    std::copy (left, left + numSamples, scratchLeft.begin());
    if (right != nullptr)
        std::copy (right, right + numSamples, scratchRight.begin());

    current.loadBlockControls (controls);
    current.process (left, right, numSamples);

    auto& target = engines[(size_t) targetQuality];
    target.loadBlockControls (controls);
    target.process (scratchLeft.data(), right != nullptr ? scratchRight.data() : nullptr, numSamples);

    if (switchState == SwitchState::warmingUp)
    {
        warmupRemaining -= numSamples;
        if (warmupRemaining <= 0)
        {
            switchState = SwitchState::crossfading;
            fadePosition = 0;
        }
        return;
    }

    const float pi = juce::MathConstants<float>::pi;
    for (int i = 0; i < numSamples; ++i)
    {
        const float w =
            (1.0f - std::cos (pi * (float) juce::jmin (fadePosition, fadeLength) / (float) fadeLength)) / 2.0f;
        left[i] += (scratchLeft[(size_t) i] - left[i]) * w;
        if (right != nullptr)
            right[i] += (scratchRight[(size_t) i] - right[i]) * w;
        ++fadePosition;
    }

    if (fadePosition >= fadeLength)
    {
        currentQuality = targetQuality;
        publishedQuality.exchange (targetQuality);
        switchState = SwitchState::idle;
    }
}

//==============================================================================
// Called on whatever thread changed "quality", the audio thread included: only the message thread reports
// at once; elsewhere nothing here may lock or allocate, and the timer reports.
void ResoProcessor::parameterValueChanged (int, float)
{
    // the framework's own test for the message thread takes a lock: the thread is known from the timer instead
    if (juce::Thread::getCurrentThreadId() == messageThread.load (std::memory_order_relaxed))
        updateLatency();
    else
        latencyUpdatePending.store (true);
}

void ResoProcessor::poll()
{
    messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    handlePendingLatencyUpdate();
    handleHostBypassChange();
}

void ResoProcessor::handleHostBypassChange()
{
    int request = hostBypassRequest.load();
    if (request < 0)
        return;
    // as the host's automation would set it: no gesture, no undo step; the host hears of it as of any change
    bypassParameter->setValueNotifyingHost ((float) request);
    hostBypassRequest.compare_exchange_strong (request, -1); // a newer flip waits for the next tick
}

void ResoProcessor::handlePendingLatencyUpdate()
{
    if (latencyUpdatePending.exchange (false))
        updateLatency();
}

int ResoProcessor::qualityLatencyNow() const
{
    // the parameter itself, not the tree's raw value: the tree updates that in a listener of its own, which
    // may not have run yet when the change came from another thread
    return qualityFftSizes[(size_t) choiceIndex (qualityParameter->convertFrom0to1 (qualityParameter->getValue()), 3)];
}

void ResoProcessor::updateLatency()
{
    // A host thread in prepare and the message thread may report at the same time. Each checks after its own
    // report that the quality did not move meanwhile, so whichever reports last leaves the right value.
    for (int latency = qualityLatencyNow();;)
    {
        reportedLatency.store (latency);
        setLatencySamples (latency);
        const int now = qualityLatencyNow();
        if (now == latency)
            return;
        latency = now;
    }
}

void ResoProcessor::publishFrame (const FrameReport& report, PublishContext& context)
{
    auto& self = *static_cast<ResoProcessor*> (context.owner);
    if (self.frameObserver == nullptr && self.openEditorCount.load (std::memory_order_relaxed) < 1)
        return;
    if (self.publishedQuality.load (std::memory_order_relaxed) != context.quality)
        return;
    if (++context.counter < self.publishDivisor[(size_t) context.quality])
        return;
    context.counter = 0;

    if (self.frameObserver != nullptr)
    {
        self.frameObserver (self.frameObserverContext, context.channel, report);
        return;
    }
    self.slots[(size_t) context.quality][(size_t) context.channel].publish (
        report.levelDb, report.reductionDb, report.binCount, (float) report.sampleRate, report.referenceLevelDb);
}

bool ResoProcessor::readAnalysisSnapshot (int channel, float* levelOut, float* reductionOut, int* binCountOut,
    float* sampleRateOut, float* referenceLevelOut) const noexcept
{
    const int q = juce::jlimit (0, 2, publishedQuality.load());
    const int c = juce::jlimit (0, 1, channel);
    return slots[(size_t) q][(size_t) c].read (levelOut, reductionOut, binCountOut, sampleRateOut, referenceLevelOut);
}

//==============================================================================
void ResoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    pluginState.save (parameters, editState, destData);
}

void ResoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // the host learns the restored quality's latency before it runs the plug-in again (a project load)
    if (pluginState.load (data, sizeInBytes, parameters, editState))
        updateLatency();
}

} // namespace reso
