#include "PhaseAdvance.h"

#include "Float4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

// Every path must give the same bits, so nothing here may be fused into a
// multiply-add behind our back: the build compiles this file with
// floating-point contraction off, and the one fused operation used (in the
// wrap) is exact.

namespace phasevocoder
{
float wrapPhase (float x)
{
    return x >= 0.0f ? std::fmod (x + pi, twoPi) - pi
                     : std::fmod (x - pi, twoPi) + pi;
}

void PhaseStepScratch::allocate (int newMaxHalf)
{
    maxHalf = newMaxHalf;
    // Two zero bins before bin 1 (bins -1 and 0); after the last bin two zero
    // bins plus a vector's reach of the peak comparisons.
    magnitudes = std::make_unique<float[]> ((size_t) maxHalf + 16);
    peaks = std::make_unique<int32_t[]> ((size_t) maxHalf + 1);
}

namespace
{
    using simd::Float1;

    /** atan2 with C semantics for signed zeros. The octant reduction leaves
        |z| <= tan (pi/8), where a degree-9 odd polynomial is good to about
        one ulp (coefficients as in the Cephes atanf). */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE V arcTangent2 (V y, V x)
    {
        const V ax = simd::abs (x), ay = simd::abs (y);
        const V swapped = simd::greaterThan (ay, ax);
        const V num = simd::select (swapped, ax, ay);
        const V den = simd::select (swapped, ay, ax);

        // num / den in [0, 1]; above tan (pi/8) use atan (t) = pi/4 + atan ((t - 1) / (t + 1)).
        const V upper = simd::greaterThan (num, den * V::broadcast (0.41421356f));
        const V z = simd::select (upper, num - den, num)
                    / simd::max (simd::select (upper, num + den, den), V::broadcast (FLT_MIN));
        const V z2 = z * z;
        const V poly = (((V::broadcast (8.05374449538e-2f) * z2 - V::broadcast (1.38776856032e-1f)) * z2
                         + V::broadcast (1.99777106478e-1f)) * z2 - V::broadcast (3.33329491539e-1f)) * z2 * z + z;

        V angle = poly + simd::bitAnd (upper, V::broadcast (0.78539819f));
        angle = simd::select (swapped, V::broadcast (1.5707964f) - angle, angle);
        angle = simd::select (simd::signBitSet (x), V::broadcast (pi) - angle, angle);
        return simd::copySign (angle, y);
    }

