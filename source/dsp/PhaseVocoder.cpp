#include "PhaseVocoder.h"
#include "SpectralEnvelope.h"

#include "FastMath.h"
#include "Float4.h"
#include "PhaseAdvance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

HannWindow::HannWindow (int length)
    : values (std::make_unique<float[]> ((size_t) length)), size (length)
{
    for (int i = 0; i < length; ++i)
    {
        values[(size_t) i] = (1.0f - std::cos ((float) i * phasevocoder::twoPi / (float) (length - 1))) * 0.5f;
        total += values[(size_t) i];
    }
}

FramePlan FramePlan::make (const HannWindow& window, rfft::RealTransform& transform, float overlapFactor,
                           bool rotateFrame, float gainRatio, float inverseScale)
{
    FramePlan plan;
    plan.frameSize = window.length();
    plan.halfFrame = plan.frameSize / 2;
    plan.overlapFactor = overlapFactor;
    plan.hop = (int) std::floor ((float) plan.frameSize / overlapFactor);
    plan.fifoOffset = plan.frameSize - plan.hop;
    plan.binPhaseStep = (float) ((double) plan.hop * (double) phasevocoder::twoPi / (double) plan.frameSize);
    plan.rotateFrame = rotateFrame;
    plan.outputGain = ((float) plan.frameSize / window.sum()) * 2.0f * levelForRatio (gainRatio) * (1.0f / overlapFactor) * 0.75f;
    plan.inverseScale = inverseScale;
    plan.window = window.data();
    plan.transform = &transform;
    return plan;
}

float FramePlan::levelForRatio (float ratio)
{
    return (std::log2 (ratio) + 2.0f) * 0.3f + 0.4f;
}

int FramePlan::resampledLength (float ratio) const
{
    return (int) std::floor ((float) frameSize / ratio);
}

void FramePlan::offerShortTransform (rfft::RealTransform& t, float ratio)
{
    const int length = t.getLength();
    if (length < frameSize && frameSize % length == 0 && resampledLength (ratio) == length)
        shortTransform = &t;
}

//==============================================================================

void PhaseVocoderChannel::allocate (int newFifoCapacity, int newFrameCapacity, int newBinCapacity)
{
    fifoCapacity = newFifoCapacity;
    frameCapacity = newFrameCapacity;
    binCapacity = newBinCapacity;
    inputFifo = std::make_unique<float[]> ((size_t) frameCapacity);
    outputFifo = std::make_unique<float[]> ((size_t) frameCapacity);
    accumulator = std::make_unique<float[]> ((size_t) fifoCapacity);
    lastPhase = std::make_unique<float[]> ((size_t) binCapacity);
    phaseSum = std::make_unique<float[]> ((size_t) binCapacity);
    lastMagnitude = std::make_unique<float[]> ((size_t) binCapacity);
    formantGains = std::make_unique<float[]> ((size_t) binCapacity);
    formantGainsMadeFor = {};
    accumulatorStart = 0;
    accumulatorExtent = 0;
}

void PhaseVocoderChannel::clear()
{
    std::fill_n (inputFifo.get(), frameCapacity, 0.0f);
    std::fill_n (outputFifo.get(), frameCapacity, 0.0f);
    std::fill_n (accumulator.get() + accumulatorStart, accumulatorExtent, 0.0f);
    std::fill_n (lastPhase.get(), binCapacity, 0.0f);
    std::fill_n (phaseSum.get(), binCapacity, 0.0f);
    std::fill_n (lastMagnitude.get(), binCapacity, 0.0f);
    formantGainsMadeFor = {};
    accumulatorStart = 0;
    accumulatorExtent = 0;
}

void PhaseVocoderChannel::copyFrom (const PhaseVocoderChannel& other)
{
    std::copy_n (other.inputFifo.get(), frameCapacity, inputFifo.get());
    std::copy_n (other.outputFifo.get(), frameCapacity, outputFifo.get());
    std::copy_n (other.accumulator.get(), fifoCapacity, accumulator.get());
    std::copy_n (other.lastPhase.get(), binCapacity, lastPhase.get());
    std::copy_n (other.phaseSum.get(), binCapacity, phaseSum.get());
    std::copy_n (other.lastMagnitude.get(), binCapacity, lastMagnitude.get());
    formantGainsMadeFor = {};
    accumulatorStart = other.accumulatorStart;
    accumulatorExtent = other.accumulatorExtent;
}

