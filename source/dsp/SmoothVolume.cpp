#include "SmoothVolume.h"

int SmoothVolume::rampLengthForSampleRate (float sampleRate)
{
    if (sampleRate < 34050.0f)
        return 1024;
    if (sampleRate < 68000.0f)
        return 2048;
    if (sampleRate < 136000.0f)
        return 4096;
    return 8192;
}

void SmoothVolume::setSampleRate (float newSampleRate)
{
    CommonBase::setSampleRate (newSampleRate);

    const bool wasRamping = isRamping();
    rampLength = rampLengthForSampleRate (newSampleRate);
    rampLengthValue = (double) rampLength;

    // An idle smoother must stay idle when the length grows.
    if (! wasRamping)
        rampCounter = rampLength;
}

void SmoothVolume::initialise()
{
    firstRamp = true;
    // No ramp is running: without startRamp() the counter would otherwise
    // "finish" an empty ramp after rampLength samples and jump to the target.
    rampCounter = rampLength;
    currentGain = 0.0;
    gainIncrement = 0.0;
}

void SmoothVolume::startRamp()
{
    if (firstRamp)
    {
        currentGain = targetGain;
        firstRamp = false;
    }

    rampCounter = 0;
    gainIncrement = (targetGain - currentGain) / rampLengthValue;
}

void SmoothVolume::advanceRamp()
{
    if (rampCounter >= rampLength)
        return;

    ++rampCounter;
    currentGain += gainIncrement;

    // Land exactly on the target rather than on the rounded sum of increments.
    if (rampCounter == rampLength)
        currentGain = targetGain;
}

void SmoothVolume::processStereo (double& left, double& right)
{
    advanceRamp();
    left *= currentGain;
    right *= currentGain;
}

void SmoothVolume::processMono (double& sample)
{
    advanceRamp();
    sample *= currentGain;
}
