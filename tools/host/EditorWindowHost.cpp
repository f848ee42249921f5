#include "EditorWindowHost.h"

#include "render/SignalGenerators.h"

#include <chrono>
#include <cmath>
#include <pthread.h>
#include <random>

namespace reso::host
{

bool RealtimeAudio::signalFromName (const juce::String& name, Signal& out)
{
    if (name == "demo")
        out = Signal::demo;
    else if (name == "pink-resonance")
        out = Signal::pinkResonance;
    else if (name == "silence")
        out = Signal::silence;
    else
        return false;
    return true;
}

RealtimeAudio::RealtimeAudio (juce::AudioPluginInstance& pluginInstance, double rate, int samplesPerBlock)
    : instance (pluginInstance), sampleRate (rate), blockSize (samplesPerBlock)
{
    // four seconds looped, a different noise per channel
    const int length = (int) (4.0 * sampleRate);
    pinkLoop.setSize (2, length);
    for (int channel = 0; channel < 2; ++channel)
    {
        auto noise = signals::pinkNoise (length, 41u + (unsigned) channel, 0.1f);
        signals::addResonance (noise, sampleRate, 2500.0, 12.0, 20.0);
        pinkLoop.copyFrom (channel, 0, noise.data(), length);
    }
    instance.prepareToPlay (sampleRate, blockSize);
}

RealtimeAudio::~RealtimeAudio() { stop(); }

void RealtimeAudio::start()
{
    if (running.exchange (true))
        return;
    thread = std::thread ([this] { run(); });
}

void RealtimeAudio::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

void RealtimeAudio::run()
{
    pthread_setname_np (pthread_self(), "host audio"); // so the CPU report can tell it from the others
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::minstd_rand noise (7);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    // a voice-like stack of harmonics with one ringing partial that the plug-in should catch
    const double partials[] = { 220.0, 440.0, 660.0, 880.0, 2750.0 };
    const float levels[] = { 0.12f, 0.08f, 0.05f, 0.04f, 0.10f };
    double phase[5] = {};

    const auto blockTime = std::chrono::duration<double> (blockSize / sampleRate);
    auto next = std::chrono::steady_clock::now();

    int loopPosition = 0;

    while (running.load())
    {
        const auto playing = signal.load();
        for (int i = 0; i < blockSize; ++i)
        {
            if (playing != Signal::demo)
            {
                const bool pink = playing == Signal::pinkResonance;
                buffer.setSample (0, i, pink ? pinkLoop.getSample (0, loopPosition) : 0.0f);
                buffer.setSample (1, i, pink ? pinkLoop.getSample (1, loopPosition) : 0.0f);
                loopPosition = (loopPosition + 1) % pinkLoop.getNumSamples();
                continue;
            }
            float s = 0.02f * uniform (noise);
            for (int p = 0; p < 5; ++p)
            {
                s += levels[p] * (float) std::sin (phase[p]);
                phase[p] = std::fmod (phase[p] + juce::MathConstants<double>::twoPi * partials[p] / sampleRate,
                    juce::MathConstants<double>::twoPi);
            }
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, 0.9f * s);
        }
        instance.processBlock (buffer, midi);
        blocks.fetch_add (1);

        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
        std::this_thread::sleep_until (next);
    }
}

//==============================================================================
class EditorWindowHost::Window : public juce::DocumentWindow
{
public:
    Window (juce::AudioProcessorEditor* editorToShow)
        : juce::DocumentWindow ("Tesmar ORVEL", juce::Colours::black, juce::DocumentWindow::closeButton), editor (editorToShow)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (editor.get(), true);
        setResizable (editor->isResizable(), false);
    }

    ~Window() override { clearContentComponent(); }

    void closeButtonPressed() override { setVisible (false); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

EditorWindowHost::EditorWindowHost (juce::AudioPluginInstance& pluginInstance) : instance (pluginInstance) {}

EditorWindowHost::~EditorWindowHost() { close(); }

bool EditorWindowHost::open (int x, int y)
{
    if (window != nullptr)
        return true;
    auto* editor = instance.createEditorIfNeeded();
    if (editor == nullptr)
        return false;
    window = std::make_unique<Window> (editor);
    window->setTopLeftPosition (x, y);
    window->setVisible (true);
    return true;
}

void EditorWindowHost::close()
{
    if (window == nullptr)
        return;
    // the editor goes before its window, as hosts release the plug-in's view first
    auto editor = std::move (window->editor);
    window->clearContentComponent();
    window->setVisible (false);

    // The framework's X embedding answers a resize of the plug-in's window with a message that refers to
    // itself, delivered later. Messages run in order, so the editor is deleted by a message of its own posted
    // behind any such answer, and the host waits for it: nothing is left to run on a deleted editor.
    // (Without a running message loop, as at the end of a program, it is deleted here after a moment.)
    auto held = std::make_shared<std::unique_ptr<juce::AudioProcessorEditor>> (std::move (editor));
    juce::MessageManager::callAsync ([held] { held->reset(); });
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (*held != nullptr && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    held->reset();
    window.reset();
}

juce::Rectangle<int> EditorWindowHost::editorBounds() const
{
    return window != nullptr && window->editor != nullptr ? window->editor->getBounds() : juce::Rectangle<int>();
}

void EditorWindowHost::requestEditorSize (int width, int height)
{
    if (window != nullptr && window->editor != nullptr)
        window->editor->setSize (width, height);
}

unsigned long EditorWindowHost::nativeWindowId() const
{
    if (window == nullptr)
        return 0;
    if (auto* peer = window->getPeer())
        return (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    return 0;
}

juce::AudioProcessorEditor* EditorWindowHost::editor() const
{
    return window != nullptr ? window->editor.get() : nullptr;
}

juce::Component* EditorWindowHost::topLevelWindow() const { return window.get(); }

} // namespace reso::host
