#include "BenchCommon.h"

#include "engine/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <string>

// The cost floor of a hop: one forward plus one inverse real transform of size N, with FFTW (single
// precision, measured plans) and with the engine's own RealFft. The input is left untouched, so every
// iteration transforms the same windowed programme. A third row puts FFTW behind RealFft's interface (real and
// imaginary parts in arrays of their own): the same pair plus the copies into and out of that layout, the
// cheapest way FFTW could serve the engine without changing it.

namespace
{

using namespace reso::bench;

std::vector<float> windowedFrame (int n)
{
    const auto& signal = programme()[0];
    std::vector<float> frame ((size_t) n);
    for (int i = 0; i < n; ++i)
        frame[(size_t) i] =
            signal[(size_t) (48000 + i)] * (float) std::sqrt ((1.0 - std::cos (2.0 * 3.14159265358979 * i / n)) / 2.0);
    return frame;
}

} // namespace

// Measured FFTW plans for one size, their buffers, and the windowed programme in the input.
struct reso::bench::ReferencePair::Plans
{
    explicit Plans (int n)
        : input (fftwf_alloc_real ((size_t) n))
        , output (fftwf_alloc_real ((size_t) n))
        , spectrum (fftwf_alloc_complex ((size_t) n / 2 + 1))
        , forward (fftwf_plan_dft_r2c_1d (n, input, spectrum, FFTW_MEASURE))
        , inverse (fftwf_plan_dft_c2r_1d (n, spectrum, output, FFTW_MEASURE))
    {
        const auto frame = windowedFrame (n); // after planning: FFTW_MEASURE overwrites the arrays
        std::copy (frame.begin(), frame.end(), input);
    }

    ~Plans()
    {
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        fftwf_free (input);
        fftwf_free (output);
        fftwf_free (spectrum);
    }

    Plans (const Plans&) = delete;
    Plans& operator= (const Plans&) = delete;

    float* input;
    float* output;
    fftwf_complex* spectrum;
    fftwf_plan forward, inverse;
};

reso::bench::ReferencePair::ReferencePair (int n)
    : plans (std::make_unique<Plans> (n))
{
}

reso::bench::ReferencePair::~ReferencePair() = default;

double reso::bench::ReferencePair::seconds (int count)
{
    const double start = threadSeconds();
    for (int i = 0; i < count; ++i)
    {
        fftwf_execute (plans->forward);
        fftwf_execute (plans->inverse); // destroys the spectrum, which the next forward rebuilds
        benchmark::DoNotOptimize (plans->output);
        benchmark::ClobberMemory();
    }
    return threadSeconds() - start;
}

namespace
{

using FftwPlans = reso::bench::ReferencePair::Plans;

void fftwPair (benchmark::State& state, int n)
{
    FftwPlans fftw (n);
    for (auto _ : state)
    {
        fftwf_execute (fftw.forward);
        fftwf_execute (fftw.inverse); // destroys the spectrum, which the next forward rebuilds
        benchmark::DoNotOptimize (fftw.output);
        benchmark::ClobberMemory();
    }
    describeCase (state, 1.0, n / 8 / sampleRate, 1, n);
}

void fftwInRealFftLayout (benchmark::State& state, int n)
{
    FftwPlans fftw (n);
    std::vector<float> re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1);
    for (auto _ : state)
    {
        fftwf_execute (fftw.forward);
        for (size_t k = 0; k < re.size(); ++k)
        {
            re[k] = fftw.spectrum[k][0];
            im[k] = fftw.spectrum[k][1];
        }
        benchmark::DoNotOptimize (re.data());
        benchmark::DoNotOptimize (im.data());
        for (size_t k = 0; k < re.size(); ++k)
        {
            fftw.spectrum[k][0] = re[k];
            fftw.spectrum[k][1] = im[k];
        }
        fftwf_execute (fftw.inverse);
        benchmark::DoNotOptimize (fftw.output);
        benchmark::ClobberMemory();
    }
    describeCase (state, 1.0, n / 8 / sampleRate, 1, n);
}

void realFftPair (benchmark::State& state, int n)
{
    reso::RealFft fft;
    fft.prepare (n);
    const auto input = windowedFrame (n);
    std::vector<float> output ((size_t) n), re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1);

    for (auto _ : state)
    {
        fft.forward (input.data(), re.data(), im.data());
        fft.inverse (re.data(), im.data(), output.data());
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    describeCase (state, 1.0, n / 8 / sampleRate, 1, n);
}

} // namespace

void reso::bench::registerFftBenchmarks()
{
    for (int size : qualitySizes)
    {
        benchmark::RegisterBenchmark (("fft/fftw-pair/" + std::to_string (size)).c_str(), fftwPair, size)
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (
            ("fft/fftw-realfft-layout/" + std::to_string (size)).c_str(), fftwInRealFftLayout, size)
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (("fft/realfft-pair/" + std::to_string (size)).c_str(), realFftPair, size)
            ->Unit (benchmark::kMicrosecond);
    }
}
