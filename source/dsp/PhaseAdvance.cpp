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
float wrapPhase (float x)
{
    return x >= 0.0f ? std::fmod (x + pi, twoPi) - pi
                     : std::fmod (x - pi, twoPi) + pi;
}

void PhaseStepScratch::allocate (int newMaxHalf)
{
    maxHalf = newMaxHalf;
    // Two zero bins before bin 1 (bins -1 and 0); after the last bin two zero
    // bins plus a vector's reach of the peak comparisons. The other arrays
    // take whole vectors past the last bin.
    const auto length = (size_t) maxHalf + 16;
    magnitudes = std::make_unique<float[]> (length);
    peakSums = std::make_unique<float[]> (length);
    peakPhases = std::make_unique<float[]> (length);
    bits = std::make_unique<int32_t[]> (length);
    // Peaks are at least three bins apart: a list of a third of the bins,
    // entry 0, the stand-ins after the last peak and a vector's overhang.
    const auto listLength = (size_t) maxHalf / 3 + 32;
    listBins = std::make_unique<int32_t[]> (listLength);
    listUpperFrom = std::make_unique<int32_t[]> (listLength);
    listPhases = std::make_unique<float[]> (listLength);
    listLastPhases = std::make_unique<float[]> (listLength);
    listSums = std::make_unique<float[]> (listLength);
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
    // The vector paths, in five passes over bins 1 .. half - 1: polar form;
    // every bin's phase as if it were a peak; the peaks, and for every bin
    // the synthesis and analysed phase of the peak it follows; the locked
    // phase of the other bins; back to rectangular form. Separate passes
    // keep each one's chain of dependent operations short, so the processor
    // keeps more bins in flight.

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
            peakPhase<V, Range> (spectrum + half + k, lastPhase + k, phaseSum + k, binIndex * step, ratioV);
            binIndex = binIndex + V::broadcast ((float) w);
        }
        if (const int count = half - k; count > 0)
        {
            Lanes<w> phase, last, sum;
            phase.from (spectrum + half + k, count);
            last.from (lastPhase + k, count);
            sum.from (phaseSum + k, count);
            peakPhase<V, Range> (phase.values, last.values, sum.values, binIndex * step, ratioV);
            last.to (lastPhase + k, count);
            sum.to (phaseSum + k, count);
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

    inline int setBitCount (unsigned bits)
    {
#if defined(__GNUC__) || defined(__clang__)
        return __builtin_popcount (bits);
#else
        int count = 0;
        for (; bits != 0; bits &= bits - 1)
            ++count;
        return count;
#endif
    }

    /** Bins from .. to - 1 follow the peak whose phases are given, in whole
        vectors: may write up to a vector past to, which a later run (or the
        padding) takes. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void fillRun (float* followedSum, float* followedPhase, int from, int to, float sum, float phase)
    {
        const V sumV = V::broadcast (sum), phaseV = V::broadcast (phase);
        for (int i = from; i < to; i += V::width)
        {
            simd::store (followedSum + i, sumV);
            simd::store (followedPhase + i, phaseV);
        }
    }

    /** peakBits[v]: which bins of vector v are peaks (all of them in a frame
        without peaks); followedSum, followedPhase: for every bin the
        synthesis and analysed phase of the peak it follows. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void findPeaks (const PhaseStepScratch& scratch, const float* lastPhase, const float* phaseSum, int half)
    {
        constexpr int w = V::width;
        float* const magnitude = scratch.magnitudeOfBin0();
        float* const followedSum = scratch.followedSum();
        float* const followedPhase = scratch.followedPhase();
        int32_t* const peakBits = scratch.peakBits();
        magnitude[-1] = magnitude[0] = 0.0f;
        std::fill_n (magnitude + half, w + 2, 0.0f);

        int previous = 0, vector = 0;
        for (int k = 1; k < half; k += w, ++vector)
        {
            const V m = V::load (magnitude + k);
            const V isPeak = simd::bitAnd (simd::bitAnd (simd::greaterThan (m, V::load (magnitude + k - 1)),
                                                         simd::greaterThan (m, V::load (magnitude + k - 2))),
                                           simd::bitAnd (simd::greaterOrEqual (m, V::load (magnitude + k + 1)),
                                                         simd::greaterOrEqual (m, V::load (magnitude + k + 2))));
            const int bits = simd::laneBits (isPeak) & ((1 << std::min (w, half - k)) - 1);
            peakBits[vector] = bits;
            for (unsigned rest = (unsigned) bits; rest != 0; rest &= rest - 1)
            {
                const int peak = k + lowestSetBit (rest);
                // Up to the peak: bins closer to the previous peak follow it,
                // the rest (and a bin exactly halfway) this one.
                const int boundary = previous == 0 ? 1 : (previous + peak + 1) / 2;
                if (previous != 0)
                    fillRun<V> (followedSum, followedPhase, previous + 1, boundary, phaseSum[previous], lastPhase[previous]);
                fillRun<V> (followedSum, followedPhase, boundary, peak + 1, phaseSum[peak], lastPhase[peak]);
                previous = peak;
            }
        }

        if (previous == 0)
            std::fill_n (peakBits, vector, (1 << w) - 1);
        else
        {
            fillRun<V> (followedSum, followedPhase, previous + 1, half, phaseSum[previous], lastPhase[previous]);
        }
    }

    /** Peaks keep their own phase, the other bins follow theirs. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void lock (float* phaseSum, const float* phase, const float* followedSum,
                                         const float* followedPhase, int bits)
    {
        using Int = typename V::Int;
        int32_t laneBit[V::width];
        for (int i = 0; i < V::width; ++i)
            laneBit[i] = 1 << i;
        const Int lanes = Int::load (laneBit);
        const V isPeak = simd::equal (Int::broadcast (bits) & lanes, lanes);
        const V locked = wrapNearby ((V::load (followedSum) + V::load (phase)) - V::load (followedPhase));
        simd::store (phaseSum, simd::select (isPeak, V::load (phaseSum), locked));
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void toRectangular (float* re, float* negIm, const float* magnitude, const float* synthesis)
    {
        V sine, cosine;
        sineCosine (V::load (synthesis), sine, cosine);
        const V m = V::load (magnitude);
        simd::store (re, m * cosine);
        simd::store (negIm, -(m * sine));
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void lockPass (const float* lastPhase, float* phaseSum, int half,
                                             const PhaseStepScratch& scratch)
    {
        constexpr int w = V::width;
        const float* const followedSum = scratch.followedSum();
        const float* const followedPhase = scratch.followedPhase();
        const int32_t* const peakBits = scratch.peakBits();

        int k = 1, vector = 0;
        for (; k + w <= half; k += w, ++vector)
            lock<V> (phaseSum + k, lastPhase + k, followedSum + k, followedPhase + k, peakBits[vector]);
        if (const int count = half - k; count > 0)
        {
            Lanes<w> sum, phase;
            sum.from (phaseSum + k, count);
            phase.from (lastPhase + k, count);
            lock<V> (sum.values, phase.values, followedSum + k, followedPhase + k, peakBits[vector]);
            sum.to (phaseSum + k, count);
        }
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void rectangularPass (float* spectrum, const float* phaseSum, int half, const float* magnitude)
    {
        constexpr int w = V::width;
        int k = 1;
        for (; k + w <= half; k += w)
            toRectangular<V> (spectrum + k, spectrum + half + k, magnitude + k, phaseSum + k);
        if (const int count = half - k; count > 0)
        {
            Lanes<w> re, negIm, sum;
            sum.from (phaseSum + k, count);
            toRectangular<V> (re.values, negIm.values, magnitude + k, sum.values);
            re.to (spectrum + k, count);
            negIm.to (spectrum + half + k, count);
        }
    }

    template <typename V, typename Range>
    POLYVOXETER_VECTOR_INLINE void advanceAllBins (float* spectrum, float* lastPhase, float* phaseSum, int half,
                                                   float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        polarPass<V> (spectrum, scratch.magnitudeOfBin0(), half);
        peakPhasePass<V, Range> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio);
        findPeaks<V> (scratch, lastPhase, phaseSum, half);
        lockPass<V> (lastPhase, phaseSum, half, scratch);
        rectangularPass<V> (spectrum, phaseSum, half, scratch.magnitudeOfBin0());
    }

    /** Whether every value wrapped in a frame stays below wrapRange, given
        analysed and stored phases within [-pi, pi]. */
    bool phasesStayInRange (int half, float binPhaseStep, float ratio)
    {
        const double largestAdvance = (double) (half - 1) * std::abs ((double) binPhaseStep);
        const double largest = std::max (largestAdvance + 2.0 * pi, (largestAdvance + pi) * std::abs ((double) ratio) + pi) + pi;
        return largest < (double) wrapRange - 1.0;
    }

    void advanceBinPhasesSse2 (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep,
                               float ratio, const PhaseStepScratch& scratch)
    {
        if (phasesStayInRange (half, binPhaseStep, ratio))
            advanceAllBins<simd::Float4, InRange> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
        else
            advanceAllBins<simd::Float4, LaneByLane> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
    }

#if POLYVOXETER_FLOAT8_AVX2
    //==========================================================================
    // On AVX2 the peaks are packed into a list in bin order, with a stand-in
    // far below the first and one far above the last. Only the listed
    // peaks get the classic phase. Two peaks are never nearer than three bins
    // (each must beat the bins two away), so a vector of eight bins holds at
    // most three, and the eight list entries from the last peak before a
    // vector reach from that peak to the first one after the vector: every
    // bin finds the peaks either side of it there by its rank among the
    // vector's peaks, with permutes and without carrying anything from vector
    // to vector. Four passes after the polar one: peaks and packing; the
    // classic phase of the listed peaks; locking; rectangular form.

    struct LaneTables
    {
        /** Lanes whose bits are set, in order. */
        int8_t packed[256][8];
        /** Per lane, how many of the lanes up to and including it are set. */
        int8_t setUpTo[256][8];
    };

    constexpr LaneTables makeLaneTables()
    {
        LaneTables t {};
        for (int bits = 0; bits < 256; ++bits)
        {
            int count = 0;
            for (int lane = 0; lane < 8; ++lane)
            {
                if ((bits >> lane) & 1)
                    t.packed[bits][count++] = (int8_t) lane;
                t.setUpTo[bits][lane] = (int8_t) count;
            }
        }
        return t;
    }

    constexpr LaneTables laneTables = makeLaneTables();
    constexpr int32_t noPeakBelow = -(1 << 20), noPeakAbove = 1 << 20; // bins far outside any frame

    POLYVOXETER_AVX2 inline simd::Int8 laneTableRow (const int8_t* row)
    {
        return { _mm256_cvtepi8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (row))) };
    }

    POLYVOXETER_AVX2 inline simd::Int8 permute (simd::Int8 table, simd::Int8 index)
    {
        return { _mm256_permutevar8x32_epi32 (table.v, index.v) };
    }

    POLYVOXETER_AVX2 inline void store (int32_t* p, simd::Int8 a) { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), a.v); }

    /** Loads 8 bins from first, padding lanes past half - 1 with zeros
        (unless the caller knows the vector is whole). */
    template <bool whole = false>
    POLYVOXETER_AVX2 inline simd::Float8 loadBins (const float* p, int first, int half)
    {
        if (whole || first + 8 <= half)
            return simd::Float8::load (p + first);
        Lanes<8> padded;
        padded.from (p + first, half - first);
        return simd::Float8::load (padded.values);
    }

    template <bool whole = false>
    POLYVOXETER_AVX2 inline void storeBins (float* p, int first, int half, simd::Float8 value)
    {
        if (whole || first + 8 <= half)
            return simd::store (p + first, value);
        Lanes<8> padded;
        simd::store (padded.values, value);
        padded.to (p + first, half - first);
    }

    /** Peak bits of every vector, and the peaks packed into the list from
        entry 1: bin, analysed phase, and last phase and phase sum as they
        were before this frame. Returns the number of peaks. */
    POLYVOXETER_AVX2 inline int packPeaks (const float* spectrum, const float* lastPhase, const float* phaseSum, int half,
                                           const PhaseStepScratch& scratch)
    {
        using simd::Float8;
        using simd::Int8;
        float* const magnitude = scratch.magnitudeOfBin0();
        magnitude[-1] = magnitude[0] = 0.0f;
        std::fill_n (magnitude + half, 8 + 2, 0.0f);

        PeakList list = scratch.peakList();
        alignas (32) static constexpr int32_t laneOffsets[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
        const Int8 lanes = Int8::load (laneOffsets);
        int count = 0, vector = 0;
        for (int k = 1; k < half; k += 8, ++vector)
        {
            const Float8 m = Float8::load (magnitude + k);
            const Float8 isPeak = simd::bitAnd (simd::bitAnd (simd::greaterThan (m, Float8::load (magnitude + k - 1)),
                                                              simd::greaterThan (m, Float8::load (magnitude + k - 2))),
                                                simd::bitAnd (simd::greaterOrEqual (m, Float8::load (magnitude + k + 1)),
                                                              simd::greaterOrEqual (m, Float8::load (magnitude + k + 2))));
            const int bits = simd::laneBits (isPeak) & (k + 8 <= half ? 255 : (1 << (half - k)) - 1);
            scratch.peakBits()[vector] = bits;

            // Stored whether or not there are peaks: a branch here would be mispredicted often.
            const Int8 order = laneTableRow (laneTables.packed[bits]);
            const int at = 1 + count;
            store (list.bin + at, permute (lanes + Int8::broadcast (k), order));
            simd::store (list.phase + at, simd::permute (loadBins (spectrum + half, k, half), order));
            simd::store (list.lastPhase + at, simd::permute (loadBins (lastPhase, k, half), order));
            simd::store (list.sum + at, simd::permute (loadBins (phaseSum, k, half), order));
            count += setBitCount ((unsigned) bits);
        }
        return count;
    }

    /** The classic synthesis phase of every listed peak, into its sum, and
        where the bins between each peak and the next start to follow the
        next (a bin halfway goes up). The stand-ins must be in place. */
    template <typename Range>
    POLYVOXETER_AVX2 inline void classicPhaseOfPeaks (const PeakList& list, int count, float binPhaseStep, float ratio)
    {
        using simd::Float8;
        using simd::Int8;
        const Float8 step = Float8::broadcast (binPhaseStep), ratioV = Float8::broadcast (ratio);
        list.upperFrom[0] = noPeakBelow; // every bin before the first peak follows it
        for (int i = 1; i <= count; i += 8)
        {
            const Int8 bin = Int8::load (list.bin + i);
            store (list.upperFrom + i, Int8 { _mm256_srai_epi32 ((bin + Int8::load (list.bin + i + 1) + Int8::broadcast (1)).v, 1) });

            peakPhase<Float8, Range> (list.phase + i, list.lastPhase + i, list.sum + i, simd::toFloat (bin) * step, ratioV);
        }
    }

    /** Bins k .. k + 7: the synthesis phase from the nearest peak, and the
        analysed phase as the last phase. */
    template <bool whole>
    POLYVOXETER_AVX2 inline void lockVector (const float* analysed, float* lastPhase, float* phaseSum, int half, int k,
                                             int bits, const PeakList& list, int peaksBefore)
    {
        using simd::Float8;
        using simd::Int8;
        alignas (32) static constexpr int32_t laneOffsets[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
        alignas (32) static constexpr int32_t laneBit[8] = { 1, 2, 4, 8, 16, 32, 64, 128 };
        const Int8 bitOfLane = Int8::load (laneBit);

        // Window entry 0 is the last peak before the vector; the peak at or
        // below a bin is entry (set bits up to it). A peak takes its own
        // entry, any other bin the next entry once it has passed the halfway
        // point to it.
        const Float8 isPeak = simd::equal (Int8::broadcast (bits) & bitOfLane, bitOfLane);
        const Int8 below = laneTableRow (laneTables.setUpTo[bits]);
        const Int8 bin = Int8::load (laneOffsets) + Int8::broadcast (k);
        const Int8 upperFrom = permute (Int8::load (list.upperFrom + peaksBefore), below);
        const Float8 goesUp = simd::bitAndNot (isPeak, Float8 { _mm256_castsi256_ps (_mm256_cmpgt_epi32 (bin.v, (upperFrom - Int8::broadcast (1)).v)) });
        const Int8 entry = below - Int8 { _mm256_castps_si256 (goesUp.v) };
        const Float8 followedSum = simd::permute (Float8::load (list.sum + peaksBefore), entry);
        const Float8 followedPhase = simd::permute (Float8::load (list.phase + peaksBefore), entry);

        const Float8 phase = loadBins<whole> (analysed, k, half);
        const Float8 locked = wrapNearby ((followedSum + phase) - followedPhase);
        storeBins<whole> (phaseSum, k, half, simd::select (isPeak, followedSum, locked));
        storeBins<whole> (lastPhase, k, half, phase);
    }

    POLYVOXETER_AVX2 inline void lockPassAvx2 (const float* spectrum, float* lastPhase, float* phaseSum, int half,
                                               const PhaseStepScratch& scratch)
    {
        const int32_t* const peakBits = scratch.peakBits();
        const PeakList list = scratch.peakList();
        int peaksBefore = 0, vector = 0, k = 1;
        for (; k + 8 <= half; k += 8, ++vector)
        {
            lockVector<true> (spectrum + half, lastPhase, phaseSum, half, k, peakBits[vector], list, peaksBefore);
            peaksBefore += setBitCount ((unsigned) peakBits[vector]);
        }
        if (k < half)
            lockVector<false> (spectrum + half, lastPhase, phaseSum, half, k, peakBits[vector], list, peaksBefore);
    }

    template <typename Range>
    POLYVOXETER_AVX2 inline void advanceAllBinsAvx2 (float* spectrum, float* lastPhase, float* phaseSum, int half,
                                                     float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        using simd::Float8;
        polarPass<Float8> (spectrum, scratch.magnitudeOfBin0(), half);
        const int peaks = packPeaks (spectrum, lastPhase, phaseSum, half, scratch);
        if (peaks == 0)
        {
            peakPhasePass<Float8, Range> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio); // silence: all classic
        }
        else
        {
            const PeakList list = scratch.peakList();
            list.bin[peaks + 1] = noPeakAbove; // so that no bin goes up past the last peak
            classicPhaseOfPeaks<Range> (list, peaks, binPhaseStep, ratio);
            lockPassAvx2 (spectrum, lastPhase, phaseSum, half, scratch);
        }
        rectangularPass<Float8> (spectrum, phaseSum, half, scratch.magnitudeOfBin0());
    }

    POLYVOXETER_AVX2 void advanceBinPhasesAvx2 (float* spectrum, float* lastPhase, float* phaseSum, int half,
                                                float binPhaseStep, float ratio, const PhaseStepScratch& scratch)
    {
        if (phasesStayInRange (half, binPhaseStep, ratio))
            advanceAllBinsAvx2<InRange> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
        else
            advanceAllBinsAvx2<LaneByLane> (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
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
    if (half < 2)
        return;
#if POLYVOXETER_FLOAT8_AVX2
    if (simd::useAvx2())
        return advanceBinPhasesAvx2 (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
#endif
    advanceBinPhasesSse2 (spectrum, lastPhase, phaseSum, half, binPhaseStep, ratio, scratch);
}
} // namespace phasevocoder
