#pragma once

#include "LevelMeter.h"
#include "OfflineRenderer.h"

#include <ostream>

/** What a render did, printed at the end for the user (and read by the tests). */
struct RenderSummary
{
    juce::File input, output, spectrogram;
    juce::String sound;  // program, channel, preset and settings
    juce::String layout; // "mono in, stereo out"
    int bitDepth = 32;
    bool latencyCompensated = false;
    RenderResult result;
    const LevelMeter* inputLevels = nullptr;
    const LevelMeter* outputLevels = nullptr;

    void print (std::ostream& out) const;
};
