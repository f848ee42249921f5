#include "SceneRendererSoft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace reso::scene
{

bool SceneRendererSoft::attach (juce::Component& target)
{
    targetView = &target;
    return true;
}

namespace
{
// Where two pictures of one size differ, in pixels; empty when they are the same.
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    const int stride = da.pixelStride, bytes = a.getWidth() * stride, height = a.getHeight();
    int left = a.getWidth(), right = -1;
    // widens [left, right] to a row's differing pixels; false for a row that does not differ
    const auto differs = [&] (int y)
    {
        const auto* ra = da.getLinePointer (y);
        const auto* rb = db.getLinePointer (y);
        if (std::memcmp (ra, rb, (size_t) bytes) == 0)
            return false;
        // eight bytes at a time from either end, then byte by byte
        int first = 0, last = bytes - 1;
        for (std::uint64_t wa = 0, wb = 0; first + 8 <= bytes; first += 8)
        {
            std::memcpy (&wa, ra + first, 8);
            std::memcpy (&wb, rb + first, 8);
            if (wa != wb)
                break;
        }
        while (ra[first] == rb[first])
            ++first;
        for (std::uint64_t wa = 0, wb = 0; last - 7 > first; last -= 8)
        {
            std::memcpy (&wa, ra + last - 7, 8);
            std::memcpy (&wb, rb + last - 7, 8);
            if (wa != wb)
                break;
        }
        while (ra[last] == rb[last])
            --last;
        left = std::min (left, first / stride);
        right = std::max (right, last / stride);
        return true;
    };

    // the first differing row from the top and the last from the bottom; the rows between them only while
    // they could still widen the area (while a scrolling history moves, it spans the width at once)
    int top = 0;
    while (top < height && ! differs (top))
        ++top;
    if (top == height)
        return {};
    int bottom = height - 1;
    while (bottom > top && ! differs (bottom))
        --bottom;
    for (int y = top + 1; y < bottom && (left > 0 || right < a.getWidth() - 1); ++y)
        differs (y);
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

void SceneRendererSoft::requestRepaint()
{
    auto* view = targetView.getComponent();
    if (view == nullptr)
        return;
    if (submitted == nullptr || pictureCurrent || picture.isNull())
    {
        repaintArea = {};
        view->repaint();
        return;
    }

    // the new frame now, beside the one on the screen: only where they differ is painted again
    if (shown.getBounds() != picture.getBounds())
        shown =
            juce::Image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false, juce::SoftwareImageType());
    std::swap (shown, picture);
    drawPicture();
    const auto changed = differingArea (picture, shown);
    if (changed.isEmpty())
    {
        repaintArea = {};
        return;
    }
    // picture pixels to the view's coordinates (scene less the view's corner), whole units around them
    const float s = pictureScale;
    const auto area = juce::Rectangle<float>::leftTopRightBottom (
        (float) (pictureOrigin.x + changed.getX()) / s - 12.0f, (float) (pictureOrigin.y + changed.getY()) / s - 48.0f,
        (float) (pictureOrigin.x + changed.getRight()) / s - 12.0f,
        (float) (pictureOrigin.y + changed.getBottom()) / s - 48.0f);
    repaintArea = area.getSmallestIntegerContainer().expanded (1).getIntersection (view->getLocalBounds());
    view->repaint (repaintArea);
}

void SceneRendererSoft::findStretches()
{
    const juce::Image::BitmapData data (background, juce::Image::BitmapData::readOnly);
    jassert (data.pixelStride == 3);
    stretches.assign ((size_t) background.getHeight(), {});
    for (int y = 0; y < background.getHeight(); ++y)
    {
        const auto* line = data.getLinePointer (y);
        auto& widest = stretches[(size_t) y];
        for (int x = 0; x < background.getWidth();)
        {
            int end = x + 1;
            while (end < background.getWidth() && std::memcmp (line + 3 * end, line + 3 * x, 3) == 0)
                ++end;
            if (end - x > widest.to - widest.from)
            {
                widest.from = x;
                widest.to = end;
                std::memcpy (&widest.colour, line + 3 * x, 3);
            }
            x = end;
        }
    }
}

namespace
{
// count pixels of one colour from line on, sixteen (48 bytes) at a time
void fillRow (std::uint8_t* line, int count, juce::PixelRGB colour)
{
    std::uint8_t pattern[48];
    for (int i = 0; i < 48; i += 3)
        std::memcpy (pattern + i, &colour, 3);
    int x = 0;
    for (; x + 16 <= count; x += 16)
        std::memcpy (line + 3 * x, pattern, sizeof (pattern));
    std::memcpy (line + 3 * x, pattern, (size_t) (count - x) * 3);
}
} // namespace

void SceneRendererSoft::drawPicture()
{
    // the background: most of each row is one colour, filled instead of copied, so only the rows' ends are
    // read (the background is no longer in the caches by the next frame)
    const juce::Image::BitmapData from (background, juce::Image::BitmapData::readOnly);
    {
        const juce::Image::BitmapData to (picture, juce::Image::BitmapData::writeOnly);
        const int width = picture.getWidth();
        for (int y = 0; y < picture.getHeight(); ++y)
        {
            const auto& level = stretches[(size_t) y];
            auto* line = to.getLinePointer (y);
            const auto* source = from.getLinePointer (y);
            std::memcpy (line, source, (size_t) level.from * 3);
            fillRow (line + 3 * level.from, level.to - level.from, level.colour);
            std::memcpy (line + 3 * level.to, source + 3 * level.to, (size_t) (width - level.to) * 3);
        }
    }
    drawNodes (picture, pictureScale, (float) pictureOrigin.x, (float) pictureOrigin.y, *submitted);
    if (drawOverlay)
        drawOverlay (picture, pictureScale,
            { juce::roundToInt (12.0f * pictureScale) - pictureOrigin.x,
                juce::roundToInt (48.0f * pictureScale) - pictureOrigin.y });
    pictureCurrent = true;
    ++drawnFrames;
}

void SceneRendererSoft::paint (juce::Graphics& g)
{
    if (submitted == nullptr)
        return;

    // the view's rectangle in device pixels, whole pixels around it
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return;
    const int x0 = (int) std::floor (12.0f * scale + 0.001f), y0 = (int) std::floor (48.0f * scale + 0.001f);
    const int width = (int) std::ceil (712.0f * scale - 0.001f) - x0,
              height = (int) std::ceil (548.0f * scale - 0.001f) - y0;
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        return;

    if (scale != pictureScale || picture.getWidth() != width || picture.getHeight() != height)
    {
        pictureScale = scale;
        pictureOrigin = { x0, y0 };
        picture = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        background = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics b (background);
            b.addTransform (juce::AffineTransform::scale (scale).translated ((float) -x0, (float) -y0));
            ScenePainter::paintBackground (b);
        }
        findStretches();
        pictureCurrent = false;
    }

    if (! pictureCurrent)
        drawPicture();

    // pixel for pixel onto the device: the transform comes out as a whole-pixel translation
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (picture,
        juce::AffineTransform::translation ((float) pictureOrigin.x, (float) pictureOrigin.y).scaled (1.0f / scale));
}

