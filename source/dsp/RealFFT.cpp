/*
 * Computes the forward and inverse real FFT in the header's packed spectrum layout. A Plan is
 * built once per length and holds every twiddle table plus an N-float scratch. Lengths under 32
 * instead keep one cosine/sine table for an O(N^2) direct sum. The fast path reads the N real
 * samples as N/2 complex pairs and runs a first radix-4 pass, zero or more middle radix-4 passes,
 * and a last radix-4 or radix-2 pass, alternating between the caller's output array and the
 * scratch, then splits the complex result into the real spectrum. The inverse runs the same
 * forward passes on a spectrum whose real and imaginary parts are swapped, and swaps them back in
 * its final store.
 */
#include "RealFFT.h"

#include "Float4.h"

#include <cmath>

namespace rfft
{
namespace detail
{
    namespace
    {
        constexpr double twoPi = 6.283185307179586476925286766559;
        // Lengths below this take the direct sum; at 32 the first pass has N/8 = 4 columns,
        // exactly one four-lane vector.
        constexpr int shortestFastLength = 32;

        // Finds the largest power of two not above length by doubling while the doubled value
        // still fits: 1000 gives 512, 1024 gives 1024, and 1 gives 1.
        int powerOfTwoAtMost (int length)
        {
            int n = 1;
            while (n <= length / 2)
                n *= 2;
            return n;
        }

    } // namespace

    // Returns the first bit count whose power reaches the argument, so 256 gives 8; exact only for
    // powers of two.
    constexpr int log2Of (int powerOfTwo)
    {
        int bits = 0;
        while ((1 << bits) < powerOfTwo)
            ++bits;
        return bits;
    }

    /** Radix-4 passes over the N/2-point complex FFT, plus a radix-2 pass when log2(N/2) is odd. */
    constexpr int passCount (int length) { return log2Of (length / 2) / 2 + log2Of (length / 2) % 2; }
    // Worked counts: N = 512 has log2(256) = 8, giving four radix-4 passes; N = 1024 has log2(512)
    // = 9, giving four radix-4 passes plus one radix-2 pass, five in all.
    constexpr bool endsWithRadix2 (int length) { return log2Of (length / 2) % 2 != 0; }

    // length is clamped to at least 1 and rounded down to a power of two; half can use it because
    // length is declared before half in Plan.
    Plan::Plan (int requestedLength)
        : length (powerOfTwoAtMost (requestedLength < 1 ? 1 : requestedLength)),
          half (length / 2)
    {
        // Short lengths build only the direct tables; pass counts stay 0 and the FFT tables and
        // scratch stay empty, since only the direct sums read this plan.
        if (length < shortestFastLength)
        {
            // Entry j holds cos and sin of 2 pi j / N; the direct sums index it with (k * j) mod
            // N.
            directCos.resize ((size_t) length);
            directSin.resize ((size_t) length);
            for (int j = 0; j < length; ++j)
            {
                directCos[(size_t) j] = (float) std::cos (twoPi * j / length);
                directSin[(size_t) j] = (float) std::sin (twoPi * j / length);
            }
            return;
        }

        lastPassIsRadix2 = endsWithRadix2 (length);
        numPasses = passCount (length);

        // First pass: butterfly span N/2, columns p < N/8, read as vectors over p.
        const int firstColumns = half / 4;
        // For j = 1..3 there is a run of N/8 cosines of w^(jp), then a run of N/8 sines, with w =
        // e^(-2 pi i / (N/2)); contiguous runs let firstPass load columns p..p+width-1 as one
        // vector.
        firstPassTwiddles.resize ((size_t) (6 * firstColumns));
        for (int p = 0; p < firstColumns; ++p)
            for (int j = 1; j <= 3; ++j)
            {
                // The negative angle gives forward twiddles; the inverse reuses them because it
                // runs the forward passes on swapped data.
                const double angle = -twoPi * j * p / half;
                firstPassTwiddles[(size_t) ((2 * j - 2) * firstColumns + p)] = (float) std::cos (angle);
                firstPassTwiddles[(size_t) ((2 * j - 1) * firstColumns + p)] = (float) std::sin (angle);
            }

        // Middle passes: one twiddle set per column, broadcast over the inner run.
        for (int pass = 1; pass < numPasses - 1; ++pass)
        {
            // span = (N/2) / 4^pass; for N = 512 the middle passes are pass 1 (span 64, 16
            // columns) and pass 2 (span 16, 4 columns).
            const int span = half >> (2 * pass);
            for (int p = 0; p < span / 4; ++p)
                for (int j = 1; j <= 3; ++j)
                {
                    // Each column pushes 24 floats: for j = 1, 2, 3, four cosine copies then four
                    // sine copies. middlePass reads them at offsets 0, 4, ..., 20 from 24 * p, and
                    // middlePasses advances 24 * columns per pass, so this order must not change.
                    const double angle = -twoPi * j * p / span;
                    for (int lane = 0; lane < 4; ++lane)
                        middlePassTwiddles.push_back ((float) std::cos (angle));
                    for (int lane = 0; lane < 4; ++lane)
                        middlePassTwiddles.push_back ((float) std::sin (angle));
                }
        }

        // Covers bins 0..N/2-1; bin 0 is stored, but both split functions handle it separately.
        splitCos.resize ((size_t) half);
        splitSin.resize ((size_t) half);
        for (int k = 0; k < half; ++k)
        {
            splitCos[(size_t) k] = (float) std::cos (twoPi * k / length);
            splitSin[(size_t) k] = (float) std::sin (twoPi * k / length);
        }

        // Holds N/2 real parts then N/2 imaginary parts when viewed through asSplit; allocating it
        // here is what lets forward and inverse allocate nothing.
        scratch.assign ((size_t) length, 0.0f);
    }

