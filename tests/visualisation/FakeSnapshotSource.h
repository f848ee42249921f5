#pragma once

#include "visualisation/SnapshotSource.h"

#include <algorithm>
#include <array>
#include <vector>

namespace reso::test
{

// A snapshot source whose two channels the test fills by hand: levels relative to a reference, cuts in dB
// (<= 0). A channel that is not delivering makes the read fail.
class FakeSnapshotSource final : public SnapshotSource
{
public:
    struct Channel
    {
        bool delivering = false;
        int bins = 0;
        float rate = 0.0f, reference = 0.0f;
        std::vector<float> level = std::vector<float> (capacity, 0.0f);
        std::vector<float> reduction = std::vector<float> (capacity, 0.0f);

        // Every bin at levelDb re full scale and no cut.
        void flat (double levelDb)
        {
            std::fill (level.begin(), level.end(), (float) (levelDb + reference));
            std::fill (reduction.begin(), reduction.end(), 0.0f);
        }
        double binHz() const { return rate / (2.0 * (bins - 1)); }
        int binOf (double hz) const { return std::clamp ((int) (hz / binHz() + 0.5), 0, bins - 1); }
    };

    // Both channels delivering frames of the given geometry, flat at levelDb, no cut.
    void deliver (int bins, float rate, double levelDb = -60.0, float reference = 56.284f)
    {
        for (auto& c : channels)
        {
            c.delivering = true;
            c.bins = bins;
            c.rate = rate;
            c.reference = reference;
            c.flat (levelDb);
        }
    }

    bool readSnapshot (int channel, float* levelOut, float* reductionOut, int* binCountOut, float* sampleRateOut,
                       float* referenceLevelOut) noexcept override
    {
        ++reads;
        const auto& c = channels[(size_t) std::clamp (channel, 0, 1)];
        if (! c.delivering)
            return false;
        const int n = std::clamp (c.bins, 0, capacity);
        std::copy (c.level.begin(), c.level.begin() + n, levelOut);
        std::copy (c.reduction.begin(), c.reduction.begin() + n, reductionOut);
        *binCountOut = c.bins;
        *sampleRateOut = c.rate;
        *referenceLevelOut = c.reference;
        return true;
    }

    std::array<Channel, 2> channels;
    int reads = 0;
};

} // namespace reso::test
