/*
 * Tests scene::SceneBuilder, which turns a UfukState into nodes of a Frame: the front ridge,
 * history ridges and their cut runs, needles, the delta flame and border, focus veils, the curve
 * and band handles. build() takes flags that pick which layers to rebuild; some layers are rebuilt
 * on every call. The parameterised cases start from settledState(), change one thing, build with
 * naming on and look nodes up by name through findNode. Separate tests check cut-run highlighting,
 * which layers the flags leave alone, and that repeated builds of a steady scene allocate nothing.
 * From the expected heights, -60, -30 and -24 dB sit 48, 108 and 120 units above the 452 base
 * line, which is 2 units per dB.
 */
#include "SceneTestStates.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace reso;
using namespace reso::test;
namespace colours = reso::scene::colours;
using ufuk::Frame;
using ufuk::NodeKind;

// Fills every history row with the state's smoothed output and no cut; the newest row was pushed just now.
void fillHistory (UfukState& state, int rows, double sincePushSeconds = 0.0)
{
    // With historyHead 0, history[k] is row k, and row 0 is the newest. The clock is set to 10 s,
    // so sincePushSeconds sets how far the rows have slid back. For example, 0.16 s is half the
    // 0.32 s cadence, which puts row k at position k + 0.5.
    for (int k = 0; k < rows; ++k)
    {
        auto& row = state.history[(size_t) k];
        row.outputLevel = state.smoothedOutput;
        row.reduction.fill (0.0);
    }
    state.historyCount = rows;
    state.historyHead = 0;
    state.hasPushed = rows > 0;
    state.time = 10.0;
    state.lastPushTime = 10.0 - sincePushSeconds;
}

// rfind(prefix, 0) == 0 is a starts-with test, so "sirt 2 " counts every piece of row 2 on every
// layer.
int nodesNamedLike (const Frame& frame, const std::string& prefix)
{
    int count = 0;
    for (int layer = 0; layer < Frame::layerCount; ++layer)
        for (int i = 0; i < frame.nodeCount (layer); ++i)
            count += frame.node (layer, i).name.rfind (prefix, 0) == 0 ? 1 : 0;
    return count;
}

// setup changes the settled state before the build, and check then inspects the built frame.
struct BuilderCase
{
    const char* name;
    std::function<void (UfukState&)> setup;
    std::function<void (const Frame&, const UfukState&)> check;
};

void PrintTo (const BuilderCase& c, std::ostream* os) { *os << c.name; }

class SceneBuilderCases : public ::testing::TestWithParam<BuilderCase>
{
};

TEST_P (SceneBuilderCases, Build)
{
    auto state = settledState();
    GetParam().setup (state);
    Frame frame;
    // Naming must be on, or findNode and nodesNamedLike would have no names to match.
    frame.setNaming (true);
    scene::SceneBuilder builder;
    // rebuildAll asks for every layer, so each case sees a complete scene.
    builder.build (state, frame, scene::rebuildAll);
    GetParam().check (frame, state);
}

