#include "AudioFiles.h"

#include "RenderError.h"

std::unique_ptr<juce::AudioFormatReader> openAudioFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (! file.existsAsFile())
        throw RenderError (("cannot open " + path + ": no such file").toStdString());

    auto stream = file.createInputStream();
    if (stream == nullptr)
        throw RenderError (("cannot open " + path + ": permission denied or not readable").toStdString());

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        throw RenderError (("cannot read " + path + ": not a WAV, AIFF, FLAC or Ogg audio file").toStdString());

    if (! (reader->sampleRate > 0.0) || reader->lengthInSamples < 0)
        throw RenderError (("cannot read " + path + ": the file has no valid sample rate or length").toStdString());

    return reader;
}

//==============================================================================
PendingFile::PendingFile (const juce::File& destinationFile)
    : destination (destinationFile), temporary (destinationFile)
{
    const auto path = destination.getFullPathName();
    if (destination.isDirectory())
        throw RenderError (("cannot write " + path + ": it is a folder").toStdString());
    if (! destination.getParentDirectory().isDirectory())
        throw RenderError (("cannot write " + path + ": the folder does not exist").toStdString());

    stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (! stream->openedOk())
        throw RenderError (("cannot write " + path + ": " + stream->getStatus().getErrorMessage()).toStdString());
}

void PendingFile::commit()
{
    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError (("cannot write " + destination.getFullPathName() + ": could not move the finished file into place")
                               .toStdString());
}

//==============================================================================
WavFileWriter::WavFileWriter (const juce::File& destination, double sampleRate, int numChannels, int bitDepth)
    : pending (destination)
{
    auto stream = pending.takeStream();
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitDepth, {}, 0));
    if (writer == nullptr)
        throw RenderError (("cannot write " + destination.getFullPathName() + ": WAV does not support "
                            + juce::String (numChannels) + " channels at " + juce::String (bitDepth) + " bits")
                               .toStdString());
    stream.release(); // the writer owns it now
}

void WavFileWriter::write (const float* const* channels, int numSamples)
{
    if (numSamples > 0 && ! writer->writeFromFloatArrays (channels, (int) writer->getNumChannels(), numSamples))
        throw RenderError (("cannot write " + pending.getDestination().getFullPathName() + ": the disk refused the data")
                               .toStdString());
}

void WavFileWriter::commit()
{
    writer.reset(); // writes the final header and closes the file
    pending.commit();
}
