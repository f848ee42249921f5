/*
 * Turns one power spectrum per analysis frame into a per-band cut in dB on an ERB-spaced band
 * grid, then interpolates it back onto the bins. prepare must run first: it sizes every array and
 * builds the band grid, the bin-to-band map, the bin range of each band and the update divisor. On
 * every divisor-th call, compute smooths the bin powers and takes narrow and wide window means
 * through prefix sums (bandMeans). It box-smooths those means across bands into envelopes
 * (boxSmooth), derives floor, amount, excess and cut, runs attack, hold and release into gainDb
 * and spreads the result over the output bins (toBins). Window widths and ballistic coefficients
 * are recomputed only when the matching controls change.
 */
#include "BandGainComputer.h"

#include "FastMath.h"
#include "Sums.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>

namespace reso
{

namespace
{
// amountOf(e) is 1 - exp(-e / amountScale), which is 0.5 at e = amountScale * ln2, so lowering the
// threshold by that much makes a hard-knee amount reach half strength (before ramp and gate) where
// the floor meets thresholdBaseDb - depth * thresholdDepthDb.
constexpr double ln2 = 0.69314718055994530942;

// One-pole coefficient for a step of dtMs against a time constant of tauMs; 1 when the time is 0 or less.
float onePole (double dtMs, double tauMs) noexcept
{
    // Example: dtMs 10 against tauMs 10 gives 1 - e^-1 ≈ 0.632 of the way to the target per step;
    // a coefficient of 1 jumps there at once.
    return tauMs > 0.0 ? (float) (1.0 - std::exp (-dtMs / tauMs)) : 1.0f;
}

float smoothstep (float x) noexcept
{
    // Computed for every x so the result is a pure select; x = 0.5 gives 0.25 * 2 = 0.5, and x
    // outside 0..1 clamps to 0 or 1.
    const float inside = x * x * (3.0f - 2.0f * x);
    return x <= 0.0f ? 0.0f : (x >= 1.0f ? 1.0f : inside);
}

// std::lround rounds halves away from zero, so 2.5 gives 3.
int nearest (double x) noexcept { return (int) std::lround (x); }

// Geometric interpolation through three table values at t = 0, 0.5 and 1.
double geo (const float (&x)[3], float s) noexcept
{
    // Example with table {1, 4, 16}: s = 0.25 gives 1 * 4^0.5 = 2, s = 0.5 gives 4 exactly, and s
    // = 0.75 gives 4 * 4^0.5 = 8.
    const double t = std::clamp ((double) s, 0.0, 1.0);
    if (t < 0.5)
        return x[0] * std::pow ((double) x[1] / x[0], 2.0 * t);
    return x[1] * std::pow ((double) x[2] / x[1], 2.0 * t - 1.0);
}
} // namespace

// Example: 1000 Hz gives 21.4 * log10(5.37) ≈ 15.6; erbFrequency below inverts this exactly.
double BandGainComputer::erbNumber (double hz) noexcept { return 21.4 * std::log10 (4.37 * hz / 1000.0 + 1.0); }

double BandGainComputer::erbFrequency (double erb) noexcept
{
    return (std::pow (10.0, erb / 21.4) - 1.0) / 4.37 * 1000.0;
}

// Example: 1000 Hz gives 24.7 * 5.37 ≈ 132.6 Hz.
double BandGainComputer::erbBandwidth (double hz) noexcept { return 24.7 * (4.37 * hz / 1000.0 + 1.0); }

float BandGainComputer::amountAt (int bin) const noexcept
{
    // prepare leaves binBand at most numBands - 2, so b + 1 below is always a valid band.
    if (bin < 0 || bin >= bins)
        return 0.0f;
    // the same expression as toBins
    const auto k = (size_t) bin;
    const auto b = (size_t) binBand[k];
    return amount[b] + (amount[b + 1] - amount[b]) * binFrac[k];
}

float BandGainComputer::presenceAt (double hz) const noexcept
{
    // Eight-point table, taken as ascending in frequency. Weight is 0 below the first point and
    // the last weight from the eighth point up, and in between it is linear in log frequency.
    // Example: points 1000 and 2000 Hz, hz 1414 gives t ≈ 0.5.
    const float* f = config.presenceFreqHz;
    const float* w = config.presenceWeight;
    if (hz < f[0])
        return 0.0f;
    if (hz >= f[7])
        return w[7];
    for (int i = 0; i < 7; ++i)
    {
        if (hz < f[i + 1])
        {
            const double t = std::log (hz / f[i]) / std::log ((double) f[i + 1] / f[i]);
            return (float) (w[i] + (w[i + 1] - w[i]) * t);
        }
    }
    return w[7];
}

void BandGainComputer::prepare (int fftSize, double rate, const EngineConfig& cfg, int periodSamples)
{
    config = cfg;
    isEnabled = config.bandGainOn != 0;
    n = fftSize;
    bins = n / 2 + 1;
    sampleRate = rate;
    // Example: 48000 / 1024 = 46.875 Hz per bin.
    binHz = sampleRate / n;

    const double topHz = std::min (0.45 * sampleRate, (double) config.detectHighHz);
    outFirst = std::max (2, (int) std::ceil (config.presenceFreqHz[0] / binHz));
    // Output bins start at bin 2 at the lowest and stop two bins below Nyquist, under the lower of
    // 0.45 of the rate and detectHighHz.
    outLast = std::min ((int) std::floor (topHz / binHz), n / 2 - 2);
    // Window sums leave out bin 0 and the Nyquist bin n / 2; setBandWindows keeps every window
    // inside sumFirst..sumLast.
    sumFirst = 1;
    sumLast = bins - 2;

    // band grid
    erbLow = erbNumber (std::max (0.8 * config.detectLowHz, binHz));
    // One ERB above the top detection frequency, but never past two bins below Nyquist.
    const double erbHigh = std::min (erbNumber (topHz) + 1.0, erbNumber (0.5 * sampleRate - 2.0 * binHz));
    erbStep = std::max ((double) config.erbStep, 0.05);
    // a few hundred bands at most (erbStep of 0.05 or more); the cap keeps every window width inside the
    // reciprocal table whatever the rate
    numBands = std::clamp ((int) std::ceil ((erbHigh - erbLow) / erbStep) + 1, 2, reciprocalLimit - 2);

    const auto nb = (size_t) numBands;
    bandFreq.assign (nb, 0.0);
    bandCorrDb.assign (nb, 0.0f);
    presenceBand.assign (nb, 0.0f);
    bandCurveBin.assign (nb, 0);
    // Example: n = 1024 gives 10 * log10(4 / 1048576) ≈ -54.2 dB.
    const double frameCorrDb = 10.0 * std::log10 (4.0 / ((double) n * n));
    for (int i = 0; i < numBands; ++i)
    {
        // The min keeps the last band centre at erbHigh when the ceil above overshoots it.
        const double hz = erbFrequency (std::min (erbLow + i * erbStep, erbHigh));
        bandFreq[(size_t) i] = hz;
        // Adds the ERB width in bins as dB: at 1000 Hz with 46.875 Hz bins, 132.6 / 46.875 ≈ 2.83
        // bins gives about +4.5 dB.
        bandCorrDb[(size_t) i] = (float) (10.0 * std::log10 (erbBandwidth (hz) / binHz) + frameCorrDb);
        presenceBand[(size_t) i] = presenceAt (hz);
        bandCurveBin[(size_t) i] = std::clamp (nearest (hz / binHz), 0, bins - 1);
    }

    // bin-to-band map
    const auto nbins = (size_t) bins;
    binBand.assign (nbins, 0);
    binFrac.assign (nbins, 0.0f);
    presenceBins.assign (nbins, 0.0f);
    for (int k = 0; k < bins; ++k)
    {
        // e is the bin's fractional band position; bin 0 is treated as 1 Hz.
        const double e = (erbNumber (std::max (k * binHz, 1.0)) - erbLow) / erbStep;
        // Bins below the grid fall into band 0 with fraction 0. Bins above it go to band numBands
        // - 2 with fraction clamped to 1, which reads the last band's value.
        const int b = std::clamp ((int) std::floor (std::max (e, 0.0)), 0, numBands - 2);
        const float frac = (float) std::clamp (e - b, 0.0, 1.0);
        binBand[(size_t) k] = b;
        binFrac[(size_t) k] = frac;
        // The same interpolation toBins and amountAt use, precomputed once because presence does
        // not change between frames.
        presenceBins[(size_t) k] =
            presenceBand[(size_t) b] + (presenceBand[(size_t) b + 1] - presenceBand[(size_t) b]) * frac;
    }

    // the bins of each band: binBand never decreases with k, so band b has bins bandBins[b] .. bandBins[b + 1] - 1
    bandBins.assign (nb + 1, bins);
    // Walking bins downward, each bin lowers the start of its own band and of any lower band whose
    // start still lies above it. A band with no bins of its own then starts where the next band
    // starts, so its range is empty.
    for (int k = bins - 1; k >= 0; --k)
        for (int b = binBand[(size_t) k]; b >= 0 && bandBins[(size_t) b] > k; --b)
            bandBins[(size_t) b] = k;
    // from this bin on, every band that has bins spans at least eight
    longRunsFrom = bins;
    // Scans downward and stops at the first band holding one to seven bins; empty bands do not
    // stop the run.
    for (int b = numBands - 1; b >= 0; --b)
    {
        const int span = bandBins[(size_t) b + 1] - bandBins[(size_t) b];
        if (span > 0 && span < 8)
            break;
        longRunsFrom = std::min (longRunsFrom, bandBins[(size_t) b]);
    }

    // update rate and smoothing
    const double periodMs = std::max (periodSamples, 1) * 1000.0 / sampleRate;
    // Example: bandUpdateMs 20 gives 20 / 5.333 = 3.75, rounded to 4 frames, so the band work runs
    // every 21.33 ms.
    divisor = std::max (1, nearest (config.bandUpdateMs / periodMs));
    updateIntervalMs = divisor * periodMs;
    slowCoeff = onePole (updateIntervalMs, config.bandSmoothingMs);
    fastCoeff = onePole (updateIntervalMs, config.bandFastSmoothingMs);
    attackCoeff = releaseCoeff = 1.0f;
    holdFrameCount = 0;
    // Until updateBallistics runs, attack and release jump straight to the target. The -1 caches
    // differ from any non-negative scale, so the first compute call runs updateBallistics.
    cachedAttackScale = -1.0f;
    cachedReleaseScale = -1.0f;

    narrowLo.assign (nb, 0);
    narrowHi.assign (nb, 0);
    wideLo.assign (nb, 0);
    wideHi.assign (nb, 0);
    narrowInv.assign (nb, 1.0);
    wideInv.assign (nb, 1.0);
    smallBias.assign (nb, 0.0f);
    for (auto* v : { &narrowDb, &wideDb, &narrowSm, &wideSm, &narrowLower, &wideLower, &modulation, &excess, &amount,
             &cut, &gainDb, &floorDb, &overDb })
        v->assign (nb, 0.0f);
    hold.assign (nb, 0);
    // One entry more than the values, so that P[hi + 1] - P[lo] can be taken for a window ending
    // at the last band.
    bandPrefix.assign (nb + 1, 0.0);

    for (auto* v : { &slowPower, &fastPower, &binDb, &gainBins })
        v->assign (nbins, 0.0f);
    binPrefix.assign (nbins + 1, 0.0);

    // geo at 0.5 returns the middle table value exactly, since the exponent is 0.
    cachedSharpness = 0.5f;
    setBandWindows (cachedSharpness);
    inputLevelDb = 0.0f;
    gateValue = 1.0f;
    reset();
}

void BandGainComputer::reset() noexcept
{
    // With firstFrame set, the next compute seeds both smoothers from the raw power, so slowPower
    // and fastPower need no clearing. frameCounter 0 makes that call do the band work.
    firstFrame = true;
    frameCounter = 0;
    std::fill (excess.begin(), excess.end(), 0.0f);
    std::fill (gainDb.begin(), gainDb.end(), 0.0f);
    std::fill (amount.begin(), amount.end(), 0.0f);
    std::fill (cut.begin(), cut.end(), 0.0f);
    std::fill (hold.begin(), hold.end(), 0);
    std::fill (gainBins.begin(), gainBins.end(), 0.0f);
}

void BandGainComputer::setBandWindows (float sharpness) noexcept
{
    // a is the narrow window width and b the envelope width, both in ERB.
    const double a = geo (config.narrowWidthErb, sharpness);
    const double b = geo (config.envelopeWidthErb, sharpness);

    const auto window = [this] (double centre, double half, int& lo, int& hi)
    {
        // Both ends are clamped into sumFirst..sumLast and hi never falls below lo, so every
        // window holds at least one bin and its reciprocal is finite.
        lo = std::max (sumFirst, std::min (nearest (centre - half), sumLast));
        hi = std::max (lo, std::min (nearest (centre + half), sumLast));
    };

    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        const double c = bandFreq[i] / binHz;
        const double erbBins = erbBandwidth (bandFreq[i]) / binHz;
        // Example: ERB 2.83 bins, a = 1, centre 21.33 gives half 1.415, lo = nearest(19.9) = 20
        // and hi = nearest(22.7) = 23, four bins.
        window (c, std::max (0.5, erbBins * a / 2.0), narrowLo[i], narrowHi[i]);
        window (c, std::max (0.5, erbBins * config.wideWindowFactor * a / 2.0), wideLo[i], wideHi[i]);
        const int narrowCount = narrowHi[i] - narrowLo[i] + 1;
        narrowInv[i] = 1.0 / narrowCount;
        wideInv[i] = 1.0 / (wideHi[i] - wideLo[i] + 1);
        // Positive only for windows narrower than smallBandBiasBins. Example: 16 bias bins over a
        // 4-bin window gives sqrt(4) - 1 = 1, times the scale.
        smallBias[i] = (float) (std::max (std::sqrt (config.smallBandBiasBins / (double) narrowCount) - 1.0, 0.0)
                                * config.smallBandBiasScale);
    }