    namespace
    {
        using simd::Complex;

        // A split complex buffer: N/2 real parts followed by N/2 imaginary parts.
        struct Split
        {
            // re and im are indexed over the same range 0..N/2-1; asSplit places im N/2 floats
            // after re in one buffer.
            float* re;
            float* im;
        };

        template <typename V>
        POLYVOXETER_VECTOR_INLINE Complex<V> loadComplex (const float* re, const float* im, int index)
        {
            return { V::load (re + index), V::load (im + index) };
        }

        template <typename V>
        POLYVOXETER_VECTOR_INLINE void storeComplex (Split dst, int index, Complex<V> value)
        {
            simd::store (dst.re + index, value.re);
            simd::store (dst.im + index, value.im);
        }

        /** A middle-pass twiddle, stored four times over: four lanes load it,
            wider vectors broadcast it. */
        template <typename V>
        POLYVOXETER_VECTOR_INLINE V loadTwiddle (const float* fourCopies)
        {
            // Four lanes take the four copies as they are. Eight-lane middlePass only runs at
            // strides of 16 or more, where one column's twiddle covers the whole vector, so
            // broadcasting the first copy is enough.
            if constexpr (V::width == 4)
                return V::load (fourCopies);
            else
                return V::broadcast (*fourCopies);
        }

        /** Radix-4 DFT of the lanes of (a, b, c, d), before the twiddles. */
        template <typename V>
        POLYVOXETER_VECTOR_INLINE void butterfly (Complex<V> a, Complex<V> b, Complex<V> c, Complex<V> d, Complex<V> (&y)[4])
        {
            // Worked case: a = 1 with b = c = d = 0 gives y = (1, 1, 1, 1); b = 1 alone gives (1,
            // -i, -1, +i), the forward-sign four-point DFT.
            const Complex<V> aPlusC = a + c, aMinusC = a - c, bPlusD = b + d, bMinusD = b - d;
            y[0] = aPlusC + bPlusD;
            y[2] = aPlusC - bPlusD;
            // -i (b - d) and +i (b - d)
            y[1] = { aMinusC.re + bMinusD.im, aMinusC.im - bMinusD.re };
            y[3] = { aMinusC.re - bMinusD.im, aMinusC.im + bMinusD.re };
        }

