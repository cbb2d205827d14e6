#include "PVPitchShifterFixLen.h"

#include <algorithm>
#include <cmath>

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
    FramePlan newPlan;
    if (ratio < 0.999f)
        newPlan = FramePlan::make (window1024, fft1024, 4.0f, false, ratio, 1.0f / 1024.0f);
    else if (ratio < 1.001f)
        newPlan = FramePlan::make (window512, fft512, 4.0f, false, ratio, 1.0f / 512.0f);
    else
    {
        newPlan = FramePlan::make (window2048, fft2048, 4.0f * ratio, true, ratio, 1.0f / 2048.0f);
        // An octave or two up squeezes the frame to 1024 or 512 samples.
        newPlan.offerShortTransform (fft1024, ratio);
        newPlan.offerShortTransform (fft512, ratio);
    }
    setPlan (newPlan);

    frameRatio = ratio;
    frameGain = 1.0f;
    glideTargetRatio = ratio;
    stopGlide();
    writePosition = plan.fifoOffset;
}

void PVPitchShifterFixLen::glideRatio (float newRatio)
{
    if (! (newRatio > 0.0f))
        return;
    const float highest = 2.0f * std::max (1.0f, ratio);
    const float target = std::clamp (newRatio, 0.25f, highest);
    if (target != glideTargetRatio)
    {
        glideTargetRatio = target;
        startGlide (target, ratio);
    }
}