bool SceneRendererSoft::renderToImage (const ufuk::Frame& frame, float scale, juce::Image& image)
{
    const int width = std::isfinite (scale) ? (int) std::lround (700.0 * scale) : 0;
    const int height = std::isfinite (scale) ? (int) std::lround (500.0 * scale) : 0;
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        return false;

    juce::Image rgb (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (rgb);
        g.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f).scaled (scale));
        ScenePainter::paintBackground (g);
    }
    drawNodes (rgb, scale, 12.0f * scale, 48.0f * scale, frame);
    image = rgb.convertedToFormat (juce::Image::ARGB);
    return true;
}

void SceneRendererSoft::drawNodes (
    juce::Image& image, float scale, float originX, float originY, const ufuk::Frame& frame)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated (-originX, -originY));
    raster.begin (image, scale, originX, originY);
    for (int layer = 0; layer < ufuk::Frame::layerCount; ++layer)
        for (int i = 0; i < frame.nodeCount (layer); ++i)
        {
            const auto& n = frame.node (layer, i);
            if (n.kind == ufuk::NodeKind::path && ! n.closed)
                raster.stroke (n.points.data(), (int) n.points.size(), n.strokeWidth, (std::uint32_t) n.strokeColour,
                    n.opacity, n.dashed, n.dashLength, n.gapLength);
            else
                painter.paintNode (g, n);
        }
    raster.end();
}

} // namespace reso::scene
