#include "SpectrumAverager.h"

#include "engine/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace reso::render
{

namespace
{
// frame[k] = |re[k] + i im[k]|^2 for the first channel, += for the others.
RESO_VECTOR_CLONES void framePowers (const float* re, const float* im, float* frame, int bins, bool first) noexcept
{
    if (first)
        for (int k = 0; k < bins; ++k)
            frame[k] = re[k] * re[k] + im[k] * im[k];
    else
        for (int k = 0; k < bins; ++k)
            frame[k] += re[k] * re[k] + im[k] * im[k];
}

// sum[k] += frame[k]: the frame's powers into the average's sums, in double precision.
RESO_VECTOR_CLONES void addPowers (const float* frame, double* sum, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
        sum[k] += frame[k];
}
} // namespace

int SpectrumAverager::frameSizeFor (double sampleRate)
{
    int size = 2048;
    while (size < 16384 && sampleRate / size > 12.0)
        size *= 2;
    return size;
}

void SpectrumAverager::prepare (double sampleRate, int channels)
{
    rate = sampleRate;
    numChannels = std::max (1, channels);
    const int n = frameSizeFor (sampleRate);
    fft.prepare (n);

    ring.assign ((size_t) numChannels, std::vector<float> ((size_t) n, 0.0f));
    window.resize ((size_t) n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * i / n));
        sum += window[(size_t) i];
    }
    windowGain = 0.5 * sum;

    re.assign ((size_t) n / 2 + 1, 0.0f);
    im.assign ((size_t) n / 2 + 1, 0.0f);
    powerSum.assign ((size_t) n / 2 + 1, 0.0);
    framePower.assign ((size_t) n / 2 + 1, 0.0f);
    writePosition = 0;
    untilFrame = n;
    frameCount = 0;
}

void SpectrumAverager::add (const float* const* channels, int numSamples)
{
    const int n = fft.size();
    for (int done = 0; done < numSamples;)
    {
        // into the ring up to its end or the end of the next frame, whichever comes first
        const int count = std::min ({ numSamples - done, untilFrame, n - writePosition });
        for (int c = 0; c < numChannels; ++c)
            std::copy (channels[c] + done, channels[c] + done + count, ring[(size_t) c].begin() + writePosition);
        writePosition = (writePosition + count) % n;
        untilFrame -= count;
        done += count;

        if (untilFrame == 0)
        {
            analyseFrame (writePosition); // the oldest sample: the ring holds the whole frame
            untilFrame = n / 2;
        }
    }
}

// The frame starts at a multiple of half its size in the ring, where the windowed transform reads it in place.
void SpectrumAverager::analyseFrame (int start)
{
    const int bins = (int) powerSum.size();
    for (size_t c = 0; c < ring.size(); ++c)
    {
        fft.forwardWindowed (ring[c].data(), start, window.data(), re.data(), im.data());
        framePowers (re.data(), im.data(), framePower.data(), bins, c == 0);
    }
    addPowers (framePower.data(), powerSum.data(), bins);
    ++frameCount;
}

void SpectrumAverager::finish()
{
    const int n = fft.size();
    if (frameCount > 0 || untilFrame == n)
        return;

    for (auto& samples : ring)
        std::fill (samples.begin() + writePosition, samples.end(), 0.0f);
    analyseFrame (0);
    writePosition = 0;
    untilFrame = n;
}

std::vector<float> SpectrumAverager::levelsDb() const
{
    std::vector<float> levels (powerSum.size(), -200.0f);
    if (frameCount == 0)
        return levels;

    const double norm = 1.0 / ((double) frameCount * numChannels * windowGain * windowGain);
    for (size_t k = 0; k < levels.size(); ++k)
        levels[k] = (float) std::max (-200.0, 10.0 * std::log10 (powerSum[k] * norm + 1.0e-30));
    return levels;
}

} // namespace reso::render