float* PhaseVocoderChannel::accumulatorForFrame (int length, int hop)
{
    float* const base = accumulator.get();
    const int start = accumulatorStart, extent = accumulatorExtent;
    if (start + std::max (length, hop) > fifoCapacity)
    {
        // Back to the front; the positions the window leaves must read zero.
        std::memmove (base, base + start, sizeof (float) * (size_t) extent);
        std::fill (base + std::max (start, extent), base + start + extent, 0.0f);
        accumulatorStart = 0;
    }
    accumulatorExtent = std::max (extent, length);
    return base + accumulatorStart;
}

void PhaseVocoderChannel::emitHop (int hop)
{
    float* const front = accumulator.get() + accumulatorStart;
    std::copy_n (front, hop, outputFifo.get());
    std::fill_n (front, hop, 0.0f);
    if (accumulatorExtent > hop)
    {
        accumulatorStart += hop;
        accumulatorExtent -= hop;
    }
    else
    {
        accumulatorStart = 0; // nothing live: every position is zero
        accumulatorExtent = 0;
    }
}

//==============================================================================

namespace
{
    /** out[i] = a[i] * b[i]. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void multiply (float* out, const float* a, const float* b, int count)
    {
        int i = 0;
        for (; i + V::width <= count; i += V::width)
            simd::store (out + i, V::load (a + i) * V::load (b + i));
        for (; i < count; ++i)
            out[i] = a[i] * b[i];
    }

    /** out[i] += a[i] * b[i]. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void multiplyAdd (float* out, const float* a, const float* b, int count)
    {
        int i = 0;
        for (; i + V::width <= count; i += V::width)
            simd::store (out + i, V::load (out + i) + V::load (a + i) * V::load (b + i));
        for (; i < count; ++i)
            out[i] += a[i] * b[i];
    }

    /** The analysis window: out[i] = in[i] * w[i], both rotated by half a frame when rotate is set. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void windowInput (float* out, const float* in, const float* w, int n, bool rotate)
    {
        const int half = n / 2;
        if (! rotate)
            return multiply<V> (out, in, w, n);
        multiply<V> (out, in + half, w + half, half);
        multiply<V> (out + half, in, w, half);
    }

    /** out[i] = a[i] * b[i] where a is rotated by half a frame when rotate is set. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void multiplyRotated (float* out, const float* a, const float* b, int n, bool rotate)
    {
        const int half = n / 2;
        if (! rotate)
            return multiply<V> (out, a, b, n);
        multiply<V> (out, a + half, b, half);
        multiply<V> (out + half, a, b + half, half);
    }

    /** out[i] += a[i] * b[i] where a is rotated by half a frame when rotate is set. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void multiplyAddRotated (float* out, const float* a, const float* b, int n, bool rotate)
    {
        const int half = n / 2;
        if (! rotate)
            return multiplyAdd<V> (out, a, b, n);
        multiplyAdd<V> (out, a + half, b, half);
        multiplyAdd<V> (out + half, a, b + half, half);
    }

    template <typename T>
    POLYVOXETER_VECTOR_INLINE T splat (float x)
    {
        if constexpr (std::is_same_v<T, float>)
            return x;
        else
            return T::broadcast (x);
    }

    /** The value at j + t (0 <= t < 1) from y[j - 1] .. y[j + 2]: the cubic
        through those four samples (4-point, third-order Lagrange, in Farrow
        form). Exact at t = 0. One template serves the scalar tail and the
        vector lanes, so every lane rounds alike. */
    template <typename T>
    POLYVOXETER_VECTOR_INLINE T lagrange4 (T t, T before, T at, T after, T afterNext)
    {
        const T half = splat<T> (0.5f), third = splat<T> (1.0f / 3.0f), sixth = splat<T> (1.0f / 6.0f);
        const T c1 = after - third * before - half * at - sixth * afterNext;
        const T c2 = half * (before + after) - at;
        const T c3 = sixth * (afterNext - before) + half * (at - after);
        return ((c3 * t + c2) * t + c1) * t + at;
    }

