/*
 * Builds one GPU triangle mesh from a frame's layers 0 to 3. tessellate walks each node: it sends
 * filled rects and short closed paths to the convex fill, longer closed paths to the column fill,
 * and strokes to the solid or dashed stroker. Every shape appends its vertices and indices to the
 * same mesh, reading its base index first so that its triangles point at its own vertices.
 * Vertices carry a signed distance and a half width (-1 for fills) that the shader turns into
 * coverage. The stroker and dasher reuse the member lists cleaned and run between calls.
 */
#include "SceneTessellator.h"

#include "ScenePalette.h"

#include <algorithm>
#include <cmath>

namespace reso::scene
{

namespace
{
constexpr float mergeDistance = 1e-5f;  // stroke points closer than this are one point
constexpr float shortEdge = 1e-6f;      // a fill edge shorter than this has no normal
constexpr float straightSum = 1e-4f;    // two normals summing to less than this point opposite ways
// Caps how far a corner vertex moves, in multiples of the plain offset, so that a sharp turn does
// not throw a vertex far out.
constexpr float miterLimit = 2.5f;
constexpr float fullyCovered = 1000.0f; // a fill coverage that no fringe reaches

struct Vec
{
    float x = 0.0f, y = 0.0f;
};

Vec operator+ (Vec a, Vec b) { return { a.x + b.x, a.y + b.y }; }
Vec operator- (Vec a, Vec b) { return { a.x - b.x, a.y - b.y }; }
Vec operator* (Vec a, float s) { return { a.x * s, a.y * s }; }
float length (Vec v) { return std::sqrt (v.x * v.x + v.y * v.y); }
Vec at (const ufuk::Point& p) { return { p.x, p.y }; }

// The unit normal to the left of the direction from a to b (y down: the left is the clockwise side).
Vec leftNormal (Vec a, Vec b)
{
    const auto d = b - a;
    const float l = length (d);
    // Divides by the edge length, so a and b must differ: addConvexFill checks shortEdge first,
    // and addStroke merges near points first.
    return { -d.y / l, d.x / l };
}

void push (Mesh& mesh, Vec p, MeshColour c, float coverage, float halfWidth)
{
    mesh.vertices.push_back ({ p.x, p.y, c.r, c.g, c.b, c.a, coverage, halfWidth });
}

void triangle (Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    mesh.indices.push_back (a);
    mesh.indices.push_back (b);
    mesh.indices.push_back (c);
}
} // namespace

MeshColour MeshColour::of (int rgb, float opacity) noexcept
{
    const float o = opacity >= 0.0f ? std::min (opacity, 1.0f) : 0.0f; // not a number: transparent
    // Opacity 0.5 gives floor(127.5 + 0.5) = 128; 1.7 clamps to 1 and gives 255.
    return { (std::uint8_t) ((rgb >> 16) & 0xFF), (std::uint8_t) ((rgb >> 8) & 0xFF), (std::uint8_t) (rgb & 0xFF),
             (std::uint8_t) std::floor (o * 255.0f + 0.5f) };
}

//==============================================================================
void SceneTessellator::tessellate (const ufuk::Frame& frame, float pixelScale, bool withBackground, Mesh& mesh)
{
    mesh.clear();
    // The fringe functions divide by the scale, so a zero, negative, infinite or NaN scale falls
    // back to 1.
    const float c = std::isfinite (pixelScale) && pixelScale > 0.0f ? pixelScale : 1.0f;
    if (withBackground)
        addBackground (mesh);

    // layers 4 and 5 (veils, delta frame) are the view's, over the GPU's picture
    for (int layer = 0; layer < 4; ++layer)
        for (int i = 0; i < frame.nodeCount (layer); ++i)
        {
            const auto& n = frame.node (layer, i);
            if (n.kind == ufuk::NodeKind::rect)
            {
                // value plates are the view's too, under their texts
                if (n.fillColour == -1 || n.fillColour == colours::plate || ! (n.width > 0.0f) || ! (n.height > 0.0f))
                    continue;
                const ufuk::Point corners[4] = { { n.x, n.y }, { n.x + n.width, n.y }, { n.x + n.width, n.y + n.height },
                                                 { n.x, n.y + n.height } };
                addConvexFill (mesh, corners, 4, MeshColour::of (n.fillColour, n.opacity), c);
                continue;
            }
            if (n.kind != ufuk::NodeKind::path)
                continue;

            const auto* points = n.points.data();
            const int count = (int) n.points.size();
            if (n.closed && n.fillColour != -1)
            {
                const auto fill = MeshColour::of (n.fillColour, n.opacity);
                // Up to eight points are taken as a convex outline; longer ones as an area over a
                // baseline, which gets no fringe.
                if (count <= 8)
                    addConvexFill (mesh, points, count, fill, c);
                else
                    addAreaFill (mesh, points, count, fill);
            }
            // The stroke is appended after the fill, so it is drawn over it.
            if (n.strokeWidth > 0.0f)
            {
                const auto stroke = MeshColour::of (n.strokeColour, n.opacity);
                if (n.dashed)
                    addDashedStroke (mesh, points, count, n.strokeWidth, n.dashLength, n.gapLength, stroke, c);
                else
                    addStroke (mesh, points, count, n.closed, n.strokeWidth, stroke, c);
            }
        }
}

void SceneTessellator::addBackground (Mesh& mesh)
{
    const auto fill = MeshColour::of (colours::background, 1.0f);
    const auto top = MeshColour::of (colours::backgroundTop, 1.0f);
    const auto edge = MeshColour::of (colours::outline, 1.0f);
    // The base fill goes first, then the band fading down over its top 96 units, then four 1-unit
    // outline lines over both: top at y 48, bottom at 547, sides at x 12 and 711.
    addQuad (mesh, 12.0f, 48.0f, 700.0f, 500.0f, fill, fill);
    addQuad (mesh, 12.0f, 48.0f, 700.0f, 96.0f, top, fill);
    addQuad (mesh, 12.0f, 48.0f, 700.0f, 1.0f, edge, edge);
    addQuad (mesh, 12.0f, 547.0f, 700.0f, 1.0f, edge, edge);
    addQuad (mesh, 12.0f, 49.0f, 1.0f, 498.0f, edge, edge);
    addQuad (mesh, 711.0f, 49.0f, 1.0f, 498.0f, edge, edge);
}

void SceneTessellator::addQuad (Mesh& mesh, float x, float y, float w, float h, MeshColour top, MeshColour bottom)
{
    const auto base = (std::uint32_t) mesh.vertices.size();
    // A halfWidth of -1 marks fill coverage, and fullyCovered keeps the whole quad solid.
    push (mesh, { x, y }, top, fullyCovered, -1.0f);
    push (mesh, { x + w, y }, top, fullyCovered, -1.0f);
    push (mesh, { x + w, y + h }, bottom, fullyCovered, -1.0f);
    push (mesh, { x, y + h }, bottom, fullyCovered, -1.0f);
    triangle (mesh, base, base + 1, base + 2);
    triangle (mesh, base, base + 2, base + 3);
}

void SceneTessellator::addConvexFill (Mesh& mesh, const ufuk::Point* points, int count, MeshColour colour,
                                      float pixelScale)
{
    if (count < 3)
        return;

    // the outline's orientation decides which side of each edge is outside
    double shoelace = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto& p = points[i];
        const auto& q = points[(i + 1) % count];
        shoelace += (double) p.x * q.y - (double) q.x * p.y;
    }
    const float outside = shoelace >= 0.0 ? -1.0f : 1.0f; // the left normal points in when the sum is positive

