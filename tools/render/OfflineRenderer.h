#pragma once

#include "SignalBlock.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

struct RenderSettings
{
    int blockSize = 512;
    /** Drops the first latency samples of the output so it lines up with the input. */
    bool compensateLatency = false;
    /** Silence rendered after the input, on top of the latency. */
    double tailSeconds = 0.5;
    /** MIDI events timed in seconds from the start of the input, given to
        the processor with the block they fall in; none when null. */
    const juce::MidiMessageSequence* midi = nullptr;
};

/** Where the rendered signal goes; every tap is optional. */
struct RenderTaps
{
    std::function<void (const SignalBlock&)> input;  // the input file's samples as they enter the processor
    std::function<void (const SignalBlock&)> output; // the output samples, in output-file order
    std::function<void (double fraction)> progress;
};

struct RenderResult
{
    double sampleRate = 0.0;
    int latencySamples = 0;
    juce::int64 inputSamples = 0;
    juce::int64 processedSamples = 0; // input, latency and tail
    juce::int64 outputSamples = 0;
    double processingCpuSeconds = 0.0; // CPU time spent inside processBlock
};

/** Runs a whole input through the processor, as a host would offline: it
    prepares the processor (whose bus layout and parameters must already be
    set), feeds the input and then silence for the latency and the tail, and
    hands each block to the taps. Throws RenderError when the input cannot be read. */
RenderResult renderThroughProcessor (juce::AudioFormatReader& input, juce::AudioProcessor& processor,
                                     const RenderSettings& settings, const RenderTaps& taps);