    /** Output sample i of a frame read at ratio times its own speed: y at
        i * ratio, as the scalar reference writes it. */
    inline float interpolate (const float* y, int i, float ratio)
    {
        const float position = (float) i * ratio;
        const int j = (int) position;
        const float t = position - (float) j;
        return lagrange4 (t, y[j - 1], y[j], y[j + 1], y[j + 2]);
    }

#if POLYVOXETER_FLOAT8_AVX2
    /** y[j] and y[j + 1] for eight lanes whose j lie within 8 * windows of
        the first lane's: loads of the window and permutes, not a gather.
        Reads up to y[j0 + 8 * windows]. */
    template <int windows>
    POLYVOXETER_VECTOR_INLINE void windowPair (const float* y, simd::Int8 j, simd::Float8& a, simd::Float8& b)
    {
        using simd::Float8;
        const int j0 = simd::firstLane (j);
        const simd::Int8 offset = j - simd::Int8::broadcast (j0);
        a = simd::permute (Float8::load (y + j0), offset);
        b = simd::permute (Float8::load (y + j0 + 1), offset);
        if constexpr (windows == 2)
        {
            // Bit 3 of the offset, moved to the sign: the lanes 8 or more ahead.
            const Float8 second = simd::asFloatBits (simd::shiftLeft<28> (offset));
            a = simd::selectBySign (second, simd::permute (Float8::load (y + j0 + 8), offset), a);
            b = simd::selectBySign (second, simd::permute (Float8::load (y + j0 + 9), offset), b);
        }
    }
#endif

    // The fractions of the outputs of one sample when it feeds two or four.
    alignas (16) constexpr float stretchByTwoFractions[4] = { 0.0f, 0.5f, 0.0f, 0.5f };
    alignas (16) constexpr float stretchByFourFractions[4] = { 0.0f, 0.25f, 0.5f, 0.75f };

    /** Samples the interpolation may read before the frame (y[-1]) and past
        its end: two guard samples, then what the vector loads may touch. */
    constexpr int interpolationLead = 8;
    constexpr int interpolationPadding = 24;

    /** accumulator[i] += y at i * ratio, interpolated, for i < length. The
        positions are computed lane by lane with the same float operations as
        interpolate(), so every lane rounds alike. The samples come from
        gathers, or on AVX2 (windows 1 or 2) from windowPair. */
    template <typename V, int windows = 0>
    POLYVOXETER_VECTOR_INLINE void addInterpolatedWith (float* accumulator, const float* y, int length, float ratio)
    {
        constexpr int w = V::width;
        float lane[w];
        for (int k = 0; k < w; ++k)
            lane[k] = (float) k;
        V index = V::load (lane);
        const V indexStep = V::broadcast ((float) w), ratioV = V::broadcast (ratio);

        int i = 0;
        for (; i + w <= length; i += w)
        {
            const V position = index * ratioV;
            const auto j = simd::truncateToInt (position);
            const V t = position - simd::toFloat (j);
            V before, at, after, afterNext;
            if constexpr (windows == 0)
            {
                before = simd::gather (y - 1, j);
                at = simd::gather (y, j);
                after = simd::gather (y + 1, j);
                afterNext = simd::gather (y + 2, j);
            }
#if POLYVOXETER_FLOAT8_AVX2
            else
            {
                windowPair<windows> (y - 1, j, before, at);
                windowPair<windows> (y + 1, j, after, afterNext);
            }
#endif
            simd::store (accumulator + i, V::load (accumulator + i) + lagrange4 (t, before, at, after, afterNext));
            index = index + indexStep;
        }
        for (; i < length; ++i)
            accumulator[i] += interpolate (y, i, ratio);
    }

    /** The four weights of lagrange4 at fractions t, lane by lane: what
        the taps y[j - 1] .. y[j + 2] are multiplied by, which is lagrange4
        of a single unit tap. */
    struct TapWeights
    {
        alignas (16) float before[4], at[4], after[4], afterNext[4];

        explicit TapWeights (const float* t)
        {
            for (int k = 0; k < 4; ++k)
            {
                before[k] = lagrange4 (t[k], 1.0f, 0.0f, 0.0f, 0.0f);
                at[k] = lagrange4 (t[k], 0.0f, 1.0f, 0.0f, 0.0f);
                after[k] = lagrange4 (t[k], 0.0f, 0.0f, 1.0f, 0.0f);
                afterNext[k] = lagrange4 (t[k], 0.0f, 0.0f, 0.0f, 1.0f);
            }
        }
    };

