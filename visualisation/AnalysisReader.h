#pragma once

#include "DisplayGrid.h"
#include "SnapshotSource.h"

#include <array>
#include <memory>
#include <vector>

namespace reso
{

// Values over the 351 display grid points.
using Spectrum = std::array<double, grid::points>;

// One tracked resonance as the view shows it; all zero for an unused slot.
struct Needle
{
    double frequency = 0.0; // Hz
    double depth = 0.0;     // dB of reduction
    double level = 0.0;     // input level in dB at the resonance
};

inline constexpr int maxNeedles = 8;
using NeedleList = std::array<Needle, maxNeedles>;

// A resonance followed from poll to poll.
struct NeedleSlot
{
    bool active = false;
    double logFrequency = 0.0; // natural logarithm of Hz
    double depth = 0.0;        // dB of reduction
    double level = 0.0;        // input level in dB at the resonance
    int missed = 0;            // consecutive polls without a match
};

// Pulls the engine's analysis frames (level spectrum and applied cut, both channels) and resamples them onto
// the display grid: each grid point either interpolates between two bins (where bins are wider than the
// point's band) or takes the highest level and the deepest cut over the bins of its band. Across channels the
// higher level and the deeper cut win. Channel 1 is used together with channel 0 only when both frames have
// the same bin count and sample rate, so a frame from the other engine during a quality switch is never read
// through channel 0's bin map. The reader also follows up to eight resonances (peaks of the cut) from poll
// to poll, so that a needle keeps its slot while its resonance drifts a little.
// The constructor allocates; poll and trackNeedles never do. Message thread only.
class AnalysisReader
{
public:
    static constexpr int maxCandidates = 32;       // peaks considered per poll, in frequency order
    static constexpr double candidateFloorDb = 0.5; // smallest cut that makes a peak
    static constexpr double matchDistance = 0.04;  // natural-log frequency distance a slot follows
    static constexpr double followRate = 0.3;      // share of the distance a slot moves per poll
    static constexpr int missLimit = 100;          // a slot missed more often than this is freed

    // One grid point's view of the snapshot bins: interpolation between first and first + 1 (last = -1) or
    // the range first..last.
    struct BinMapEntry
    {
        int first = 0;
        int last = -1;
        float fraction = 0.0f;
    };

    // Reads the processor's snapshot slots.
    explicit AnalysisReader (const ResoProcessor& processor);
    // Reads any source; it must outlive the reader.
    explicit AnalysisReader (SnapshotSource& source);

    AnalysisReader (const AnalysisReader&) = delete;
    AnalysisReader& operator= (const AnalysisReader&) = delete;

    // Reads both channels and rebuilds the analysis arrays; false (and nothing changed) when no usable
    // frame arrived.
    bool poll() noexcept;

    // Follows the resonances in the current cut and writes one entry per slot, unused slots as zeros; always
    // returns 8. Call it after a poll that returned true.
    int trackNeedles (NeedleList& out) noexcept;

    const Spectrum& inputLevel() const noexcept { return input; }   // dB re full scale, >= -120
    const Spectrum& outputLevel() const noexcept { return output; } // input level minus reduction
    const Spectrum& reduction() const noexcept { return cut; }      // dB, >= 0

    bool hasData() const noexcept { return dataSeen; }
    float sampleRate() const noexcept { return lastSampleRate; }
    int mappedBinCount() const noexcept { return mappedBins; }
    float mappedSampleRate() const noexcept { return mappedRate; }
    const BinMapEntry& binMapEntry (int point) const noexcept { return binMap[(size_t) point]; }
    const NeedleSlot& slot (int index) const noexcept { return slots[(size_t) index]; }

private:
    explicit AnalysisReader (std::unique_ptr<SnapshotSource> owned);

    struct ChannelFrame
    {
        std::vector<float> level, reduction;
        int bins = 0;
        float rate = 0.0f, reference = 0.0f;
        bool delivered = false;
    };

    void readChannel (int channel, ChannelFrame& frame) noexcept;
    void buildBinMap (int bins, float rate) noexcept;
    // Level (dB re full scale, >= -200) and reduction value (<= 0) of a bin across the channels.
    void readBin (int bin, double& level, double& reductionValue) const noexcept;

    std::unique_ptr<SnapshotSource> ownedSource;
    SnapshotSource& source;

    std::array<NeedleSlot, maxNeedles> slots {};
    std::array<ChannelFrame, 2> channels;
    Spectrum input {}, output {}, cut {};
    std::array<BinMapEntry, grid::points> binMap {};
    int mappedBins = 0;
    float mappedRate = 0.0f;
    float lastSampleRate = 0.0f;
    bool dataSeen = false;
};

} // namespace reso
