#pragma once

// The arithmetic of RealFft, written once over a vector of W floats (GCC/clang vector extensions) and compiled
// once per instruction set: FftKernels.cpp for the baseline build, FftKernelsAvx2.cpp with AVX2 enabled. Both
// do the same operations in the same order (no fused multiply-add), so every machine computes the same bits.
// Only the two kernel files include this header; everything in it has internal linkage and it calls nothing
// from the standard library, so no function compiled for AVX2 can stand in for a baseline one at link time.

#include "FftTables.h"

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
inline Vec<W> load (const float* p) noexcept
{
    Vec<W> v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <int W>
inline void store (float* p, Vec<W> v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

template <int W>
inline Vec<W> reversed (Vec<W> v) noexcept
{
    if constexpr (W == 1)
        return v;
    else if constexpr (W == 4)
        return __builtin_shufflevector (v, v, 3, 2, 1, 0);
    else
        return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

// Even and odd samples of 2W consecutive floats.
template <int W>
inline void deinterleave (const float* p, Vec<W>& even, Vec<W>& odd) noexcept
{
    if constexpr (W == 1)
    {
        even = p[0];
        odd = p[1];
    }
    else
    {
        const auto a = load<W> (p), b = load<W> (p + W);
        if constexpr (W == 4)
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
}

// Stores re[0], im[0], re[1], im[1], ... to 2W consecutive floats.
template <int W>
inline void interleave (float* p, Vec<W> re, Vec<W> im) noexcept
{
    if constexpr (W == 1)
    {
        p[0] = re;
        p[1] = im;
    }
    else if constexpr (W == 4)
    {
        store<4> (p, __builtin_shufflevector (re, im, 0, 4, 1, 5));
        store<4> (p + 4, __builtin_shufflevector (re, im, 2, 6, 3, 7));
    }
    else
    {
        store<8> (p, __builtin_shufflevector (re, im, 0, 8, 1, 9, 2, 10, 3, 11));
        store<8> (p + 8, __builtin_shufflevector (re, im, 4, 12, 5, 13, 6, 14, 7, 15));
    }
}

// One radix-4 butterfly on four complex values; results in natural order, the last three not yet twiddled.
template <typename V>
struct Butterfly4
{
    V r0, i0, r1, i1, r2, i2, r3, i3;

    Butterfly4 (V ar, V ai, V br, V bi, V cr, V ci, V dr, V di) noexcept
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
inline void twiddle (V& r, V& i, S wr, S wi) noexcept
{
    const V t = r * wr - i * wi;
    i = r * wi + i * wr;
    r = t;
}

// A radix-4 step of the self-sorting (Stockham) transform, for strides s of at least W:
//   y[q + s (4p + r)] = w^(r p) * sum over m of x[q + s (p + m n/4)] (-i)^(r m),  w = exp (-2 pi i / n)
// p counts the n/4 butterflies, q the s interleaved sub-transforms (the vector direction).
template <int W>
void radix4Strided (const float* xr, const float* xi, float* yr, float* yi, int n, int s, const StageTwiddles& tw) noexcept
{
    const int quarter = n / 4;
    const int step = s * quarter;
    for (int p = 0; p < quarter; ++p)
    {
        const float w1r = tw.w1r[p], w1i = tw.w1i[p], w2r = tw.w2r[p], w2i = tw.w2i[p], w3r = tw.w3r[p], w3i = tw.w3i[p];
        const float* ar = xr + s * p;
        const float* ai = xi + s * p;
        float* outR = yr + 4 * s * p;
        float* outI = yi + 4 * s * p;
        for (int q = 0; q < s; q += W)
        {
            Butterfly4<Vec<W>> b (load<W> (ar + q), load<W> (ai + q), load<W> (ar + q + step), load<W> (ai + q + step),
                                  load<W> (ar + q + 2 * step), load<W> (ai + q + 2 * step), load<W> (ar + q + 3 * step),
                                  load<W> (ai + q + 3 * step));
            if (p != 0)
            {
                twiddle (b.r1, b.i1, w1r, w1i);
                twiddle (b.r2, b.i2, w2r, w2i);
                twiddle (b.r3, b.i3, w3r, w3i);
            }
            store<W> (outR + q, b.r0);
            store<W> (outI + q, b.i0);
            store<W> (outR + q + s, b.r1);
            store<W> (outI + q + s, b.i1);
            store<W> (outR + q + 2 * s, b.r2);
            store<W> (outI + q + 2 * s, b.i2);
            store<W> (outR + q + 3 * s, b.r3);
            store<W> (outI + q + 3 * s, b.i3);
        }
    }
}

// The first radix-4 step (stride 1), four butterflies at once: the vector runs over p, and a 4 x 4 transpose
// puts the four results of each butterfly next to each other. Needs n / 4 to be a multiple of 4.
inline void transpose4 (Vec<4>& a, Vec<4>& b, Vec<4>& c, Vec<4>& d) noexcept
{
    const auto ab0 = __builtin_shufflevector (a, b, 0, 4, 1, 5), ab1 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
    const auto cd0 = __builtin_shufflevector (c, d, 0, 4, 1, 5), cd1 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
}

inline void radix4First (const float* xr, const float* xi, float* yr, float* yi, int n, const StageTwiddles& tw) noexcept
{
    const int quarter = n / 4;
    for (int p = 0; p < quarter; p += 4)
    {
        Butterfly4<Vec<4>> b (load<4> (xr + p), load<4> (xi + p), load<4> (xr + p + quarter), load<4> (xi + p + quarter),
                              load<4> (xr + p + 2 * quarter), load<4> (xi + p + 2 * quarter),
                              load<4> (xr + p + 3 * quarter), load<4> (xi + p + 3 * quarter));
        twiddle (b.r1, b.i1, load<4> (tw.w1r + p), load<4> (tw.w1i + p));
        twiddle (b.r2, b.i2, load<4> (tw.w2r + p), load<4> (tw.w2i + p));
        twiddle (b.r3, b.i3, load<4> (tw.w3r + p), load<4> (tw.w3i + p));
        transpose4 (b.r0, b.r1, b.r2, b.r3);
        transpose4 (b.i0, b.i1, b.i2, b.i3);
        float* outR = yr + 4 * p;
        float* outI = yi + 4 * p;
        store<4> (outR, b.r0);
        store<4> (outR + 4, b.r1);
        store<4> (outR + 8, b.r2);
        store<4> (outR + 12, b.r3);
        store<4> (outI, b.i0);
        store<4> (outI + 4, b.i1);
        store<4> (outI + 8, b.i2);
        store<4> (outI + 12, b.i3);
    }
}

// The last step when the length is 2 x a power of 4: radix 2, stride s = M / 2, no twiddles.
template <int W>
void radix2Last (const float* xr, const float* xi, float* yr, float* yi, int s) noexcept
{
    for (int q = 0; q < s; q += W)
    {
        const auto ar = load<W> (xr + q), ai = load<W> (xi + q), br = load<W> (xr + q + s), bi = load<W> (xi + q + s);
        store<W> (yr + q, ar + br);
        store<W> (yi + q, ai + bi);
        store<W> (yr + q + s, ar - br);
        store<W> (yi + q + s, ai - bi);
    }
}

// Radix-4 step at stride s with the widest vector that fits.
template <int W>
void radix4 (const float* xr, const float* xi, float* yr, float* yi, int n, int s, const StageTwiddles& tw) noexcept
{
    if constexpr (W > 4)
        if (s >= W)
            return radix4Strided<W> (xr, xi, yr, yi, n, s, tw);
    if (s >= 4)
        return radix4Strided<4> (xr, xi, yr, yi, n, s, tw);
    if (s == 1 && n >= 16)
        return radix4First (xr, xi, yr, yi, n, tw);
    radix4Strided<1> (xr, xi, yr, yi, n, s, tw);
}

template <int W>
void radix2 (const float* xr, const float* xi, float* yr, float* yi, int s) noexcept
{
    if constexpr (W > 4)
        if (s >= W)
            return radix2Last<W> (xr, xi, yr, yi, s);
    if (s >= 4)
        return radix2Last<4> (xr, xi, yr, yi, s);
    radix2Last<1> (xr, xi, yr, yi, s);
}

// Forward complex transform of length M = tables.half from (ar, ai) into (outR, outI), using (br, bi) as the
// other buffer of the ping-pong. The caller picks the buffers so that the last step lands in (outR, outI):
// the data moves once per step, starting from (ar, ai).
template <int W>
void complexForward (const Layout& t, float* ar, float* ai, float* br, float* bi) noexcept
{
    float* from[2] = { ar, ai };
    float* to[2] = { br, bi };
    int n = t.half, s = 1;
    for (int stage = 0; stage < t.stageCount; ++stage)
    {
        if (n >= 4)
        {
            radix4<W> (from[0], from[1], to[0], to[1], n, s, t.stages[stage]);
            n /= 4;
            s *= 4;
        }
        else
        {
            radix2<W> (from[0], from[1], to[0], to[1], s);
            n /= 2;
            s *= 2;
        }
        for (int part = 0; part < 2; ++part)
        {
            float* const done = to[part];
            to[part] = from[part];
            from[part] = done;
        }
    }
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

// Forward real transform: input N samples; re, im: N/2 + 1 values each; work: workSize (N) floats.
template <int W>
void forwardReal (const Layout& t, const float* input, float* re, float* im, float* work) noexcept
{
    const int m = t.half;
    // the packed samples z[j] = x[2j] + i x[2j+1] go where the step count makes the transform end in re, im
    const bool evenSteps = t.stageCount % 2 == 0;
    float* zr = evenSteps ? re : work;
    float* zi = evenSteps ? im : work + m + workGap;
    float* otherR = evenSteps ? work : re;
    float* otherI = evenSteps ? work + m + workGap : im;

    lanesOver<W> (0, m, [=] (auto lanes, int j) {
        constexpr int L = decltype (lanes)::value;
        Vec<L> even, odd;
        deinterleave<L> (input + 2 * j, even, odd);
        store<L> (zr + j, even);
        store<L> (zi + j, odd);
    });

    complexForward<W> (t, zr, zi, otherR, otherI);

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

// Inverse real transform, scaled so that inverse (forward (x)) == x; work: workSize (N) floats.
template <int W>
void inverseReal (const Layout& t, const float* re, const float* im, float* output, float* work) noexcept
{
    const int m = t.half;
    // Z[k] = Fe + i Fo, Fe = (X[k] + conj X[M-k]) / 2, Fo = (X[k] - conj X[M-k]) conj (w^k) / 2; the
    // inverse complex transform is the forward one with real and imaginary parts swapped on both sides.
    // The last step must read from work: the output is written from there, interleaved and scaled.
    const bool evenSteps = t.stageCount % 2 == 0;
    float* zr = evenSteps ? work : output;
    float* zi = evenSteps ? work + m + workGap : output + m;
    float* otherR = evenSteps ? output : work;
    float* otherI = evenSteps ? output + m : work + m + workGap;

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
    complexForward<W> (t, zi, zr, otherI, otherR);

    const float* resultR = evenSteps ? zr : otherR;
    const float* resultI = evenSteps ? zi : otherI;
    const float scale = 1.0f / (float) m;
    lanesOver<W> (0, m, [=] (auto lanes, int j) {
        constexpr int L = decltype (lanes)::value;
        interleave<L> (output + 2 * j, load<L> (resultR + j) * scale, load<L> (resultI + j) * scale);
    });
}

} // namespace
} // namespace reso::fft