INSTANTIATE_TEST_SUITE_P (
    EdgeCases, SceneBuilderCases,
    ::testing::Values (
        BuilderCase { "empty history: only the front ridge shows the spectrum", [] (UfukState&) {},
                      [] (const Frame& frame, const UfukState&) {
                          EXPECT_EQ (frame.nodeCount (0), 0);
                          const auto* front = findNode (frame, "on sirt 1");
                          ASSERT_NE (front, nullptr);
                          EXPECT_EQ (front->points.size(), 351u);
                          EXPECT_EQ (front->points[0].y, 452.0f - 48.0f); // -60 dB: 48 units above the base
                          EXPECT_EQ (front->strokeColour, colours::ivory);
                          EXPECT_EQ (front->strokeWidth, 1.5f);
                          // With no history only the front ridge exists, so no second ridge is
                          // named.
                          EXPECT_EQ (findNode (frame, "on sirt 2"), nullptr);
                      } },
        BuilderCase { "a ridge entirely below the horizon makes no node",
                      [] (UfukState& s) {
                          fillHistory (s, 3);
                          s.history[0].outputLevel.fill (-120.0); // the newest row, silent, sits on the base line
                      },
                      [] (const Frame& frame, const UfukState&) {
                          // The silent newest row makes no node at all, while row 2 at the settled
                          // level gets one piece.
                          EXPECT_EQ (nodesNamedLike (frame, "sirt 1 "), 0);
                          EXPECT_EQ (nodesNamedLike (frame, "sirt 2 "), 1);
                      } },
        BuilderCase { "a ridge that dips below the one in front is cut where it crosses",
                      [] (UfukState& s) {
                          // The front ridge sits at -120 except for a bump over points 150 to 199,
                          // so the row behind at -60 is hidden only there.
                          s.smoothedOutput.fill (-120.0);
                          for (int i = 150; i < 200; ++i) // a 40 dB bump on the front ridge
                              s.smoothedOutput[(size_t) i] = -44.0;
                          fillHistory (s, 1, 0.16);
                          s.history[0].outputLevel.fill (-60.0);
                      },
                      [] (const Frame& frame, const UfukState&) {
                          const auto* left = findNode (frame, "sirt 1 1");
                          const auto* right = findNode (frame, "sirt 1 2");
                          ASSERT_NE (left, nullptr);
                          ASSERT_NE (right, nullptr);
                          EXPECT_EQ (findNode (frame, "sirt 1 3"), nullptr);
                          // The row splits into two pieces, and the cuts fall between grid points
                          // where the two ridges cross: the left piece ends between 148 and 150,
                          // the right piece starts between 199 and 201.
                          EXPECT_GT (left->points.back().x, grid::xOf (148));
                          EXPECT_LT (left->points.back().x, grid::xOf (150));
                          EXPECT_GT (right->points.front().x, grid::xOf (199));
                          EXPECT_LT (right->points.front().x, grid::xOf (201));
                      } },
        BuilderCase { "a row at m = 24 fades to half", [] (UfukState& s) { fillHistory (s, 25, 0.0); },
                      [] (const Frame& frame, const UfukState&) {
                          const auto* last = findNode (frame, "sirt 25 1");
                          ASSERT_NE (last, nullptr);
                          // At m = 24, 1 - 24/25 = 0.04 and 0.04^1.3 is about 0.0152, giving
                          // opacity (0.16 + 0.0072) * 0.5, about 0.084, and stroke width 0.6 +
                          // 0.036 = 0.636.
                          EXPECT_NEAR (last->opacity, (0.16 + 0.47 * std::pow (1.0 - 24.0 / 25.0, 1.3)) * 0.5, 0.0006);
                          EXPECT_NEAR (last->strokeWidth, 0.6 + 0.9 * (1.0 - 24.0 / 25.0), 0.006);
                      } },
        BuilderCase { "a row at m = 25 is not drawn", [] (UfukState& s) { fillHistory (s, 25, 0.32); },
                      [] (const Frame& frame, const UfukState&) {
                          // With a full 0.32 s since the push, the oldest row reaches m = 25 and
                          // disappears, while the row before it, now at m = 24, is still drawn.
                          EXPECT_EQ (nodesNamedLike (frame, "sirt 25 "), 0);
                          EXPECT_NE (findNode (frame, "sirt 24 1"), nullptr);
                      } },
        BuilderCase { "fully bypassed: grey input ridge, grey 8-unit stubs, dim curve",
                      [] (UfukState& s) {
                          s.bypassFade = 1.0;
                          s.smoothedInput.fill (-30.0);
                          showNeedle (s, 0, 2500.0, 6.0);
                      },
                      [] (const Frame& frame, const UfukState&) {
                          const auto* front = findNode (frame, "on sirt 1");
                          ASSERT_NE (front, nullptr);
                          EXPECT_EQ (front->strokeColour, colours::grey);
                          // The ridge sits at -30 dB, 108 units up, which shows it follows the
                          // input spectrum.
                          EXPECT_EQ (front->points[0].y, 452.0f - 108.0f) << "the input, not the output";
                          EXPECT_NEAR (front->opacity, 0.8f, 1.0e-6f);
                          const auto* stem = findNode (frame, "igne 1 sap");
                          ASSERT_NE (stem, nullptr);
                          EXPECT_EQ (stem->strokeColour, colours::dimGrey);
                          EXPECT_EQ (stem->points[1].y - stem->points[0].y, 8.0f);
                          EXPECT_EQ (stem->opacity, 1.0f);
                          // Under full bypass the needle keeps only its stem, with no cap, cut bar
                          // or value.
                          EXPECT_EQ (findNode (frame, "igne 1 capa"), nullptr);
                          EXPECT_EQ (findNode (frame, "igne 1 kesim"), nullptr);
                          EXPECT_EQ (findNode (frame, "igne 1 deger"), nullptr);
                          EXPECT_EQ (findNode (frame, "hassasiyet egrisi")->strokeColour, colours::dimGrey);
                          EXPECT_EQ (findNode (frame, "tutamak 1 no")->strokeColour, colours::dimGrey);
                      } },
        BuilderCase { "full delta: faint ridges, no ghost, bar or value; opaque flame, values and frame",
                      [] (UfukState& s) {
                          s.deltaFade = 1.0;
                          fillHistory (s, 2, 0.16);
                          s.history[1].outputLevel.fill (-20.0);
                          showNeedle (s, 0, 2500.0, 6.0);
                          s.reduction[(size_t) grid::indexOfX (grid::xOfFrequency (2500.0))] = 6.0;
                      },
                      [] (const Frame& frame, const UfukState&) {
                          // Full delta dims the front ridge to 0.18 and scales each history row's
                          // opacity by 0.28.
                          EXPECT_NEAR (findNode (frame, "on sirt 1")->opacity, 0.18f, 1.0e-6f);
                          const auto* row = findNode (frame, "sirt 2 1");
                          ASSERT_NE (row, nullptr);
                          const double back = 1.5 / 25.0; // row 2, half a row spacing after the push
                          EXPECT_NEAR (row->opacity, (0.16 + 0.47 * std::pow (1.0 - back, 1.3)) * 0.28, 0.0006);
                          EXPECT_NE (findNode (frame, "igne 1 sap"), nullptr);
                          EXPECT_EQ (findNode (frame, "igne 1 hayalet tepe"), nullptr);
                          EXPECT_EQ (findNode (frame, "igne 1 kesim"), nullptr);
                          EXPECT_EQ (findNode (frame, "igne 1 deger"), nullptr);
                          EXPECT_NEAR (findNode (frame, "delta alev dolgu")->opacity, 0.22f, 1.0e-6f);
                          const auto* flame = findNode (frame, "delta alev");
                          ASSERT_NE (flame, nullptr);
                          EXPECT_EQ (flame->opacity, 1.0f);
                          EXPECT_EQ (flame->points.size(), 351u);
                          const auto* value = findNode (frame, "delta deger 1");
                          ASSERT_NE (value, nullptr);
                          EXPECT_EQ (value->text, "-6.0");
                          EXPECT_EQ (value->y, 452.0f - 54.0f - 16.0f);
                          int layer = -1;
                          const auto* border = findNode (frame, "delta cerceve", &layer);
                          ASSERT_NE (border, nullptr);
                          // The border lives on layer 5, as a rect with a saffron stroke and no
                          // fill.
                          EXPECT_EQ (layer, 5);
                          EXPECT_EQ (border->rectStrokeColour, colours::saffron);
                          EXPECT_EQ (border->fillColour, -1);
                      } },
        BuilderCase { "a visible needle: stem to the ridge, cap, ghost peak, cut bar and value",
                      [] (UfukState& s) { showNeedle (s, 2, 2500.0, 6.04); },
                      [] (const Frame& frame, const UfukState&) {
                          const double x = grid::xOfFrequency (2500.0);
                          const auto* stem = findNode (frame, "igne 3 sap");
                          ASSERT_NE (stem, nullptr);
                          EXPECT_NEAR (stem->points[0].x, x, 0.006);
                          EXPECT_EQ (stem->points[0].y, 74.0f);
                          // The stem reaches down to y 404, which is where the input ridge at -60
                          // dB lies.
                          EXPECT_EQ (stem->points[1].y, 404.0f) << "ends on the input ridge at -60 dB";
                          EXPECT_EQ (stem->opacity, 0.5f);
                          const auto* cap = findNode (frame, "igne 3 capa");
                          ASSERT_NE (cap, nullptr);
                          EXPECT_TRUE (cap->closed);
                          EXPECT_EQ (cap->fillColour, colours::saffron);
                          EXPECT_EQ (cap->strokeWidth, 0.0f);
                          const auto* ghost = findNode (frame, "igne 3 hayalet tepe");
                          ASSERT_NE (ghost, nullptr);
                          EXPECT_TRUE (ghost->dashed);
                          EXPECT_EQ (ghost->points.size(), 15u);
                          const auto* bar = findNode (frame, "igne 3 kesim");
                          ASSERT_NE (bar, nullptr);
                          EXPECT_EQ (bar->y, 404.0f);
                          // The bar starts on the ridge, and its height 12.08 is the 6.04 dB depth
                          // at 2 units per dB; the label rounds it to "-6.0".
                          EXPECT_EQ (bar->height, 12.08f);
                          EXPECT_EQ (findNode (frame, "igne 3 deger plaka")->fillColour, colours::plate);
                          EXPECT_EQ (findNode (frame, "igne 3 deger")->text, "-6.0");
                      } },
        BuilderCase { "a needle below 0.5 dB gets no value plate", [] (UfukState& s) { showNeedle (s, 0, 2500.0, 0.45); },
                      [] (const Frame& frame, const UfukState&) {
                          // A 0.45 dB needle keeps its cut bar, but anything below 0.5 dB gets no
                          // plate or value.
                          EXPECT_NE (findNode (frame, "igne 1 kesim"), nullptr);
                          EXPECT_EQ (findNode (frame, "igne 1 deger plaka"), nullptr);
                          EXPECT_EQ (findNode (frame, "igne 1 deger"), nullptr);
                      } },
        BuilderCase { "a needle outside the focus range gets no value plate",
                      [] (UfukState& s) {
                          // A focus top of 2000 Hz leaves the 2500 Hz needle outside the range, so
                          // it keeps its bar but loses its plate.
                          s.header.focusHigh = 2000.0;
                          showNeedle (s, 0, 2500.0, 6.0);
                      },
                      [] (const Frame& frame, const UfukState&) {
                          EXPECT_NE (findNode (frame, "igne 1 kesim"), nullptr);
                          EXPECT_EQ (findNode (frame, "igne 1 deger plaka"), nullptr);
                      } },
        BuilderCase { "a needle at 20 Hz still draws, from grid point 0",
                      [] (UfukState& s) {
                          s.smoothedInput[0] = -24.0;
                          showNeedle (s, 0, 20.0, 3.0);
                      },
                      [] (const Frame& frame, const UfukState&) {
                          const auto* stem = findNode (frame, "igne 1 sap");
                          ASSERT_NE (stem, nullptr);
                          EXPECT_LT (stem->points[0].x, 12.0f);
                          // The stem ends on the input level of grid point 0, -24 dB, which is 120
                          // units up.
                          EXPECT_EQ (stem->points[1].y, 452.0f - 120.0f);
                      } },
        BuilderCase { "a hidden needle is skipped", [] (UfukState& s) {
                          showNeedle (s, 0, 2500.0, 6.0);
                          // A visibility of 0.009 is under the drawing threshold, so none of the
                          // needle's nodes are made.
                          s.needleVisibility[0] = 0.009;
                      },
                      [] (const Frame& frame, const UfukState&) { EXPECT_EQ (nodesNamedLike (frame, "igne "), 0); } },
        BuilderCase { "focus low at 20 Hz gives a left veil of width 0",
                      [] (UfukState& s) { s.header.focusHigh = 1000.0; },
                      [] (const Frame& frame, const UfukState&) {
                          int layer = -1;
                          const auto* left = findNode (frame, "focus disi sol", &layer);
                          ASSERT_NE (left, nullptr);
                          EXPECT_EQ (layer, 4);
                          // The settled state's low focus edge is at the left end of the grid, so
                          // the left veil has no width; the right veil, on layer 4, runs from 1000
                          // Hz to the plot's right edge at 712.
                          EXPECT_EQ (left->width, 0.0f);
                          const auto* right = findNode (frame, "focus disi sag");
                          ASSERT_NE (right, nullptr);
                          EXPECT_NEAR (right->x, grid::xOfFrequency (1000.0), 0.006);
                          EXPECT_NEAR (right->x + right->width, 712.0f, 0.006f);
                          EXPECT_EQ (right->height, 474.0f);
                          EXPECT_EQ (right->opacity, 0.62f);
                      } },
        BuilderCase { "the selected band has a saffron handle with a glow, the others plates",
                      [] (UfukState&) {},
                      [] (const Frame& frame, const UfukState&) {
                          const auto* selected = findNode (frame, "tutamak 4");
                          ASSERT_NE (selected, nullptr);
                          EXPECT_EQ (selected->fillColour, colours::saffron);
                          // The settled state selects band 4; only the selected band gets the
                          // saffron fill and the glow node.
                          EXPECT_EQ (selected->points[0].y, 106.0f - 6.0f);
                          EXPECT_NE (findNode (frame, "tutamak 4 isik"), nullptr);
                          EXPECT_EQ (findNode (frame, "tutamak 3 isik"), nullptr);
                          EXPECT_EQ (findNode (frame, "tutamak 3")->fillColour, colours::plate);
                          const auto* number = findNode (frame, "tutamak 5 no");
                          ASSERT_NE (number, nullptr);
                          EXPECT_EQ (number->text, "5");
                          EXPECT_EQ (number->y, 115.0f);
                          EXPECT_TRUE (findNode (frame, "hassasiyet sifir")->dashed);
                      } }));

