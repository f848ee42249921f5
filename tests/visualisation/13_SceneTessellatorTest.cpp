#include "SceneTestStates.h"
#include "support/AllocationCounter.h"
#include "visualisation/SceneBuilder.h"
#include "visualisation/ScenePalette.h"
#include "visualisation/SceneTessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

// The GPU renderer's mesh, without a GPU: how many vertices and triangles each kind of node becomes, where
// the anti-aliasing fringe lies and what coverage the shader is given there.

namespace
{

using namespace reso;
using scene::Mesh;
using scene::MeshColour;
using scene::SceneTessellator;
using Points = std::vector<ufuk::Point>;

const MeshColour ivory = MeshColour::of (0xEDE9E1, 1.0f);

// The fragment shader's coverage of a vertex's parameters, at uPx device pixels per scene unit.
float coverage (const scene::MeshVertex& v, float uPx)
{
    if (v.halfWidth >= 0.0f)
    {
        const float d = std::abs (v.coverage) * uPx, h = v.halfWidth * uPx;
        return std::clamp (std::min (d + 0.5f, h) - std::max (d - 0.5f, -h), 0.0f, 1.0f);
    }
    return std::clamp (v.coverage * uPx + 0.5f, 0.0f, 1.0f);
}

Points line (int n, float spacing = 2.0f)
{
    Points p;
    for (int i = 0; i < n; ++i)
        p.push_back ({ 12.0f + spacing * (float) i, 300.0f + (i % 2 == 0 ? 0.0f : 3.0f) });
    return p;
}

// A regular polygon of k corners around (300, 300), clockwise on screen.
Points polygon (int k, float radius = 20.0f)
{
    Points p;
    for (int i = 0; i < k; ++i)
    {
        const double a = 2.0 * juce::MathConstants<double>::pi * i / k;
        p.push_back ({ (float) (300.0 + radius * std::cos (a)), (float) (300.0 + radius * std::sin (a)) });
    }
    return p;
}

//==============================================================================
struct Shape
{
    const char* name;
    std::function<void (SceneTessellator&, Mesh&)> add;
    int vertices, triangles;
};

void PrintTo (const Shape& s, std::ostream* os) { *os << s.name; }

class TessellatedShape : public ::testing::TestWithParam<Shape>
{
};

// Strokes: two vertices per point, two triangles per segment. Convex fills: an outer and an inner ring
// (2k vertices), two triangles per edge between them and a fan of k - 2 over the inner ring. Area fills:
// a quad per column. Dashes: each "on" run is a stroke of its own.
TEST_P (TessellatedShape, HasTheVerticesAndTrianglesOfItsScheme)
{
    SceneTessellator tessellator;
    Mesh mesh;
    GetParam().add (tessellator, mesh);
    EXPECT_EQ ((int) mesh.vertices.size(), GetParam().vertices);
    EXPECT_EQ (mesh.triangleCount(), GetParam().triangles);
    for (auto index : mesh.indices)
        ASSERT_LT (index, mesh.vertices.size());
}

auto stroke (Points p, bool closed)
{
    return [p, closed] (SceneTessellator& t, Mesh& m) { t.addStroke (m, p.data(), (int) p.size(), closed, 1.0f, ivory, 1.0f); };
}

auto fill (Points p)
{
    return [p] (SceneTessellator&, Mesh& m) { SceneTessellator::addConvexFill (m, p.data(), (int) p.size(), ivory, 1.0f); };
}

auto dashed (Points p, float on, float off)
{
    return [p, on, off] (SceneTessellator& t, Mesh& m) {
        t.addDashedStroke (m, p.data(), (int) p.size(), 1.0f, on, off, ivory, 1.0f);
    };
}

Points flame()
{
    Points p { { 12.0f, 452.0f } };
    for (auto q : line (351))
        p.push_back ({ q.x, 452.0f - q.y / 100.0f });
    p.push_back ({ 712.0f, 452.0f });
    return p;
}

INSTANTIATE_TEST_SUITE_P (
    Shapes, TessellatedShape,
    ::testing::Values (
        Shape { "open_stroke_of_2", stroke (line (2), false), 4, 2 },
        Shape { "open_stroke_of_5", stroke (line (5), false), 10, 8 },
        Shape { "open_stroke_of_351", stroke (line (351), false), 702, 700 },
        Shape { "closed_stroke_of_4", stroke (polygon (4), true), 8, 8 },
        Shape { "closed_stroke_repeating_its_first_point", stroke ({ { 0, 0 }, { 9, 0 }, { 9, 9 }, { 0, 0 } }, true), 6, 6 },
        Shape { "stroke_with_a_repeated_point", stroke ({ { 0, 0 }, { 5, 0 }, { 5, 0.000001f }, { 9, 0 } }, false), 6, 4 },
        Shape { "stroke_of_one_distinct_point", stroke ({ { 4, 4 }, { 4, 4 } }, false), 0, 0 },
        Shape { "convex_fill_of_3", fill (polygon (3)), 6, 7 },
        Shape { "convex_fill_of_4", fill (polygon (4)), 8, 10 },
        Shape { "convex_fill_of_8", fill (polygon (8)), 16, 22 },
        Shape { "convex_fill_of_2", fill (polygon (2)), 0, 0 },
        Shape { "area_fill_of_the_delta_flame",
                [] (SceneTessellator&, Mesh& m) {
                    const auto p = flame();
                    SceneTessellator::addAreaFill (m, p.data(), (int) p.size(), ivory);
                },
                4 * 350, 2 * 350 },
        // 1.5 on, 2 off along 20 units: runs at 0, 3.5, 7, 10.5, 14 and 17.5
        Shape { "dashed_line", dashed ({ { 0, 0 }, { 20, 0 } }, 1.5f, 2.0f), 6 * 4, 6 * 2 },
        // a corner at 4 lies inside the second run, which bends there: three points
        Shape { "dashed_line_with_a_corner_in_a_dash", dashed ({ { 0, 0 }, { 4, 0 }, { 4, 16 } }, 1.5f, 2.0f), 5 * 4 + 6, 5 * 2 + 4 },
        Shape { "dash_pattern_without_length_is_solid", dashed (line (5), 0.0f, 0.0f), 10, 8 },
        Shape { "dashes_of_no_length_draw_nothing", dashed (line (5), 0.0f, 2.0f), 0, 0 }),
    [] (const auto& test) { return std::string (test.param.name); });

//==============================================================================
// The view 700 units wide on 1400 device pixels: uPx 2. A 1-unit stroke reaches 0.75 pixels beyond each side,
// where the shader covers nothing; on its edges it covers half a pixel, and fully inside.
TEST (Tessellation, AStrokesFringeIsThreeQuartersOfAPixelBeyondEachSide)
{
    SceneTessellator tessellator;
    Mesh mesh;
    const Points p { { 100, 300 }, { 200, 300 } };
    tessellator.addStroke (mesh, p.data(), 2, false, 1.0f, ivory, 2.0f);
    ASSERT_EQ (mesh.vertices.size(), 4u);
    for (const auto& v : mesh.vertices)
    {
        EXPECT_FLOAT_EQ (std::abs (v.y - 300.0f), 0.5f + 0.375f) << "half the width and 0.75 px";
        EXPECT_FLOAT_EQ (std::abs (v.coverage), 0.875f);
        EXPECT_FLOAT_EQ (v.halfWidth, 0.5f);
        EXPECT_FLOAT_EQ (coverage (v, 2.0f), 0.0f);
    }
    auto edge = mesh.vertices[0];
    edge.coverage = 0.5f;
    EXPECT_FLOAT_EQ (coverage (edge, 2.0f), 0.5f);
    edge.coverage = 0.0f;
    EXPECT_FLOAT_EQ (coverage (edge, 2.0f), 1.0f);
}

// A right-angled joint is mitered: its vertices lie on the bisector, sqrt 2 times as far out, and their
// coverage distance is the reach itself. A hairpin is held at 2.5 times the reach, and its coverage
// distance shrinks with it (the vertex lies nearer the centre lines than its distance along the bisector).
TEST (Tessellation, JointsAreMiteredUpToTheLimit)
{
    SceneTessellator tessellator;
    Mesh corner, hairpin;
    const float reach = 1.0f + 0.75f; // width 2 at one pixel per unit
    const Points right { { 0, 0 }, { 10, 0 }, { 10, 10 } };
    tessellator.addStroke (corner, right.data(), 3, false, 2.0f, ivory, 1.0f);
    const auto& a = corner.vertices[2];
    const auto& b = corner.vertices[3];
    EXPECT_NEAR (std::hypot (a.x - 10.0f, a.y), reach * std::sqrt (2.0f), 1e-4);
    EXPECT_NEAR (std::abs (a.x - 10.0f), std::abs (a.y), 1e-4);
    EXPECT_NEAR (a.coverage, reach, 1e-4);
    EXPECT_NEAR (b.coverage, -reach, 1e-4);

    const Points sharp { { 0, 0 }, { 10, 0 }, { 0, 1 } };
    tessellator.addStroke (hairpin, sharp.data(), 3, false, 2.0f, ivory, 1.0f);
    const auto& tip = hairpin.vertices[2];
    EXPECT_NEAR (std::hypot (tip.x - 10.0f, tip.y), 2.5f * reach, 1e-3);
    EXPECT_LT (std::abs (tip.coverage), reach);
    EXPECT_GT (std::abs (tip.coverage), 0.0f);
}

// A square at two pixels per unit: the outer ring half a pixel outside every edge (coverage 0 there), the
// inner ring half a pixel inside (coverage 1), whichever way round the corners are given.
TEST (Tessellation, AConvexFillsFringeStraddlesItsEdgeByHalfAPixel)
{
    for (bool clockwise : { true, false })
    {
        Points square { { 100, 100 }, { 110, 100 }, { 110, 110 }, { 100, 110 } };
        if (! clockwise)
            std::reverse (square.begin(), square.end());
        Mesh mesh;
        SceneTessellator::addConvexFill (mesh, square.data(), 4, ivory, 2.0f);
        ASSERT_EQ (mesh.vertices.size(), 8u);
        for (size_t i = 0; i < 8; i += 2)
        {
            const auto& outer = mesh.vertices[i];
            const auto& inner = mesh.vertices[i + 1];
            const float ox = outer.x < 105 ? 100 - outer.x : outer.x - 110, oy = outer.y < 105 ? 100 - outer.y : outer.y - 110;
            EXPECT_FLOAT_EQ (ox, 0.25f) << "clockwise " << clockwise;
            EXPECT_FLOAT_EQ (oy, 0.25f);
            EXPECT_FLOAT_EQ (std::abs (inner.x - 105.0f), 4.75f);
            EXPECT_FLOAT_EQ (std::abs (inner.y - 105.0f), 4.75f);
            EXPECT_FLOAT_EQ (coverage (outer, 2.0f), 0.0f);
            EXPECT_FLOAT_EQ (coverage (inner, 2.0f), 1.0f);
        }
    }
}

struct Opacity
{
    float opacity;
    int alpha;
};

class ColourBytes : public ::testing::TestWithParam<Opacity>
{
};

TEST_P (ColourBytes, AlphaIsTheClampedOpacityRounded)
{
    const auto c = MeshColour::of (0xFFBE26, GetParam().opacity);
    EXPECT_EQ (c.r, 0xFF);
    EXPECT_EQ (c.g, 0xBE);
    EXPECT_EQ (c.b, 0x26);
    EXPECT_EQ ((int) c.a, GetParam().alpha);
}

INSTANTIATE_TEST_SUITE_P (Opacities, ColourBytes,
                          ::testing::Values (Opacity { 1.0f, 255 }, Opacity { 0.5f, 128 }, Opacity { 0.35f, 89 },
                                             Opacity { 0.0f, 0 }, Opacity { 1.7f, 255 }, Opacity { -0.2f, 0 },
                                             Opacity { std::numeric_limits<float>::quiet_NaN(), 0 }));

//==============================================================================
// Which nodes of a frame the GPU draws and as what; everything else is the view's to paint.
struct FrameCase
{
    const char* name;
    std::function<void (ufuk::Frame&)> fill;
    int vertices, triangles; // over the background's 24 and 12
};

void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.name; }