    /** L = 2 N or 4 N with N a power of two and the ratio exactly 1/2 or 1/4
        (an octave or two down): output i = U j + r lies exactly at j + r / U,
        so the fractions, and with them the taps' weights, repeat with period
        U; shuffles of four loads replace the gathers. The samples themselves
        (r = 0) come out exactly. Reads y[-1] .. y[N + 5]. */
    template <int stretch>
    inline void addStretchedFrame (float* accumulator, const float* y, int n)
    {
        using simd::Float4;
        static_assert (stretch == 2 || stretch == 4, "two or four outputs per sample");
        const TapWeights weights (stretch == 2 ? stretchByTwoFractions : stretchByFourFractions);
        const Float4 wBefore = Float4::load (weights.before), wAt = Float4::load (weights.at);
        const Float4 wAfter = Float4::load (weights.after), wAfterNext = Float4::load (weights.afterNext);
        auto add = [&] (float* out, Float4 before, Float4 at, Float4 after, Float4 afterNext) {
            simd::store (out, Float4::load (out) + ((wBefore * before + wAt * at) + (wAfter * after + wAfterNext * afterNext)));
        };

        for (int j = 0; j < n; j += 4)
        {
            const Float4 before = Float4::load (y + j - 1), at = Float4::load (y + j);
            const Float4 after = Float4::load (y + j + 1), afterNext = Float4::load (y + j + 2);
            float* out = accumulator + stretch * j;
            if constexpr (stretch == 2)
            {
                using simd::duplicateHigh, simd::duplicateLow;
                add (out, duplicateLow (before), duplicateLow (at), duplicateLow (after), duplicateLow (afterNext));
                add (out + 4, duplicateHigh (before), duplicateHigh (at), duplicateHigh (after), duplicateHigh (afterNext));
            }
            else
            {
                using simd::broadcastLane;
                add (out, broadcastLane<0> (before), broadcastLane<0> (at), broadcastLane<0> (after), broadcastLane<0> (afterNext));
                add (out + 4, broadcastLane<1> (before), broadcastLane<1> (at), broadcastLane<1> (after), broadcastLane<1> (afterNext));
                add (out + 8, broadcastLane<2> (before), broadcastLane<2> (at), broadcastLane<2> (after), broadcastLane<2> (afterNext));
                add (out + 12, broadcastLane<3> (before), broadcastLane<3> (at), broadcastLane<3> (after), broadcastLane<3> (afterNext));
            }
        }
    }

#if POLYVOXETER_FLOAT8_AVX2
    /** The same on eight lanes: each output vector takes 8 / U samples,
        spread by a fixed permute. Reads y[-1] .. y[N + 9]. */
    template <int stretch>
    POLYVOXETER_VECTOR_INLINE void addStretchedFrameAvx2 (float* accumulator, const float* y, int n)
    {
        using simd::Float8;
        static_assert (stretch == 2 || stretch == 4, "two or four outputs per sample");
        const TapWeights weights (stretch == 2 ? stretchByTwoFractions : stretchByFourFractions);
        const Float8 wBefore = simd::loadHalves (weights.before, weights.before);
        const Float8 wAt = simd::loadHalves (weights.at, weights.at);
        const Float8 wAfter = simd::loadHalves (weights.after, weights.after);
        const Float8 wAfterNext = simd::loadHalves (weights.afterNext, weights.afterNext);
        alignas (32) static constexpr int32_t spreadByTwo[8] = { 0, 0, 1, 1, 2, 2, 3, 3 };
        alignas (32) static constexpr int32_t spreadByFour[8] = { 0, 0, 0, 0, 1, 1, 1, 1 };
        const simd::Int8 spread = simd::Int8::load (stretch == 2 ? spreadByTwo : spreadByFour);

        // No lambdas here: they would not share this function's AVX2 target.
        const int length = stretch * n;
        for (int i = 0, j = 0; i < length; i += 8, j += 8 / stretch)
        {
            const Float8 before = simd::permute (Float8::load (y + j - 1), spread);
            const Float8 at = simd::permute (Float8::load (y + j), spread);
            const Float8 after = simd::permute (Float8::load (y + j + 1), spread);
            const Float8 afterNext = simd::permute (Float8::load (y + j + 2), spread);
            const Float8 value = (wBefore * before + wAt * at) + (wAfter * after + wAfterNext * afterNext);
            simd::store (accumulator + i, Float8::load (accumulator + i) + value);
        }
    }
#endif

