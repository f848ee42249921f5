// orvel-render: runs the plug-in's processor offline over an audio file. See --help.
#include "render/CommandLine.h"
#include "render/RenderTool.h"

#include "base/SafeRead.h"
#include "processor/BootLog.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace
{
// set by the signal handler, read by every render of a batch: a lock-free atomic serves both
std::atomic<bool> stopRequested{ false };
static_assert (std::atomic<bool>::is_always_lock_free);

extern "C" void requestStop (int) { stopRequested.store (true, std::memory_order_relaxed); }
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // a closed terminal or a stop request ends the run like Ctrl+C: nothing half-written stays behind
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signalNumber, requestStop);

    // a tool is not a host: its runs stay out of the plug-in's boot log
    reso::BootLog::skipForThisProcess();

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
    {
        juce::String argument;
        if (! tesmar::detail::stringFromUtf8 (argv[i], std::strlen (argv[i]), argument))
        {
            std::cerr << "orvel-render: argument " << i << " is not valid UTF-8 text\n";
            return reso::render::exitUsageProblem;
        }
        arguments.add (argument);
    }

    reso::render::ToolEnvironment environment{ std::cout, std::cerr, ::isatty (STDERR_FILENO) != 0,
        juce::File::getCurrentWorkingDirectory(), [] { return stopRequested.load (std::memory_order_relaxed); },
        nullptr };
    return reso::render::runRenderTool (arguments, environment);
}
