#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What the header of a WAV or AIFF file says, read directly, so that the
    renderer can name an encoding it cannot read and find where the samples
    start (to notice a file that ends before its header says it does). */
struct AudioFileProbe
{
    enum class Container
    {
        unknown,
        wav,
        aiff
    };

    Container container = Container::unknown;
    /** "64-bit float", "A-law", "µ-law", ...; empty when the encoding is one the renderer reads. */
    juce::String unsupportedEncoding;
    /** Byte offset of the first sample, when the header was read that far. */
    std::optional<juce::int64> dataStart;
    juce::int64 fileSize = 0;

    juce::String containerName() const { return container == Container::aiff ? "AIFF" : "WAV"; }
};

AudioFileProbe probeAudioFile (const juce::File& file);

/** What the renderer reads, for messages. */
juce::String supportedInputEncodings();
