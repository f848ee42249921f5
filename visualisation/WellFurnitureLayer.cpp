/*
 * Builds and draws the history view's furniture. The furniture functions turn an OverlayModel into
 * formatted texts and a list of named layers in scene units. WellFurnitureLayer keeps that list
 * and rasterises it, together with the frame's inner shadow, into an ARGB picture at the device
 * pixel scale. rebuild() decides whether the next preparePicture() redraws the whole picture or
 * only the readout box. paint() then draws only the picture's non-empty tiles, while drawOnto()
 * blends only its packed runs of non-transparent pixels into the view's RGB image.
 */
#include "WellFurnitureLayer.h"

#include "DisplayGrid.h"
#include "RgbBlend.h"
#include "ScenePalette.h"
#include "kit/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reso::ui
{

namespace
{
namespace colours = scene::colours;
constexpr int badgeText = 0x16171A;

const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");

// Formats one double with a printf pattern into a 32-byte buffer, which snprintf truncates if the
// output is longer.
juce::String format (const char* pattern, double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

std::string utf8 (const juce::String& s) { return s.toStdString(); }

struct Tick
{
    double hz;
    const char* label;
};
// The frequency axis marks with their labels, each placed through grid::xOfFrequency.
constexpr Tick ticks[] = { { 63, "63" },   { 125, "125" }, { 250, "250" }, { 500, "500" }, { 1000, "1K" },
                           { 2000, "2K" }, { 4000, "4K" }, { 8000, "8K" }, { 16000, "16K" } };
} // namespace

namespace furniture
{
juce::String typeName (int type)
{
    static const char* const names[] = { "BELL", "LOW SHELF", "HIGH SHELF" };
    // Out-of-range types are clamped: -1 shows BELL and 7 shows HIGH SHELF.
    return names[std::clamp (type, 0, 2)];
}

juce::String bandInfo (const OverlayModel& m)
{
    // Frequencies from 1 kHz up show in kHz with two decimals, so 4000 Hz gives 4.00 KHZ and 999
    // Hz gives 999 HZ.
    const auto frequency = m.frequency >= 1000.0 ? format ("%.2f", m.frequency / 1000.0) + " KHZ"
                                                 : format ("%.0f", m.frequency) + " HZ";
    return "BAND " + juce::String (m.bandNumber) + dot + typeName (m.type) + dot + frequency + dot
           + format ("%+.1f", m.gain) + " DB" + dot + "Q " + format ("%.2f", m.q);
}

juce::String focusText (double hz)
{
    return hz >= 1000.0 ? format ("%.1f", hz / 1000.0) + " KHZ" : format ("%.0f", hz) + " HZ";
}

juce::String readoutText (double peak, bool bypass)
{
    // The minus sign is added here because the peak arrives as a positive cut depth.
    return peak > 0.0 && ! bypass ? format ("-%.1f", peak) : juce::String ("0.0");
}

double estimatedWidth (const juce::String& text, double size, double tracking) noexcept
{
    const int n = text.length();
    // Each glyph is taken as 0.6 of the size wide, with tracking in hundredths of the size between
    // glyphs. Four characters at size 24 with tracking 4 give 3 * 24 * 4 / 100 + 4 * 0.6 * 24 =
    // 2.88 + 57.6 = 60.48.
    return n == 0 ? 0.0 : (n - 1) * size * tracking / 100.0 + n * 0.6 * size;
}

ReadoutFit fitReadout (const juce::String& text) noexcept
{
    // Scene units: the readout stays right of 606 and normally ends at 674, and the unit DB ends
    // at 698.
    constexpr double leftLimit = 606.0, right = 674.0, unitRight = 698.0, full = 24.0;
    const double unit = estimatedWidth ("DB", 10.0, 14.0);
    const double width = estimatedWidth (text, full, 4.0);
    ReadoutFit fit;
    if (right - width < leftLimit)
    {
        // The unit is 1.4 + 12 = 13.4 wide, so the right edge can move to at most 678.6. For
        // "-10.0" (width 75.84) that gives 678.6 - 75.84 = 602.76 < 606, so the size shrinks to
        // 72.6 * 24 / 75.84 ≈ 22.97.
        fit.right = std::min (width + leftLimit, unitRight - unit - 6.0);
        if (fit.right - width < leftLimit)
            fit.size = (fit.right - leftLimit) * full / width;
    }
    // The top moves down by 1.02 units for each unit of shrink, so size 22.97 gives a top of about
    // 497.05.
    fit.top = 496.0 + 1.02 * (full - fit.size);
    return fit;
}

tesmar::ui::LayerList build (const OverlayModel& m)
{
    using tesmar::ui::mixRgb;
    // The bypass fade blends the band line, front edge and handle colours from ivory towards grey.
    const float b = (float) m.bypassFade;
    const int ivoryOrGrey = mixRgb (colours::ivory, colours::grey, b);
    tesmar::ui::LayerList list;

    list.group = "ekran";
    list.addLabel ("hassasiyet etiketi", 22, 56, "SENSITIVITY", colours::grey, 9.0f, 'L');
    list.addText ("secili bant bilgisi", 702, 56, utf8 (bandInfo (m)), 10.0f, ivoryOrGrey, 10.0f, 'R');

    list.group = "zemin_cizgisi";
    list.addRect ("on kenar", 12, 452, 700, 1, ivoryOrGrey, -1, 1.0f, 0.3f);
    for (const auto& tick : ticks)
    {
        const auto x = (float) grid::xOfFrequency (tick.hz);
        list.addRect (std::string ("frekans tik ") + tick.label, x - 0.5f, 457, 1, 3, colours::dimGrey);
        list.addText (std::string ("frekans ") + tick.label, x, 462, tick.label, 9.0f, colours::dimGrey, 8.0f, 'C');
    }

    // Handle positions are clamped inside the frame (12.5 to 711.5), so a limit beyond the grid
    // still draws at the frame's edge.
    const double xl = std::clamp (grid::xOfFrequency (m.focusLow), 12.5, 711.5);
    const double xh = std::clamp (grid::xOfFrequency (m.focusHigh), 12.5, 711.5);
    for (int handle = 0; handle < 2; ++handle)
    {
        const bool high = handle == 1;
        const std::string word = high ? "ust" : "alt";
        const auto x = (float) (high ? xh : xl);
        const float side = high ? -1.0f : 1.0f;
        const bool active = m.activeFocusHandle == handle;
        // Only the active handle takes the hover and drag values, and the other draws at rest.
        const double hover = active ? m.hover : 0.0, drag = active ? m.drag : 0.0;
        const int colour = mixRgb (ivoryOrGrey, colours::saffron, (float) drag);

        // Opacity is 0.22 at rest, 0.45 at full hover and 0.60 at full drag, with hover's share
        // fading as drag rises. The line turns saffron once drag passes 0.5.
        list.addRect ("focus " + word + " sinir", x - 0.5f, 74, 1, 474, drag > 0.5 ? colours::saffron : colours::ivory,
                      -1, 1.0f, (float) (0.22 + 0.23 * hover * (1.0 - drag) + 0.38 * drag));
        // A small triangle that points into the focus range: rightwards from the low handle and
        // leftwards from the high one.
        list.addPath ("focus " + word + " tutamak", { { x, 480.0f }, { x + 5.0f * side, 486.0f }, { x, 492.0f } },
                      colour, 0.0f, 1.0f, true, colour);
        list.addText ("focus " + word + " deger", x + 9.0f * side, 481, utf8 (focusText (high ? m.focusHigh : m.focusLow)),
                      9.0f, colour, 12.0f, high ? 'R' : 'L');
    }
    // A 1-unit line joining the handles at the triangles' middle height, 486.
    list.addRect ("focus bandi", (float) xl, 485.5f, (float) (xh - xl), 1, colours::grey, -1, 1.0f, 0.6f);
    list.addLabel ("gecmis etiketi", 22, 146, "HISTORY", colours::grey, 9.0f, 'L');
    list.addText ("gecmis sure", 132, 146, utf8 ("8 S" + dot + "NOW IN FRONT"), 9.0f, colours::dimGrey, 12.0f, 'L');

    list.group = "toplam";
    list.addLabel ("toplam etiketi", 476, 504, "REDUCTION", colours::grey, 9.0f, 'L');
    list.addText ("toplam tepe", 600, 504, "PEAK", 9.0f, colours::grey, 14.0f, 'R');
    const auto readout = readoutText (m.peak, m.bypass);
    // The readout's position and size come from its own text, so a longer value first moves right
    // and then shrinks.
    const auto fit = fitReadout (readout);
    list.addText ("toplam deger", (float) fit.right, (float) fit.top, utf8 (readout), (float) fit.size,
                  mixRgb (colours::ivory, colours::dimGrey, b), 4.0f, 'R');
    list.addText ("toplam birim", 698, 506, "DB", 10.0f, colours::grey, 14.0f, 'R');

    // Bypass takes precedence over delta, so at most one badge is drawn.
    if (m.bypass)
    {
        list.addRect ("bypass rozet", 26, 496, 200, 20, colours::ivory);
        list.addText ("bypass rozet yazi", 126, 500.5f, utf8 ("BYPASS" + dot + "ORVEL IS OFF"), 9.0f, badgeText, 14.0f, 'C');
    }
    else if (m.delta)
    {
        list.addRect ("delta rozet", 26, 496, 200, 20, colours::saffron);
        list.addText ("delta rozet yazi", 126, 500.5f, utf8 ("DELTA" + dot + "REMOVED ONLY"), 9.0f, badgeText, 14.0f, 'C');
    }
    return list;
}
} // namespace furniture

//==============================================================================
WellFurnitureLayer::WellFurnitureLayer()
{
    // Transparent and ignoring clicks, so the view underneath gets the mouse.
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

namespace
{
// True when the two models differ in nothing but the peak, which only the readout shows.
bool onlyThePeakDiffers (const OverlayModel& a, const OverlayModel& b) noexcept
{
    static_assert (sizeof (OverlayModel) == 104, "a field added to the model must be compared here");
    return a.focusLow == b.focusLow && a.focusHigh == b.focusHigh && a.delta == b.delta && a.bypass == b.bypass
           && a.bypassFade == b.bypassFade && a.deltaFade == b.deltaFade && a.bandNumber == b.bandNumber
           && a.frequency == b.frequency && a.gain == b.gain && a.q == b.q && a.type == b.type
           && a.activeFocusHandle == b.activeFocusHandle && a.hover == b.hover && a.drag == b.drag;
}

// The box every readout stays inside (between x 606 and the unit, at most 24 units tall from y 496), with a
// margin for the glyphs' overhang, in the layer's units.
const juce::Rectangle<float> readoutBox{ 596.0f - 12.0f, 488.0f - 48.0f, 104.0f, 44.0f };
} // namespace

void WellFurnitureLayer::rebuild (const OverlayModel& model)
{
    // Only a picture that is already drawn can be patched; otherwise the whole picture is drawn
    // again on the next use.
    const bool readoutOnly = pictureCurrent && onlyThePeakDiffers (shown, model);
    shown = model;
    list = furniture::build (model);
    ++rebuilds;
    if (readoutOnly)
        readoutStale = true;
    else
        pictureCurrent = false;
    if (! byView)
        repaint();
}

void WellFurnitureLayer::setDrawnByView (bool drawnByView)
{
    if (byView == drawnByView)
        return;
    byView = drawnByView;
    // paint returns early while the view draws the furniture, so this repaint clears what the
    // layer had painted, and switching back paints it again.
    repaint();
}

void WellFurnitureLayer::paint (juce::Graphics& g)
{
    if (byView)
        return;
    // Uses the context's physical pixel scale, so the picture matches the device's pixels and is
    // copied without resampling.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! preparePicture (scale))
        return;
    if (! piecesCurrent)
        findPieces();

    // pixel for pixel: whole-pixel translations of the picture's pieces
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Each piece's pixel position divided by the scale lands on whole device pixels, and
    // low-quality resampling avoids filtering.
    for (const auto& [piece, at] : pieces)
        g.drawImageTransformed (
            piece, juce::AffineTransform::translation ((float) at.x, (float) at.y).scaled (1.0f / scale));
}

void WellFurnitureLayer::drawOnto (juce::Image& rgb, float scale, juce::Point<int> corner)
{
    if (! preparePicture (scale))
        return;
    if (! runsCurrent)
        findRuns();
    jassert (rgb.getFormat() == juce::Image::RGB);
    juce::Image::BitmapData to (rgb, juce::Image::BitmapData::readWrite);
    jassert (to.pixelStride == 3);
    // the framework's own blend of a premultiplied pixel, as when the layer paints itself over the view
    const auto* source = runPixels.data();
    // runPixels holds each run's pixels back to back in run order, so source advances by every
    // run's full length even when that run is clipped or skipped.
    for (const auto& run : runs)
    {
        const int y = run.y + corner.y;
        // Clips the run to the image's width, and source skips the pixels cut from the run's left.
        const int x0 = std::max (run.x0 + corner.x, 0), x1 = std::min (run.x1 + corner.x, rgb.getWidth());
        if (y >= 0 && y < rgb.getHeight() && x0 < x1)
            reso::scene::rgb::blendPremultiplied (
                to.getLinePointer (y) + x0 * to.pixelStride, source + (x0 - run.x0 - corner.x), x1 - x0);
        source += run.x1 - run.x0;
    }
}

bool WellFurnitureLayer::preparePicture (float scale)
{
    // Also rejects NaN, because NaN > 0 is false.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return false;
    // At least one pixel each way, so a zero-size component still yields an image.
    const int width = std::max (1, juce::roundToInt ((float) getWidth() * scale));
    const int height = std::max (1, juce::roundToInt ((float) getHeight() * scale));
    // A new scale or component size invalidates the picture, but the image itself is reallocated
    // only when its pixel size differs.
    if (scale != pictureScale || picture.getWidth() != width || picture.getHeight() != height)
    {
        pictureScale = scale;
        pictureCurrent = false;
    }

    if (! pictureCurrent)
    {
        // the frame's inner shadow is a blur: made once per pixel scale, then only copied
        if (shadow.isNull() || scale != shadowScale)
        {
            shadowScale = scale;
            // The shadow covers the 700 by 500 frame at scene (12, 48), and the translation puts
            // that corner at pixel 0.
            shadow = juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt (700.0f * scale)),
                                  std::max (1, juce::roundToInt (500.0f * scale)), true);
            juce::Graphics s (shadow);
            s.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f).scaled (scale));
            juce::Path frame;
            frame.addRectangle (12.0f, 48.0f, 700.0f, 500.0f);
            tesmar::detail::drawInnerShadow (s, frame, juce::Colours::black.withAlpha (0.6f), 6.0f, 0.0f, 2.0f);
        }
        if (picture.getWidth() != width || picture.getHeight() != height)
            picture = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        if (shadow.getBounds() == picture.getBounds())
        {
            // the shadow over a clear picture is the shadow: copied row by row
            const juce::Image::BitmapData from (shadow, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData to (picture, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < height; ++y)
                std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) width * (size_t) to.pixelStride);
        }
        else
        {
            // The sizes differ when the component is not 700 by 500 units, so the picture is
            // cleared and the shadow drawn at its corner.
            picture.clear (picture.getBounds());
            juce::Graphics p (picture);
            p.drawImageAt (shadow, 0, 0);
        }
        {
            juce::Graphics p (picture);
            p.addTransform (juce::AffineTransform::scale (scale));
            // Scene (12, 48) maps to pixel 0, the same placement the shadow and readoutBox use.
            p.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f));
            tesmar::ui::paintLayers (p, list);
        }

        piecesCurrent = runsCurrent = false; // found when first asked for
        pictureCurrent = true;
        // A full redraw already includes the readout, so a pending readout patch is dropped.
        readoutStale = false;
        ++pictures;
    }
    else if (readoutStale)
    {
        redrawReadout();
    }
    return true;
}