        /** Span N/2, stride 1: vectors run over butterfly columns p, and a
            transpose puts the four outputs of each column next to each other.
            The forward transform reads the real samples as complex pairs. */
        template <typename V, bool interleavedInput>
        POLYVOXETER_VECTOR_INLINE void firstPass (int columns, const float* twiddles, const float* interleaved, Split src, Split dst)
        {
            // columns is N/8 and must be a multiple of V::width, hence N >= 32 for four lanes and
            // N >= 64 for eight. Element p + j * columns is input j of column p: span N/2 cut into
            // quarters.
            for (int p = 0; p < columns; p += V::width)
            {
                Complex<V> x[4];
                for (int j = 0; j < 4; ++j)
                {
                    if constexpr (interleavedInput)
                        simd::loadDeinterleaved (interleaved + 2 * (p + j * columns), x[j].re, x[j].im);
                    else
                        x[j] = loadComplex<V> (src.re, src.im, p + j * columns);
                }

                Complex<V> y[4];
                butterfly (x[0], x[1], x[2], x[3], y);
                // Output j of column p is multiplied by w^(jp); output 0 needs no twiddle.
                for (int j = 1; j < 4; ++j)
                    y[j] = y[j] * loadComplex<V> (twiddles + (2 * j - 2) * columns, twiddles + (2 * j - 1) * columns, p);

                // Each lane l's four outputs land at 4 * (p + l) + 0..3, the stride-1 Stockham
                // output order that the next pass reads directly.
                simd::storeTransposed (dst.re + 4 * p, y[0].re, y[1].re, y[2].re, y[3].re);
                simd::storeTransposed (dst.im + 4 * p, y[0].im, y[1].im, y[2].im, y[3].im);
            }
        }

        /** Span 4 * columns, stride >= V::width: vectors run along the stride. */
        template <typename V>
        POLYVOXETER_VECTOR_INLINE void middlePass (int columns, int stride, const float* twiddles, Split src, Split dst)
        {
            for (int p = 0; p < columns; ++p)
            {
                // Column p's 24 twiddle floats start at 24 * p, matching the constructor's push
                // order.
                const float* t = twiddles + 24 * p;
                const Complex<V> w[3] = { { loadTwiddle<V> (t), loadTwiddle<V> (t + 4) },
                                          { loadTwiddle<V> (t + 8), loadTwiddle<V> (t + 12) },
                                          { loadTwiddle<V> (t + 16), loadTwiddle<V> (t + 20) } };
                // Column p reads stride-long runs at stride * p plus 0, 1, 2 and 3 quarters of
                // stride * columns elements. Its outputs go to consecutive stride-long runs from 4
                // * stride * p, which keeps the finished FFT in natural order for the split.
                const float* inRe = src.re + stride * p;
                const float* inIm = src.im + stride * p;
                const int quarter = stride * columns;
                const int out = stride * 4 * p;

                // Strides here are powers of four of at least 4, and at least 16 for eight lanes,
                // so q advances in whole vectors.
                for (int q = 0; q < stride; q += V::width)
                {
                    Complex<V> y[4];
                    butterfly (loadComplex<V> (inRe, inIm, q),
                               loadComplex<V> (inRe, inIm, q + quarter),
                               loadComplex<V> (inRe, inIm, q + 2 * quarter),
                               loadComplex<V> (inRe, inIm, q + 3 * quarter),
                               y);
                    storeComplex (dst, out + q, y[0]);
                    for (int j = 1; j < 4; ++j)
                        storeComplex (dst, out + j * stride + q, y[j] * w[j - 1]);
                }
            }
        }

#if POLYVOXETER_FLOAT8_AVX2
        /** middlePass with stride 4 on eight lanes: two columns at a time,
            each half of a vector its own column with its own twiddles. */
        POLYVOXETER_VECTOR_INLINE void middlePassStride4 (int columns, const float* twiddles, Split src, Split dst)
        {
            using simd::Float8;
            // Stride 4 fills only half an eight-lane vector, so lanes 0-3 serve column p and lanes
            // 4-7 serve column p + 1. columns is N/32 here, even for any power-of-two N of at
            // least 64.
            const int quarter = 4 * columns;
            for (int p = 0; p < columns; p += 2)
            {
                const float* t = twiddles + 24 * p; // column p + 1 follows 24 floats on
                // Each twiddle vector takes column p's four copies in its low half and column p +
                // 1's copies, 24 floats on, in its high half.
                const Complex<Float8> w[3] = { { simd::loadHalves (t, t + 24), simd::loadHalves (t + 4, t + 28) },
                                               { simd::loadHalves (t + 8, t + 32), simd::loadHalves (t + 12, t + 36) },
                                               { simd::loadHalves (t + 16, t + 40), simd::loadHalves (t + 20, t + 44) } };
                const int in = 4 * p;
                Complex<Float8> y[4];
                butterfly (loadComplex<Float8> (src.re, src.im, in),
                           loadComplex<Float8> (src.re, src.im, in + quarter),
                           loadComplex<Float8> (src.re, src.im, in + 2 * quarter),
                           loadComplex<Float8> (src.re, src.im, in + 3 * quarter),
                           y);
                const int out = 16 * p; // column p + 1 writes 16 on
                for (int j = 0; j < 4; ++j)
                {
                    const Complex<Float8> value = j == 0 ? y[0] : y[j] * w[j - 1];
                    // The low half goes to column p's output run j at out + 4j, the high half to
                    // column p + 1's run 16 further on.
                    simd::storeHalves (dst.re + out + 4 * j, dst.re + out + 16 + 4 * j, value.re);
                    simd::storeHalves (dst.im + out + 4 * j, dst.im + out + 16 + 4 * j, value.im);
                }
            }
        }
#endif