    // Example: b = 3 ERB at erbStep 0.25 gives 3 / 0.295 - 1 = 9.17, halved 4.58, rounded to 5
    // bands each side.
    envelopeHalfBands = std::max (1, nearest ((b / (erbStep * 1.18) - 1.0) * 0.5));
}

void BandGainComputer::updateBallistics (float attackScale, float releaseScale) noexcept
{
    cachedAttackScale = attackScale;
    cachedReleaseScale = releaseScale;
    // Floors of 0.01 keep the time constants above zero.
    const double attack = std::max ((double) attackScale, 0.01);
    const double release = std::max ((double) releaseScale, 0.01);

    attackCoeff = onePole (updateIntervalMs, std::pow (attack, (double) config.bandAttackCurve) * config.bandAttackMs);
    releaseCoeff = onePole (updateIntervalMs, release * config.bandReleaseMs);
    // Hold is counted in update intervals. Example: bandHoldMs 50, release 1, interval 21.33 ms
    // gives 2.34, rounded to 2.
    holdFrameCount = std::max (0, nearest (config.bandHoldMs * release / updateIntervalMs));

    const double a = std::clamp ((double) attackScale, 0.01, 1.0);
    double w = config.bandSmoothingMs;
    // With a positive curve, a faster attack shortens the slow smoothing. Example: attackScale
    // 0.25 with curve 1 quarters the time constant.
    if (a != 1.0 && config.bandSmoothingCurve != 0.0f)
        w *= std::pow (a, (double) config.bandSmoothingCurve);
    slowCoeff = onePole (updateIntervalMs, w);
}

