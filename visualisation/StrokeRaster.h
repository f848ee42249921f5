#pragma once

#include "UfukFrame.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace reso::scene
{

// Strokes thin open polylines, solid or dashed, straight into an opaque RGB image: anti-aliased, round
// joints, flat (butt) ends, one colour at one opacity per polyline. Each polyline's coverage is gathered
// first (a pixel covered by two of its segments counts once, as in a filled stroke outline), then blended
// into the image row by row over the spans it touched. Coverage per pixel is the overlap of a one-pixel box
// with the stroke across its centre line, as the GPU renderer's shader has it.
// Keeps its scratch between frames: a steady picture size allocates nothing. Message thread.
class StrokeRaster
{
public:
    // Scene point (x, y) is pixel (x scale - originX, y scale - originY) of the image; the image must stay
    // alive and unchanged in size until end().
    void begin (juce::Image& image, float scale, float originX, float originY);
    void end();

    // Strokes points[0 .. count-1] (scene units) with the width in scene units; dashed with the pattern
    // {dash, gap} (scene units) starting with a dash, when dash + gap > 0.
    void stroke (const ufuk::Point* points, int count, float width, std::uint32_t rgb, float opacity,
        bool dashed = false, float dash = 0.0f, float gap = 0.0f);

private:
    struct P
    {
        float x, y;
    };

    // one run of points with flat ends, into the coverage scratch
    void cover (const P* p, int count, float halfWidth);
    void coverSegment (P a, P b, float halfWidth, bool flatStart, bool flatEnd, bool joinedStart);
    void blend (std::uint32_t rgb, float opacity);

    juce::Image* target = nullptr;
    std::unique_ptr<juce::Image::BitmapData> pixels;
    int width = 0, height = 0;
    float scale = 1.0f, ox = 0.0f, oy = 0.0f;

    std::vector<std::uint8_t> coverage;  // width x height, 0 outside the spans below
    std::vector<int> spanStart, spanEnd; // per row: the touched columns [start, end), empty when start >= end
    int rowFirst = 0, rowLast = -1;      // rows touched by the current polyline
    std::vector<P> mapped, piece;
};

} // namespace reso::scene
