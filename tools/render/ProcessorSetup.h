#pragma once

#include "PluginProcessor.h"
#include "RenderOptions.h"

#include <ostream>

/** Brings the processor to the sound the options ask for, in a fixed order
    whatever the command line's order: program, channel, preset, then each
    --set in turn (so a --set overrides the preset). Throws RenderError;
    warnings go to the warnings stream. */
void applySoundOptions (VexilorPolyvoxeterAudioProcessor& processor, const RenderOptions& options,
                        std::ostream& warnings);

/** Chooses the main bus layout for an input with this many channels:
    mono/mono, mono/stereo (when stereo output is asked for) or stereo/stereo.
    Throws RenderError for layouts the processor does not support. */
void applyBusLayout (juce::AudioProcessor& processor, int inputChannels, bool stereoOutput);

/** One line per parameter: name, host value text, ID, the window's text and what --set accepts. */
void printParameterList (juce::AudioProcessor& processor, std::ostream& out);

/** "program 1 \"Better Organ\", channel A" */
juce::String describeProgram (VexilorPolyvoxeterAudioProcessor& processor);
