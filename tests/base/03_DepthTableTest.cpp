/*
 * Checks depthDb, the cut a depth and mode imply, against expected decibels. The cases cover table
 * entries, linear interpolation between them, the mode threshold, clamping and NaN. Example: depth
 * 0.31 at mode 0 expects 3.08 + 0.2 × (3.56 − 3.08) = 3.176.
 */
#include "base/DepthTable.h"

#include <gtest/gtest.h>

#include <limits>

// The cut a "depth" setting implies, as the history view and the rail read it.

namespace
{

using namespace reso;

struct DepthCase
{
    // Mode 0 gives the soft column and 1 the hard one. 0.5 still counts as soft, per the case
    // below.
    double depth, mode, db;
};

class DepthTable : public ::testing::TestWithParam<DepthCase>
{
};

TEST_P (DepthTable, GivesTheLargestCut)
{
    const auto c = GetParam();
    // A tolerance of 1e-12 requires the interpolation to match up to rounding.
    EXPECT_NEAR (depthDb (c.depth, c.mode), c.db, 1.0e-12);
}

INSTANTIATE_TEST_SUITE_P (
    SoftAndHard, DepthTable,
    ::testing::Values (DepthCase { 0.0, 0.0, 0.0 }, DepthCase { 0.05, 0.0, 0.11 }, DepthCase { 0.05, 1.0, 0.16 },
                       DepthCase { 0.525, 0.0, 4.57 + 0.5 * (4.86 - 4.57) },
                       DepthCase { 0.525, 1.0, 5.84 + 0.5 * (6.17 - 5.84) }, DepthCase { 0.31, 0.0, 3.08 + 0.2 * (3.56 - 3.08) },
                       DepthCase { 1.0, 0.0, 6.82 }, DepthCase { 1.0, 1.0, 8.29 },
                       DepthCase { 1.0, 0.5, 6.82 },   // 0.5 is still "SOFT"
                       DepthCase { 1.7, 1.0, 8.29 },   // clamped
                       DepthCase { -0.2, 1.0, 0.0 },   // clamped
                       DepthCase { std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0 }));

TEST (DepthTable, LastEntryIsTheDepthOfOne)
{
    // An exact comparison: maximumDepthDb must be the same table value that depthDb gives at depth
    // 1.
    EXPECT_EQ (maximumDepthDb (0.0), depthDb (1.0, 0.0));
    EXPECT_EQ (maximumDepthDb (1.0), depthDb (1.0, 1.0));
}

} // namespace
