#include "ReductionStats.h"

#include "engine/FastMath.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reso::render
{

namespace
{
constexpr float nominalCentres[] = { 20.0f, 25.0f, 31.5f, 40.0f, 50.0f, 63.0f, 80.0f, 100.0f, 125.0f, 160.0f, 200.0f,
    250.0f, 315.0f, 400.0f, 500.0f, 630.0f, 800.0f, 1000.0f, 1250.0f, 1600.0f, 2000.0f, 2500.0f, 3150.0f, 4000.0f,
    5000.0f, 6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f };
constexpr int firstBandIndex = -17; // 20 Hz is 1000 Hz * 2^(-17/3)

// Eight floats: one AVX2 register, two SSE ones.
typedef float Floats8 __attribute__ ((vector_size (32)));

// Per band b (bins firstBin .. lastBin of ranges[b]): the power before and after the cut (power[k] and power[k] *
// gain[k]^2) added to before[b] and after[b], and the deepest reduction among its bins kept in deepest[b]. A band of a
// few bins is summed as it is; a wider one in float partial sums eight bins apart, added up in float: a band holds a
// few hundred bins at most, so they stay within 1e-5 of the exact sum (0.00005 dB, below the report's 0.01 dB).
RESO_VECTOR_CLONES void addBandPowers (const float* power, const float* gain, const float* reduction,
    const ReductionStats::BandRange* ranges, int bands, double* before, double* after, float* deepest) noexcept
{
    for (int band = 0; band < bands; ++band)
    {
        double sumBefore = 0.0, sumAfter = 0.0;
        float deepestHere = deepest[band];
        int k = ranges[band].firstBin;
        const int end = ranges[band].lastBin + 1;
        if (end - k >= 16)
        {
            Floats8 b = {}, a = {}, d = {};
            for (; k + 8 <= end; k += 8)
            {
                Floats8 p, g, r;
                std::memcpy (&p, power + k, sizeof p);
                std::memcpy (&g, gain + k, sizeof g);
                std::memcpy (&r, reduction + k, sizeof r);
                b += p;
                a += p * g * g;
                d = r < d ? r : d;
            }
            const float b4[4] = { b[0] + b[4], b[1] + b[5], b[2] + b[6], b[3] + b[7] };
            const float a4[4] = { a[0] + a[4], a[1] + a[5], a[2] + a[6], a[3] + a[7] };
            sumBefore = (b4[0] + b4[2]) + (b4[1] + b4[3]);
            sumAfter = (a4[0] + a4[2]) + (a4[1] + a4[3]);
            for (int j = 0; j < 8; ++j)
                deepestHere = std::min (deepestHere, d[j]);
        }
        for (; k < end; ++k)
        {
            sumBefore += power[k];
            sumAfter += power[k] * gain[k] * gain[k];
            deepestHere = std::min (deepestHere, reduction[k]);
        }
        before[band] += sumBefore;
        after[band] += sumAfter;
        deepest[band] = deepestHere;
    }
}

// change[b] = 10 log10 (after[b] / before[b]) where that is below 0 dB, else 0 (as where before[b] is 0).
RESO_VECTOR_CLONES void powerChangesDb (const double* before, const double* after, float* change, int count) noexcept
{
    for (int b = 0; b < count; ++b)
    {
        const double ratio = before[b] > 0.0 ? after[b] / before[b] : 1.0;
        const double db = fastmath::lnPrecise (ratio) * 4.3429448190325182765;
        change[b] = db < 0.0 ? (float) db : 0.0f;
    }
}

// Fixed decimals, without a minus sign on a value that rounds to zero.
juce::String number (double value, int decimals)
{
    if (std::abs (value) < 0.5 * std::pow (10.0, -decimals))
        value = 0.0;
    return juce::String (value, decimals);
}

// sum[k] += r[k] * weight, and cut[k] += weight where bin k is being cut.
RESO_VECTOR_CLONES void addWeighted (const float* r, double weight, double* sum, double* cut, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        sum[k] += r[k] * weight;
        cut[k] += r[k] <= ReductionStats::cutThresholdDb ? weight : 0.0;
    }
}

// r[k] = min (r[k], reduction[k]): the channels combined by the deeper cut.
RESO_VECTOR_CLONES void combineDeeper (float* r, const float* reduction, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
        r[k] = std::min (r[k], reduction[k]);
}
} // namespace