    /** On AVX2, with L > N eight consecutive positions span less than 7
        samples, so one window of eight holds every j; with L > N / 2 less
        than 14, two. An octave or two down takes the fixed fractions. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void addInterpolated (float* accumulator, const float* y, int length, int n, float ratio)
    {
        const bool powerOfTwo = n >= 4 && (n & (n - 1)) == 0;
        const bool exactStretch = powerOfTwo && (float) length * ratio == (float) n;
#if POLYVOXETER_FLOAT8_AVX2
        if constexpr (V::width == 8)
        {
            if (exactStretch && length == 2 * n)
                return addStretchedFrameAvx2<2> (accumulator, y, n);
            if (exactStretch && length == 4 * n)
                return addStretchedFrameAvx2<4> (accumulator, y, n);
            if (length > n)
                return addInterpolatedWith<V, 1> (accumulator, y, length, ratio);
            if (2 * length > n)
                return addInterpolatedWith<V, 2> (accumulator, y, length, ratio);
        }
#endif
        if constexpr (V::width == 4)
        {
            if (exactStretch && length == 2 * n)
                return addStretchedFrame<2> (accumulator, y, n);
            if (exactStretch && length == 4 * n)
                return addStretchedFrame<4> (accumulator, y, n);
        }
        addInterpolatedWith<V> (accumulator, y, length, ratio);
    }

    /** The spectrum of x[2m] (length / 2 points) from that of x (length
        points), both in the RealFFT layout: Y[k] = X[k] + conj X[length/2 - k]. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void foldSpectrum (const float* x, int length, float* y)
    {
        const int half = length / 2, quarter = length / 4;
        const float* xRe = x;
        const float* xNegIm = x + half;
        float* yNegIm = y + quarter;

        y[0] = xRe[0] + xRe[half];
        y[quarter] = xRe[quarter] + xRe[quarter];
        int k = 1;
        for (; k + V::width <= quarter; k += V::width)
        {
            const int mirror = half - k - (V::width - 1);
            simd::store (y + k, V::load (xRe + k) + simd::reverse (V::load (xRe + mirror)));
            simd::store (yNegIm + k, V::load (xNegIm + k) - simd::reverse (V::load (xNegIm + mirror)));
        }
        for (; k < quarter; ++k)
        {
            y[k] = xRe[k] + xRe[half - k];
            yNegIm[k] = xNegIm[k] - xNegIm[half - k];
        }
    }
} // namespace

//==============================================================================

void PhaseVocoderFrame::allocate (int maxFrameSize)
{
    capacity = maxFrameSize;
    spectrum = std::make_unique<float[]> ((size_t) capacity);
    work = std::make_unique<float[]> ((size_t) capacity);
    synthesisStorage = std::make_unique<float[]> ((size_t) (interpolationLead + capacity + interpolationPadding));
    synthesis = synthesisStorage.get() + interpolationLead;
    synthesisWindow = std::make_unique<float[]> ((size_t) capacity);
    shortSynthesisWindow = std::make_unique<float[]> ((size_t) capacity / 2); // a short transform is at most N / 2
    phaseStepScratch.allocate (capacity / 2);
    peakPairs.allocate (capacity / 2);
}

void PhaseVocoderFrame::clear()
{
    std::fill_n (spectrum.get(), capacity, 0.0f);
    std::fill_n (work.get(), capacity, 0.0f);
    std::fill_n (synthesisStorage.get(), interpolationLead + capacity + interpolationPadding, 0.0f);
}

void PhaseVocoderFrame::prepare (const FramePlan& plan)
{
    const int n = plan.frameSize;
    for (int i = 0; i < n; ++i)
        synthesisWindow[(size_t) i] = plan.inverseScale * plan.window[i] * plan.outputGain;

    // The short inverse yields every D-th sample, so it needs every D-th window value.
    if (plan.shortTransform != nullptr)
    {
        const int length = plan.shortTransform->getLength(), decimation = n / length;
        for (int i = 0; i < length; ++i)
            shortSynthesisWindow[(size_t) i] = synthesisWindow[(size_t) (i * decimation)];
    }
}

namespace
{
    /** What one frame works on: the plan, the channel and the scratch arrays. */
    struct FrameData
    {
        const FramePlan& plan;
        PhaseVocoderChannel& channel;
        float ratio;
        float* spectrum;
        float* work;
        float* synthesis;
        const float* synthesisWindow;
        const float* shortSynthesisWindow;
        const phasevocoder::PhaseStepScratch& phaseStepScratch;
        phasevocoder::PeakPairs& peakPairs;
        const FormantStep& formants;
        float gain;
        float phaseRatio;
    };

