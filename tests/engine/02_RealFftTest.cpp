#include "engine/RealFft.h"
#include "engine/FftTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

class RealFftSizes : public ::testing::TestWithParam<int>
{
protected:
    std::vector<float> noise (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
            v = dist (rng);
        return x;
    }
};

TEST_P (RealFftSizes, ForwardMatchesDirectDft)
{
    const int n = GetParam();
    const auto x = noise (n, 7u + (unsigned) n);

    reso::RealFft fft;
    fft.prepare (n);
    std::vector<float> re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1);
    fft.forward (x.data(), re.data(), im.data());

    double worst = 0.0;
    const double pi = 3.14159265358979323846;
    for (int k = 0; k <= n / 2; ++k)
    {
        double sr = 0.0, si = 0.0;
        for (int t = 0; t < n; ++t)
        {
            const double phase = -2.0 * pi * (double) ((long long) k * t % n) / n;
            sr += x[(size_t) t] * std::cos (phase);
            si += x[(size_t) t] * std::sin (phase);
        }
        worst = std::max ({ worst, std::abs (sr - re[(size_t) k]), std::abs (si - im[(size_t) k]) });
    }
    // unscaled transform of unit-amplitude noise: magnitudes around sqrt(n)
    EXPECT_LT (worst, 2e-6 * n);
}

TEST_P (RealFftSizes, InverseUndoesForward)
{
    const int n = GetParam();
    const auto x = noise (n, 99u);

    reso::RealFft fft;
    fft.prepare (n);
    std::vector<float> re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1), y ((size_t) n);
    fft.forward (x.data(), re.data(), im.data());
    fft.inverse (re.data(), im.data(), y.data());

    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (y[(size_t) i], x[(size_t) i], 2e-6f) << "sample " << i;
}

TEST_P (RealFftSizes, SineOnABinPeaksAtHalfTheWindowSum)
{
    // a rectangular window: a unit sine centred on bin k gives magnitude N / 2 there
    const int n = GetParam();
    const int k = std::max (1, n / 8);
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979323846 * k * i / n);

    reso::RealFft fft;
    fft.prepare (n);
    std::vector<float> re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1);
    fft.forward (x.data(), re.data(), im.data());

    EXPECT_NEAR (std::hypot (re[(size_t) k], im[(size_t) k]), n / 2.0, 1e-3 * n);
    EXPECT_NEAR (std::hypot (re[(size_t) k + 1], im[(size_t) k + 1]), 0.0, 1e-3 * n);
}

// Reading a windowed frame straight from a ring and adding the inverse into an overlap-add ring give exactly
// what the plain calls give on the copied frame, at every ring position the calls take.
TEST_P (RealFftSizes, RingFormsGiveTheSameBitsAsTheFramePath)
{
    const int n = GetParam();
    reso::RealFft fft;
    fft.prepare (n);
    const auto ring = noise (n, 11u), window = noise (n, 12u), accumulated = noise (2 * n, 13u);
    const auto bins = (size_t) n / 2 + 1;
    for (int start = 0; start < n; start += std::max (16, n / 4))
    {
        if (! fft.ringPositionFits (start))
            continue;
        std::vector<float> frame ((size_t) n), re (bins), im (bins), reRing (bins), imRing (bins);
        for (int j = 0; j < n; ++j)
            frame[(size_t) j] = ring[(size_t) ((start + j) % n)] * window[(size_t) j];
        fft.forward (frame.data(), re.data(), im.data());
        fft.forwardWindowed (ring.data(), start, window.data(), reRing.data(), imRing.data());
        EXPECT_EQ (re, reRing) << "start " << start;
        EXPECT_EQ (im, imRing) << "start " << start;

        const int outputStart = (2 * start) % (2 * n);
        auto expected = accumulated, added = accumulated;
        std::vector<float> y ((size_t) n), scratch ((size_t) n);
        fft.inverse (re.data(), im.data(), y.data());
        for (int j = 0; j < n; ++j)
            expected[(size_t) ((outputStart + j) % (2 * n))] += window[(size_t) j] * y[(size_t) j] * 0.25f;
        fft.inverseAdding (re.data(), im.data(), window.data(), 0.25f, added.data(), outputStart, scratch.data());
        EXPECT_EQ (expected, added) << "start " << outputStart;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The eight-float code must give exactly what the four-float code gives, so that the sound does not depend on
// the processor. Both are driven through RealFft's tables by swapping the kernel in a copy.
TEST_P (RealFftSizes, Avx2CodeGivesTheSameBitsAsTheBaseline)
{
    if (! reso::RealFft::usesAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";

    const int n = GetParam();
    const auto x = noise (n, 5u);
    reso::RealFft fft;
    fft.prepare (n);

    const auto window = noise (n, 6u);
    const bool ringForms = fft.ringPositionFits (0);
    const auto run = [&] (reso::fft::Kernel kernel, std::vector<float>& re, std::vector<float>& im, std::vector<float>& y) {
        auto copy = fft;
        copy.useKernel (kernel);
        copy.forward (x.data(), re.data(), im.data());
        copy.inverse (re.data(), im.data(), y.data());
        if (ringForms) // appended: the ring forms' results
        {
            std::vector<float> ringRe (re.size()), ringIm (im.size()), ring ((size_t) 2 * n), scratch ((size_t) n);
            copy.forwardWindowed (x.data(), 0, window.data(), ringRe.data(), ringIm.data());
            copy.inverseAdding (ringRe.data(), ringIm.data(), window.data(), 0.5f, ring.data(), n, scratch.data());
            re.insert (re.end(), ringRe.begin(), ringRe.end());
            im.insert (im.end(), ringIm.begin(), ringIm.end());
            y.insert (y.end(), ring.begin(), ring.end());
        }
    };
    const auto bins = (size_t) n / 2 + 1;
    std::vector<float> re4 (bins), im4 (bins), y4 ((size_t) n), re8 (bins), im8 (bins), y8 ((size_t) n);
    run (reso::fft::baselineKernel(), re4, im4, y4);
    run (reso::fft::avx2Kernel(), re8, im8, y8);

    EXPECT_EQ (re4, re8);
    EXPECT_EQ (im4, im8);
    EXPECT_EQ (y4, y8);
}
#endif

// Every step layout: the stage count even and odd, radix 2 last or not, the scalar, four- and eight-float paths.
INSTANTIATE_TEST_SUITE_P (PowersOfTwo, RealFftSizes,
                          ::testing::Values (4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192));

} // namespace