class TessellatedFrame : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P (TessellatedFrame, DrawsOnlyWhatTheGpuDraws)
{
    ufuk::Frame frame;
    GetParam().fill (frame);
    SceneTessellator tessellator;
    Mesh mesh;
    tessellator.tessellate (frame, 1.5f, true, mesh);
    EXPECT_EQ ((int) mesh.vertices.size(), 24 + GetParam().vertices);
    EXPECT_EQ (mesh.triangleCount(), 12 + GetParam().triangles);
}

const ufuk::Point diamond[4] = { { 300, 95 }, { 305, 100 }, { 300, 105 }, { 295, 100 } };

INSTANTIATE_TEST_SUITE_P (
    Nodes, TessellatedFrame,
    ::testing::Values (
        FrameCase { "empty_frame_is_the_background", [] (ufuk::Frame&) {}, 0, 0 },
        FrameCase { "text_is_left_to_the_view", [] (ufuk::Frame& f) { f.node (3, f.nextNode (3)).kind = ufuk::NodeKind::text; }, 0, 0 },
        FrameCase { "value_plate_is_left_to_the_view",
                    [] (ufuk::Frame& f) { f.addRect (3, 100, 100, 26, 12, scene::colours::plate, 0.85f, -1); }, 0, 0 },
        FrameCase { "cut_bar_is_a_convex_fill", [] (ufuk::Frame& f) { f.addRect (3, 100, 100, 2.5f, 12, 0xFFBE26, 1, -1); }, 8, 10 },
        FrameCase { "rect_without_fill_or_size_is_nothing",
                    [] (ufuk::Frame& f) {
                        f.addRect (3, 100, 100, 20, 12, -1, 1, 0xFFBE26);
                        f.addRect (3, 100, 100, 0, 12, 0xFFBE26, 1, -1);
                    },
                    0, 0 },
        FrameCase { "veils_and_delta_frame_are_left_to_the_view",
                    [] (ufuk::Frame& f) {
                        f.addRect (4, 12, 74, 100, 474, scene::colours::veil, 0.62f, -1);
                        f.addRect (5, 12, 48, 700, 500, -1, 1, 0xFFBE26);
                    },
                    0, 0 },
        FrameCase { "handle_is_filled_and_stroked",
                    [] (ufuk::Frame& f) { f.addPath (1, diamond, 4, 0xEDE9E1, 1.25f, 1, false, 0, 0, true, scene::colours::plate); },
                    8 + 8, 10 + 8 },
        FrameCase { "needle_cap_is_only_filled",
                    [] (ufuk::Frame& f) { f.addPath (3, diamond, 4, 0, 0.0f, 1, false, 0, 0, true, 0xFFBE26); }, 8, 10 },
        FrameCase { "closed_path_of_9_points_fills_columns",
                    [] (ufuk::Frame& f) {
                        const auto p = polygon (9);
                        f.addPath (2, p.data(), 9, 0, 0.0f, 0.2f, false, 0, 0, true, 0xFFBE26);
                    },
                    6 * 4, 6 * 2 },
        FrameCase { "dashed_zero_line",
                    [] (ufuk::Frame& f) {
                        const ufuk::Point p[2] = { { 12, 106 }, { 32, 106 } };
                        f.addPath (1, p, 2, 0x2E2F35, 1, 0.9f, true, 2, 4, false, -1); // runs at 0, 6, 12, 18
                    },
                    4 * 4, 4 * 2 }),
    [] (const auto& test) { return std::string (test.param.name); });

// A whole scene, tessellated again as the view does every frame, needs no new storage.
TEST (Tessellation, ASceneSeenOnceIsTessellatedAgainWithoutAllocating)
{
    auto state = reso::test::settledState();
    reso::test::showNeedle (state, 0, 2500.0, 6.0);
    ufuk::Frame frame;
    scene::SceneBuilder builder;
    builder.build (state, frame, scene::rebuildAll);

    SceneTessellator tessellator;
    Mesh mesh;
    tessellator.tessellate (frame, 1.5f, true, mesh);
    EXPECT_GT (mesh.triangleCount(), 700); // the front ridge alone has 700
    reso::test::AllocationScope allocations;
    for (int i = 0; i < 5; ++i)
        tessellator.tessellate (frame, 1.5f, true, mesh);
    EXPECT_EQ (allocations.count(), 0u);
}

} // namespace