// The cut on a row that is not hidden behind the front ridge.
TEST (SceneBuilder, CutRunsOnAVisibleRowAreHighlighted)
{
    // The front ridge at -120 hides nothing, so the cut runs on row 2 stay visible.
    auto state = settledState (-120.0);
    fillHistory (state, 2, 0.16);
    auto& row = state.history[1];
    row.outputLevel.fill (-40.0);
    for (int i = 100; i < 110; ++i)
        row.reduction[(size_t) i] = 3.0;
    row.reduction[200] = 5.0; // a single point makes no run

    Frame frame;
    frame.setNaming (true);
    scene::SceneBuilder builder;
    // Flags 0 still build the ridges and their cut runs, which are made on every call.
    builder.build (state, frame, 0);

    const auto* run = findNode (frame, "yarik 2 1");
    ASSERT_NE (run, nullptr);
    EXPECT_EQ (findNode (frame, "yarik 2 2"), nullptr);
    // One run covers the 10 points from 100 to 109.
    EXPECT_EQ (run->points.size(), 10u);
    EXPECT_EQ (run->strokeColour, colours::saffron);
    const double back = 1.5 / 25.0; // row 2, half a row spacing after the push
    // A run is one unit wider than its row: 0.6 + 0.9 * (1 - 0.06) + 1.
    EXPECT_NEAR (run->strokeWidth, 0.6 + 0.9 * (1.0 - back) + 1.0, 0.006);
    EXPECT_NEAR (run->opacity, 0.5 * (0.35 + 0.59 * std::pow (1.0 - back, 1.2)), 0.0006) << "3 dB of a 6 dB depth";
}