RESO_VECTOR_CLONES void BandGainComputer::bandMeans (const AlignedVector<float>& power, const AlignedVector<int>& lo,
    const AlignedVector<int>& hi, const AlignedVector<double>& inv, float* out) noexcept
{
    // In log mode each window mean is a mean of dB values; otherwise the power is averaged and
    // then turned into dB.
    const bool logMeans = config.logDomainMeans;
    const float* values = power.data();
    if (logMeans)
    {
        float* db = binDb.data();
        for (int k = sumFirst; k <= sumLast; ++k)
            db[k] = fastmath::powerToDb (values[k] + 1e-20f);
        values = db;
    }
    prefixSums (values + sumFirst, sumLast - sumFirst + 1, binPrefix.data() + sumFirst);

    const double* P = binPrefix.data();
    const int* from = lo.data();
    const int* to = hi.data();
    const double* scale = inv.data();
    const int count = numBands;
    for (int i = 0; i < count; ++i)
    {
        // Mean of lo..hi inclusive: the prefix difference times the precomputed 1 / (hi - lo + 1).
        const double mean = (P[to[i] + 1] - P[from[i]]) * scale[i];
        out[i] = logMeans ? (float) mean : (float) (mean + 1e-20);
    }
    if (! logMeans)
        for (int i = 0; i < count; ++i)
            out[i] = fastmath::powerToDb (out[i]);
}

