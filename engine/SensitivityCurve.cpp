#include "SensitivityCurve.h"

#include "FastMath.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>

namespace reso
{

namespace
{
constexpr double twoPi = 6.283185307179586476925;

// Unnormalised biquad coefficients (b0, b1, b2, a0, a1, a2).
struct Biquad
{
    double b0, b1, b2, a0, a1, a2;
};

Biquad makeBiquad (const BandControl& band, double sampleRate) noexcept
{
    const double a = std::pow (10.0, band.gain / 40.0);
    const double freq = std::clamp ((double) band.freq, 1.0, 0.49 * sampleRate);
    const double w0 = twoPi * freq / sampleRate;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * std::max ((double) band.q, 0.05));
    const double shelfAlpha = 2.0 * std::sqrt (a) * alpha;

    switch (std::clamp (band.type, 0, 2))
    {
        case 1: // low shelf
            return { a * ((a + 1.0) - (a - 1.0) * cw + shelfAlpha), 2.0 * a * ((a - 1.0) - (a + 1.0) * cw),
                a * ((a + 1.0) - (a - 1.0) * cw - shelfAlpha), (a + 1.0) + (a - 1.0) * cw + shelfAlpha,
                -2.0 * ((a - 1.0) + (a + 1.0) * cw), (a + 1.0) + (a - 1.0) * cw - shelfAlpha };
        case 2: // high shelf
            return { a * ((a + 1.0) + (a - 1.0) * cw + shelfAlpha), -2.0 * a * ((a - 1.0) + (a + 1.0) * cw),
                a * ((a + 1.0) + (a - 1.0) * cw - shelfAlpha), (a + 1.0) - (a - 1.0) * cw + shelfAlpha,
                2.0 * ((a - 1.0) - (a + 1.0) * cw), (a + 1.0) - (a - 1.0) * cw - shelfAlpha };
        default: // peaking bell
            return { 1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a };
    }
}

// 20 log10 |H(e^jw)| from cos/sin of w and 2w.
double magnitudeDb (const Biquad& f, double c1, double s1, double c2, double s2) noexcept
{
    const double nr = f.b0 + f.b1 * c1 + f.b2 * c2;
    const double ni = f.b1 * s1 + f.b2 * s2;
    const double dr = f.a0 + f.a1 * c1 + f.a2 * c2;
    const double di = f.a1 * s1 + f.a2 * s2;
    const double num = std::max (nr * nr + ni * ni, 1e-300);
    const double den = std::max (dr * dr + di * di, 1e-300);
    return 10.0 * std::log10 (num / den);
}

// |B(e^jw)|^2 of b0 + b1 z^-1 + b2 z^-2 as a quadratic in u = 1 - cos w:
// (b0 + b1 + b2)^2 - (2 b1 (b0 + b2) + 8 b0 b2) u + 4 b0 b2 u^2. In u rather than cos w, so that near 0 Hz,
// where a low band's polynomial is nearly 0, the value is not the small difference of large terms.
struct SquaredMagnitude
{
    double k0 = 1.0, k1 = 0.0, k2 = 0.0;

    SquaredMagnitude() = default;
    SquaredMagnitude (double b0, double b1, double b2) noexcept
        : k0 ((b0 + b1 + b2) * (b0 + b1 + b2)), k1 (-(2.0 * b1 * (b0 + b2) + 8.0 * b0 * b2)), k2 (4.0 * b0 * b2)
    {
    }

    double at (double u) const noexcept { return std::max ((k2 * u + k1) * u + k0, 1e-300); }
};

double evaluationOmega (double hz, double sampleRate) noexcept
{
    return twoPi * std::min (std::max (hz, 1.0), 0.499 * sampleRate) / sampleRate;
}
} // namespace

double SensitivityCurve::response (const BandControl& band, double hz, double sampleRate) noexcept
{
    if (band.gain == 0.0f)
        return 0.0;
    const double w = evaluationOmega (hz, sampleRate);
    return magnitudeDb (
        makeBiquad (band, sampleRate), std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w));
}

void SensitivityCurve::prepare (int fftSize, double sampleRate)
{
    bins = fftSize / 2 + 1;
    rate = sampleRate;
    curve.assign ((size_t) bins, 0.0f);
    cosines.assign ((size_t) bins, 0.0);
    for (int k = 0; k < bins; ++k)
    {
        const double halfSine = std::sin (evaluationOmega ((double) k * sampleRate / fftSize, sampleRate) / 2.0);
        cosines[(size_t) k] = 2.0 * halfSine * halfSine; // 1 - cos w, exact to the last bits even near 0 Hz
    }
    cacheValid = false;
    isActive = false;
    computeCount = 0;
}

bool SensitivityCurve::holds (const BandControl (&bands)[5]) const noexcept
{
    bool same = cacheValid;
    for (int b = 0; b < 5 && same; ++b)
        same = bands[b].type == cache[b].type && bands[b].freq == cache[b].freq && bands[b].gain == cache[b].gain
               && bands[b].q == cache[b].q;
    return same;
}

void SensitivityCurve::copyFrom (const SensitivityCurve& other) noexcept
{
    if (other.bins != bins || (cacheValid && holds (other.cache)))
        return;
    std::copy (other.curve.begin(), other.curve.end(), curve.begin());
    std::copy (other.cache, other.cache + 5, cache);
    cacheValid = other.cacheValid;
    isActive = other.isActive;
}

RESO_VECTOR_CLONES void SensitivityCurve::update (const BandControl (&bands)[5]) noexcept
{
    if (holds (bands))
        return;

    std::copy (bands, bands + 5, cache);
    cacheValid = true;
    ++computeCount;

    // the sum of the bands' dB is 10 log10 of the product of their squared magnitudes: one logarithm per bin;
    // a band at 0 dB is the identity (its factors are exactly 1)
    SquaredMagnitude numerators[5], denominators[5];
    isActive = false;
    for (int b = 0; b < 5; ++b)
        if (bands[b].gain != 0.0f)
        {
            const Biquad f = makeBiquad (bands[b], rate);
            numerators[b] = { f.b0, f.b1, f.b2 };
            denominators[b] = { f.a0, f.a1, f.a2 };
            isActive = true;
        }

    if (! isActive)
    {
        std::fill (curve.begin(), curve.end(), 0.0f);
        return;
    }
    const double* oneMinusCosine = cosines.data();
    float* out = curve.data();
    for (int k = 0; k < bins; ++k)
    {
        const double c = oneMinusCosine[k];
        double num = 1.0, den = 1.0;
        for (int b = 0; b < 5; ++b)
        {
            num *= numerators[b].at (c);
            den *= denominators[b].at (c);
        }
        out[k] = (float) (fastmath::lnPrecise (num / den) * 4.3429448190325182);
    }
}

} // namespace reso
