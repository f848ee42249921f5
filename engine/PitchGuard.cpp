/*
 * Follows harmonic series at a low sample rate to decide which spectral peaks to protect. Input
 * passes through power-of-two half-band decimation stages into a ring of decimated samples. At the
 * end of every hop, once a whole frame is held, an analysis falls due; it runs in parts, one per
 * advanceAnalysis call. Part 0 windows and transforms the frame. Part 1 updates the fast and slow
 * dB spectra and their excess over a ring baseline. Parts 2 and 3 search candidate fundamentals in
 * two halves, setting per-bin hold counters; part 3 then also lists the loudest peaks, each marked
 * protected when a hold lies nearby. The pending flag and the low-protect snapshot carry an
 * analysis across calls.
 */
#include "PitchGuard.h"

#include "FastMath.h"
#include "Harmonics.h"
#include "Scan.h"
#include "Sums.h"
#include "VectorClones.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace reso
{

namespace
{
constexpr double pi = 3.14159265358979323846;
// Limits: a decimation factor of at most 256, an FFT length from 16 to 2^20, and at most 160 bins
// walked on each side of a peak when measuring its width.
constexpr int maxDecimation = 256;
constexpr int minFftLength = 16;
constexpr int maxFftLength = 1 << 20;
constexpr int walkLimitBins = 160;

// Converts a whole-numbered double to int, clamped to [lo, hi]; NaN gives lo.
int clampToInt (double value, int lo, int hi) noexcept
{
    if (! (value >= (double) lo))
        return lo;
    if (value >= (double) hi)
        return hi;
    return (int) value;
}

// Per-analysis smoothing coefficient, 1 - exp (-period / time). Example: a 10 ms period with a 100
// ms time gives ≈ 0.095. A time that is zero, negative or NaN gives 1, which means no smoothing.
float smoothingCoefficient (double periodSeconds, float timeMs) noexcept
{
    if (! (timeMs > 0.0f))
        return 1.0f;
    return (float) (1.0 - std::exp (-1000.0 * periodSeconds / (double) timeMs));
}
} // namespace

void PitchGuard::prepare (double sampleRate, const EngineConfig& config)
{
    cfg = config;
    isEnabled = cfg.pitchGuardOn != 0 && cfg.fftSize >= cfg.pitchGuardMinFft && sampleRate > 0.0;

    // The geometry is reset first, so a disabled guard has an empty first..last range (0..-1) and
    // zero counts.
    decimationFactor = 1;
    rate = 0.0;
    numStages = 0;
    length = hopSize = spectrumBins = maxBin = lowBandTop = 0;
    first = 0;
    last = -1;
    pw = 0.0;
    holdFrameCount = 1;
    numPeaks = 0;
    analysisCount = 0;

    if (! isEnabled)
    {
        stageLines.clear();
        hann.clear();
        history.clear();
        frame.clear();
        re.clear();
        im.clear();
        outerLo.clear();
        outerHi.clear();
        innerLo.clear();
        innerHi.clear();
        fast.clear();
        slow.clear();
        excess.clear();
        tracked.clear();
        effective.clear();
        prefixFast.clear();
        prefixSlow.clear();
        slot.clear();
        holdCounters.clear();
        peakCandidates.clear();
        peakList.clear();
        return;
    }

    // decimation: the decimated Nyquist frequency is the first power-of-two division below 3 x pitchHighHz
    const double aliasLimit = 3.0 * (double) cfg.pitchHighHz;
    // Example: 48 kHz with pitchHighHz 1000 gives an alias limit of 3000. The factors 2, 4 and 8
    // leave a Nyquist of 12000, 6000 and 3000, none below the limit; 16 gives 1500. So the factor
    // is 16, the rate 3000 Hz, and there are 4 stages.
    if (! (sampleRate / 2.0 < aliasLimit))
    {
        decimationFactor = 2;
        while (decimationFactor < maxDecimation && ! (sampleRate / (2.0 * decimationFactor) < aliasLimit))
            decimationFactor *= 2;
    }
    rate = sampleRate / decimationFactor;
    for (int d = decimationFactor; d > 1; d /= 2)
        ++numStages;
    // Each stage has its own line of lineLength floats.
    stageLines.assign ((size_t) numStages * lineLength, 0.0f);

    // last stage: 31-tap Blackman-windowed half-band sinc, normalised to unity gain at DC
    double tapSum = 0.0;
    // Only odd offsets j = 2n + 1 get taps; the even ones of a half-band filter are zero apart
    // from the centre. norm is the DC gain, the 0.5 centre plus both sides, and dividing by it
    // makes that gain 1.
    double taps[longHalfLength / 2 + 1] = {};
    for (int n = 0; n <= longHalfLength / 2; ++n)
    {
        const double j = 2.0 * n + 1.0;
        const double window = 0.42 + 0.5 * std::cos (j * pi / 16.0) + 0.08 * std::cos (2.0 * j * pi / 16.0);
        taps[n] = std::sin (j * pi / 2.0) / (j * pi) * window;
        tapSum += taps[n];
    }
    const double norm = 0.5 + 2.0 * tapSum;
    longCentre = (float) (0.5 / norm);
    for (int n = 0; n <= longHalfLength / 2; ++n)
        longTaps[(size_t) n] = (float) (taps[n] / norm);

    // long FFT geometry
    const double neededLength = (double) cfg.pitchWindowMs * 0.001 * rate;
    length = minFftLength;
    while (length < maxFftLength && ! (neededLength <= length * std::sqrt (2.0)))
        length *= 2;
    hopSize = std::max (1, length / std::max (cfg.pitchOverlap, 1));
    spectrumBins = length / 2 + 1;
    pw = rate / length;
    // Continuing the example: 0.4 × 3000 / 11.72 gives bin 102, within the cap of spectrumBins - 2
    // = 127. first stays at least 3 and last at most maxBin - 2, which leaves room for the
    // neighbour bins read around a peak.
    maxBin = std::min (clampToInt (std::floor (0.4 * rate / pw), 0, spectrumBins), spectrumBins - 2);
    first = std::max (3, clampToInt (std::ceil ((double) cfg.pitchLowHz / pw), 0, spectrumBins));
    last = std::min (clampToInt (std::floor ((double) cfg.pitchHighHz / pw), -1, spectrumBins), maxBin - 2);
    lowBandTop = clampToInt (std::floor ((double) cfg.pitchLowBandTopHz / pw), -1, spectrumBins);

    // Periodic Hann window: the cosine divides by length, not length - 1.
    hann.resize ((size_t) length);
    for (int i = 0; i < length; ++i)
        hann[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / length));

    // The ring holds two frames and its size is a power of two, so the mask wraps indices, and a
    // pending frame stays intact while up to another frame's worth of samples arrives.
    history.assign ((size_t) length * 2, 0.0f);
    historyMask = length * 2 - 1;
    frame.assign ((size_t) length, 0.0f);
    re.assign ((size_t) spectrumBins, 0.0f);
    im.assign ((size_t) spectrumBins, 0.0f);
    fft.prepare (length);

    // ring baseline windows
    const double outerRatio = std::pow (2.0, (double) cfg.pitchOuterOctaves) - 1.0;
    const double innerRatio = std::pow (2.0, (double) cfg.pitchInnerOctaves) - 1.0;
    outerLo.assign ((size_t) maxBin + 1, 0);
    outerHi.assign ((size_t) maxBin + 1, 0);
    innerLo.assign ((size_t) maxBin + 1, 0);
    innerHi.assign ((size_t) maxBin + 1, 0);
    for (int i = 0; i <= maxBin; ++i)
    {
        const int outerHalf =
            clampToInt (std::ceil (std::max (pw * i * outerRatio, (double) cfg.pitchOuterMinHz) / pw), 0, spectrumBins);
        const int innerHalf =
            clampToInt (std::ceil (std::max (pw * i * innerRatio, (double) cfg.pitchInnerMinHz) / pw), 0, spectrumBins);
        outerLo[(size_t) i] = std::max (1, i - outerHalf);
        outerHi[(size_t) i] = std::min (i + outerHalf, maxBin);
        innerLo[(size_t) i] = std::max (1, i - innerHalf);
        innerHi[(size_t) i] = std::min (i + innerHalf, maxBin);
    }

    // the spectra are read by the ring windows of first .. last, and by the parabola next to a peak
    spectraTop = std::min (maxBin, last + 1);
    for (int i = first; i <= last; ++i)
        spectraTop = std::max (spectraTop, outerHi[(size_t) i]);

    // Seconds per hop. The rise and fall steps are dB per analysis, and the hold is a count of
    // analyses of at least 1. Example: 200 ms at 3000 Hz with a hop of 64 gives round (9.375) = 9.
    const double period = hopSize / rate;
    fastCoefficient = smoothingCoefficient (period, cfg.pitchFastMs);
    slowCoefficient = smoothingCoefficient (period, cfg.pitchSlowMs);
    riseStep = (float) (cfg.pitchRiseDbPerS * period);
    fallStep = (float) (cfg.excessFallDbPerS * period);
    holdFrameCount = std::max (1, clampToInt (std::round (cfg.pitchHoldMs * 0.001 * rate / hopSize), 0, INT_MAX));

    fast.assign ((size_t) spectrumBins, 0.0f);
    slow.assign ((size_t) spectrumBins, 0.0f);
    excess.assign ((size_t) spectrumBins, 0.0f);
    tracked.assign ((size_t) spectrumBins, 0.0f);
    effective.assign ((size_t) spectrumBins, 0.0f);
    prefixFast.assign ((size_t) spectrumBins + 1, 0.0);
    prefixSlow.assign ((size_t) spectrumBins + 1, 0.0);
    // slot has maxHarmonic + 1 entries, one per harmonic number; index 0 stays unused.
    slot.assign ((size_t) std::max (cfg.maxHarmonic, 0) + 1, -1);
    holdCounters.assign ((size_t) spectrumBins, 0);
    peakCandidates.assign ((size_t) std::max (cfg.pitchMaxPeaks, 0), PeakCandidate{});
    peakList.assign ((size_t) std::max (cfg.pitchMaxPeaks, 0), PitchPeak{});

    reset();
}