        /** The inverse transform runs the forward passes on (imaginary, real)
            and writes the result as interleaved real samples, undoing the swap. */
        template <typename V>
        POLYVOXETER_VECTOR_INLINE void storeSwappedInterleaved (float* samples, int index, Complex<V> value)
        {
            // Even samples get im and odd samples get re, because the swapped passes carry the
            // real result in im.
            simd::storeInterleaved (samples + 2 * index, value.im, value.re);
        }

        /** Span 4, stride N/8, no twiddles. */
        template <typename V, bool interleavedOutput>
        POLYVOXETER_VECTOR_INLINE void lastRadix4Pass (int stride, Split src, Split dst, float* samples)
        {
            // Span 4 leaves a single column p = 0, whose twiddles are all 1. stride is N/8, and
            // the output is the finished N/2-point FFT.
            for (int q = 0; q < stride; q += V::width)
            {
                Complex<V> y[4];
                butterfly (loadComplex<V> (src.re, src.im, q),
                           loadComplex<V> (src.re, src.im, q + stride),
                           loadComplex<V> (src.re, src.im, q + 2 * stride),
                           loadComplex<V> (src.re, src.im, q + 3 * stride),
                           y);
                for (int j = 0; j < 4; ++j)
                {
                    if constexpr (interleavedOutput)
                        storeSwappedInterleaved (samples, q + j * stride, y[j]);
                    else
                        storeComplex (dst, q + j * stride, y[j]);
                }
            }
        }

        /** Span 2, stride N/4, no twiddles. */
        template <typename V, bool interleavedOutput>
        POLYVOXETER_VECTOR_INLINE void lastRadix2Pass (int stride, Split src, Split dst, float* samples)
        {
            // Span 2 with stride N/4: a plain a + b, a - b butterfly, also with twiddle 1.
            for (int q = 0; q < stride; q += V::width)
            {
                const Complex<V> a = loadComplex<V> (src.re, src.im, q);
                const Complex<V> b = loadComplex<V> (src.re, src.im, q + stride);
                if constexpr (interleavedOutput)
                {
                    storeSwappedInterleaved (samples, q, a + b);
                    storeSwappedInterleaved (samples, q + stride, a - b);
                }
                else
                {
                    storeComplex (dst, q, a + b);
                    storeComplex (dst, q + stride, a - b);
                }
            }
        }

