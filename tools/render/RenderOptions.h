#pragma once

#include "OutputFormat.h"

#include <juce_core/juce_core.h>

#include <vector>

/** One "--set NAME=VALUE": a parameter name and the text a user typed. */
struct ParameterAssignment
{
    juce::String name;
    juce::String text;
};

/** Everything the command line asks for. Defaults render program 1,
    channel A, with the processor's default values. */
struct RenderOptions
{
    enum class Mode
    {
        render,
        listParameters,
        listPresets,
        generateDemo,
        generateScaleDemo,
        help
    };

    Mode mode = Mode::render;
    juce::File input;
    juce::File output;
    juce::File spectrogram; // no file: no spectrogram
    juce::File preset;      // no file: no preset
    juce::String presetName; // --preset as given: a file, or a factory preset's list name
    juce::File midi;        // no file: no MIDI

    std::vector<ParameterAssignment> assignments;
    int program = 0;        // 0-based here, 1-based on the command line as hosts show it
    int channel = 0;        // 0 = "A", 1 = "B"

    int blockSize = 512;
    bool stereoOutput = false;
    bool compensateLatency = false;
    double tailSeconds = 0.5;
    OutputFormat outputFormat = OutputFormat::wav; // from the output's extension
    int bitDepth = 0;       // 0 until parsed: then the asked or the format's default depth
    bool quiet = false;
};

/** Parses the arguments after the program name; throws RenderError with a
    one-line message on anything it cannot use. */
RenderOptions parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
