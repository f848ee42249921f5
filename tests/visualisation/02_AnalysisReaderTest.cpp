/*
 * Drives AnalysisReader from a FakeSnapshotSource and checks how each poll maps the channels'
 * spectrum bins onto the display grid, and how trackNeedles turns cut peaks into slots that last
 * across polls. Each test fills the fake with deliver (bins, rate, optional level), edits single
 * bins, then polls; the reader's arrays, bin map and mapped geometry reflect the last usable poll.
 * Levels are written relative to the fake's reference, so reference − 10 reads as −10 dB; bins
 * left at the default read −60 dB. Reductions are stored as negative cuts and read back as
 * positive depths, with the output level being input level minus depth.
 */
#include "FakeSnapshotSource.h"
#include "visualisation/AnalysisReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

using namespace reso;
using reso::test::FakeSnapshotSource;

const auto& f = grid::frequencies();

// The grid point whose frequency is nearest to hz.
int pointNear (double hz) { return grid::indexOfX (grid::xOfFrequency (hz)); }

TEST (AnalysisReader, StartsEmpty)
{
    FakeSnapshotSource source;
    AnalysisReader reader (source);
    EXPECT_FALSE (reader.hasData());
    for (int i = 0; i < grid::points; ++i)
    {
        // Before any poll every point reads the −120 dB floor and no cut.
        ASSERT_EQ (reader.inputLevel()[(size_t) i], -120.0);
        ASSERT_EQ (reader.outputLevel()[(size_t) i], -120.0);
        ASSERT_EQ (reader.reduction()[(size_t) i], 0.0);
    }
}

// Points whose band is narrower than a bin interpolate between two bins; wider ones take the highest level
// over their bins.
TEST (AnalysisReader, LowPointsInterpolateHighPointsTakeTheirBinsMaximum)
{
    FakeSnapshotSource source;
    source.deliver (1025, 48000.0f);
    auto& c = source.channels[0];
    for (int k = 0; k < c.bins; ++k) // a level ramp of 0.01 dB per bin
        c.level[(size_t) k] = (float) (c.reference - 100.0 + 0.01 * k);
    source.channels[1].delivering = false;

    AnalysisReader reader (source);
    ASSERT_TRUE (reader.poll());
    // 1025 bins are half of 2048 plus one, so bins are 48000 / 2048 ≈ 23.4 Hz apart.
    const double binHz = 48000.0 / 2048.0;

    const auto& low = reader.binMapEntry (0);
    // An entry with last = −1 interpolates from bin first upward: f[0] ≈ 51.4 Hz is bin 2.19,
    // between bins 2 and 3.
    EXPECT_EQ (low.last, -1);
    EXPECT_EQ (low.first, 2);
    EXPECT_NEAR (reader.inputLevel()[0], -100.0 + 0.01 * f[0] / binHz, 1.0e-4);

    const auto& high = reader.binMapEntry (350);
    EXPECT_GE (high.last, high.first);
    // On the rising ramp the band's maximum is its highest bin, the floor of the band's upper edge
    // in bins.
    const double top = f[350] * std::sqrt (f[350] / f[349]); // the top point's upper band edge
    EXPECT_EQ (high.last, (int) std::floor (top / binHz));
    EXPECT_NEAR (reader.inputLevel()[350], -100.0 + 0.01 * high.last, 1.0e-4);

    EXPECT_EQ (reader.mappedBinCount(), 1025);
    EXPECT_EQ (reader.mappedSampleRate(), 48000.0f);
}

TEST (AnalysisReader, PointsAboveNyquistReadTheTopBin)
{
    FakeSnapshotSource source;
    // At 22050 Hz Nyquist is 11025 Hz, so every point from about 12 kHz upward reads the top bin,
    // 512.
    source.deliver (513, 22050.0f);
    auto& c = source.channels[0];
    c.level[512] = (float) (c.reference - 12.0);
    c.reduction[512] = -3.0f;
    AnalysisReader reader (source);
    ASSERT_TRUE (reader.poll());

    for (int i = pointNear (12000.0); i <= grid::lastPoint; ++i)
    {
        ASSERT_NEAR (reader.inputLevel()[(size_t) i], -12.0, 1.0e-5) << i;
        ASSERT_NEAR (reader.reduction()[(size_t) i], 3.0, 1.0e-6) << i;
        // Output is input minus cut: −12 − 3 = −15.
        ASSERT_NEAR (reader.outputLevel()[(size_t) i], -15.0, 1.0e-5) << i;
    }
}