        // buffer must hold 2 * half floats.
        inline Split asSplit (float* buffer, int half) { return { buffer, buffer + half }; }

        /** Z = FFT of the pairs (x[2n], x[2n+1]) -> real spectrum:
            f[k] = (P + c Q - s D) / 2, f[N/2 + k] = (c D + s Q - R) / 2 with
            P, D = Re Z[k] +- Re Z[N/2-k], Q, R = Im Z[k] +- Im Z[N/2-k]. */
        template <typename V>
        POLYVOXETER_VECTOR_INLINE void splitForward (const Plan& plan, Split z, float* spectrum)
        {
            constexpr int w = V::width;
            const int half = plan.half;
            const float* cs = plan.splitCos.data();
            const float* sn = plan.splitSin.data();
            float* re = spectrum;
            float* negIm = spectrum + half;

            // Bins 0 and N/2 depend on Z[0] alone. Re Z[0] is the sum of even samples and Im Z[0]
            // the sum of odd ones, so X[0] is their sum and X[N/2] their difference.
            re[0] = z.re[0] + z.im[0];
            re[half] = z.re[0] - z.im[0];

            const V oneHalf = V::broadcast (0.5f);
            int k = 1;
            // The vector loop needs k..k+w-1 and the mirrors down to half-k-w+1 inside 1..half-1,
            // hence k + w <= half. For N = 32 with four lanes it covers k = 1, 5, 9, and the
            // scalar tail does 13, 14, 15.
            for (; k + w <= half; k += w)
            {
                const V zr = V::load (z.re + k), zi = V::load (z.im + k);
                // Loading the w values that end at half - k and reversing them gives lane i the
                // mirror Z[N/2 - k - i] of its Z[k + i].
                const V mr = simd::reverse (V::load (z.re + half - k - (w - 1)));
                const V mi = simd::reverse (V::load (z.im + half - k - (w - 1)));
                const V c = V::load (cs + k), s = V::load (sn + k);
                const V p = zr + mr, d = zr - mr, q = zi + mi, r = zi - mi;
                simd::store (re + k, oneHalf * (p + c * q - s * d));
                simd::store (negIm + k, oneHalf * (c * d + s * q - r));
            }
            for (; k < half; ++k)
            {
                const float zr = z.re[k], zi = z.im[k], mr = z.re[half - k], mi = z.im[half - k];
                const float c = cs[k], s = sn[k];
                const float p = zr + mr, d = zr - mr, q = zi + mi, r = zi - mi;
                re[k] = 0.5f * (p + c * q - s * d);
                negIm[k] = 0.5f * (c * d + s * q - r);
            }
        }

        /** Real spectrum -> 2 Z, written as (Im, Re) for the swapped passes:
            Re 2Z[k] = (f[k] + f[N/2-k]) - s (f[k] - f[N/2-k]) + c (g[k] + g[N/2-k]),
            Im 2Z[k] = (g[N/2-k] - g[k]) + c (f[k] - f[N/2-k]) + s (g[k] + g[N/2-k]),
            with g[k] = f[N/2 + k]. The factor 2 makes the inverse come out as N x. */
        template <typename V>
        POLYVOXETER_VECTOR_INLINE void splitInverse (const Plan& plan, const float* spectrum, Split swapped)
        {
            constexpr int w = V::width;
            const int half = plan.half;
            const float* cs = plan.splitCos.data();
            const float* sn = plan.splitSin.data();
            const float* re = spectrum;
            const float* negIm = spectrum + half;

            // 2 Z[0] = (X[0] + X[N/2]) + i (X[0] - X[N/2]); the real part goes to im and the
            // imaginary part to re.
            swapped.im[0] = re[0] + re[half];
            swapped.re[0] = re[0] - re[half];

            int k = 1;
            // Same loop bounds and mirror loads as splitForward.
            for (; k + w <= half; k += w)
            {
                const V f = V::load (re + k), g = V::load (negIm + k);
                const V fm = simd::reverse (V::load (re + half - k - (w - 1)));
                const V gm = simd::reverse (V::load (negIm + half - k - (w - 1)));
                const V c = V::load (cs + k), s = V::load (sn + k);
                const V fd = f - fm, gs = g + gm;
                simd::store (swapped.im + k, (f + fm) - s * fd + c * gs);
                simd::store (swapped.re + k, (gm - g) + c * fd + s * gs);
            }
            for (; k < half; ++k)
            {
                const float f = re[k], g = negIm[k], fm = re[half - k], gm = negIm[half - k];
                const float c = cs[k], s = sn[k];
                const float fd = f - fm, gs = g + gm;
                swapped.im[k] = (f + fm) - s * fd + c * gs;
                swapped.re[k] = (gm - g) + c * fd + s * gs;
            }
        }