RESO_VECTOR_CLONES void BandGainComputer::boxSmooth (const float* in, float* out, int halfBands, int passes) noexcept
{
    const int last = numBands - 1;
    const double* P = bandPrefix.data();
    for (int p = 0; p < passes; ++p)
    {
        // Each pass takes the prefix sums of its input before writing out, so in and out may be
        // the same array.
        prefixSums (p == 0 ? in : out, numBands, bandPrefix.data());
        // the window is cut short at both ends, in between it is 2 halfBands + 1 bands wide; each part is a loop
        // over consecutive window ends and widths (they vectorise): on the left the window runs from band 0 to
        // i + halfBands, on the right from i - halfBands to the last, and where it would reach past both ends
        // it is every band
        const double* inverse = reciprocalTable(); // numBands + 1 < reciprocalLimit (prepare)
        // Mean of every band, used where a window would reach past both ends.
        const float whole = (float) ((P[last + 1] - P[0]) * inverse[last + 1]);
        // Example: 10 bands, halfBands 3. Bands 0-2 average 0..i+3, bands 3-6 use the full 7-band
        // window, and bands 7-9 average i-3..9. With 4 bands, band 0 averages 0..3 and bands 1-3
        // get the whole mean.
        const int leftEnd = std::min (halfBands, last + 1);
        const int rightStart = std::max (last - halfBands + 1, leftEnd);
        const int leftFull = std::min (leftEnd, last - halfBands + 1);
        for (int i = 0; i < leftFull; ++i)
            out[i] = (float) ((P[i + halfBands + 1] - P[0]) * inverse[i + halfBands + 1]);
        for (int i = std::max (leftFull, 0); i < leftEnd; ++i)
            out[i] = whole;
        const int rightFull = std::max (rightStart, halfBands);
        for (int i = rightStart; i < std::min (rightFull, last + 1); ++i)
            out[i] = whole;
        for (int i = rightFull; i <= last; ++i)
            out[i] = (float) ((P[last + 1] - P[i - halfBands]) * inverse[last - i + halfBands + 1]);
        const double full = reciprocal (2 * halfBands + 1);
        for (int i = leftEnd; i < rightStart; ++i)
            out[i] = (float) ((P[i + halfBands + 1] - P[i - halfBands]) * full);
    }
}