void PitchGuard::reset() noexcept
{
    std::fill (stageLines.begin(), stageLines.end(), 0.0f);
    // Writing starts stageHistory samples into each line, so the filters first read zeros as their
    // history.
    stageWrite.fill (stageHistory);
    stagePhase.fill (false);
    std::fill (history.begin(), history.end(), 0.0f);
    historyWrite = decimatedCount = hopCounter = 0;
    pending = false;
    std::fill (fast.begin(), fast.end(), 0.0f);
    std::fill (slow.begin(), slow.end(), 0.0f);
    std::fill (excess.begin(), excess.end(), 0.0f);
    std::fill (tracked.begin(), tracked.end(), 0.0f);
    std::fill (effective.begin(), effective.end(), 0.0f);
    std::fill (holdCounters.begin(), holdCounters.end(), 0);
    std::fill (peakList.begin(), peakList.end(), PitchPeak{});
    used.fill (0);
    candidateCount = 0;
    numPeaks = 0;
    analysisCount = 0;
}

// Any unfinished analysis is completed before the sample goes in, and an analysis made due by this
// sample is completed before returning. So true means a whole analysis ran in this call.
bool PitchGuard::push (float sample) noexcept
{
    if (! isEnabled)
        return false;
    finishAnalysis();
    pushBlock (&sample, 1);
    if (! pending)
        return false;
    finishAnalysis();
    return true;
}

