#pragma once

#include "AlignedVector.h"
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

    // forward of the frame ring[(start + j) mod N] * window[j], j = 0 .. N-1, read straight from a ring of N
    // samples (bit for bit what forward gives for that frame).
    void forwardWindowed (const float* ring, int start, const float* window, float* re, float* im) noexcept;

    // The inverse added into a ring of 2N samples: ring[(start + j) mod 2N] += window[j] * y[j] * gain, y being
    // what inverse gives, without storing y (bit for bit the same sums); scratch: N floats of room.
    void inverseAdding (const float* re, const float* im, const float* window, float gain, float* ring, int start,
        float* scratch) noexcept;

    // Whether the two calls above take a ring position: a multiple of 16 (and N at least 16).
    bool ringPositionFits (int start) const noexcept { return n >= 16 && start % 16 == 0; }

    // Whether the eight-float code runs on this processor.
    static bool usesAvx2() noexcept;

    // Replaces the code chosen for this processor (for tests comparing the two).
    void useKernel (fft::Kernel k) noexcept { kernel = k; }

private:
    int n = 0;
    std::shared_ptr<const fft::Tables> tables;
    fft::Kernel kernel;
    AlignedVector<float> work;
};

} // namespace reso
