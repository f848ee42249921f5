/*
 * Builds the twiddle tables for one transform size, shares them between instances of that size,
 * picks the transform code for the processor, and passes each RealFft call to that code together
 * with the shared tables and the instance's own work buffer. makeTables lays out six rows per
 * radix-4 step (cosine and sine for r = 1, 2, 3), plus a fourfold copy for the step at stride 4,
 * then the split-step cosines and sines for bins 0 .. half. sharedTables caches weak references
 * under a mutex, so a table set lives only while some instance holds it. prepare must run before
 * any transform call, since those read the tables.
 */
#include "RealFft.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace reso
{

namespace
{
std::shared_ptr<const fft::Tables> makeTables (int size)
{
    const double pi = 3.14159265358979323846;
    auto t = std::make_shared<fft::Tables>();
    const int half = size / 2;

    // radix-4 steps while the remaining length is at least 4; their twiddles side by side
    std::vector<int> lengths;
    int total = 0;
    // Each step divides the length by 4, or by 2 at the end. Example: size 64 gives half 32 and
    // lengths 32, 8, 2. That reserves 48 floats for 32, then 12 plus 48 for the fourfold copy of 8
    // (which equals half / 4), so 108 in all; the radix-2 step at 2 takes none.
    for (int length = half; length >= 2; length /= (length >= 4 ? 4 : 2))
    {
        lengths.push_back (length);
        if (length >= 4)
            total += 6 * (length / 4);
        if (length == half / 4 && length >= 8) // the step at stride 4
            total += 6 * length;
    }
    // At least one float, since size 4 (lengths {2}) needs no radix-4 twiddles.
    t->twiddles.assign ((size_t) std::max (total, 1), 0.0f);
    float* next = t->twiddles.data();
    for (int length : lengths)
    {
        fft::StageTwiddles stage;
        if (length >= 4)
        {
            const int quarter = length / 4;
            float* w[6];
            for (auto& row : w)
            {
                row = next;
                next += quarter;
            }
            for (int p = 0; p < quarter; ++p)
                for (int r = 1; r <= 3; ++r)
                {
                    const double phase = -2.0 * pi * r * p / length;
                    w[2 * (r - 1)][p] = (float) std::cos (phase);
                    w[2 * (r - 1) + 1][p] = (float) std::sin (phase);
                }
            stage = { w[0], w[1], w[2], w[3], w[4], w[5] };
            // Each twiddle is written four times in row order, filling the 6 * length floats
            // reserved for this step.
            if (length == half / 4 && length >= 8)
            {
                stage.fourfold = next;
                for (const float* row : w)
                    for (int p = 0; p < quarter; ++p)
                        for (int copy = 0; copy < 4; ++copy)
                            *next++ = row[p];
            }
        }
        // A length-2 step keeps the default StageTwiddles.
        t->stages.push_back (stage);
    }

    t->splitCos.assign ((size_t) half + 1, 0.0f);
    t->splitSin.assign ((size_t) half + 1, 0.0f);
    for (int j = 0; j <= half; ++j)
    {
        t->splitCos[(size_t) j] = (float) std::cos (-2.0 * pi * j / size);
        t->splitSin[(size_t) j] = (float) std::sin (-2.0 * pi * j / size);
    }
    // The layout points into t's own vectors, which are not resized after this, so the pointers
    // stay valid for t's lifetime.
    t->layout = { half, (int) t->stages.size(), t->stages.data(), t->splitCos.data(), t->splitSin.data() };
    return t;
}

// One table set per size for the whole process while any instance of that size lives.
std::shared_ptr<const fft::Tables> sharedTables (int size)
{
    static std::mutex lock;
    static std::vector<std::pair<int, std::weak_ptr<const fft::Tables>>> cache;

    const std::lock_guard<std::mutex> guard (lock);
    for (auto& [cachedSize, weak] : cache)
        if (cachedSize == size)
            if (auto live = weak.lock())
                return live;

    auto made = makeTables (size);
    // Expired entries are dropped before adding, so sizes no longer used do not pile up.
    cache.erase (std::remove_if (cache.begin(), cache.end(), [] (const auto& entry) { return entry.second.expired(); }),
                 cache.end());
    cache.emplace_back (size, made);
    return made;
}

fft::Kernel bestKernel() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (RealFft::usesAvx2())
        return fft::avx2Kernel();
#endif
    return fft::baselineKernel();
}
} // namespace

bool RealFft::usesAvx2() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // The static means the processor is queried only once per process.
    static const bool available = __builtin_cpu_supports ("avx2");
    return available;
#else
    return false;
#endif
}

void RealFft::prepare (int size)
{
    n = size;
    tables = sharedTables (size);
    kernel = bestKernel();
    work.assign ((size_t) fft::workSize (size), 0.0f);
}

void RealFft::forward (const float* input, float* re, float* im) noexcept
{
    kernel.forward (tables->layout, input, re, im, work.data());
}

void RealFft::inverse (const float* re, const float* im, float* output) noexcept
{
    kernel.inverse (tables->layout, re, im, output, work.data());
}

void RealFft::forwardWindowed (const float* ring, int start, const float* window, float* re, float* im) noexcept
{
    kernel.forwardWindowed (tables->layout, ring, start, window, re, im, work.data());
}

void RealFft::inverseAdding (const float* re, const float* im, const float* window, float gain, float* ring, int start,
                             float* scratch) noexcept
{
    kernel.inverseAdding (tables->layout, re, im, window, gain, ring, start, scratch, work.data());
}

} // namespace reso
