#pragma once

#include "AlignedVector.h"
#include "BlockControls.h"

#include <vector>

namespace reso
{

// Detection sensitivity offset in dB per bin from the five user bands: the sum of the magnitude responses
// of their peaking / low-shelf / high-shelf biquads, evaluated in double (as one logarithm per bin of the
// product of the squared magnitudes, each a quadratic in 1 - cos w). It is recomputed only when a band
// differs from the cached copy, and is inactive (all zero) while every band gain is 0.
// prepare allocates; update never does.
class SensitivityCurve
{
public:
    // Sizes the curve for N = fftSize (all zero), invalidates the band cache and makes the curve inactive.
    void prepare (int fftSize, double sampleRate);

    // Recomputes the curve when any of the five bands changed since the last call.
    void update (const BandControl (&bands)[5]) noexcept;

    // Whether the curve is the one of these bands.
    bool holds (const BandControl (&bands)[5]) const noexcept;

    // Takes over the curve of another one prepared for the same size and rate (for the second channel of an
    // engine, whose bands are the first one's).
    void copyFrom (const SensitivityCurve& other) noexcept;

    bool active() const noexcept { return isActive; }
    const float* values() const noexcept { return curve.data(); }
    int binCount() const noexcept { return bins; }

    // Number of recomputations since prepare.
    int computations() const noexcept { return computeCount; }

    // Magnitude in dB of one band's biquad at frequency hz.
    static double response (const BandControl& band, double hz, double sampleRate) noexcept;

private:
    int bins = 0;
    double rate = 48000.0;
    AlignedVector<float> curve;
    AlignedVector<double> cosines; // 1 - cos w per bin
    BandControl cache[5];
    bool cacheValid = false;
    bool isActive = false;
    int computeCount = 0;
};

} // namespace reso
