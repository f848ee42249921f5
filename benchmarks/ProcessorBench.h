#pragma once

#include <cstddef>
#include <vector>

namespace reso::bench
{

// Heap taken by constructing and preparing one processor at 48 kHz.
struct InstanceMemory
{
    std::size_t allocations = 0;
    std::size_t bytesRequested = 0;
    long long bytesInUse = 0; // what stays allocated while the instance lives
};

struct InstanceMemoryReport
{
    InstanceMemory stereo, mono;
    std::vector<long long> stereoEngineBytes; // one prepared stereo engine per quality
};

InstanceMemoryReport measureInstanceMemory();

// CPU time of single 64-sample host blocks, "NORMAL" stereo with automation on every block.
struct BlockSpikeReport
{
    int passes = 0, blocks = 0;
    double medianSeconds = 0.0;       // the median block, any kind
    double analysisHopSeconds = 0.0;  // the median block that carries an analysis hop
    double plainHopSeconds = 0.0;     // the median block that carries a hop without analysis
    double worstSeconds = 0.0;        // the most expensive block
    const char* worstKind = "";       // what that block carried
};

BlockSpikeReport measureBlockSpikes();

} // namespace reso::bench