    /** sin and cos for |x| up to a few pi: reduction by the nearest multiple
        of pi/2 (pi/2 split in three parts so the reduction is exact), then the
        Cephes sinf / cosf polynomials on [-pi/4, pi/4]. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void sineCosine (V x, V& sine, V& cosine)
    {
        using Int = typename V::Int;
        const V q = simd::roundToIntegral (x * V::broadcast (0.63661977f));
        const Int quadrant = simd::truncateToInt (q);
        const V r = ((x - q * V::broadcast (1.5703125f)) - q * V::broadcast (4.837512969970703125e-4f))
                    - q * V::broadcast (7.54978995489188216e-8f);
        const V z = r * r;

        const V s = ((V::broadcast (-1.9515295891e-4f) * z + V::broadcast (8.3321608736e-3f)) * z
                     - V::broadcast (1.6666654611e-1f)) * z * r + r;
        const V c = (((V::broadcast (2.443315711809948e-5f) * z - V::broadcast (1.388731625493765e-3f)) * z
                      + V::broadcast (4.166664568298827e-2f)) * z - V::broadcast (0.5f)) * z + V::broadcast (1.0f);

        // Odd quadrants (bit 0 of q, moved to the sign) swap sine and cosine;
        // bit 1 of q (of q + 1) flips the sign of the sine (cosine).
        const V oddQuadrant = simd::asFloatBits (simd::shiftLeft<31> (quadrant));
        const V sineSign = simd::asFloatBits (simd::shiftLeft<30> (quadrant & Int::broadcast (2)));
        const V cosineSign = simd::asFloatBits (simd::shiftLeft<30> ((quadrant + Int::broadcast (1)) & Int::broadcast (2)));
        sine = simd::bitXor (simd::selectBySign (oddQuadrant, c, s), sineSign);
        cosine = simd::bitXor (simd::selectBySign (oddQuadrant, s, c), cosineSign);
    }

    //==========================================================================
    // wrapPhase on vectors, exactly. fmod is exact, so it suffices to compute
    // a - q 2pi without rounding for the right integer q: with q = trunc
    // (a / 2pi) (off by one at most) the exact difference lies within
    // (-2pi, 2pi + a little) on a grid of 2^-21, hence is a float; a fused
    // multiply-add delivers it, or, on SSE2, 2pi split into a high part of 8
    // bits and a low part of 12, whose products with q < 4096 and the first
    // difference are exact while a < wrapRange. Larger or non-finite lanes
    // (never met in a shifter) take the library fmod.

    constexpr float wrapRange = 4096.0f;
    constexpr float twoPiHigh = 6.28125f;
    constexpr float twoPiLow = twoPi - twoPiHigh;

    inline simd::Float4 minusTurns (simd::Float4 a, simd::Float4 q)
    {
        return (a - q * simd::Float4::broadcast (twoPiHigh)) - q * simd::Float4::broadcast (twoPiLow);
    }

#if POLYVOXETER_FLOAT8_AVX2
    POLYVOXETER_AVX2 inline simd::Float8 minusTurns (simd::Float8 a, simd::Float8 q)
    {
        return simd::negatedMultiplyAdd (q, simd::Float8::broadcast (twoPi), a);
    }
#endif

    template <typename V>
    POLYVOXETER_VECTOR_INLINE V wrap (V x)
    {
        const V zero = V::broadcast (0.0f), turn = V::broadcast (twoPi);
        const V halfTurn = simd::select (simd::greaterOrEqual (x, zero), V::broadcast (pi), V::broadcast (-pi));
        const V y = x + halfTurn;
        const V a = simd::abs (y);
        if (simd::laneBits (simd::greaterOrEqual (a, V::broadcast (wrapRange))) != 0)
        {
            float lanes[V::width];
            simd::store (lanes, x);
            for (float& lane : lanes)
                lane = wrapPhase (lane);
            return V::load (lanes);
        }

        const V q = simd::toFloat (simd::truncateToInt (a * V::broadcast (1.0f / twoPi)));
        V r = minusTurns (a, q);
        r = r + simd::bitAnd (simd::lessThan (r, zero), turn);
        r = r - simd::bitAnd (simd::greaterOrEqual (r, turn), turn);
        return simd::copySign (r, y) - halfTurn;
    }

    inline Float1 wrap (Float1 x) { return { wrapPhase (x.v) }; }

    //==========================================================================
    // The arithmetic of one bin, shared by every path.

    /** (Re, -Im) -> magnitude and phase. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void toPolar (V re, V negIm, V& magnitude, V& phase)
    {
        const V y = -negIm;
        magnitude = simd::sqrt (re * re + y * y);
        phase = arcTangent2 (y, re);
    }

    /** A peak's synthesis phase: its own advance, scaled by the ratio. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE V peakPhase (V phase, V lastPhase, V phaseSum, V expected, V ratio)
    {
        const V deviation = wrap ((phase - lastPhase) - expected);
        return wrap ((deviation + expected) * ratio + phaseSum);
    }

    /** Any other bin keeps its analysed phase difference to its peak. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE V lockedPhase (V phase, V peakSynthesis, V peakAnalysis)
    {
        return wrap ((peakSynthesis + phase) - peakAnalysis);
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void toRectangular (V magnitude, V synthesis, V& re, V& negIm)
    {
        V sine, cosine;
        sineCosine (synthesis, sine, cosine);
        re = magnitude * cosine;
        negIm = -(magnitude * sine);
    }

    //==========================================================================
    // The vector paths, in four passes over bins 1 .. half - 1: polar form;
    // peaks and each bin's nearest peak; every bin's phase as if it were a
    // peak; the locked phase of the other bins and back to rectangular form.
    // Separate passes keep the chains of dependent operations short, and the
    // locked phases need every peak's phase first.

    /** Bins k .. k + w - 1, of which count < w are real: copies in and out of
        padded lanes, so the last bins get the same arithmetic as the rest. */
    template <int w>
    struct Lanes
    {
        float values[w] = {};

