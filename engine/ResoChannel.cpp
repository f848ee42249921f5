#include "ResoChannel.h"

#include "FastMath.h"
#include "Scan.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>

namespace reso
{

namespace
{
constexpr double pi = 3.14159265358979323846;

inline float sanitise (float x) noexcept { return std::abs (x) < 1.0e9f ? x : 0.0f; } // NaN fails the test too

// Sum of squares in double, four running sums (the loop is not one long chain of dependent additions).
inline double sumOfSquares (const float* x, int count) noexcept
{
    double s[4] = {};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (int j = 0; j < 4; ++j)
            s[j] += (double) x[i + j] * x[i + j];
    for (; i < count; ++i)
        s[0] += (double) x[i] * x[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// Mix and delta blended into one output sample.
inline float blend (float dry, float wet, float mixGain, float deltaGain) noexcept
{
    const float removed = dry - wet;
    if (deltaGain == 1.0f)
        return removed;
    const float mixed = mixGain == 1.0f ? wet : (mixGain == 0.0f ? dry : dry + (wet - dry) * mixGain);
    return deltaGain > 0.0f ? mixed + (removed - mixed) * deltaGain : mixed;
}

// One-pole step that always arrives: it snaps within 1e-5 of the target, and also once a step no longer
// moves the value (in single precision a slow step stalls short of 1e-5 near unity).
inline void stepTowards (float& gain, float target, float coefficient) noexcept
{
    if (gain != target)
    {
        const float next = gain + (target - gain) * coefficient;
        gain = (next == gain || std::abs (target - next) < 1.0e-5f) ? target : next;
    }
}
} // namespace

void ResoChannel::prepare (double newSampleRate, const EngineConfig& newConfig)
{
    config = newConfig;
    sampleRate = newSampleRate;
    n = config.fftSize;
    hop = n / std::max (1, config.overlap);
    bins = n / 2 + 1;
    analysisDecimation = std::max (1, config.analysisDecimation);
    fft.prepare (n);

    const int period = analysisDecimation * hop;
    detector.prepare (n, sampleRate, config, period);
    bandGain.prepare (n, sampleRate, config, period);
    notchMask.prepare (n, sampleRate, config, period);
    pitchGuard.prepare (sampleRate, config);
    sensitivity.prepare (n, sampleRate);
    firstBin = detector.firstBin();
    lastBin = detector.lastBin();
    levelGateOn = config.levelGateRangeDb > 0.0f && bandGain.enabled();
    harmonicityCoefficient =
        (float) (1.0 - std::exp (-period * 1000.0 / (std::max (config.harmonicitySmoothingMs, 1.0f) * sampleRate)));

    window.assign ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
        window[(size_t) i] = (float) std::sqrt ((1.0 - std::cos (2.0 * pi * i / n)) / 2.0);

    double overlapSum = 0.0, windowSum = 0.0;
    for (int k = 0; k < std::max (1, config.overlap); ++k)
    {
        const double w = window[(size_t) ((k * hop) % n)];
        overlapSum += w * w;
    }
    for (float w : window)
        windowSum += w;
    overlapNorm = (float) (1.0 / overlapSum);
    referenceDb = (float) (20.0 * std::log10 (0.5 * windowSum));

    outputCoefficient = (float) (1.0 - std::exp (-1000.0 / (std::max (config.outputSmoothingMs, 0.1f) * sampleRate)));

    inputRing.assign ((size_t) n, 0.0f);
    overlapAdd.assign ((size_t) (2 * n), 0.0f);
    frame.assign ((size_t) n, 0.0f);
    re.assign ((size_t) bins, 0.0f);
    im.assign ((size_t) bins, 0.0f);
    levelDb.assign ((size_t) bins, 0.0f);
    binPower.assign ((size_t) bins, 0.0f);
    for (auto* scratch : { &dryScratch, &wetScratch, &sideScratch })
        scratch->assign ((size_t) std::max (hop, 1), 0.0f);
    gainLinear.assign ((size_t) bins, 1.0f);
    hopEnergy.assign ((size_t) std::max (1, config.overlap), 0.0);
    peaks.assign ((size_t) std::max (config.maxPeaks, 0), PeakRecord {});
    protectedBandGains.assign ((size_t) bins, 0.0f);
    peakAmounts.assign ((size_t) bins, 0.0f);
    focusWeight.assign ((size_t) bins, 1.0f);
    weightedCurve.assign ((size_t) bins, 0.0f);
    focusActive = false;
    cachedFocusLow = cachedFocusHigh = -1.0f;
    analysisOff = false;
    inputLevelDb = -200.0f;

    reset();
}

void ResoChannel::reset() noexcept
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (overlapAdd.begin(), overlapAdd.end(), 0.0f);
    std::fill (hopEnergy.begin(), hopEnergy.end(), 0.0);
    gainLinearStale = true;
    detector.reset();
    pitchGuard.reset();
    bandGain.reset();
    notchMask.reset();
    writeCounter = frameCounter = 0;
    sinceHop = ringPosition = 0;
    peakCount = 0;
    smoothedHarmonicity = 0.0f;
    protectBlend = 1.0f;
    snapOutputGains = true;
    lastApplied = notchMask.curve();
}

void ResoChannel::resetInStepWith (const ResoChannel& other) noexcept
{
    reset();
    writeCounter = other.writeCounter;
    frameCounter = other.frameCounter;
    sinceHop = other.sinceHop;
    ringPosition = other.ringPosition;
}

void ResoChannel::attachPublisher (FramePublisher newPublisher, PublishContext* context) noexcept
{
    publisher = newPublisher;
    publishContext = newPublisher != nullptr ? context : nullptr;
}

void ResoChannel::processSamples (const float* input, float* output, int count, const float* sideChain) noexcept
{
    // pieces of at most one hop, the size of the scratch buffers (a caller that keeps to hop boundaries
    // never hands in more)
    const int most = (int) dryScratch.size();
    for (int done = 0; done < count; done += most)
        processPiece (input + done, output + done, std::min (most, count - done),
                      sideChain != nullptr ? sideChain + done : nullptr);
}

RESO_VECTOR_CLONES void ResoChannel::processPiece (const float* input, float* output, int count, const float* sideChain) noexcept
{
    float mixTarget = 0.0f, deltaTarget = 0.0f;
    if (! controls.bypassed)
    {
        mixTarget = std::clamp (controls.mix, 0.0f, 1.0f);
        deltaTarget = controls.delta ? 1.0f : 0.0f;
    }
    if (snapOutputGains)
    {
        mixGain = mixTarget;
        deltaGain = deltaTarget;
        snapOutputGains = false;
    }

    // a long analysis goes on one part per piece, so that its cost is spread over the host blocks before the
    // next analysis frame: the first part in the piece where it falls due, each further one in the next piece
    pitchGuard.advanceAnalysis();

    // the clean input replaces the ring's oldest samples, which leave as the dry signal (input and output may
    // be the same buffer: everything is read before the output is written)
    float* dry = dryScratch.data();
    float* wet = wetScratch.data();
    const int start = ringPosition;
    forEachRun (start, count, n, [&] (int from, int length, int offset) {
        float* ring = inputRing.data() + from;
        for (int i = 0; i < length; ++i)
        {
            const float x = sanitise (input[offset + i]);
            dry[offset + i] = ring[i];
            ring[i] = x;
        }
    });
    ringPosition = (ringPosition + count) % n;

    if (! analysisOff && pitchGuard.enabled())
    {
        const bool alreadyPending = pitchGuard.analysisPending();
        if (sideChain != nullptr)
        {
            for (int i = 0; i < count; ++i)
                sideScratch[(size_t) i] = sanitise (sideChain[i]);
            pitchGuard.pushBlock (sideScratch.data(), count);
        }
        else
        {
            forEachRun (start, count, n, [&] (int from, int length, int) { pitchGuard.pushBlock (inputRing.data() + from, length); });
        }
        if (! alreadyPending)
            pitchGuard.advanceAnalysis();
    }

    // what the overlap-add has completed for these samples, its slots cleared for the frames to come
    forEachRun ((int) ((writeCounter + n) & (2 * n - 1)), count, 2 * n, [&] (int from, int length, int offset) {
        float* slots = overlapAdd.data() + from;
        for (int i = 0; i < length; ++i)
        {
            wet[offset + i] = slots[i];
            slots[i] = 0.0f;
        }
    });
    writeCounter += count;
    sinceHop += count;

    if (mixGain == mixTarget && deltaGain == deltaTarget)
    {
        const float mixNow = mixGain, deltaNow = deltaGain;
        for (int i = 0; i < count; ++i)
            output[i] = blend (dry[i], wet[i], mixNow, deltaNow);
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        stepTowards (mixGain, mixTarget, outputCoefficient);
        stepTowards (deltaGain, deltaTarget, outputCoefficient);
        output[i] = blend (dry[i], wet[i], mixGain, deltaGain);
    }
}

RESO_VECTOR_CLONES void ResoChannel::transform() noexcept
{
    // oldest sample first: the ring from the write position onwards, then its start, windowed (read by the
    // transform straight from the ring where the position allows)
    if (fft.ringPositionFits (ringPosition))
    {
        fft.forwardWindowed (inputRing.data(), ringPosition, window.data(), re.data(), im.data());
    }
    else
    {
        const int tail = n - ringPosition;
        for (int i = 0; i < tail; ++i)
            frame[(size_t) i] = inputRing[(size_t) (ringPosition + i)] * window[(size_t) i];
        for (int i = tail; i < n; ++i)
            frame[(size_t) i] = inputRing[(size_t) (i - tail)] * window[(size_t) i];
        fft.forward (frame.data(), re.data(), im.data());
    }

    // the hop just completed: its samples' energy replaces that of the hop that left the ring
    if (levelGateOn)
    {
        double energy = 0.0;
        forEachRun ((ringPosition - hop + n) % n, hop, n, [&] (int from, int length, int) {
            energy += sumOfSquares (inputRing.data() + from, length);
        });
        hopEnergy[(size_t) (frameCounter % (std::int64_t) hopEnergy.size())] = energy;
    }

    if (! isAnalysisFrame())
        return;

    const float* r = re.data();
    const float* i = im.data();
    float* level = levelDb.data();
    float* power = binPower.data();
    for (int k = 0; k < bins; ++k)
    {
        power[k] = r[k] * r[k] + i[k] * i[k] + 1.0e-10f;
        level[k] = fastmath::powerToDb (power[k]);
    }

    if (levelGateOn)
    {
        double energy = 0.0;
        for (double e : hopEnergy)
            energy += e;
        if (hop * (int) hopEnergy.size() != n) // hops that do not tile the ring: sum it whole
            energy = sumOfSquares (inputRing.data(), n);
        inputLevelDb = (float) (10.0 * std::log10 (energy / n + 1.0e-20));
    }
}

// Frame analysis: detector, sensitivity curve, peaks (with the pitch guard's protection and imports),
// band gains, notch mask, protected band limit, combination.
void ResoChannel::analyseFrame() noexcept
{
    if (! isAnalysisFrame())
        return;
    gainLinearStale = true;

    // what is left of a long analysis that fell due, before its results are read
    pitchGuard.finishAnalysis();

    const double binWidth = sampleRate / n;
    const int stabilityTop = detector.stabilityTop();
    int top = -1;
    if (controls.lowProtect > 0.0f)
        top = std::min ((int) std::floor (controls.lowProtect / binWidth), stabilityTop);
    detector.setLowProtect (controls.lowProtect <= 0.0f, top, top < stabilityTop ? top : stabilityTop + 1);
    detector.analyse (levelDb.data());

    if (peer != nullptr && peer->sensitivity.holds (controls.bands))
        sensitivity.copyFrom (peer->sensitivity);
    else
        sensitivity.update (controls.bands);
    const float* curve = sensitivity.active() ? sensitivity.values() : nullptr;

    const float threshold = (controls.selectivity - 0.5f) * config.selectivitySpanDb + config.thresholdDb;
    const float knee = 12.0f - 10.0f * controls.sharpness;
    const int capacity = config.maxPeaks - (pitchGuard.enabled() ? config.pitchMaxPeaks : 0);
    peakCount = detector.pickPeaks (threshold, knee, peaks.data(), std::max (capacity, 0), curve);

    if (pitchGuard.enabled())
    {
        for (int i = 0; i < peakCount; ++i)
            if (! peaks[(size_t) i].isProtected && pitchGuard.holdNear (peaks[(size_t) i].freqHz, (float) (0.6 * binWidth)))
                peaks[(size_t) i].isProtected = true;
        importPitchPeaks (curve);
    }

    if (! bandGain.enabled())
    {
        notchMask.build (peaks.data(), peakCount, controls, firstBin, lastBin, nullptr, nullptr);
        return;
    }

    if (levelGateOn)
        bandGain.setInputLevelDb (inputLevelDb);
    bandGain.compute (binPower.data(), controls, curve);
    // the mask reads the amount at each peak's bin only
    for (int p = 0; p < peakCount; ++p)
    {
        const int at = std::clamp (peaks[(size_t) p].bin, 0, bins - 1);
        peakAmounts[(size_t) at] = bandGain.amountAt (at);
    }
    notchMask.build (peaks.data(), peakCount, controls, firstBin, lastBin, peakAmounts.data(), bandGain.presenceBin());

    const int lo = std::max (bandGain.firstBin(), firstBin);
    const int hi = std::min (lastBin, bandGain.lastBin());
    notchMask.combine (limitProtectedBandGains (lo, hi), lo, hi);
}

// Harmonic partials keep most of their level: their band cut is limited softly towards
// protectedCutLimitDb, fully so once the signal is clearly harmonic.
RESO_VECTOR_CLONES const float* ResoChannel::limitProtectedBandGains (int lo, int hi) noexcept
{
    const float* gains = bandGain.gainBin();
    const float limit = config.protectedCutLimitDb;
    if (! (limit > 0.0f && config.harmonicAnalysisOn != 0))
        return gains;

    if (config.harmonicityFull > 0.0f)
    {
        smoothedHarmonicity = fastmath::snapToZero (
            smoothedHarmonicity + (detector.harmonicRatio() - smoothedHarmonicity) * harmonicityCoefficient, 1.0e-6f);
        protectBlend = std::clamp ((smoothedHarmonicity - config.harmonicityStart)
                                       / std::max (config.harmonicityFull - config.harmonicityStart, 0.001f),
                                   0.0f, 1.0f);
    }
    else
    {
        protectBlend = 1.0f;
    }

    // the band gains as they are, then the few bins next to a harmonic hold limited
    float* out = protectedBandGains.data();
    if (lo <= hi)
        std::copy (gains + lo, gains + hi + 1, out + lo);
    const int* holds = detector.harmonicHold();
    forEachWhere (
        std::max (lo, 1), std::min (hi, bins - 2),
        [gains, holds] (int j) { return (gains[j] < 0.0f) & ((holds[j - 1] > 0) | (holds[j] > 0) | (holds[j + 1] > 0)); },
        [&] (int j) {
            const float s = gains[j];
            const float limited = -limit * (1.0f - fastmath::exp (s / limit));
            out[j] = s + (limited - s) * protectBlend;
        });
    return out;
}

// Narrow, steady low resonances found by the pitch guard join the peak list, weighted down when they swell
// or are not sustained.
void ResoChannel::importPitchPeaks (const float* curve) noexcept
{
    const double binWidth = sampleRate / n;
    const float* hold = detector.peakHold();
    const float* smooth = detector.smoothed();
    const float* slow = detector.slowAverage();
    const int* harmonicHolds = detector.harmonicHold();
    const int* stabilityHolds = detector.stabilityHold();
    const int capacity = std::min (config.maxPeaks, (int) peaks.size());

    for (int e = 0; e < pitchGuard.peakCount() && peakCount < capacity; ++e)
    {
        const auto& entry = pitchGuard.peaks()[e];
        if (entry.widthHz > binWidth * config.importMaxWidthBins)
            continue;

        const int b = (int) std::lround (entry.freqHz / binWidth);
        if (! (firstBin < b && b < lastBin))
            continue;

        int d = b, o = b;
        for (int j = std::max (b - 1, 1); j <= std::min (b + 1, bins - 2); ++j)
        {
            if (hold[j] > hold[d])
                d = j;
            if (smooth[j] - slow[j] > smooth[o] - slow[o])
                o = j;
        }

        const float sustain = std::clamp ((config.importSustainHighDb - (hold[d] - smooth[d]))
                                              / std::max (config.importSustainHighDb - config.importSustainLowDb, 0.001f),
                                          0.0f, 1.0f);
        const float steady = std::clamp ((config.importSwellHighDb - (smooth[o] - slow[o]))
                                             / std::max (config.importSwellHighDb - config.importSwellLowDb, 0.001f),
                                         0.0f, 1.0f);
        const float h = std::min (steady, sustain);
        float level = h >= 1.0f ? entry.levelDb : std::min (12.0f * h, entry.levelDb);
        if (curve != nullptr)
            level += curve[std::min (b, bins - 1)];

        bool held = entry.isProtected;
        if (b >= 1 && b + 1 < bins)
            for (int j = b - 1; j <= b + 1; ++j)
                held = held || harmonicHolds[j] > 0 || stabilityHolds[j] > 0;

        auto& p = peaks[(size_t) peakCount++];
        p.bin = b;
        p.fracBin = (float) (entry.freqHz / binWidth);
        p.freqHz = entry.freqHz;
        p.levelDb = level;
        p.widthBins = std::max ((float) (entry.widthHz / binWidth), 1.0f);
        p.q = entry.freqHz / std::max (entry.widthHz, 0.001f);
        p.isProtected = held;
    }
}

void ResoChannel::setAnalysisOff (bool off) noexcept
{
    if (analysisOff && ! off)
    {
        detector.reset();
        pitchGuard.reset();
        bandGain.reset();
    }
    analysisOff = off;
}

void ResoChannel::mergeLouderSpectrum (const ResoChannel& other) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        levelDb[(size_t) k] = std::max (levelDb[(size_t) k], other.levelDb[(size_t) k]);
        binPower[(size_t) k] = std::max (binPower[(size_t) k], other.binPower[(size_t) k]);
    }
    inputLevelDb = std::max (inputLevelDb, other.inputLevelDb);
}

