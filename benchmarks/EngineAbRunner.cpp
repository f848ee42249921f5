#include "engine/ResoEngine.h"

#include <algorithm>
#include <ctime>
#include <vector>

// One side of the engine A/B comparison (engine-ab, scripts/engine-ab.sh). Compiled twice: against the engine
// being measured, and against another revision's engine with the engine's namespace renamed and
// ORVEL_AB_SIDE set, so that both engines live in one program and run turn about.

#ifndef ORVEL_AB_SIDE
#define ORVEL_AB_SIDE current
#endif
#define ORVEL_AB_JOIN2(name, side) name##_##side
#define ORVEL_AB_JOIN(name, side) ORVEL_AB_JOIN2 (name, side)
#define ORVEL_AB_NAME(name) ORVEL_AB_JOIN (name, ORVEL_AB_SIDE)

namespace
{
struct Side
{
    reso::ResoEngine engine;
    reso::BlockControls controls;
    std::vector<float> left, right;
    std::vector<float> output; // the last call's output, the channels interleaved
    int position = 0;
    double checksum = 0.0;
};

double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}
} // namespace

void* ORVEL_AB_NAME (abMake) (int fftSize, int stereoMode, int channels, int blockSize)
{
    auto* side = new Side;
    reso::EngineConfig config;
    config.fftSize = fftSize;
    side->controls.stereoMode = stereoMode;
    side->engine.loadBlockControls (side->controls);
    side->engine.prepare (48000.0, config, channels);
    side->engine.loadBlockControls (side->controls);
    side->left.resize ((size_t) blockSize);
    side->right.resize (channels > 1 ? (size_t) blockSize : 0);
    return side;
}

// Runs blocks host blocks of the signal (continuing where the last call stopped) and returns their CPU time
// in seconds. Every output sample goes into a checksum, so that two engines can be shown to give the same bits,
// and is kept until the next call (abOutput), so that their difference can be measured.
double ORVEL_AB_NAME (abRun) (void* handle, const float* left, const float* right, int length, int blocks)
{
    auto* side = static_cast<Side*> (handle);
    const int block = (int) side->left.size();
    const bool stereo = !side->right.empty();
    side->output.resize ((size_t) blocks * (size_t) block * (stereo ? 2u : 1u));
    float* kept = side->output.data();
    const double start = threadSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        std::copy_n (left + side->position, block, side->left.begin());
        if (stereo)
            std::copy_n (right + side->position, block, side->right.begin());
        side->engine.loadBlockControls (side->controls);
        side->engine.process (side->left.data(), stereo ? side->right.data() : nullptr, block);
        for (int i = 0; i < block; ++i)
        {
            side->checksum += (double) side->left[(size_t) i] * (1 + (i & 7))
                              + (stereo ? (double) side->right[(size_t) i] * (3 + (i & 3)) : 0.0);
            *kept++ = side->left[(size_t) i];
            if (stereo)
                *kept++ = side->right[(size_t) i];
        }
        side->position = (side->position + block) % length;
    }
    return threadSeconds() - start;
}

double ORVEL_AB_NAME (abChecksum) (void* handle) { return static_cast<Side*> (handle)->checksum; }

const float* ORVEL_AB_NAME (abOutput) (void* handle, int* count)
{
    const auto& output = static_cast<Side*> (handle)->output;
    *count = (int) output.size();
    return output.data();
}

void ORVEL_AB_NAME (abDestroy) (void* handle) { delete static_cast<Side*> (handle); }