// When count new samples would pass the line's end, the newest stageHistory samples move to the
// front and writing resumes after them. The filter thus always finds its history directly before
// the new samples.
float* PitchGuard::stageInput (int s, int count) noexcept
{
    float* line = stageLines.data() + (size_t) s * lineLength;
    int& write = stageWrite[(size_t) s];
    if (write + count > lineLength)
    {
        std::copy (line + write - stageHistory, line + write, line);
        write = stageHistory;
    }
    return line + write;
}

RESO_VECTOR_CLONES void PitchGuard::pushBlock (const float* samples, int count) noexcept
{
    if (! isEnabled)
        return;

    for (int done = 0; done < count; done += blockSize)
    {
        // Work goes in chunks of at most blockSize input samples per pass through the stages.
        int available = std::min (blockSize, count - done);
        if (numStages == 0)
        {
            takeDecimated (samples + done, available);
            continue;
        }

        // each half-band stage keeps every second sample it is given (the first one it is given, then every
        // other); its filter reads the stage's line, where the samples given before lie just before the new ones
        std::copy (samples + done, samples + done + available, stageInput (0, available));
        for (int s = 0; s < numStages; ++s)
        {
            // Example: 5 samples at phase false give firstKept 0 and (5 + 1) / 2 = 3 outputs, at
            // offsets 0, 2 and 4. 5 is odd, so the phase flips, and the next block keeps offsets
            // 1, 3 and so on: 4 samples then give 2 outputs.
            const int firstKept = stagePhase[(size_t) s] ? 1 : 0;
            const int produced = (available - firstKept + 1) / 2;
            const bool lastStage = s == numStages - 1;
            const float* x = stageLines.data() + (size_t) s * lineLength + stageWrite[(size_t) s]; // the first new one
            float* out = lastStage ? stageOutput.data() : stageInput (s + 1, produced);

            if (lastStage)
            {
                // the long filter, the last stage's
                const float centre = longCentre;
                for (int j = 0; j < produced; ++j)
                {
                    // The centre sits longHalfLength samples back, so the taps on both sides lie
                    // in the line's history or in this block. The filter is symmetric, so each
                    // pair of odd offsets shares one multiply.
                    const float* c = x + firstKept + 2 * j - longHalfLength; // the filter's centre
                    float y = c[0] * centre;
                    for (int n = 0; n <= longHalfLength / 2; ++n)
                        y += (c[-(2 * n + 1)] + c[2 * n + 1]) * longTaps[(size_t) n];
                    out[j] = y;
                }
            }
            else
            {
                for (int j = 0; j < produced; ++j)
                {
                    const float* c = x + firstKept + 2 * j - shortHalfLength;
                    // The binomial taps 1, 4, 6, 4, 1 over 16 sum to 1, which gives unity gain at
                    // DC.
                    out[j] = (c[-2] + c[2]) * (1.0f / 16.0f) + (c[-1] + c[1]) * 0.25f + c[0] * 0.375f;
                }
            }

            stageWrite[(size_t) s] += available;
            // The phase toggles when an odd number of samples was consumed (an exclusive or).
            stagePhase[(size_t) s] = stagePhase[(size_t) s] != ((available & 1) != 0);
            available = produced;
        }
        takeDecimated (stageOutput.data(), available);
    }
}