    // An edge shorter than shortEdge gives a zero normal, so its corners are offset by the
    // neighbouring edge alone.
    const auto outwardNormal = [&] (Vec a, Vec b) -> Vec {
        if (length (b - a) < shortEdge)
            return {};
        return leftNormal (a, b) * outside;
    };

    const float fringe = fillFringe (pixelScale);
    const auto base = (std::uint32_t) mesh.vertices.size();
    for (int i = 0; i < count; ++i)
    {
        const auto previous = at (points[(i + count - 1) % count]), corner = at (points[i]),
                   next = at (points[(i + 1) % count]);
        const auto in = outwardNormal (previous, corner);
        const auto sum = in + outwardNormal (corner, next);
        const float l = length (sum);
        // the corner moves out along the bisector far enough to move both edges by the fringe (a miter)
        const auto offset = l <= straightSum ? in * fringe : sum * (std::min (miterLimit, 2.0f / l) * fringe / l);
        // The outer vertex gets -fringe and the inner one +fringe, so the interpolated edge
        // distance is zero on the outline itself.
        push (mesh, corner + offset, colour, -fringe, -1.0f);
        push (mesh, corner - offset, colour, fringe, -1.0f);
    }

    for (int i = 0; i < count; ++i)
    {
        // Vertex 2i is corner i's outer vertex and 2i + 1 its inner one; the modulo closes the
        // ring.
        const auto outer = base + 2 * (std::uint32_t) i, inner = outer + 1;
        const auto nextOuter = base + 2 * (std::uint32_t) ((i + 1) % count), nextInner = nextOuter + 1;
        triangle (mesh, outer, nextOuter, nextInner);
        triangle (mesh, outer, nextInner, inner);
    }
    // Fans from the first inner vertex, which covers the inside only because the outline is
    // convex: count - 2 triangles.
    for (int i = 1; i + 1 < count; ++i)
        triangle (mesh, base + 1, base + 2 * (std::uint32_t) i + 1, base + 2 * (std::uint32_t) (i + 1) + 1);
}