        // Direct O(N^2) sum for N < 32; N = 1 copies the single sample, which is its whole
        // spectrum.
        void directForward (const Plan& plan, float* spectrum, const float* samples)
        {
            const int n = plan.length, half = plan.half;
            if (n == 1)
            {
                spectrum[0] = samples[0];
                return;
            }
            for (int k = 0; k <= half; ++k)
            {
                float re = 0.0f, negIm = 0.0f;
                for (int j = 0; j < n; ++j)
                {
                    // N is a power of two, so masking with N - 1 reduces k * j mod N and keeps the
                    // index inside the table: N = 16, k = 7, j = 5 gives 35 & 15 = 3.
                    const int phase = (k * j) & (n - 1);
                    re += samples[j] * plan.directCos[(size_t) phase];
                    // directSin holds sin with a positive angle, so this sum is -Im X[k], the
                    // stored form.
                    negIm += samples[j] * plan.directSin[(size_t) phase];
                }
                spectrum[k] = re;
                // Bins 0 and N/2 have no stored imaginary part; for N = 2 only spectrum[0] and
                // spectrum[1] are written.
                if (k > 0 && k < half)
                    spectrum[half + k] = negIm;
            }
        }

        void directInverse (const Plan& plan, const float* spectrum, float* samples)
        {
            const int n = plan.length, half = plan.half;
            if (n == 1)
            {
                samples[0] = spectrum[0];
                return;
            }
            for (int j = 0; j < n; ++j)
            {
                // Bins 0 and N/2 count once, with bin N/2 as (-1)^j X[N/2]. Bins 1..N/2-1 count
                // twice to stand for their conjugate mirrors, so the result is N x[j], undivided.
                float sum = spectrum[0] + ((j & 1) != 0 ? -spectrum[half] : spectrum[half]);
                for (int k = 1; k < half; ++k)
                {
                    const int phase = (k * j) & (n - 1);
                    sum += 2.0f * (spectrum[k] * plan.directCos[(size_t) phase] + spectrum[half + k] * plan.directSin[(size_t) phase]);
                }
                samples[j] = sum;
            }
        }

        /** The middle passes, on V where the stride holds whole vectors; the
            stride-4 pass of eight lanes pairs up columns. */
        template <typename V, typename BufferOfPass>
        POLYVOXETER_VECTOR_INLINE void middlePasses (int half, int numPasses, const float* twiddles, BufferOfPass bufferOfPass)
        {
            // Pass p has stride 4^p and (N/2) / 4^(p+1) columns, so stride * 4 * columns is N/2 in
            // every pass. twiddles advances through middlePassTwiddles in the constructor's pass
            // order.
            for (int pass = 1; pass < numPasses - 1; ++pass)
            {
                const int columns = half >> (2 * pass + 2);
                const int stride = 1 << (2 * pass);
                bool paired = false;
#if POLYVOXETER_FLOAT8_AVX2
                if constexpr (V::width == 8)
                {
                    // Middle strides are 4, 16, 64, ..., so 4 is the only one narrower than eight
                    // lanes.
                    paired = stride == 4;
                    if (paired)
                        middlePassStride4 (columns, twiddles, bufferOfPass (pass - 1), bufferOfPass (pass));
                }
#endif
                if (! paired)
                    middlePass<V> (columns, stride, twiddles, bufferOfPass (pass - 1), bufferOfPass (pass));
                twiddles += 24 * columns;
            }
        }