TEST (AnalysisReader, HigherLevelAndDeeperCutWinAcrossChannels)
{
    FakeSnapshotSource source;
    source.deliver (2049, 48000.0f);
    auto& left = source.channels[0];
    auto& right = source.channels[1];
    const int k = left.binOf (f[(size_t) pointNear (3000.0)]);
    left.level[(size_t) k] = left.reference - 10.0f;
    left.reduction[(size_t) k] = -2.0f;
    right.level[(size_t) k] = right.reference - 30.0f;
    right.reduction[(size_t) k] = -5.0f;
    // A positive reduction at the neighbouring bin must not turn into a negative depth anywhere.
    right.reduction[(size_t) k + 1] = 4.0f; // a positive value is no cut

    AnalysisReader reader (source);
    ASSERT_TRUE (reader.poll());
    const auto i = (size_t) pointNear (3000.0);
    EXPECT_NEAR (reader.inputLevel()[i], -10.0, 1.0e-5);
    EXPECT_NEAR (reader.reduction()[i], 5.0, 1.0e-6);
    // The merged output is merged level minus merged cut, −10 − 5 = −15, not either channel's own
    // output (−12 and −35).
    EXPECT_NEAR (reader.outputLevel()[i], -15.0, 1.0e-5);
    EXPECT_GE (*std::min_element (reader.reduction().begin(), reader.reduction().end()), 0.0);
    EXPECT_NEAR (reader.inputLevel()[0], -60.0, 1.0e-5);
}

TEST (AnalysisReader, QuietBinsAreFlooredAtMinus120)
{
    FakeSnapshotSource source;
    source.deliver (1025, 48000.0f, -400.0);
    // Both a level far below the floor and NaN read −120.
    source.channels[0].level[100] = std::numeric_limits<float>::quiet_NaN();
    AnalysisReader reader (source);
    ASSERT_TRUE (reader.poll());
    for (double v : reader.inputLevel())
        ASSERT_EQ (v, -120.0);
}

TEST (AnalysisReader, ChannelOneAloneDefinesTheMap)
{
    FakeSnapshotSource source;
    source.deliver (513, 44100.0f);
    // With channel 0 silent, channel 1's geometry sets the map and the sample rate.
    source.channels[0].delivering = false;
    AnalysisReader reader (source);
    ASSERT_TRUE (reader.poll());
    EXPECT_EQ (reader.mappedBinCount(), 513);
    EXPECT_EQ (reader.mappedSampleRate(), 44100.0f);
    EXPECT_EQ (reader.sampleRate(), 44100.0f);
    EXPECT_NEAR (reader.inputLevel()[175], -60.0, 1.0e-5);
}

// During a quality switch channel 1 may still hold the other engine's frame: it must not be read through
// channel 0's bin map.
TEST (AnalysisReader, ChannelOneOfAnotherGeometryIsIgnored)
{
    struct Mismatch
    {
        int bins;
        float rate;
    };
    for (const auto m : { Mismatch { 2049, 48000.0f }, Mismatch { 1025, 44100.0f } })
    {
        FakeSnapshotSource source;
        source.deliver (1025, 48000.0f);
        auto& other = source.channels[1];
        other.bins = m.bins;
        other.rate = m.rate;
        // A 0 dB level with a 20 dB cut in the mismatched frame would show if it were read; the
        // maxima stay at the default −60 dB and no cut.
        other.level[700] = other.reference + 0.0f;
        other.reduction[700] = -20.0f;

        AnalysisReader reader (source);
        ASSERT_TRUE (reader.poll());
        EXPECT_EQ (reader.mappedBinCount(), 1025);
        EXPECT_EQ (*std::max_element (reader.inputLevel().begin(), reader.inputLevel().end()), -60.0) << m.bins;
        EXPECT_EQ (*std::max_element (reader.reduction().begin(), reader.reduction().end()), 0.0) << m.bins;
    }
}

struct UnusableCase
{
    const char* name;
    std::function<void (FakeSnapshotSource&)> spoil;
};

void PrintTo (const UnusableCase& c, std::ostream* os) { *os << c.name; }

class UnusableSnapshot : public ::testing::TestWithParam<UnusableCase>
{
};

// A poll without a usable frame changes nothing: not the arrays, not the map.
TEST_P (UnusableSnapshot, LeavesEverythingAsItWas)
{
    FakeSnapshotSource source;
    // The first poll succeeds at −30 dB with a 4 dB cut, then a frame of other geometry and level
    // is delivered and spoiled, so any use of it would change the arrays or the map.
    source.deliver (1025, 48000.0f, -30.0);
    source.channels[0].reduction[200] = -4.0f;
    AnalysisReader reader (source);
    ASSERT_TRUE (reader.poll());
    const auto input = reader.inputLevel();
    const auto cut = reader.reduction();
    const auto entry = reader.binMapEntry (300);

    source.deliver (2049, 96000.0f, -90.0);
    GetParam().spoil (source);
    EXPECT_FALSE (reader.poll());
    EXPECT_EQ (reader.inputLevel(), input);
    EXPECT_EQ (reader.reduction(), cut);
    EXPECT_EQ (reader.mappedBinCount(), 1025);
    EXPECT_EQ (reader.binMapEntry (300).first, entry.first);
    EXPECT_TRUE (reader.hasData()) << "once seen, data stays";
}

