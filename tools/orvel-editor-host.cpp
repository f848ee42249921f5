// orvel-editor-host: hosts the built "Tesmar ORVEL.vst3" through the framework's VST3 hosting, shows its
// editor in a top-level window and plays a test signal through it at real-time pace, so the editor can be
// looked at, clicked (xdotool) and captured (ImageMagick's import) like in a DAW. scripts/look.sh drives it
// under Xvfb.
//
//   orvel-editor-host [--bundle PATH] [--state FILE] [--save-state FILE] [--seconds N] [--size WxH]
//                     [--signal demo|pink-resonance|silence] [--bypass] [--no-editor] [--report-cpu [--cpu-from S]]
//
// Prints "window ID" (the X window, decimal) once the editor is showing and "editor WxH" whenever its size
// changes; ends after N seconds, on SIGINT/SIGTERM, or when the window is closed, then writes the project
// state to --save-state if given. --signal picks what the audio thread plays (default demo: harmonics with
// one ringing partial; pink-resonance: pink noise with a +12 dB resonance at 2.5 kHz); --bypass switches the
// plug-in's bypass on before the editor opens; --no-editor plays the signal without opening the editor (what the
// host and the audio cost alone). --report-cpu prints, at the end, the CPU time the message
// thread (the editor's timers, painting and the host's window) and the whole process (every thread: audio,
// message, any renderer's) used from 2 s after the start, or from --cpu-from seconds (to measure a view
// that has come to rest), then a line per thread: its CPU time and how often it was woken a second (from the
// scheduler's own accounts, which, unlike the sampled per-thread times, miss no short run; a thread that ended
// meanwhile is left out). Exit codes: 0 done, 1 the bundle, state or editor
// failed, 2 bad option.

#include "host/EditorWindowHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <unistd.h>

// The framework's own wait for the next message (its Linux event loop: poll on the display and the message
// queue, then dispatch). Its public loops either sleep 1 ms at a time when the queue is empty or cannot be
// left and entered again; this host needs neither.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
std::atomic<bool> quitRequested { false };

// Wakes the host's loop at least every 200 ms: the loop sleeps in the event loop's poll until something
// arrives, this timer's message included, so the host's own thread costs nothing between its checks.
struct LoopWake : juce::Timer
{
    LoopWake() { startTimer (200); }
    ~LoopWake() override { stopTimer(); }
    void timerCallback() override {}
};
void requestQuit (int) { quitRequested = true; }
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

int usage (const juce::String& problem)
{
    std::cerr << problem << "\nusage: orvel-editor-host [--bundle PATH] [--state FILE] [--save-state FILE] "
                            "[--seconds N] [--size WxH] [--signal demo|pink-resonance|silence] [--bypass] "
                            "[--no-editor] [--report-cpu [--cpu-from S]]\n";
    return 2;
}

// CPU time of the calling thread, ms.
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e3 + (double) t.tv_nsec * 1e-6;
}

// CPU time of every thread of the process, ms.
double processCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e3 + (double) t.tv_nsec * 1e-6;
}

// Every thread's name, run time and number of runs so far, by thread id, from the scheduler's accounts.
struct ThreadTimes
{
    std::string name;
    double runMs = 0.0;
    long long runs = 0;
};
std::map<int, ThreadTimes> threadTimes()
{
    std::map<int, ThreadTimes> times;
    for (const auto& entry :
        juce::File ("/proc/self/task")
            .findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        ThreadTimes t;
        std::ifstream comm (entry.getChildFile ("comm").getFullPathName().toStdString());
        std::ifstream stat (entry.getChildFile ("schedstat").getFullPathName().toStdString());
        double runNs = 0.0, waitNs = 0.0;
        if (! std::getline (comm, t.name) || ! (stat >> runNs >> waitNs >> t.runs))
            continue; // ended meanwhile
        t.runMs = runNs * 1e-6;
        times[entry.getFileName().getIntValue()] = t;
    }
    return times;
}

// The plug-in's own bypass parameter, as the host sees it; null when it has none.
juce::AudioProcessorParameter* bypassParameter (juce::AudioPluginInstance& instance)
{
    if (auto* p = instance.getBypassParameter())
        return p;
    for (auto* p : instance.getParameters())
        if (p->getName (64).equalsIgnoreCase ("bypass"))
            return p;
    return nullptr;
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
    auto signal = reso::host::RealtimeAudio::Signal::demo;
    bool reportCpu = false, bypass = false, withEditor = true;
    double cpuFromSeconds = 2.0;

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
        else if (arg == "--signal")
        {
            if (! reso::host::RealtimeAudio::signalFromName (value(), signal))
                return usage ("--signal wants demo, pink-resonance or silence");
        }
        else if (arg == "--bypass")
            bypass = true;
        else if (arg == "--no-editor")
            withEditor = false;
        else if (arg == "--report-cpu")
            reportCpu = true;
        else if (arg == "--cpu-from")
            cpuFromSeconds = value().getDoubleValue();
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

    if (bypass)
    {
        auto* parameter = bypassParameter (*instance);
        if (parameter == nullptr)
        {
            std::cerr << "the plug-in has no bypass parameter\n";
            return 1;
        }
        parameter->setValueNotifyingHost (1.0f);
    }

    int result = 0;
    {
        reso::host::RealtimeAudio audio (*instance, 48000.0, 512);
        audio.setSignal (signal);
        audio.start();
        reso::host::EditorWindowHost host (*instance);
        if (withEditor && ! host.open())
        {
            std::cerr << "the plug-in has no editor\n";
            return 1;
        }

        const LoopWake wake;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        bool announced = false, resized = requestWidth == 0;
        juce::Rectangle<int> lastBounds;
        double cpuFrom = -1.0, processCpuFrom = 0.0, measuredFrom = 0.0, elapsed = 0.0;
        std::map<int, ThreadTimes> threadsFrom;

        while (! quitRequested.load() && (! withEditor || host.topLevelWindow()->isVisible()))
        {
            juce::dispatchNextMessageOnSystemQueue (false);
            elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            if (cpuFrom < 0.0 && elapsed >= cpuFromSeconds)
            {
                cpuFrom = threadCpuMs();
                processCpuFrom = processCpuMs();
                threadsFrom = threadTimes();
                measuredFrom = elapsed;
            }
            if (! withEditor)
            {
                if (seconds > 0.0 && elapsed >= seconds)
                    break;
                continue;
            }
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

        if (reportCpu && cpuFrom >= 0.0)
        {
            const double cpu = threadCpuMs() - cpuFrom, process = processCpuMs() - processCpuFrom;
            const double span = elapsed - measuredFrom;
            std::cout << "message thread cpu " << juce::String (cpu, 1) << " ms in " << juce::String (span, 1)
                      << " s (" << juce::String (cpu / (span * 10.0), 1) << " % of a core)" << std::endl;
            std::cout << "process cpu " << juce::String (process, 1) << " ms in " << juce::String (span, 1)
                      << " s (" << juce::String (process / (span * 10.0), 1) << " % of a core)" << std::endl;
            for (const auto& [id, now] : threadTimes())
            {
                const auto was = threadsFrom.find (id);
                const auto from = was != threadsFrom.end() ? was->second : ThreadTimes{};
                const auto name = id == (int) getpid() ? std::string ("message thread") : now.name;
                std::cout << "thread " << id << " " << name << ": cpu "
                          << juce::String ((now.runMs - from.runMs) / (span * 10.0), 2) << " % of a core, woken "
                          << juce::roundToInt ((double) (now.runs - from.runs) / span) << " times a second"
                          << std::endl;
            }
        }
        if (withEditor)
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
