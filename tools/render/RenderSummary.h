#pragma once

#include "LevelMeter.h"
#include "OfflineRenderer.h"
#include "OutputFormat.h"

#include <ostream>

/** What a render did, printed at the end for the user (and read by the tests). */
struct RenderSummary
{
    juce::File input, output, spectrogram;
    juce::String sound;  // program, channel, preset and settings
    juce::String layout; // "mono in, stereo out"
    OutputFormat format = OutputFormat::wav;
    int bitDepth = 32;
    bool latencyCompensated = false;
    juce::int64 declaredInputSamples = 0; // what the input's header promised
    RenderResult result;
    const LevelMeter* inputLevels = nullptr;
    const LevelMeter* outputLevels = nullptr;

    void print (std::ostream& out) const;
};
