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
    using simd::broadcast;
    using simd::Float4;

    /** atan2 with C semantics for signed zeros. The octant reduction leaves
        |z| <= tan (pi/8), where a degree-9 odd polynomial is good to about
        one ulp (coefficients as in the Cephes atanf). */
    inline Float4 arcTangent2 (Float4 y, Float4 x)
    {
        const Float4 ax = simd::abs (x), ay = simd::abs (y);
        const Float4 swapped = simd::greaterThan (ay, ax);
        const Float4 num = simd::select (swapped, ax, ay);
        const Float4 den = simd::select (swapped, ay, ax);

        // num / den in [0, 1]; above tan (pi/8) use atan (t) = pi/4 + atan ((t - 1) / (t + 1)).
        const Float4 upper = simd::greaterThan (num, den * broadcast (0.41421356f));
        const Float4 z = simd::select (upper, num - den, num)
                         / simd::max (simd::select (upper, num + den, den), broadcast (FLT_MIN));
        const Float4 z2 = z * z;
        const Float4 poly = (((broadcast (8.05374449538e-2f) * z2 - broadcast (1.38776856032e-1f)) * z2
                              + broadcast (1.99777106478e-1f)) * z2 - broadcast (3.33329491539e-1f)) * z2 * z + z;

        Float4 angle = poly + simd::bitAnd (upper, broadcast (0.78539819f));
        angle = simd::select (swapped, broadcast (1.5707964f) - angle, angle);
        angle = simd::select (simd::signBitSet (x), broadcast (pi) - angle, angle);
        return simd::copySign (angle, y);
    }

    /** sin and cos for |x| up to a few pi: reduction by the nearest multiple
        of pi/2 (pi/2 split in three parts so the reduction is exact), then the
        Cephes sinf / cosf polynomials on [-pi/4, pi/4]. */
    inline void sineCosine (Float4 x, Float4& sine, Float4& cosine)
    {
        const simd::Int4 quadrant = simd::roundToInt (x * broadcast (0.63661977f));
        const Float4 q = simd::toFloat (quadrant);
        const Float4 r = ((x - q * broadcast (1.5703125f)) - q * broadcast (4.837512969970703125e-4f))
                         - q * broadcast (7.54978995489188216e-8f);
        const Float4 z = r * r;

        const Float4 s = ((broadcast (-1.9515295891e-4f) * z + broadcast (8.3321608736e-3f)) * z
                          - broadcast (1.6666654611e-1f)) * z * r + r;
        const Float4 c = ((broadcast (2.443315711809948e-5f) * z - broadcast (1.388731625493765e-3f)) * z
                          + broadcast (4.166664568298827e-2f)) * z * z - broadcast (0.5f) * z + broadcast (1.0f);

        // Odd quadrants swap sine and cosine; bit 1 of q (of q + 1) flips the sign of the sine (cosine).
        const Float4 swap = simd::nonZero (quadrant & simd::broadcastInt (1));
        const Float4 sineSign = simd::asFloatBits (simd::shiftLeft<30> (quadrant & simd::broadcastInt (2)));
        const Float4 cosineSign = simd::asFloatBits (simd::shiftLeft<30> ((quadrant + simd::broadcastInt (1)) & simd::broadcastInt (2)));
        sine = simd::bitXor (simd::select (swap, c, s), sineSign);
        cosine = simd::bitXor (simd::select (swap, s, c), cosineSign);
    }

    /** wrapPhase for four lanes: x minus the nearest multiple of 2 pi, removed
        in two parts, the first with few enough bits that its product and
        difference are exact. Within an ulp of pi either end may come out
        (the library version rounds x +- pi first and differs there by that
        rounding, a few ulps of x). */
    inline Float4 wrap (Float4 x)
    {
        constexpr float turnHigh = 6.28125f;
        constexpr float turnLow = twoPi - turnHigh;
        const Float4 turns = simd::toFloat (simd::roundToInt (x * broadcast (1.0f / twoPi)));
        return (x - turns * broadcast (turnHigh)) - turns * broadcast (turnLow);
    }

    inline void advanceFourBins (float* re, float* negIm, float* lastPhase, float* phaseSum,
                                 Float4 binIndex, Float4 binPhaseStep, Float4 ratio)
    {
        const Float4 x = simd::load (re);
        const Float4 y = -simd::load (negIm);
        const Float4 magnitude = simd::sqrt (x * x + y * y);
        const Float4 phase = arcTangent2 (y, x);
        const Float4 expected = binIndex * binPhaseStep;
        const Float4 deviation = wrap ((phase - simd::load (lastPhase)) - expected);
        const Float4 synthesis = wrap ((deviation + expected) * ratio + simd::load (phaseSum));

        Float4 sine, cosine;
        sineCosine (synthesis, sine, cosine);
        simd::store (re, magnitude * cosine);
        simd::store (negIm, -(magnitude * sine));
        simd::store (lastPhase, phase);
        simd::store (phaseSum, synthesis);
    }
} // namespace

void advanceBinPhases (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio)
{
    const Float4 step = broadcast (binPhaseStep);
    const Float4 ratio4 = broadcast (ratio);
    const float offsets[4] = { 0.0f, 1.0f, 2.0f, 3.0f };
    const Float4 laneOffsets = simd::load (offsets);

    int k = 1;
    for (; k + 4 <= half; k += 4)
        advanceFourBins (spectrum + k, spectrum + half + k, lastPhase + k, phaseSum + k,
                         broadcast ((float) k) + laneOffsets, step, ratio4);

    // The last bins (three for any power-of-two frame) go through the same
    // code on a padded copy, so that every bin gets identical arithmetic.
    const int remaining = half - k;
    if (remaining > 0)
    {
        float re[4] = {}, negIm[4] = {}, last[4] = {}, sum[4] = {};
        for (int i = 0; i < remaining; ++i)
        {
            re[i] = spectrum[k + i];
            negIm[i] = spectrum[half + k + i];
            last[i] = lastPhase[k + i];
            sum[i] = phaseSum[k + i];
        }
        advanceFourBins (re, negIm, last, sum, broadcast ((float) k) + laneOffsets, step, ratio4);
        for (int i = 0; i < remaining; ++i)
        {
            spectrum[k + i] = re[i];
            spectrum[half + k + i] = negIm[i];
            lastPhase[k + i] = last[i];
            phaseSum[k + i] = sum[i];
        }
    }
}
} // namespace phasevocoder