    /** The gains of FormantStep for bins 1 .. end - 1 into gains. */
    void makeFormantGains (float* gains, const FramePlan& plan, int end, const FormantStep& formants)
    {
        // At most 36 dB either way: speech often needs more than 24 dB where
        // a formant lands on what was a gap, and beyond 36 little improves
        // while a quiet band's hiss would be raised further.
        constexpr float limit = 63.095734f, limitNepers = 4.1446532f;
        const auto& envelope = *formants.envelope;
        // Envelope bins per frame bin; a whole number for every frame in use,
        // so the source needs no interpolation there.
        const float binScale = (float) SpectralEnvelope::frameSize / (float) plan.frameSize;
        const int step = SpectralEnvelope::frameSize % plan.frameSize == 0 ? SpectralEnvelope::frameSize / plan.frameSize : 0;
        const float lookup = formants.lookupFactor * binScale;

        if (formants.amount >= 1.0f)
        {
            const float* magnitudes = envelope.magnitudes();
            for (int k = 1; k < end; ++k)
            {
                const float source = step > 0 ? magnitudes[k * step] : envelope.magnitudeAt ((float) k * binScale);
                gains[k] = std::clamp (envelope.magnitudeAt ((float) k * lookup) / source, 1.0f / limit, limit);
            }
            return;
        }

        // Fading in or out: the same gain raised to the amount.
        for (int k = 1; k < end; ++k)
        {
            const float difference = envelope.logMagnitudeAt ((float) k * lookup) - envelope.logMagnitudeAt ((float) k * binScale);
            gains[k] = fastmath::exp (formants.amount * std::clamp (difference, -limitNepers, limitNepers));
        }
    }

    /** See FormantStep. Bins a squeezed frame has silenced are skipped; the
        gains are made again only when the envelope or the step has changed. */
    void correctFormants (float* spectrum, const FramePlan& plan, float ratio, const FormantStep& formants, PhaseVocoderChannel& channel)
    {
        const int half = plan.halfFrame;
        const int end = std::min (half, phasevocoder::firstAliasingBin (half, ratio));
        const PhaseVocoderChannel::FormantGains wanted { formants.envelope, formants.envelope->getVersion(), formants.lookupFactor,
                                                         formants.amount, plan.frameSize, end };
        auto& made = channel.formantGainsMadeFor;
        float* gains = channel.formantGains.get();
        if (made.envelope != wanted.envelope || made.version != wanted.version || made.lookupFactor != wanted.lookupFactor
            || made.amount != wanted.amount || made.frameSize != wanted.frameSize || made.end != wanted.end)
        {
            makeFormantGains (gains, plan, end, formants);
            made = wanted;
        }

        float* re = spectrum;
        float* negIm = spectrum + half;
        for (int k = 1; k < end; ++k)
        {
            re[k] *= gains[k];
            negIm[k] *= gains[k];
        }
    }

    /** Reading a frame r times faster moves every bin k to k r: bins at or
        above (N / 2) / r would pass Nyquist and fold back as inharmonic
        tones, so for r above 1 they are silenced before the inverse. The
        phase step has already cleared them (and skipped their work); the
        Nyquist bin, which it leaves as analysed, goes here. */
    inline void removeNyquistThatWouldAlias (float* spectrum, int half, float ratio)
    {
        if (ratio > 1.0f)
            spectrum[half] = 0.0f;
    }

    /** The DC bin cannot turn its phase, so kept as analysed it would carry
        the leakage of low partials into the output unshifted: a 41 Hz string
        shifted by any interval kept a trace of itself at -30 dB, and every
        steady tone left an alias of itself at the frame rate (220 Hz an
        octave down at 48 kHz: 32.5 Hz at -68 dB). A shifting frame therefore
        clears it, except where the frame's energy rose by more than 3 dB (the
        phase step's onset test): there the bins keep their analysed phases,
        and a cleared DC would spread a step ahead of the attack. */
    inline void clearUnshiftedDc (float* spectrum, float ratio, float lastEnergy, float energy)
    {
        if (ratio != 1.0f && ! (lastEnergy < 0.5f * energy))
            spectrum[0] = 0.0f;
    }

    /** L = N: the positions are the samples themselves. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void addUnresampledFrame (const FrameData& f, float* accumulator)
    {
        f.plan.transform->inverse (f.spectrum, f.work);
        multiplyAddRotated<V> (accumulator, f.work, f.synthesisWindow, f.plan.frameSize, f.plan.rotateFrame);
    }

    /** L = N / D: every D-th sample, from the short inverse of the folded spectrum. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void addFoldedFrame (const FrameData& f, float* accumulator, int length)
    {
        // Fold N -> N/2 -> ... -> L, alternating between the two free scratch arrays.
        float* from = f.spectrum;
        float* to = f.synthesis;
        for (int m = f.plan.frameSize; m > length; m /= 2)
        {
            foldSpectrum<V> (from, m, to);
            std::swap (from, to);
        }

        f.plan.shortTransform->inverse (from, f.work);
        multiplyAddRotated<V> (accumulator, f.work, f.shortSynthesisWindow, length, f.plan.rotateFrame);
    }

    /** Any other L: the whole frame, windowed, then interpolated. */
    template <typename V>
    POLYVOXETER_VECTOR_INLINE void addResampledFrame (const FrameData& f, float* accumulator, int length)
    {
        const int n = f.plan.frameSize;
        f.plan.transform->inverse (f.spectrum, f.work);

        // Synthesis window with the output gain, undoing the rotation.
        multiplyRotated<V> (f.synthesis, f.work, f.synthesisWindow, n, f.plan.rotateFrame);
        // The interpolation's last steps read two samples past the frame
        // (its first reads one before it, which stays zero).
        f.synthesis[n] = 0.0f;
        f.synthesis[n + 1] = 0.0f;

        addInterpolated<V> (accumulator, f.synthesis, length, n, f.ratio);
    }

