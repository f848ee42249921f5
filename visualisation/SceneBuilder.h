#pragma once

#include "ScenePalette.h"
#include "UfukFrame.h"
#include "UfukState.h"

#include <array>
#include <cstdint>
#include <vector>

namespace reso::scene
{

// Which of the layers that change rarely a build rebuilds; layers 0 and 3 are rebuilt every time.
enum BuildFlags : std::uint8_t
{
    rebuildSensitivity = 0x02, // layer 1: zero line, curve, band handles
    rebuildDeltaFlame = 0x04,  // layer 2
    rebuildFocusVeils = 0x10,  // layer 4
    rebuildDeltaFrame = 0x20,  // layer 5
    rebuildAll = rebuildSensitivity | rebuildDeltaFlame | rebuildFocusVeils | rebuildDeltaFrame
};

// Turns the view's state into the six layers of a frame: the front ridge and up to 25 history ridges in
// perspective (newest in front, each hidden-line clipped against the ridges in front of it, with saffron
// highlights where the row was cut), a needle per tracked resonance, the delta flame and frame, the dashed
// sensitivity curve with its band handles, and the out-of-focus veils. Geometry only; renderers draw it.
// Nodes are reused through the frame's use counts and the scratch lists here are sized once, so a steady
// scene allocates nothing. Names are numbered from 1 (rows, segments, runs, needles, bands).
class SceneBuilder
{
public:
    SceneBuilder();

    // Rebuilds layers 0 and 3 and the layers named in flags (BuildFlags); the others keep their nodes.
    void build (const UfukState& state, ufuk::Frame& frame, std::uint8_t flags);

private:
    struct Segment
    {
        int start = 0, count = 0;
    };

    // Clips a ridge against the horizon into visible segments, then lowers the horizon to it.
    void clipRidge (const Spectrum& y);

    void frontRidge (const UfukState& state, ufuk::Frame& frame);
    void historyRows (const UfukState& state, ufuk::Frame& frame);
    void needles (const UfukState& state, ufuk::Frame& frame);
    void deltaFlame (const UfukState& state, ufuk::Frame& frame);
    void deltaFrame (const UfukState& state, ufuk::Frame& frame);
    void sensitivity (const UfukState& state, ufuk::Frame& frame);
    void focusVeils (const UfukState& state, ufuk::Frame& frame);

    // Names the node when the frame is naming.
    void name (ufuk::Frame& frame, int layer, int index, const char* format, int a = 0, int b = 0);
    // A text node, coordinates and opacity rounded like every other node.
    int addText (ufuk::Frame& frame, int layer, double x, double y, const char* text, float size, int colour,
                 double opacity);
    int addDiamond (ufuk::Frame& frame, int layer, double cx, double cy, double r, int stroke, float width,
                    double opacity, int fill);

    Spectrum horizon {}, ridge {};
    std::vector<ufuk::Point> points, outline;
    std::vector<Segment> segments;
    std::array<bool, grid::points> marked {};
};

} // namespace reso::scene
