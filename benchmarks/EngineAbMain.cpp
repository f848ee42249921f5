#include "BenchCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// engine-ab: the engine of this checkout against another revision's (built in by scripts/engine-ab.sh), on the
// benchmark programme, the two running turn about in slices of 50 ms of audio (each going first every other
// slice), so that whatever else the machine does weighs on both alike. Prints each one's CPU time per hop, the
// ratio of the totals and the median of the per-slice ratios, and whether the two gave the same output bits (if
// not, the largest and the RMS difference of their samples in dBFS).
// The same code on both sides reads between 0.98 and 1.00: differences under 3 % are not shown by one run.

void* abMake_baseline (int, int, int, int);
double abRun_baseline (void*, const float*, const float*, int, int);
double abChecksum_baseline (void*);
const float* abOutput_baseline (void*, int*);
void abDestroy_baseline (void*);
void* abMake_current (int, int, int, int);
double abRun_current (void*, const float*, const float*, int, int);
double abChecksum_current (void*);
const float* abOutput_current (void*, int*);
void abDestroy_current (void*);

namespace
{
int option (int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], name) == 0)
            return std::atoi (argv[i + 1]);
    return fallback;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace reso::bench;
    const int fftSize = option (argc, argv, "--fft", 2048);
    const int mode = option (argc, argv, "--mode", 0); // stereo mode; -1: mono
    const int block = std::max (1, option (argc, argv, "--block", fftSize / 8));
    const int seconds = std::max (1, option (argc, argv, "--seconds", 30));
    const int channels = mode < 0 ? 1 : 2;

    const auto& signal = programme();
    const float* left = signal[0].data();
    const float* right = signal[1].data();

    void* baseline = abMake_baseline (fftSize, std::max (mode, 0), channels, block);
    void* current = abMake_current (fftSize, std::max (mode, 0), channels, block);
    const int settle = (int) (2.0 * sampleRate / block), slice = std::max (1, (int) (0.05 * sampleRate / block));
    abRun_baseline (baseline, left, right, signalLength, settle);
    abRun_current (current, left, right, signalLength, settle);

    std::vector<double> ratios;
    double baselineTotal = 0.0, currentTotal = 0.0;
    double largest = 0.0, differenceEnergy = 0.0, outputEnergy = 0.0;
    long long samples = 0;
    const int slices = (int) (seconds / 0.05);
    for (int s = 0; s < slices; ++s)
    {
        // which one goes first alternates: the second of a pair runs measurably faster (caches, clock)
        double a = 0.0, b = 0.0;
        if (s % 2 == 0)
        {
            a = abRun_baseline (baseline, left, right, signalLength, slice);
            b = abRun_current (current, left, right, signalLength, slice);
        }
        else
        {
            b = abRun_current (current, left, right, signalLength, slice);
            a = abRun_baseline (baseline, left, right, signalLength, slice);
        }
        baselineTotal += a;
        currentTotal += b;

        int count = 0, otherCount = 0;
        const float* x = abOutput_baseline (baseline, &count);
        const float* y = abOutput_current (current, &otherCount);
        for (int i = 0; i < std::min (count, otherCount); ++i)
        {
            const double d = (double) y[i] - x[i];
            largest = std::max (largest, std::abs (d));
            differenceEnergy += d * d;
            outputEnergy += (double) x[i] * x[i];
        }
        samples += std::min (count, otherCount);
        if (a > 0.0)
            ratios.push_back (b / a);
    }
    std::sort (ratios.begin(), ratios.end());

    const double hops = (double) slices * slice * block / (fftSize / 8);
    const bool same = abChecksum_baseline (baseline) == abChecksum_current (current);
    std::printf ("N %d, %s, host blocks of %d, %d s of audio each, turn about in slices of %d blocks\n", fftSize,
        mode < 0 ? "mono" : (mode == 0 ? "stereo L/R" : (mode == 1 ? "stereo linked" : "stereo M/S")), block, seconds,
        slice);
    std::printf (
        "baseline %8.0f ns/hop\ncurrent  %8.0f ns/hop\n", 1e9 * baselineTotal / hops, 1e9 * currentTotal / hops);
    std::printf ("current / baseline: %.3f (totals), %.3f (median slice)\n", currentTotal / baselineTotal,
        ratios.empty() ? 0.0 : ratios[ratios.size() / 2]);
    std::printf ("outputs: %s\n", same ? "bit-identical" : "DIFFERENT");
    if (! same && samples > 0)
    {
        const auto dbfs = [] (double x) { return 20.0 * std::log10 (std::max (x, 1e-30)); };
        std::printf ("difference: largest %.1f dBFS, RMS %.1f dBFS (the output's RMS %.1f dBFS)\n", dbfs (largest),
            dbfs (std::sqrt (differenceEnergy / (double) samples)), dbfs (std::sqrt (outputEnergy / (double) samples)));
    }

    abDestroy_baseline (baseline);
    abDestroy_current (current);
    return 0;
}
