#pragma once

#include "AlignedVector.h"
#include <vector>

namespace reso::fft
{

// Twiddles of one radix-4 step of length n: w^p, w^2p, w^3p for p = 0 .. n/4 - 1, w = exp (-2 pi i / n). For
// the step at stride 4 they are also laid out for eight lanes that hold two butterflies: each value four times,
// in six rows (w1r, w1i, w2r, w2i, w3r, w3i) of n floats each.
struct StageTwiddles
{
    const float *w1r = nullptr, *w1i = nullptr, *w2r = nullptr, *w2i = nullptr, *w3r = nullptr, *w3i = nullptr;
    const float* fourfold = nullptr;
};

// What the transform code reads, as plain pointers (the kernels use nothing from the standard library, see
// FftKernel.h).
struct Layout
{
    int half = 0;       // M = N / 2, the length of the complex transform
    int stageCount = 0; // radix-4 steps while the remaining length is at least 4, then radix 2
    const StageTwiddles* stages = nullptr;
    const float *splitCos = nullptr, *splitSin = nullptr; // cos, sin (-2 pi k / N), k = 0 .. N/2
};

// Read-only tables of a real transform of length N, shared by every instance of that size.
struct Tables
{
    Layout layout;
    std::vector<StageTwiddles> stages;
    AlignedVector<float> twiddles, splitCos, splitSin;
};

// The work buffer holds the real parts of the packed samples, a gap, then the imaginary parts. The gap keeps the
// two arrays from sharing their low address bits at large sizes (strided loads and stores that alias in the
// processor's 4 kB store check stall the radix-4 steps: 8192 points took a third longer without it).
constexpr int workGap = 32;
constexpr int workSize (int n) noexcept { return n + workGap; }

// The transform code compiled for one instruction set. work holds workSize (N) floats.
struct Kernel
{
    void (*forward) (const Layout&, const float* input, float* re, float* im, float* work) noexcept = nullptr;
    void (*inverse) (const Layout&, const float* re, const float* im, float* output, float* work) noexcept = nullptr;
    void (*forwardWindowed) (const Layout&, const float* ring, int start, const float* window, float* re, float* im,
        float* work) noexcept = nullptr;
    void (*inverseAdding) (const Layout&, const float* re, const float* im, const float* window, float gain,
        float* ring, int start, float* scratch, float* work) noexcept = nullptr;
};

Kernel baselineKernel() noexcept;
#if defined(__x86_64__) || defined(__i386__)
Kernel avx2Kernel() noexcept;
#endif

} // namespace reso::fft
