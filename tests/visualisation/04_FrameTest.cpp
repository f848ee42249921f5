/*
 * Tests ufuk::Frame, which holds numbered layers of reusable drawing nodes (paths, rectangles and
 * text), and ufuk::dump, which prints them. addPath and addRect take the next node of a layer,
 * fill it and return its index, or a negative value when the node would not be seen. nextNode
 * hands out a node reset to defaults. resetLayer makes a layer's nodes available again, so
 * rebuilding the same content reuses them without allocating. Paths store coordinates and stroke
 * width rounded to hundredths and opacity to thousandths, and dump lists each node in use,
 * starting with its layer and index.
 */
#include "support/AllocationCounter.h"
#include "visualisation/UfukFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using ufuk::Frame;
using ufuk::NodeKind;
using ufuk::Point;

// These values sit on rounding halves: the tests expect 12.345 to be stored as 12.35 and -0.005 as
// -0.01.
const std::vector<Point> twoPoints { { 12.345f, -0.005f }, { 100.0f, 200.0f } };

TEST (Frame, NodesKeepTheirIndexWhileTheLayerGrows)
{
    Frame frame;
    const int first = frame.addPath (3, twoPoints.data(), 2, 0xFFBE26, 1.5f, 1.0f, false, 0, 0, false, -1);
    ASSERT_EQ (first, 0);
    frame.node (3, first).name = "on sirt 1";
    // Growing the layer by 1000 nodes must leave node 0's name and points intact under the same
    // index.
    for (int i = 0; i < 1000; ++i)
        frame.nextNode (3);
    EXPECT_EQ (frame.nodeCount (3), 1001);
    EXPECT_EQ (frame.node (3, first).name, "on sirt 1");
    EXPECT_EQ (frame.node (3, first).points.size(), 2u);
}

TEST (Frame, AReusedNodeIsResetAndAllocatesNothing)
{
    Frame frame;
    std::vector<Point> many (351, Point { 20.0f, 30.0f });
    auto build = [&] {
        frame.resetLayer (0);
        frame.addPath (0, many.data(), (int) many.size(), 0xEDE9E1, 1.0f, 0.5f, true, 2.0f, 4.0f, true, 0x121315);
        frame.addRect (0, 1, 2, 3, 4, 0x0B0C0E, 0.62f, 0xFFBE26);
    };
    // The first build leaves a dashed, closed, filled path and a rect with a stroke colour; the
    // reused node must lose all of these.
    build();
    frame.resetLayer (0);
    const int reused = frame.nextNode (0);
    EXPECT_EQ (reused, 0);
    const auto& n = frame.node (0, reused);
    EXPECT_FALSE (n.dashed);
    EXPECT_FALSE (n.closed);
    EXPECT_EQ (n.fillColour, -1);
    EXPECT_EQ (n.rectStrokeColour, -1);

    // Only allocations after this point are counted. Each rebuild reuses both nodes and the path's
    // 351-point storage, and resetLayer starts the count again, so the layer ends with 2 nodes.
    reso::test::AllocationScope allocations;
    build();
    build();
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (frame.nodeCount (0), 2);
}

TEST (Frame, AFreshNodeHasTheDefaults)
{
    Frame frame;
    const auto& n = frame.node (2, frame.nextNode (2));
    EXPECT_EQ (n.kind, NodeKind::path);
    EXPECT_TRUE (n.name.empty());
    EXPECT_TRUE (n.text.empty());
    EXPECT_EQ (n.opacity, 1.0f);
    EXPECT_EQ (n.strokeWidth, 1.0f);
    EXPECT_EQ (n.fontSize, 9.0f);
    EXPECT_EQ (n.tracking, 0.0f);
    EXPECT_EQ (n.justification, 'C');
}

