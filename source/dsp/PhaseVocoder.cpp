#include "PhaseVocoder.h"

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
    accumulatorExtent = 0;
}

void PhaseVocoderChannel::clear()
{
    std::fill_n (inputFifo.get(), fifoCapacity, 0.0f);
    std::fill_n (outputFifo.get(), fifoCapacity, 0.0f);
    std::fill_n (accumulator.get(), fifoCapacity, 0.0f);
    std::fill_n (lastPhase.get(), binCapacity, 0.0f);
    std::fill_n (phaseSum.get(), binCapacity, 0.0f);
    accumulatorExtent = 0;
}

void PhaseVocoderChannel::copyFrom (const PhaseVocoderChannel& other)
{
    std::copy_n (other.inputFifo.get(), fifoCapacity, inputFifo.get());
    std::copy_n (other.outputFifo.get(), fifoCapacity, outputFifo.get());
    std::copy_n (other.accumulator.get(), fifoCapacity, accumulator.get());
    std::copy_n (other.lastPhase.get(), binCapacity, lastPhase.get());
    std::copy_n (other.phaseSum.get(), binCapacity, phaseSum.get());
    accumulatorExtent = other.accumulatorExtent;
}

//==============================================================================

void PhaseVocoderFrame::allocate (int maxFrameSize)
{
    capacity = maxFrameSize;
    spectrum = std::make_unique<float[]> ((size_t) capacity);
    work = std::make_unique<float[]> ((size_t) capacity);
    synthesis = std::make_unique<float[]> ((size_t) capacity + 1);
}

void PhaseVocoderFrame::clear()
{
    std::fill_n (spectrum.get(), capacity, 0.0f);
    std::fill_n (work.get(), capacity, 0.0f);
    std::fill_n (synthesis.get(), capacity + 1, 0.0f);
}

void PhaseVocoderFrame::process (const FramePlan& plan, PhaseVocoderChannel& channel, float ratio)
{
    const int n = plan.frameSize;
    const int half = plan.halfFrame;
    const float* w = plan.window;
    const float* in = channel.inputFifo.get();
    float* x = work.get();
    float* y = synthesis.get();

    // Analysis window; a rotated frame starts at its centre.
    if (plan.rotateFrame)
    {
        for (int i = 0; i < half; ++i)
        {
            x[i] = w[i + half] * in[i + half];
            x[i + half] = w[i] * in[i];
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            x[i] = w[i] * in[i];
    }

    plan.transform->forward (spectrum.get(), x);
    phasevocoder::advanceBinPhases (spectrum.get(), channel.lastPhase.get(), channel.phaseSum.get(),
                                    half, plan.binPhaseStep, ratio);
    plan.transform->inverse (spectrum.get(), x);

    // Synthesis window with the output gain, undoing the rotation.
    const float scale = plan.inverseScale;
    const float gain = plan.outputGain;
    if (plan.rotateFrame)
    {
        for (int i = 0; i < half; ++i)
        {
            y[i] = x[i + half] * scale * w[i] * gain;
            y[i + half] = x[i] * scale * w[i + half] * gain;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            y[i] = x[i] * scale * w[i] * gain;
    }
    y[n] = 0.0f; // guard sample for the interpolation's last step

    // Squeeze or stretch the frame to L = N / ratio samples, which moves every
    // frequency by the ratio, and add it into the accumulator. L is kept
    // within the accumulator whatever ratio arrives.
    float* accumulator = channel.accumulator.get();
    const int hop = plan.hop;
    const int length = std::clamp (plan.resampledLength (ratio), 1, channel.fifoCapacity - hop);
    const float step = 1.0f / (float) length;
    for (int i = 0; i < length; ++i)
    {
        const float position = (float) (i * n) * step;
        const int j = (int) position;
        const float fraction = position - (float) j;
        accumulator[i] += (1.0f - fraction) * y[j] + fraction * y[j + 1];
    }

    // Hand out one hop and move the rest to the front. Tracking how far the
    // accumulator holds data keeps the move right when L shrinks between frames.
    std::copy_n (accumulator, hop, channel.outputFifo.get());
    const int extent = std::max (channel.accumulatorExtent, length);
    if (extent > hop)
    {
        std::memmove (accumulator, accumulator + hop, sizeof (float) * (size_t) (extent - hop));
        std::fill_n (accumulator + (extent - hop), hop, 0.0f);
        channel.accumulatorExtent = extent - hop;
    }
    else
    {
        std::fill_n (accumulator, extent, 0.0f);
        channel.accumulatorExtent = 0;
    }
}

//==============================================================================

void PhaseVocoderShifter::allocateBuffers (int fifoCapacity, int binCapacity, int maxFrameSize)
{
    leftChannel.allocate (fifoCapacity, binCapacity);
    rightChannel.allocate (fifoCapacity, binCapacity);
    frame.allocate (maxFrameSize);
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