INSTANTIATE_TEST_SUITE_P (
    Cases, UnusableSnapshot,
    ::testing::Values (
        UnusableCase { "nothing delivered",
                       [] (FakeSnapshotSource& s) { s.channels[0].delivering = s.channels[1].delivering = false; } },
        UnusableCase { "seven bins", [] (FakeSnapshotSource& s) { s.channels[0].bins = s.channels[1].bins = 7; } },
        UnusableCase { "no sample rate",
                       [] (FakeSnapshotSource& s) { s.channels[0].rate = s.channels[1].rate = 0.0f; } },
        UnusableCase { "sample rate not a number",
                       [] (FakeSnapshotSource& s) {
                           s.channels[0].rate = s.channels[1].rate = std::numeric_limits<float>::quiet_NaN();
                       } },
        UnusableCase { "more bins than fit",
                       [] (FakeSnapshotSource& s) { s.channels[0].bins = s.channels[1].bins = 4097; } }));

TEST (AnalysisReader, EightBinsAreEnough)
{
    FakeSnapshotSource source;
    source.deliver (8, 48000.0f, -20.0);
    AnalysisReader reader (source);
    EXPECT_TRUE (reader.poll());
    // Even eight bins carry a level to the top point.
    EXPECT_NEAR (reader.inputLevel()[350], -20.0, 1.0e-5);
}

//==============================================================================
// Needle tracking: a source at 2049 bins and 48 kHz, where a point near 1 kHz and above covers whole bins,
// so a cut in one bin makes a peak at exactly one grid point.
class NeedleTracking : public ::testing::Test
{
protected:
    NeedleTracking()
    {
        // 2049 bins at 48 kHz are 48000 / 4096 ≈ 11.7 Hz apart; only channel 0 delivers, so only
        // its cuts count.
        source.deliver (2049, 48000.0f, -40.0);
        source.channels[1].delivering = false;
    }

    void clearCuts() { std::fill (source.channels[0].reduction.begin(), source.channels[0].reduction.end(), 0.0f); }

    // A cut of db at every bin that grid point i reads.
    void cutAtPoint (int i, double db)
    {
        // binMapEntry needs a map, which the first poll builds.
        if (reader.mappedBinCount() == 0)
            reader.poll();
        const auto& e = reader.binMapEntry (i);
        // Interpolating points would share bins with neighbours and give no single-point peak.
        ASSERT_GE (e.last, e.first) << "a point that interpolates";
        for (int k = e.first; k <= e.last; ++k)
            source.channels[0].reduction[(size_t) k] = (float) -db;
    }

    // Polls and tracks; the number of active slots.
    int track()
    {
        EXPECT_TRUE (reader.poll());
        // needles receives the tracked needles, while slot reports which slots are active.
        reader.trackNeedles (needles);
        int active = 0;
        for (int s = 0; s < maxNeedles; ++s)
            active += reader.slot (s).active ? 1 : 0;
        return active;
    }

    FakeSnapshotSource source;
    AnalysisReader reader { source };
    NeedleList needles {};
};

TEST_F (NeedleTracking, AResonanceHeldStillGetsOneNeedleAtItsFrequency)
{
    const int i = pointNear (2500.0);
    cutAtPoint (i, 6.0);
    for (int poll = 0; poll < 50; ++poll)
        ASSERT_EQ (track(), 1);
    EXPECT_NEAR (needles[0].frequency, f[(size_t) i], 1.0e-9 * f[(size_t) i]);
    // Depth is the cut and level is the input level at the peak; unused slots report frequency 0.
    EXPECT_NEAR (needles[0].depth, 6.0, 1.0e-6);
    EXPECT_NEAR (needles[0].level, -40.0, 1.0e-5);
    for (int s = 1; s < maxNeedles; ++s)
        EXPECT_EQ (needles[(size_t) s].frequency, 0.0);
}

TEST_F (NeedleTracking, ASmallMoveKeepsTheSlotAndTheNeedleFollows)
{
    const int i = pointNear (2500.0);
    cutAtPoint (i, 6.0);
    track();
    clearCuts();
    // ln(1.034) ≈ 0.033 is within the match distance of 0.04.
    cutAtPoint (i + 2, 6.0); // about 3.4 % higher: inside the 0.04 log distance
    ASSERT_EQ (track(), 1);
    // A matched needle moves 30 % of the log distance to the new peak on each poll.
    const double expected = std::exp (std::log (f[(size_t) i]) + 0.3 * (std::log (f[(size_t) i + 2]) - std::log (f[(size_t) i])));
    EXPECT_NEAR (needles[0].frequency, expected, 1.0e-9 * expected);

    for (int poll = 0; poll < 60; ++poll)
        track();
    // After 60 more polls 0.7^60 ≈ 5e-10 of the distance remains.
    EXPECT_NEAR (needles[0].frequency, f[(size_t) i + 2], 1.0e-6 * f[(size_t) i]) << "settles on the new frequency";
}

