#pragma once

#include "AnalysisReader.h"
#include "UfukState.h"

namespace reso
{

// The history view's model in one place: the reader, the state it feeds, the tracked needle list and the
// step clock. A tick polls once and runs the fixed steps that the elapsed time calls for; step() runs one
// step directly, for tests and benchmarks that drive the model frame by frame.
class HistoryModel
{
public:
    explicit HistoryModel (const ResoProcessor& processor, const UfukHeader& header = {});
    explicit HistoryModel (SnapshotSource& source, const UfukHeader& header = {});

    // Reads the snapshot and, when new data arrived, follows the needles; true on new data.
    bool poll() noexcept;
    // One fixed 1/60 s step of the state.
    void step() noexcept { state.step (reader, needles); }
    // The steps due after dtSeconds (at most 6), after one poll; returns how many ran.
    int tick (double dtSeconds) noexcept;

    AnalysisReader reader;
    UfukState state;
    NeedleList needles {};
    FixedSteps steps;
};

} // namespace reso
