#pragma once

#include "FileSafety.h"
#include "OutputFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** An input file opened for rendering. */
struct InputFile
{
    std::unique_ptr<juce::AudioFormatReader> reader; // its length is the audio actually in the file
    juce::int64 declaredLength = 0;                 // what the header promises
    juce::StringArray warnings;                      // for the user: truncated, empty

    bool isTruncated() const { return reader->lengthInSamples < declaredLength; }
    bool isEmpty() const { return reader->lengthInSamples == 0; }
};

/** Opens an audio file that one of JUCE's readers understands (WAV, AIFF,
    FLAC, Ogg). Throws RenderError naming what is wrong: missing, a folder,
    not readable, an encoding the renderer cannot read. A WAV or AIFF file that
    ends before its header says is read up to its real end, with a warning. */
InputFile openAudioFile (juce::AudioFormatManager& formats, const juce::File& file);

/** A file written beside its destination and moved into place by commit().
    Until then the destination is untouched, and a pending file that is never
    committed is deleted, also on SIGINT, SIGTERM and SIGHUP: a failed or
    interrupted run leaves nothing behind. The replacement keeps the old
    file's permissions; a symbolic link is written through. */
class PendingFile
{
public:
    /** Throws RenderError when the destination cannot or must not be written. */
    explicit PendingFile (const juce::File& destination);
    ~PendingFile();

    /** The stream to write to; owned by the caller. */
    std::unique_ptr<juce::FileOutputStream> takeStream() { return std::move (stream); }

    const juce::File& getDestination() const { return destination; }

    /** Throws RenderError when the file cannot be moved into place. */
    void commit();

private:
    juce::File destination;
    DestinationCheck check;
    juce::TemporaryFile temporary;
    ScopedCleanupOnSignal cleanup;
    std::unique_ptr<juce::FileOutputStream> stream;
};

/** An audio file being written in one of the output formats. */
class AudioFileWriter
{
public:
    /** bitDepth is ignored for Ogg Vorbis. */
    AudioFileWriter (const juce::File& destination, OutputFormat format, double sampleRate, int numChannels, int bitDepth);

    /** Throws RenderError when the disk refuses the data. */
    void write (const float* const* channels, int numSamples);

    /** Finishes the file and moves it into place. */
    void commit();

private:
    // Declared first so that it is destroyed last, after the writer has closed the stream.
    PendingFile pending;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
