#include "render/AudioFiles.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

// The renderer writes its output through its own float-to-integer conversion: the bytes must be those the
// framework's writer makes from the same floats, at the edges of its clipping and rounding too.

namespace
{

struct EncodingCase
{
    const char* name;
    const char* extension;
    int bits;
};

void PrintTo (const EncodingCase& c, std::ostream* os) { *os << c.name; }

// Samples that land on the conversion's edges: clipping at and beyond full scale, infinities, the rounding's ties
// (0.5 scales to 1073741823.5), the smallest values, negative zero; then random values across full scale.
juce::AudioBuffer<float> edgeSamples (int length)
{
    const float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, 0.99999994f, -0.99999994f, 1.5f, -1.5f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.5f, -0.5f, 0.25f, -0.75f,
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min(), 1.0e-9f, 4.656613e-10f,
        -4.656613e-10f, 6.984919e-10f };
    juce::AudioBuffer<float> buffer (2, length);
    std::mt19937 random (17);
    std::uniform_real_distribution<float> across (-1.1f, 1.1f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const int s = i + 7 * c;
            buffer.setSample (c, i, s < (int) std::size (specials) ? specials[s] : across (random));
        }
    return buffer;
}

// The file the writer makes from buffer in blocks of 512 samples, from sample start of each block on, through
// writeSamples or through the framework's own float path.
juce::MemoryBlock encode (const EncodingCase& c, const juce::AudioBuffer<float>& buffer, int start, bool ownConversion)
{
    juce::AudioFormatManager formats;
    reso::render::registerFormats (formats);
    auto* format = formats.findFormatForFileExtension (c.extension);
    EXPECT_NE (format, nullptr);
    if (format == nullptr)
        return {};

    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream, 48000.0, 2, c.bits, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        std::vector<int> scratch;
        juce::AudioBuffer<float> block (2, 512);
        for (int from = 0; from < buffer.getNumSamples(); from += 512)
        {
            const int n = std::min (512, buffer.getNumSamples() - from);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, buffer, ch, from, n);
            const int skip = std::min (start, n - 1);
            const bool written = ownConversion ? reso::render::writeSamples (*writer, block, skip, n - skip, scratch)
                                               : writer->writeFromAudioSampleBuffer (block, skip, n - skip);
            EXPECT_TRUE (written);
        }
    }
    return bytes;
}

class OutputSamples : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P (OutputSamples, AreTheBytesTheFrameworkWrites)
{
    const auto& c = GetParam();
    if (juce::String (c.extension) == "flac" && ! reso::render::flacAvailable())
        GTEST_SKIP() << "built without FLAC";

    const auto buffer = edgeSamples (3000);
    for (const int start : { 0, 37 })
    {
        const auto own = encode (c, buffer, start, true);
        const auto framework = encode (c, buffer, start, false);
        ASSERT_GT (own.getSize(), 1000u);
        EXPECT_TRUE (own == framework) << "start " << start << ": " << own.getSize() << " bytes against "
                                       << framework.getSize();
    }
}

TEST_P (OutputSamples, ANotANumberSampleIsWrittenAsTheFrameworkWritesIt)
{
    const auto& c = GetParam();
    if (juce::String (c.extension) == "flac" && ! reso::render::flacAvailable())
        GTEST_SKIP() << "built without FLAC";

    auto buffer = edgeSamples (1500);
    buffer.setSample (1, 600, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 1400, -std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (encode (c, buffer, 0, true) == encode (c, buffer, 0, false));
}

INSTANTIATE_TEST_SUITE_P (Encodings, OutputSamples,
    ::testing::Values (EncodingCase{ "wav-16", "wav", 16 }, EncodingCase{ "wav-24", "wav", 24 },
        EncodingCase{ "aiff-24", "aiff", 24 }, EncodingCase{ "flac-24", "flac", 24 },
        EncodingCase{ "wav-32f", "wav", 32 }),
    reso::test::CaseName{});

} // namespace