void PitchGuard::takeDecimated (const float* samples, int count) noexcept
{
    // hop by hop: the samples up to the end of the current hop go into the history ring, and an analysis falls
    // due at that end once the history holds a whole frame
    for (int taken = 0; taken < count;)
    {
        const int step = std::min (count - taken, hopSize - hopCounter);
        // The lambda copies each run to its ring position, so a write that passes the ring's end
        // continues at its start.
        forEachRun (historyWrite, step, historyMask + 1,
            [&] (int from, int runLength, int offset)
            { std::copy (samples + taken + offset, samples + taken + offset + runLength, history.data() + from); });
        historyWrite = (historyWrite + step) & historyMask;
        // The count saturates at length; it only needs to tell when the first whole frame is in.
        decimatedCount = std::min (length, decimatedCount + step);
        hopCounter += step;
        taken += step;
        if (hopCounter < hopSize)
            continue;
        hopCounter = 0;
        if (decimatedCount >= length)
        {
            // An earlier analysis is completed before the pending fields are overwritten. The
            // frame's end position and the low-protect setting in force at this hop are kept for
            // the new analysis's parts.
            finishAnalysis(); // an earlier one not yet run goes first
            pending = true;
            pendingPart = 0;
            pendingFrameEnd = historyWrite;
            pendingLowProtectOff = lowProtectOff;
        }
    }
}

void PitchGuard::advanceAnalysis() noexcept
{
    if (! pending)
        return;
    // The part runs with the low-protect setting captured at its hop; the current setting is
    // restored afterwards.
    const bool lowProtectNow = lowProtectOff;
    lowProtectOff = pendingLowProtectOff;
    analysePart (pendingPart++);
    lowProtectOff = lowProtectNow;
    pending = pendingPart < analysisParts;
}

void PitchGuard::finishAnalysis() noexcept
{
    while (pending)
        advanceAnalysis();
}

// Age 0 is the newest sample. A negative age, an age beyond the ring, or a disabled guard gives 0.
// Example: with historyWrite 5, age 0 reads index 4.
float PitchGuard::decimatedSample (int age) const noexcept
{
    if (! isEnabled || age < 0 || age > historyMask)
        return 0.0f;
    return history[(size_t) ((historyWrite + historyMask - age) & historyMask)];
}

