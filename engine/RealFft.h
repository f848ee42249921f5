#pragma once

#include "FftTables.h"

#include <memory>
#include <vector>

namespace reso
{

// Real-input FFT of a power-of-two size N: the samples packed as N/2 complex values (even, odd), a
// self-sorting (Stockham) radix-4 complex transform of length N/2 with a last radix-2 step where needed, and
// the split step that yields bins 0 .. N/2. Vectorised four floats wide, eight on processors with AVX2
// (chosen at run time); both give the same bits, since they do the same operations in the same order.
// Twiddles are computed once in double precision and stored as float; instances of the same size share these
// read-only tables (each keeps its own work buffer of N floats and a small gap).
// The forward transform is unscaled; the inverse is scaled so that inverse (forward (x)) == x.
// prepare allocates; forward and inverse never do. One instance must not be used from two threads at once.
class RealFft
{
public:
    // Sizes everything for a transform of length size (a power of two, at least 4).
    void prepare (int size);

    int size() const noexcept { return n; }
    int bins() const noexcept { return n / 2 + 1; }

    // input: N samples; re, im: N/2 + 1 values each.
    void forward (const float* input, float* re, float* im) noexcept;

    // re, im: N/2 + 1 values each (the imaginary parts of bins 0 and N/2 are ignored); output: N samples.
    void inverse (const float* re, const float* im, float* output) noexcept;

    // Whether the eight-float code runs on this processor.
    static bool usesAvx2() noexcept;

    // Replaces the code chosen for this processor (for tests comparing the two).
    void useKernel (fft::Kernel k) noexcept { kernel = k; }

private:
    int n = 0;
    std::shared_ptr<const fft::Tables> tables;
    fft::Kernel kernel;
    std::vector<float> work;
};

} // namespace reso
