#include "BenchCommon.h"
#include "ProcessorBench.h"

#include "support/ProcessorHelpers.h"

#include <algorithm>
#include <cmath>
#include <ctime>

// The cost of single host blocks: "NORMAL" stereo through the processor in blocks of 64 samples, on a
// harmonic signal that keeps the pitch guard busy, with focus low and band 3's gain moved by automation before
// every block. Each block is timed on the thread's CPU clock (time spent preempted does not count), the run is
// repeated and every block keeps its cheapest pass, so that another program's interruptions drop out while a
// block that is expensive by itself stays expensive in every pass.

namespace
{

using namespace reso::bench;

constexpr int blockSize = 64;
constexpr int hopSize = 2048 / 8;
constexpr int settleBlocks = (int) (2.0 * sampleRate) / blockSize;
constexpr int measuredBlocks = (int) (20.0 * sampleRate) / blockSize;
constexpr int passes = 5;

// Pink noise, a 98 Hz tone with twelve partials (a harmonic series for both the detector and the pitch guard),
// a narrow resonance; the right channel partly correlated with the left.
std::vector<std::vector<float>> harmonicProgramme (int length)
{
    auto left = reso::test::pinkNoise (length, 31, 0.05f);
    const auto other = reso::test::pinkNoise (length, 32, 0.05f);
    std::vector<float> right ((size_t) length);
    for (size_t t = 0; t < right.size(); ++t)
        right[t] = 0.7f * left[t] + 0.3f * other[t];
    reso::test::addResonance (left, sampleRate, 3100.0, 12.0, 9.0);
    for (size_t t = 0; t < left.size(); ++t)
        for (int h = 1; h <= 12; ++h)
        {
            const float tone =
                0.04f / (float) h * (float) std::sin (2.0 * 3.14159265358979 * 98.0 * h * (double) t / sampleRate);
            left[t] += tone;
            right[t] += 0.8f * tone;
        }
    return { std::move (left), std::move (right) };
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

} // namespace

reso::bench::BlockSpikeReport reso::bench::measureBlockSpikes()
{
    const int totalBlocks = settleBlocks + measuredBlocks;
    const auto signal = harmonicProgramme (totalBlocks * blockSize);
    std::vector<double> best ((size_t) measuredBlocks, 1e30);

    for (int pass = 0; pass < passes; ++pass)
    {
        auto processor = reso::test::makePrepared (sampleRate, 2, blockSize);
        auto& tree = processor->getParameters();
        auto* focusLow = tree.getParameter ("focus_low");
        auto* bandGain = tree.getParameter ("b3_gain");
        const auto set = [] (juce::RangedAudioParameter* p, float plain)
        { p->setValueNotifyingHost (p->convertTo0to1 (plain)); };

        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        float* channels[] = { left.data(), right.data() };
        juce::AudioBuffer<float> buffer (channels, 2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < totalBlocks; ++b)
        {
            // slow triangle sweeps, a new value on every block
            const float phase = (float) (b % 4000) / 4000.0f;
            const float triangle = phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
            set (focusLow, 80.0f + 320.0f * triangle);
            set (bandGain, -6.0f + 12.0f * triangle);

            std::copy_n (signal[0].begin() + b * blockSize, blockSize, left.begin());
            std::copy_n (signal[1].begin() + b * blockSize, blockSize, right.begin());
            const double start = threadSeconds();
            processor->processBlock (buffer, midi);
            const double spent = threadSeconds() - start;
            benchmark::DoNotOptimize (left.data());

            if (b >= settleBlocks)
                best[(size_t) (b - settleBlocks)] = std::min (best[(size_t) (b - settleBlocks)], spent);
        }
    }

    // The processor starts at sample 0 after prepare: hops end at multiples of the hop size, the first hop is
    // an analysis hop, and then every second one.
    BlockSpikeReport report;
    report.passes = passes;
    report.blocks = measuredBlocks;
    std::vector<double> all, analysisHops, plainHops;
    for (int i = 0; i < measuredBlocks; ++i)
    {
        const long long end = (long long) (settleBlocks + i + 1) * blockSize;
        const double cost = best[(size_t) i];
        all.push_back (cost);
        if (end % hopSize == 0)
            ((end / hopSize) % 2 == 1 ? analysisHops : plainHops).push_back (cost);
        if (cost > report.worstSeconds)
        {
            report.worstSeconds = cost;
            report.worstKind =
                end % hopSize != 0 ? "no hop" : ((end / hopSize) % 2 == 1 ? "analysis hop" : "plain hop");
        }
    }
    report.medianSeconds = median (all);
    report.analysisHopSeconds = median (analysisHops);
    report.plainHopSeconds = median (plainHops);
    return report;
}
