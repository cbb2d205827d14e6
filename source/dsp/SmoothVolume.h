#pragma once

#include "DspBase.h"

/** A gain that moves in a straight line to each new target over a fixed
    number of samples, so that level changes never click.

    setTarget() only stores the new gain; startRamp() sets off towards it. The
    first ramp after initialise() jumps straight to its target (nothing has
    been heard yet); every later ramp starts from the gain applied at that
    moment, also in the middle of a running ramp, and lasts rampLength samples
    whatever the distance. Audio thread only. */
class SmoothVolume : public CommonBase
{
public:
    /** Ramp length for a sample rate: a power of two lasting 30 to 60 ms. */
    static int rampLengthForSampleRate (float sampleRate);

    /** Stores the rate and picks the ramp length; a running ramp keeps its increment. */
    void setSampleRate (float newSampleRate) override;
    /** Silences the gain and makes the next ramp a jump. */
    void initialise() override;
    /** Signal reset of the owner: the gain stays where it is. */
    void reset() {}

    void setTarget (float gain) { targetGain = gain; }
    void startRamp();

    // Audio thread.
    void processStereo (double& left, double& right) override;
    void processMono (double& sample) override;

    double getCurrentGain() const { return currentGain; }
    double getTargetGain() const { return targetGain; }
    int getRampLength() const { return rampLength; }
    bool isRamping() const { return rampCounter < rampLength; }

private:
    void advanceRamp();

    double currentGain = 0.0;
    double targetGain = 0.0;
    double gainIncrement = 0.0;
    int rampCounter = 2048; // no ramp running
    bool firstRamp = true;
    int rampLength = 2048;
    double rampLengthValue = 2048.0;
};
