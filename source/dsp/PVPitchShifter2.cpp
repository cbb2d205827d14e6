#include "PVPitchShifter2.h"

PVPitchShifter2::PVPitchShifter2 (int baseFrameLength_, float overlapFactor_, bool rotateFrame_)
    : baseFrameLength (baseFrameLength_), overlapFactor (overlapFactor_), rotateFrame (rotateFrame_)
{
    // Sized for the default rate at once, so that a shifter is never without
    // buffers; owners still call setSampleRate() during set-up.
    setSampleRate (sampleRate);
    reset();
}

void PVPitchShifter2::setSampleRate (float newSampleRate)
{
    DspBase::setSampleRate (newSampleRate);

    const int multiple = newSampleRate <= 68100.0f ? 1 : (newSampleRate <= 136200.0f ? 2 : 4);
    const int frameLength = baseFrameLength * multiple;

    transform = std::make_unique<rfft::RealFFT> (frameLength);
    window = std::make_unique<HannWindow> (frameLength);
    allocateBuffers (5 * frameLength, frameLength / 2 + 1, frameLength);

    setPlan (FramePlan::make (*window, *transform, overlapFactor, rotateFrame, frameRatio,
                              (float) (1.0 / (double) frameLength)));
    writePosition = plan.fifoOffset;
}

void PVPitchShifter2::reset()
{
    clearBuffers();
    writePosition = plan.fifoOffset;
}