void ResoChannel::copyMaskFrom (const ResoChannel& other) noexcept
{
    notchMask.copyFrom (other.notchMask);
    gainLinearStale = true;
}

// The focus weight of every bin: a raised-cosine fade over focusTaperOctaves below lo and above hi, 0 beyond
// it, 1 inside the range. Only the bins inside the fades need the logarithm and the cosine; where the fades
// begin and end is found by bisection on the same expressions, so every weight is what the per-bin formula
// gives.
void ResoChannel::computeFocusWeights (float lo, float hi) noexcept
{
    const double taper = std::max ((double) config.focusTaperOctaves, 0.001);
    const auto freq = [this] (int k) { return std::max (k * sampleRate / n, 0.5); };
    const auto below = [&] (int k) { return std::log2 (lo / freq (k)) / taper; }; // fade position under lo
    const auto above = [&] (int k) { return std::log2 (freq (k) / hi) / taper; }; // and over hi
    const auto fade = [] (double position) { return (1.0 + std::cos (std::min (position, 1.0) * pi)) / 2.0; };
    // the first k in [from, to) for which test holds, test being false below it and true from it on
    const auto firstWhere = [] (int from, int to, auto&& test) {
        while (from < to)
        {
            const int middle = from + (to - from) / 2;
            if (test (middle))
                to = middle;
            else
                from = middle + 1;
        }
        return from;
    };

    // bins [0, lowerEnd) lie under lo, the first lowerFaded of them where the fade is complete; bins from
    // upperStart on lie over hi, those from upperFaded on completely faded
    const int lowerEnd = lo > 0.0f ? firstWhere (0, bins, [&] (int k) { return ! (freq (k) < lo); }) : 0;
    const int lowerFaded = firstWhere (0, lowerEnd, [&] (int k) { return below (k) < 1.0; });
    const int upperStart = hi > 0.0f ? firstWhere (0, bins, [&] (int k) { return freq (k) > hi; }) : bins;
    const int upperFaded = firstWhere (upperStart, bins, [&] (int k) { return above (k) >= 1.0; });

    const auto weightOf = [&] (int k) {
        double w = 1.0;
        if (k < lowerEnd)
            w = fade (k < lowerFaded ? 1.0 : below (k));
        if (k >= upperStart)
            w *= fade (k >= upperFaded ? 1.0 : above (k));
        return (float) w;
    };

    float* weight = focusWeight.data();
    std::fill (focusWeight.begin(), focusWeight.end(), 1.0f);
    for (int k = 0; k < lowerEnd; ++k)
        weight[k] = weightOf (k);
    for (int k = std::max (upperStart, lowerEnd); k < bins; ++k)
        weight[k] = weightOf (k);
}