// v[band of k] + (v[next band] - v[band of k]) * fraction of k, for bins from .. to and each of the count
// band arrays v: band by band over the bins that map to it, so that the inner loop runs over contiguous bins.
// Inlined into compute, so that its AVX2 copy has one too.
template <int count>
__attribute__ ((always_inline)) inline void BandGainComputer::toBins (
    const float* const (&v)[count], float* const (&out)[count], int from, int to) const noexcept
{
    // An empty range writes nothing.
    if (from > to)
        return;
    const float* frac = binFrac.data();
    const int* band = binBand.data();

    // bin by bin where bands are narrower than a few bins (the values of a bin's band looked up)
    const int perBin = std::min (to + 1, std::max (from, longRunsFrom));
    for (int k = from; k < perBin; ++k)
    {
        const int b = band[k];
        const float f = frac[k];
        for (int j = 0; j < count; ++j)
            out[j][k] = v[j][b] + (v[j][b + 1] - v[j][b]) * f;
    }

    // band by band where they are wider
    if (perBin > to)
        return;
    // Relies on binBand never decreasing. A band without bins in range gives start > end and
    // writes nothing.
    for (int b = band[perBin]; b <= band[to]; ++b)
    {
        const int start = std::max (bandBins[(size_t) b], perBin);
        const int end = std::min (bandBins[(size_t) b + 1] - 1, to);
        for (int j = 0; j < count; ++j)
        {
            const float base = v[j][b], step = v[j][b + 1] - v[j][b];
            float* o = out[j];
            for (int k = start; k <= end; ++k)
                o[k] = base + step * frac[k];
        }
    }
}

