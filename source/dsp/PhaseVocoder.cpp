#include "PhaseVocoder.h"

#include "Float4.h"
#include "PhaseAdvance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    plan.outputGain = ((float) plan.frameSize / window.sum()) * 2.0f
                      * ((std::log2 (gainRatio) + 2.0f) * 0.3f + 0.4f) * (1.0f / overlapFactor) * 0.75f;
    plan.inverseScale = inverseScale;
    plan.window = window.data();
    plan.transform = &transform;
    return plan;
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

void PhaseVocoderChannel::allocate (int newFifoCapacity, int newBinCapacity)
{
    fifoCapacity = newFifoCapacity;
    binCapacity = newBinCapacity;
    inputFifo = std::make_unique<float[]> ((size_t) fifoCapacity);
    outputFifo = std::make_unique<float[]> ((size_t) fifoCapacity);
    accumulator = std::make_unique<float[]> ((size_t) fifoCapacity);
    lastPhase = std::make_unique<float[]> ((size_t) binCapacity);
    phaseSum = std::make_unique<float[]> ((size_t) binCapacity);
    accumulatorStart = 0;
    accumulatorExtent = 0;
}

void PhaseVocoderChannel::clear()
{
    std::fill_n (inputFifo.get(), fifoCapacity, 0.0f);
    std::fill_n (outputFifo.get(), fifoCapacity, 0.0f);
    std::fill_n (accumulator.get(), fifoCapacity, 0.0f);
    std::fill_n (lastPhase.get(), binCapacity, 0.0f);
    std::fill_n (phaseSum.get(), binCapacity, 0.0f);
    accumulatorStart = 0;
    accumulatorExtent = 0;
}

void PhaseVocoderChannel::copyFrom (const PhaseVocoderChannel& other)
{
    std::copy_n (other.inputFifo.get(), fifoCapacity, inputFifo.get());
    std::copy_n (other.outputFifo.get(), fifoCapacity, outputFifo.get());
    std::copy_n (other.accumulator.get(), fifoCapacity, accumulator.get());
    std::copy_n (other.lastPhase.get(), binCapacity, lastPhase.get());
    std::copy_n (other.phaseSum.get(), binCapacity, phaseSum.get());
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
    using simd::Float4;

    /** out[i] = a[i] * b[i]. */
    template <typename V>
    void multiply (float* out, const float* a, const float* b, int count)
    {
        int i = 0;
        for (; i + V::width <= count; i += V::width)
            simd::store (out + i, simd::load (a + i) * simd::load (b + i));
        for (; i < count; ++i)
            out[i] = a[i] * b[i];
    }

    /** out[i] += a[i] * b[i]. */
    template <typename V>
    void multiplyAdd (float* out, const float* a, const float* b, int count)
    {
        int i = 0;
        for (; i + V::width <= count; i += V::width)
            simd::store (out + i, simd::load (out + i) + simd::load (a + i) * simd::load (b + i));
        for (; i < count; ++i)
            out[i] += a[i] * b[i];
    }

    /** The analysis window: out[i] = in[i] * w[i], both rotated by half a frame when rotate is set. */
    template <typename V>
    void windowInput (float* out, const float* in, const float* w, int n, bool rotate)
    {
        const int half = n / 2;
        if (! rotate)
            return multiply<V> (out, in, w, n);
        multiply<V> (out, in + half, w + half, half);
        multiply<V> (out + half, in, w, half);
    }

    /** out[i] = a[i] * b[i] where a is rotated by half a frame when rotate is set. */
    template <typename V>
    void multiplyRotated (float* out, const float* a, const float* b, int n, bool rotate)
    {
        const int half = n / 2;
        if (! rotate)
            return multiply<V> (out, a, b, n);
        multiply<V> (out, a + half, b, half);
        multiply<V> (out + half, a, b + half, half);
    }

    /** out[i] += a[i] * b[i] where a is rotated by half a frame when rotate is set. */
    template <typename V>
    void multiplyAddRotated (float* out, const float* a, const float* b, int n, bool rotate)
    {
        const int half = n / 2;
        if (! rotate)
            return multiplyAdd<V> (out, a, b, n);
        multiplyAdd<V> (out, a + half, b, half);
        multiplyAdd<V> (out + half, a, b + half, half);
    }

    /** One step of linear interpolation, as the scalar reference writes it. */
    inline float interpolate (const float* y, int i, int n, float step)
    {
        const float position = (float) (i * n) * step;
        const int j = (int) position;
        const float fraction = position - (float) j;
        return (1.0f - fraction) * y[j] + fraction * y[j + 1];
    }

    /** accumulator[i] += y at i * n / length, linearly interpolated, for i <
        length. The positions are computed lane by lane with the same float
        operations as interpolate(), so every lane rounds alike. */
    template <typename V>
    void addInterpolated (float* accumulator, const float* y, int length, int n, float step)
    {
        constexpr int w = V::width;
        int32_t lane[w];
        for (int k = 0; k < w; ++k)
            lane[k] = k * n;
        auto sampleIndex = simd::loadInt (lane);
        const auto indexStep = simd::broadcastInt (w * n);
        const V stepV = simd::broadcast (step), one = simd::broadcast (1.0f);

        int i = 0;
        for (; i + w <= length; i += w)
        {
            const V position = simd::toFloat (sampleIndex) * stepV;
            const auto j = simd::truncateToInt (position);
            const V fraction = position - simd::toFloat (j);
            const V a = simd::gather (y, j), b = simd::gather (y + 1, j);
            simd::store (accumulator + i, simd::load (accumulator + i) + ((one - fraction) * a + fraction * b));
            sampleIndex = sampleIndex + indexStep;
        }
        for (; i < length; ++i)
            accumulator[i] += interpolate (y, i, n, step);
    }

    /** The spectrum of x[2m] (length / 2 points) from that of x (length
        points), both in the RealFFT layout: Y[k] = X[k] + conj X[length/2 - k]. */
    template <typename V>
    void foldSpectrum (const float* x, int length, float* y)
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
            simd::store (y + k, simd::load (xRe + k) + simd::reverse (simd::load (xRe + mirror)));
            simd::store (yNegIm + k, simd::load (xNegIm + k) - simd::reverse (simd::load (xNegIm + mirror)));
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
    synthesis = std::make_unique<float[]> ((size_t) capacity + 1);
    synthesisWindow = std::make_unique<float[]> ((size_t) capacity);
    shortSynthesisWindow = std::make_unique<float[]> ((size_t) capacity);
}

