#pragma once

#include "Spectrogram.h"

#include <juce_graphics/juce_graphics.h>

/** One labelled panel of the picture. */
struct SpectrogramPanel
{
    const Spectrogram& spectrogram;
    juce::String title;
};

/** Draws the input and the output spectrogram side by side on the same time
    scale, with a logarithmic frequency axis (octaves equally spaced, so each
    transposed voice shows as a copy of the input shifted by a fixed distance),
    axis labels and a colour scale in dBFS. */
juce::Image drawSpectrogramComparison (const SpectrogramPanel& input, const SpectrogramPanel& output);

/** Plot width in pixels: the number of columns worth analysing. */
constexpr int spectrogramPlotWidth = 640;
