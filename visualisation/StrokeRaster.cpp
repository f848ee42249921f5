#include "StrokeRaster.h"

#include "RgbBlend.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reso::scene
{

void StrokeRaster::begin (juce::Image& image, float newScale, float originX, float originY)
{
    jassert (image.getFormat() == juce::Image::RGB);
    target = &image;
    pixels = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::readWrite);
    scale = newScale;
    ox = originX;
    oy = originY;
    if (width != image.getWidth() || height != image.getHeight())
    {
        width = image.getWidth();
        height = image.getHeight();
        coverage.assign ((size_t) width * (size_t) height, 0);
        spanStart.assign ((size_t) height, width);
        spanEnd.assign ((size_t) height, 0);
    }
    rowFirst = height;
    rowLast = -1;
}

void StrokeRaster::end()
{
    pixels.reset();
    target = nullptr;
}

void StrokeRaster::stroke (const ufuk::Point* points, int count, float strokeWidth, std::uint32_t rgb, float opacity,
    bool dashed, float dash, float gap)
{
    // (an opacity that rounds to no level leaves every pixel as it is)
    if (pixels == nullptr || count < 2 || ! (strokeWidth > 0.0f) || ! (opacity >= 0.5f / 255.0f))
        return;
    mapped.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
        mapped[(size_t) i] = { points[i].x * scale - ox, points[i].y * scale - oy };
    const float halfWidth = strokeWidth * scale * 0.5f;

    // a pattern without length would never end
    const bool patterned =
        dashed && std::isfinite (dash) && std::isfinite (gap) && dash >= 0.0f && gap >= 0.0f && dash + gap > 0.0f;
    if (! patterned)
    {
        cover (mapped.data(), count, halfWidth);
    }
    else
    {
        // dashes from the first point on, each a run of its own with flat ends
        const float dashPx = dash * scale, gapPx = gap * scale;
        bool on = true;
        float left = dashPx;
        piece.clear();
        piece.push_back (mapped[0]);
        for (int i = 0; i + 1 < count; ++i)
        {
            const P a = mapped[(size_t) i], b = mapped[(size_t) i + 1];
            const float length = std::hypot (b.x - a.x, b.y - a.y);
            float at = 0.0f;
            while (length - at > left)
            {
                at += left;
                const float t = length > 0.0f ? at / length : 0.0f;
                const P m{ a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
                if (on)
                {
                    piece.push_back (m);
                    cover (piece.data(), (int) piece.size(), halfWidth);
                }
                piece.clear();
                piece.push_back (m);
                on = ! on;
                left = on ? dashPx : gapPx;
            }
            left -= length - at;
            if (on)
                piece.push_back (b);
        }
        if (on)
            cover (piece.data(), (int) piece.size(), halfWidth);
    }
    blend (rgb, opacity);
}

void StrokeRaster::cover (const P* p, int count, float halfWidth)
{
    // a round joint is one disc about the shared point: the segment that ends there draws it
    for (int i = 0; i + 1 < count; ++i)
        coverSegment (p[i], p[i + 1], halfWidth, i == 0, i + 2 == count, i > 0);
}

namespace
{
// Coverage of a pixel at distance d from the centre line of a stroke of half width h, as a level 0..255: the
// overlap of a one-pixel box across the line with the stroke, min (d + 1/2, h) - max (d - 1/2, -h), which for
// d >= 0 is h + 1/2 - d held between 0 and min (1, 2h), times 255.
struct Levels
{
    float atZero, top; // the level at d = 0 before the hold, the highest level

    explicit Levels (float h)
        : atZero ((h + 0.5f) * 255.0f)
        , top (std::min (1.0f, 2.0f * h) * 255.0f)
    {
    }

    float at (float d) const noexcept { return std::clamp (atZero - 255.0f * d, 0.0f, top); }
};
} // namespace

void StrokeRaster::coverSegment (P a, P b, float h, bool flatStart, bool flatEnd, bool joinedStart)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt (dx * dx + dy * dy);
    if (! (length > 1.0e-6f))
    {
        if (flatStart && flatEnd)
            return; // a run of no length with flat ends has no area
        flatStart = flatEnd = false;
    }
    const float ux = length > 1.0e-6f ? dx / length : 1.0f, uy = length > 1.0e-6f ? dy / length : 0.0f;
    const float invUx = std::abs (ux) > 1.0e-6f ? 1.0f / ux : 0.0f, invUy = std::abs (uy) > 1.0e-6f ? 1.0f / uy : 0.0f;
    const float reach = h + 0.5f; // no coverage at this distance from the centre line or further
    // a joined start is left to the previous segment's end disc
    const float sLow = flatStart ? -0.5f : (joinedStart ? 0.0f : -reach), sHigh = length + (flatEnd ? 0.5f : reach);

    const float top = std::min (a.y, b.y) - reach, bottom = std::max (a.y, b.y) + reach;
    const float left = std::min (a.x, b.x) - reach, right = std::max (a.x, b.x) + reach;
    if (right < 0.0f || left > (float) width)
        return;
    const int y0 = std::max (0, (int) std::ceil (top - 0.5f)),
              y1 = std::min (height - 1, (int) std::floor (bottom - 0.5f));
    if (y0 > y1)
        return;
    const Levels levels (h);
    // an inner segment (joined start, round end: most of a polyline) has no flat end to weigh and no start disc
    const bool inner = joinedStart && ! flatStart && ! flatEnd;
    int firstRow = height, lastRow = -1;

#if defined(__SSE2__)
    // a short inner segment (a ridge's, a few pixels long) whose box is at most eight columns wide: eight
    // pixels of each row at once, with no span to find and no loop that ends at a different column on
    // every row; a pixel of the box outside the stroke gets no coverage from the same formula
    const int boxLeft = std::max (0, (int) std::ceil (left - 0.5f)),
              boxRight = std::min (width - 1, (int) std::floor (right - 0.5f));
    if (inner && boxRight - boxLeft < 8 && boxLeft + 8 <= width)
    {
        if (boxLeft > boxRight)
            return;
        const __m128 centres0 = _mm_add_ps (_mm_set1_ps ((float) boxLeft), _mm_setr_ps (0.5f, 1.5f, 2.5f, 3.5f));
        const __m128 centres1 = _mm_add_ps (centres0, _mm_set1_ps (4.0f));
        const __m128 vux = _mm_set1_ps (ux), vuy = _mm_set1_ps (uy), vlength = _mm_set1_ps (length);
        const __m128 zero = _mm_setzero_ps(), half = _mm_set1_ps (0.5f), full = _mm_set1_ps (255.0f);
        const __m128 atZero = _mm_set1_ps (levels.atZero), highest = _mm_set1_ps (levels.top);
        const auto levelsAt = [&] (__m128 sc, __m128 qc, __m128 cx)
        {
            const __m128 s = _mm_add_ps (sc, _mm_mul_ps (vux, cx)), q = _mm_sub_ps (qc, _mm_mul_ps (vuy, cx));
            const __m128 past = _mm_max_ps (_mm_sub_ps (s, vlength), zero);
            const __m128 d = _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (past, past), _mm_mul_ps (q, q)));
            const __m128 level = _mm_min_ps (_mm_max_ps (_mm_sub_ps (atZero, _mm_mul_ps (full, d)), zero), highest);
            // before the segment's start is the previous segment's end disc
            return _mm_and_si128 (
                _mm_cvttps_epi32 (_mm_add_ps (level, half)), _mm_castps_si128 (_mm_cmpge_ps (s, zero)));
        };
        for (int y = y0; y <= y1; ++y)
        {
            const float cy = (float) y + 0.5f;
            const __m128 sc = _mm_set1_ps (-a.x * ux + (cy - a.y) * uy);
            const __m128 qc = _mm_set1_ps (a.x * uy + (cy - a.y) * ux);
            const __m128i words = _mm_packs_epi32 (levelsAt (sc, qc, centres0), levelsAt (sc, qc, centres1));
            auto* at = coverage.data() + (size_t) y * (size_t) width + (size_t) boxLeft;
            const __m128i was = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (at));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (at), _mm_max_epu8 (was, _mm_packus_epi16 (words, words)));
            spanStart[(size_t) y] = std::min (spanStart[(size_t) y], boxLeft);
            spanEnd[(size_t) y] = std::max (spanEnd[(size_t) y], boxRight + 1);
        }
        rowFirst = std::min (rowFirst, y0);
        rowLast = std::max (rowLast, y1);
        return;
    }