void PhaseVocoderFrame::clear()
{
    std::fill_n (spectrum.get(), capacity, 0.0f);
    std::fill_n (work.get(), capacity, 0.0f);
    std::fill_n (synthesis.get(), capacity + 1, 0.0f);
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

void PhaseVocoderFrame::process (const FramePlan& plan, PhaseVocoderChannel& channel, float ratio)
{
    const int n = plan.frameSize;

    // Analysis window; a rotated frame starts at its centre.
    windowInput<Float4> (work.get(), channel.inputFifo.get(), plan.window, n, plan.rotateFrame);

    plan.transform->forward (spectrum.get(), work.get());
    phasevocoder::advanceBinPhases (spectrum.get(), channel.lastPhase.get(), channel.phaseSum.get(),
                                    plan.halfFrame, plan.binPhaseStep, ratio);

    // Squeeze or stretch the frame to L = N / ratio samples, which moves every
    // frequency by the ratio, and add it into the accumulator. L is kept
    // within the accumulator whatever ratio arrives.
    const int hop = plan.hop;
    const int length = std::clamp (plan.resampledLength (ratio), 1, channel.fifoCapacity - hop);
    float* accumulator = channel.accumulatorForFrame (length, hop);

    // A power-of-two L makes the positions i N / L exact: with L = N they
    // are the samples themselves, with L = N / D every D-th one.
    if (length == n)
        addUnresampledFrame (plan, accumulator);
    else if (plan.shortTransform != nullptr && length == plan.shortTransform->getLength())
        addFoldedFrame (plan, accumulator, length);
    else
        addResampledFrame (plan, accumulator, length);

    channel.emitHop (hop);
}

void PhaseVocoderFrame::addUnresampledFrame (const FramePlan& plan, float* accumulator)
{
    float* x = work.get();
    plan.transform->inverse (spectrum.get(), x);
    multiplyAddRotated<Float4> (accumulator, x, synthesisWindow.get(), plan.frameSize, plan.rotateFrame);
}

void PhaseVocoderFrame::addFoldedFrame (const FramePlan& plan, float* accumulator, int length)
{
    // Fold N -> N/2 -> ... -> L, alternating between the two free scratch arrays.
    float* from = spectrum.get();
    float* to = synthesis.get();
    for (int m = plan.frameSize; m > length; m /= 2)
    {
        foldSpectrum<Float4> (from, m, to);
        std::swap (from, to);
    }

    float* z = work.get();
    plan.shortTransform->inverse (from, z);
    multiplyAddRotated<Float4> (accumulator, z, shortSynthesisWindow.get(), length, plan.rotateFrame);
}

void PhaseVocoderFrame::addResampledFrame (const FramePlan& plan, float* accumulator, int length)
{
    const int n = plan.frameSize;
    float* x = work.get();
    float* y = synthesis.get();
    plan.transform->inverse (spectrum.get(), x);

    // Synthesis window with the output gain, undoing the rotation.
    multiplyRotated<Float4> (y, x, synthesisWindow.get(), n, plan.rotateFrame);
    y[n] = 0.0f; // guard sample for the interpolation's last step

    addInterpolated<Float4> (accumulator, y, length, n, 1.0f / (float) length);
}

//==============================================================================

void PhaseVocoderShifter::allocateBuffers (int fifoCapacity, int binCapacity, int maxFrameSize)
{
    leftChannel.allocate (fifoCapacity, binCapacity);
    rightChannel.allocate (fifoCapacity, binCapacity);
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

void PhaseVocoderShifter::processMono (double& sample)
{
    leftChannel.inputFifo[(size_t) writePosition] = (float) sample;
    sample = (double) leftChannel.outputFifo[(size_t) (writePosition - plan.fifoOffset)];

    if (++writePosition >= plan.frameSize)
    {
        writePosition = plan.fifoOffset;
        frame.process (plan, leftChannel, frameRatio);
        moveInput (leftChannel);
    }
}

void PhaseVocoderShifter::processStereo (double& left, double& right)
{
    leftChannel.inputFifo[(size_t) writePosition] = (float) left;
    rightChannel.inputFifo[(size_t) writePosition] = (float) right;
    left = (double) leftChannel.outputFifo[(size_t) (writePosition - plan.fifoOffset)];
    right = (double) rightChannel.outputFifo[(size_t) (writePosition - plan.fifoOffset)];

    if (++writePosition >= plan.frameSize)
    {
        writePosition = plan.fifoOffset;
        frame.process (plan, leftChannel, frameRatio);
        frame.process (plan, rightChannel, frameRatio);
        moveInput (leftChannel);
        moveInput (rightChannel);
    }
}