    template <typename V>
    POLYVOXETER_VECTOR_INLINE void processFrame (const FrameData& f)
    {
        const FramePlan& plan = f.plan;
        const int n = plan.frameSize;

        // Analysis window; a rotated frame starts at its centre.
        windowInput<V> (f.work, f.channel.inputFifo.get(), plan.window, n, plan.rotateFrame);

        plan.transform->forward (f.spectrum, f.work);
        const float lastEnergy = f.channel.lastMagnitude[0]; // the step keeps each frame's energy there
        // Close pairs of partials are rebuilt on frames centred at time zero,
        // where the window's shape is real (see PeakPairs).
        const bool rebuildPairs = plan.rotateFrame;
        if (rebuildPairs)
            f.peakPairs.find (f.spectrum, plan.halfFrame, phasevocoder::firstAliasingBin (plan.halfFrame, f.phaseRatio),
                              f.channel.lastMagnitude.get(), f.channel.lastPhase.get(), f.channel.phaseSum.get());
        phasevocoder::advanceBinPhases (f.spectrum, f.channel.lastPhase.get(), f.channel.phaseSum.get(),
                                        f.channel.lastMagnitude.get(), plan.halfFrame, plan.binPhaseStep, f.phaseRatio,
                                        f.phaseStepScratch);
        if (rebuildPairs)
            f.peakPairs.rebuild (f.spectrum, plan.halfFrame, plan.binPhaseStep, f.phaseRatio, f.channel.lastPhase.get(),
                                 f.channel.phaseSum.get(), f.channel.lastMagnitude.get());
        removeNyquistThatWouldAlias (f.spectrum, plan.halfFrame, f.ratio);
        clearUnshiftedDc (f.spectrum, f.ratio, lastEnergy, f.channel.lastMagnitude[0]);
        if (f.formants.envelope != nullptr && f.formants.amount > 0.0f)
            correctFormants (f.spectrum, plan, f.ratio, f.formants, f.channel);
        if (f.gain != 1.0f)
            for (int i = 0; i < n; ++i)
                f.spectrum[i] *= f.gain;

        // Read the frame ratio times faster (or slower), which moves every
        // frequency by the ratio: output i is the frame at i * ratio, for the
        // L = floor (N / ratio) outputs that lie inside it. Add them into the
        // accumulator; L is kept within it whatever ratio arrives.
        const int hop = plan.hop;
        const int length = std::clamp (plan.resampledLength (f.ratio), 1, f.channel.fifoCapacity - hop);
        float* accumulator = f.channel.accumulatorForFrame (length, hop);

        // At a ratio of exactly 1 the positions are the samples themselves; at
        // exactly D (2 or 4) they are every D-th one.
        const bool exactLength = (float) length * f.ratio == (float) n;
        if (length == n && exactLength)
            addUnresampledFrame<V> (f, accumulator);
        else if (plan.shortTransform != nullptr && length == plan.shortTransform->getLength() && exactLength)
            addFoldedFrame<V> (f, accumulator, length);
        else
            addResampledFrame<V> (f, accumulator, length);

        f.channel.emitHop (hop);
    }

    void processFrameSse2 (const FrameData& f) { processFrame<simd::Float4> (f); }

#if POLYVOXETER_FLOAT8_AVX2
    POLYVOXETER_AVX2 void processFrameAvx2 (const FrameData& f) { processFrame<simd::Float8> (f); }
#endif
} // namespace

void PhaseVocoderFrame::process (const FramePlan& plan, PhaseVocoderChannel& channel, float ratio, const FormantStep& formants,
                                 float gain, float phaseRatio)
{
    const FrameData data { plan,          channel, ratio, spectrum.get(), work.get(), synthesis, synthesisWindow.get(),
                           shortSynthesisWindow.get(), phaseStepScratch, peakPairs, formants, gain, phaseRatio > 0.0f ? phaseRatio : ratio };
#if POLYVOXETER_FLOAT8_AVX2
    if (simd::useAvx2())
        return processFrameAvx2 (data);
#endif
    processFrameSse2 (data);
}