#endif

    for (int y = y0; y <= y1; ++y)
    {
        const float cy = (float) y + 0.5f;
        // along the segment s = sc + ux X, across it q = qc - uy X, for the pixel centre X
        const float sc = -a.x * ux + (cy - a.y) * uy;
        const float qc = a.x * uy + (cy - a.y) * ux;
        float xLow = left, xHigh = right;
        if (std::abs (uy) > 1.0e-6f)
        {
            const float e0 = (qc - reach) * invUy, e1 = (qc + reach) * invUy;
            xLow = std::max (xLow, std::min (e0, e1));
            xHigh = std::min (xHigh, std::max (e0, e1));
        }
        else if (std::abs (qc) >= reach)
            continue;
        if (std::abs (ux) > 1.0e-6f)
        {
            const float e0 = (sLow - sc) * invUx, e1 = (sHigh - sc) * invUx;
            xLow = std::max (xLow, std::min (e0, e1));
            xHigh = std::min (xHigh, std::max (e0, e1));
        }
        else if (sc < sLow || sc > sHigh)
            continue;

        const int x0 = std::max (0, (int) std::ceil (xLow - 0.5f)),
                  x1 = std::min (width - 1, (int) std::floor (xHigh - 0.5f));
        if (x0 > x1)
            continue;

        auto* row = coverage.data() + (size_t) y * (size_t) width;
        if (inner)
        {
            // the span holds s >= 0 only: across the line up to the segment's end (columns [bodyFrom,
            // bodyTo]), the end disc past it
            int bodyFrom = x0, bodyTo = x1;
            if (std::abs (ux) > 1.0e-6f)
            {
                const float end = (length - sc) * invUx - 0.5f; // the column whose centre is at s = length
                if (ux > 0.0f)
                    bodyTo = std::min (x1, (int) std::floor (end));
                else
                    bodyFrom = std::max (x0, (int) std::ceil (end));
            }
            else if (sc > length)
                bodyTo = x0 - 1;
            for (int x = std::max (x0, bodyFrom); x <= std::min (x1, bodyTo); ++x)
            {
                const float q = qc - uy * ((float) x + 0.5f);
                const int level = (int) (levels.at (std::abs (q)) + 0.5f);
                row[x] = (std::uint8_t) std::max ((int) row[x], level);
            }
            for (int x = x0; x <= x1; ++x)
            {
                if (x == bodyFrom && bodyFrom <= bodyTo)
                {
                    x = bodyTo;
                    continue;
                }
                const float cx = (float) x + 0.5f;
                const float past = sc + ux * cx - length, q = qc - uy * cx;
                const int level = (int) (levels.at (std::sqrt (past * past + q * q)) + 0.5f);
                row[x] = (std::uint8_t) std::max ((int) row[x], level);
            }
        }
        else
        {
            for (int x = x0; x <= x1; ++x)
            {
                const float cx = (float) x + 0.5f;
                const float s = sc + ux * cx, q = qc - uy * cx;
                float d;
                if (s < 0.0f && ! flatStart)
                {
                    if (joinedStart)
                        continue;
                    d = std::sqrt (s * s + q * q);
                }
                else if (s > length && ! flatEnd)
                    d = std::sqrt ((s - length) * (s - length) + q * q);
                else
                    d = std::abs (q);
                float level = levels.at (d);
                if (flatStart)
                    level *= std::clamp (s + 0.5f, 0.0f, 1.0f);
                if (flatEnd)
                    level *= std::clamp (length - s + 0.5f, 0.0f, 1.0f);
                row[x] = (std::uint8_t) std::max ((int) row[x], (int) (level + 0.5f));
            }
        }
        spanStart[(size_t) y] = std::min (spanStart[(size_t) y], x0);
        spanEnd[(size_t) y] = std::max (spanEnd[(size_t) y], x1 + 1);
        firstRow = std::min (firstRow, y);
        lastRow = y;
    }
    rowFirst = std::min (rowFirst, firstRow);
    rowLast = std::max (rowLast, lastRow);
}

void StrokeRaster::blend (std::uint32_t rgb, float opacity)
{
    jassert (pixels->pixelStride == 3);
    const auto alpha = (juce::uint32) std::lround (std::clamp (opacity, 0.0f, 1.0f) * 255.0f);
    const juce::PixelARGB colour (255, (juce::uint8) (rgb >> 16), (juce::uint8) (rgb >> 8), (juce::uint8) rgb);
    for (int y = rowFirst; y <= rowLast; ++y)
    {
        const int start = spanStart[(size_t) y], stop = spanEnd[(size_t) y];
        if (start >= stop)
            continue;
        rgb::blendCoverage (pixels->getLinePointer (y), coverage.data() + (size_t) y * (size_t) width, start, stop,
            width, colour, alpha);
        spanStart[(size_t) y] = width;
        spanEnd[(size_t) y] = 0;
    }
    rowFirst = height;
    rowLast = -1;
}

} // namespace reso::scene
