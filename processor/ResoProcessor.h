#pragma once

#include "ControlValues.h"
#include "EditState.h"
#include "Parameters.h"
#include "PluginState.h"
#include "engine/AnalysisSnapshot.h"
#include "engine/ResoEngine.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace reso
{

// The object the host talks to. Owns the parameter tree and one prepared engine per quality, so that a
// quality change never allocates: during playback the new engine warms up for its FFT size + 512 samples,
// then a 2048-sample raised-cosine crossfade hands the output over; settings that arrive before any audio
// since prepare or reset (a restored project) are heard from the first sample, as if prepared with them.
// Host blocks are cut into chunks of at most 1024 samples.
// Nothing on the audio path allocates or takes a lock.
class ResoProcessor : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    // How a new processor starts: a plug-in instance from the user's default preset when there is one, a
    // command-line tool from the factory defaults.
    enum class StartValues
    {
        userDefault,
        factoryDefaults
    };

    explicit ResoProcessor (StartValues startValues = StartValues::userDefault);
    ~ResoProcessor() override;

    static constexpr int maxChunk = 1024;
    static constexpr int fadeLength = 2048;
    static constexpr int warmupExtra = 512;
    // How often the message thread looks for a latency change flagged by another thread.
    static constexpr int latencyPollMs = 25;

    //==============================================================================
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override; // defined with the editor (editor/ResoEditor.cpp)
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Tesmar ORVEL"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // One program, never the presets. It carries a name because hosts list it.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Reports the latency of the quality the parameter holds now. A change of "quality" from any thread only
    // raises a flag, which a timer on the message thread turns into this call; prepare calls it too. Safe
    // against both running at once: the last report always matches the quality.
    void updateLatency();
    bool isLatencyUpdatePending() const noexcept { return latencyUpdatePending.load(); }
    // What the timer does: the update, when a change was flagged since the last one.
    void handlePendingLatencyUpdate();
    // What the timer does too: a flip of the host's own bypass switch (an LV2 host's "enabled" port) is
    // written into "bypass".
    void handleHostBypassChange();
    // True while a flip of the host's switch waits for the message thread.
    bool isHostBypassChangePending() const noexcept { return hostBypassRequest.load() >= 0; }

    // Copies the heard engine's latest published frame for channel 0 or 1; never blocks, never allocates.
    bool readAnalysisSnapshot (int channel, float* levelOut, float* reductionOut, int* binCountOut,
        float* sampleRateOut, float* referenceLevelOut) const noexcept;

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }

    // Open editors; publishing runs only while this is positive.
    std::atomic<int> openEditorCount{ 0 };

    // An offline renderer's view of the analysis: the frames an open editor would get (every publish divisor-th
    // hop of the heard quality), handed over on the processing thread as they come instead of being copied
    // into the snapshot slots for another thread. Set or clear it only while nothing is processing; the
    // plug-in never sets one.
    using FrameObserver = void (*) (void* context, int channel, const FrameReport& report);
    void observeFrames (FrameObserver observer, void* context) noexcept
    {
        frameObserver = observer;
        frameObserverContext = context;
    }

    // The quality whose engine is heard and which the snapshot reader follows.
    int getPublishedQuality() const noexcept { return publishedQuality.load(); }
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    double getPreparedSampleRate() const noexcept { return sampleRate.load(); }
    bool isQualitySwitchRunning() const noexcept { return switchState != SwitchState::idle; }
    int getPublishDivisor (int quality) const noexcept { return publishDivisor[(size_t) quality]; }

    // The block controls the audio path would build now from the parameters.
    BlockControls currentBlockControls (bool bypassed) const noexcept;

    //==============================================================================
    // The undo/redo history and the A/B slots; they outlive the editor.
    EditState& getEditState() noexcept { return editState; }
    // The current preset's folder and name and the remembered editor size, saved with the project.
    PluginState& getPluginState() noexcept { return pluginState; }
    // "FOLDER / NAME" of the current preset, or "INIT".
    juce::String getCurrentPresetLabel() const { return pluginState.currentPresetLabel(); }

    //==============================================================================
    // Presets (message thread). Loads are one undo step; saves and deletes leave the history alone.
    PresetLibrary& getPresetLibrary() noexcept { return *presetLibrary; }
    // The current plain values of the preset parameters, in preset order.
    PresetValues captureCurrentValues() const;
    // Sets the listed parameters as one undo step; parameters not listed keep their values.
    void applyPresetValues (const PresetValues& values);
    // Library position of the current preset, or -1.
    int currentPresetPosition() const;
    // The current preset's name when it is a user preset.
    bool currentUserPresetName (juce::String& name) const;
    // Loads the entry at a position and makes it current; nothing happens for an invalid position.
    void loadPreset (int position);
    // Loads the next (+1) or previous (-1) entry; the library is one ring.
    void stepPreset (int direction);
    bool saveUserPreset (const juce::String& name, bool overwrite);
    // Saves the current values over the current user preset's own file; when that file is not in the
    // library (a project names only the preset), under its name. False when no user preset is current or
    // the write failed.
    bool saveCurrentUserPreset();
    bool setDefaultPreset();
    // Deletes the current user preset's file; parameters stay, the label becomes "INIT". False, with the
    // preset still current, when the file stays.
    bool deleteCurrentUserPreset();

