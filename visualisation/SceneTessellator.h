#pragma once

#include "UfukFrame.h"

#include <cstdint>
#include <vector>

namespace reso::scene
{

// One vertex of the GPU mesh, 20 bytes: scene position, colour bytes (red, green, blue, alpha) and the
// coverage parameters the fragment shader turns into pixel coverage. For strokes, coverage is (signed
// distance from the centre line, half width); for fills, (signed edge distance, -1). Scene units throughout.
struct MeshVertex
{
    float x = 0.0f, y = 0.0f;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    float coverage = 0.0f, halfWidth = 0.0f;
};
static_assert (sizeof (MeshVertex) == 20, "the vertex layout the shaders are bound to");

// Vertices and 32-bit triangle indices. Clearing keeps the storage, so a steady scene reuses it.
struct Mesh
{
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    void clear() noexcept
    {
        vertices.clear();
        indices.clear();
    }
    int triangleCount() const noexcept { return (int) indices.size() / 3; }
};

// Colour bytes of a 0xRRGGBB colour at an opacity: alpha = floor(clamp(opacity, 0, 1) 255 + 0.5).
struct MeshColour
{
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    static MeshColour of (int rgb, float opacity) noexcept;
};

// Turns a frame's layers 0..3 into an anti-aliased triangle mesh for the GPU, at a given device-pixel scale
// (device pixels per scene unit): the edges carry a fringe of about one device pixel whose coverage the
// fragment shader computes, so the mesh is drawn with a single indexed draw call and plain alpha blending.
// Texts, value plates and layers 4 and 5 are left to the view, which paints them over the GPU's picture.
// Storage is kept between frames: once a scene has been seen, tessellating it again allocates nothing.
class SceneTessellator
{
public:
    // The offset of a fill's fringe: half a device pixel.
    static float fillFringe (float pixelScale) noexcept { return 0.5f / pixelScale; }
    // How far a stroke's vertices reach beyond its half width: three quarters of a device pixel.
    static float strokeFringe (float pixelScale) noexcept { return 0.75f / pixelScale; }

    // Replaces the mesh with the frame's layers 0..3, with the view's background under them when asked.
    void tessellate (const ufuk::Frame& frame, float pixelScale, bool withBackground, Mesh& mesh);

    // The background: the dark fill, the lighter band fading down from the top, the 1-unit outline; six
    // fully covered quads.
    static void addBackground (Mesh& mesh);

    // A fully covered quad with a vertical gradient from top to bottom colour.
    static void addQuad (Mesh& mesh, float x, float y, float w, float h, MeshColour top, MeshColour bottom);

    // A convex polygon of at least 3 points with an anti-aliased edge: an outer and an inner ring of
    // vertices half a device pixel either side of the outline, two triangles per edge between the rings
    // and a fan over the inner ring (2k vertices, 3k - 2 triangles for k points).
    static void addConvexFill (Mesh& mesh, const ufuk::Point* points, int count, MeshColour colour, float pixelScale);

    // Columns under a closed outline down to its first point's y, for the points 1 .. count - 2 (the first
    // and last points are the outline's feet on the baseline): fully covered, no fringe.
    static void addAreaFill (Mesh& mesh, const ufuk::Point* points, int count, MeshColour colour);

    // A stroke of the given width, mitered (limit 2.5) at its joints, with butt ends: two vertices per
    // point, two triangles per segment (the closing one included for a closed path). Points closer than
    // 1e-5 are merged and a closed path's repeated first point dropped; fewer than 2 points draw nothing.
    void addStroke (Mesh& mesh, const ufuk::Point* points, int count, bool closed, float width, MeshColour colour,
                    float pixelScale);

    // A dashed open stroke: the pattern starts "on" at the first point and runs on across the vertices; each
    // "on" run, cut exactly at the dash boundaries, is drawn as an open stroke. A pattern without length
    // (or not a number) draws the solid stroke.
    void addDashedStroke (Mesh& mesh, const ufuk::Point* points, int count, float width, float dash, float gap,
                          MeshColour colour, float pixelScale);

private:
    std::vector<ufuk::Point> cleaned, run;
};

} // namespace reso::scene
