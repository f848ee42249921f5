#pragma once

// The arithmetic of RealFft, written once over a vector of W floats (GCC/clang vector extensions) and compiled
// once per instruction set: FftKernels.cpp for the baseline build, FftKernelsAvx2.cpp with AVX2 enabled. Both
// do the same operations in the same order (no fused multiply-add), so every machine computes the same bits.
// Only the two kernel files include this header; everything in it has internal linkage and it calls nothing
// from the standard library, so no function compiled for AVX2 can stand in for a baseline one at link time.

#include "FftTables.h"

// The helpers below are forced inline: left as calls (GCC's own choice for the butterfly) they would pass
// whole vectors through memory and slow the steps down several times.
#define RESO_FFT_INLINE inline __attribute__ ((always_inline))

namespace reso::fft
{
namespace
{

template <int W>
struct Lanes;

template <>
struct Lanes<1>
{
    using V = float;
};

template <>
struct Lanes<4>
{
    typedef float V __attribute__ ((vector_size (16)));
};

template <>
struct Lanes<8>
{
    typedef float V __attribute__ ((vector_size (32)));
};

template <int W>
using Vec = typename Lanes<W>::V;

template <int W>
RESO_FFT_INLINE Vec<W> load (const float* p) noexcept
{
    Vec<W> v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <int W>
RESO_FFT_INLINE void store (float* p, Vec<W> v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

template <int W>
RESO_FFT_INLINE Vec<W> reversed (Vec<W> v) noexcept
{
    if constexpr (W == 1)
        return v;
    else if constexpr (W == 4)
        return __builtin_shufflevector (v, v, 3, 2, 1, 0);
    else
        return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

// Even and odd samples of the 2W floats a, b (in that order), and of 2W consecutive floats.
template <int W>
RESO_FFT_INLINE void deinterleave (Vec<W> a, Vec<W> b, Vec<W>& even, Vec<W>& odd) noexcept
{
    if constexpr (W == 1)
    {
        even = a;
        odd = b;
    }
    else if constexpr (W == 4)
    {
        even = __builtin_shufflevector (a, b, 0, 2, 4, 6);
        odd = __builtin_shufflevector (a, b, 1, 3, 5, 7);
    }
    else
    {
        even = __builtin_shufflevector (a, b, 0, 2, 4, 6, 8, 10, 12, 14);
        odd = __builtin_shufflevector (a, b, 1, 3, 5, 7, 9, 11, 13, 15);
    }
}

template <int W>
RESO_FFT_INLINE void deinterleave (const float* p, Vec<W>& even, Vec<W>& odd) noexcept
{
    deinterleave<W> (load<W> (p), load<W> (p + W), even, odd);
}

// re[0], im[0], re[1], im[1], ... as two vectors a, b (2W floats in that order), and stored to 2W floats.
template <int W>
RESO_FFT_INLINE void interleave (Vec<W> re, Vec<W> im, Vec<W>& a, Vec<W>& b) noexcept
{
    if constexpr (W == 1)
    {
        a = re;
        b = im;
    }
    else if constexpr (W == 4)
    {
        a = __builtin_shufflevector (re, im, 0, 4, 1, 5);
        b = __builtin_shufflevector (re, im, 2, 6, 3, 7);
    }
    else
    {
        a = __builtin_shufflevector (re, im, 0, 8, 1, 9, 2, 10, 3, 11);
        b = __builtin_shufflevector (re, im, 4, 12, 5, 13, 6, 14, 7, 15);
    }
}

template <int W>
RESO_FFT_INLINE void interleave (float* p, Vec<W> re, Vec<W> im) noexcept
{
    Vec<W> a, b;
    interleave<W> (re, im, a, b);
    store<W> (p, a);
    store<W> (p + W, b);
}

// One radix-4 butterfly on four complex values; results in natural order, the last three not yet twiddled.
template <typename V>
struct Butterfly4
{
    V r0, i0, r1, i1, r2, i2, r3, i3;

    RESO_FFT_INLINE Butterfly4 (V ar, V ai, V br, V bi, V cr, V ci, V dr, V di) noexcept
    {
        const V sumAcR = ar + cr, sumAcI = ai + ci, difAcR = ar - cr, difAcI = ai - ci;
        const V sumBdR = br + dr, sumBdI = bi + di, difBdR = br - dr, difBdI = bi - di;
        r0 = sumAcR + sumBdR;
        i0 = sumAcI + sumBdI;
        r2 = sumAcR - sumBdR;
        i2 = sumAcI - sumBdI;
        // (a - c) -/+ i (b - d)
        r1 = difAcR + difBdI;
        i1 = difAcI - difBdR;
        r3 = difAcR - difBdI;
        i3 = difAcI + difBdR;
    }
};

// (r, i) *= (wr, wi)
template <typename V, typename S>
RESO_FFT_INLINE void twiddle (V& r, V& i, S wr, S wi) noexcept
{
    const V t = r * wr - i * wi;
    i = r * wi + i * wr;
    r = t;
}

// Where a step reads its complex values and where it writes them: real and imaginary parts in arrays of their
// own, or interleaved (the real samples packed as complex ones, and the scaled output of the inverse).
struct SplitIn
{
    const float *re, *im;
    template <int L>
    RESO_FFT_INLINE void get (int t, Vec<L>& r, Vec<L>& i) const noexcept
    {
        r = load<L> (re + t);
        i = load<L> (im + t);
    }
};

struct InterleavedIn
{
    const float* x;
    template <int L>
    RESO_FFT_INLINE void get (int t, Vec<L>& r, Vec<L>& i) const noexcept
    {
        deinterleave<L> (x + 2 * t, r, i);
    }
};

struct SplitOut
{
    float *re, *im;
    template <int L>
    RESO_FFT_INLINE void put (int t, Vec<L> r, Vec<L> i) const noexcept
    {
        store<L> (re + t, r);
        store<L> (im + t, i);
    }
};

// The inverse transform's last step: the forward transform of the swapped parts gives the result swapped, so
// the imaginary part is written as the real one and the other way round, both scaled.
struct SwappedScaledOut
{
    float* x;
    float scale;
    template <int L>
    RESO_FFT_INLINE void put (int t, Vec<L> r, Vec<L> i) const noexcept
    {
        interleave<L> (x + 2 * t, i * scale, r * scale);
    }
};

// The samples of a frame read straight from a ring buffer and windowed: sample j is ring[(start + j) & mask] *
// window[j]. start and the ring's size must be multiples of 16, so that no group of lanes wraps.
struct WindowedRingIn
{
    const float *ring, *window;
    int start, mask;
    template <int L>
    RESO_FFT_INLINE void get (int t, Vec<L>& r, Vec<L>& i) const noexcept
    {
        const float* x = ring + ((start + 2 * t) & mask);
        const float* w = window + 2 * t;
        deinterleave<L> (load<L> (x) * load<L> (w), load<L> (x + L) * load<L> (w + L), r, i);
    }
};

// The inverse's last step adding its output into an overlap-add ring instead of storing it: with y the scaled
// sample, ring[(start + j) & mask] += window[j] * y * gain. Same conditions on start and the ring's size.
struct OverlapAddOut
{
    float* ring;
    const float* window;
    float scale, gain;
    int start, mask;
    template <int L>
    RESO_FFT_INLINE void put (int t, Vec<L> r, Vec<L> i) const noexcept
    {
        Vec<L> a, b;
        interleave<L> (i * scale, r * scale, a, b);
        float* slot = ring + ((start + 2 * t) & mask);
        const float* w = window + 2 * t;
        store<L> (slot, load<L> (slot) + load<L> (w) * a * gain);
        store<L> (slot + L, load<L> (slot + L) + load<L> (w + L) * b * gain);
    }
};

template <int L, typename In>
RESO_FFT_INLINE Butterfly4<Vec<L>> butterflyAt (const In& in, int t, int step) noexcept
{
    Vec<L> ar, ai, br, bi, cr, ci, dr, di;
    in.template get<L> (t, ar, ai);
    in.template get<L> (t + step, br, bi);
    in.template get<L> (t + 2 * step, cr, ci);
    in.template get<L> (t + 3 * step, dr, di);
    return { ar, ai, br, bi, cr, ci, dr, di };
}

// A radix-4 step of the self-sorting (Stockham) transform, for strides s of at least W:
//   y[q + s (4p + r)] = w^(r p) * sum over m of x[q + s (p + m n/4)] (-i)^(r m),  w = exp (-2 pi i / n)
// p counts the n/4 butterflies, q the s interleaved sub-transforms (the vector direction).
template <int W, typename In, typename Out>
void radix4Strided (const In& in, const Out& out, int n, int s, const StageTwiddles& tw) noexcept
{
    const int quarter = n / 4;
    const int step = s * quarter;
    for (int p = 0; p < quarter; ++p)
    {
        const float w1r = tw.w1r[p], w1i = tw.w1i[p], w2r = tw.w2r[p], w2i = tw.w2i[p], w3r = tw.w3r[p], w3i = tw.w3i[p];
        for (int q = 0; q < s; q += W)
        {
            auto b = butterflyAt<W> (in, s * p + q, step);
            if (p != 0)
            {
                twiddle (b.r1, b.i1, w1r, w1i);
                twiddle (b.r2, b.i2, w2r, w2i);
                twiddle (b.r3, b.i3, w3r, w3i);
            }
            const int t = 4 * s * p + q;
            out.template put<W> (t, b.r0, b.i0);
            out.template put<W> (t + s, b.r1, b.i1);
            out.template put<W> (t + 2 * s, b.r2, b.i2);
            out.template put<W> (t + 3 * s, b.r3, b.i3);
        }
    }
}

// The step at stride 4 eight lanes wide: two butterflies' four sub-transforms at once, lanes 0-3 for p and
// 4-7 for p + 1, with the twiddles laid out fourfold for it. Needs n / 4 to be even.
template <typename In, typename Out>
void radix4Stride4Wide (const In& in, const Out& out, int n, const StageTwiddles& tw) noexcept
{
    const int quarter = n / 4;
    const int step = 4 * quarter;
    const float* w = tw.fourfold; // six rows of n floats
    const auto low = [] (Vec<8> v) { return __builtin_shufflevector (v, v, 0, 1, 2, 3); };
    const auto high = [] (Vec<8> v) { return __builtin_shufflevector (v, v, 4, 5, 6, 7); };
    for (int p = 0; p < quarter; p += 2)
    {
        auto b = butterflyAt<8> (in, 4 * p, step);
        const float* wp = w + 4 * p;
        twiddle (b.r1, b.i1, load<8> (wp), load<8> (wp + n));
        twiddle (b.r2, b.i2, load<8> (wp + 2 * n), load<8> (wp + 3 * n));
        twiddle (b.r3, b.i3, load<8> (wp + 4 * n), load<8> (wp + 5 * n));
        const int t = 16 * p;
        out.template put<4> (t, low (b.r0), low (b.i0));
        out.template put<4> (t + 4, low (b.r1), low (b.i1));
        out.template put<4> (t + 8, low (b.r2), low (b.i2));
        out.template put<4> (t + 12, low (b.r3), low (b.i3));
        out.template put<4> (t + 16, high (b.r0), high (b.i0));
        out.template put<4> (t + 20, high (b.r1), high (b.i1));
        out.template put<4> (t + 24, high (b.r2), high (b.i2));
        out.template put<4> (t + 28, high (b.r3), high (b.i3));
    }
}

// Four vectors of W lanes rearranged so that lane p of each lies next to lane p of the others: read in order,
// the results hold a[0], b[0], c[0], d[0], a[1], b[1], ...
RESO_FFT_INLINE void transpose4 (Vec<4>& a, Vec<4>& b, Vec<4>& c, Vec<4>& d) noexcept
{
    const auto ab0 = __builtin_shufflevector (a, b, 0, 4, 1, 5), ab1 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
    const auto cd0 = __builtin_shufflevector (c, d, 0, 4, 1, 5), cd1 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
}

RESO_FFT_INLINE void transpose4 (Vec<8>& a, Vec<8>& b, Vec<8>& c, Vec<8>& d) noexcept
{
    const auto abLow = __builtin_shufflevector (a, b, 0, 8, 1, 9, 2, 10, 3, 11);
    const auto abHigh = __builtin_shufflevector (a, b, 4, 12, 5, 13, 6, 14, 7, 15);
    const auto cdLow = __builtin_shufflevector (c, d, 0, 8, 1, 9, 2, 10, 3, 11);
    const auto cdHigh = __builtin_shufflevector (c, d, 4, 12, 5, 13, 6, 14, 7, 15);
    a = __builtin_shufflevector (abLow, cdLow, 0, 1, 8, 9, 2, 3, 10, 11);
    b = __builtin_shufflevector (abLow, cdLow, 4, 5, 12, 13, 6, 7, 14, 15);
    c = __builtin_shufflevector (abHigh, cdHigh, 0, 1, 8, 9, 2, 3, 10, 11);
    d = __builtin_shufflevector (abHigh, cdHigh, 4, 5, 12, 13, 6, 7, 14, 15);
}

// The first radix-4 step (stride 1), W butterflies at once: the vector runs over p, and a transpose puts the
// four results of each butterfly next to each other. Needs n / 4 to be a multiple of W.
template <int W, typename In, typename Out>
void radix4First (const In& in, const Out& out, int n, const StageTwiddles& tw) noexcept
{
    const int quarter = n / 4;
    for (int p = 0; p < quarter; p += W)
    {
        auto b = butterflyAt<W> (in, p, quarter);
        twiddle (b.r1, b.i1, load<W> (tw.w1r + p), load<W> (tw.w1i + p));
        twiddle (b.r2, b.i2, load<W> (tw.w2r + p), load<W> (tw.w2i + p));
        twiddle (b.r3, b.i3, load<W> (tw.w3r + p), load<W> (tw.w3i + p));
        transpose4 (b.r0, b.r1, b.r2, b.r3);
        transpose4 (b.i0, b.i1, b.i2, b.i3);
        const int t = 4 * p;
        out.template put<W> (t, b.r0, b.i0);
        out.template put<W> (t + W, b.r1, b.i1);
        out.template put<W> (t + 2 * W, b.r2, b.i2);
        out.template put<W> (t + 3 * W, b.r3, b.i3);
    }
}

// The last step when the length is 2 x a power of 4: radix 2, stride s = M / 2, no twiddles.
template <int W, typename In, typename Out>
void radix2Last (const In& in, const Out& out, int s) noexcept
{
    for (int q = 0; q < s; q += W)
    {
        Vec<W> ar, ai, br, bi;
        in.template get<W> (q, ar, ai);
        in.template get<W> (q + s, br, bi);
        out.template put<W> (q, ar + br, ai + bi);
        out.template put<W> (q + s, ar - br, ai - bi);
    }
}

// Radix-4 step at stride s with the widest vector that fits.
template <int W, typename In, typename Out>
void radix4 (const In& in, const Out& out, int n, int s, const StageTwiddles& tw) noexcept
{
    if constexpr (W > 4)
    {
        if (s >= W)
            return radix4Strided<W> (in, out, n, s, tw);
        if (s == 4 && tw.fourfold != nullptr)
            return radix4Stride4Wide (in, out, n, tw);
        if (s == 1 && n / 4 >= W)
            return radix4First<W> (in, out, n, tw);
    }
    if (s >= 4)
        return radix4Strided<4> (in, out, n, s, tw);
    if (s == 1 && n >= 16)
        return radix4First<4> (in, out, n, tw);
    radix4Strided<1> (in, out, n, s, tw);
}

template <int W, typename In, typename Out>
void radix2 (const In& in, const Out& out, int s) noexcept
{
    if constexpr (W > 4)
        if (s >= W)
            return radix2Last<W> (in, out, s);
    if (s >= 4)
        return radix2Last<4> (in, out, s);
    radix2Last<1> (in, out, s);
}

// Forward complex transform of length M = t.half: the first step reads from first, the last one writes to last,
// and the steps in between move the data between the two buffers a and b, so that the step before the last
// writes to a (with a single step, first goes to last directly).
template <int W, typename In, typename Out>
void complexForward (const Layout& t, const In& first, float* const (&a)[2], float* const (&b)[2], const Out& last) noexcept
{
    const int steps = t.stageCount;
    int n = t.half, s = 1;
    const auto step = [&] (const auto& in, const auto& out, int stage) {
        if (n >= 4)
        {
            radix4<W> (in, out, n, s, t.stages[stage]);
            n /= 4;
            s *= 4;
        }
        else
        {
            radix2<W> (in, out, s);
            n /= 2;
            s *= 2;
        }
    };
    if (steps == 1)
    {
        step (first, last, 0);
        return;
    }
    // after step k (k = 1 .. steps - 1) the data is in a when steps - 1 - k is even, else in b
    const auto into = [&] (int k) { return (steps - 1 - k) % 2 == 0 ? SplitOut { a[0], a[1] } : SplitOut { b[0], b[1] }; };
    const auto from = [&] (int k) { return (steps - 1 - k) % 2 == 0 ? SplitIn { a[0], a[1] } : SplitIn { b[0], b[1] }; };
    step (first, into (1), 0);
    for (int stage = 1; stage < steps - 1; ++stage)
        step (from (stage), into (stage + 1), stage);
    step (from (steps - 1), last, steps - 1);
}

template <int L>
struct LaneCount
{
    static constexpr int value = L;
};

// Runs f (LaneCount<L>, k) over k = from .. to - 1: the widest vector first, then 4 lanes, then single ones.
template <int W, typename F>
void lanesOver (int from, int to, F&& f) noexcept
{
    int k = from;
    if constexpr (W > 4)
        for (; k + W <= to; k += W)
            f (LaneCount<W> {}, k);
    if constexpr (W >= 4)
        for (; k + 4 <= to; k += 4)
            f (LaneCount<4> {}, k);
    for (; k < to; ++k)
        f (LaneCount<1> {}, k);
}

// The split steps' view of a spectrum A: lanes k .. k + L - 1 of A and of B = conj A[M - k] (the mirrored
// bins, in the same lane order), as half sum and half difference of A and B.
template <int L>
struct MirroredPair
{
    int k, mirror;
    Vec<L> sumR, sumI, difR, difI;

    MirroredPair (const float* re, const float* im, int first, int m) noexcept : k (first), mirror (m - first - (L - 1))
    {
        const auto ar = load<L> (re + k), ai = load<L> (im + k);
        const auto br = reversed<L> (load<L> (re + mirror)), bi = -reversed<L> (load<L> (im + mirror));
        sumR = (ar + br) * 0.5f;
        sumI = (ai + bi) * 0.5f;
        difR = (ar - br) * 0.5f;
        difI = (ai - bi) * 0.5f;
    }

    // Stores (pr, pi) at bins k .. k + L - 1 and (qr, qi) at their mirrored bins M - k.
    void store (float* re, float* im, Vec<L> pr, Vec<L> pi, Vec<L> qr, Vec<L> qi) const noexcept
    {
        fft::store<L> (re + k, pr);
        fft::store<L> (im + k, pi);
        fft::store<L> (re + mirror, reversed<L> (qr));
        fft::store<L> (im + mirror, reversed<L> (qi));
    }
};

// Forward real transform: the N samples from samples (InterleavedIn or WindowedRingIn); re, im: N/2 + 1 values
// each; work: workSize (N) floats.
template <int W, typename Samples>
void forwardFrom (const Layout& t, const Samples& samples, float* re, float* im, float* work) noexcept
{
    const int m = t.half;
    // the samples read as complex values z[j] = x[2j] + i x[2j+1] by the first step; the last one writes to re, im
    float* const workParts[2] = { work, work + m + workGap };
    float* const outParts[2] = { re, im };
    complexForward<W> (t, samples, workParts, outParts, SplitOut { re, im });

    // split, in place, k and M - k together:
    //   Fe = (Z[k] + conj Z[M-k]) / 2,  Fo = (Z[k] - conj Z[M-k]) / 2i,  T = w^k Fo,  w = exp (-2 pi i / N)
    //   X[k] = Fe + T,  X[M-k] = conj (Fe - T)
    const float* wc = t.splitCos;
    const float* ws = t.splitSin;
    const float z0r = re[0], z0i = im[0];
    lanesOver<W> (1, m / 2, [=] (auto lanes, int k) {
        constexpr int L = decltype (lanes)::value;
        const MirroredPair<L> z (re, im, k, m);
        // Fe = half sum, Fo = half difference / i
        const auto fr = z.difI, fi = -z.difR;
        const auto c = load<L> (wc + k), s = load<L> (ws + k);
        const auto tr = fr * c - fi * s, ti = fr * s + fi * c;
        z.store (re, im, z.sumR + tr, z.sumI + ti, z.sumR - tr, ti - z.sumI);
    });
    if (m >= 2)
        im[m / 2] = -im[m / 2]; // X[M/2] = conj Z[M/2]
    re[0] = z0r + z0i;
    im[0] = 0.0f;
    re[m] = z0r - z0i;
    im[m] = 0.0f;
}

// Inverse real transform, scaled so that inverse (forward (x)) == x, written by sink (SwappedScaledOut or
// OverlapAddOut); output: N floats the steps may use on the way (the output itself, for SwappedScaledOut);
// work: workSize (N) floats.
template <int W, typename Sink>
void inverseTo (const Layout& t, const float* re, const float* im, const Sink& sink, float* output, float* work) noexcept
{
    const int m = t.half;
    // Z[k] = Fe + i Fo, Fe = (X[k] + conj X[M-k]) / 2, Fo = (X[k] - conj X[M-k]) conj (w^k) / 2; the
    // inverse complex transform is the forward one with real and imaginary parts swapped on both sides. The
    // steps move the data between work and the output's two halves, ending in work for the last step, which
    // writes the output interleaved and scaled: so Z starts in the output's halves when the step count is even.
    const bool evenSteps = t.stageCount % 2 == 0;
    float* zr = evenSteps ? output : work;
    float* zi = evenSteps ? output + m : work + m + workGap;
    const float* wc = t.splitCos;
    const float* ws = t.splitSin;
    lanesOver<W> (1, m / 2, [=] (auto lanes, int k) {
        constexpr int L = decltype (lanes)::value;
        const MirroredPair<L> x (re, im, k, m);
        // Fe = half sum, Fo = half difference * conj (w^k); Z[k] = Fe + i Fo, Z[M-k] = conj (Fe - i Fo)
        const auto c = load<L> (wc + k), s = load<L> (ws + k);
        const auto fr = x.difR * c + x.difI * s, fi = x.difI * c - x.difR * s;
        x.store (zr, zi, x.sumR - fi, x.sumI + fr, x.sumR + fi, fr - x.sumI);
    });
    zr[0] = 0.5f * (re[0] + re[m]);
    zi[0] = 0.5f * (re[0] - re[m]);
    if (m >= 2)
    {
        zr[m / 2] = re[m / 2];
        zi[m / 2] = -im[m / 2];
    }

    // forward transform of (zi, zr): its result, read as (imaginary, real), is the inverse transform of z
    float* const swappedWork[2] = { work + m + workGap, work };
    float* const swappedOutput[2] = { output + m, output };
    complexForward<W> (t, SplitIn { zi, zr }, swappedWork, swappedOutput, sink);
}

template <int W>
void forwardReal (const Layout& t, const float* input, float* re, float* im, float* work) noexcept
{
    forwardFrom<W> (t, InterleavedIn { input }, re, im, work);
}

template <int W>
void forwardWindowed (const Layout& t, const float* ring, int start, const float* window, float* re, float* im,
                      float* work) noexcept
{
    forwardFrom<W> (t, WindowedRingIn { ring, window, start, 2 * t.half - 1 }, re, im, work);
}

template <int W>
void inverseReal (const Layout& t, const float* re, const float* im, float* output, float* work) noexcept
{
    inverseTo<W> (t, re, im, SwappedScaledOut { output, 1.0f / (float) t.half }, output, work);
}

template <int W>
void inverseAdding (const Layout& t, const float* re, const float* im, const float* window, float gain, float* ring,
                    int start, float* scratch, float* work) noexcept
{
    // the ring holds 2N samples
    const OverlapAddOut sink { ring, window, 1.0f / (float) t.half, gain, start, 4 * t.half - 1 };
    inverseTo<W> (t, re, im, sink, scratch, work);
}

} // namespace
} // namespace reso::fft

#undef RESO_FFT_INLINE
