#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Opens an audio file that one of JUCE's readers understands (WAV, AIFF,
    FLAC, Ogg); throws RenderError when it is missing or unreadable. */
std::unique_ptr<juce::AudioFormatReader> openAudioFile (juce::AudioFormatManager& formats, const juce::File& file);

/** A file written beside its destination and moved into place by commit().
    Until then the destination is untouched, and a pending file that is never
    committed is deleted: a failed run leaves nothing behind. */
class PendingFile
{
public:
    /** Throws RenderError when the destination cannot be written. */
    explicit PendingFile (const juce::File& destination);

    /** The stream to write to; owned by the caller. */
    std::unique_ptr<juce::FileOutputStream> takeStream() { return std::move (stream); }

    const juce::File& getDestination() const { return destination; }

    /** Throws RenderError when the file cannot be moved into place. */
    void commit();

private:
    juce::File destination;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
};

/** A WAV file being written: 16 or 24-bit integer, or 32-bit float. */
class WavFileWriter
{
public:
    WavFileWriter (const juce::File& destination, double sampleRate, int numChannels, int bitDepth);

    /** Throws RenderError when the disk refuses the data. */
    void write (const float* const* channels, int numSamples);

    /** Finishes the header and moves the file into place. */
    void commit();

private:
    // Declared first so that it is destroyed last, after the writer has closed the stream.
    PendingFile pending;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