void SceneTessellator::addAreaFill (Mesh& mesh, const ufuk::Point* points, int count, MeshColour colour)
{
    // Points 0 and count - 1 are the feet. With 5 points, the columns span points 1 to 2 and 2 to
    // 3, each with four vertices of its own.
    if (count < 4)
        return;
    const float baseline = points[0].y;
    for (int i = 1; i <= count - 3; ++i)
    {
        const auto p = at (points[i]), q = at (points[i + 1]);
        const auto base = (std::uint32_t) mesh.vertices.size();
        push (mesh, p, colour, fullyCovered, -1.0f);
        push (mesh, q, colour, fullyCovered, -1.0f);
        push (mesh, { q.x, baseline }, colour, fullyCovered, -1.0f);
        push (mesh, { p.x, baseline }, colour, fullyCovered, -1.0f);
        triangle (mesh, base, base + 1, base + 2);
        triangle (mesh, base, base + 2, base + 3);
    }
}

void SceneTessellator::addStroke (Mesh& mesh, const ufuk::Point* points, int count, bool closed, float width,
                                  MeshColour colour, float pixelScale)
{
    // Keeps the first point of each cluster closer than mergeDistance.
    cleaned.clear();
    for (int i = 0; i < count; ++i)
        if (cleaned.empty() || length (at (points[i]) - at (cleaned.back())) >= mergeDistance)
            cleaned.push_back (points[i]);
    if (closed && cleaned.size() > 2 && length (at (cleaned.back()) - at (cleaned.front())) < mergeDistance)
        cleaned.pop_back();
    const int n = (int) cleaned.size();
    if (n < 2)
        return;

    const float half = width * 0.5f;
    // The vertices reach past the half width by the fringe, which leaves the shader room to fade
    // the edge.
    const float reach = half + strokeFringe (pixelScale);
    const auto base = (std::uint32_t) mesh.vertices.size();
    for (int i = 0; i < n; ++i)
    {
        // An end point takes its single segment's normal, giving a butt end with no extension.
        const bool hasPrevious = closed || i > 0, hasNext = closed || i + 1 < n;
        const auto p = at (cleaned[(size_t) i]);
        Vec direction;
        float distance = reach; // of the vertices from the centre line, for the coverage
        if (! hasPrevious)
            direction = leftNormal (p, at (cleaned[(size_t) i + 1]));
        else if (! hasNext)
            direction = leftNormal (at (cleaned[(size_t) i - 1]), p);
        else
        {
            const auto previousNormal = leftNormal (at (cleaned[(size_t) ((i + n - 1) % n)]), p);
            const auto sum = previousNormal + leftNormal (p, at (cleaned[(size_t) ((i + 1) % n)]));
            const float l = length (sum);
            if (l < straightSum)
                direction = previousNormal; // the path turns back on itself
            else
            {
                // At a right angle l = 1.414 and k = 1.414, so distance = 1.414 × 0.5 × 1.414 ×
                // reach = reach. At a sharp turn with l = 0.4, 2/l = 5 is capped to 2.5, and
                // distance = 0.4 × 0.5 × 2.5 = 0.5 of reach. This is the vertex's real distance
                // from each edge's line, so the coverage stays true.
                const float k = std::min (2.0f / l, miterLimit);
                direction = sum * (k / l);
                distance = std::min (l * 0.5f * k, 1.0f) * reach;
            }
        }
        // The left vertex carries +distance and the right one -distance, and the shader compares
        // the interpolated value against half.
        push (mesh, p + direction * reach, colour, distance, half);
        push (mesh, p - direction * reach, colour, -distance, half);
    }

    // A closed path adds the segment from the last point back to the first through the modulo
    // below.
    const int segments = closed ? n : n - 1;
    for (int s = 0; s < segments; ++s)
    {
        const auto a = base + 2 * (std::uint32_t) s, b = base + 2 * (std::uint32_t) ((s + 1) % n);
        triangle (mesh, a, a + 1, b);
        triangle (mesh, a + 1, b + 1, b);
    }
}

