/*
 * Accumulates peak and RMS levels over successive signal blocks, each placed in input time by its
 * inputTimePosition.
 */
#include "LevelMeter.h"

#include <cmath>
#include <limits>

namespace
{
double toDecibels (double gain)
{
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
}
} // namespace

void LevelMeter::add (const SignalBlock& block)
{
    // Only the part of the block inside input time [0, rmsSpanLength) counts toward RMS. With
    // rmsSpanLength 1000 and 512-sample blocks, a block at −100 covers samples 100 to 512, and a
    // block at 900 covers 0 to 100.
    const auto spanStart = juce::jlimit<juce::int64> (0, block.numSamples, -block.inputTimePosition);
    const auto spanEnd = juce::jlimit<juce::int64> (0, block.numSamples, rmsSpanLength - block.inputTimePosition);

    for (int channel = 0; channel < block.numChannels; ++channel)
    {
        const float* samples = block.channels[channel];
        for (int i = 0; i < block.numSamples; ++i)
        {
            if (std::isfinite (samples[i]))
            {
                peak = std::max (peak, std::abs (samples[i]));
                ++finite;
            }
            else
            {
                ++nonFinite;
            }
        }
        for (auto i = spanStart; i < spanEnd; ++i)
        {
            if (std::isfinite (samples[i]))
            {
                sumOfSquares += (double) samples[i] * (double) samples[i];
                ++rmsSampleCount;
            }
        }
    }
}

double LevelMeter::peakDecibels() const { return toDecibels (peak); }

double LevelMeter::rmsDecibels() const
{
    // With nothing measured, the RMS reads as −infinity, the same as silence.
    return rmsSampleCount > 0 ? toDecibels (std::sqrt (sumOfSquares / (double) rmsSampleCount)) : toDecibels (0.0);
}

juce::String LevelMeter::formatPeak() const
{
    // Without a single finite sample, the text tells NaN or infinity apart from no samples at all.
    if (finite == 0)
        return nonFinite > 0 ? "no finite samples" : "no audio";
    return format (peakDecibels());
}

juce::String LevelMeter::formatRms() const
{
    if (rmsSampleCount == 0)
        return nonFinite > 0 ? "no finite samples" : "no audio";
    return format (rmsDecibels());
}

juce::String LevelMeter::format (double decibels)
{
    return std::isfinite (decibels) ? juce::String (decibels, 1) + " dBFS" : juce::String ("-inf dBFS");
}
