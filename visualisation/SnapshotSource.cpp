/*
 * Forwards each snapshot read unchanged to the processor's readAnalysisSnapshot, passing the
 * channel and all five output pointers, and returns its result.
 */
#include "SnapshotSource.h"

#include "processor/ResoProcessor.h"

namespace reso
{

bool ProcessorSnapshotSource::readSnapshot (int channel, float* levelOut, float* reductionOut, int* binCountOut,
                                            float* sampleRateOut, float* referenceLevelOut) noexcept
{
    return processor.readAnalysisSnapshot (channel, levelOut, reductionOut, binCountOut, sampleRateOut,
                                           referenceLevelOut);
}

} // namespace reso
