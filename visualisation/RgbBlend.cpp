/*
 * Blends into a row of packed three-byte RGB pixels, either a single colour by per-pixel coverage
 * or a row of premultiplied ARGB pixels composited over it. blendCoverage clears every coverage
 * byte it uses, so the coverage buffer is zero over the span afterwards. On x86, when the CPU
 * reports SSSE3 at run time, both functions handle sixteen pixels at a time with SSE. The
 * framework's PixelRGB blend handles the remaining pixels, or all of them elsewhere.
 */
#include "RgbBlend.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
// Gates only compilation of the SSE paths; wideBlendAvailable still checks the CPU at run time.
#define RESO_WIDE_BLEND 1
#endif

namespace reso::scene::rgb
{

namespace
{
// Pixels are three bytes wide, so pixel x starts at byte 3 x.
juce::PixelRGB& pixelAt (std::uint8_t* line, int x) { return *reinterpret_cast<juce::PixelRGB*> (line + 3 * x); }

void coverOne (std::uint8_t* line, std::uint8_t* coverage, int x, juce::PixelARGB colour, juce::uint32 opacity)
{
    const juce::uint32 c = coverage[x];
    if (c == 0)
        return;
    coverage[x] = 0;
    // The level is opacity times coverage over 255, rounded: opacity 255 with coverage 128 gives
    // (32640 + 127) / 255 = 128.
    const juce::uint32 level = (opacity * c + 127) / 255;
    if (level >= 255)
        pixelAt (line, x).set (colour);
    else
        pixelAt (line, x).blend (colour, level); // (the framework's partial blend takes 0..255 as 0..255/256)
}

#if RESO_WIDE_BLEND
// The three sixteen-byte thirds of sixteen RGB pixels: which of the sixteen one-byte values each byte takes
// (a pixel's value spread over its three bytes).
__attribute__ ((target ("ssse3"))) inline __m128i spread (__m128i values, int third)
{
    // Byte k of third t belongs to pixel (16 t + k) / 3; for example byte 0 of the second third is
    // row byte 16, which is pixel 5.
    const __m128i masks[3] = { _mm_setr_epi8 (0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
        _mm_setr_epi8 (5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
        _mm_setr_epi8 (10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15) };
    return _mm_shuffle_epi8 (values, masks[third]);
}

// Eight bytes (as 16-bit lanes) of the colour's partial blend at levels e: (e c) >> 8 + (d (256 - (255 e >> 8)))
// >> 8, at most 255, the colour itself at level 255.
__attribute__ ((target ("ssse3"))) inline __m128i blendLanes (__m128i d, __m128i e, __m128i c)
{
    const __m128i full = _mm_set1_epi16 (255);
    // keep is 256 - (255 e >> 8): at e = 128 that is 129, so the result is (128 c >> 8) + (129 d
    // >> 8).
    const __m128i keep = _mm_sub_epi16 (_mm_set1_epi16 (256), _mm_srli_epi16 (_mm_mullo_epi16 (e, full), 8));
    const __m128i mixed = _mm_min_epi16 (
        _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (e, c), 8), _mm_srli_epi16 (_mm_mullo_epi16 (d, keep), 8)),
        full);
    // Lanes at level 255 take the colour byte unchanged, like the set branch of coverOne.
    const __m128i set = _mm_cmpeq_epi16 (e, full);
    return _mm_or_si128 (_mm_and_si128 (set, c), _mm_andnot_si128 (set, mixed));
}

__attribute__ ((target ("ssse3"))) void blendCoverageWide (std::uint8_t* line, std::uint8_t* coverage, int start,
    int stop, int width, juce::PixelARGB colour, juce::uint32 opacity)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi16 ((short) opacity), half = _mm_set1_epi16 (127);
    // mulhi_epu16 keeps the top 16 bits and the later shift by 7 completes the shift by 23. For
    // coverage and opacity up to 255, c times opacity plus 127 stays below 65536, and 32767 yields
    // 128 as in coverOne.
    const __m128i reciprocal = _mm_set1_epi16 ((short) 0x8081); // x / 255 = (x 0x8081) >> 23 for 16-bit x
    // the colour's bytes in the pixels' order (blue, green, red), as 16-bit lanes, for each third
    alignas (16) std::uint8_t bytes[48];
    // Sixteen pixels fill 48 bytes, so this repeats the colour's three bytes sixteen times in row
    // order.
    for (int i = 0; i < 48; i += 3)
    {
        bytes[i] = colour.getBlue();
        bytes[i + 1] = colour.getGreen();
        bytes[i + 2] = colour.getRed();
    }
    __m128i colourLanes[6];
    for (int third = 0; third < 3; ++third)
    {
        const __m128i b = _mm_load_si128 (reinterpret_cast<const __m128i*> (bytes + 16 * third));
        // Each third is widened to 16-bit lanes so the multiplications in blendLanes do not
        // overflow.
        colourLanes[2 * third] = _mm_unpacklo_epi8 (b, zero);
        colourLanes[2 * third + 1] = _mm_unpackhi_epi8 (b, zero);
    }

