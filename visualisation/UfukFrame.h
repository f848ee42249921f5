#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ufuk
{

struct Point
{
    float x = 0.0f, y = 0.0f;
};

enum class NodeKind : std::uint8_t
{
    path = 0,
    rect = 1,
    text = 2
};

// One drawable item of the history view's scene, in scene units. Colours are 0xRRGGBB without alpha; the
// node's opacity is its alpha. Geometry is rounded to 0.01 units and opacity to 0.001 when a node is made.
struct SceneNode
{
    NodeKind kind = NodeKind::path;
    std::string name;          // diagnostic, only while the frame's naming switch is on
    std::vector<Point> points; // path vertices
    int strokeColour = 0;      // path line colour; text colour
    float strokeWidth = 1.0f;  // path; 0 = no stroke
    float opacity = 1.0f;
    float dashLength = 0.0f, gapLength = 0.0f; // valid when dashed
    bool dashed = false;
    bool closed = false;       // a closed path is filled when it has a fill colour
    int fillColour = -1;       // path, rect; -1 = none
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f; // rect; x, y also text
    int rectStrokeColour = -1; // rect outline, 1 unit wide; -1 = none
    std::string text;
    float fontSize = 9.0f;
    float tracking = 0.0f;
    char justification = 'C'; // 'L', 'C' or 'R' relative to x
};

// The history view's display list: six layers of nodes drawn in order 0..5. Each layer keeps its nodes from
// frame to frame and counts how many of them are in use, so a steady scene reuses nodes (and their point
// storage) instead of allocating; a layer only grows when a frame needs more nodes than any before it.
// Nodes are handed out by index: an index stays valid while the layer grows, a reference would not.
class Frame
{
public:
    static constexpr int layerCount = 6;
    // A path node's point storage is sized once, for a whole ridge (351 points and two crossings), so that a
    // reused node never allocates again whatever path it holds next.
    static constexpr int ridgePoints = 360;

    // Marks every node of a layer unused.
    void resetLayer (int layer) noexcept { layers[(size_t) layer].used = 0; }

    // The next unused node of a layer (appended when all are in use), with dashed and closed cleared, no
    // fill, no rect outline and no name; returns its index.
    int nextNode (int layer);

    // A path through count points, or -1 when it would be invisible (fewer than 2 points, opacity <= 0.003).
    int addPath (int layer, const Point* points, int count, int colour, float width, float opacity, bool dashed,
                 float dash, float gap, bool closed, int fillColour);

    // A rectangle, or -1 when it would be invisible (opacity <= 0.003).
    int addRect (int layer, float x, float y, float width, float height, int fillColour, float opacity,
                 int rectStrokeColour);

    SceneNode& node (int layer, int index) noexcept { return layers[(size_t) layer].nodes[(size_t) index]; }
    const SceneNode& node (int layer, int index) const noexcept
    {
        return layers[(size_t) layer].nodes[(size_t) index];
    }

    // Nodes in use in a layer.
    int nodeCount (int layer) const noexcept { return layers[(size_t) layer].used; }

    // When on, builders store each node's name.
    void setNaming (bool on) noexcept { naming = on; }
    bool isNaming() const noexcept { return naming; }

private:
    struct Layer
    {
        std::vector<SceneNode> nodes;
        int used = 0;
    };

    std::array<Layer, layerCount> layers;
    bool naming = false;
};

// Rounds an opacity to 0.001, half away from zero (geometry goes to 0.01 by the kit's rule).
float roundMillesimal (double value) noexcept;

// One line per node in use, layer by layer: layer, index, name, kind, point count, bounds, colours, opacity
// (and the text of text nodes), for tests and diagnostics.
std::string dump (const Frame& frame);

} // namespace ufuk