void WellFurnitureLayer::redrawReadout()
{
    readoutStale = false;
    // The readout box in pixels, grown to whole pixels and clipped to the picture. At scale 2 it
    // spans x 1168 to 1376 and y 880 to 968.
    const auto area = (readoutBox * pictureScale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    if (area.isEmpty())
        return;
    // as a whole picture is drawn, within the box: the shadow over clear pixels, then every layer
    if (shadow.getBounds() == picture.getBounds())
    {
        const juce::Image::BitmapData from (shadow, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (picture, juce::Image::BitmapData::writeOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (area.getX(), y), from.getPixelPointer (area.getX(), y),
                (size_t) area.getWidth() * (size_t) to.pixelStride);
    }
    else
    {
        // The shadow is blended here rather than copied, so the area is cleared first or the old
        // readout would show through.
        picture.clear (area);
        juce::Graphics p (picture);
        p.reduceClipRegion (area);
        p.drawImageAt (shadow, 0, 0);
    }
    {
        juce::Graphics p (picture);
        p.reduceClipRegion (area);
        p.addTransform (juce::AffineTransform::scale (pictureScale));
        p.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f));
        // Every layer is painted again under the clip, so any layer overlapping the box comes out
        // as it would in a full picture.
        tesmar::ui::paintLayers (p, list);
    }
    ++pictures;
    // Tiles are found again on the next paint, while runs already found are patched in place
    // below.
    piecesCurrent = false;
    if (! runsCurrent)
        return;

    // the box's rows found again, whole rows, in their place among the others
    const auto byRow = [] (const Run& run, int y) { return run.y < y; };
    // runs are sorted by row, so two binary searches give the box's rows as the range [first,
    // last).
    const auto first = std::lower_bound (runs.begin(), runs.end(), area.getY(), byRow);
    const auto last = std::lower_bound (first, runs.end(), area.getBottom(), byRow);
    boxRuns.clear();
    findRuns (area.getY(), area.getBottom(), boxRuns);
    const auto at = runs.erase (first, last);
    runs.insert (at, boxRuns.begin(), boxRuns.end());
    // The box's runs may change in count and length, so every run's pixels are packed again.
    packRuns();
}