        void from (const float* p, int count) { std::copy_n (p, count, values); }
        void to (float* p, int count) const { std::copy_n (values, count, p); }
    };

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void polarPass (float* spectrum, float* magnitude, int half)
    {
        constexpr int w = V::width;
        int k = 1;
        for (; k + w <= half; k += w)
        {
            V m, phase;
            toPolar (V::load (spectrum + k), V::load (spectrum + half + k), m, phase);
            simd::store (magnitude + k, m);
            simd::store (spectrum + half + k, phase);
        }
        if (const int count = half - k; count > 0)
        {
            Lanes<w> re, negIm, m;
            re.from (spectrum + k, count);
            negIm.from (spectrum + half + k, count);
            V mv, phase;
            toPolar (V::load (re.values), V::load (negIm.values), mv, phase);
            simd::store (m.values, mv);
            simd::store (negIm.values, phase);
            m.to (magnitude + k, count);
            negIm.to (spectrum + half + k, count);
        }
    }

    /** nearest[k] = the peak bin k follows (k itself for a peak); every bin
        its own peak when there is none. Returns the number of peaks. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE int findPeaks (float* magnitude, int32_t* nearest, int half)
    {
        constexpr int w = V::width;
        magnitude[-1] = magnitude[0] = 0.0f;
        std::fill_n (magnitude + half, w + 2, 0.0f);

        int previous = 0, count = 0;
        for (int k = 1; k < half; k += w)
        {
            const V m = V::load (magnitude + k);
            const V isPeak = simd::bitAnd (simd::bitAnd (simd::greaterThan (m, V::load (magnitude + k - 1)),
                                                         simd::greaterThan (m, V::load (magnitude + k - 2))),
                                           simd::bitAnd (simd::greaterOrEqual (m, V::load (magnitude + k + 1)),
                                                         simd::greaterOrEqual (m, V::load (magnitude + k + 2))));
            int bits = simd::laneBits (isPeak) & ((1 << std::min (w, half - k)) - 1);
            for (int lane = 0; bits != 0; ++lane, bits >>= 1)
            {
                if ((bits & 1) == 0)
                    continue;
                const int peak = k + lane;
                // Up to the peak: bins closer to the previous peak follow it,
                // the rest (and a bin exactly halfway) this one.
                const int boundary = previous == 0 ? 1 : (previous + peak + 1) / 2;
                std::fill (nearest + previous + 1, nearest + boundary, previous);
                std::fill (nearest + boundary, nearest + peak + 1, peak);
                previous = peak;
                ++count;
            }
        }

        if (count == 0)
            for (int k = 1; k < half; ++k)
                nearest[k] = k;
        else
            std::fill (nearest + previous + 1, nearest + half, previous);
        return count;
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void peakPass (const float* spectrum, float* lastPhase, float* phaseSum, int half,
                                             float binPhaseStep, float ratio)
    {
        constexpr int w = V::width;
        const V step = V::broadcast (binPhaseStep), ratioV = V::broadcast (ratio);
        float offsets[w];
        for (int i = 0; i < w; ++i)
            offsets[i] = (float) (1 + i);
        V binIndex = V::load (offsets);

        int k = 1;
        for (; k + w <= half; k += w)
        {
            const V phase = V::load (spectrum + half + k);
            simd::store (phaseSum + k, peakPhase (phase, V::load (lastPhase + k), V::load (phaseSum + k), binIndex * step, ratioV));
            simd::store (lastPhase + k, phase);
            binIndex = binIndex + V::broadcast ((float) w);
        }
        if (const int count = half - k; count > 0)
        {
            Lanes<w> phase, last, sum;
            phase.from (spectrum + half + k, count);
            last.from (lastPhase + k, count);
            sum.from (phaseSum + k, count);
            simd::store (sum.values, peakPhase (V::load (phase.values), V::load (last.values), V::load (sum.values),
                                                binIndex * step, ratioV));
            sum.to (phaseSum + k, count);
            phase.to (lastPhase + k, count);
        }
    }

    /** Peaks keep their own phase; only peaks are gathered from, and their
        entries do not change, so phaseSum can be rewritten in place. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE V lockBins (V m, V phase, V own, typename V::Int peak, typename V::Int binIndex,
                                          const float* lastPhase, const float* phaseSum, V& re, V& negIm)
    {
        const V locked = lockedPhase (phase, simd::gather (phaseSum, peak), simd::gather (lastPhase, peak));
        const V synthesis = simd::select (simd::equal (peak, binIndex), own, locked);
        toRectangular (m, synthesis, re, negIm);
        return synthesis;
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void lockPass (float* spectrum, const float* magnitude, const int32_t* nearest,
                                             const float* lastPhase, float* phaseSum, int half)
    {
        using Int = typename V::Int;
        constexpr int w = V::width;
        int32_t offsets[w];
        for (int i = 0; i < w; ++i)
            offsets[i] = 1 + i;
        Int binIndex = Int::load (offsets);

        int k = 1;
        for (; k + w <= half; k += w)
        {
            V re, negIm;
            const V synthesis = lockBins (V::load (magnitude + k), V::load (lastPhase + k), V::load (phaseSum + k),
                                          Int::load (nearest + k), binIndex, lastPhase, phaseSum, re, negIm);
            simd::store (spectrum + k, re);
            simd::store (spectrum + half + k, negIm);
            simd::store (phaseSum + k, synthesis);
            binIndex = binIndex + Int::broadcast (w);
        }
        if (const int count = half - k; count > 0)
        {
            Lanes<w> m, phase, sum, re, negIm;
            m.from (magnitude + k, count);
            phase.from (lastPhase + k, count);
            sum.from (phaseSum + k, count);
            int32_t peak[w];
            std::fill_n (peak, w, 1);
            std::copy_n (nearest + k, count, peak);
            V reV, negImV;
            simd::store (sum.values, lockBins (V::load (m.values), V::load (phase.values), V::load (sum.values),
                                               Int::load (peak), binIndex, lastPhase, phaseSum, reV, negImV));
            simd::store (re.values, reV);
            simd::store (negIm.values, negImV);
            re.to (spectrum + k, count);
            negIm.to (spectrum + half + k, count);
            sum.to (phaseSum + k, count);
        }
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void advanceAllBins (float* spectrum, float* lastPhase, float* phaseSum, int half,
                                                   float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        if (half < 2)
            return;
        float* const magnitude = scratch.magnitudeOfBin0();
        int32_t* const nearest = scratch.nearestPeak();
        polarPass<V> (spectrum, magnitude, half);
        findPeaks<V> (magnitude, nearest, half);
        peakPass<V> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio);
        lockPass<V> (spectrum, magnitude, nearest, lastPhase, phaseSum, half);
    }

    void advanceBinPhasesSse2 (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep,
                               float ratio, const PhaseStepScratch& scratch)
    {
        advanceAllBins<simd::Float4> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
    }

#if POLYVOXETER_FLOAT8_AVX2
    POLYVOXETER_AVX2 void advanceBinPhasesAvx2 (float* spectrum, float* lastPhase, float* phaseSum, int half,
                                                float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        advanceAllBins<simd::Float8> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
    }
#endif

    //==========================================================================
    // One bin at a time, written as the rule reads.

    struct PolynomialFunctions
    {
        static float arcTangent2 (float y, float x) { return ::phasevocoder::arcTangent2 (Float1 { y }, Float1 { x }).v; }
        static void sineCosine (float x, float& sine, float& cosine)
        {
            Float1 s, c;
            ::phasevocoder::sineCosine (Float1 { x }, s, c);
            sine = s.v;
            cosine = c.v;
        }
    };

    struct LibraryFunctions
    {
        static float arcTangent2 (float y, float x) { return std::atan2 (y, x); }
        static void sineCosine (float x, float& sine, float& cosine)
        {
            sine = std::sin (x);
            cosine = std::cos (x);
        }
    };

    template <typename Functions>
    void advanceOneBinAtATime (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio)
    {
        if (half < 2)
            return;
        std::vector<float> magnitude ((size_t) half), phase ((size_t) half), synthesis ((size_t) half);
        for (int k = 1; k < half; ++k)
        {
            const float re = spectrum[k], im = -spectrum[half + k];
            magnitude[(size_t) k] = std::sqrt (re * re + im * im);
            phase[(size_t) k] = Functions::arcTangent2 (im, re);
        }

        const auto m = [&] (int k) { return magnitude[(size_t) k]; };
        const auto inRange = [&] (int k) { return k >= 1 && k < half; };
        std::vector<bool> isPeak ((size_t) half, false);
        bool anyPeak = false;
        for (int k = 1; k < half; ++k)
        {
            isPeak[(size_t) k] = m (k) > 0.0f && (! inRange (k - 1) || m (k) > m (k - 1)) && (! inRange (k - 2) || m (k) > m (k - 2))
                                 && (! inRange (k + 1) || m (k) >= m (k + 1)) && (! inRange (k + 2) || m (k) >= m (k + 2));
            anyPeak = anyPeak || isPeak[(size_t) k];
        }

        for (int k = 1; k < half; ++k)
        {
            if (isPeak[(size_t) k] || ! anyPeak)
            {
                const float expected = (float) k * binPhaseStep;
                const float deviation = wrapPhase (phase[(size_t) k] - lastPhase[k] - expected);
                synthesis[(size_t) k] = wrapPhase ((deviation + expected) * ratio + phaseSum[k]);
            }
        }
        for (int k = 1; anyPeak && k < half; ++k)
        {
            if (isPeak[(size_t) k])
                continue;
            int peak = 0;
            for (int distance = 1; peak == 0; ++distance)
            {
                if (inRange (k + distance) && isPeak[(size_t) (k + distance)])
                    peak = k + distance; // the upper one first: halfway goes up
                else if (inRange (k - distance) && isPeak[(size_t) (k - distance)])
                    peak = k - distance;
            }
            synthesis[(size_t) k] = wrapPhase (synthesis[(size_t) peak] + phase[(size_t) k] - phase[(size_t) peak]);
        }

        for (int k = 1; k < half; ++k)
        {
            float sine, cosine;
            Functions::sineCosine (synthesis[(size_t) k], sine, cosine);
            spectrum[k] = m (k) * cosine;
            spectrum[half + k] = -(m (k) * sine);
            lastPhase[k] = phase[(size_t) k];
            phaseSum[k] = synthesis[(size_t) k];
        }
    }
} // namespace

void advanceBinPhasesReference (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio)
{
    advanceOneBinAtATime<PolynomialFunctions> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio);
}

void advanceBinPhasesLibrary (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio)
{
    advanceOneBinAtATime<LibraryFunctions> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio);
}

void advanceBinPhases (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio,
                       const PhaseStepScratch& scratch)
{
#if POLYVOXETER_FLOAT8_AVX2
    if (simd::useAvx2())
        return advanceBinPhasesAvx2 (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
#endif
    advanceBinPhasesSse2 (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
}
} // namespace phasevocoder