RESO_VECTOR_CLONES void BandGainComputer::compute (
    const float* power, const BlockControls& controls, const float* curve) noexcept
{
    // A disabled or null call leaves every state and the frame counter untouched.
    if (! isEnabled || power == nullptr)
        return;

    const std::int64_t frame = frameCounter++;
    // Example: divisor 4 does the band work on frames 0, 4, 8 and returns early on the others.
    if (frame % divisor != 0)
        return;

    // Exact comparison: any change, however small, recomputes the coefficients.
    if (controls.attackScale != cachedAttackScale || controls.releaseScale != cachedReleaseScale)
        updateBallistics (controls.attackScale, controls.releaseScale);

    if (controls.sharpness != cachedSharpness)
    {
        cachedSharpness = controls.sharpness;
        setBandWindows (cachedSharpness);
    }

    // smoothed bin powers
    float* slow = slowPower.data();
    float* fast = fastPower.data();
    if (firstFrame)
    {
        for (int k = sumFirst; k <= sumLast; ++k)
            slow[k] = fast[k] = power[k];
    }
    else
    {
        const float slowStep = slowCoeff, fastStep = fastCoeff;
        for (int k = sumFirst; k <= sumLast; ++k)
        {
            const float p = power[k];
            // The slow smoother feeds the narrow means and the fast one the wide means.
            slow[k] += (p - slow[k]) * slowStep;
            fast[k] += (p - fast[k]) * fastStep;
        }
    }
    firstFrame = false;

    // band levels and their envelope across bands
    bandMeans (slowPower, narrowLo, narrowHi, narrowInv, narrowDb.data());
    bandMeans (fastPower, wideLo, wideHi, wideInv, wideDb.data());
    // Three box passes across bands give the envelope each band's level is compared with.
    boxSmooth (narrowDb.data(), narrowSm.data(), envelopeHalfBands, 3);
    boxSmooth (wideDb.data(), wideSm.data(), envelopeHalfBands, 3);

    const float d = std::clamp (controls.depth, 0.0f, 1.0f);
    // Example: start 0.3, full 0.7, depth 0.5 gives a blend of 0.5; below start it is 0.
    float envelopeBlend = std::clamp (
        (d - config.envelopeDepthStart) / std::max (config.envelopeDepthFull - config.envelopeDepthStart, 0.001f), 0.0f,
        1.0f);
    if (config.envelopeDepthCurve != 1.0f)
        envelopeBlend = std::pow (envelopeBlend, config.envelopeDepthCurve);

    if (envelopeBlend > 0.0f && config.envelopeMinPasses > 0)
    {
        std::copy (narrowSm.begin(), narrowSm.end(), narrowLower.begin());
        std::copy (wideSm.begin(), wideSm.end(), wideLower.begin());
        // Each pass takes the minimum with the raw means and smooths again, pulling the envelope
        // under the peaks; the blend then moves the envelopes towards that lower one.
        for (int pass = 0; pass < config.envelopeMinPasses; ++pass)
        {
            for (size_t i = 0; i < (size_t) numBands; ++i)
            {
                narrowLower[i] = fastmath::minOf (narrowLower[i], narrowDb[i]);
                wideLower[i] = fastmath::minOf (wideLower[i], wideDb[i]);
            }
            boxSmooth (narrowLower.data(), narrowLower.data(), envelopeHalfBands, 3);
            boxSmooth (wideLower.data(), wideLower.data(), envelopeHalfBands, 3);
        }
        for (size_t i = 0; i < (size_t) numBands; ++i)
        {
            narrowSm[i] += (narrowLower[i] - narrowSm[i]) * envelopeBlend;
            wideSm[i] += (wideLower[i] - wideSm[i]) * envelopeBlend;
        }
    }

    // frame constants
    const float amountScale = std::max (config.amountScaleDb, 0.1f);
    // Example: base -60, depth 0.5, thresholdDepthDb 20, amountScale 6 gives -60 - 10 - 4.16 =
    // -74.16 dB.
    const float threshold = config.thresholdBaseDb - d * config.thresholdDepthDb - amountScale * (float) ln2;
    const float g0 = std::min (d / std::max (config.depthRampEnd, 0.001f), 1.0f);
    float depthRamp = smoothstep (g0);
    if (config.depthRampCurve != 1.0f)
        depthRamp = std::pow (depthRamp, config.depthRampCurve);

    gateValue = 1.0f;
    if (config.levelGateRangeDb > 0.0f)
    {
        const float x = (inputLevelDb - (config.levelGateDb - d * config.thresholdDepthDb)) / config.levelGateRangeDb;
        // The + 0.5 centres the gate: it is 0.5 where the input level equals the depth-adjusted
        // gate level, reaching 0 and 1 half the range below and above.
        gateValue = smoothstep (std::clamp (x + 0.5f, 0.0f, 1.0f));
    }

    const float sel = controls.selectivity;
    // Selectivity 0.5 gives 0, 1 gives +selectivityUpDb and 0 gives -selectivityDownDb. The offset
    // is subtracted from the scaled excess, so higher selectivity needs more excess before any
    // cut.
    const float selOffset = (sel - 0.5f) * 2.0f * (sel >= 0.5f ? config.selectivityUpDb : config.selectivityDownDb);

    float transientOffset = config.transientOffsetDb;
    const float attackClamped = std::clamp (controls.attackScale, 0.01f, 1.0f);
    if (attackClamped < 1.0f && config.transientAttackCurve != 0.0f)
        transientOffset *= std::pow (attackClamped, config.transientAttackCurve);

    const float cutFactor = config.cutScale * (controls.hardMode ? config.hardCutFactor : 1.0f);
    const float transientRange = std::max (config.transientRangeDb, 0.05f);
    const float excessScale = std::max (config.excessScale, 0.05f);
    const float biasRamp = std::max (config.biasRampDb, 0.05f);
    const float kneeWidth = config.cutKneeDb;

    // modulation: how much more the wide window moved than the narrow one
    for (size_t i = 0; i < (size_t) numBands; ++i)
        modulation[i] = (wideDb[i] - wideSm[i]) - (narrowDb[i] - narrowSm[i]);
    if (config.modulationSmoothBands > 0)
        boxSmooth (modulation.data(), modulation.data(), config.modulationSmoothBands, 1);

    // the floor each band's level is measured against, with the band's correction and the sensitivity curve
    const int count = numBands;
    float* floor = floorDb.data();
    {
        const float* narrowLevel = narrowSm.data();
        const float* wideLevel = wideSm.data();
        const float* wideNow = wideDb.data();
        const float* correction = bandCorrDb.data();
        const float blend = config.floorBlend;
        // Mode 0 takes the higher envelope, 1 the narrow, 2 the wide; any other value blends the
        // wide envelope towards the current wide mean by floorBlend.
        switch (config.floorMode)
        {
            case 0:
                for (int i = 0; i < count; ++i)
                    floor[i] = std::max (narrowLevel[i], wideLevel[i]);
                break;
            case 1:
                std::copy (narrowLevel, narrowLevel + count, floor);
                break;
            case 2:
                std::copy (wideLevel, wideLevel + count, floor);
                break;
            default:
                for (int i = 0; i < count; ++i)
                    floor[i] = wideLevel[i] + (wideNow[i] - wideLevel[i]) * blend;
                break;
        }
        for (int i = 0; i < count; ++i)
            floor[i] += correction[i];
        if (curve != nullptr)
            for (int i = 0; i < count; ++i)
                floor[i] += curve[bandCurveBin[(size_t) i]];
    }

    // amount, excess and cut of every band: no branches, so the loops vectorise
    {
        using namespace fastmath;
        const float* M = modulation.data();
        const float* narrowLevel = narrowDb.data();
        const float* narrowSmooth = narrowSm.data();
        const float* biasOf = smallBias.data();
        const float* presence = presenceBand.data();
        float* amountOut = amount.data();
        float* excessOut = excess.data();
        float* over = overDb.data();
        const float negativeOffset = config.transientNegOffsetDb, kneeDb = config.kneeDb;
        const float biasDb = config.excessBiasDb, envelopeOffset = envelopeBlend * config.envelopeOffsetDb;
        const float halfKnee = 0.5f * kneeWidth, kneeSpan = 2.0f * kneeWidth;
        // the level over the threshold through a soft-plus knee (or a hard one), saturating towards 1
        const auto amountOf = [&] (float e)
        { return (1.0f - fastmath::exp (-e / amountScale)) * depthRamp * gateValue; };
        if (kneeDb > 0.0f)
            for (int i = 0; i < count; ++i)
                amountOut[i] = amountOf (kneeDb * softPlus (minOf ((floor[i] - threshold) / kneeDb, 30.0f)));
        else
            for (int i = 0; i < count; ++i)
                amountOut[i] = amountOf (maxOf (floor[i] - threshold, 0.0f));
        for (int i = 0; i < count; ++i)
        {
            const float m = M[i];
            // Positive modulation is measured past transientOffset and negative past the negative
            // offset. Example: m = 6, offset 3, range 6 gives smoothstep(0.5) = 0.5, adding 3 dB
            // of excess.
            const float transient =
                smoothstep ((m >= 0.0f ? m - transientOffset : -m - negativeOffset) / transientRange);
            excessOut[i] = (narrowLevel[i] - narrowSmooth[i]) + transient * m;

            // the excess over its bias through a quadratic knee, with the bias added back above biasRamp
            const float bias = biasOf[i] + biasDb;
            const float o = excessOut[i] / excessScale - selOffset - envelopeOffset - bias;
            const float inKnee = (o + halfKnee) * (o + halfKnee) / kneeSpan;
            const float kneed =
                kneeWidth > 0.0f ? (o <= -halfKnee ? 0.0f : (o < halfKnee ? inKnee : o)) : maxOf (o, 0.0f);
            // The bias is added back in proportion to the kneed excess, fully once it reaches
            // biasRamp.
            over[i] = minOf (kneed / biasRamp, 1.0f) * bias + kneed;
        }
        if (config.cutCurve != 1.0f)
            for (int i = 0; i < count; ++i)
                if (over[i] > 0.0f)
                    over[i] = config.cutCurveRefDb * std::pow (over[i] / config.cutCurveRefDb, config.cutCurve);

        float* cutOut = cut.data();
        const float maxCut = config.maxCutDb;
        for (int i = 0; i < count; ++i)
            cutOut[i] = minOf (amountOut[i] * cutFactor * presence[i] * over[i], maxCut);
    }

    // attack (and the hold restarts) while the cut deepens, then the hold counts down, then release; written
    // with selects only, so that the loop vectorises
    {
        const float* cuts = cut.data();
        float* gains = gainDb.data();
        int* holds = hold.data();
        const float attack = attackCoeff, release = releaseCoeff;
        const int holdLength = holdFrameCount;
        for (int i = 0; i < count; ++i)
        {
            const float target = -cuts[i], c = gains[i];
            const int held = holds[i];
            // Attack when the target cut is deeper than the current gain, restarting the hold.
            // Otherwise hold while the count is 1 or more, counting down, then release. Example:
            // hold 2 keeps the gain for two intervals before release.
            const bool attacking = c > target;
            const bool releasing = ! attacking & (held < 1);
            const float moved = c + (target - c) * (attacking ? attack : release);
            const float next = (attacking | releasing) ? moved : c;
            holds[i] = attacking ? holdLength : (releasing ? held : held - 1);
            // Gains shallower than -0.005 dB snap to exactly 0.
            gains[i] = next > -0.005f ? 0.0f : next;
        }
    }

    // the gains back onto the bins of the output range
    const float* const gains[1] = { gainDb.data() };
    float* const gainsOut[1] = { gainBins.data() };
    // Writes gainBins only over outFirst..outLast (empty when outLast is below outFirst); bins
    // outside keep what reset left.
    const int below = std::min (outFirst, bins) - 1, above = std::max (outLast, below) + 1;
    toBins (gains, gainsOut, below + 1, above - 1);
}

} // namespace reso