RESO_VECTOR_CLONES void PitchGuard::analysePart (int part) noexcept
{
    if (part == 0)
    {
        // the windowed frame and its transform
        const float* h = history.data();
        const float* w = hann.data();
        float* x = frame.data();
        // the frame's oldest sample first, from where it starts in the history ring to the ring's end, then on
        const int start = (pendingFrameEnd + length) & historyMask;
        const int toRingEnd = std::min (length, historyMask + 1 - start);
        for (int j = 0; j < toRingEnd; ++j)
            x[j] = h[start + j] * w[j];
        for (int j = toRingEnd; j < length; ++j)
            x[j] = h[j - toRingEnd] * w[j];
        fft.forward (frame.data(), re.data(), im.data());
        return;
    }

    if (part == 1)
    {
        analyseSpectra();
        analyseExcess();
    }
    else if (part == 2)
        trackHarmonics (true);
    else
    {
        trackHarmonics (false);
        findPeaks();
    }
}

// Levels in dB (in double: 10 log10 = ln * 10 / ln 10), and the fast and slow spectra.
RESO_VECTOR_CLONES void PitchGuard::analyseSpectra() noexcept
{
    const bool firstAnalysis = analysisCount == 0;
    // catchUp = 1 / (n + 1) makes the first analyses a running mean: the second gets weight 0.5
    // and the third 1/3, until the configured coefficient is larger.
    const float catchUp = 1.0f / (float) ((double) analysisCount + 1.0);
    const float fastStep = std::max (catchUp, fastCoefficient);
    const float slowStep = std::max (catchUp, slowCoefficient);
    const float* r = re.data();
    const float* m = im.data();
    float* F = fast.data();
    float* S = slow.data();
    // bins above the ring windows of the analysed range are never read: their spectra are left alone
    const int top = spectraTop;
    double* power = prefixFast.data(); // free until its running sums are made below
    // The 1e-20 floor keeps the logarithm finite (-200 dB) for silent bins. 4.3429… is 10 / ln 10.
    for (int i = 0; i <= top; ++i)
        power[i] = (double) r[i] * r[i] + (double) m[i] * m[i] + 1e-20;
    if (firstAnalysis)
    {
        for (int i = 0; i <= top; ++i)
            F[i] = S[i] = (float) (fastmath::lnPrecise (power[i]) * 4.3429448190325182);
    }
    else
    {
        for (int i = 0; i <= top; ++i)
        {
            const float w = (float) (fastmath::lnPrecise (power[i]) * 4.3429448190325182);
            F[i] += (w - F[i]) * fastStep;
            S[i] += (w - S[i]) * slowStep;
        }
    }
    if (analysisCount < INT_MAX)
        ++analysisCount;
}

