/*
 * Turns both channels' snapshot frames into display-grid spectra and follows the resonances in
 * them. poll reads each channel through readChannel and drops channel 1 when its bin count or rate
 * differs from channel 0's. It rebuilds the bin map only when that geometry changes, then
 * resamples every grid point through readBin, which merges the channels. trackNeedles reads the
 * cut and input arrays that a successful poll fills, and its slots carry state from call to call.
 */
#include "AnalysisReader.h"

#include <algorithm>
#include <cmath>

namespace reso
{

namespace
{
// Sits below displayFloorDb, so a grid point whose bins no channel delivered is clamped up to the
// display floor in poll.
constexpr double levelFloorDb = -200.0; // a bin no channel delivered
constexpr double displayFloorDb = -120.0;
} // namespace

AnalysisReader::AnalysisReader (const ResoProcessor& processor)
    : AnalysisReader (std::make_unique<ProcessorSnapshotSource> (processor))
{
}

AnalysisReader::AnalysisReader (SnapshotSource& sourceToRead) : source (sourceToRead)
{
    for (auto& c : channels)
    {
        // Buffers are sized to the source's capacity here, so readSnapshot later writes into them
        // without allocating.
        c.level.assign (SnapshotSource::capacity, 0.0f);
        c.reduction.assign (SnapshotSource::capacity, 0.0f);
    }
    input.fill (displayFloorDb);
    output.fill (displayFloorDb);
}

// The reference is taken from the unique_ptr before it is moved into ownedSource; moving the
// pointer leaves the pointee in place, so the reference stays valid.
AnalysisReader::AnalysisReader (std::unique_ptr<SnapshotSource> owned) : AnalysisReader (*owned)
{
    ownedSource = std::move (owned);
}

void AnalysisReader::readChannel (int channel, ChannelFrame& frame) noexcept
{
    // Reset first, so a source that leaves its outputs untouched yields zero bins, which the check
    // below rejects.
    frame.bins = 0;
    frame.rate = 0.0f;
    frame.reference = 0.0f;
    frame.delivered = source.readSnapshot (channel, frame.level.data(), frame.reduction.data(), &frame.bins,
                                           &frame.rate, &frame.reference);
    // a frame whose geometry cannot be mapped is no frame
    if (frame.bins < 1 || frame.bins > SnapshotSource::capacity || ! std::isfinite (frame.rate) || frame.rate <= 0.0f)
        frame.delivered = false;
}

void AnalysisReader::buildBinMap (int bins, float rate) noexcept
{
    mappedBins = bins;
    mappedRate = rate;

    const auto& f = grid::frequencies();
    // The bins span 0 Hz to Nyquist, so their spacing is rate / 2 / (bins - 1); for example 48000
    // Hz and 1025 bins give 23.4375 Hz.
    const double binHz = (double) rate / (2.0 * (bins - 1));
    for (int i = 0; i < grid::points; ++i)
    {
        const double fi = f[(size_t) i];
        // Band edges are the geometric midpoints to the neighbouring points; the first and last
        // points mirror the ratio to their single neighbour.
        const double lo = i == 0 ? fi / std::sqrt (f[1] / fi) : std::sqrt (f[(size_t) i - 1] * fi);
        const double hi = i == grid::lastPoint ? fi * std::sqrt (fi / f[(size_t) i - 1]) : std::sqrt (fi * f[(size_t) i + 1]);
        auto& entry = binMap[(size_t) i];

        // Example at 23.4375 Hz bins: a point at 100 Hz with a band of about 97..103 Hz spans 0.26
        // bins, so it interpolates from bin 4 with fraction 0.267.
        if (hi / binHz - lo / binHz < 1.0) // the point's band is narrower than a bin: interpolate
        {
            // first is capped at bins - 2 so that first + 1 is still a bin; with the fraction
            // clamped to 1, points above the top pair read bin bins - 1.
            const int first = std::max (std::min ((int) std::floor (fi / binHz), bins - 2), 0);
            entry = { first, -1, (float) std::clamp (fi / binHz - first, 0.0, 1.0) };
        }
        else
        {
            // Takes the bins whose centres lie inside the band, so a band at least one bin wide
            // holds at least one. Only the clamp to bins - 1 can push last below first, which poll
            // treats as above the top bin.
            entry = { std::max ((int) std::ceil (lo / binHz), 0), std::min ((int) std::floor (hi / binHz), bins - 1),
                      0.0f };
        }
    }
}

void AnalysisReader::readBin (int bin, double& level, double& reductionValue) const noexcept
{
    // With no channel delivering this bin, the result is the level floor and no cut.
    level = levelFloorDb;
    reductionValue = 0.0;
    for (const auto& c : channels)
    {
        if (! c.delivered || bin >= c.bins)
            continue;
        // written as comparisons so that a NaN reads as the floor or as no cut
        const double l = (double) c.level[(size_t) bin] - (double) c.reference;
        if (l > level)
            level = l;
        const double r = (double) c.reduction[(size_t) bin];
        if (r < reductionValue)
            reductionValue = r;
    }
}

bool AnalysisReader::poll() noexcept
{
    readChannel (0, channels[0]);
    readChannel (1, channels[1]);
    auto& c0 = channels[0];
    auto& c1 = channels[1];

    // during a quality switch the two channels may come from different engines
    if (c0.delivered && c1.delivered && (c1.bins != c0.bins || c1.rate != c0.rate))
        c1.delivered = false;

    if (! c0.delivered && ! c1.delivered)
        return false;

    // Once a mismatched channel 1 is dropped, every delivered channel shares this geometry.
    const auto& geometry = c0.delivered ? c0 : c1;
    const int bins = geometry.bins;
    // Frames of seven or fewer bins are refused like a missing frame, leaving every array
    // unchanged.
    if (bins <= 7)
        return false;

    lastSampleRate = geometry.rate;
    // The map depends only on bin count and rate, so it is rebuilt only when either changes.
    if (bins != mappedBins || geometry.rate != mappedRate)
        buildBinMap (bins, geometry.rate);
    dataSeen = true;

    for (int i = 0; i < grid::points; ++i)
    {
        const auto& entry = binMap[(size_t) i];
        double level = levelFloorDb, value = 0.0;

        // first + 1 is a valid bin here because buildBinMap caps first at bins - 2.
        if (entry.last < 0)
        {
            double l0, r0, l1, r1;
            readBin (entry.first, l0, r0);
            readBin (entry.first + 1, l1, r1);
            level = l0 + (l1 - l0) * entry.fraction;
            value = r0 + (r1 - r0) * entry.fraction;
        }
        else if (entry.last < entry.first) // above the snapshot's top bin
        {
            readBin (std::max (std::min (entry.first, bins - 1), 0), level, value);
        }
        else
        {
            // These extremes are seeds that the first bin always replaces; readBin never returns a
            // level below -200 dB.
            level = -1.0e300;
            value = 1.0e300;
            for (int k = entry.first; k <= entry.last; ++k)
            {
                double l, r;
                readBin (k, l, r);
                level = std::max (level, l);
                value = std::min (value, r);
            }
        }

        // Example: a level of -30 dB with a reduction value of -6 gives input -30, cut 6 and
        // output -36.
        input[(size_t) i] = std::max (level, displayFloorDb);
        cut[(size_t) i] = std::max (-value, 0.0);
        output[(size_t) i] = input[(size_t) i] - cut[(size_t) i];
    }
    return true;
}

int AnalysisReader::trackNeedles (NeedleList& out) noexcept
{
    const auto& f = grid::frequencies();

    // 1. peaks of the cut, at most 32 in frequency order, then the eight deepest (equal cuts keep their order)
    int candidates[maxCandidates];
    int count = 0;
    // j skips both ends so that j - 1 exists. A point is a peak when it rises above its left
    // neighbour and no point within four on either side is higher, so a plateau counts only its
    // first point. Scanning stops after 32 peaks, dropping any higher in frequency.
    for (int j = 1; j < grid::lastPoint && count < maxCandidates; ++j)
    {
        const double r = cut[(size_t) j];
        // Negated comparisons make a NaN cut fail both tests.
        if (! (r >= candidateFloorDb) || ! (r > cut[(size_t) j - 1]))
            continue;
        bool highest = true;
        for (int k = std::max (j - 4, 0); k <= std::min (j + 4, grid::lastPoint) && highest; ++k)
            highest = ! (cut[(size_t) k] > r);
        if (highest)
            candidates[count++] = j;
    }
    for (int a = 1; a < count; ++a) // insertion sort: stable, no allocation
    {
        const int j = candidates[a];
        int b = a;
        // Sorted deepest first; only the first eight are matched and placed below.
        for (; b > 0 && cut[(size_t) candidates[b - 1]] < cut[(size_t) j]; --b)
            candidates[b] = candidates[b - 1];
        candidates[b] = j;
    }
    const int used = std::min (count, maxNeedles);
    bool taken[maxNeedles] = {};

    // 2. every active slot follows the nearest free peak within the match distance
    for (auto& s : slots)
    {
        // Slots choose in slot order, so an earlier slot takes a contested peak.
        if (! s.active)
            continue;
        int best = -1;
        // 0.04 in natural log is about 4 percent: a slot at 1000 Hz can follow peaks from about
        // 961 to 1041 Hz.
        double bestDistance = matchDistance;
        for (int c = 0; c < used; ++c)
        {
            if (taken[c])
                continue;
            const double distance = std::abs (std::log (f[(size_t) candidates[c]]) - s.logFrequency);
            if (distance < bestDistance)
            {
                best = c;
                bestDistance = distance;
            }
        }

        if (best >= 0)
        {
            const int j = candidates[best];
            taken[best] = true;
            s.depth = cut[(size_t) j];
            // Moves 30 percent of the log distance: a slot at 1000 Hz following a peak at 1040 Hz
            // moves to about 1011.8 Hz.
            s.logFrequency += (std::log (f[(size_t) j]) - s.logFrequency) * followRate;
            s.level = input[(size_t) j];
            s.missed = 0;
        }
        else
        {
            // A missed slot keeps its frequency but shows no depth; after 101 consecutive misses
            // it is freed.
            s.missed += 1;
            s.depth = 0.0;
            if (s.missed > missLimit)
                s.active = false;
        }
    }

    // 3. peaks nobody follows take free slots
    for (int c = 0; c < used; ++c)
    {
        if (taken[c])
            continue;
        // Takes the lowest free slot; since candidates are deepest first, the deepest unmatched
        // peaks get slots first.
        const auto freeSlot = std::find_if (slots.begin(), slots.end(), [] (const NeedleSlot& s) { return ! s.active; });
        if (freeSlot == slots.end())
            break;
        const int j = candidates[c];
        *freeSlot = { true, std::log (f[(size_t) j]), cut[(size_t) j], input[(size_t) j], 0 };
    }

    // 4. the list, in slot order
    for (size_t s = 0; s < slots.size(); ++s)
        out[s] = slots[s].active ? Needle { std::exp (slots[s].logFrequency), slots[s].depth, slots[s].level } : Needle {};
    // The list always has one entry per slot, so the count is fixed.
    return maxNeedles;
}

} // namespace reso
