#pragma once

#include "support/Signals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace reso::bench
{

inline constexpr double sampleRate = 48000.0;
inline constexpr int signalLength = 1 << 19; // about 10.9 s at 48 kHz, a multiple of every hop and block
inline constexpr int qualitySizes[] = { 1024, 2048, 4096 };

// A realistic stereo programme: pink noise with narrow resonances and a harmonic tone, the right channel
// partly correlated with the left so that every stereo mode has work to do.
inline const std::vector<std::vector<float>>& programme()
{
    static const auto signal = []
    {
        auto left = test::pinkNoise (signalLength, 7, 0.1f);
        const auto other = test::pinkNoise (signalLength, 8, 0.1f);
        std::vector<float> right ((size_t) signalLength);
        for (size_t t = 0; t < right.size(); ++t)
            right[t] = 0.6f * left[t] + 0.4f * other[t];
        test::addResonance (left, sampleRate, 180.0, 10.0, 10.0);
        test::addResonance (left, sampleRate, 2500.0, 12.0, 8.0);
        test::addResonance (right, sampleRate, 3700.0, 12.0, 10.0);
        test::addResonance (right, sampleRate, 7200.0, 9.0, 12.0);
        for (size_t t = 0; t < left.size(); ++t)
            for (int h = 1; h <= 6; ++h)
            {
                const float tone =
                    0.02f / (float) h * (float) std::sin (2.0 * 3.14159265358979 * 220.0 * h * (double) t / sampleRate);
                left[t] += tone;
                right[t] += 0.7f * tone;
            }
        return std::vector<std::vector<float>>{ std::move (left), std::move (right) };
    }();
    return signal;
}

// What the summary table needs from a case, stored as its counters: work per iteration and the reference.
inline void describeCase (
    benchmark::State& state, double hopsPerIteration, double audioSecondsPerIteration, int channels, int fftSize)
{
    state.counters["hops"] = hopsPerIteration;
    state.counters["audio_s"] = audioSecondsPerIteration;
    state.counters["ch"] = channels;
    state.counters["N"] = fftSize;
}

// One FFTW forward + inverse pair of size n (single precision, measured plans) on a windowed frame of the
// programme, timed on the thread's CPU clock: the reference a case's cost per hop and channel is divided by.
class ReferencePair
{
public:
    explicit ReferencePair (int n);
    ~ReferencePair();
    ReferencePair (const ReferencePair&) = delete;
    ReferencePair& operator= (const ReferencePair&) = delete;

    // The CPU time of count pairs, in seconds.
    double seconds (int count);

    struct Plans; // FFTW's plans and buffers for one size (FftBench.cpp)

private:
    std::unique_ptr<Plans> plans;
};

inline double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Runs step for two seconds of audio (stepSamples each) so that the analysis settles, then times it once per
// benchmark iteration, keeping the outputs alive. After every 50 ms of audio the timing pauses for FFTW pairs
// of size fftSize, as many as the hops of that audio (after one more that brings their data back into the
// caches), timed on their own: their mean goes into the counter "pair_ns", so that the case is divided by a
// reference measured turn about with it, under the same load.
template <typename Step>
void runSettledThenMeasure (
    benchmark::State& state, int stepSamples, Step&& step, const float* left, const float* right, int fftSize)
{
    for (int done = 0; done < (int) (2.0 * sampleRate); done += stepSamples)
        step();

    ReferencePair reference (fftSize);
    const int slice = std::max (1, (int) std::lround (0.05 * sampleRate / stepSamples));
    const int pairsPerSlice = std::max (1, (int) std::lround ((double) slice * stepSamples / (fftSize / 8)));
    double referenceSeconds = 0.0;
    long long pairs = 0;
    int stepsInSlice = 0;
    for (auto _ : state)
    {
        step();
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
        benchmark::ClobberMemory();
        if (++stepsInSlice == slice)
        {
            stepsInSlice = 0;
            state.PauseTiming();
            reference.seconds (1); // its data back in the caches, as the pair measured on its own has it
            referenceSeconds += reference.seconds (pairsPerSlice);
            pairs += pairsPerSlice;
            state.ResumeTiming();
        }
    }
    if (pairs > 0)
        state.counters["pair_ns"] = 1e9 * referenceSeconds / (double) pairs;
}

void registerFftBenchmarks();
void registerEngineBenchmarks();
void registerProcessorBenchmarks();

} // namespace reso::bench