TEST (SceneBuilder, LayersNotAskedForKeepTheirNodes)
{
    auto state = settledState();
    state.deltaFade = 1.0;
    Frame frame;
    scene::SceneBuilder builder;
    builder.build (state, frame, scene::rebuildAll);
    // Layers 1, 2 and 4 are the ones governed by flags; layer 2 has content only while deltaFade
    // is above 0.
    const int sensitivity = frame.nodeCount (1), flame = frame.nodeCount (2), veils = frame.nodeCount (4);
    ASSERT_GT (sensitivity, 0);
    ASSERT_GT (flame, 0);

    state.deltaFade = 0.0;
    state.header.focusLow = 500.0;
    // With flags 0 these layers keep their old nodes, even though deltaFade and the focus have
    // changed.
    builder.build (state, frame, 0);
    EXPECT_EQ (frame.nodeCount (1), sensitivity);
    EXPECT_EQ (frame.nodeCount (2), flame);
    EXPECT_EQ (frame.nodeCount (4), veils);
    EXPECT_EQ (frame.node (4, 0).width, 0.0f) << "the veil still shows the old focus";

    // Rebuilding only the flame and border layers, now with deltaFade at 0, empties layers 2 and
    // 5.
    builder.build (state, frame, scene::rebuildDeltaFlame | scene::rebuildDeltaFrame);
    EXPECT_EQ (frame.nodeCount (2), 0);
    EXPECT_EQ (frame.nodeCount (5), 0);
}

