#include "ResoEngine.h"

#include "Scan.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define RESO_HAS_MXCSR 1
#elif defined(__aarch64__)
#define RESO_HAS_FPCR 1
#endif

namespace reso
{

namespace
{
constexpr float quarterPi = 0.785398163397448f;

// Sets flush-to-zero and denormals-are-zero for its lifetime and restores the previous state.
struct ScopedFlushDenormals
{
#if RESO_HAS_MXCSR
    ScopedFlushDenormals() noexcept
        : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | 0x8040u);
    }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }
    unsigned int saved;
#elif RESO_HAS_FPCR
    // FZ, bit 24 of the floating-point control register
    ScopedFlushDenormals() noexcept
    {
        asm volatile("mrs %0, fpcr" : "=r"(saved));
        asm volatile("msr fpcr, %0" : : "r"(saved | (1ull << 24)));
    }
    ~ScopedFlushDenormals() { asm volatile("msr fpcr, %0" : : "r"(saved)); }
    unsigned long long saved;
#endif
};

inline float sanitise (float x) noexcept { return std::abs (x) < 1.0e9f ? x : 0.0f; }
} // namespace

void ResoEngine::prepare (double sampleRate, const EngineConfig& config, int numChannels)
{
    channelCount = numChannels < 2 ? 1 : 2;
    n = config.fftSize;
    rate = sampleRate;

    for (int c = 0; c < channelCount; ++c)
    {
        channels[c].prepare (sampleRate, config);
        channels[c].setControls (controls);
    }
    // the second channel runs each hop stage after the first, with the same controls
    channels[1].followChannel (channelCount > 1 ? &channels[0] : nullptr);
    controlsLoaded = false; // the channel count may have changed: the next controls go to every channel

    cosRing.assign ((size_t) n, 1.0f);
    sinRing.assign ((size_t) n, 0.0f);
    for (auto* buffer : { &in0, &in1, &out0, &out1, &side, &cosBuf, &sinBuf })
        buffer->assign ((size_t) workSize, 0.0f);
    ringMask = n - 1;
    maxStep = 3.14159265358979f / 16384.0f;
    resetStereoState();

    trimCoefficient = (float) (1.0 - std::exp (-1000.0 / (std::max (config.outputSmoothingMs, 0.1f) * sampleRate)));
    trimSnap = true;
}

void ResoEngine::reset() noexcept
{
    for (int c = 0; c < channelCount; ++c)
        channels[c].reset();
    resetStereoState();
    trimSnap = true;
}

void ResoEngine::resetStereoState() noexcept
{
    angle = controls.stereoMode == 2 ? quarterPi : 0.0f;
    cosAngle = std::cos (angle);
    sinAngle = std::sin (angle);
    std::fill (cosRing.begin(), cosRing.end(), cosAngle);
    std::fill (sinRing.begin(), sinRing.end(), sinAngle);
    unturnedSamples = angle == 0.0f ? n : 0;
    ringWrite = 0;
    transitionCounter = 0;
}

void ResoEngine::loadBlockControls (const BlockControls& newControls) noexcept
{
    // hosts hand the same controls block after block: the same bytes need no second cleaning (the
    // channels keep what they were given; unequal padding bytes only cost a cleaning that was not needed)
    if (controlsLoaded && std::memcmp (&newControls, &lastLoaded, sizeof lastLoaded) == 0)
        return;
    std::memcpy (&lastLoaded, &newControls, sizeof lastLoaded);
    controlsLoaded = true;

    controls = sanitised (newControls);
    for (int c = 0; c < channelCount; ++c)
        channels[c].setControls (controls);
    trimTarget = std::pow (10.0f, controls.trimDb / 20.0f);
}

void ResoEngine::stepTrim (float targetTrim) noexcept
{
    // snaps within 1e-6, or once a step no longer moves the gain (single precision stalls short of 1e-6)
    if (trimGain != targetTrim)
    {
        const float next = trimGain + (targetTrim - trimGain) * trimCoefficient;
        trimGain = (next == trimGain || std::abs (targetTrim - next) < 1.0e-6f) ? targetTrim : next;
    }
}