void ReductionStats::setUp (int bins, float sampleRate)
{
    binCount = bins;
    rate = sampleRate;
    reductionSum.assign ((size_t) bins, 0.0);
    cutWeight.assign ((size_t) bins, 0.0);
    deepest.assign ((size_t) bins, 0.0f);
    combined.assign ((size_t) bins, 0.0f);

    bandRanges.clear();
    const double nyquist = sampleRate / 2.0;
    const double step = binHz();
    for (int i = 0; i < (int) std::size (nominalCentres); ++i)
    {
        const double centre = 1000.0 * std::pow (2.0, (firstBandIndex + i) / 3.0);
        const double low = centre * std::pow (2.0, -1.0 / 6.0), high = centre * std::pow (2.0, 1.0 / 6.0);
        if (low >= nyquist)
            break;

        int first = (int) std::ceil (low / step), last = (int) std::ceil (std::min (high, nyquist) / step) - 1;
        last = std::min (last, bins - 1);
        if (first > last) // narrower than a bin: the bin nearest the centre stands for it
            first = last = std::min (bins - 1, (int) std::lround (centre / step));
        bandRanges.push_back ({ nominalCentres[i], (float) low, (float) std::min (high, nyquist), first, last });
    }
    if (! bandsWanted)
        bandRanges.clear();
    bandSum.assign (bandRanges.size(), 0.0);
    bandCutWeight.assign (bandRanges.size(), 0.0);
    bandDeepest.assign (bandRanges.size(), 0.0f);
    frameBandChange.assign (bandRanges.size(), 0.0f);
    frameBandDeepest.assign (bandRanges.size(), 0.0f);
    pendingCombined.assign ((size_t) bins, 0.0f);
    pendingBandBefore.assign (bandRanges.size(), 0.0);
    pendingBandAfter.assign (bandRanges.size(), 0.0);
    pendingBandDeepest.assign (bandRanges.size(), 0.0f);
    framesCommitted = 0;
    lastWeight = 0.0;
}

bool ReductionStats::beginFrame (int bins, float sampleRate)
{
    if (bins < 3)
        return false;
    if (binCount == 0)
        setUp (bins, sampleRate);
    if (bins != binCount)
        return false;
    std::fill (pendingCombined.begin(), pendingCombined.end(), 0.0f);
    std::fill (pendingBandBefore.begin(), pendingBandBefore.end(), 0.0);
    std::fill (pendingBandAfter.begin(), pendingBandAfter.end(), 0.0);
    std::fill (pendingBandDeepest.begin(), pendingBandDeepest.end(), 0.0f);
    return true;
}

void ReductionStats::addChannel (const float* reductions, const float* powers, const float* gains)
{
    combineDeeper (pendingCombined.data(), reductions, binCount);
    addBandPowers (powers, gains, reductions, bandRanges.data(), (int) bandRanges.size(), pendingBandBefore.data(),
        pendingBandAfter.data(), pendingBandDeepest.data());
}

// Per band: the change of its power (both channels together) by the cut, and its deepest bin in any channel.
void ReductionStats::analyseBands()
{
    powerChangesDb (pendingBandBefore.data(), pendingBandAfter.data(), frameBandChange.data(), (int) bandRanges.size());
    std::copy (pendingBandDeepest.begin(), pendingBandDeepest.end(), frameBandDeepest.begin());
}

void ReductionStats::commitFrame (double weight)
{
    if (binCount == 0 || weight <= 0.0)
        return;
    totalWeight += weight;
    finish(); // the frame before is counted with its weight
    combined.swap (pendingCombined);
    combineDeeper (deepest.data(), combined.data(), binCount);
    analyseBands();
    lastWeight = weight;
    ++framesCommitted;
}

void ReductionStats::extendFrame (double weight)
{
    if (framesCommitted == 0 || weight <= 0.0)
        return;
    totalWeight += weight;
    lastWeight += weight;
}

void ReductionStats::finish()
{
    if (lastWeight <= 0.0)
        return;
    const double weight = lastWeight;
    lastWeight = 0.0;
    addWeighted (combined.data(), weight, reductionSum.data(), cutWeight.data(), binCount);
    for (size_t b = 0; b < bandRanges.size(); ++b)
    {
        bandSum[b] += frameBandChange[b] * weight;
        bandDeepest[b] = std::min (bandDeepest[b], frameBandChange[b]);
        if (frameBandDeepest[b] <= cutThresholdDb)
            bandCutWeight[b] += weight;
    }
}