// The excess of the fast and slow spectra over their ring baselines, and its tracking.
RESO_VECTOR_CLONES void PitchGuard::analyseExcess() noexcept
{
    const float* F = fast.data();
    const float* S = slow.data();
    // The window sums below read PF[hi + 1] - PF[lo] for bins lo..hi.
    prefixSums (F, spectraTop + 1, prefixFast.data());
    prefixSums (S, spectraTop + 1, prefixSlow.data());

    const double* PF = prefixFast.data();
    const double* PS = prefixSlow.data();
    float* E = excess.data();
    // every window sum worked out, then kept where the ring is wide enough: no branch, and gathers where
    // the processor has them
    const int* outerFrom = outerLo.data();
    const int* outerTo = outerHi.data();
    const int* innerFrom = innerLo.data();
    const int* innerTo = innerHi.data();
    const double* inverse = reciprocalTable();
    const float slowMargin = cfg.pitchSlowMarginDb, lowBoost = cfg.pitchLowBoostDb;
    const int boostTop = lowBandTop;
    // The table path indexes inverse by ringBins, which cannot exceed maxBin. It computes the mean
    // for narrow rings too, then drops it.
    if (maxBin < reciprocalLimit)
        for (int i = first; i <= last; ++i)
        {
            using namespace fastmath;
            const int ol = outerFrom[i], oh = outerTo[i], il = innerFrom[i], ih = innerTo[i];
            // Ring size is the outer count minus the inner count. Example: outer 1..80 and inner
            // 30..50 give 79 - 20 = 59 bins. Fewer than 8 give zero excess.
            const int ringBins = (oh - ol) - (ih - il);
            const double fastRing = PF[oh + 1] - PF[ol] - (PF[ih + 1] - PF[il]);
            const double slowRing = PS[oh + 1] - PS[ol] - (PS[ih + 1] - PS[il]);
            const double scale = inverse[ringBins];
            const float fastOver = F[i] - (float) (fastRing * scale), slowOver = S[i] - (float) (slowRing * scale);
            const float fe = ringBins >= 8 ? fastOver : 0.0f, se = ringBins >= 8 ? slowOver : 0.0f;
            // The bin must stand out in both spectra: e = min (fast + margin, slow). Up to
            // boostTop the fast excess less lowBoost can raise it. Example: fe 10, se 4, margin 3
            // gives e 4; with lowBoost 2 the boosted value is max (8, 4) = 8.
            const float e = minOf (fe + slowMargin, se);
            const float boosted = maxOf (fe - lowBoost, e);
            E[i] = i <= boostTop ? boosted : e;
        }
    else
        for (int i = first; i <= last; ++i)
        {
            const int ol = outerLo[(size_t) i], oh = outerHi[(size_t) i];
            const int il = innerLo[(size_t) i], ih = innerHi[(size_t) i];
            const int ringBins = (oh - ol) - (ih - il);
            float fe = 0.0f, se = 0.0f;
            if (ringBins >= 8)
            {
                const double fastRing = PF[oh + 1] - PF[ol] - (PF[ih + 1] - PF[il]);
                const double slowRing = PS[oh + 1] - PS[ol] - (PS[ih + 1] - PS[il]);
                const double scale = reciprocal (ringBins);
                fe = F[i] - (float) (fastRing * scale);
                se = S[i] - (float) (slowRing * scale);
            }
            float e = std::min (fe + slowMargin, se);
            if (i <= boostTop)
                e = std::max (fe - lowBoost, e);
            E[i] = e;
        }

    using namespace fastmath;
    float* T = tracked.data();
    float* R = effective.data();
    const float rise = riseStep, fall = fallStep;
    for (int i = first; i <= last; ++i)
    {
        const float e = E[i];
        float t = T[i];
        // Tracking rises by at most riseStep and falls by at most fallStep per analysis and is
        // clamped to 0..60 dB. The effective level never exceeds the current excess. Example: t 0,
        // e 20, rise 5 gives 5.
        t = e > t ? minOf (t + rise, e) : maxOf (t - fall, e);
        T[i] = clampTo (t, 0.0f, 60.0f);
        R[i] = minOf (T[i], e);
    }
}

RESO_VECTOR_CLONES HarmonicMatch PitchGuard::countHarmonics (double f0) noexcept
{
    // The absolute tolerance is pitchToleranceBins bin widths in Hz.
    return matchHarmonics (candidates.data(), candidateHz.data(), candidateCount, f0, (int) slot.size() - 1,
        cfg.pitchToleranceRel, (double) cfg.pitchToleranceBins * pw, harmonicOf.data(), slot.data());
}

