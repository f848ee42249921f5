/*
 * Builds the history view's frame from the view state: each build empties the layers it redraws,
 * then adds paths, rects and texts in a fixed order, naming each node when the frame asks for
 * names. Hidden lines come from one shared horizon, the smallest y drawn so far at each grid
 * point. The front ridge is clipped first, then history rows from newest to oldest; each is drawn
 * only where it rises above everything in front, then lowers the horizon to itself. The ridge,
 * points, outline, segments and marked buffers are scratch shared by every shape, so each shape
 * uses them before the next clip or outline overwrites them.
 */
#include "SceneBuilder.h"

#include "kit/Layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace reso::scene
{

namespace
{
using tesmar::ui::mixRgb;
using ufuk::Point;

// Layer indices as BuildFlags describes them; ScenePainter::paintFrame draws layers in this order,
// so the veils (4) and the delta frame (5) lie over the ridges and needles.
constexpr int historyLayer = 0, sensitivityLayer = 1, flameLayer = 2, frontLayer = 3, veilLayer = 4,
              frameLayer = 5;
constexpr double baseline = 452.0;   // y of 0 units of level height on the front ridge
constexpr double needleTop = 74.0;   // where needles hang from
constexpr double curveZero = 106.0;  // y of 0 dB on the sensitivity curve
// A ridge point counts as visible only when its y is more than 0.05 units smaller than the horizon
// there, so a point that coincides with a ridge in front is hidden.
constexpr double visibleMargin = 0.05;
// Scale of the delta flame: a 2 dB cut rises 18 units above the baseline.
constexpr double flameUnitsPerDb = 9.0;
// Scale of the sensitivity curve: +3 dB sits at y 94 and -6 dB at y 130.
constexpr double curveUnitsPerDb = 4.0;

double clamp01 (double v) { return std::clamp (v, 0.0, 1.0); }
// The history depth as a double, so m / rows() and rows() - m are computed in floating point.
double rows() { return (double) UfukState::historyRows; }
} // namespace

SceneBuilder::SceneBuilder()
{
    // a clipped ridge has at most one crossing per grid point besides its points
    points.reserve (2 * grid::points + 2);
    // The delta flame's outline holds every grid point plus two baseline corners, the largest
    // outline built here.
    outline.reserve (grid::points + 2);
    // Visible runs are separated by at least one hidden grid point, so a clip yields at most about
    // half as many segments as grid points.
    segments.reserve (grid::points / 2 + 2);
}

void SceneBuilder::build (const UfukState& state, ufuk::Frame& frame, std::uint8_t flags)
{
    // Layers 0 and 3 are emptied on every build; the other four keep an earlier build's nodes
    // unless their flag is set.
    frame.resetLayer (historyLayer);
    frame.resetLayer (frontLayer);
    if ((flags & rebuildSensitivity) != 0)
        frame.resetLayer (sensitivityLayer);
    if ((flags & rebuildDeltaFlame) != 0)
        frame.resetLayer (flameLayer);
    if ((flags & rebuildFocusVeils) != 0)
        frame.resetLayer (veilLayer);
    if ((flags & rebuildDeltaFrame) != 0)
        frame.resetLayer (frameLayer);

    // The horizon starts far below any ridge, so the first ridge clipped, the front one, is
    // visible everywhere; frontRidge must run before historyRows, since each clip lowers the
    // horizon for the next.
    horizon.fill (1.0e9);
    frontRidge (state, frame);
    historyRows (state, frame);
    needles (state, frame);
    if ((flags & rebuildDeltaFlame) != 0)
        deltaFlame (state, frame);
    if ((flags & rebuildDeltaFrame) != 0)
        deltaFrame (state, frame);
    if ((flags & rebuildSensitivity) != 0)
        sensitivity (state, frame);
    if ((flags & rebuildFocusVeils) != 0)
        focusVeils (state, frame);
}

// Walks the grid once, opening a segment at each hidden-to-visible change and closing it at each
// visible-to-hidden change; points holds the segments back to back, and segments records each
// one's start and count, both replacing the previous clip's.
void SceneBuilder::clipRidge (const Spectrum& y)
{
    points.clear();
    segments.clear();
    bool open = false, wasVisible = false;
    int start = 0;

    for (int i = 0; i < grid::points; ++i)
    {
        const bool visible = y[(size_t) i] < horizon[(size_t) i] - visibleMargin;
        if (i > 0 && visible != wasVisible)
        {
            // a and b are the ridge's signed distances to the horizon on either side of the
            // change, and t is where that distance reaches zero along the step; for example, a =
            // -1 and b = 3 give t = 0.25. Equal distances fall back to the midpoint instead of
            // dividing by zero.
            const double a = y[(size_t) i - 1] - horizon[(size_t) i - 1];
            const double b = y[(size_t) i] - horizon[(size_t) i];
            const double t = a == b ? 0.5 : a / (a - b);
            // The 2.0 takes neighbouring grid points as 2 units apart in x, so t = 0.25 puts the
            // crossing at xOf(i - 1) + 0.5; y is interpolated along the ridge itself, so the
            // crossing lies on the drawn line.
            const Point crossing { (float) (grid::xOf (i - 1) + 2.0 * t),
                                   (float) (y[(size_t) i - 1] + (y[(size_t) i] - y[(size_t) i - 1]) * t) };
            // Becoming visible opens a segment at the crossing; the grid point itself is added
            // below, because open is now true.
            if (visible)
            {
                start = (int) points.size();
                open = true;
                points.push_back (crossing);
            }
            else if (open)
            {
                // Becoming hidden ends the open segment exactly on the horizon, and its count
                // includes this crossing.
                points.push_back (crossing);
                segments.push_back ({ start, (int) points.size() - start });
                open = false;
            }
        }
        if (visible)
        {
            // Only the first grid point can open a segment here, because any later
            // hidden-to-visible change has already opened one at its crossing.
            if (! open)
            {
                start = (int) points.size();
                open = true;
            }
            points.push_back ({ (float) grid::xOf (i), (float) y[(size_t) i] });
        }
        wasVisible = visible;
    }
    // A ridge still visible at the last grid point ends its segment there, without a crossing.
    if (open)
        segments.push_back ({ start, (int) points.size() - start });

    // Lowering the horizon at every grid point makes the next ridge clipped against this one and
    // everything in front of it.
    for (size_t i = 0; i < horizon.size(); ++i)
        horizon[i] = std::min (horizon[i], y[i]);
}

// Skips a negative index and frames that are not naming, so callers can pass an add's result
// straight in; snprintf cuts longer names to 63 characters.
void SceneBuilder::name (ufuk::Frame& frame, int layer, int index, const char* format, int a, int b)
{
    if (index < 0 || ! frame.isNaming())
        return;
    char text[64];
    std::snprintf (text, sizeof (text), format, a, b);
    frame.node (layer, index).name = text;
}

// Claims the layer's next node and sets its kind and the fields a text uses; the colour goes into
// strokeColour, which ScenePainter::paintText reads as the text colour.
int SceneBuilder::addText (ufuk::Frame& frame, int layer, double x, double y, const char* text, float size,
                           int colour, double opacity)
{
    const int index = frame.nextNode (layer);
    auto& n = frame.node (layer, index);
    n.kind = ufuk::NodeKind::text;
    n.x = tesmar::ui::roundToHundredths ((float) x);
    n.y = tesmar::ui::roundToHundredths ((float) y);
    n.text = text;
    n.fontSize = size;
    n.tracking = 0.0f;
    n.justification = 'C';
    n.strokeColour = colour;
    n.opacity = ufuk::roundMillesimal (opacity);
    return index;
}

// Builds a closed path through the top, right, bottom and left corners, each r units from the
// centre; ScenePainter::paintPath leaves it unstroked at width 0 and unfilled at fill -1.
int SceneBuilder::addDiamond (ufuk::Frame& frame, int layer, double cx, double cy, double r, int stroke, float width,
                              double opacity, int fill)
{
    const Point corners[4] = { { (float) cx, (float) (cy - r) }, { (float) (cx + r), (float) cy },
                               { (float) cx, (float) (cy + r) }, { (float) (cx - r), (float) cy } };
    return frame.addPath (layer, corners, 4, stroke, width, (float) opacity, false, 0.0f, 0.0f, true, fill);
}

//==============================================================================
void SceneBuilder::frontRidge (const UfukState& state, ufuk::Frame& frame)
{
    const double p = state.bypassFade, d = state.deltaFade;
    for (size_t i = 0; i < ridge.size(); ++i)
    {
        // a bypassed view shows the unprocessed input
        const double level = state.smoothedOutput[i] + (state.smoothedInput[i] - state.smoothedOutput[i]) * p;
        ridge[i] = baseline - grid::levelHeight (level);
    }
    clipRidge (ridge);

    const int colour = mixRgb (colours::ivory, colours::grey, (float) p);
    // For example, p = 1 with d = 0 gives 0.8, and p = 0 with d = 1 gives 0.18.
    const double opacity = (1.0 - 0.2 * p) * (1.0 - 0.82 * d);
    for (size_t s = 0; s < segments.size(); ++s)
    {
        const int index = frame.addPath (frontLayer, points.data() + segments[s].start, segments[s].count, colour,
                                         1.5f, (float) opacity, false, 0.0f, 0.0f, false, -1);
        name (frame, frontLayer, index, "on sirt %d", (int) s + 1);
    }
}

void SceneBuilder::historyRows (const UfukState& state, ufuk::Frame& frame)
{
    const double p = state.bypassFade, d = state.deltaFade;
    // each row drifts back continuously, one row spacing per 0.32 s
    const double progress =
        state.hasPushed ? std::min ((state.time - state.lastPushTime) * 1000.0 / (UfukState::rowSeconds * 1000.0), 1.0)
                        : 0.0;
    const int highlightColour = mixRgb (colours::saffron, colours::grey, (float) p);

    // Row k sits k + progress spacings behind the front; rows are taken newest first so each is
    // clipped against the newer ones, and the loop stops at the first row past the back.
    for (int k = 0; k < state.historyCount; ++k)
    {
        const double m = k + progress;
        if (m >= rows())
            break;
        const auto& row = state.historyRow (k);

        const double depthBack = clamp01 (m / rows()); // 0 in front, 1 at the back
        // The easing packs rows closer toward the back: m = rows/2 gives u ≈ 0.31, base ≈ 255.4
        // and scale ≈ 0.43, while the front (u = 1) sits on the baseline 452 at full height.
        const double u = std::pow (1.0 - depthBack, 1.7);
        const double base = 168.0 + 284.0 * u;
        const double scale = 0.18 + 0.82 * u;
        for (size_t i = 0; i < ridge.size(); ++i)
            ridge[i] = base - scale * grid::levelHeight (row.outputLevel[i]);
        clipRidge (ridge);

        // For example, m = rows - 1 gives a fade of 0.5.
        const double fade = clamp01 ((rows() - m) / 2.0); // the last two row spacings fade out
        // Lines thin from 1.5 units at the front to 0.6 at the back.
        const double width = 0.6 + 0.9 * (1.0 - depthBack);
        const double opacity = (0.16 + 0.47 * std::pow (1.0 - depthBack, 1.3)) * fade * (1.0 - 0.72 * d);
        for (size_t s = 0; s < segments.size(); ++s)
        {
            const int index = frame.addPath (historyLayer, points.data() + segments[s].start, segments[s].count,
                                             colours::ivory, (float) width, (float) opacity, false, 0.0f, 0.0f,
                                             false, -1);
            name (frame, historyLayer, index, "sirt %d %d", k + 1, (int) s + 1);
        }

        // highlights: runs of visible points over grid points cut by 0.6 dB or more
        for (size_t i = 0; i < marked.size(); ++i)
            marked[i] = row.reduction[i] >= 0.6;
        const double highlightOpacity = fade * (0.35 + 0.59 * std::pow (1.0 - depthBack, 1.2)) * (1.0 - 0.4 * p)
                                        * (1.0 - 0.72 * d);
        int runNumber = 0;
        for (const auto& segment : segments)
        {
            // The walk goes one step past the segment's end, so a run still open at its last point
            // is closed there; crossing points are mapped to a grid index through their x like the
            // others.
            int runStart = -1;
            for (int q = segment.start; q <= segment.start + segment.count; ++q)
            {
                const bool inRun = q < segment.start + segment.count
                                   && marked[(size_t) grid::indexOfX (points[(size_t) q].x)];
                if (inRun && runStart < 0)
                    runStart = q;
                if (inRun || runStart < 0)
                    continue;

                // A single point makes no line, so only runs of two or more points are drawn.
                const int count = q - runStart;
                if (count >= 2)
                {
                    // The deepest cut across the run's grid span sets the highlight strength
                    // against the header depth, which is floored at 0.001: 3 dB under a depth of 6
                    // gives 0.5, and deeper cuts cap at 1.
                    const int g = grid::indexOfX (points[(size_t) runStart].x);
                    const int e = grid::indexOfX (points[(size_t) q - 1].x);
                    double deepest = 0.0;
                    for (int j = g; j <= e; ++j)
                        deepest = std::max (deepest, row.reduction[(size_t) j]);
                    const double strength = std::min (deepest / std::max (state.header.depth, 0.001), 1.0);
                    // Drawn after the row's own segments on the same layer and one unit wider, so
                    // it covers the ridge line beneath it.
                    const int index = frame.addPath (historyLayer, points.data() + runStart, count, highlightColour,
                                                     (float) (width + 1.0), (float) (highlightOpacity * strength),
                                                     false, 0.0f, 0.0f, false, -1);
                    // runNumber grows only for nodes actually added and runs across all segments
                    // of the row, so run names are numbered without gaps within each row.
                    if (index >= 0)
                        name (frame, historyLayer, index, "yarik %d %d", k + 1, ++runNumber);
                }
                runStart = -1;
            }
        }
    }
}

void SceneBuilder::needles (const UfukState& state, ufuk::Frame& frame)
{
    const double p = state.bypassFade, d = state.deltaFade;
    const int stemColour = mixRgb (colours::saffron, colours::dimGrey, (float) p);
    const double stemAlpha = 0.5 - 0.2 * d;

    // At most maxNeedles needles are drawn, whatever needleCount says.
    for (int j = 0; j < std::min (state.needleCount, maxNeedles); ++j)
    {
        const double frequency = state.needles[(size_t) j].frequency;
        // The negated test also skips a NaN frequency.
        if (! (frequency > 0.0))
            continue;
        const double x = grid::xOfFrequency (frequency);
        const int g = grid::indexOfX (x);
        const double visibility = state.needleVisibility[(size_t) j];
        // A needle is skipped only when it is both hidden and not bypassed, so under bypass every
        // needle keeps its stub.
        if (visibility < 0.01 && p < 0.01)
            continue;
        const int number = j + 1;

        // the needle ends where the front ridge's input level is
        const double top = baseline - grid::levelHeight (state.smoothedInput[(size_t) g]);

        // The stem reaches from needleTop toward the input level as visibility rises, and shrinks
        // under bypass to an 8p stub: p = 1 gives 8 units, while p = 0 with visibility 1 reaches
        // top.
        const Point stem[2] = { { (float) x, (float) needleTop },
                                { (float) x, (float) (needleTop + std::max ((top - needleTop) * visibility * (1.0 - p), 8.0 * p)) } };
        // The stem's opacity rises from 0.5 - 0.2d to 1 as p goes to 1.
        name (frame, frontLayer,
              frame.addPath (frontLayer, stem, 2, stemColour, 1.0f, (float) (stemAlpha + (1.0 - stemAlpha) * p), false,
                             0.0f, 0.0f, false, -1),
              "igne %d sap", number);
        // A fully bypassed needle keeps only its stem.
        if (p > 0.99)
            continue;

        name (frame, frontLayer, addDiamond (frame, frontLayer, x, needleTop, 2.5, colours::saffron, 0.0f, 1.0 - p, colours::saffron),
              "igne %d capa", number);

        if (! (visibility > 0.98 && d < 0.99))
            continue;

        outline.clear();
        // Up to 15 grid points, g ± 7 clamped to the grid, trace the input level around the needle
        // as a dashed open line.
        for (int i = std::max (g - 7, 0); i <= std::min (g + 7, grid::lastPoint); ++i)
            outline.push_back ({ (float) grid::xOf (i), (float) (baseline - grid::levelHeight (state.smoothedInput[(size_t) i])) });
        name (frame, frontLayer,
              frame.addPath (frontLayer, outline.data(), (int) outline.size(), colours::ivory, 1.0f,
                             (float) (0.35 * (1.0 - d)), true, 1.5f, 2.0f, false, -1),
              "igne %d hayalet tepe", number);

        // The cut mark hangs down from top by twice the depth, and at least 1 unit; a depth of 4
        // gives 8.
        const double depth = state.needleDepth[(size_t) j];
        name (frame, frontLayer,
              frame.addRect (frontLayer, (float) (x - 1.25), (float) top, 2.5f, (float) std::max (2.0 * depth, 1.0),
                             colours::saffron, (float) (1.0 - d), -1),
              "igne %d kesim", number);

        // Values appear only for depths of 0.5 or more inside the focus range, ends included; the
        // plate is filled with the plate colour, which ScenePainter::paintOverlay also draws.
        if (depth >= 0.5 && state.header.focusLow <= frequency && frequency <= state.header.focusHigh)
        {
            name (frame, frontLayer,
                  frame.addRect (frontLayer, (float) (x - 13.0), (float) (top - 15.0), 26.0f, 12.0f, colours::plate,
                                 (float) (0.85 * (1.0 - d)), -1),
                  "igne %d deger plaka", number);
            char value[32];
            // For example, a depth of 3.14 reads -3.1.
            std::snprintf (value, sizeof (value), "-%.1f", depth);
            name (frame, frontLayer, addText (frame, frontLayer, x, top - 15.0, value, 9.0f, colours::saffron, 1.0 - d),
                  "igne %d deger", number);
        }
    }
}

void SceneBuilder::deltaFlame (const UfukState& state, ufuk::Frame& frame)
{
    const double d = state.deltaFade;
    // Nothing is added while the delta fade is at most 0.003 or NaN, or while the view is
    // bypassed; a flagged build has still reset the layer, so it stays empty.
    if (! (d > 0.003) || state.bypassFade >= 0.99)
        return;

    // the cut as it is now, 9 units per dB above the baseline
    outline.clear();
    // Corners on the baseline at the view's left and right edges close the filled shape under the
    // cut.
    outline.push_back ({ 12.0f, (float) baseline });
    for (int i = 0; i < grid::points; ++i)
        outline.push_back ({ (float) grid::xOf (i), (float) (baseline - flameUnitsPerDb * state.reduction[(size_t) i]) });
    outline.push_back ({ 712.0f, (float) baseline });

    // This is fill only, because a width of 0 leaves it unstroked.
    name (frame, flameLayer,
          frame.addPath (flameLayer, outline.data(), (int) outline.size(), colours::saffron, 0.0f, (float) (0.22 * d),
                         false, 0.0f, 0.0f, true, colours::saffron),
          "delta alev dolgu");
    // The stroke skips the two corners, so the line does not drop to the baseline at the edges.
    name (frame, flameLayer,
          frame.addPath (flameLayer, outline.data() + 1, grid::points, colours::saffron, 1.5f, (float) d, false, 0.0f,
                         0.0f, false, -1),
          "delta alev");

    // Needle values sit 16 units above the flame's height for their depth, filtered like the
    // needle plates.
    for (int j = 0; j < std::min (state.needleCount, maxNeedles); ++j)
    {
        const double frequency = state.needles[(size_t) j].frequency;
        const double depth = state.needleDepth[(size_t) j];
        if (! (depth >= 0.5 && state.header.focusLow <= frequency && frequency <= state.header.focusHigh))
            continue;
        char value[32];
        std::snprintf (value, sizeof (value), "-%.1f", depth);
        name (frame, flameLayer,
              addText (frame, flameLayer, grid::xOfFrequency (frequency), baseline - flameUnitsPerDb * depth - 16.0,
                       value, 9.0f, colours::saffron, d),
              "delta deger %d", j + 1);
    }
}

void SceneBuilder::deltaFrame (const UfukState& state, ufuk::Frame& frame)
{
    if (! (state.deltaFade > 0.003))
        return;
    // Draws an outline only (fill -1) around the whole view, as opaque as the delta fade.
    name (frame, frameLayer,
          frame.addRect (frameLayer, 12.0f, 48.0f, 700.0f, 500.0f, -1, (float) state.deltaFade, colours::saffron),
          "delta cerceve");
}

void SceneBuilder::sensitivity (const UfukState& state, ufuk::Frame& frame)
{
    const double p = state.bypassFade;
    // A dashed zero line spans the view's full width.
    const Point zero[2] = { { 12.0f, (float) curveZero }, { 712.0f, (float) curveZero } };
    name (frame, sensitivityLayer,
          frame.addPath (sensitivityLayer, zero, 2, colours::slate, 1.0f, 0.9f, true, 2.0f, 4.0f, false, -1),
          "hassasiyet sifir");

    outline.clear();
    for (int i = 0; i < grid::points; ++i)
        outline.push_back ({ (float) grid::xOf (i), (float) (curveZero - curveUnitsPerDb * state.curve[(size_t) i]) });
    const int lineColour = mixRgb (colours::ivory, colours::dimGrey, (float) p);
    // The curve is dashed 5/4 and dims from 0.75 to 0.6 as p goes to 1.
    name (frame, sensitivityLayer,
          frame.addPath (sensitivityLayer, outline.data(), (int) outline.size(), lineColour, 1.25f,
                         (float) (0.75 - 0.15 * p), true, 5.0f, 4.0f, false, -1),
          "hassasiyet egrisi");

    const int selectedColour = mixRgb (colours::saffron, colours::grey, (float) p);
    const int numberColour = mixRgb (colours::grey, colours::dimGrey, (float) p);
    for (size_t b = 0; b < state.bandFrequency.size(); ++b)
    {
        if (! (state.bandFrequency[b] > 0.0)) // no curve computed yet: nowhere to put the handle
            continue;
        const int label = state.bandLabel[b];
        // the handle sits on the summed curve, not at the band's own gain
        const double cx = grid::xOfFrequency (state.bandFrequency[b]);
        const double cy = curveZero - curveUnitsPerDb * state.bandCurve[b];
        // The selected band gets a filled diamond and a fainter, unfilled 10-unit halo; every
        // other band gets an outlined diamond filled with the plate colour.
        if (label == state.selectedLabel)
        {
            name (frame, sensitivityLayer,
                  addDiamond (frame, sensitivityLayer, cx, cy, 6.0, selectedColour, 1.0f, 1.0, selectedColour),
                  "tutamak %d", label);
            name (frame, sensitivityLayer,
                  addDiamond (frame, sensitivityLayer, cx, cy, 10.0, selectedColour, 1.0f, 0.35, -1),
                  "tutamak %d isik", label);
        }
        else
        {
            name (frame, sensitivityLayer, addDiamond (frame, sensitivityLayer, cx, cy, 5.0, lineColour, 1.25f, 1.0, colours::plate),
                  "tutamak %d", label);
        }
        char number[16];
        std::snprintf (number, sizeof (number), "%d", label);
        // The band's number is placed 9 units below the handle's centre.
        auto index = addText (frame, sensitivityLayer, cx, cy + 9.0, number, 8.0f, numberColour, 1.0);
        name (frame, sensitivityLayer, index, "tutamak %d no", label);
    }
}

void SceneBuilder::focusVeils (const UfukState& state, ufuk::Frame& frame)
{
    // Both edges are clamped to the view's x range, so a focus edge outside it gives a zero-width
    // veil instead of one past the view.
    const double xl = std::clamp (grid::xOfFrequency (state.header.focusLow), 12.0, 712.0);
    const double xh = std::clamp (grid::xOfFrequency (state.header.focusHigh), 12.0, 712.0);
    // Both veils cover y 74 to 548, from needleTop down to the view's bottom edge.
    name (frame, veilLayer,
          frame.addRect (veilLayer, 12.0f, 74.0f, (float) (xl - 12.0), 474.0f, colours::veil, 0.62f, -1),
          "focus disi sol");
    name (frame, veilLayer,
          frame.addRect (veilLayer, (float) xh, 74.0f, (float) (712.0 - xh), 474.0f, colours::veil, 0.62f, -1),
          "focus disi sag");
}

} // namespace reso::scene
