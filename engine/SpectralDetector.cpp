/*
 * Turns a per-bin level spectrum, one frame every period samples, into an excess over a local
 * baseline, follows that excess at limited rates and picks the strongest peaks from it. prepare
 * derives the per-bin baseline windows (shared between detectors with equal ones), the per-frame
 * rates and the ring sizes, and must come before analyse; setLowProtect then sets the protected
 * low region that analyse and analyseStability read. Each analyse call smooths the levels,
 * computes and tracks the excess, then runs the harmonic search and the low-band stability vote,
 * whose holds restart the tracking of the bins they cover. pickPeaks reads what the last analyse
 * left and reports each peak with its width and whether a hold covers it.
 */
#include "SpectralDetector.h"

#include "FastMath.h"
#include "Harmonics.h"
#include "Scan.h"
#include "Sums.h"
#include "VectorClones.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace reso
{

namespace
{
// Converts a non-negative double index estimate to int without overflow.
int clampedIndex (double x, int limit) noexcept
{
    // A NaN estimate also fails this test and gives -1. Values between -1 and 0 truncate to 0.
    if (! (x > -1.0))
        return -1;
    return (int) std::min (x, (double) limit);
}

// The number of frames of period samples in ms milliseconds, rounded, at least 1. For example, 50
// ms at 48000 Hz with period 256 gives 2400 / 256 = 9.375, so 9.
int framesFor (double ms, double sampleRate, int period) noexcept
{
    return std::max (1, (int) std::lround (ms * 0.001 * sampleRate / period));
}

// The windows already in use by another detector when they equal these (prepare runs on any thread, never on
// the audio one), else these, remembered for the next.
std::shared_ptr<const BaselineWindows> sharedWindows (std::shared_ptr<const BaselineWindows> made)
{
    // Function-local statics: one lock and one list for every detector in the process. Weak
    // pointers let windows no detector uses any more expire.
    static std::mutex lock;
    static std::vector<std::weak_ptr<const BaselineWindows>> cache;

    const std::lock_guard<std::mutex> guard (lock);
    for (const auto& weak : cache)
        if (auto live = weak.lock(); live != nullptr && *live == *made)
            return live;
    // Dead entries are pruned only when no live match was found, so the list grows only by windows
    // still in use.
    cache.erase (
        std::remove_if (cache.begin(), cache.end(), [] (const auto& weak) { return weak.expired(); }), cache.end());
    cache.push_back (made);
    return made;
}
} // namespace

void SpectralDetector::prepare (int fftSize, double newSampleRate, const EngineConfig& newConfig, int periodSamples)
{
    config = newConfig;
    // With at least 8, bins is at least 5, so the clamps on first and last below stay meaningful.
    n = std::max (8, fftSize);
    bins = n / 2 + 1;
    sampleRate = newSampleRate > 1.0 ? newSampleRate : 1.0;
    period = std::max (1, periodSamples);
    binWidth = sampleRate / n;
    dt = period / sampleRate;

    // At least 2, so that first - 1 is a real bin; analyseStability reads levelDb[first - 1].
    // Example: a 4096-point FFT at 48000 Hz gives binWidth 11.71875, and 20 Hz gives ceil (1.71) =
    // 2.
    first = std::max (2, clampedIndex (std::ceil (config.detectLowHz / binWidth), bins));
    const double topHz = std::min (0.45 * sampleRate, (double) config.detectHighHz);
    // At most n / 2 - 2, so that the local-maximum scans up to last - 1 and the edge searches up
    // to last read inside the arrays.
    last = std::min (clampedIndex (std::floor (topHz / binWidth), bins), n / 2 - 2);

    // baseline windows
    auto made = std::make_shared<BaselineWindows>();
    auto& outerLo = made->outerLo;
    auto& outerHi = made->outerHi;
    auto& innerLo = made->innerLo;
    auto& innerHi = made->innerHi;
    outerLo.assign ((size_t) bins, 1);
    outerHi.assign ((size_t) bins, 1);
    innerLo.assign ((size_t) bins, 1);
    innerHi.assign ((size_t) bins, 1);
    const double outerRatio = std::exp2 ((double) config.baselineOuterOctaves);
    const double innerRatio = std::exp2 ((double) config.baselineInnerOctaves);

    for (int k = 0; k < bins; ++k)
    {
        const double f = k * binWidth;
        int widen = 0;
        // Below lowWideningTopHz the minimum half-width grows linearly towards 0 Hz: lowWideningHz
        // / binWidth bins at 0 Hz, none at the top.
        if (config.lowWideningHz > 0.0f && f < config.lowWideningTopHz)
            widen = (int) std::lround ((1.0 - f / config.lowWideningTopHz) * config.lowWideningHz / binWidth);
        const int w = std::max (config.baselineOuterMinBins, widen);

        // The outer window reaches from k / outerRatio to k * outerRatio, but at least w bins each
        // side, kept in [1, bins - 1]. Example: one octave (ratio 2), k = 100 and w = 3 gives 50
        // to 200.
        const int oLo = std::max (1, std::min (clampedIndex (std::floor (k / outerRatio), bins), k - w));
        const int oHi = std::min (std::max (clampedIndex (std::ceil (k * outerRatio), bins), k + w), bins - 1);
        const int innerMin = config.baselineInnerMinBins;
        const int iLo = std::max (1, std::min (clampedIndex (std::floor (k / innerRatio), bins), k - innerMin));
        const int iHi = std::min (std::max (clampedIndex (std::ceil (k * innerRatio), bins), k + innerMin), bins - 1);

        outerLo[(size_t) k] = oLo;
        // max keeps each window non-empty even where clamping at the top would invert it.
        outerHi[(size_t) k] = std::max (oLo, oHi);
        // the excluded centre never reaches outside the outer window
        innerLo[(size_t) k] = std::max (iLo, oLo);
        innerHi[(size_t) k] = std::max (innerLo[(size_t) k], std::min (iHi, outerHi[(size_t) k]));
    }

    sideLimitFrom = 0;
    // The first bin whose frequency reaches sideLimitFromHz; the negated test also stops on
    // nothing when the setting is NaN, leaving sideLimitFrom at bins.
    while (sideLimitFrom < bins && ! (config.sideLimitFromHz <= sideLimitFrom * binWidth))
        ++sideLimitFrom;

    int widest = 1;
    for (int k = 0; k < bins; ++k)
        widest = std::max (widest, outerHi[(size_t) k] - outerLo[(size_t) k] + 1);
    // The scale of the fixed-point running sums is chosen from the widest outer window's bin
    // count; unit converts a fixed-point sum back.
    made->sumScale = fixedPointScale (widest);
    const double unit = 1.0 / made->sumScale;

    made->ringInverse.assign ((size_t) bins, 0.0f);
    made->upperInverse.assign ((size_t) bins, 0.0f);
    made->lowerInverse.assign ((size_t) bins, 0.0f);
    made->sideLimited.assign ((size_t) bins, 0);
    const bool sideLimitOn = config.sideLimitDb > 0.0f;
    for (int k = 0; k < bins; ++k)
    {
        const int oLo = outerLo[(size_t) k], oHi = outerHi[(size_t) k], iLo = innerLo[(size_t) k],
                  iHi = innerHi[(size_t) k];
        // Ring size as outer count minus inner count; the +1 of each count cancels.
        const int ringBins = (oHi - oLo) - (iHi - iLo);
        // A zero scale marks a ring of fewer than 4 bins; excessAt then takes the bin's own level
        // as baseline, so its excess is 0.
        made->ringInverse[(size_t) k] = ringBins < 4 ? 0.0f : (float) (unit / ringBins);
        made->upperInverse[(size_t) k] = oHi > iHi ? (float) (unit / (oHi - iHi)) : 0.0f;
        made->lowerInverse[(size_t) k] = iLo > oLo ? (float) (unit / (iLo - oLo)) : 0.0f;
        // The side limit needs more than one bin on each side of the excluded centre, so that both
        // side means exist.
        made->sideLimited[(size_t) k] = sideLimitOn && k >= sideLimitFrom && iLo - oLo > 1 && oHi - iHi > 1;
    }
    // From here on windows may be shared with other detectors and must not be written.
    windows = sharedWindows (std::move (made));

    // Per-frame steps from per-second rates. Example: 60 dB/s with dt = 256 / 48000 s gives 0.32
    // dB per frame.
    riseStep = (float) (config.excessRiseDbPerS * dt);
    fallStep = (float) (config.excessFallDbPerS * dt);
    // A one-pole coefficient for the time constant; 1 when smoothing is 0 ms, which makes S follow
    // the input exactly.
    smoothCoefficient =
        config.spectrumSmoothingMs > 0.0f ? (float) (1.0 - std::exp (-1000.0 * dt / config.spectrumSmoothingMs)) : 1.0f;
    holdDecay = (float) (config.peakHoldDecayDbPerS * dt);
    slowCoefficient = (float) (1.0 - std::exp (-1000.0 * dt / std::max (config.slowAverageMs, 1.0f)));

    weightingOn = config.harmonicAnalysisOn != 0 && config.harmonicWeightThreshold > 0.0f;
    weightAttack = (float) (1.0 - std::exp (-1000.0 * dt / std::max (config.harmonicWeightAttackMs, 1.0f)));
    weightRelease = (float) (1.0 - std::exp (-1000.0 * dt / std::max (config.harmonicWeightReleaseMs, 1.0f)));
    harmonicHoldLength = framesFor (config.harmonicHoldMs, sampleRate, period);

    // the pitch guard's peaks lie below pitchHighHz; their bin and its neighbours are looked up
    holdTop = std::min (bins - 1, clampedIndex (std::ceil (config.pitchHighHz / binWidth), bins) + 2);

    // Without low stability, stabTop = first - 1 makes stabCount 0 and disables the vote.
    stabTop = config.lowStabilityOn != 0
                  ? std::min (clampedIndex (std::floor (config.lowStabilityTopHz / binWidth), bins), last)
                  : first - 1;
    stabCount = std::max (0, stabTop - first + 1);
    spanFrames = std::max (1, (int) std::lround (config.stabilitySpanMs * 0.001 / dt));
    voteFrames = std::max (1, (int) std::lround (config.stabilityWindowMs * 0.001 / dt));
    // Votes a bin needs within the window. Example: 20 frames at fraction 0.75 need 15.
    stableVotesNeeded = std::max (1, (int) std::ceil (voteFrames * config.stabilityFraction));
    lowHold = framesFor (config.lowHoldMs, sampleRate, period);

    const auto binsSize = (size_t) bins;
    smoothedDb.assign (binsSize, 0.0f);
    peakHoldDb.assign (binsSize, 0.0f);
    slowAverageDb.assign (binsSize, 0.0f);
    excessDb.assign (binsSize, 0.0f);
    trackedDb.assign (binsSize, 0.0f);
    effectiveDb.assign (binsSize, 0.0f);
    prefix.assign (binsSize + 1, 0u);
    harmonicHoldCount.assign (binsSize, 0);
    stabilityHoldCount.assign (binsSize, 0);
    harmonicFlag.assign (binsSize, 0);
    weight.assign (binsSize, 1.0f);
    // One slot per harmonic number up to maxHarmonic. Index 0 is never read as a harmonic.
    slot.assign ((size_t) std::max (1, config.maxHarmonic + 1), -1);

    const auto stabRows = (size_t) std::max (1, stabCount);
    // A ring of 2 * spanFrames + 1 frames of three-bin levels, enough to hold frames c, c - span
    // and c - 2 span at once.
    levelHistory.assign (stabRows * (size_t) (2 * spanFrames + 1), 0.0f);
    stableFlags.assign (stabRows * (size_t) voteFrames, 0);
    stableVotes.assign (stabRows, 0);
    // Two extra entries for the neighbours below the first row and above the last.
    stabilityPower.assign (stabRows + 2, 0.0);

    // prepare turns low protection off; setLowProtect must be called again after each prepare.
    lowProtectOff = true;
    protectTop = -1;
    protectLimit = -1;

    reset();
}

void SpectralDetector::reset() noexcept
{
    // The next analyse starts the smoothing and the pitch-guard averages from that frame's levels
    // instead of from 0.
    firstSmooth = firstHold = true;
    std::fill (smoothedDb.begin(), smoothedDb.end(), 0.0f);
    std::fill (peakHoldDb.begin(), peakHoldDb.end(), 0.0f);
    std::fill (slowAverageDb.begin(), slowAverageDb.end(), 0.0f);
    std::fill (excessDb.begin(), excessDb.end(), 0.0f);
    std::fill (trackedDb.begin(), trackedDb.end(), 0.0f);
    std::fill (effectiveDb.begin(), effectiveDb.end(), 0.0f);
    std::fill (prefix.begin(), prefix.end(), 0u);
    std::fill (harmonicHoldCount.begin(), harmonicHoldCount.end(), 0);
    std::fill (stabilityHoldCount.begin(), stabilityHoldCount.end(), 0);
    // No stability hold is left to count down. setLowProtect may raise this again.
    stabilityReach = -1;
    std::fill (harmonicFlag.begin(), harmonicFlag.end(), (std::uint8_t) 0);
    std::fill (weight.begin(), weight.end(), 1.0f);
    std::fill (slot.begin(), slot.end(), -1);
    candidateList.fill (Candidate{});
    used.fill (0);
    series = candidates = mostMatched = 0;
    ratio = 0.0f;
    std::fill (levelHistory.begin(), levelHistory.end(), 0.0f);
    std::fill (stableFlags.begin(), stableFlags.end(), (std::uint8_t) 0);
    std::fill (stableVotes.begin(), stableVotes.end(), 0);
    stabilityFrame = 0;
}

void SpectralDetector::setLowProtect (bool isOff, int top, int limit) noexcept
{
    // stabilityReach only grows, so the countdown in analyseStability still covers bins held under
    // an earlier, higher protectTop.
    lowProtectOff = isOff;
    protectTop = top;
    protectLimit = limit;
    // stability holds are set at most one bin above protectTop and never above protectLimit
    if (top >= 0)
        stabilityReach = std::max (stabilityReach, std::min ({ top + 1, limit, bins - 1 }));
}

RESO_VECTOR_CLONES void SpectralDetector::analyse (const float* levelDb) noexcept
{
    // Not prepared yet: nothing to analyse.
    if (bins == 0)
        return;

    float* S = smoothedDb.data();

    if (firstSmooth)
    {
        // levelDb must hold bins values.
        std::copy (levelDb, levelDb + bins, S);
        firstSmooth = false;
    }
    else
    {
        for (int k = 0; k < bins; ++k)
            S[k] += (levelDb[k] - S[k]) * smoothCoefficient;
    }

    if (config.pitchGuardOn != 0)
    {
        // only the bins the pitch guard's peaks are looked up at
        const int top = holdTop;
        if (firstHold)
        {
            // The pitch guard reads only bins 0 to holdTop, so peak hold and slow average are kept
            // only there.
            std::copy (S, S + top + 1, peakHoldDb.data());
            std::copy (S, S + top + 1, slowAverageDb.data());
            firstHold = false;
        }
        else
        {
            for (int k = 0; k <= top; ++k)
            {
                // The hold decays by holdDecay per frame but never below the current smoothed
                // level.
                peakHoldDb[(size_t) k] = std::max (peakHoldDb[(size_t) k] - holdDecay, S[k]);
                slowAverageDb[(size_t) k] += (S[k] - slowAverageDb[(size_t) k]) * slowCoefficient;
            }
        }
    }

    const BaselineWindows& w = *windows;
    // prefix gets bins + 1 entries: entry k is the fixed-point sum of S[0] to S[k - 1], so the sum
    // over bins a to b is prefix[b + 1] - prefix[a].
    fixedPrefixSums (S, bins, w.sumScale, prefix.data());

    const std::uint32_t* P = prefix.data();
    // protectLimit is -1 until setLowProtect sets it; the strong-peak loop then runs over no bins.
    const int strongLimit = std::min (protectLimit, bins - 1);
    float* E = excessDb.data();
    float* T = trackedDb.data();
    float* R = effectiveDb.data();
    int* harmonicHolds = harmonicHoldCount.data();
    int* stabilityHolds = stabilityHoldCount.data();

    // excess over the ring baseline (the mean of the outer window without the inner one), limited above
    // sideLimitFromHz to the level over the louder side of the ring plus sideLimitDb; the window sums are exact
    // (fixed point), only their means are rounded. The side limit is worked out everywhere and kept where it
    // applies, so that the loop over the bins vectorises (with gathers of the running sums, where the processor
    // has them).
    const int* outerFrom = w.outerLo.data();
    const int* outerTo = w.outerHi.data();
    const int* innerFrom = w.innerLo.data();
    const int* innerTo = w.innerHi.data();
    const float* ringScale = w.ringInverse.data();
    const float* upperScale = w.upperInverse.data();
    const float* lowerScale = w.lowerInverse.data();
    const std::uint8_t* sideOn = w.sideLimited.data();
    const float sideLimit = config.sideLimitDb;
    // Example of the side limit: S = -20, ring mean -40 gives an excess of 20; with an upper mean
    // of -30, a lower mean of -45 and sideLimitDb 6, the limit is -20 + 30 + 6 = 16, so 16 is
    // kept.
    const auto excessAt = [=] (int k, float& base)
    {
        const std::uint32_t outerStart = P[outerFrom[k]], outerEnd = P[outerTo[k] + 1];
        const std::uint32_t innerStart = P[innerFrom[k]], innerEnd = P[innerTo[k] + 1];
        const auto ring = (float) (fixedSpan (outerStart, outerEnd) - fixedSpan (innerStart, innerEnd));
        // base is passed back so that the low-protect loop can compare the raw level with the same
        // baseline.
        base = ringScale[k] == 0.0f ? S[k] : ring * ringScale[k];
        const float e = S[k] - base;
        const float upper = (float) fixedSpan (innerEnd, outerEnd) * upperScale[k];
        const float lower = (float) fixedSpan (outerStart, innerStart) * lowerScale[k];
        const float limited = fastmath::minOf (e, S[k] - fastmath::maxOf (upper, lower) + sideLimit);
        return sideOn[k] != 0 ? limited : e;
    };

    // the tracked excess follows the excess at limited rates, and restarts from 0 on held bins
    const auto track = [&] (int k)
    {
        using namespace fastmath;
        const float ef = E[k];
        float t = T[k];
        // Example: T = 2, excess 10, riseStep 0.32 gives 2.32 this frame. A fall is limited by
        // fallStep in the same way.
        t = ef > t ? minOf (t + riseStep, ef) : maxOf (t - fallStep, ef);
        t = (harmonicHolds[k] < 1) & (stabilityHolds[k] < 1) ? t : 0.0f;
        T[k] = clampTo (t, 0.0f, maxTrackedDb);
        // The effective excess never exceeds the present excess, so a bin whose excess drops at
        // once stops counting at once, whatever the tracking still holds.
        R[k] = minOf (T[k], ef);
    };

    // the low-protect region, bin by bin: a strong raw peak holds its neighbours before they are tracked
    int k = first;
    // When protectTop is below first this loop does nothing and the whole range goes through the
    // vectorised loops below.
    for (; k <= std::min (last, protectTop); ++k)
    {
        float base;
        E[k] = excessAt (k, base);
        // Uses the raw level, not the smoothed one. Bin k is held before it is tracked, so it
        // restarts this frame; k - 1 was already tracked and restarts on the next frame.
        if (config.lowStrongPeakDb > 0.0f && levelDb[k] - base > config.lowStrongPeakDb)
            for (int j = k - 1; j <= std::min (k + 1, strongLimit); ++j)
                stabilityHolds[j] = std::max (stabilityHolds[j], lowHold);
        track (k);
    }

    // above it no hold changes here: all excesses first, then the tracking; both vectorise
    const int from = k;
    for (k = from; k <= last; ++k)
    {
        float base;
        E[k] = excessAt (k, base);
    }
    for (k = from; k <= last; ++k)
        track (k);

    // Both analyses run after tracking, so the holds they set take effect on the next frame's
    // tracking.
    analyseHarmonics();
    analyseStability (levelDb);
}

void SpectralDetector::addCandidate (int bin, float freqHz, float levelDb) noexcept
{
    // Until the list is full every local maximum is taken, in ascending bin order.
    if (candidates < maxCandidates)
    {
        candidateList[(size_t) candidates++] = { bin, freqHz, levelDb, 0.0 };
        return;
    }

    const int weakest =
        weakestCandidate.find (maxCandidates, [this] (int i) { return candidateList[(size_t) i].levelDb; });
    // An equal level does not replace: the earlier candidate stays.
    if (levelDb > candidateList[(size_t) weakest].levelDb)
    {
        candidateList[(size_t) weakest] = { bin, freqHz, levelDb, 0.0 };
        weakestCandidate.forget();
    }
}

RESO_VECTOR_CLONES HarmonicMatch SpectralDetector::countHarmonics (double f0) noexcept
{
    // slot has maxHarmonic + 1 entries, hence the highest harmonic passed. The tolerance combines
    // a relative part with a fixed width of harmonicToleranceBins bins. After the call, slot holds
    // the candidate index per harmonic, negative where none matched.
    return matchHarmonics (candidateList.data(), candidateHz.data(), candidates, f0, (int) slot.size() - 1,
        config.harmonicToleranceRel, binWidth * config.harmonicToleranceBins, harmonicOf.data(), slot.data());
}

void SpectralDetector::markSeries() noexcept
{
    for (int h = 1; h < (int) slot.size(); ++h)
    {
        if (slot[(size_t) h] < 0)
            continue;
        // The candidate's bin and its two neighbours are marked, clipped to the spectrum.
        const int b = candidateList[(size_t) slot[(size_t) h]].bin;
        for (int j = std::max (0, b - 1); j <= std::min (bins - 1, b + 1); ++j)
        {
            if (weightingOn)
                harmonicFlag[(size_t) j] = 1;
            else
                harmonicHoldCount[(size_t) j] = harmonicHoldLength;
        }
    }
}

RESO_VECTOR_CLONES void SpectralDetector::analyseHarmonics() noexcept
{
    series = candidates = mostMatched = 0;
    ratio = 0.0f;
    weakestCandidate.forget();
    // Harmonic holds count down once per frame, also when harmonic analysis is off, so none
    // outlives its length.
    for (auto& h : harmonicHoldCount)
        h -= h > 0 ? 1 : 0;

    if (config.harmonicAnalysisOn == 0)
        return;
    if (weightingOn)
        std::fill (harmonicFlag.begin(), harmonicFlag.end(), (std::uint8_t) 0);

    const float* E = excessDb.data();
    const float minDb = config.harmonicCandidateMinDb;
    // Candidates are local maxima of the excess within first + 1 to last - 1; their frequency is
    // refined by a parabola through the smoothed levels.
    forEachLocalMaximum (
        E, first + 1, last - 1, [E, minDb] (int k) { return E[k] >= minDb; },
        [&] (int k) { addCandidate (k, (float) ((k + parabolaOffset (smoothedDb.data(), k)) * binWidth), E[k]); });
    if (candidates < config.harmonicMinCount)
        return;

    double total = 0.0;
    for (int i = 0; i < candidates; ++i)
    {
        auto& c = candidateList[(size_t) i];
        // Linear power from dB, so that the share of a series can be summed.
        c.power = std::pow (10.0, c.levelDb / 10.0);
        total += c.power;
        candidateHz[(size_t) i] = c.freqHz;
    }

    const double tolBins = binWidth * config.harmonicToleranceBins;

    // sub-bass pass: series with a fundamental below the sub-bass limit claim their partials
    const bool restricted = lowProtectOff && config.subBassLimitHz > 0.0f;
    // Only while low protection is off: sub-bass series claim their partials first, so that a
    // series found later from those partials alone is skipped.
    if (restricted)
    {
        used.fill (0);
        for (int i = 0; i < candidates; ++i)
        {
            for (int j = 1; j <= 3; ++j)
            {
                // Each candidate is tried as the fundamental and as the second and third harmonic.
                // Example: 300 Hz gives 300, 150 and 100 Hz.
                const double f0 = (double) candidateList[(size_t) i].freqHz / j;
                if (! (config.detectLowHz <= f0 && f0 < config.subBassLimitHz))
                    continue;
                const HarmonicMatch m = countHarmonics (f0);
                if (m.matched >= config.harmonicMinCount && denseEnough (m, config.harmonicDensity))
                    for (int s : slot)
                        if (s >= 0)
                            used[(size_t) s] = 1;
            }
        }
    }

    for (int i = 0; i < candidates; ++i)
    {
        for (int j = 1; j <= 3; ++j)
        {
            const double f0 = (double) candidateList[(size_t) i].freqHz / j;
            if (f0 < config.minFundamentalHz || (restricted && f0 < config.subBassLimitHz))
                continue;

            const HarmonicMatch m = countHarmonics (f0);
            if (m.matched < config.harmonicMinCount)
                continue;
            // A series with at least harmonicDenseCount matches passes without the density test.
            if (m.matched < config.harmonicDenseCount && ! denseEnough (m, config.harmonicDensity))
                continue;

            if (restricted)
            {
                bool fresh = false;
                for (int s : slot)
                    fresh = fresh || (s >= 0 && used[(size_t) s] == 0);
                // In the restricted case a series needs at least one partial no sub-bass series
                // claimed.
                if (! fresh)
                    continue;
            }

            ++series;
            mostMatched = std::max (mostMatched, m.matched);
            double slotted = 0.0;
            for (int s : slot)
                if (s >= 0)
                    slotted += candidateList[(size_t) s].power;
            // The largest share of all candidate power held by one series. Example: 3e-3 of 4e-3
            // gives 0.75.
            ratio = std::max (ratio, (float) (slotted / std::max (total, 1e-30)));

            // upper partials of stiff strings run sharp
            if (m.matched > 3 && config.inharmonicity > 0.0f)
            {
                // Coarse bounds that skip most candidates before the ratio test below.
                const double lowestStretched = 1.499 * f0, beyondStretched = (config.maxHarmonic + 0.501) * f0;
                for (int c = 0; c < candidates; ++c)
                {
                    const double fc = candidateList[(size_t) c].freqHz;
                    if (fc < lowestStretched || fc >= beyondStretched)
                        continue;
                    const double r = fc / f0;
                    if (! (r >= 1.5 && r < config.maxHarmonic + 0.5))
                        continue;
                    const int h = nearestWhole (r);
                    // Only harmonics 2 to maxHarmonic that matched nothing get a stretched
                    // partial; the first candidate that fits a harmonic keeps it.
                    if (h <= 1 || h > config.maxHarmonic || slot[(size_t) h] >= 0)
                        continue;
                    const double dev = fc - h * f0;
                    const double allowed =
                        fc * config.harmonicToleranceRel + tolBins + (double) h * h * h * f0 * config.inharmonicity;
                    if (dev > 0.0 && dev <= allowed)
                        slot[(size_t) h] = c;
                }
            }

            // Marks the slots of the series just accepted, including the stretched partials added
            // to them.
            markSeries();
        }
    }

    if (weightingOn && bins >= 3)
    {
        // with excess, the weight moves towards 1 on flagged bins (or next to one) and towards 0 elsewhere;
        // without, back towards 1
        const std::uint8_t* flag = harmonicFlag.data();
        float* W = weight.data();
        int* holds = harmonicHoldCount.data();
        const float threshold = config.harmonicWeightThreshold;
        const float attack = weightAttack, release = weightRelease;
        // Bins 1 to bins - 2 only, so flag[k - 1] and flag[k + 1] stay inside the array.
        const int top = bins - 2, holdLength = harmonicHoldLength;
        for (int k = 1; k <= top; ++k)
        {
            const bool withExcess = E[k] >= minDb;
            const bool flagged = (flag[k - 1] | flag[k] | flag[k + 1]) != 0;
            const float target = withExcess & ! flagged ? 0.0f : 1.0f;
            // Example: attack 0.2 on an unflagged bin with excess takes the weight from 1 to 0.8
            // in one frame. Values below 1e-6 are snapped.
            const float w = fastmath::snapToZero (W[k] + (target - W[k]) * (withExcess ? attack : release), 1.0e-6f);
            W[k] = w;
            // A flagged bin whose weight is still at or above the threshold is held for the full
            // length; otherwise its hold keeps counting down.
            holds[k] = (flag[k] != 0) & (w >= threshold) ? holdLength : holds[k];
        }
    }
}

RESO_VECTOR_CLONES void SpectralDetector::analyseStability (const float* levelDb) noexcept
{
    // counted down even without a stability region, so no hold can outlive its length (above stabilityReach
    // none was ever set)
    int* stabilityHolds = stabilityHoldCount.data();
    for (int k = 0; k <= stabilityReach; ++k)
        stabilityHolds[k] -= stabilityHolds[k] > 0 ? 1 : 0;

    if (stabCount < 1)
        return;

    // The frame counter runs from prepare or reset and picks the ring rows.
    const std::int64_t c = stabilityFrame++;
    const int rows = 2 * spanFrames + 1;
    const auto rowOf = [&] (std::int64_t frame) { return (size_t) (frame % rows) * (size_t) stabCount; };

    // the level of three neighbouring bins together: 10^(L/10) = 2^(L log2(10) / 10), 10 log10 = ln * 10 / ln 10
    double* power = stabilityPower.data();
    for (int j = 0; j < stabCount + 2; ++j)
        power[j] = fastmath::exp2Precise (levelDb[first - 1 + j] * 0.33219280948873623);
    float* newest = levelHistory.data() + rowOf (c);
    for (int i = 0; i < stabCount; ++i)
        newest[i] = (float) (fastmath::lnPrecise (power[i] + power[i + 1] + power[i + 2] + 1e-30) * 4.3429448190325182);

    // Until 2 * spanFrames frames have passed, no oldest frame exists to compare with.
    if (c < 2 * spanFrames)
        return;

    const float* middle = levelHistory.data() + rowOf (c - spanFrames);
    const float* oldest = levelHistory.data() + rowOf (c - 2 * spanFrames);
    std::uint8_t* flags = stableFlags.data() + (size_t) (c % voteFrames) * (size_t) stabCount;
    const int limit = std::min (protectLimit, bins - 1);

    for (int i = 0; i < stabCount; ++i)
    {
        // The second difference over two spans, divided by sqrt 6, the norm of its (1, -2, 1)
        // weights. Example: -20, -22 and -21 dB give |3| / 2.449 = 1.22 dB.
        const float d = std::abs (newest[i] - 2.0f * middle[i] + oldest[i]) * 0.40824828f;
        const std::uint8_t stable = d < config.stabilityMaxDb ? 1 : 0;
        // A running count over the last voteFrames frames: the new flag is added and the one it
        // overwrites, from voteFrames frames ago (0 at first), is taken off.
        stableVotes[(size_t) i] += (int) stable - (int) flags[i];
        flags[i] = stable;

        const int k = first + i;
        // Only bins up to protectTop set holds, and those only up to protectLimit, which
        // stabilityReach covers.
        if (stableVotes[(size_t) i] >= stableVotesNeeded && k <= protectTop)
            for (int j = std::max (0, k - 1); j <= std::min (k + 1, limit); ++j)
                stabilityHoldCount[(size_t) j] = std::max (stabilityHoldCount[(size_t) j], lowHold);
    }
}

RESO_VECTOR_CLONES int SpectralDetector::pickPeaks (
    float threshold, float knee, PeakRecord* out, int capacity, const float* curve) noexcept
{
    // The scratch lists hold at most maxPickList peaks.
    const int room = std::min (capacity, maxPickList);
    if (out == nullptr || room <= 0 || bins == 0)
        return 0;

    const float* E = excessDb.data();
    const float* R = effectiveDb.data();
    // Peaks are kept from the bottom of the knee upward, not from the threshold.
    const float gate = threshold - knee / 2.0f;
    int count = 0;

    const auto take = [&] (int k, float c)
    {
        if (count < room)
        {
            pickBin[(size_t) count] = k;
            pickValue[(size_t) count] = c;
            ++count;
            return;
        }

        const int weakest = weakestPick.find (room, [this] (int i) { return pickValue[(size_t) i]; });
        if (c > pickValue[(size_t) weakest])
        {
            pickBin[(size_t) weakest] = k;
            pickValue[(size_t) weakest] = c;
            weakestPick.forget();
        }
    };
    weakestPick.forget();
    // Peaks are local maxima of the raw excess, but are gated and ranked by the effective excess
    // plus the sensitivity offset, which must have at least bins values.
    if (curve != nullptr)
        forEachLocalMaximum (
            E, first + 1, last - 1, [R, curve, gate] (int k) { return R[k] + curve[k] > gate; },
            [&] (int k) { take (k, R[k] + curve[k]); });
    else
        forEachLocalMaximum (
            E, first + 1, last - 1, [R, gate] (int k) { return R[k] > gate; }, [&] (int k) { take (k, R[k]); });

    // Output follows the slot order: ascending bins until the list fills, after which a stronger
    // peak takes the weakest one's slot.
    for (int i = 0; i < count; ++i)
    {
        const int k = pickBin[(size_t) i];
        const float fracBin = (float) k + parabolaOffset (smoothedDb.data(), k);
        // The width is measured where the excess falls 3 dB below the peak's.
        const float edge = E[k] - 3.0f;

        float left = (float) k;
        for (int l = k - 1; l >= std::max (first, k - maxEdgeSearch); --l)
        {
            if (E[l] < edge)
            {
                // Linear interpolation between the two bins that straddle the edge. Example: k =
                // 100 with excess 12, edge 9, E[97] = 10 and E[96] = 8 gives 97 - 1 / 2 = 96.5.
                left = (float) (l + 1) - (E[l + 1] - edge) / std::max (E[l + 1] - E[l], 1e-6f);
                break;
            }
            // If no bin within maxEdgeSearch (or above first) falls below the edge, the edge is
            // the last bin searched.
            left = (float) l;
        }

        float right = (float) k;
        for (int m = k + 1; m <= std::min (k + maxEdgeSearch, last); ++m)
        {
            if (E[m] < edge)
            {
                right = (float) (m - 1) + (E[m - 1] - edge) / std::max (E[m - 1] - E[m], 1e-6f);
                break;
            }
            right = (float) m;
        }

        // At least one bin wide, so q stays finite.
        const float width = std::max (right - left, 1.0f);
        auto& p = out[i];
        p.bin = k;
        p.fracBin = fracBin;
        p.freqHz = (float) (fracBin * binWidth);
        p.levelDb = pickValue[(size_t) i];
        p.widthBins = width;
        // Centre over width, both in bins: the same ratio as centre frequency over bandwidth.
        p.q = fracBin / width;
        // A peak is reported as protected while either hold covers its bin.
        p.isProtected = harmonicHoldCount[(size_t) k] > 0 || stabilityHoldCount[(size_t) k] > 0;
    }
    return count;
}

} // namespace reso
