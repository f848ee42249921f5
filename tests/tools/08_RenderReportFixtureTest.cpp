#include "RenderToolHarness.h"

#include "support/CaseNames.h"
#include "support/Signals.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The report and the plot of seeded renders, stored once and compared on every run: a change in what the
// statistics or the spectra compute shows here, within the rounding the fast level conversions may move.
// To accept an intended change, run the test with ORVEL_UPDATE_GOLDEN=1 and commit the new fixtures.

namespace
{

using namespace reso::test;

struct ReportCase
{
    const char* name;
    double rate;
    int channels;
    double seconds;
    std::vector<const char*> settings; // --set values
};

void PrintTo (const ReportCase& c, std::ostream* os) { *os << c.name; }

// Pink noise with a resonance of its own in every channel and a harmonic tone common to both.
Channels reportInput (const ReportCase& c)
{
    const int length = (int) (c.rate * c.seconds);
    Channels x;
    for (int ch = 0; ch < c.channels; ++ch)
    {
        auto v = pinkNoise (length, 300u + (unsigned) ch, 0.08f);
        addResonance (v, c.rate, ch == 0 ? 1100.0 : 3300.0, 12.0, 10.0);
        addResonance (v, c.rate, 6800.0, 9.0, 12.0);
        for (int t = 0; t < length; ++t)
            for (int h = 1; h <= 4; ++h)
                v[(size_t) t] += 0.02f / (float) h * (float) std::sin (2.0 * 3.14159265358979 * 196.0 * h * t / c.rate);
        x.push_back (std::move (v));
    }
    return x;
}

std::vector<juce::StringArray> csvCells (const juce::String& csv)
{
    std::vector<juce::StringArray> rows;
    for (const auto& line : juce::StringArray::fromLines (csv.trimEnd()))
    {
        juce::StringArray cells;
        cells.addTokens (line, ",", "");
        rows.push_back (cells);
    }
    return rows;
}

class RenderReportFixture : public RenderToolTest, public ::testing::WithParamInterface<ReportCase>
{
};

TEST_P (RenderReportFixture, ReportAndPlotMatchTheStoredRender)
{
    const auto& c = GetParam();
    writeAudio (file ("in.wav"), reportInput (c), c.rate, 24);

    juce::StringArray arguments{ "in.wav", "out.wav", "--report", "report.csv", "--plot", "plot.png", "-q" };
    for (const auto* s : c.settings)
        arguments.addArray (juce::StringArray{ "--set", s });
    const auto result = run (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto folder = juce::File (ORVEL_FIXTURES_DIR).getChildFile ("render");
    const auto storedCsv = folder.getChildFile (juce::String (c.name) + ".csv");
    const auto storedPng = folder.getChildFile (juce::String (c.name) + ".png");
    if (juce::SystemStats::getEnvironmentVariable ("ORVEL_UPDATE_GOLDEN", {}) == "1")
    {
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (file ("report.csv").copyFileTo (storedCsv));
        ASSERT_TRUE (file ("plot.png").copyFileTo (storedPng));
        GTEST_SKIP() << "fixtures written: " << storedCsv.getFullPathName() << ", " << storedPng.getFullPathName();
    }

    // The report: the same rows in the same order; each number within one step of its rounding (0.1 Hz,
    // 0.01 dB, 0.1 %) and a hair, as a value next to a rounding boundary may land on its other side.
    ASSERT_TRUE (storedCsv.existsAsFile()) << "missing fixture " << storedCsv.getFullPathName();
    const auto expected = csvCells (storedCsv.loadFileAsString());
    const auto actual = csvCells (file ("report.csv").loadFileAsString());
    ASSERT_EQ (actual.size(), expected.size()) << file ("report.csv").loadFileAsString();
    ASSERT_GT (expected.size(), 20u);
    EXPECT_EQ (actual[0], expected[0]);
    const double steps[] = { 0.0, 0.1, 0.1, 0.1, 0.01, 0.01, 0.1 };
    for (size_t r = 1; r < expected.size(); ++r)
    {
        ASSERT_EQ (actual[r].size(), 7) << actual[r].joinIntoString (",");
        EXPECT_EQ (actual[r][0], expected[r][0]) << "row " << r;
        for (int i = 1; i < 7; ++i)
            EXPECT_NEAR (actual[r][i].getDoubleValue(), expected[r][i].getDoubleValue(), steps[i] * 1.01)
                << "row " << r << " (" << expected[r].joinIntoString (",") << "), column " << i;
    }

    // The plot: the same picture, but for a few edge pixels of the curves (a curve moved by a fraction of a
    // pixel changes the shade of its anti-aliased edge).
    const auto want = juce::ImageFileFormat::loadFrom (storedPng);
    const auto got = juce::ImageFileFormat::loadFrom (file ("plot.png"));
    ASSERT_TRUE (want.isValid()) << "missing fixture " << storedPng.getFullPathName();
    ASSERT_EQ (got.getBounds(), want.getBounds());
    int differing = 0, worst = 0;
    for (int y = 0; y < want.getHeight(); ++y)
        for (int x = 0; x < want.getWidth(); ++x)
        {
            const auto a = want.getPixelAt (x, y), b = got.getPixelAt (x, y);
            const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                std::abs (a.getBlue() - b.getBlue()) });
            differing += d > 0 ? 1 : 0;
            worst = std::max (worst, d);
        }
    EXPECT_LE (differing, want.getWidth() * want.getHeight() / 500) << "pixels that differ; the worst by " << worst;
}

INSTANTIATE_TEST_SUITE_P (Renders, RenderReportFixture,
    ::testing::Values (ReportCase{ "stereo-44k-depth70", 44100.0, 2, 4.0, { "depth=70%" } },
        ReportCase{ "mono-96k-high-hard", 96000.0, 1, 2.0, { "quality=HIGH", "mode=HARD" } },
        // shorter than one spectrum frame: the averager's zero-padded frame, and few statistics frames
        ReportCase{ "stereo-48k-short", 48000.0, 2, 0.08, {} }),
    reso::test::CaseName{});

} // namespace
