#include "SwellGain.h"

#include <cmath>

void SwellGain::reset()
{
    for (auto& channel : channels)
    {
        channel = {};
        channel.gain = enabled ? 0.0 : 1.0;
    }
}

void SwellGain::initialise()
{
    threshold = 0.0;
    enabled = false;
    riseCoefficient = 1.0;
    envelopeCoefficient = 1.0;
    rampLength = 128;
    inverseRampLength = 1.0 / 128.0;
}

void SwellGain::setParameters (double sensitivity, double newRiseCoefficient, int newRampLength)
{
    riseCoefficient = newRiseCoefficient;
    // Peak-to-mean ratio of an onset: 20 at sensitivity 0, 5 at sensitivity 1.
    threshold = (1.0 - sensitivity) * 15.0 + 5.0;
    enabled = sensitivity > 0.0;
    // Both envelopes follow with a 10 ms time constant.
    envelopeCoefficient = std::exp (-1000.0 / ((double) sampleRate * 10.0));
    // The fall takes half the length the owner asks for.
    rampLength = (int) ((double) newRampLength * 0.5);
    inverseRampLength = 1.0 / (double) rampLength;
}

double SwellGain::advance (Channel& c, double input)
{
    const double a = input > envelopeFloor ? input : envelopeFloor;
    const double k = envelopeCoefficient;

    c.peak = (c.peak - a) * k + a;
    if (a > c.peak)
        c.peak = a;

    c.mean = (c.mean - a) * k + a;

    if (enabled && c.peak / c.mean > threshold)
    {
        c.rampCounter = rampLength;
        // A zero-length fall (rampLength below 2) leaves the gain rising.
        if (rampLength > 0)
            c.rampStep = c.gain * inverseRampLength; // restarts from the present gain
    }

    if (c.rampCounter > 0)
    {
        --c.rampCounter;
        c.gain -= c.rampStep;

        if (c.gain <= 0.0)
        {
            c.gain = 0.0;
            c.rampCounter = 0;
        }
    }
    else
    {
        c.gain = (c.gain - 1.0) * riseCoefficient + 1.0;
    }

    return c.gain;
}

void SwellGain::processSample (double& gainOut, double input, int channel)
{
    if (channel < 0 || channel >= (int) channels.size())
        return;

    gainOut = advance (channels[(size_t) channel], input);
}

void SwellGain::processStereo (double& gainOut0, double& gainOut1, double input0, double input1, bool linked)
{
    if (linked)
    {
        const double louder = std::abs (input0) > std::abs (input1) ? input0 : input1;
        gainOut0 = advance (channels[0], louder);
        gainOut1 = gainOut0;
        // Channel 1 shadows channel 0, so a switch to independent operation
        // continues from the linked state without a jump.
        channels[1] = channels[0];
    }
    else
    {
        gainOut0 = advance (channels[0], input0);
        gainOut1 = advance (channels[1], input1);
    }
}
