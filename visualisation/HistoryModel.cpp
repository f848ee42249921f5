/*
 * Ties the reader, needle tracking and state stepping together: a poll refreshes the spectra and
 * needles only when a frame arrived. A tick polls once and then runs its due steps even without
 * new data, so they step on the last spectra.
 */
#include "HistoryModel.h"

namespace reso
{

HistoryModel::HistoryModel (const ResoProcessor& processor, const UfukHeader& header)
    : reader (processor), state (header)
{
}

HistoryModel::HistoryModel (SnapshotSource& source, const UfukHeader& header) : reader (source), state (header) {}

bool HistoryModel::poll() noexcept
{
    if (! reader.poll())
        return false;
    reader.trackNeedles (needles);
    return true;
}

int HistoryModel::tick (double dtSeconds) noexcept
{
    const int due = steps.take (dtSeconds);
    poll();
    for (int s = 0; s < due; ++s)
        step();
    return due;
}

} // namespace reso