RESO_VECTOR_CLONES const float* ResoChannel::gainCurveForHop() noexcept
{
    const float* curve = notchMask.curve();

    const float lo = std::max (controls.focusLow, 0.0f);
    const float hi = std::max (controls.focusHigh, 0.0f);
    if (lo != cachedFocusLow || hi != cachedFocusHigh)
    {
        cachedFocusLow = lo;
        cachedFocusHigh = hi;
        focusActive = lo > 0.0f || (hi > 0.0f && hi < sampleRate / 2.0);
        if (focusActive && peer != nullptr && peer->focusActive && peer->cachedFocusLow == lo
            && peer->cachedFocusHigh == hi && peer->bins == bins)
            std::copy (peer->focusWeight.begin(), peer->focusWeight.end(), focusWeight.begin());
        else if (focusActive)
            computeFocusWeights (lo, hi);
        gainLinearStale = true;
    }

    if (! focusActive)
        return curve;

    const float* weight = focusWeight.data();
    float* weighted = weightedCurve.data();
    for (int k = firstBin; k <= lastBin; ++k)
        weighted[k] = curve[k] * weight[k];
    return weighted;
}

RESO_VECTOR_CLONES void ResoChannel::applyAndResynthesise() noexcept
{
    sinceHop = 0;

    const float* g = gainCurveForHop();
    lastApplied = g;

    // the curve changes on analysis frames and with the focus: only then are its linear gains made again
    float* linear = gainLinear.data();
    if (gainLinearStale)
    {
        for (int k = firstBin; k <= lastBin; ++k) // e^0 = 1 exactly for bins without a cut
            linear[k] = fastmath::exp (g[k] <= -0.0001f ? g[k] * 0.11512925f : 0.0f);
        gainLinearStale = false;
    }
    float* r = re.data();
    float* i = im.data();
    for (int k = firstBin; k <= lastBin; ++k)
    {
        r[k] *= linear[k];
        i[k] *= linear[k];
    }

    // resynthesis: the windowed frame added into the overlap-add ring (by the transform itself where the
    // position allows)
    const int outputStart = (int) ((writeCounter + n) & (2 * n - 1));
    if (fft.ringPositionFits (outputStart))
    {
        fft.inverseAdding (re.data(), im.data(), window.data(), overlapNorm, overlapAdd.data(), outputStart, frame.data());
    }
    else
    {
        fft.inverse (re.data(), im.data(), frame.data());
        const float* w = window.data();
        const float* y = frame.data();
        forEachRun (outputStart, n, 2 * n, [&] (int from, int length, int offset) {
            float* slots = overlapAdd.data() + from;
            for (int j = 0; j < length; ++j)
                slots[j] += w[offset + j] * y[offset + j] * overlapNorm;
        });
    }

    if (publisher != nullptr)
    {
        report.frameIndex = frameCounter;
        report.sampleRate = sampleRate;
        report.binCount = bins;
        report.levelDb = levelDb.data();
        report.reductionDb = g;
        report.power = binPower.data();
        report.gainLinear = linear;
        report.referenceLevelDb = referenceDb;
        publisher (report, *publishContext);
    }
    ++frameCounter;
}

} // namespace reso