void ResoEngine::process (float* left, float* right, int numSamples) noexcept
{
    ScopedFlushDenormals noDenormals;

    const float targetTrim = trimTarget;
    if (trimSnap)
    {
        trimGain = targetTrim;
        trimSnap = false;
    }
    const bool trimActive = ! (trimGain == 1.0f && targetTrim == 1.0f);

    if (numSamples <= 0 || left == nullptr || n <= 0)
        return;

    if (channelCount == 1 || right == nullptr)
        processMono (left, numSamples, targetTrim, trimActive);
    else
        processStereo (left, right, numSamples, targetTrim, trimActive);
}

void ResoEngine::processMono (float* samples, int numSamples, float targetTrim, bool trimActive) noexcept
{
    auto& ch = channels[0];

    for (int done = 0; done < numSamples;)
    {
        const int piece = std::min (numSamples - done, ch.hopSize() - ch.samplesSinceHop());
        ch.processSamples (samples + done, samples + done, piece, nullptr);
        if (ch.hopDue())
            ch.runHop();
        done += piece;
    }

    if (trimActive)
        applyTrim (samples, nullptr, numSamples, targetTrim);
}

// The matrix at the input: each sample rotated by the angle, which moves towards the target by at most maxStep
// per sample; the angle of every sample is kept for the output.
RESO_VECTOR_CLONES void ResoEngine::matrixIn (
    const float* l, const float* r, int count, float target, bool link) noexcept
{
    float* a = in0.data();
    float* b = in1.data();
    float* c = cosBuf.data();
    float* s = sinBuf.data();

    if (angle == target) // at rest at 0 or at a quarter turn: the same rotation throughout
    {
        const float cosNow = angle != 0.0f ? cosAngle : 1.0f, sinNow = angle != 0.0f ? sinAngle : 0.0f;
        if (angle != 0.0f)
            for (int i = 0; i < count; ++i)
            {
                const float x0 = sanitise (l[i]), x1 = sanitise (r[i]);
                a[i] = sinNow * x1 + cosNow * x0;
                b[i] = cosNow * x1 - sinNow * x0;
            }
        else
            for (int i = 0; i < count; ++i)
            {
                a[i] = sanitise (l[i]);
                b[i] = sanitise (r[i]);
            }
        std::fill (c, c + count, cosNow);
        std::fill (s, s + count, sinNow);
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const float x0 = sanitise (l[i]);
            const float x1 = sanitise (r[i]);

            if (angle != target)
            {
                angle += std::clamp (target - angle, -maxStep, maxStep);
                if (std::abs (target - angle) < 1.0e-6f)
                    angle = target;
                cosAngle = std::cos (angle);
                sinAngle = std::sin (angle);
            }
            if (angle != 0.0f && angle != quarterPi)
                transitionCounter = n + 512;

            if (angle != 0.0f)
            {
                a[i] = sinAngle * x1 + cosAngle * x0;
                b[i] = cosAngle * x1 - sinAngle * x0;
                c[i] = cosAngle;
                s[i] = sinAngle;
            }
            else
            {
                a[i] = x0;
                b[i] = x1;
                c[i] = 1.0f;
                s[i] = 0.0f;
            }
        }
    }

    if (link)
        for (int i = 0; i < count; ++i)
            side[(size_t) i] = 0.5f * (sanitise (l[i]) + sanitise (r[i]));
}

// The matrix at the output: each sample turned back with the angle that its own input had N samples earlier.
RESO_VECTOR_CLONES void ResoEngine::matrixOut (float* l, float* r, int count) noexcept
{
    // the angles of these samples go into the ring, those of the samples N earlier come out in their place
    float* c = cosBuf.data();
    float* s = sinBuf.data();
    forEachRun ((int) (ringWrite & ringMask), count, n,
        [&] (int from, int length, int offset)
        {
            float* cosines = cosRing.data() + from;
            float* sines = sinRing.data() + from;
            for (int i = 0; i < length; ++i)
            {
                std::swap (cosines[i], c[offset + i]);
                std::swap (sines[i], s[offset + i]);
            }
        });
    ringWrite += count;
    turnBack (out0.data(), out1.data(), c, s, l, r, count);
}

