/*
 * Checks the display grid's mapping between frequency and scene x, its grid points and their
 * frequencies, the rounding of a scene x to a point index, and the dB-to-height scale, all against
 * fixed numbers. The anchors fit a logarithmic axis with 63 Hz at x 36 and 16 kHz at x 688, and
 * grid points two scene units apart from x 12.
 */
#include "visualisation/DisplayGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace reso;

struct FrequencyX
{
    double hz, x;
};

class FrequencyAxis : public ::testing::TestWithParam<FrequencyX>
{
};

TEST_P (FrequencyAxis, MapsBothWays)
{
    const auto c = GetParam();
    // The x is checked to an absolute 1e-9, the frequency back from x to a relative 1e-12.
    EXPECT_NEAR (grid::xOfFrequency (c.hz), c.x, 1.0e-9);
    EXPECT_NEAR (grid::frequencyOfX (c.x), c.hz, c.hz * 1.0e-12);
}

INSTANTIATE_TEST_SUITE_P (Anchors, FrequencyAxis,
                          ::testing::Values (FrequencyX { 63.0, 36.0 }, FrequencyX { 1000.0, 361.5308786111012 },
                                             FrequencyX { 16000.0, 688.0 }));

struct GridPoint
{
    int index;
    double hz;
};

class GridFrequencies : public ::testing::TestWithParam<GridPoint>
{
};

TEST_P (GridFrequencies, AreTheAxisAtTheGridX)
{
    const auto c = GetParam();
    EXPECT_NEAR (grid::frequencies()[(size_t) c.index], c.hz, c.hz * 1.0e-9);
    // Each grid point's own x must round back to its index.
    EXPECT_EQ (grid::indexOfX (grid::xOf (c.index)), c.index);
}

INSTANTIATE_TEST_SUITE_P (EndsAndAnchors, GridFrequencies,
                          ::testing::Values (GridPoint { 0, 51.38318979107052 }, GridPoint { 12, 63.0 },
                                             GridPoint { 338, 16000.0 }, GridPoint { 350, 19617.31072163162 }));

TEST (DisplayGrid, SceneXRoundsToTheNearestPointAndClamps)
{
    EXPECT_EQ (grid::indexOfX (12.99), 0);
    EXPECT_EQ (grid::indexOfX (13.0), 1) << "halfway rounds away from zero";
    // (361.53 − 12) / 2 ≈ 174.8 rounds to 175.
    EXPECT_EQ (grid::indexOfX (361.53), 175);
    EXPECT_EQ (grid::indexOfX (grid::xOfFrequency (20.0)), 0) << "20 Hz lies left of the view";
    EXPECT_EQ (grid::indexOfX (5000.0), 350);
    // A NaN x falls to index 0.
    EXPECT_EQ (grid::indexOfX (std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST (DisplayGrid, LevelHeightIsTwoUnitsPerDbAboveTheFloor)
{
    // The floor is −84 dB: −6 dB gives (−6 + 84) × 2 = 156, and anything at or below the floor
    // gives 0.
    EXPECT_EQ (grid::levelHeight (-120.0), 0.0);
    EXPECT_EQ (grid::levelHeight (-84.0), 0.0);
    EXPECT_EQ (grid::levelHeight (-6.0), 156.0);
    EXPECT_EQ (grid::levelHeight (0.0), 168.0);
}

} // namespace