        /** fixedLength > 0 replaces the plan's length by a compile-time constant.
            Wider vectors need N >= 8 * V::width (the caller checks). */
        template <typename V, int fixedLength>
        POLYVOXETER_VECTOR_INLINE void forwardTransform (Plan& plan, float* spectrum, const float* samples)
        {
            // With fixedLength > 0 these values are constant expressions, so loop bounds and the
            // buffer choice can be folded at compile time.
            const int length = fixedLength > 0 ? fixedLength : plan.length;
            const int half = length / 2;
            const int numPasses = fixedLength > 0 ? passCount (fixedLength) : plan.numPasses;
            const bool lastPassIsRadix2 = fixedLength > 0 ? endsWithRadix2 (fixedLength) : plan.lastPassIsRadix2;
            // Passes ping-pong between the spectrum array and the scratch so
            // that the last one lands in the scratch, which the split then reads.
            auto bufferOfPass = [&] (int pass) {
                // For numPasses = 4 (N = 512), passes 0..3 write spectrum, scratch, spectrum,
                // scratch. The spectrum array serves as work space until splitForward overwrites
                // it.
                return asSplit (((numPasses - 1 - pass) % 2 == 0) ? plan.scratch.data() : spectrum, half);
            };

            firstPass<V, true> (half / 4, plan.firstPassTwiddles.data(), samples, {}, bufferOfPass (0));
            middlePasses<V> (half, numPasses, plan.middlePassTwiddles.data(), bufferOfPass);

            const Split last = bufferOfPass (numPasses - 1);
            // The last pass reads pass numPasses - 2's buffer; for numPasses = 2 (N = 32) that is
            // the first pass's output, and no middle pass runs.
            if (lastPassIsRadix2)
                lastRadix2Pass<V, false> (half / 2, bufferOfPass (numPasses - 2), last, nullptr);
            else
                lastRadix4Pass<V, false> (half / 4, bufferOfPass (numPasses - 2), last, nullptr);

            // last is always the scratch under the parity rule; splitForward reads it and writes
            // spectrum, which must therefore lie outside the scratch.
            splitForward<V> (plan, last, spectrum);
        }

        template <typename V, int fixedLength>
        POLYVOXETER_VECTOR_INLINE void inverseTransform (Plan& plan, const float* spectrum, float* samples)
        {
            const int length = fixedLength > 0 ? fixedLength : plan.length;
            const int half = length / 2;
            const int numPasses = fixedLength > 0 ? passCount (fixedLength) : plan.numPasses;
            const bool lastPassIsRadix2 = fixedLength > 0 ? endsWithRadix2 (fixedLength) : plan.lastPassIsRadix2;
            // Buffer -1 holds the split spectrum; the last pass reads the scratch
            // and writes the samples, so the buffers before it alternate back
            // from there.
            auto bufferOfPass = [&] (int pass) {
                // Pass numPasses - 2 always maps to the scratch, which the last pass reads. For N
                // = 32, buffer -1 is the samples array and pass 0 is the scratch, so samples also
                // serves as work space.
                return asSplit (((numPasses - 2 - pass) % 2 == 0) ? plan.scratch.data() : samples, half);
            };

            // splitInverse only reads spectrum and fills both halves of buffer -1 before the first
            // pass reads it.
            splitInverse<V> (plan, spectrum, bufferOfPass (-1));
            // Reads split complex data instead of interleaved samples; the twiddles are the
            // forward ones because the data is swapped.
            firstPass<V, false> (half / 4, plan.firstPassTwiddles.data(), nullptr, bufferOfPass (-1), bufferOfPass (0));
            middlePasses<V> (half, numPasses, plan.middlePassTwiddles.data(), bufferOfPass);

            if (lastPassIsRadix2)
                lastRadix2Pass<V, true> (half / 2, bufferOfPass (numPasses - 2), {}, samples);
            else
                lastRadix4Pass<V, true> (half / 4, bufferOfPass (numPasses - 2), {}, samples);
        }

