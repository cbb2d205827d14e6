#include "PVPitchShifterFixLen.h"

PVPitchShifterFixLen::PVPitchShifterFixLen()
{
    allocateBuffers (fifoCapacity, binCapacity, maxFrameSize);
    update();
    reset();
}

void PVPitchShifterFixLen::reset()
{
    clearBuffers();
    writePosition = plan.fifoOffset;
}

void PVPitchShifterFixLen::update()
{
    // Small steps down keep a fine frequency grid with 1024 samples; near
    // unison the short frame keeps the delay at 512; upward shifts use long
    // rotated frames and shrink the hop so the squeezed frames still overlap.
    if (ratio < 0.999f)
        plan = FramePlan::make (window1024, fft1024, 4.0f, false, ratio, 1.0f / 1024.0f);
    else if (ratio < 1.001f)
        plan = FramePlan::make (window512, fft512, 4.0f, false, ratio, 1.0f / 512.0f);
    else
        plan = FramePlan::make (window2048, fft2048, 4.0f * ratio, true, ratio, 1.0f / 2048.0f);

    frameRatio = ratio;
    writePosition = plan.fifoOffset;
}
