#include "PhaseAdvance.h"

#include "Float4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

// Every path must carry the same phase bits, so nothing here may be fused
// into a multiply-add behind our back: the build compiles this file with
// floating-point contraction off. The fused operations used are exact (in
// the wrap) or only round the bins' new rectangular values (the sine and
// cosine on AVX2), which nothing carries on.

namespace phasevocoder
{
int firstAliasingBin (int half, float ratio)
{
    if (! (ratio > 1.0f))
        return half;
    return std::clamp ((int) std::ceil ((double) half / (double) ratio), 1, half);
}

float wrapPhase (float x)
{
    return x >= 0.0f ? std::fmod (x + pi, twoPi) - pi
                     : std::fmod (x - pi, twoPi) + pi;
}

void PhaseStepScratch::allocate (int newMaxHalf)
{
    maxHalf = newMaxHalf;
    // Magnitudes: two zero bins before bin 1 (bins -1 and 0), and after the
    // last bin two zero bins plus a vector's reach of the peak comparisons.
    // Peaks are at least three bins apart, so a third of the bins (and a
    // few) hold every peak.
    magnitudes = std::make_unique<float[]> ((size_t) maxHalf + 20);
    bits = std::make_unique<int32_t[]> ((size_t) maxHalf / 4 + 4);
    followFlags = std::make_unique<float[]> ((size_t) maxHalf + 16);
    peakSums = std::make_unique<float[]> ((size_t) maxHalf + 16);
    peakPhases = std::make_unique<float[]> ((size_t) maxHalf + 16);
    peaks = std::make_unique<LockedPeak[]> ((size_t) maxHalf / 3 + 4);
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

#if POLYVOXETER_FLOAT8_AVX2
    /** The same with fused multiply-adds, for AVX2. Only the bins' new
        rectangular values come from it, never a phase that is carried on, so
        it may round differently from the other paths. */
    POLYVOXETER_AVX2 inline simd::Float8 fma (simd::Float8 a, simd::Float8 b, simd::Float8 c)
    {
        return { _mm256_fmadd_ps (a.v, b.v, c.v) };
    }

    POLYVOXETER_AVX2 inline void sineCosine (simd::Float8 x, simd::Float8& sine, simd::Float8& cosine)
    {
        using V = simd::Float8;
        using Int = V::Int;
        const V q = simd::roundToIntegral (x * V::broadcast (0.63661977f));
        const Int quadrant = simd::truncateToInt (q);
        const V r = simd::negatedMultiplyAdd (q, V::broadcast (7.54978995489188216e-8f),
                                              simd::negatedMultiplyAdd (q, V::broadcast (4.837512969970703125e-4f),
                                                                        simd::negatedMultiplyAdd (q, V::broadcast (1.5703125f), x)));
        const V z = r * r;

        const V s = fma (fma (fma (V::broadcast (-1.9515295891e-4f), z, V::broadcast (8.3321608736e-3f)), z,
                              V::broadcast (-1.6666654611e-1f)) * z, r, r);
        const V c = fma (fma (fma (fma (V::broadcast (2.443315711809948e-5f), z, V::broadcast (-1.388731625493765e-3f)), z,
                                   V::broadcast (4.166664568298827e-2f)), z, V::broadcast (-0.5f)), z, V::broadcast (1.0f));

        const V oddQuadrant = simd::asFloatBits (simd::shiftLeft<31> (quadrant));
        const V sineSign = simd::asFloatBits (simd::shiftLeft<30> (quadrant & Int::broadcast (2)));
        const V cosineSign = simd::asFloatBits (simd::shiftLeft<30> ((quadrant + Int::broadcast (1)) & Int::broadcast (2)));
        sine = simd::bitXor (simd::selectBySign (oddQuadrant, c, s), sineSign);
        cosine = simd::bitXor (simd::selectBySign (oddQuadrant, s, c), cosineSign);
    }
#endif

    //==========================================================================
    // wrapPhase on vectors, exactly. With s the sign of x and h = pi with that
    // sign, y = x + h has the sign s as well, so fmod (y, 2pi) = s fmod (|y|,
    // 2pi). fmod is exact: it suffices to remove q turns from a = |y| without
    // rounding for the right integer q. A quotient rounded from slightly
    // below 1/2pi never overshoots and falls short by one turn at most, and
    // while a < wrapRange the difference a - q 2pi lies in [0, 2pi + 0.001)
    // on a grid of 2^-21, so it is a float: a fused multiply-add delivers it,
    // or, on SSE2, 2pi split into a high part of 8 bits and a low part of 12,
    // whose products with q and the first difference are exact.

    constexpr float wrapRange = 4096.0f;
    constexpr float turnsBelow = (float) ((1.0 / (double) twoPi) * (1.0 - 1.0 / 1048576.0));
    constexpr float twoPiHigh = 6.28125f;
    constexpr float twoPiLow = twoPi - twoPiHigh;

    inline simd::Float4 wholeTurns (simd::Float4 a)
    {
        return simd::toFloat (simd::truncateToInt (a * simd::Float4::broadcast (turnsBelow)));
    }

    inline simd::Float4 minusTurns (simd::Float4 a, simd::Float4 q)
    {
        return (a - q * simd::Float4::broadcast (twoPiHigh)) - q * simd::Float4::broadcast (twoPiLow);
    }

#if POLYVOXETER_FLOAT8_AVX2
    POLYVOXETER_AVX2 inline simd::Float8 wholeTurns (simd::Float8 a)
    {
        return { _mm256_round_ps ((a * simd::Float8::broadcast (turnsBelow)).v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC) };
    }

    POLYVOXETER_AVX2 inline simd::Float8 minusTurns (simd::Float8 a, simd::Float8 q)
    {
        return simd::negatedMultiplyAdd (q, simd::Float8::broadcast (twoPi), a);
    }
#endif

    /** wrap for |x| <= 3 pi and a little, as locking needs it (sums of three
        phases within [-pi, pi]): with a as in wrap, below 6 pi, fmod (a, 2 pi)
        removes at most two turns, one at a time, and each subtraction is
        exact (Sterbenz), so no quotient is needed. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE V wrapNearby (V x)
    {
        const V sign = simd::bitAnd (x, V::broadcast (-0.0f));
        const V halfTurn = simd::bitOr (sign, V::broadcast (pi));
        const V a = simd::bitXor (x + halfTurn, sign);
        const V turn = V::broadcast (twoPi);
        const V r = (a - simd::bitAnd (simd::greaterOrEqual (a, turn), turn))
                    - simd::bitAnd (simd::greaterOrEqual (a, V::broadcast (2.0f * twoPi)), turn);
        return simd::bitXor (r, sign) - halfTurn;
    }

    /** The same one value at a time, with the same steps. */
    inline float wrapNearby (float x)
    {
        const bool negative = std::signbit (x);
        const float halfTurn = negative ? -pi : pi;
        const float a = std::abs (x + halfTurn);
        const float r = (a - (a >= twoPi ? twoPi : 0.0f)) - (a >= 2.0f * twoPi ? twoPi : 0.0f);
        return (negative ? -r : r) - halfTurn;
    }

    /** Frames whose wrapped values all stay below wrapRange. */
    struct InRange
    {
    };

    /** Every lane through wrapPhase: for frames whose phases could leave the
        range (never in a shifter, only with ratios far outside theirs). */
    struct LaneByLane
    {
    };

    template <typename V>
    POLYVOXETER_VECTOR_INLINE V wrap (V x, InRange)
    {
        const V sign = simd::bitAnd (x, V::broadcast (-0.0f));
        const V halfTurn = simd::bitOr (sign, V::broadcast (pi));
        const V y = x + halfTurn;
        const V a = simd::bitXor (y, sign);
        V r = minusTurns (a, wholeTurns (a));
        r = r - simd::bitAnd (simd::greaterOrEqual (r, V::broadcast (twoPi)), V::broadcast (twoPi));
        return simd::bitXor (r, sign) - halfTurn;
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE V wrap (V x, LaneByLane)
    {
        float lanes[V::width];
        simd::store (lanes, x);
        for (float& lane : lanes)
            lane = wrapPhase (lane);
        return V::load (lanes);
    }

    /** (Re, -Im) -> magnitude and phase. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void toPolar (V re, V negIm, V& magnitude, V& phase)
    {
        const V y = -negIm;
        magnitude = simd::sqrt (re * re + y * y);
        phase = arcTangent2 (y, re);
    }

    //==========================================================================
    // Which bins follow a peak. A peak leads the bins around it only where it
    // stands for one partial the frame resolves, or where it has just begun:
    //   - resolved: the bins two away hold at most resolvedSide of it (a
    //     lone partial's Hann main lobe is four bins wide, so they hold at
    //     most 0.2 of its peak), and each bin beside it turned with it since
    //     the last frame, within steadyTurn;
    //   - begun: it rose to more than 1 / onsetRise of its last magnitude,
    //     and the frame's energy as a whole to more than 1 / attackRise of
    //     the last frame's (kept in lastMagnitude[0]).
    // A resolved peak's bins reach from it downhill towards the troughs on
    // either side (quiet bins, under quietShare of the peak, count as
    // downhill), never past halfway to the next peak, and only over bins that
    // turned with it since the last frame, within followingTurn. Partials
    // that lie closer than the frame resolves therefore keep the classic
    // step, and a partial the peak test misses is never pulled to a
    // neighbour's phase: a low string's weak second partial, hidden in its
    // fundamental's skirt in the short frames of a voice shifted down, turns
    // against the fundamental by a large angle every hop.
    // A peak that has just begun has no history worth keeping: it restarts
    // from its analysed phase and its bins, up to halfway to the next peaks,
    // keep the analysed phases too, so the frame is only resampled and an
    // attack stays where it was instead of smearing ahead of itself.

    constexpr float resolvedSide = 0.22f;
    constexpr float steadyTurn = 0.5f;
    constexpr float onsetRise = 0.6f;
    constexpr float attackRise = 0.5f;
    constexpr float quietShare = 0.05f;
    constexpr float followingTurn = 1.0f;

    /** The energy of a frame, summed alike on every path: bin k goes into
        running sum (k - 1) mod 8 (in float, in bin order), and the eight
        sums are added pairwise. The last frame's total is kept in
        lastMagnitude[0], which no bin uses (DC stays as analysed). */
    struct FrameEnergy
    {
        float now[8] = {};

        float total() const { return ((now[0] + now[1]) + (now[2] + now[3])) + ((now[4] + now[5]) + (now[6] + now[7])); }

        /** One bin of two partials closer than the frame resolves swells and
            fades as they beat; the frame as a whole rises only at an attack.
            Keeps this frame's total for the next. */
        bool rose (float* lastMagnitude) const
        {
            const float energy = total();
            const bool attack = lastMagnitude[0] < attackRise * energy;
            lastMagnitude[0] = energy;
            return attack;
        }
    };

    /** How far two phase differences within [-2 pi, 2 pi] lie apart, in [0, pi]. */
    inline float turnBetween (float a, float b)
    {
        float d = std::abs (a - b);
        d = d > 3.0f * pi ? d - 2.0f * twoPi : d;
        return std::abs (d > pi ? d - twoPi : d);
    }

    /** locked[0 .. count) hold this frame's peaks in bin order; magnitude and
        phase: this frame's bins, lastPhase and lastMagnitude the previous
        frame's. Keeps the leading peaks, with their bins, at the front of
        locked and returns how many. */
    int findLeadingPeaks (const float* magnitude, const float* phase, const float* lastPhase, const float* lastMagnitude,
                          const float* phaseSum, int half, int end, float binPhaseStep, float ratio, bool attack,
                          LockedPeak* locked, int count)
    {
        const auto m = [&] (int k) { return k >= 1 && k < half ? magnitude[k] : 0.0f; };

        int leading = 0, previous = 0;
        for (int i = 0; i < count; ++i)
        {
            const int peak = locked[i].bin, next = i + 1 < count ? locked[i + 1].bin : 0;
            const float top = magnitude[peak];
            const bool begun = attack && lastMagnitude[peak] < onsetRise * top;
            bool leads = begun;
            // A silenced peak's synthesis phase is not kept: it may only restart.
            if (! leads && peak < end)
            {
                leads = m (peak - 2) <= resolvedSide * top && m (peak + 2) <= resolvedSide * top;
                for (int j = peak - 1; leads && j <= peak + 1; j += 2)
                    if (j >= 1 && j < half)
                        leads = turnBetween (phase[j] - phase[peak], lastPhase[j] - lastPhase[peak]) <= steadyTurn;
            }
            if (leads)
            {
                // Halfway between two peaks belongs to the upper one.
                const int low = previous == 0 ? 1 : (previous + peak + 1) / 2;
                const int high = next == 0 ? half : (peak + next + 1) / 2;
                int from = low, to = high;
                if (! begun)
                {
                    const float quiet = quietShare * top;
                    const auto turnsWithPeak = [&] (int j)
                    { return turnBetween (phase[j] - phase[peak], lastPhase[j] - lastPhase[peak]) <= followingTurn; };
                    from = peak;
                    to = peak + 1;
                    while (from > low && (magnitude[from - 1] < quiet || (magnitude[from - 1] <= magnitude[from] && turnsWithPeak (from - 1))))
                        --from;
                    while (to < high && (magnitude[to] < quiet || (magnitude[to] <= magnitude[to - 1] && turnsWithPeak (to))))
                        ++to;
                }
                // Its synthesis phase: the classic step, as the vectors take
                // it, or a restart from the analysed phase.
                float sum = phase[peak];
                if (! begun)
                {
                    const float expected = (float) peak * binPhaseStep;
                    const float deviation = wrapPhase ((phase[peak] - lastPhase[peak]) - expected);
                    sum = wrapPhase ((deviation + expected) * ratio + phaseSum[peak]);
                }
                locked[leading++] = { peak, from, to, begun, sum };
            }
            previous = peak;
        }
        return leading;
    }

    /** The bins of each leading peak keep the phase difference to it that
        the analysis found: s[j] = wrap (s[p] + phi[j] - phi[p]). */
    void followLeadingPeaks (float* phaseSum, const float* phase, const LockedPeak* locked, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& peak = locked[i];
            phaseSum[peak.bin] = peak.sum;
            for (int j = peak.from; j < peak.to; ++j)
                if (j != peak.bin)
                    phaseSum[j] = wrapNearby ((peak.sum + phase[j]) - phase[peak.bin]);
        }
    }

    //==========================================================================
    // The vector paths: polar form; the leading peaks and their bins (one
    // bin at a time, few of them); every bin's classic phase; the bins that
    // follow a peak; back to rectangular form. Separate passes keep each
    // one's chain of dependent operations short, so the processor keeps
    // more bins in flight.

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
            Lanes<w> re, negIm;
            re.from (spectrum + k, count);
            negIm.from (spectrum + half + k, count);
            V m, phase;
            toPolar (V::load (re.values), V::load (negIm.values), m, phase);
            simd::store (magnitude + k, m);
            simd::store (negIm.values, phase);
            negIm.to (spectrum + half + k, count);
        }
    }

    /** Every bin's phase as if it were a peak; the analysed phase (in the
        spectrum's imaginary half since the polar pass) becomes the last phase. */
    template <typename V, typename Range>
    POLYVOXETER_VECTOR_INLINE void peakPhase (const float* analysed, float* lastPhase, float* phaseSum, V expected, V ratio)
    {
        const V phase = V::load (analysed);
        const V deviation = wrap ((phase - V::load (lastPhase)) - expected, Range {});
        simd::store (phaseSum, wrap ((deviation + expected) * ratio + V::load (phaseSum), Range {}));
        simd::store (lastPhase, phase);
    }

    template <typename V, typename Range>
    POLYVOXETER_VECTOR_INLINE void peakPhasePass (const float* spectrum, float* lastPhase, float* phaseSum, int half,
                                                  int end, float binPhaseStep, float ratio, const float* follows)
    {
        constexpr int w = V::width;
        const V step = V::broadcast (binPhaseStep), ratioV = V::broadcast (ratio);
        float offsets[w];
        for (int i = 0; i < w; ++i)
            offsets[i] = (float) (1 + i);
        V binIndex = V::load (offsets);

        int k = 1;
        for (; k + w <= end; k += w)
        {
            // Bins that all follow a peak get their phase from it: only the
            // analysed phase is kept.
            if (simd::laneBits (simd::greaterThan (V::load (follows + k), V::broadcast (0.5f))) == (1 << w) - 1)
                simd::store (lastPhase + k, V::load (spectrum + half + k));
            else
                peakPhase<V, Range> (spectrum + half + k, lastPhase + k, phaseSum + k, binIndex * step, ratioV);
            binIndex = binIndex + V::broadcast ((float) w);
        }
        if (const int count = end - k; count > 0)
        {
            Lanes<w> phase, last, sum;
            phase.from (spectrum + half + k, count);
            last.from (lastPhase + k, count);
            sum.from (phaseSum + k, count);
            peakPhase<V, Range> (phase.values, last.values, sum.values, binIndex * step, ratioV);
            last.to (lastPhase + k, count);
            sum.to (phaseSum + k, count);
        }
        // Bins that will be silenced: only their analysed phase is kept.
        if (end < half)
            std::copy_n (spectrum + half + end, half - end, lastPhase + end);
    }

    /** Bins that follow a peak take wrap (peak's sum + phi - peak's phi),
        a leading peak its own sum; then every bin back to rectangular form. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void followAndConvert (float* re, float* negIm, float* phaseSum, const float* phase,
                                                     const float* magnitude, const float* follows, const float* followedSum,
                                                     const float* followedPhase)
    {
        const V marks = V::load (follows);
        const V led = simd::greaterThan (marks, V::broadcast (0.5f));
        V synthesis = V::load (phaseSum);
        if (simd::laneBits (led) != 0)
        {
            const V locked = wrapNearby ((V::load (followedSum) + V::load (phase)) - V::load (followedPhase));
            synthesis = simd::select (led, locked, synthesis);
            // A leading peak itself: its own synthesis phase.
            synthesis = simd::select (simd::greaterThan (marks, V::broadcast (1.5f)), V::load (followedSum), synthesis);
            simd::store (phaseSum, synthesis);
        }
        V sine, cosine;
        sineCosine (synthesis, sine, cosine);
        const V m = V::load (magnitude);
        simd::store (re, m * cosine);
        simd::store (negIm, -(m * sine));
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void rectangularPass (float* spectrum, float* phaseSum, const float* phase, int half,
                                                    int end, const PhaseStepScratch& scratch)
    {
        constexpr int w = V::width;
        const float* const magnitude = scratch.magnitudeOfBin0();
        const float* const follows = scratch.follows();
        const float* const followedSum = scratch.followedSum();
        const float* const followedPhase = scratch.followedPhase();
        int k = 1;
        for (; k + w <= end; k += w)
            followAndConvert<V> (spectrum + k, spectrum + half + k, phaseSum + k, phase + k, magnitude + k, follows + k,
                                 followedSum + k, followedPhase + k);
        if (const int count = end - k; count > 0)
        {
            Lanes<w> re, negIm, sum, analysed;
            sum.from (phaseSum + k, count);
            analysed.from (phase + k, count);
            followAndConvert<V> (re.values, negIm.values, sum.values, analysed.values, magnitude + k, follows + k,
                                 followedSum + k, followedPhase + k);
            re.to (spectrum + k, count);
            negIm.to (spectrum + half + k, count);
            sum.to (phaseSum + k, count);
        }
        if (end < half)
        {
            std::fill (spectrum + end, spectrum + half, 0.0f);
            std::fill (spectrum + half + end, spectrum + 2 * half, 0.0f);
        }
    }

    /** Marks the bins each leading peak leads, for the classic and
        rectangular passes: 1 where a bin follows, 2 at the peak, 0
        elsewhere (values the compiler does not turn into a library call per
        region). A vector of marked bins needs no classic step: the peak's
        comes from findLeadingPeaks. */
    void markFollowers (const LockedPeak* locked, int count, int half, const PhaseStepScratch& scratch)
    {
        float* const follows = scratch.follows();
        std::fill_n (follows, half + 8, 0.0f);
        for (int i = 0; i < count; ++i)
        {
            const auto& peak = locked[i];
            for (int j = peak.from; j < peak.to; ++j)
                follows[j] = 1.0f;
            follows[peak.bin] = 2.0f;
        }
    }

    /** What the bins of each leading peak follow: its synthesis and analysed phase. */
    void setFollowedPhases (const float* phase, const LockedPeak* locked, int count, const PhaseStepScratch& scratch)
    {
        float* const followedSum = scratch.followedSum();
        float* const followedPhase = scratch.followedPhase();
        for (int i = 0; i < count; ++i)
        {
            const auto& peak = locked[i];
            const float analysed = phase[peak.bin];
            for (int j = peak.from; j < peak.to; ++j)
            {
                followedSum[j] = peak.sum;
                followedPhase[j] = analysed;
            }
        }
    }

    inline int lowestSetBit (unsigned bits)
    {
#if defined(__GNUC__) || defined(__clang__)
        return __builtin_ctz (bits);
#else
        int i = 0;
        for (; (bits & 1u) == 0; bits >>= 1)
            ++i;
        return i;
#endif
    }

    /** One vector of bins from k: which are peaks, and their energy added
        into the running sums. (No lambda: it would not get the
        AVX2 code generation of its caller.) */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void peakAndEnergy (const float* magnitude, int32_t* peakBits, int k, int half, V& nowSum,
                                                  int vector)
    {
        constexpr int w = V::width;
        const V m = V::load (magnitude + k);
        const V isPeak = simd::bitAnd (simd::bitAnd (simd::greaterThan (m, V::load (magnitude + k - 1)),
                                                     simd::greaterThan (m, V::load (magnitude + k - 2))),
                                       simd::bitAnd (simd::greaterOrEqual (m, V::load (magnitude + k + 1)),
                                                     simd::greaterOrEqual (m, V::load (magnitude + k + 2))));
        peakBits[vector] = simd::laneBits (isPeak) & ((1 << std::min (w, half - k)) - 1);
        nowSum = nowSum + m * m;
    }

    /** The peak test on whole vectors, then the peaks listed in bin order
        into locked; the frame's energy beside it. Returns the peak count. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE int peakPass (const PhaseStepScratch& scratch, int half, FrameEnergy& energy)
    {
        constexpr int w = V::width, sums = 8 / w;
        float* const magnitude = scratch.magnitudeOfBin0();
        int32_t* const peakBits = scratch.peakBits();
        magnitude[-1] = magnitude[0] = 0.0f;
        std::fill_n (magnitude + half, w + 2, 0.0f);

        // Vector v adds into sum v mod (8 / w), so bin k lands in lane (k - 1) mod 8.
        V now[sums];
        for (int i = 0; i < sums; ++i)
            now[i] = V::broadcast (0.0f);
        int k = 1, vector = 0;
        for (; k + 8 <= half; k += 8)
            for (int i = 0; i < sums; ++i, ++vector)
                peakAndEnergy<V> (magnitude, peakBits, k + i * w, half, now[i], vector);
        for (; k < half; k += w, ++vector)
            peakAndEnergy<V> (magnitude, peakBits, k, half, now[vector % sums], vector);
        for (int i = 0; i < sums; ++i)
            simd::store (energy.now + i * w, now[i]);

        LockedPeak* const locked = scratch.lockedPeaks();
        int count = 0;
        for (int v = 0; v < vector; ++v)
            for (unsigned rest = (unsigned) peakBits[v]; rest != 0; rest &= rest - 1)
                locked[count++].bin = 1 + v * w + lowestSetBit (rest);
        return count;
    }

    template <typename V, typename Range>
    POLYVOXETER_VECTOR_INLINE void advanceAllBins (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude,
                                                   int half, float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        float* const magnitude = scratch.magnitudeOfBin0();
        polarPass<V> (spectrum, magnitude, half);
        FrameEnergy energy;
        const int peaks = peakPass<V> (scratch, half, energy);
        // The analysed phases now sit where the imaginary parts were.
        const int end = firstAliasingBin (half, ratio);
        const int leading = findLeadingPeaks (magnitude, spectrum + half, lastPhase, lastMagnitude, phaseSum, half, end,
                                              binPhaseStep, ratio, energy.rose (lastMagnitude), scratch.lockedPeaks(), peaks);
        markFollowers (scratch.lockedPeaks(), leading, half, scratch);
        setFollowedPhases (spectrum + half, scratch.lockedPeaks(), leading, scratch);
        peakPhasePass<V, Range> (spectrum, lastPhase, phaseSum, half, end, binPhaseStep, ratio, scratch.follows());
        rectangularPass<V> (spectrum, phaseSum, lastPhase, half, end, scratch);
        std::copy_n (magnitude + 1, half - 1, lastMagnitude + 1);
    }

    /** Whether every value wrapped in a frame stays below wrapRange, given
        analysed and stored phases within [-pi, pi]. */
    bool phasesStayInRange (int half, float binPhaseStep, float ratio)
    {
        const double largestAdvance = (double) (half - 1) * std::abs ((double) binPhaseStep);
        const double largest = std::max (largestAdvance + 2.0 * pi, (largestAdvance + pi) * std::abs ((double) ratio) + pi) + pi;
        return largest < (double) wrapRange - 1.0;
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void advanceOnVectors (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude,
                                                     int half, float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        if (phasesStayInRange (half, binPhaseStep, ratio))
            advanceAllBins<V, InRange> (spectrum, lastPhase, phaseSum, lastMagnitude, half, binPhaseStep, ratio, scratch);
        else
            advanceAllBins<V, LaneByLane> (spectrum, lastPhase, phaseSum, lastMagnitude, half, binPhaseStep, ratio, scratch);
    }

    void advanceBinPhasesSse2 (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude, int half,
                               float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        advanceOnVectors<simd::Float4> (spectrum, lastPhase, phaseSum, lastMagnitude, half, binPhaseStep, ratio, scratch);
    }

#if POLYVOXETER_FLOAT8_AVX2
    POLYVOXETER_AVX2 void advanceBinPhasesAvx2 (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude,
                                                int half, float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        advanceOnVectors<simd::Float8> (spectrum, lastPhase, phaseSum, lastMagnitude, half, binPhaseStep, ratio, scratch);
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
    void advanceOneBinAtATime (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude, int half,
                               float binPhaseStep, float ratio)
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

        const auto m = [&] (int k) { return k >= 1 && k < half ? magnitude[(size_t) k] : 0.0f; };
        std::vector<LockedPeak> locked ((size_t) half / 3 + 4);
        FrameEnergy energy;
        int peaks = 0;
        for (int k = 1; k < half; ++k)
        {
            if (m (k) > m (k - 1) && m (k) > m (k - 2) && m (k) >= m (k + 1) && m (k) >= m (k + 2))
                locked[(size_t) peaks++].bin = k;
            energy.now[(k - 1) % 8] += m (k) * m (k);
        }
        const int end = firstAliasingBin (half, ratio);
        const int leading = findLeadingPeaks (magnitude.data(), phase.data(), lastPhase, lastMagnitude, phaseSum, half, end,
                                              binPhaseStep, ratio, energy.rose (lastMagnitude), locked.data(), peaks);

        for (int k = 1; k < half; ++k)
        {
            const float expected = (float) k * binPhaseStep;
            const float deviation = wrapPhase (phase[(size_t) k] - lastPhase[k] - expected);
            synthesis[(size_t) k] = wrapPhase ((deviation + expected) * ratio + phaseSum[k]);
        }
        followLeadingPeaks (synthesis.data(), phase.data(), locked.data(), leading);

        for (int k = 1; k < half; ++k)
        {
            lastPhase[k] = phase[(size_t) k];
            lastMagnitude[k] = magnitude[(size_t) k];
            if (k >= end)
            {
                spectrum[k] = spectrum[half + k] = 0.0f;
                continue;
            }
            float sine, cosine;
            Functions::sineCosine (synthesis[(size_t) k], sine, cosine);
            spectrum[k] = magnitude[(size_t) k] * cosine;
            spectrum[half + k] = -(magnitude[(size_t) k] * sine);
            phaseSum[k] = synthesis[(size_t) k];
        }
    }
} // namespace

void advanceBinPhasesReference (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude, int half,
                                float binPhaseStep, float ratio)
{
    advanceOneBinAtATime<PolynomialFunctions> (spectrum, lastPhase, phaseSum, lastMagnitude, half, binPhaseStep, ratio);
}

void advanceBinPhasesLibrary (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude, int half,
                              float binPhaseStep, float ratio)
{
    advanceOneBinAtATime<LibraryFunctions> (spectrum, lastPhase, phaseSum, lastMagnitude, half, binPhaseStep, ratio);
}

void advanceBinPhases (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude, int half, float binPhaseStep,
                       float ratio, const PhaseStepScratch& scratch)
{
    if (half < 2)
        return;
#if POLYVOXETER_FLOAT8_AVX2
    if (simd::useAvx2())
        return advanceBinPhasesAvx2 (spectrum, lastPhase, phaseSum, lastMagnitude, half, binPhaseStep, ratio, scratch);
#endif
    advanceBinPhasesSse2 (spectrum, lastPhase, phaseSum, lastMagnitude, half, binPhaseStep, ratio, scratch);
}
} // namespace phasevocoder
