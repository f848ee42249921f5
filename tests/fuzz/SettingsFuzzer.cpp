/*
 * Entry points that run each fuzz input through checkSettingsFile, aborting with the failure
 * message when a check fails.
 */
#include "DocumentFuzzDrivers.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// libFuzzer target: fuzz bytes through reso::fuzz::checkSettingsFile (see DocumentFuzzDrivers.h).

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Sets up JUCE's GUI and message thread once, before any input.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto failure = reso::fuzz::checkSettingsFile (data, size);
    // Gives queued messages a turn after each input, so their work happens under that input.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    if (! failure.empty())
    {
        std::fprintf (stderr, "settings input failed: %s\n", failure.c_str());
        // Aborting makes the fuzzer keep this input as a crash.
        std::abort();
    }
    return 0;
}
