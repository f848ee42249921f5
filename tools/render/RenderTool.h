#pragma once

#include "OfflineRenderer.h"
#include "SpectrumAverager.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <iosfwd>

namespace reso::render
{

// Where a batch's time went, for a caller that wants to see whether its jobs ran side by side: the batch's
// wall-clock time, and over its files the wall-clock time of each file's job summed, the CPU time its thread
// got and the time that thread was ready to run but waited for a core. A job's wall-clock time less the two
// is the time it was blocked (on a lock, on I/O); the jobs' wall-clock time over the batch's is how many ran
// at once on average.
struct BatchTimes
{
    double batchWall = 0.0;
    double jobsWall = 0.0, jobsRunning = 0.0, jobsWaitingForCore = 0.0;
    int files = 0;
};

// The orvel-render program without its main(): reads the arguments, does what they ask and returns the
// exit code. Messages go to the given streams; the caller owns JUCE's initialisation.
struct ToolEnvironment
{
    std::ostream& out;
    std::ostream& err;
    bool errorIsTerminal = false;     // a progress bar may be drawn on err
    juce::File workingFolder;         // relative paths start here
    std::function<bool()> shouldStop; // polled while rendering (a signal arrived)
    BatchTimes* batchTimes = nullptr; // filled by a batch when given
};

int runRenderTool (const juce::StringArray& arguments, ToolEnvironment& environment);

// What a finished render measured, for callers that want more than the files.
struct RenderOutcome
{
    ReductionStats stats;
    SpectrumAverager inputSpectrum, outputSpectrum;
    int latency = 0;
    double sampleRate = 0.0;
    juce::int64 length = 0;
};

} // namespace reso::render