private:
    enum class SwitchState
    {
        idle,
        warmingUp,
        crossfading
    };

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    // the message thread's poll, every latencyPollMs
    void poll();
    int qualityLatencyNow() const;

    void runBlock (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    // LV2 hosts bypass through a port of their own, which the wrapper hands over as processBlockBypassed.
    bool hostSwitchesBypass() const noexcept { return wrapperType == wrapperType_LV2; }
    void processChunk (float* left, float* right, int numSamples, const BlockControls& controls) noexcept;
    int qualityParameterIndex() const noexcept;
    static void publishFrame (const FrameReport& report, PublishContext& context);

    juce::AudioProcessorValueTreeState parameters;

    struct RawPointers
    {
        std::atomic<float>*depth, *sharpness, *selectivity, *focusLow, *focusHigh, *mix, *delta, *bypass;
        std::atomic<float>*attack, *release, *mode, *stereo, *quality, *trim, *lowProtect;
        std::atomic<float>* bands[numBands][4];
    } raw{};
    juce::RangedAudioParameter* qualityParameter = nullptr;
    // looked up once: the VST3 wrapper asks for it on every block
    juce::RangedAudioParameter* bypassParameter = nullptr;

    std::array<ResoEngine, 3> engines;
    std::array<std::array<SnapshotSlot, 2>, 3> slots;
    std::array<std::array<PublishContext, 2>, 3> publishContexts;
    std::array<int, 3> publishDivisor{ 3, 3, 3 };
    FrameObserver frameObserver = nullptr;
    void* frameObserverContext = nullptr;

    std::atomic<int> publishedQuality{ 1 };
    std::atomic<double> sampleRate{ 48000.0 };
    std::atomic<int> reportedLatency{ 2048 };
    std::atomic<bool> latencyUpdatePending{ false };
    // The message thread, as the constructor or the timer last saw it: changes made there are reported at once.
    std::atomic<juce::Thread::ThreadID> messageThread{ nullptr };
    // The host's switch as the last block saw it, and its last flip not yet in "bypass" (-1: none).
    bool hostBypassedLastBlock = false;
    std::atomic<int> hostBypassRequest{ -1 };

    bool prepared = false;
    int channelCount = 2;
    SwitchState switchState = SwitchState::idle;
    int currentQuality = 1, targetQuality = 1;
    int warmupRemaining = 0, fadePosition = 0;
    // Set by the first chunk processed after prepare or reset: what changed before it takes effect at once
    // (the quality among it), what changes after it glides (the quality through warm-up and crossfade).
    bool heardSinceReset = false;
    std::array<float, maxChunk> scratchLeft{}, scratchRight{};

    PluginState pluginState;
    EditState editState;
    std::unique_ptr<PresetLibrary> presetLibrary;

    // What calls poll(), kept apart from the processor: a host may destroy the processor on a thread of its own
    // while the message thread is polling (an LV2 plug-in runs its own message thread), so the processor is cut
    // off from it first; one timer serves every processor in the process and goes on the message thread.
    class Poller;
    std::shared_ptr<Poller> poller;
    friend class WindowPoll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResoProcessor)
};

} // namespace reso
