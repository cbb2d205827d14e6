#pragma once

#include <array>

/** Gain curve of the swell envelope: at every note onset the gain is pulled
    down to zero in a straight line and then rises back towards 1 along a
    one-pole curve, so that each new note fades in.

    An onset is a sample at which a fast peak follower of the input exceeds a
    slow mean of it by more than the threshold ratio set by the sensitivity.
    Only positive half-waves drive the envelopes. With the default settings
    (before setParameters) nothing moves. Audio thread only. */
class SwellGain
{
public:
    virtual ~SwellGain() = default;

    /** Used by the next setParameters(). */
    void setSampleRate (float newSampleRate) { sampleRate = newSampleRate; }

    /** Clears the envelopes and falls; an enabled envelope restarts from gain 0
        (the signal swells in), a disabled one sits at 1. */
    void reset();
    /** Returns the settings (not the sample rate) to the inert defaults. */
    void initialise();

    /** sensitivity 0..1 (0 switches onset detection off), riseCoefficient 0..1
        (0 recovers at once, near 1 slowly), rampLength in samples: the fall
        takes half of it. */
    void setParameters (double sensitivity, double riseCoefficient, int rampLength);

    // Audio thread.
    /** Advances channel 0 or 1 by one input sample; other channels are ignored. */
    void processSample (double& gainOut, double input, int channel);
    /** Linked: the input of larger magnitude drives one envelope for both
        channels (input1 on a tie). Independent: each channel on its own. */
    void processStereo (double& gainOut0, double& gainOut1, double input0, double input1, bool linked);

    double getThreshold() const { return threshold; }
    bool isEnabled() const { return enabled; }

private:
    struct Channel
    {
        double gain = 1.0;
        double peak = 0.0;
        double mean = 0.0;
        int rampCounter = 0; // samples left in the current fall
        double rampStep = 0.0; // gain removed per sample during the fall
    };

    // Keeps the envelopes positive, so the peak-to-mean ratio is always defined.
    static constexpr double envelopeFloor = 1.0e-20;

    double advance (Channel& channel, double input);

    std::array<Channel, 2> channels;

    float sampleRate = 44100.0f;
    double threshold = 0.0;
    bool enabled = false;
    double riseCoefficient = 1.0;
    double envelopeCoefficient = 1.0;
    int rampLength = 128;
    double inverseRampLength = 1.0 / 128.0;
};