    for (int next = start; next < stop; next += 16)
    {
        // the last sixteen may reach back over pixels done (their coverage is cleared) or before the span
        // (none there), so that they stay in the row
        const int x = std::min (next, width - 16);
        auto* at = reinterpret_cast<__m128i*> (coverage + x);
        const __m128i covered = _mm_loadu_si128 (at);
        // A group with no coverage at all is skipped without touching its pixels.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (covered, zero)) == 0xffff)
            continue;
        // Coverage is cleared before blending, as coverOne does, which keeps an overlapping last
        // group from blending pixels twice.
        _mm_storeu_si128 (at, zero);
        const auto levels = [&] (__m128i c)
        {
            const __m128i scaled = _mm_add_epi16 (_mm_mullo_epi16 (c, alpha), half);
            return _mm_srli_epi16 (_mm_mulhi_epu16 (scaled, reciprocal), 7);
        };
        const __m128i level =
            _mm_packus_epi16 (levels (_mm_unpacklo_epi8 (covered, zero)), levels (_mm_unpackhi_epi8 (covered, zero)));
        for (int third = 0; third < 3; ++third)
        {
            // Sixteen pixels take 48 bytes, three unaligned 16-byte loads and stores.
            auto* pixels = reinterpret_cast<__m128i*> (line + 3 * x + 16 * third);
            const __m128i d = _mm_loadu_si128 (pixels), e = spread (level, third);
            const __m128i low =
                blendLanes (_mm_unpacklo_epi8 (d, zero), _mm_unpacklo_epi8 (e, zero), colourLanes[2 * third]);
            const __m128i high =
                blendLanes (_mm_unpackhi_epi8 (d, zero), _mm_unpackhi_epi8 (e, zero), colourLanes[2 * third + 1]);
            _mm_storeu_si128 (pixels, _mm_packus_epi16 (low, high));
        }
    }
}

__attribute__ ((target ("ssse3"))) int blendPremultipliedWide (
    std::uint8_t* line, const juce::PixelARGB* source, int count)
{
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16 (255), whole = _mm_set1_epi16 (256);
    // four ARGB pixels to the low twelve bytes: their colour bytes, and their alpha on each of the three
    const __m128i colourBytes = _mm_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i alphaBytes = _mm_setr_epi8 (3, 3, 3, 7, 7, 7, 11, 11, 11, 15, 15, 15, -1, -1, -1, -1);
    // four such twelve-byte pieces to three sixteen-byte thirds
    const auto joined = [] (const __m128i p[4], int third)
    {
        switch (third)
        {
            case 0:
                // Third 0 holds all twelve bytes of piece 0 and the first four of piece 1, third 1
                // the last eight of piece 1 and the first eight of piece 2, and third 2 the last
                // four of piece 2 and all of piece 3.
                return _mm_or_si128 (p[0], _mm_slli_si128 (p[1], 12));
            case 1:
                return _mm_or_si128 (_mm_srli_si128 (p[1], 4), _mm_slli_si128 (p[2], 8));
            default:
                return _mm_or_si128 (_mm_srli_si128 (p[2], 8), _mm_slli_si128 (p[3], 4));
        }
    };
    // s + (d (256 - a)) >> 8, at most 255
    const auto over = [&] (__m128i d, __m128i s, __m128i a) {
        // The source is premultiplied, so it is added as is: s 100, alpha 128 and d 200 give 100 +
        // (200 times 128 >> 8) = 200.
        return _mm_min_epi16 (
            _mm_add_epi16 (s, _mm_srli_epi16 (_mm_mullo_epi16 (d, _mm_sub_epi16 (whole, a)), 8)), full);
    };

    int x = 0;
    // Only whole groups of sixteen source pixels are done here, read as four 16-byte loads; the
    // returned count tells the caller where the scalar loop resumes.
    for (; x + 16 <= count; x += 16)
    {
        __m128i colours[4], alphas[4];
        for (int i = 0; i < 4; ++i)
        {
            const __m128i four = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + x + 4 * i));
            colours[i] = _mm_shuffle_epi8 (four, colourBytes);
            alphas[i] = _mm_shuffle_epi8 (four, alphaBytes);
        }
        for (int third = 0; third < 3; ++third)
        {
            auto* pixels = reinterpret_cast<__m128i*> (line + 3 * x + 16 * third);
            const __m128i d = _mm_loadu_si128 (pixels), s = joined (colours, third), a = joined (alphas, third);
            const __m128i low =
                over (_mm_unpacklo_epi8 (d, zero), _mm_unpacklo_epi8 (s, zero), _mm_unpacklo_epi8 (a, zero));
            const __m128i high =
                over (_mm_unpackhi_epi8 (d, zero), _mm_unpackhi_epi8 (s, zero), _mm_unpackhi_epi8 (a, zero));
            _mm_storeu_si128 (pixels, _mm_packus_epi16 (low, high));
        }
    }
    return x;
}

bool wideBlendAvailable() noexcept
{
    // The CPU check runs once, on first call, and is cached.
    static const bool available = __builtin_cpu_supports ("ssse3");
    return available;
}
#endif
} // namespace

void blendCoverage (std::uint8_t* line, std::uint8_t* coverage, int start, int stop, int width, juce::PixelARGB colour,
    juce::uint32 opacity) noexcept
{
#if RESO_WIDE_BLEND
    // A row of at least sixteen pixels lets the last group step back inside the row; narrower rows
    // take the scalar loop.
    if (width >= 16 && wideBlendAvailable())
    {
        blendCoverageWide (line, coverage, start, stop, width, colour, opacity);
        return;
    }
#endif
    // width matters only to the wide path.
    juce::ignoreUnused (width);
    for (int x = start; x < stop; ++x)
        coverOne (line, coverage, x, colour, opacity);
}

void blendPremultiplied (std::uint8_t* line, const juce::PixelARGB* source, int count) noexcept
{
    int x = 0;
#if RESO_WIDE_BLEND
    if (wideBlendAvailable())
        x = blendPremultipliedWide (line, source, count);
#endif
    // Continues from the first pixel the wide path left, or from 0 when it did not run.
    for (; x < count; ++x)
        pixelAt (line, x).blend (source[x]);
}

} // namespace reso::scene::rgb