std::vector<float> ReductionStats::averageReductionDb() const
{
    std::vector<float> average ((size_t) binCount, 0.0f);
    if (empty())
        return average;
    for (size_t k = 0; k < average.size(); ++k)
        average[k] = (float) (reductionSum[k] / totalWeight);
    return average;
}

std::vector<ReductionStats::Band> ReductionStats::bands() const
{
    std::vector<Band> result;
    for (size_t b = 0; b < bandRanges.size(); ++b)
    {
        const auto& r = bandRanges[b];
        const bool any = ! empty();
        result.push_back ({ r.nominalHz, r.lowHz, r.highHz, any ? (float) (bandSum[b] / totalWeight) : 0.0f,
            bandDeepest[b], any ? (float) (bandCutWeight[b] / totalWeight) : 0.0f });
    }
    return result;
}

std::vector<ReductionStats::Resonance> ReductionStats::resonances (int maxCount) const
{
    std::vector<Resonance> result;
    if (empty())
        return result;

    const auto average = averageReductionDb();
    std::vector<int> dips;
    for (int k = 1; k + 1 < binCount; ++k)
    {
        const float a = average[(size_t) k - 1], b = average[(size_t) k], c = average[(size_t) k + 1];
        if (b < a && b <= c
            && std::min ({ deepest[(size_t) k - 1], deepest[(size_t) k], deepest[(size_t) k + 1] }) <= cutThresholdDb)
            dips.push_back (k);
    }
    std::sort (dips.begin(), dips.end(), [&] (int x, int y) { return average[(size_t) x] < average[(size_t) y]; });

    const double step = binHz();
    std::vector<std::pair<int, int>> taken; // bin ranges of the resonances already reported
    for (const int k : dips)
    {
        if ((int) result.size() >= maxCount)
            break;
        if (std::any_of (taken.begin(), taken.end(), [k] (const auto& r) { return k >= r.first && k <= r.second; }))
            continue;

        // the dip's extent: the bins around it cut by at least half its depth; its centre of gravity is the
        // frequency (a cut is often a flat-bottomed band gain, whose deepest bin says little)
        const float half = 0.5f * average[(size_t) k];
        int first = k, last = k;
        while (first > 0 && average[(size_t) first - 1] <= half)
            --first;
        while (last + 1 < binCount && average[(size_t) last + 1] <= half)
            ++last;

        double weightSum = 0.0, binSum = 0.0, share = 0.0;
        float largest = 0.0f;
        for (int j = first; j <= last; ++j)
        {
            const double w = -average[(size_t) j];
            weightSum += w;
            binSum += w * j;
            largest = std::min (largest, deepest[(size_t) j]);
            share = std::max (share, cutWeight[(size_t) j] / totalWeight);
        }
        const float hz = (float) (binSum / weightSum * step);

        const bool tooClose = std::any_of (result.begin(), result.end(),
            [&] (const Resonance& r) { return std::abs (r.hz - hz) < 0.03 * std::min (r.hz, hz); });
        taken.push_back ({ first, last });
        if (tooClose)
            continue;

        result.push_back ({ hz, (float) ((first - 0.5) * step), (float) ((last + 0.5) * step), largest,
            average[(size_t) k], (float) share });
    }
    return result;
}

juce::String ReductionStats::toCsv() const
{
    juce::String csv = "kind,frequency_hz,low_hz,high_hz,mean_reduction_db,largest_reduction_db,time_cut_percent\n";
    for (const auto& b : bands())
        csv << "band," << number (b.nominalHz, b.nominalHz < 100.0f ? 1 : 0) << "," << number (b.lowHz, 1) << ","
            << number (b.highHz, 1) << "," << number (b.meanDb, 2) << "," << number (b.largestDb, 2) << ","
            << number (100.0 * b.cutShare, 1) << "\n";
    for (const auto& r : resonances())
        csv << "resonance," << number (r.hz, 1) << "," << number (std::max (0.0f, r.lowHz), 1) << ","
            << number (r.highHz, 1) << "," << number (r.meanDb, 2) << "," << number (r.largestDb, 2) << ","
            << number (100.0 * r.cutShare, 1) << "\n";
    return csv;
}

} // namespace reso::render