// Steady frames reuse every node and every scratch list.
TEST (SceneBuilder, ASteadySceneAllocatesNothing)
{
    // Wavy rows, cut runs every 40 points, every needle and a half delta fade make every node type
    // appear.
    auto state = settledState (-40.0);
    fillHistory (state, 25, 0.1);
    for (int k = 0; k < 25; ++k)
        for (int i = 0; i < grid::points; ++i)
        {
            state.history[(size_t) k].outputLevel[(size_t) i] = -60.0 + 20.0 * std::sin (i * 0.1 + k);
            state.history[(size_t) k].reduction[(size_t) i] = i % 40 < 6 ? 4.0 : 0.0;
        }
    for (int j = 0; j < maxNeedles; ++j)
        showNeedle (state, j, 300.0 * (j + 1), 2.0 + j);
    state.deltaFade = 0.5;

    Frame frame;
    frame.setNaming (true);
    scene::SceneBuilder builder;
    // The first build sizes all nodes and scratch storage; only the 10 builds after it are
    // counted.
    builder.build (state, frame, scene::rebuildAll);
    reso::test::AllocationScope allocations;
    for (int i = 0; i < 10; ++i)
        builder.build (state, frame, scene::rebuildAll);
    EXPECT_EQ (allocations.count(), 0u);
}

} // namespace
