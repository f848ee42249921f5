#include "visualisation/RgbBlend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

using namespace reso::scene;

// An RGB row of `width` pixels (the framework's byte order), with room past its end that must stay untouched.
struct Row
{
    explicit Row (int width)
        : bytes ((size_t) (3 * width + 64), 0x5a)
    {
    }
    std::vector<std::uint8_t> bytes;
    juce::PixelRGB& at (int x) { return *reinterpret_cast<juce::PixelRGB*> (bytes.data() + 3 * x); }
};

struct CoverageCase
{
    juce::uint32 opacity, rgb;
};

void PrintTo (const CoverageCase& c, std::ostream* os)
{
    *os << "opacity " << c.opacity << " colour " << std::hex << c.rgb;
}

class CoverageBlend : public ::testing::TestWithParam<CoverageCase>
{
};

// Every coverage over every pixel level, at the opacity and colour of the case: the row comes out as the
// framework's own pixel blends make it, the coverage is cleared, and nothing outside [start, stop) moves. The
// spans start and stop off the sixteen-pixel steps, some near the row's ends, with empty stretches inside.
TEST_P (CoverageBlend, GivesTheFrameworksPixelsForEveryLevel)
{
    const auto [opacity, rgb] = GetParam();
    const juce::PixelARGB colour (255, (juce::uint8) (rgb >> 16), (juce::uint8) (rgb >> 8), (juce::uint8) rgb);
    constexpr int width = 256 * 3 + 41;

    for (int level = 0; level < 256; ++level)
    {
        const int start = level % 37, stop = width - level % 23;
        Row row (width), expected (width);
        std::vector<std::uint8_t> coverage ((size_t) width, 0);
        std::mt19937 random ((unsigned) level);
        for (int x = 0; x < width; ++x)
        {
            const auto d = (juce::uint8) ((x * 7 + level) & 0xff);
            row.at (x).setARGB (255, d, (juce::uint8) (255 - d), (juce::uint8) (d ^ 0x55));
            if (x >= start && x < stop && (x / 40) % 4 != 3) // every fourth stretch of forty left empty
                coverage[(size_t) x] = (std::uint8_t) (random() & 0xff);
        }
        coverage[(size_t) start] = 255;
        coverage[(size_t) stop - 1] = (std::uint8_t) level;
        expected.bytes = row.bytes;
        for (int x = start; x < stop; ++x)
        {
            const juce::uint32 c = coverage[(size_t) x];
            const juce::uint32 l = (opacity * c + 127) / 255;
            if (c == 0)
                continue;
            if (l >= 255)
                expected.at (x).set (colour);
            else
                expected.at (x).blend (colour, l);
        }

        rgb::blendCoverage (row.bytes.data(), coverage.data(), start, stop, width, colour, opacity);
        ASSERT_EQ (row.bytes, expected.bytes) << "pixel levels from " << level << ", span " << start << " to " << stop;
        ASSERT_EQ (coverage, std::vector<std::uint8_t> ((size_t) width, 0));
    }
}

// A span shorter than sixteen pixels in a row just as wide: everything blended once.
TEST (CoverageBlend, AShortRowIsBlendedOnce)
{
    const juce::PixelARGB colour (255, 255, 190, 38);
    for (int width = 1; width <= 17; ++width)
    {
        Row row (width), expected (width);
        std::vector<std::uint8_t> coverage ((size_t) width, 128);
        expected.bytes = row.bytes;
        for (int x = 0; x < width; ++x)
            expected.at (x).blend (colour, (200u * 128u + 127u) / 255u);
        rgb::blendCoverage (row.bytes.data(), coverage.data(), 0, width, width, colour, 200);
        ASSERT_EQ (row.bytes, expected.bytes) << "width " << width;
    }
}

INSTANTIATE_TEST_SUITE_P (Colours, CoverageBlend,
    ::testing::Values (CoverageCase{ 255, 0xFFBE26 }, CoverageCase{ 254, 0xF4EFE6 }, CoverageCase{ 128, 0x000000 },
        CoverageCase{ 1, 0xFFFFFF }, CoverageCase{ 0, 0xFFBE26 }, CoverageCase{ 161, 0x7F8081 }),
    [] (const auto& test)
    { return "opacity_" + std::to_string (test.param.opacity) + "_" + std::to_string (test.index); });

// Every premultiplied pixel (each alpha with each colour level up to it) over every pixel level, against the
// framework's blend, on a row whose length is off the sixteen-pixel steps.
TEST (PremultipliedBlend, GivesTheFrameworksPixelsForEveryAlphaAndLevel)
{
    constexpr int width = 256 + 13;
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int level = 0; level <= alpha; ++level)
        {
            Row row (width), expected (width);
            std::vector<juce::PixelARGB> source ((size_t) width);
            for (int x = 0; x < width; ++x)
            {
                const auto d = (juce::uint8) ((x + level) & 0xff);
                row.at (x).setARGB (255, d, (juce::uint8) (d ^ 0xa5), (juce::uint8) (255 - d));
                const auto other = (juce::uint8) ((level * x) % (alpha + 1));
                source[(size_t) x].setARGB (
                    (juce::uint8) alpha, (juce::uint8) level, other, (juce::uint8) (alpha - level));
            }
            expected.bytes = row.bytes;
            for (int x = 0; x < width; ++x)
                expected.at (x).blend (source[(size_t) x]);

            rgb::blendPremultiplied (row.bytes.data(), source.data(), width);
            ASSERT_EQ (row.bytes, expected.bytes) << "alpha " << alpha << ", colour level " << level;
        }
}

} // namespace
