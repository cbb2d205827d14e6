#pragma once

#include "DspBase.h"
#include "PeakPairs.h"
#include "PhaseAdvance.h"
#include "RealFFT.h"

#include <cstdint>
#include <memory>

class SpectralEnvelope;

/** Hann window w[i] = (1 - cos (i 2 pi / (N - 1))) / 2 in single precision,
    with its sum accumulated in float in index order (the level of the
    shifters' output gain depends on that sum). */
class HannWindow
{
public:
    explicit HannWindow (int length);

    const float* data() const { return values.get(); }
    float sum() const { return total; }
    int length() const { return size; }

private:
    std::unique_ptr<float[]> values;
    int size = 0;
    float total = 0.0f;
};

/** How a shifter cuts its input into frames and rebuilds its output: fixed
    for one regime (PVPitchShifterFixLen) or one sample rate (PVPitchShifter2). */
struct FramePlan
{
    int frameSize = 0;
    int halfFrame = 0;
    int hop = 0;
    /** Input samples each frame shares with the next: frameSize - hop. */
    int fifoOffset = 0;
    float overlapFactor = 4.0f;
    /** Phase a bin-1 sinusoid advances over one hop. */
    float binPhaseStep = 0.0f;
    /** Frames are rotated by half a frame around the transforms, which puts
        the window's centre at time zero (used for upward shifts). */
    bool rotateFrame = false;
    float outputGain = 1.0f;
    /** 1/N: the transforms leave the inverse unscaled. */
    float inverseScale = 1.0f;
    const float* window = nullptr;
    rfft::RealTransform* transform = nullptr;
    /** Optional transform of length N / D (D a power of two >= 2). When a
        frame resamples to exactly that many samples, the interpolation only
        picks every D-th sample, so the inverse runs at the short length on the
        spectrum folded D times (same samples, fewer operations). */
    rfft::RealTransform* shortTransform = nullptr;

    /** hop = floor (N / overlap); the gain follows the ratio the plan is made
        for: (N / window sum) * 2 * ((log2 ratio + 2) * 0.3 + 0.4) / overlap * 0.75. */
    static FramePlan make (const HannWindow& window, rfft::RealTransform& transform, float overlapFactor,
                           bool rotateFrame, float gainRatio, float inverseScale);

    /** How the output gain depends on the ratio the plan is made for:
        (log2 ratio + 2) * 0.3 + 0.4. */
    static float levelForRatio (float ratio);

    /** Length of one frame after resampling by the ratio: floor (N / ratio). */
    int resampledLength (float ratio) const;

    /** Keeps t as shortTransform if frames at this ratio resample to its length
        and that length divides N. */
    void offerShortTransform (rfft::RealTransform& t, float ratio);
};

/** What one frame does to keep (or move) the input's formants: every bin
    k that the frame moves to k * ratio is scaled by
    exp (amount * clamp (lnE (k * ratio / shift) - lnE (k), +-36 dB)),
    with lnE the envelope of the frame's input channel in its own bins. With
    no envelope, or amount 0, the frame is left exactly as it was. */
struct FormantStep
{
    const SpectralEnvelope* envelope = nullptr;
    /** ratio / shift: where the kept envelope is read for each bin. */
    float lookupFactor = 1.0f;
    float amount = 0.0f;
};

/** Signal state of one channel of a shifter. */
class PhaseVocoderChannel
{
public:
    /** frameCapacity floats for each FIFO (a frame at most), fifoCapacity for
        the accumulator, binCapacity per phase array; all zero. */
    void allocate (int fifoCapacity, int frameCapacity, int binCapacity);
    /** Zeroes the signal state (only the accumulator's live window can be non-zero). */
    void clear();
    void copyFrom (const PhaseVocoderChannel& other);

    /** Where a frame of length samples is added (frame sample 0 at the result).
        The overlap-add window slides along the accumulator and is moved back to
        the front only when it would run past the end, instead of every hop. */
    float* accumulatorForFrame (int length, int hop);
    /** Hands the next hop samples to the output FIFO and slides past them. */
    void emitHop (int hop);

    std::unique_ptr<float[]> inputFifo, outputFifo, accumulator, lastPhase, phaseSum, lastMagnitude;

    /** The formant gains of bins 1 .. end - 1, and what they were made from:
        frames reuse them until the envelope or the step changes. */
    struct FormantGains
    {
        const SpectralEnvelope* envelope = nullptr;
        uint32_t version = 0;
        float lookupFactor = 0.0f;
        float amount = 0.0f;
        int frameSize = 0;
        int end = 0;
    };
    std::unique_ptr<float[]> formantGains;
    FormantGains formantGainsMadeFor;

    int fifoCapacity = 0;
    int frameCapacity = 0;
    int binCapacity = 0;
    /** The live overlap-add window: accumulator[accumulatorStart + i] for
        i < accumulatorExtent; every other accumulator position holds zero. */
    int accumulatorStart = 0;
    int accumulatorExtent = 0;
};

/** The frame algorithm shared by every phase-vocoder shifter: window,
    transform, scale each bin's phase advance by the ratio (on rotated frames
    rebuilding close pairs of partials, see PeakPairs), drop DC outside
    onsets (it cannot be shifted), transform back, window, read the frame at
    ratio times its speed (4-point Lagrange interpolation at i * ratio, for
    the floor (N / ratio) outputs inside it) and overlap-add it. The object
    owns the scratch frames that the channels take turns using. */
class PhaseVocoderFrame
{
public:
    void allocate (int maxFrameSize);
    void clear();