        // Entry points per instruction set. AVX2 needs N >= 64: the first pass
        // takes eight columns at a time.
        constexpr int shortestAvx2Length = 64;

        template <int fixedLength>
        void forwardSse2 (Plan& plan, float* spectrum, const float* samples)
        {
            // Works for every fast length, since N/8 >= 4 whenever N >= 32.
            forwardTransform<simd::Float4, fixedLength> (plan, spectrum, samples);
        }

        template <int fixedLength>
        void inverseSse2 (Plan& plan, const float* spectrum, float* samples)
        {
            inverseTransform<simd::Float4, fixedLength> (plan, spectrum, samples);
        }

#if POLYVOXETER_FLOAT8_AVX2
        template <int fixedLength>
        POLYVOXETER_AVX2 void forwardAvx2 (Plan& plan, float* spectrum, const float* samples)
        {
            // Reached only when simd::useAvx2() returns true and the length is at least 64.
            forwardTransform<simd::Float8, fixedLength> (plan, spectrum, samples);
        }

        template <int fixedLength>
        POLYVOXETER_AVX2 void inverseAvx2 (Plan& plan, const float* spectrum, float* samples)
        {
            inverseTransform<simd::Float8, fixedLength> (plan, spectrum, samples);
        }
#endif

        /** fixedLength > 0: the length is that compile-time constant. */
        template <int fixedLength>
        void forward (Plan& plan, float* spectrum, const float* samples)
        {
            // For fixed sizes this test compiles out; the header's static_assert keeps them at 32
            // or more.
            if (fixedLength == 0 && plan.length < shortestFastLength)
                return directForward (plan, spectrum, samples);
#if POLYVOXETER_FLOAT8_AVX2
            // A fixed size decides the length test at compile time; only the processor check stays
            // at run time.
            if (simd::useAvx2() && (fixedLength > 0 ? fixedLength : plan.length) >= shortestAvx2Length)
                return forwardAvx2<fixedLength> (plan, spectrum, samples);
#endif
            forwardSse2<fixedLength> (plan, spectrum, samples);
        }

        template <int fixedLength>
        void inverse (Plan& plan, const float* spectrum, float* samples)
        {
            if (fixedLength == 0 && plan.length < shortestFastLength)
                return directInverse (plan, spectrum, samples);
#if POLYVOXETER_FLOAT8_AVX2
            if (simd::useAvx2() && (fixedLength > 0 ? fixedLength : plan.length) >= shortestAvx2Length)
                return inverseAvx2<fixedLength> (plan, spectrum, samples);
#endif
            inverseSse2<fixedLength> (plan, spectrum, samples);
        }
    } // namespace
} // namespace detail

// Builds every table here; forward and inverse then only read the plan and write its scratch.
RealFFT::RealFFT (int length) : plan (length) {}

// Each call writes the plan's shared scratch, so one RealFFT must not run two transforms at the
// same time.
void RealFFT::forward (float* spectrum, const float* samples) { detail::forward<0> (plan, spectrum, samples); }
void RealFFT::inverse (const float* spectrum, float* samples) { detail::inverse<0> (plan, spectrum, samples); }

template <int Size>
void FixedSizeFFT<Size>::forward (float* spectrum, const float* samples)
{
    // Size is passed as fixedLength so pass count, strides and loop bounds become compile-time
    // constants.
    detail::forward<Size> (plan, spectrum, samples);
}

template <int Size>
void FixedSizeFFT<Size>::inverse (const float* spectrum, float* samples)
{
    detail::inverse<Size> (plan, spectrum, samples);
}

// The member functions are defined only in this file, so these three explicit instantiations are
// the sizes it provides; the header's extern declarations keep other files from instantiating
// them.
template class FixedSizeFFT<512>;
template class FixedSizeFFT<1024>;
template class FixedSizeFFT<2048>;

} // namespace rfft