void WellFurnitureLayer::findPieces()
{
    const int width = picture.getWidth(), height = picture.getHeight();
    // the tiles with anything in them, merged into runs along each row of tiles
    tiles.clear();
    pieces.clear();
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    // Scans 8-pixel tiles row by row, and a tile counts as used when any of its pixels has
    // non-zero alpha. One extra pass past the right edge (inside false) closes a run that reaches
    // the edge.
    for (int ty = 0; ty < height; ty += tileSize)
    {
        const int th = std::min (tileSize, height - ty);
        int runStart = -1;
        for (int tx = 0;; tx += tileSize)
        {
            const bool inside = tx < width;
            bool used = false;
            for (int y = ty; inside && y < ty + th && ! used; ++y)
            {
                const auto* line = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));
                for (int x = tx; x < std::min (tx + tileSize, width) && ! used; ++x)
                    used = line[x].getAlpha() != 0;
            }
            if (used && runStart < 0)
                runStart = tx;
            if (! used && runStart >= 0)
            {
                // Used tiles at x 16 and 24, followed by an empty one at 32, give a rectangle at
                // 16 that is 16 wide. At the picture's edge the width is clamped to the picture.
                tiles.add ({ runStart, ty, std::min (tx, width) - runStart, th });
                runStart = -1;
            }
            if (! inside)
                break;
        }
    }
    tiles.consolidate(); // runs of the same width in rows below each other become one
    for (const auto& run : tiles)
        pieces.emplace_back (picture.getClippedImage (run), run.getPosition());
    piecesCurrent = true;
}

void WellFurnitureLayer::findRuns()
{
    runs.clear();
    findRuns (0, picture.getHeight(), runs);
    packRuns();
    runsCurrent = true;
}

void WellFurnitureLayer::packRuns()
{
    runPixels.clear();
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    for (const auto& run : runs)
    {
        // Appends each run's premultiplied pixels in run order, matching how drawOnto walks
        // source.
        const auto* line = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (run.y));
        runPixels.insert (runPixels.end(), line + run.x0, line + run.x1);
    }
}

void WellFurnitureLayer::findRuns (int rowFrom, int rowTo, std::vector<Run>& into) const
{
    const int width = picture.getWidth();
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    for (int y = rowFrom; y < rowTo; ++y)
    {
        const auto* line = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));
        // Each maximal stretch of non-zero alpha in a row becomes one run, half-open at x.
        for (int x = 0; x < width;)
        {
            if (line[x].getAlpha() == 0)
            {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && line[x].getAlpha() != 0)
                ++x;
            into.push_back ({ y, start, x });
        }
    }
}

} // namespace reso::ui