TEST_F (NeedleTracking, ALargerMoveTakesANewSlot)
{
    const int i = pointNear (2500.0);
    cutAtPoint (i, 6.0);
    track();
    clearCuts();
    // ln(1.052) ≈ 0.051 exceeds the match distance, so the peak opens slot 1 at its own frequency.
    cutAtPoint (i + 3, 6.0); // about 5.2 %: outside the match distance
    EXPECT_EQ (track(), 2);
    // The old slot stays active and keeps its frequency, but reports depth 0 while it misses.
    EXPECT_EQ (needles[0].depth, 0.0) << "the old slot missed";
    EXPECT_NEAR (needles[1].frequency, f[(size_t) i + 3], 1.0e-9 * f[(size_t) i + 3]);
}

TEST_F (NeedleTracking, AVanishedResonanceFreesItsSlotAfterMoreThanAHundredMisses)
{
    cutAtPoint (pointNear (4000.0), 6.0);
    track();
    clearCuts();
    // For missLimit polls the slot stays active with depth 0; the next poll frees it and clears
    // its frequency.
    for (int miss = 1; miss <= AnalysisReader::missLimit; ++miss)
    {
        ASSERT_EQ (track(), 1) << miss;
        ASSERT_EQ (needles[0].depth, 0.0);
        ASSERT_GT (needles[0].frequency, 0.0);
    }
    EXPECT_EQ (track(), 0);
    EXPECT_EQ (needles[0].frequency, 0.0);
}

// Two equally deep peaks within the match distance of one slot: the nearer one keeps the slot, although the
// other comes first, and the other takes a free slot.
TEST_F (NeedleTracking, TheNearerOfTwoCloseResonancesKeepsTheSlot)
{
    const int i = pointNear (3000.0);
    cutAtPoint (i, 6.0);
    track();
    clearCuts();
    cutAtPoint (i - 2, 6.0); // log distance 0.034
    // Both peaks are 6 dB deep; i − 2 comes first in frequency order, but the nearer i + 1 takes
    // slot 0.
    cutAtPoint (i + 1, 6.0); // log distance 0.017
    ASSERT_EQ (track(), 2);
    const double followed = std::log (f[(size_t) i]) + 0.3 * (std::log (f[(size_t) i + 1]) - std::log (f[(size_t) i]));
    EXPECT_NEAR (std::log (needles[0].frequency), followed, 1.0e-9);
    EXPECT_NEAR (needles[1].frequency, f[(size_t) i - 2], 1.0e-9 * f[(size_t) i]);
}

struct CandidateCase
{
    double db;
    bool candidate;
};

class NeedleCandidate : public NeedleTracking, public ::testing::WithParamInterface<CandidateCase>
{
};

TEST_P (NeedleCandidate, NeedsHalfADecibelOfCut)
{
    // 0.49 dB gives no needle, 0.5 dB gives one.
    cutAtPoint (pointNear (5000.0), GetParam().db);
    EXPECT_EQ (track(), GetParam().candidate ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (Threshold, NeedleCandidate,
                          ::testing::Values (CandidateCase { 0.49, false }, CandidateCase { 0.5, true }));

TEST_F (NeedleTracking, TheEightDeepestPeaksGetSlots)
{
    const int first = pointNear (1000.0);
    for (int p = 0; p < 12; ++p)
        cutAtPoint (first + 6 * p, 1.0 + p);
    ASSERT_EQ (track(), maxNeedles);
    for (int s = 0; s < maxNeedles; ++s)
        EXPECT_NEAR (needles[(size_t) s].depth, 12.0 - s, 1.0e-6) << "deepest first";
}

TEST_F (NeedleTracking, OnlyTheFirst32PeaksInFrequencyOrderCount)
{
    const int first = pointNear (800.0);
    const int peaks = 34;
    ASSERT_LT (first + 5 * (peaks - 1), grid::lastPoint);
    for (int p = 0; p < peaks; ++p)
        cutAtPoint (first + 5 * p, p < 32 ? 1.0 + 0.1 * p : 20.0); // the two deepest come last
    track();
    for (const auto& n : needles)
    {
        EXPECT_LT (n.depth, 20.0);
        EXPECT_GE (n.depth, 1.0 + 0.1 * 24 - 1.0e-6) << "the eight deepest of the first 32";
    }
}

} // namespace