    /** Builds the plan's synthesis window (window * 1/N * output gain, so the
        loops multiply once per sample). Allocates nothing: update() may call it. */
    void prepare (const FramePlan& plan);

    // Audio thread. The plan must be the one last prepared.
    /** gain scales the frame on top of the plan's output gain; phaseRatio,
        where given (above 0), scales the bins' phase advance instead of the
        ratio the frame is resampled by (see PhaseVocoderShifter's glide). */
    void process (const FramePlan& plan, PhaseVocoderChannel& channel, float ratio, const FormantStep& formants = {},
                  float gain = 1.0f, float phaseRatio = 0.0f);

private:
    std::unique_ptr<float[]> spectrum, work, synthesisStorage, synthesisWindow, shortSynthesisWindow;
    /** The frame before interpolation, inside synthesisStorage with zeros
        before and after it for the interpolation's outer taps. */
    float* synthesis = nullptr;
    phasevocoder::PhaseStepScratch phaseStepScratch;
    phasevocoder::PeakPairs peakPairs;
    int capacity = 0;
};

/** Sample-by-sample engine of the phase-vocoder shifters: each channel writes
    into its input FIFO and reads the finished output of the last frame; every
    hop samples a frame runs on each channel. Derived classes choose the plan
    and the ratio the frames use. */
class PhaseVocoderShifter : public ModuleBase
{
public:
    // Audio thread. Inline, so that owners that know the shifter's type pay
    // for a call only once per hop, when a frame runs.
    void processStereo (double& left, double& right) override
    {
        const int read = writePosition - plan.fifoOffset;
        leftChannel.inputFifo[(size_t) writePosition] = (float) left;
        rightChannel.inputFifo[(size_t) writePosition] = (float) right;
        left = (double) leftChannel.outputFifo[(size_t) read];
        right = (double) rightChannel.outputFifo[(size_t) read];
        if (++writePosition >= plan.frameSize)
            finishStereoFrame();
    }

    void processMono (double& sample) override
    {
        leftChannel.inputFifo[(size_t) writePosition] = (float) sample;
        sample = (double) leftChannel.outputFifo[(size_t) (writePosition - plan.fifoOffset)];
        if (++writePosition >= plan.frameSize)
            finishMonoFrame();
    }

    /** Copies the left channel's signal state over the right one, so that a
        switch from one to two channels continues from where the left was. */
    void copyLeftToRight();

    int getFrameSize() const { return plan.frameSize; }
    int getHop() const { return plan.hop; }
    int getFifoOffset() const { return plan.fifoOffset; }
    float getOverlapFactor() const { return plan.overlapFactor; }
    bool isFrameRotated() const { return plan.rotateFrame; }
    float getOutputGain() const { return plan.outputGain; }
    float getBinPhaseStep() const { return plan.binPhaseStep; }
    /** Samples one frame spans after resampling, at the ratio the frames use now. */
    int getResampledLength() const { return plan.resampledLength (frameRatio); }

    /** The envelopes of the input's two channels, owned by the caller; null
        turns the formant correction off for good. Set-up only. */
    void setFormantEnvelopes (const SpectralEnvelope* left, const SpectralEnvelope* right);
    /** Formant preservation on or off, and the factor that moves the kept
        envelope (2^(semitones / 12)); from the next frame on. Turning it on or
        off fades the correction in or out over about 1024 samples. */
    void setFormantCorrection (bool on, float shiftFactor)
    {
        formantsOn = on;
        formantShift = shiftFactor;
    }
    /** True while frames correct formants, a fade-out included. */
    bool isFormantCorrectionActive() const { return formantsOn || formantAmount > 0.0f; }
    float getFormantAmount() const { return formantAmount; }

protected:
    void allocateBuffers (int fifoCapacity, int binCapacity, int maxFrameSize);
    void clearBuffers();
    /** Adopts a plan (after allocateBuffers); allocates nothing. */
    void setPlan (const FramePlan& newPlan);

    FramePlan plan;
    /** Starts moving the frames' ratio to target over the next frames, about
        720 samples in all; the gain follows as a plan made for each ratio
        would set it, against plannedRatio's. */
    void startGlide (float target, float plannedRatio);
    /** Ends any glide where it is; frames keep the ratio and gain they have. */
    void stopGlide() { glideFramesLeft = 0; }

    /** The ratio the next frame uses, its gain on top of the plan's, and the
        ratio its bins' phases advance by (the same but while gliding). */
    float frameRatio = 1.0f;
    float frameGain = 1.0f;
    float framePhaseRatio = 1.0f;
    int writePosition = 0;

private:
    void moveInput (PhaseVocoderChannel& channel) const;
    /** Moves the fade one hop on; the step for a channel with this envelope. */
    void advanceFormantFade();
    /** Moves the ratio one step on while a glide lasts. */
    void advanceGlide();
    FormantStep formantStep (const SpectralEnvelope* envelope) const;
    /** The input FIFOs are full: runs a frame on each channel and starts the next hop. */
    void finishMonoFrame();
    void finishStereoFrame();

    PhaseVocoderChannel leftChannel, rightChannel;
    PhaseVocoderFrame frame;

    const SpectralEnvelope* leftEnvelope = nullptr;
    const SpectralEnvelope* rightEnvelope = nullptr;
    bool formantsOn = false;
    float formantShift = 1.0f;
    float formantAmount = 0.0f;

    float glideTarget = 1.0f;
    float plannedLevel = 1.0f;
    int glideFramesLeft = 0;
};
