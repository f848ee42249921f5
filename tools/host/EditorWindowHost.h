#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <thread>

namespace reso::host
{

// Plays a plug-in instance as a host's audio thread would: processBlock at real-time pace on its own
// thread, with a steady mix of tones and noise so that the editor has something to show.
class RealtimeAudio
{
public:
    // Prepares the instance for stereo at this rate and block size.
    RealtimeAudio (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);
    ~RealtimeAudio();

    void start();
    // Joins the thread; the instance is untouched afterwards.
    void stop();
    long long blocksProcessed() const noexcept { return blocks.load(); }

private:
    void run();

    juce::AudioPluginInstance& instance;
    const double sampleRate;
    const int blockSize;
    std::atomic<bool> running { false };
    std::atomic<long long> blocks { 0 };
    std::thread thread;
};

// Shows a plug-in's editor in a top-level window, as a host does: the window fits the editor, follows the
// sizes the plug-in asks for, and lets the window system resize it (the plug-in constrains the size).
class EditorWindowHost
{
public:
    explicit EditorWindowHost (juce::AudioPluginInstance& instance);
    ~EditorWindowHost();

    // Opens the editor in a visible window at (x, y); false when the plug-in has no editor.
    bool open (int x = 40, int y = 40);
    // Deletes the window and the editor, as a host closing the plug-in's interface.
    void close();
    bool isOpen() const noexcept { return window != nullptr; }

    // The editor's size as the host sees it.
    juce::Rectangle<int> editorBounds() const;
    // Asks for a new editor size, as a user dragging the host window's edge.
    void requestEditorSize (int width, int height);
    // The top-level X window, for xdotool and screenshots; 0 when closed.
    unsigned long nativeWindowId() const;
    juce::AudioProcessorEditor* editor() const;
    juce::Component* topLevelWindow() const;

private:
    class Window;
    juce::AudioPluginInstance& instance;
    std::unique_ptr<Window> window;
};

} // namespace reso::host
