/*
 * Keeps a per-bin gain mask in dB and moves it from frame to frame. prepare must run first: it
 * sizes the four bin buffers and turns the configured attack, release and slew times into
 * per-frame amounts. Each build first draws this frame's notches into raw, then may smooth raw
 * through scratch, then moves current towards raw. combine then writes final from current and the
 * band gains. Because build marks final invalid, curve gives current until combine has run after
 * that build.
 */
#include "NotchMask.h"

#include "FastMath.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>

namespace reso
{

namespace
{
// One-pole coefficient for a step of dtMs: 1 - exp (-dt / tau). With dt = tau = 10 ms it is 1 -
// e^-1 ≈ 0.632. A tau of zero, a negative tau or NaN gives 1, so the value is taken in one step.
float onePole (double dtMs, double tauMs) noexcept
{
    return tauMs > 0.0 ? (float) (1.0 - std::exp (-dtMs / tauMs)) : 1.0f;
}

float clamp01 (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }
} // namespace

void NotchMask::prepare (int fftSize, double sampleRate, const EngineConfig& cfg, int periodSamples)
{
    config = cfg;
    bins = fftSize / 2 + 1;
    // Milliseconds per analysis frame; for example, 512 samples at 48 kHz give 10.667 ms. The
    // attack, release and slew values below are all per frame.
    framePeriodMs = periodSamples * 1000.0 / sampleRate;
    attackCoeff = onePole (framePeriodMs, config.notchAttackMs);
    releaseCoeff = onePole (framePeriodMs, config.notchReleaseMs);
    // The cached scales start at 1 to match the unscaled coefficients just made; build recomputes
    // a coefficient only when a control scale differs from its cached value.
    cachedAttackScale = 1.0f;
    cachedReleaseScale = 1.0f;
    slewDb = (float) (config.notchSlewDbPerMs * framePeriodMs);

    rawGains.assign ((size_t) bins, 0.0f);
    currentGains.assign ((size_t) bins, 0.0f);
    scratch.assign ((size_t) bins, 0.0f);
    finalGains.assign ((size_t) bins, 0.0f);
    finalValidFlag = false;
}

void NotchMask::reset() noexcept
{
    std::fill (rawGains.begin(), rawGains.end(), 0.0f);
    std::fill (currentGains.begin(), currentGains.end(), 0.0f);
    std::fill (finalGains.begin(), finalGains.end(), 0.0f);
    finalValidFlag = false;
}

// The threshold moves with selectivity and is thresholdDb at selectivity 0.5. The knee runs from
// 12 dB at sharpness 0 to 2 dB at sharpness 1.
float NotchMask::strength (float levelDb, const BlockControls& controls, const EngineConfig& cfg) noexcept
{
    const float knee = 12.0f - 10.0f * controls.sharpness;
    float e = levelDb - ((controls.selectivity - 0.5f) * cfg.selectivitySpanDb + cfg.thresholdDb);

    // Soft knee: below -knee/2 there is no excess. Inside the knee the excess is the quadratic (e
    // + knee/2)² / (2 knee), which meets e at +knee/2. Example: knee 12 and e = 0 give 36 / 24 =
    // 1.5 dB.
    if (e <= -0.5f * knee)
        e = 0.0f;
    else if (e < 0.5f * knee)
        e = (e + 0.5f * knee) * (e + 0.5f * knee) / (2.0f * knee);

    // Without a start level the strength is a linear ramp up to strengthFullDb, capped at 1. If
    // strengthFullDb is not positive either, any positive excess gives full strength.
    if (cfg.strengthStartDb <= 0.0f)
        return cfg.strengthFullDb > 0.0f ? std::min (e / cfg.strengthFullDb, 1.0f) : (e > 0.0f ? 1.0f : 0.0f);

    // Smoothstep from start to full. Example: start 3 and full 9 with e = 6 give u = 0.5 and
    // strength 0.5. The denominator is floored at 0.001, so full <= start acts as a near step.
    float start = cfg.strengthStartDb;
    if (controls.hardMode)
        start = std::max (start - cfg.hardKneeShiftDb, 0.0f);
    const float u = clamp01 ((e - start) / std::max (cfg.strengthFullDb - start, 0.001f));
    return u * u * (3.0f - 2.0f * u);
}

RESO_VECTOR_CLONES void NotchMask::build (const PeakRecord* peaks, int count, const BlockControls& controls,
    int firstBin, int lastBin, const float* amountPerBin, const float* presencePerBin) noexcept
{
    // raw holds only this frame's notches. Clearing it also drops any notch whose peak has gone.
    std::fill (rawGains.begin(), rawGains.end(), 0.0f);
    finalValidFlag = false;
    if (bins == 0)
        return;

    // The floating-point values are compared exactly, so exp runs only when a scale changes. Each
    // scale is floored at 0.01 of the configured time.
    if (controls.attackScale != cachedAttackScale)
    {
        cachedAttackScale = controls.attackScale;
        attackCoeff = onePole (framePeriodMs, (double) config.notchAttackMs * std::max (controls.attackScale, 0.01f));
    }
    if (controls.releaseScale != cachedReleaseScale)
    {
        cachedReleaseScale = controls.releaseScale;
        releaseCoeff =
            onePole (framePeriodMs, (double) config.notchReleaseMs * std::max (controls.releaseScale, 0.01f));
    }

    // The range is clamped to the bins. When firstBin > lastBin, lo exceeds hi and every per-bin
    // loop below is empty.
    const int lo = std::max (firstBin, 0);
    const int hi = std::min (lastBin, bins - 1);
    float* raw = rawGains.data();

    // The half-width is 3 × the peak width at sharpness 0 and 1 × at sharpness 1.
    const float widthFactor = 3.0f - 2.0f * controls.sharpness;
    const float hardFactor = controls.hardMode ? config.hardDepthFactor : 1.0f;

    // depth factors that do not depend on the peak
    const float s = clamp01 (controls.sharpness);
    // The sharpness depth factor rises linearly from 0 at s = 0 to 1 at s = 0.5, then to
    // notchSharpMax at s = 1. Example: s = 0.75 with a maximum of 2 gives 1.5.
    const float sharpFactor = s < 0.5f ? 2.0f * s : 1.0f + (config.notchSharpMax - 1.0f) * (2.0f * s - 1.0f);
    // Both spans are floored at 0.001, so the ramps below never divide by zero when the full value
    // is at or below the start.
    const float qSpan = std::max (config.notchQFull, config.notchQStart + 0.001f) - config.notchQStart;
    const float levelSpan =
        std::max (config.notchLevelFullDb, config.notchLevelStartDb + 0.001f) - config.notchLevelStartDb;
    // The fallback depth is raised to fallbackDepthCurve; pow is skipped when the curve is 1.
    float fallbackDepth = std::max (controls.depth, 0.0f);
    if (config.fallbackDepthCurve != 1.0f)
        fallbackDepth = std::pow (fallbackDepth, config.fallbackDepthCurve);

    // Null peaks count as an empty list.
    for (int p = 0; p < (peaks != nullptr ? count : 0); ++p)
    {
        const PeakRecord& peak = peaks[p];
        if (peak.isProtected || ! std::isfinite (peak.fracBin))
            continue;

        const float strengthValue = strength (peak.levelDb, controls, config);
        float depth;
        if (amountPerBin != nullptr)
        {
            // The band amount and presence are read at the peak's bin, clamped into range. A
            // presence of 1 gives full weight. A presence of 0 leaves only the product of the q
            // ramp and the level ramp, so such a peak needs both high q and a high level to get
            // full depth.
            const int w = std::clamp (peak.bin, 0, bins - 1);
            const float qRamp = clamp01 ((peak.q - config.notchQStart) / qSpan);
            const float levelRamp = clamp01 ((peak.levelDb - config.notchLevelStartDb) / levelSpan);
            const float presence = presencePerBin != nullptr ? presencePerBin[w] : 1.0f;
            const float weight = presence + (1.0f - presence) * qRamp * levelRamp;
            depth = strengthValue * sharpFactor * config.notchDepthDb * hardFactor * amountPerBin[w] * weight;
        }
        else
        {
            depth = strengthValue * fallbackDepth * config.fallbackDepthDb * hardFactor;
        }

        // A notch shallower than 0.01 dB, or a NaN depth, draws nothing.
        if (! (depth >= 0.01f))
            continue;

        // Example: width 2 bins at sharpness 0.5 gives a factor of 2 and a half-width of 4. A flat
        // fraction of 0.25 then gives a flat top of 0.5 bins and a flank of 3.5. The flat top is
        // capped at 60 % of the half-width, so the flank never has zero length while the
        // half-width is positive.
        const float halfWidth = std::max (peak.widthBins * widthFactor, config.notchMinHalfWidthBins);
        const float flat = std::min (peak.widthBins * config.notchFlatFraction, 0.6f * halfWidth);
        // The covered bins are rounded outward and clipped to lo..hi. from > to means the notch
        // lies wholly outside the range.
        const float from = std::max ((float) lo, std::floor (peak.fracBin - halfWidth));
        const float to = std::min ((float) hi, std::ceil (peak.fracBin + halfWidth));
        if (! (from <= to))
            continue;
        // a flat top, then a raised-cosine flank down to 0 at halfWidth
        const float centre = peak.fracBin, slope = halfWidth - flat;
        for (int j = (int) from; j <= (int) to; ++j)
        {
            const float d = std::abs ((float) j - centre);
            // t runs from 0 at the edge of the flat top to 1 at halfWidth. Bins at or beyond
            // halfWidth get 0, which leaves raw unchanged.
            const float t = d <= flat ? 0.0f : (d - flat) / slope;
            const float notch = d < halfWidth ? -depth * fastmath::raisedCosine (t) : 0.0f;
            // Where notches overlap, the deeper one wins; depths are not summed.
            raw[j] = fastmath::minOf (raw[j], notch);
        }
    }

    // Example of the smoothing: neighbours -6 and 0 around a bin at 0 give min (0, -1.5) = -1.5. A
    // bin that is already deeper than the average keeps its own value.
    if (config.notchSmoothingOn && lo <= hi)
    {
        // a three-tap average that may only deepen a bin; at the ends of the bin range the end bin stands in
        // for its missing neighbour
        float* smoothed = scratch.data();
        const auto smooth = [raw] (int j, float left, float right)
        { return fastmath::minOf (raw[j], 0.25f * left + 0.5f * raw[j] + 0.25f * right); };
        const int last = bins - 1;
        smoothed[lo] = smooth (lo, raw[std::max (lo - 1, 0)], raw[std::min (lo + 1, last)]);
        for (int j = lo + 1; j < hi; ++j)
            smoothed[j] = smooth (j, raw[j - 1], raw[j + 1]);
        if (hi > lo)
            smoothed[hi] = smooth (hi, raw[hi - 1], raw[std::min (hi + 1, last)]);
        // outside lo .. hi the smoothed mask is the drawn one (0): the buffers trade places
        std::fill (smoothed, smoothed + lo, 0.0f);
        std::fill (smoothed + hi + 1, smoothed + bins, 0.0f);
        // Swapping exchanges the buffers without copying. The old raw becomes scratch, and the
        // next smoothing overwrites all of it.
        std::swap (rawGains, scratch);
        raw = rawGains.data();
    }

    float* current = currentGains.data();
    const bool ballistics = config.notchBallisticsOn;
    const bool slew = config.notchSlewOn;
    // Bins outside lo..hi keep their earlier current values in every branch. std::max (hi + 1, lo)
    // keeps the copy range non-negative when lo > hi.
    if (! ballistics && ! slew)
    {
        std::copy (raw + lo, raw + std::max (hi + 1, lo), current + lo);
        return;
    }
    // towards the drawn mask with attack or release, by at most the slew per frame; a millionth of a dB is no cut
    const float attack = attackCoeff, release = releaseCoeff, step = slewDb;
    using namespace fastmath;
    const auto settle = [] (float v) { return snapToZero (minOf (v, 0.0f), 1.0e-6f); };
    if (ballistics && slew)
        for (int j = lo; j <= hi; ++j)
        {
            const float c = current[j], target = raw[j];
            // A target below the current value deepens the cut and uses attack; otherwise release
            // applies. Example: current 0, target -12, attack 0.5 gives -6. A slew of 2 dB per
            // frame then limits the move to -2.
            const float moved = c + (target - c) * (target < c ? attack : release);
            current[j] = settle (c + clampTo (moved - c, -step, step));
        }
    else if (ballistics)
        for (int j = lo; j <= hi; ++j)
        {
            const float c = current[j], target = raw[j];
            current[j] = settle (c + (target - c) * (target < c ? attack : release));
        }
    else
        for (int j = lo; j <= hi; ++j)
        {
            const float c = current[j], target = raw[j];
            current[j] = settle (c + clampTo (target - c, -step, step));
        }
}

RESO_VECTOR_CLONES void NotchMask::combine (const float* bandGains, int firstBin, int lastBin) noexcept
{
    const float* current = currentGains.data();
    float* out = finalGains.data();
    // With null bandGains, lo is bins, so the loop is empty and final is a plain copy of current.
    const int lo = bandGains != nullptr ? std::max (firstBin, 0) : bins;
    const int hi = bandGains != nullptr ? std::min (lastBin, bins - 1) : bins - 1;
    std::copy (current, current + std::min (lo, bins), out);
    for (int j = lo; j <= hi; ++j)
        out[j] = fastmath::minOf (current[j], bandGains[j]);
    // std::max (hi + 1, lo) keeps the tail copy from going back over bins the loop has already
    // written.
    std::copy (current + std::max (hi + 1, lo), current + bins, out + std::max (hi + 1, lo));
    finalValidFlag = true;
}

void NotchMask::copyFrom (const NotchMask& other) noexcept
{
    // Only min (sizes) elements are copied, so masks prepared with different sizes never overrun.
    // Config, coefficients and caches are not copied.
    const auto copy = [] (const AlignedVector<float>& from, AlignedVector<float>& to)
    { std::copy_n (from.begin(), std::min (from.size(), to.size()), to.begin()); };
    copy (other.rawGains, rawGains);
    copy (other.currentGains, currentGains);
    copy (other.finalGains, finalGains);
    finalValidFlag = other.finalValidFlag;
}

} // namespace reso