TEST (Frame, PathsRoundTheirGeometryAndOpacity)
{
    Frame frame;
    const int i = frame.addPath (0, twoPoints.data(), 2, 0xEDE9E1, 1.234f, 0.12345f, false, 7.0f, 8.0f, false, -1);
    ASSERT_GE (i, 0);
    const auto& n = frame.node (0, i);
    EXPECT_EQ (n.points[0].x, 12.35f);
    EXPECT_EQ (n.points[0].y, -0.01f);
    EXPECT_EQ (n.strokeWidth, 1.23f);
    EXPECT_EQ (n.opacity, 0.123f);
    // Dash 7 and gap 8 were passed, but the path is not dashed, so they are dropped.
    EXPECT_EQ (n.dashLength, 0.0f) << "dash and gap are kept only for dashed paths";

    const int dashed = frame.addPath (0, twoPoints.data(), 2, 0xEDE9E1, 1.0f, 1.0f, true, 1.5f, 2.0f, false, -1);
    EXPECT_EQ (frame.node (0, dashed).dashLength, 1.5f);
    EXPECT_EQ (frame.node (0, dashed).gapLength, 2.0f);
}

// `made` says whether addPath is expected to create a node; `name` labels the case in test output
// through PrintTo.
struct InvisibleCase
{
    const char* name;
    int points;
    float opacity;
    bool made;
};

void PrintTo (const InvisibleCase& c, std::ostream* os) { *os << c.name; }

class InvisibleNodes : public ::testing::TestWithParam<InvisibleCase>
{
};

TEST_P (InvisibleNodes, AreNotMade)
{
    const auto c = GetParam();
    Frame frame;
    const bool path = frame.addPath (1, twoPoints.data(), c.points, 0, 1.0f, c.opacity, false, 0, 0, false, -1) >= 0;
    // A rect depends only on opacity. The one-point case has opacity 1, so its rect is made even
    // though its path is not.
    const bool rect = frame.addRect (1, 0, 0, 10, 10, 0, c.opacity, -1) >= 0;
    EXPECT_EQ (path, c.made);
    EXPECT_EQ (rect, c.points >= 2 ? c.made : true);
    EXPECT_EQ (frame.nodeCount (1), (path ? 1 : 0) + (rect ? 1 : 0));
}

// The visibility cut-off lies between opacity 0.003 and 0.0031, and NaN counts as invisible.
INSTANTIATE_TEST_SUITE_P (Cases, InvisibleNodes,
                          ::testing::Values (InvisibleCase { "one point", 1, 1.0f, false },
                                             InvisibleCase { "opacity 0.003", 2, 0.003f, false },
                                             InvisibleCase { "opacity 0.0031", 2, 0.0031f, true },
                                             InvisibleCase { "opacity NaN", 2, std::nanf (""), false }));

TEST (Frame, DumpListsEveryNodeInUse)
{
    Frame frame;
    frame.addPath (0, twoPoints.data(), 2, 0xEDE9E1, 1.5f, 0.5f, true, 1.5f, 2.0f, false, -1);
    frame.node (0, 0).name = "sirt 1 1";
    frame.addRect (5, 12, 48, 700, 500, -1, 1.0f, 0xFFBE26);
    auto& text = frame.node (3, frame.nextNode (3));
    text.kind = NodeKind::text;
    text.x = 300;
    text.y = 200;
    text.text = "-6.2";
    text.strokeColour = 0xFFBE26;
    // Layer 4 takes a node and is then reset, so dump must not list it.
    frame.nextNode (4);
    frame.resetLayer (4);

    // The rect passed as x 12, y 48, width 700, height 500 prints as corners (12, 48)-(712, 548);
    // a fill of -1 prints as "-", and the text node shows the default size 9 and justification C.
    EXPECT_EQ (ufuk::dump (frame),
               "0 0 \"sirt 1 1\" path 2 (12.35 -0.01)-(100.00 200.00) stroke EDE9E1 width 1.50 fill - opacity 0.500 dashed\n"
               "3 0 \"\" text (300.00 200.00) \"-6.2\" size 9.00 C colour FFBE26 opacity 1.000\n"
               "5 0 \"\" rect (12.00 48.00)-(712.00 548.00) stroke FFBE26 fill - opacity 1.000\n");
}

} // namespace
