#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace reso
{

// Loops over a ring buffer and over the peaks of a spectrum, laid out so that their inner loops vectorise.

// Calls f (first slot, length, offset of the run from the start) for the one or two contiguous runs that count
// consecutive slots of a ring of the given size cover, starting at slot start.
template <typename F>
inline void forEachRun (int start, int count, int size, F&& f) noexcept
{
    const int first = std::min (count, size - start);
    f (start, first, 0);
    if (first < count)
        f (0, count - first, first);
}

// Calls found (k), in ascending order, for every k in [from, to] that is a local maximum of E (E[k] > E[k - 1]
// and E[k] >= E[k + 1]) and for which qualifies (k) holds; E must be readable at from - 1 and to + 1. The tests
// run over 64 bins at a time into flags, without branches; then only the flagged bins are visited, eight
// flags at a time. qualifies must have no side effects.
template <typename Qualifies, typename Found>
inline void forEachLocalMaximum (const float* E, int from, int to, Qualifies&& qualifies, Found&& found) noexcept
{
    constexpr int chunk = 64;
    std::uint8_t flags[chunk];
    for (int start = from; start <= to; start += chunk)
    {
        const int count = std::min (chunk, to - start + 1);
        for (int j = 0; j < count; ++j)
        {
            const int k = start + j;
            flags[j] = (std::uint8_t) (qualifies (k) & (E[k] > E[k - 1]) & (E[k] >= E[k + 1]));
        }
        for (int j = 0; j < count; j += 8)
        {
            std::uint64_t eight = 0;
            std::memcpy (&eight, flags + j, (size_t) std::min (8, count - j));
            for (int b = 0; eight != 0; ++b, eight >>= 8)
                if ((eight & 0xffu) != 0)
                    found (start + j + b);
        }
    }
}

} // namespace reso
