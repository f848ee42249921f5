#pragma once

namespace reso
{

class ResoProcessor;

// Where the history view's reader gets the engine's analysis frames from: the processor in the plug-in, a
// recorded sequence in tests. A read copies one channel's latest frame into buffers of 2049 floats and
// reports its geometry; it never blocks and returns false when there is nothing to copy.
class SnapshotSource
{
public:
    static constexpr int capacity = 2049; // bins of the largest FFT

    virtual ~SnapshotSource() = default;

    virtual bool readSnapshot (int channel, float* levelOut, float* reductionOut, int* binCountOut,
                               float* sampleRateOut, float* referenceLevelOut) noexcept = 0;
};

// Reads the processor's published frames through its lock-free snapshot slots.
class ProcessorSnapshotSource final : public SnapshotSource
{
public:
    explicit ProcessorSnapshotSource (const ResoProcessor& processorToRead) noexcept : processor (processorToRead) {}

    bool readSnapshot (int channel, float* levelOut, float* reductionOut, int* binCountOut, float* sampleRateOut,
                       float* referenceLevelOut) noexcept override;

private:
    const ResoProcessor& processor;
};

} // namespace reso