// In two halves: the first collects the candidates, runs the sub-bass pass and the main pass for the first half
// of the candidates, the second runs the main pass for the rest (a series found only ever sets holds, so the
// order does not matter).
void PitchGuard::trackHarmonics (bool firstHalf) noexcept
{
    const int topHarmonic = (int) slot.size() - 1;
    const bool restricted = lowProtectOff && cfg.subBassLimitHz > 0.0f;
    if (! firstHalf)
    {
        if (cfg.pitchHarmonicsOn != 0 && candidateCount >= cfg.pitchMinCount)
            mainHarmonicPass ((candidateCount + 1) / 2, candidateCount, restricted);
        return;
    }

    // Holds count down once per analysis, only in the first half.
    for (auto& hold : holdCounters)
        hold -= hold > 0 ? 1 : 0;
    candidateCount = 0;
    if (cfg.pitchHarmonicsOn == 0)
        return;

    const float* E = excess.data();
    const float minDb = cfg.pitchCandidateMinDb;
    weakest.forget();
    // The candidates are local maxima of the excess at or above minDb. Each frequency is refined
    // by a parabola on the slow spectrum. Once the list is full, a louder maximum replaces the
    // weakest entry, and forget runs after each replacement.
    forEachLocalMaximum (
        E, first + 1, last - 1, [E, minDb] (int i) { return E[i] >= minDb; },
        [&] (int i)
        {
            const float e = E[i];
            const Candidate candidate{ i, (float) ((i + parabolaOffset (slow.data(), i)) * pw), e };
            if (candidateCount < maxCandidates)
            {
                candidates[(size_t) candidateCount++] = candidate;
                return;
            }
            const int smallest =
                weakest.find (maxCandidates, [this] (int k) { return candidates[(size_t) k].levelDb; });
            if (e > candidates[(size_t) smallest].levelDb)
            {
                candidates[(size_t) smallest] = candidate;
                weakest.forget();
            }
        });
    // Below pitchMinCount candidates no series can qualify. The second half checks this again.
    if (candidateCount < cfg.pitchMinCount)
        return;
    for (int i = 0; i < candidateCount; ++i)
        candidateHz[(size_t) i] = candidates[(size_t) i].freqHz;

    // sub-bass pass: series below subBassLimitHz consume their partials when low protect is off
    if (restricted)
    {
        // A series found here, with f0 from minimum fundamental to below subBassLimitHz, marks its
        // partial candidates as used. The restricted main pass then needs at least one unused
        // partial in a series.
        used.fill (0);
        for (int c = 0; c < candidateCount; ++c)
            for (int divisor = 1; divisor <= 3; ++divisor)
            {
                const double f0 = (double) candidates[(size_t) c].freqHz / divisor;
                if (! (f0 >= cfg.pitchMinFundamentalHz && f0 < cfg.subBassLimitHz))
                    continue;
                const HarmonicMatch m = countHarmonics (f0);
                if (m.matched < cfg.pitchMinCount || ! denseEnough (m, cfg.harmonicDensity))
                    continue;
                for (int h = 1; h <= topHarmonic; ++h)
                    if (slot[(size_t) h] >= 0)
                        used[(size_t) slot[(size_t) h]] = 1;
            }
    }

    // The first half takes candidates 0 .. (count + 1) / 2 - 1. With 7 candidates that is 0..3,
    // and the second half takes 4..6.
    mainHarmonicPass (0, (candidateCount + 1) / 2, restricted);
}

// The main pass over the fundamentals of candidates from .. to - 1 (each candidate's frequency divided by 1 to 3):
// every series found holds the bins of its partials.
void PitchGuard::mainHarmonicPass (int from, int to, bool restricted) noexcept
{
    const int topHarmonic = (int) slot.size() - 1;
    for (int c = from; c < to; ++c)
        for (int divisor = 1; divisor <= 3; ++divisor)
        {
            const double f0 = (double) candidates[(size_t) c].freqHz / divisor;
            if (! (f0 >= cfg.pitchMinFundamentalHz) || (restricted && f0 < cfg.subBassLimitHz))
                continue;
            const HarmonicMatch m = countHarmonics (f0);
            if (m.matched < cfg.pitchMinCount)
                continue;
            // Series with at least harmonicDenseCount matched harmonics skip the density test.
            if (m.matched < cfg.harmonicDenseCount && ! denseEnough (m, cfg.harmonicDensity))
                continue;
            if (restricted)
            {
                bool fresh = false;
                for (int h = 1; h <= topHarmonic && ! fresh; ++h)
                    fresh = slot[(size_t) h] >= 0 && used[(size_t) slot[(size_t) h]] == 0;
                if (! fresh)
                    continue;
            }

            for (int h = 1; h <= topHarmonic; ++h)
            {
                if (slot[(size_t) h] < 0)
                    continue;
                const int b = candidates[(size_t) slot[(size_t) h]].bin;
                // Each matched partial holds its bin and two bins on each side, clipped to the
                // spectrum.
                for (int k = std::max (0, b - 2); k <= std::min (b + 2, spectrumBins - 1); ++k)
                    holdCounters[(size_t) k] = holdFrameCount;
            }
        }
}

float PitchGuard::meanExcess5 (int k) const noexcept
{
    const float* e = excess.data();
    // Indices outside first..last read the edge value.
    const auto at = [e, this] (int j) { return e[j < first ? first : (j > last ? last : j)]; };
    float sum = 0.0f;
    for (int j = k - 2; j <= k + 2; ++j)
        sum += at (j);
    return sum * 0.2f;
}

