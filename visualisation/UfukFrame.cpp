/*
 * Fills the frame's layers with path and rectangle nodes and prints them back as text. Each add
 * goes through nextNode, which takes back a slot left from earlier frames and clears the fields a
 * previous user may have set; the add then sets the rest, rounding geometry to hundredths and
 * opacity to thousandths, so a node made from the same inputs always holds the same values. dump
 * walks the nodes in use, layer by layer, and writes one line for each.
 */
#include "UfukFrame.h"

#include "kit/Layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace ufuk
{

namespace
{
// The add calls compare with >, so a NaN opacity is dropped just like one at or below this value.
constexpr float invisible = 0.003f;
using tesmar::ui::roundToHundredths; // geometry is rounded exactly as the kit's layer nodes are
} // namespace

// The value is narrowed to float before scaling. Example: 0.4567 gives 456.7, which rounds to 457,
// so the result is 0.457.
float roundMillesimal (double value) noexcept { return std::round ((float) value * 1000.0f) / 1000.0f; }

// A reused node keeps its old kind, points, colours and text, so the caller must overwrite every
// field it uses. Example: with 3 nodes of which 3 are used, a fourth is appended, index 3 is
// returned and used becomes 4.
int Frame::nextNode (int layer)
{
    auto& l = layers[(size_t) layer];
    if (l.used == (int) l.nodes.size())
        l.nodes.emplace_back();
    auto& n = l.nodes[(size_t) l.used];
    n.dashed = false;
    n.closed = false;
    n.fillColour = -1;
    n.rectStrokeColour = -1;
    n.name.clear();
    return l.used++;
}

int Frame::addPath (int layer, const Point* points, int count, int colour, float width, float opacity, bool dashed,
                    float dash, float gap, bool closed, int fillColour)
{
    // Checked before nextNode, so a rejected path takes no node from the layer.
    if (count < 2 || ! (opacity > invisible))
        return -1;
    const int index = nextNode (layer);
    auto& n = node (layer, index);
    n.kind = NodeKind::path;
    // Reserves only when the storage is too small. A count of 20 reserves 360 and a count of 400
    // reserves 400. A vector never shrinks here, so later resizes up to that size do not allocate.
    if (n.points.capacity() < (size_t) count)
        n.points.reserve ((size_t) std::max (count, ridgePoints));
    n.points.resize ((size_t) count);
    static_assert (sizeof (Point) == 2 * sizeof (float) && std::is_standard_layout_v<Point>, "x and y, nothing else");
    // Rounds the x and y of every point in one call over 2 × count floats. This relies on Point
    // being exactly two packed floats, which the assert above checks.
    roundToHundredths (&points[0].x, &n.points[0].x, 2 * (size_t) count);
    n.strokeColour = colour;
    n.strokeWidth = roundToHundredths (width);
    n.opacity = roundMillesimal (opacity);
    n.dashed = dashed;
    // Dash and gap are written only for a dashed path. A plain path keeps the lengths from the
    // node's earlier use.
    if (dashed)
    {
        n.dashLength = dash;
        n.gapLength = gap;
    }
    n.closed = closed;
    n.fillColour = fillColour;
    return index;
}

int Frame::addRect (int layer, float x, float y, float width, float height, int fillColour, float opacity,
                    int rectStrokeColour)
{
    // The negated comparison also rejects a NaN opacity.
    if (! (opacity > invisible))
        return -1;
    const int index = nextNode (layer);
    auto& n = node (layer, index);
    n.kind = NodeKind::rect;
    n.x = roundToHundredths (x);
    n.y = roundToHundredths (y);
    n.width = roundToHundredths (width);
    n.height = roundToHundredths (height);
    n.fillColour = fillColour;
    n.opacity = roundMillesimal (opacity);
    n.rectStrokeColour = rectStrokeColour;
    return index;
}

std::string dump (const Frame& frame)
{
    std::string out;
    char line[512];
    // A negative colour, such as -1 for none, prints as "-". Any other colour prints as six hex
    // digits; for example 0xFF8000 prints as FF8000.
    auto colour = [] (char* buffer, size_t size, int c) {
        if (c < 0)
            std::snprintf (buffer, size, "-");
        else
            std::snprintf (buffer, size, "%06X", (unsigned) c);
    };

    for (int layer = 0; layer < Frame::layerCount; ++layer)
        for (int i = 0; i < frame.nodeCount (layer); ++i)
        {
            const auto& n = frame.node (layer, i);
            char stroke[16], fill[16];
            switch (n.kind)
            {
                case NodeKind::path:
                {
                    // The bounds start at zero, so a path without points prints (0 0)-(0 0).
                    // Otherwise they start at the first point.
                    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                    if (! n.points.empty())
                    {
                        x0 = x1 = n.points[0].x;
                        y0 = y1 = n.points[0].y;
                    }
                    for (const auto& p : n.points)
                    {
                        x0 = std::min (x0, p.x);
                        x1 = std::max (x1, p.x);
                        y0 = std::min (y0, p.y);
                        y1 = std::max (y1, p.y);
                    }
                    colour (stroke, sizeof (stroke), n.strokeColour);
                    colour (fill, sizeof (fill), n.fillColour);
                    // snprintf cuts a line that would exceed 512 bytes, for example one with a
                    // very long name.
                    std::snprintf (line, sizeof (line),
                                   "%d %d \"%s\" path %zu (%.2f %.2f)-(%.2f %.2f) stroke %s width %.2f fill %s "
                                   "opacity %.3f%s%s\n",
                                   layer, i, n.name.c_str(), n.points.size(), x0, y0, x1, y1, stroke, n.strokeWidth,
                                   fill, n.opacity, n.dashed ? " dashed" : "", n.closed ? " closed" : "");
                    break;
                }
                case NodeKind::rect:
                    colour (stroke, sizeof (stroke), n.rectStrokeColour);
                    colour (fill, sizeof (fill), n.fillColour);
                    std::snprintf (line, sizeof (line),
                                   "%d %d \"%s\" rect (%.2f %.2f)-(%.2f %.2f) stroke %s fill %s opacity %.3f\n",
                                   layer, i, n.name.c_str(), n.x, n.y, n.x + n.width, n.y + n.height, stroke, fill,
                                   n.opacity);
                    break;
                case NodeKind::text:
                    // Text nodes keep their colour in strokeColour.
                    colour (stroke, sizeof (stroke), n.strokeColour);
                    std::snprintf (line, sizeof (line),
                                   "%d %d \"%s\" text (%.2f %.2f) \"%s\" size %.2f %c colour %s opacity %.3f\n",
                                   layer, i, n.name.c_str(), n.x, n.y, n.text.c_str(), n.fontSize, n.justification,
                                   stroke, n.opacity);
                    break;
            }
            out += line;
        }
    return out;
}

} // namespace ufuk
