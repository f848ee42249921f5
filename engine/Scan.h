#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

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

// Calls found (k), in ascending order, for every k in [from, to] for which holds (k) is true. The tests run
// over 64 values at a time into flags, without branches (holds must have none, nor side effects, so that the
// loop vectorises); then only the flagged values are visited, eight flags at a time.
template <typename Holds, typename Found>
inline void forEachWhere (int from, int to, Holds&& holds, Found&& found) noexcept
{
    constexpr int chunk = 64;
    std::uint8_t flags[chunk + 8];
    for (int start = from; start <= to; start += chunk)
    {
        const int count = std::min (chunk, to - start + 1);
        for (int j = 0; j < count; ++j)
            flags[j] = (std::uint8_t) holds (start + j);
        std::memset (flags + count, 0, 8); // a last group of eight reads no stale flags
        for (int j = 0; j < count; j += 8)
        {
            std::uint64_t eight;
            std::memcpy (&eight, flags + j, 8);
            for (int b = 0; eight != 0; ++b, eight >>= 8)
                if ((eight & 0xffu) != 0)
                    found (start + j + b);
        }
    }
}

// Calls found (k), in ascending order, for every k in [from, to] that is a local maximum of E (E[k] > E[k - 1]
// and E[k] >= E[k + 1]) and for which qualifies (k) holds; E must be readable at from - 1 and to + 1.
template <typename Qualifies, typename Found>
inline void forEachLocalMaximum (const float* E, int from, int to, Qualifies&& qualifies, Found&& found) noexcept
{
    forEachWhere (
        from, to, [&] (int k) { return qualifies (k) & (E[k] > E[k - 1]) & (E[k] >= E[k + 1]); },
        std::forward<Found> (found));
}

// Where a list of fixed capacity that keeps the strongest items offered to it takes the next one: the slot of
// its weakest item (the first of equally weak ones), which a stronger item replaces. The slot is found by a
// scan and remembered until the list changes, so that a run of weaker offers costs one comparison each.
class WeakestSlot
{
public:
    // Forget the slot: the list was emptied or changed.
    void forget() noexcept { known = false; }

    // The slot of the weakest of count items, levelOf (i) being the level of item i.
    template <typename LevelOf>
    int find (int count, LevelOf&& levelOf) noexcept
    {
        if (! known)
        {
            slot = 0;
            for (int i = 1; i < count; ++i)
                if (levelOf (i) < levelOf (slot))
                    slot = i;
            known = true;
        }
        return slot;
    }

private:
    int slot = 0;
    bool known = false;
};

} // namespace reso