RESO_VECTOR_CLONES void ResoEngine::turnBack (const float* __restrict a, const float* __restrict b,
    const float* __restrict c, const float* __restrict s, float* __restrict l, float* __restrict r, int count) noexcept
{
    // every value loaded before the select, and one select per loop: otherwise GCC makes a branch of it and
    // the loop does not vectorise
    for (int i = 0; i < count; ++i)
    {
        const float x = a[i], y = b[i], cosine = c[i], sine = s[i];
        const float turned = x * cosine - y * sine;
        l[i] = sine != 0.0f ? turned : x;
    }
    for (int i = 0; i < count; ++i)
    {
        const float x = a[i], y = b[i], cosine = c[i], sine = s[i];
        const float turned = y * cosine + x * sine;
        r[i] = sine != 0.0f ? turned : y;
    }
}

// The trim on one or two channels, its gain one smoothing step further per sample while it moves.
void ResoEngine::applyTrim (float* left, float* right, int count, float targetTrim) noexcept
{
    if (trimGain == targetTrim)
    {
        const float gain = trimGain;
        for (int i = 0; i < count; ++i)
            left[i] *= gain;
        if (right != nullptr)
            for (int i = 0; i < count; ++i)
                right[i] *= gain;
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        stepTrim (targetTrim);
        left[i] *= trimGain;
        if (right != nullptr)
            right[i] *= trimGain;
    }
}

void ResoEngine::processStereo (float* left, float* right, int numSamples, float targetTrim, bool trimActive) noexcept
{
    const int mode = controls.stereoMode;
    const bool link = mode == 1;
    channels[0].setAnalysisOff (false);
    channels[1].setAnalysisOff (link);

    auto& ch0 = channels[0];
    auto& ch1 = channels[1];
    const float target = mode == 2 ? quarterPi : 0.0f;

    // after mono calls (no right channel) channel 1 missed samples: it restarts from silence, in step
    if (ch1.samplesDone() != ch0.samplesDone())
        ch1.resetInStepWith (ch0);

    for (int done = 0; done < numSamples;)
    {
        const int count = std::min ({ numSamples - done, ch0.hopSize() - ch0.samplesSinceHop(), workSize });
        float* l = left + done;
        float* r = right + done;

        // unturned, with only unturned samples in the rings, the matrix passes every sample as it is: the
        // channels then work on the host's buffers (they clean the samples themselves)
        const bool passThrough = angle == 0.0f && target == 0.0f && unturnedSamples >= n;
        if (passThrough)
        {
            if (link)
                for (int i = 0; i < count; ++i)
                    side[(size_t) i] = 0.5f * (sanitise (l[i]) + sanitise (r[i]));
            ch0.processSamples (l, l, count, link ? side.data() : nullptr);
            ch1.processSamples (r, r, count, nullptr);
        }
        else
        {
            // bad samples are cleaned per channel before the matrix, so one bad channel never spoils the other
            // (the angle only moves towards the target: at 0 before and after, it turned none of these samples)
            const bool unturned = angle == 0.0f;
            matrixIn (l, r, count, target, link);
            unturnedSamples = unturned && angle == 0.0f ? unturnedSamples + count : 0;
            ch0.processSamples (in0.data(), out0.data(), count, link ? side.data() : nullptr);
            ch1.processSamples (in1.data(), out1.data(), count, nullptr);
        }

        if (ch0.hopDue())
        {
            if (link)
            {
                ch0.transform();
                ch1.transform();
                if (ch0.isAnalysisFrame())
                    ch0.mergeLouderSpectrum (ch1);
                ch0.analyseFrame();
                if (ch0.isAnalysisFrame())
                {
                    ch1.copyMaskFrom (ch0);
                    ch1.clearPeaks();
                }
                ch0.applyAndResynthesise();
                ch1.applyAndResynthesise();
            }
            else if (transitionCounter < 1)
            {
                ch0.runHop();
                ch1.runHop();
            }
            else
            {
                // while the matrix turns, both channels use channel 0's gains
                ch0.transform();
                ch1.transform();
                ch0.analyseFrame();
                if (ch1.isAnalysisFrame())
                {
                    ch1.analyseFrame();
                    ch1.copyMaskFrom (ch0);
                }
                ch0.applyAndResynthesise();
                ch1.applyAndResynthesise();
            }
        }

        if (passThrough)
        {
            ringWrite += count; // the angles of these samples, all 0, would replace angles of 0
            unturnedSamples += count;
        }
        else
        {
            matrixOut (l, r, count);
        }
        if (trimActive)
            applyTrim (l, r, count, targetTrim);

        transitionCounter = std::max (0, transitionCounter - count);
        done += count;
    }
}

} // namespace reso