RESO_VECTOR_CLONES void PitchGuard::findPeaks() noexcept
{
    numPeaks = 0;
    if (analysisCount < cfg.pitchWarmupFrames)
        return;

    const int capacity = (int) peakCandidates.size();
    if (capacity == 0)
        return;

    // Peaks are local maxima of the excess, kept when their effective level is above thresholdDb -
    // 6. The list is capped at pitchMaxPeaks, and the weakest entry is replaced by a louder
    // maximum as in the candidate search.
    const float minLevel = cfg.thresholdDb - 6.0f;
    const float* level = effective.data();
    int kept = 0;
    weakest.forget();
    forEachLocalMaximum (
        excess.data(), first + 1, last - 1, [level, minLevel] (int i) { return level[i] > minLevel; },
        [&] (int i)
        {
            if (kept < capacity)
            {
                peakCandidates[(size_t) kept++] = { i, level[i] };
                return;
            }
            const int smallest = weakest.find (capacity, [this] (int k) { return peakCandidates[(size_t) k].levelDb; });
            if (level[i] > peakCandidates[(size_t) smallest].levelDb)
            {
                peakCandidates[(size_t) smallest] = { i, level[i] };
                weakest.forget();
            }
        });

    // the 5-bin mean of the excess, for the width walks (in the frame buffer, free after the transform)
    float* mean5 = frame.data();
    const float* e = excess.data();
    // The inner range holds the bins whose five neighbours all lie within first..last. Example:
    // first 3 and last 5 give innerFrom 5 and innerTo 4, so bins 3..4 and 5 take the clamped path
    // and the inner loop is empty.
    const int innerFrom = std::min (first + 2, last + 1), innerTo = std::max (last - 2, innerFrom - 1);
    for (int k = first; k < innerFrom; ++k)
        mean5[k] = meanExcess5 (k);
    for (int k = innerFrom; k <= innerTo; ++k) // no window reaches past first or last here
        mean5[k] = ((((e[k - 2] + e[k - 1]) + e[k]) + e[k + 1]) + e[k + 2]) * 0.2f;
    for (int k = innerTo + 1; k <= last; ++k)
        mean5[k] = meanExcess5 (k);

    const int protectHalf = clampToInt (std::ceil ((double) cfg.pitchProtectHz / pw), -1, spectrumBins);
    for (int n = 0; n < kept; ++n)
    {
        const int i = peakCandidates[(size_t) n].bin;
        const double freqHz = (i + parabolaOffset (slow.data(), i)) * pw;

        // width: 3 dB walk on the 5-bin mean of the excess
        const float limit = mean5[i] - 3.0f;
        int left = i, right = i;
        for (int l = i - 1; l >= std::max (first, i - walkLimitBins); --l)
        {
            left = l;
            if (mean5[l] < limit)
                break;
        }
        for (int r = i + 1; r <= std::min (i + walkLimitBins, last); ++r)
        {
            right = r;
            if (mean5[r] < limit)
                break;
        }

        bool isProtected = false;
        if (cfg.pitchHarmonicsOn != 0)
        {
            // A peak is protected when any hold lies within pitchProtectHz of its rounded bin.
            const int centre = clampToInt (std::round (freqHz / pw), 0, spectrumBins);
            const int from = std::max (1, centre - protectHalf);
            const int to = std::min (centre + protectHalf, spectrumBins - 1);
            for (int k = from; k <= to && ! isProtected; ++k)
                isProtected = holdCounters[(size_t) k] > 0;
        }

        peakList[(size_t) n] = { (float) freqHz, peakCandidates[(size_t) n].levelDb,
            (float) (std::max (right - left, 1) * pw), isProtected };
    }
    numPeaks = kept;
}

bool PitchGuard::holdNear (float freqHz, float toleranceHz) const noexcept
{
    if (! isEnabled || cfg.pitchHarmonicsOn == 0)
        return false;

    // Example: 440 Hz with pw 11.72 gives bin 37.5, rounded to 38. A tolerance of 20 Hz reaches 2
    // bins, so bins 36..40 are checked, clipped to 1..spectrumBins - 1.
    const double centre = std::round ((double) freqHz / pw);
    const double reach = std::ceil ((double) toleranceHz / pw);
    const double from = std::max (1.0, centre - reach);
    const double to = std::min (centre + reach, (double) (spectrumBins - 1));
    if (! (from <= to))
        return false;

    for (int k = (int) from; k <= (int) to; ++k)
        if (holdCounters[(size_t) k] > 0)
            return true;
    return false;
}

} // namespace reso
