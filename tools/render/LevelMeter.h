#pragma once

#include "SignalBlock.h"

#include <juce_core/juce_core.h>

/** Peak and RMS level over all channels. The peak covers everything it is
    given; the RMS only the input's time span, so that an output padded with
    latency and tail silence compares fairly with its input. Samples that are
    not finite (NaN, infinity) are counted and left out of both levels. */
class LevelMeter
{
public:
    explicit LevelMeter (juce::int64 inputLength) : rmsSpanLength (inputLength) {}

    void add (const SignalBlock& block);

    double peakDecibels() const;
    double rmsDecibels() const;

    juce::int64 nonFiniteSamples() const { return nonFinite; }

    /** The level, or "no finite samples" / "no audio" when there was nothing to measure. */
    juce::String formatPeak() const;
    juce::String formatRms() const;

    /** "-6.0 dBFS", or "-inf dBFS" for digital silence. */
    static juce::String format (double decibels);

private:
    juce::int64 rmsSpanLength;
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 rmsSampleCount = 0;
    juce::int64 finite = 0, nonFinite = 0;
};
