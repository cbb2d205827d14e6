#include "PhaseAdvance.h"

#include "Float4.h"

#include <cfloat>
#include <cmath>

namespace phasevocoder
{
float wrapPhase (float x)
{
    return x >= 0.0f ? std::fmod (x + pi, twoPi) - pi
                     : std::fmod (x - pi, twoPi) + pi;
}

void advanceBinPhasesReference (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio)
{
    for (int k = 1; k < half; ++k)
    {
        const float re = spectrum[k];
        const float im = -spectrum[half + k];
        const float magnitude = std::sqrt (re * re + im * im);
        const float phase = std::atan2 (im, re);
        const float expected = (float) k * binPhaseStep;
        const float deviation = wrapPhase (phase - lastPhase[k] - expected);
        const float synthesis = wrapPhase ((deviation + expected) * ratio + phaseSum[k]);
        spectrum[k] = magnitude * std::cos (synthesis);
        spectrum[half + k] = -(magnitude * std::sin (synthesis));
        lastPhase[k] = phase;
        phaseSum[k] = synthesis;
    }
}

namespace
{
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

    /** wrapPhase for a vector of lanes: x minus the nearest multiple of 2 pi,
        removed in two parts, the first with few enough bits that its product
        and difference are exact. Within an ulp of pi either end may come out
        (the library version rounds x +- pi first and differs there by that
        rounding, a few ulps of x). */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE V wrap (V x)
    {
        constexpr float turnHigh = 6.28125f;
        constexpr float turnLow = twoPi - turnHigh;
        const V turns = simd::roundToIntegral (x * V::broadcast (1.0f / twoPi));
        return (x - turns * V::broadcast (turnHigh)) - turns * V::broadcast (turnLow);
    }

    /** (Re, -Im) -> (magnitude, phase), in place. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void toPolar (float* re, float* negIm)
    {
        const V x = V::load (re);
        const V y = -V::load (negIm);
        simd::store (re, simd::sqrt (x * x + y * y));
        simd::store (negIm, arcTangent2 (y, x));
    }

    /** The phase arithmetic on (magnitude, phase) from toPolar, back to (Re, -Im). */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void advancePolar (float* magnitudeToRe, float* phaseToNegIm, float* lastPhase, float* phaseSum,
                                                 V binIndex, V binPhaseStep, V ratio)
    {
        const V magnitude = V::load (magnitudeToRe);
        const V phase = V::load (phaseToNegIm);
        const V expected = binIndex * binPhaseStep;
        const V deviation = wrap ((phase - V::load (lastPhase)) - expected);
        const V synthesis = wrap ((deviation + expected) * ratio + V::load (phaseSum));

        V sine, cosine;
        sineCosine (synthesis, sine, cosine);
        simd::store (magnitudeToRe, magnitude * cosine);
        simd::store (phaseToNegIm, -(magnitude * sine));
        simd::store (lastPhase, phase);
        simd::store (phaseSum, synthesis);
    }

    /** Bins 1 .. half - 1, V::width at a time. Two passes, the arc tangent
        in the first and the wraps and sine/cosine in the second: each has a
        shorter chain of dependent operations per bin, so the processor keeps
        more bins in flight. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void advanceAllBins (float* spectrum, float* lastPhase, float* phaseSum, int half,
                                                   float binPhaseStep, float ratio)
    {
        constexpr int w = V::width;
        const V step = V::broadcast (binPhaseStep);
        const V ratioV = V::broadcast (ratio);
        float offsets[w];
        for (int i = 0; i < w; ++i)
            offsets[i] = (float) i;
        const V laneOffsets = V::load (offsets);
        const int whole = 1 + (half - 1) / w * w; // end of the whole vectors

        for (int k = 1; k < whole; k += w)
            toPolar<V> (spectrum + k, spectrum + half + k);
        V binIndex = V::broadcast (1.0f) + laneOffsets;
        for (int k = 1; k < whole; k += w)
        {
            advancePolar (spectrum + k, spectrum + half + k, lastPhase + k, phaseSum + k, binIndex, step, ratioV);
            binIndex = binIndex + V::broadcast ((float) w);
        }

        // The last bins go through the same code on a padded copy, so that
        // every bin gets identical arithmetic.
        const int k = whole, remaining = half - whole;
        if (remaining > 0)
        {
            float re[w] = {}, negIm[w] = {}, last[w] = {}, sum[w] = {};
            for (int i = 0; i < remaining; ++i)
            {
                re[i] = spectrum[k + i];
                negIm[i] = spectrum[half + k + i];
                last[i] = lastPhase[k + i];
                sum[i] = phaseSum[k + i];
            }
            toPolar<V> (re, negIm);
            advancePolar (re, negIm, last, sum, V::broadcast ((float) k) + laneOffsets, step, ratioV);
            for (int i = 0; i < remaining; ++i)
            {
                spectrum[k + i] = re[i];
                spectrum[half + k + i] = negIm[i];
                lastPhase[k + i] = last[i];
                phaseSum[k + i] = sum[i];
            }
        }
    }

    void advanceBinPhasesSse2 (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio)
    {
        advanceAllBins<simd::Float4> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio);
    }

#if POLYVOXETER_FLOAT8_AVX2
    POLYVOXETER_AVX2 void advanceBinPhasesAvx2 (float* spectrum, float* lastPhase, float* phaseSum, int half,
                                                float binPhaseStep, float ratio)
    {
        advanceAllBins<simd::Float8> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio);
    }
#endif
} // namespace

void advanceBinPhases (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio)
{
#if POLYVOXETER_FLOAT8_AVX2
    if (simd::useAvx2())
        return advanceBinPhasesAvx2 (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio);
#endif
    advanceBinPhasesSse2 (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio);
}
} // namespace phasevocoder