//==============================================================================

void PhaseVocoderShifter::allocateBuffers (int fifoCapacity, int binCapacity, int maxFrameSize)
{
    leftChannel.allocate (fifoCapacity, maxFrameSize, binCapacity);
    rightChannel.allocate (fifoCapacity, maxFrameSize, binCapacity);
    frame.allocate (maxFrameSize);
}

void PhaseVocoderShifter::setPlan (const FramePlan& newPlan)
{
    plan = newPlan;
    frame.prepare (plan);
}

void PhaseVocoderShifter::clearBuffers()
{
    leftChannel.clear();
    rightChannel.clear();
    frame.clear();
}

void PhaseVocoderShifter::copyLeftToRight()
{
    rightChannel.copyFrom (leftChannel);
}

void PhaseVocoderShifter::moveInput (PhaseVocoderChannel& channel) const
{
    std::memmove (channel.inputFifo.get(), channel.inputFifo.get() + plan.hop, sizeof (float) * (size_t) plan.fifoOffset);
}

void PhaseVocoderShifter::setFormantEnvelopes (const SpectralEnvelope* left, const SpectralEnvelope* right)
{
    leftEnvelope = left;
    rightEnvelope = right;
}

void PhaseVocoderShifter::advanceFormantFade()
{
    // About 1024 samples from off to on, whatever the hop.
    const float step = (float) plan.hop / 1024.0f;
    formantAmount = formantsOn ? std::min (1.0f, formantAmount + step) : std::max (0.0f, formantAmount - step);
}

FormantStep PhaseVocoderShifter::formantStep (const SpectralEnvelope* envelope) const
{
    return { envelope, frameRatio / formantShift, formantAmount };
}

void PhaseVocoderShifter::startGlide (float target, float plannedRatio)
{
    glideTarget = target;
    plannedLevel = FramePlan::levelForRatio (plannedRatio);
    // Small steps: the frames of one ratio overlap those of the next, and
    // the smaller the step, the less their partials drift apart there.
    constexpr int glideSamples = 720;
    glideFramesLeft = std::max (1, (glideSamples + plan.hop - 1) / std::max (1, plan.hop));
}

void PhaseVocoderShifter::advanceGlide()
{
    framePhaseRatio = frameRatio;
    if (glideFramesLeft <= 0)
        return;

    const float previous = frameRatio;
    frameRatio *= std::pow (glideTarget / frameRatio, 1.0f / (float) glideFramesLeft);
    if (--glideFramesLeft == 0)
        frameRatio = glideTarget;
    frameGain = FramePlan::levelForRatio (frameRatio) / plannedLevel;

    // The new frame's partials should be in phase with the last frame's where
    // the two overlap most, midway between their window centres; the usual
    // advance (by the new ratio over one hop) only holds for a steady ratio.
    const float hop = (float) plan.hop;
    // A frame read at ratio r spans N / r output samples.
    const float lastLength = (float) plan.frameSize / previous, newLength = (float) plan.frameSize / frameRatio;
    if (plan.rotateFrame)
    {
        // Phases refer to the frames' centres, (hop + (N / r' - N / r) / 2) apart.
        framePhaseRatio = 0.5f * (previous + frameRatio) * (1.0f + 0.5f * (newLength - lastLength) / hop);
    }
    else
    {
        // Phases refer to the frames' starts, hop apart.
        const float midway = 0.5f * (0.5f * lastLength + hop + 0.5f * newLength);
        framePhaseRatio = frameRatio + (previous - frameRatio) * midway / hop;
    }
}

void PhaseVocoderShifter::finishMonoFrame()
{
    writePosition = plan.fifoOffset;
    advanceGlide();
    advanceFormantFade();
    frame.process (plan, leftChannel, frameRatio, formantStep (leftEnvelope), frameGain, framePhaseRatio);
    moveInput (leftChannel);
}

void PhaseVocoderShifter::finishStereoFrame()
{
    writePosition = plan.fifoOffset;
    advanceGlide();
    advanceFormantFade();
    frame.process (plan, leftChannel, frameRatio, formantStep (leftEnvelope), frameGain, framePhaseRatio);
    frame.process (plan, rightChannel, frameRatio, formantStep (rightEnvelope), frameGain, framePhaseRatio);
    moveInput (leftChannel);
    moveInput (rightChannel);
}