void SceneTessellator::addDashedStroke (Mesh& mesh, const ufuk::Point* points, int count, float width, float dash,
                                        float gap, MeshColour colour, float pixelScale)
{
    // Dash and gap must be finite, non-negative and not both zero, or the walk below would never
    // advance.
    const bool patterned = std::isfinite (dash) && std::isfinite (gap) && dash >= 0.0f && gap >= 0.0f && dash + gap > 0.0f;
    if (! patterned)
    {
        addStroke (mesh, points, count, false, width, colour, pixelScale);
        return;
    }
    // A zero dash with a positive gap has no visible part.
    if (count < 2 || dash <= 0.0f)
        return;

    // run holds the "on" part being walked (the stroke cleans its points into a list of its own)
    auto emit = [&] {
        if (run.size() >= 2)
            addStroke (mesh, run.data(), (int) run.size(), false, width, colour, pixelScale);
        run.clear();
    };

    bool on = true;
    // The pattern carries across vertices, so left is whatever remains of the current dash or gap.
    float left = dash; // of the current part of the pattern
    run.clear();
    run.push_back (points[0]);
    for (int i = 0; i + 1 < count; ++i)
    {
        const auto p = at (points[i]), q = at (points[i + 1]);
        const float l = length (q - p);
        // Skips zero-length and NaN segments, so the division by l below is never by zero.
        if (! (l > 0.0f))
            continue;
        float walked = 0.0f;
        // The test is strict, so a boundary that falls exactly at a segment end waits for the next
        // segment. With dash 4 and gap 2 on a 10-unit segment, the cuts fall at 4 and 6, and the
        // run [6, 10] leaves left at 0. The next segment then cuts at its own start, repeating
        // that vertex, and addStroke merges the copy.
        while (l - walked > left)
        {
            walked += left;
            const auto cut = p + (q - p) * (walked / l);
            // When on, the cut closes the dash and emit draws it. When off, emit has already
            // emptied run, so the cut starts the next dash.
            if (on)
            {
                run.push_back ({ cut.x, cut.y });
                emit();
            }
            else
                run.push_back ({ cut.x, cut.y });
            on = ! on;
            left = on ? dash : gap;
        }
        left -= l - walked;
        if (on)
            run.push_back (points[i + 1]);
    }
    // A dash still open at the last point is drawn up to it.
    if (on)
        emit();
}

} // namespace reso::scene
