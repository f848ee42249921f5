// orvel-editor-host: hosts the built "Tesmar ORVEL.vst3" through the framework's VST3 hosting, shows its
// editor in a top-level window and plays a test signal through it at real-time pace, so the editor can be
// looked at, clicked (xdotool) and captured (ImageMagick's import) like in a DAW. scripts/look.sh drives it
// under Xvfb.
//
//   orvel-editor-host [--bundle PATH] [--state FILE] [--save-state FILE] [--seconds N] [--size WxH]
//
// Prints "window ID" (the X window, decimal) once the editor is showing and "editor WxH" whenever its size
// changes; ends after N seconds, on SIGINT/SIGTERM, or when the window is closed, then writes the project
// state to --save-state if given. Exit codes: 0 done, 1 the bundle, state or editor failed, 2 bad option.

#include "host/EditorWindowHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
std::atomic<bool> quitRequested { false };
void requestQuit (int) { quitRequested = true; }
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

int usage (const juce::String& problem)
{
    std::cerr << problem << "\nusage: orvel-editor-host [--bundle PATH] [--state FILE] [--save-state FILE] "
                            "[--seconds N] [--size WxH]\n";
    return 2;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }
    return format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
}
} // namespace

int main (int argc, char** argv)
{
    juce::File bundle (ORVEL_VST3_BUNDLE_PATH), stateIn, stateOut;
    double seconds = 0.0;
    int requestWidth = 0, requestHeight = 0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto value = [&]() -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        if (arg == "--bundle")
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (arg == "--state")
            stateIn = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (arg == "--save-state")
            stateOut = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (arg == "--seconds")
            seconds = value().getDoubleValue();
        else if (arg == "--size")
        {
            const auto size = value();
            requestWidth = size.upToFirstOccurrenceOf ("x", false, true).getIntValue();
            requestHeight = size.fromFirstOccurrenceOf ("x", false, true).getIntValue();
            if (requestWidth <= 0 || requestHeight <= 0)
                return usage ("--size wants WIDTHxHEIGHT");
        }
        else
            return usage ("unknown option " + arg);
    }

    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
    std::signal (SIGINT, requestQuit);
    std::signal (SIGTERM, requestQuit);

    juce::ScopedJuceInitialiser_GUI framework;
    juce::String error;
    auto instance = load (bundle, error);
    if (instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }
    if (stateIn != juce::File())
    {
        juce::MemoryBlock blob;
        if (! stateIn.loadFileAsData (blob))
        {
            std::cerr << "cannot read " << stateIn.getFullPathName() << "\n";
            return 1;
        }
        instance->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    int result = 0;
    {
        reso::host::RealtimeAudio audio (*instance, 48000.0, 512);
        audio.start();
        reso::host::EditorWindowHost host (*instance);
        if (! host.open())
        {
            std::cerr << "the plug-in has no editor\n";
            return 1;
        }

        auto* mm = juce::MessageManager::getInstance();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        bool announced = false, resized = requestWidth == 0;
        juce::Rectangle<int> lastBounds;

        while (! quitRequested.load() && host.topLevelWindow()->isVisible())
        {
            mm->runDispatchLoopUntil (20);
            const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            if (! announced && host.nativeWindowId() != 0 && host.topLevelWindow()->isShowing() && elapsed > 0.3)
            {
                std::cout << "window " << host.nativeWindowId() << std::endl;
                announced = true;
            }
            if (announced && ! resized && elapsed > 0.6)
            {
                host.requestEditorSize (requestWidth, requestHeight);
                resized = true;
            }
            if (const auto bounds = host.editorBounds(); bounds.getWidth() != lastBounds.getWidth()
                || bounds.getHeight() != lastBounds.getHeight())
            {
                lastBounds = bounds;
                std::cout << "editor " << bounds.getWidth() << "x" << bounds.getHeight() << std::endl;
            }
            if (seconds > 0.0 && elapsed >= seconds)
                break;
        }

        host.close();
        audio.stop();
        instance->releaseResources();
    }

    if (stateOut != juce::File())
    {
        juce::MemoryBlock blob;
        instance->getStateInformation (blob);
        if (! stateOut.replaceWithData (blob.getData(), blob.getSize()))
        {
            std::cerr << "cannot write " << stateOut.getFullPathName() << "\n";
            result = 1;
        }
    }
    instance.reset();
    return result;
}
