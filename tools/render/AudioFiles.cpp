/*
 * Opens input audio for rendering and writes output audio through a temporary file. openAudioFile
 * checks the path with stat and open, reads the header with probeAudioFile, then asks the format
 * manager for a reader. When the reader fails, the probe's findings pick the error message, and
 * when the file holds fewer bytes than the header promises, the reader's length is cut down.
 * PendingFile checks the destination, creates a temporary file beside it that is watched for
 * signal cleanup, and renames it over the target in commit(). AudioFileWriter puts a JUCE format
 * writer on a pending file; write() may be called repeatedly, and commit() must follow, or the
 * temporary file is deleted when the writer is destroyed.
 */
#include "AudioFiles.h"

#include "AudioFileProbe.h"
#include "RenderError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// For example, 88200 samples at 44100 Hz gives "2.00 s".
juce::String seconds (juce::int64 samples, double sampleRate) { return juce::String ((double) samples / sampleRate, 2) + " s"; }

[[noreturn]] void cannotOpen (const juce::File& file, const juce::String& why)
{
    throw RenderError (("cannot open " + file.getFullPathName() + ": " + why).toStdString());
}

/** Refuses anything but a readable regular file, saying why. */
void checkReadableFile (const juce::File& file)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a folder is refused as a folder and a dangling
    // link as "no such file".
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        cannotOpen (file, errno == ENOENT ? juce::String ("no such file") : juce::String (std::strerror (errno)));
    if (S_ISDIR (info.st_mode))
        cannotOpen (file, "it is a folder, not a file");
    if (! S_ISREG (info.st_mode))
        cannotOpen (file, "it is not a regular file");

    // Opening and closing at once tests read permission as the process really has it, before any
    // reader is made; the reader opens the file on its own.
    const int descriptor = open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (descriptor < 0)
        cannotOpen (file, errno == EACCES ? juce::String ("permission denied") : juce::String (std::strerror (errno)));
    close (descriptor);
}

std::unique_ptr<juce::AudioFormat> audioFormatFor (OutputFormat format)
{
    // Any format value not listed falls through to WAV.
    switch (format)
    {
        case OutputFormat::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case OutputFormat::flac: return std::make_unique<juce::FlacAudioFormat>();
        case OutputFormat::ogg:  return std::make_unique<juce::OggVorbisAudioFormat>();
        case OutputFormat::wav:
        default:                 return std::make_unique<juce::WavAudioFormat>();
    }
}
} // namespace

InputFile openAudioFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    // Checked first, so that a missing or unreadable path gets its own message instead of the
    // generic "not a ... audio file".
    checkReadableFile (file);
    const auto path = file.getFullPathName();
    const auto probe = probeAudioFile (file);
    auto refuseEncoding = [&]
    {
        throw RenderError (("cannot read " + path + ": " + probe.unsupportedEncoding + " " + probe.containerName()
                            + " is not supported (supported: " + supportedInputEncodings() + ")")
                               .toStdString());
    };

    InputFile input;
    // A null reader means no registered format accepted the file.
    input.reader.reset (formats.createReaderFor (file));
    if (input.reader == nullptr)
    {
        // Messages go from most to least specific: a known unsupported encoding, then a damaged
        // header of a recognised container, then not audio at all.
        if (probe.unsupportedEncoding.isNotEmpty())
            refuseEncoding();
        if (probe.container != AudioFileProbe::Container::unknown)
            throw RenderError (("cannot read " + path + ": the " + probe.containerName() + " header is damaged").toStdString());
        throw RenderError (("cannot read " + path + ": not a WAV, AIFF, FLAC or Ogg audio file").toStdString());
    }
    // Even when JUCE opens the file, an encoding the probe names, or more than 32 bits per sample,
    // is refused.
    if (probe.unsupportedEncoding.isNotEmpty() || input.reader->bitsPerSample > 32)
        refuseEncoding();

    auto& reader = *input.reader;
    // Written as a negated comparison so that a NaN sample rate is refused too.
    if (! (reader.sampleRate > 0.0) || reader.lengthInSamples < 0)
        throw RenderError (("cannot read " + path + ": the file has no valid sample rate or length").toStdString());

    // Kept before any shortening, so that isTruncated() compares the real length with the
    // header's.
    input.declaredLength = reader.lengthInSamples;

    // A header may promise more than the file holds: read only what is there.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    // For stereo 16-bit audio bytesPerFrame is 2 × 2 = 4; a 1044-byte file whose data starts at
    // byte 44 holds (1044 − 44) / 4 = 250 frames. jmax turns a data start past the end of the file
    // into zero frames, and a bit depth under 8 gives bytesPerFrame 0, which skips the check.
    if (probe.dataStart && bytesPerFrame > 0)
    {
        const auto framesPresent = juce::jmax<juce::int64> (0, probe.fileSize - *probe.dataStart) / bytesPerFrame;
        if (framesPresent < reader.lengthInSamples)
        {
            reader.lengthInSamples = framesPresent;
            input.warnings.add (path + " ends early: its header promises " + seconds (input.declaredLength, reader.sampleRate)
                                + " but the file holds " + seconds (framesPresent, reader.sampleRate)
                                + "; only that is rendered");
        }
    }

    // A file cut down to nothing already has the "ends early" warning, so this one is only for
    // headers that declare no audio.
    if (reader.lengthInSamples == 0 && ! input.isTruncated())
        input.warnings.add (path + " holds no audio (a header only); the output is silence");
    return input;
}

//==============================================================================
PendingFile::PendingFile (const juce::File& destinationFile)
    : destination (destinationFile),
      check (checkDestination (destinationFile)),
      temporary (check.target),
      cleanup (temporary.getFile())
{
    // The members before this line are set up in declaration order: the destination check throws
    // first, and the temporary path is already watched before this stream creates the file.
    stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (! stream->openedOk())
        throw RenderError (("cannot write " + destination.getFullPathName() + ": " + stream->getStatus().getErrorMessage())
                               .toStdString());
}

PendingFile::~PendingFile()
{
    // Delete before the signal watch ends, so that no moment is left unguarded.
    stream.reset();
    // After a successful commit the temporary path no longer exists, so this removes only a file
    // that was never moved into place.
    temporary.deleteTemporaryFile();
    cleanup.release();
}

void PendingFile::commit()
{
    const auto temporaryPath = temporary.getFile().getFullPathName();
    const auto targetPath = check.target.getFullPathName();

    // The move and the end of the signal watch happen together: an interrupt
    // either finds the temporary file or nothing of ours at all.
    ScopedSignalHold hold;
    // Only a replaced file passes on its permission bits, and its owner when running as root; a
    // new file keeps the defaults the temporary got.
    if (check.exists)
    {
        chmod (temporaryPath.toRawUTF8(), check.mode);
        if (geteuid() == 0)
        {
            // Only root can give the file back to its owner; a failure leaves it root's, still intact.
            const auto ignored = chown (temporaryPath.toRawUTF8(), check.owner, check.group);
            juce::ignoreUnused (ignored);
        }
    }
    // The temporary file sits in the target's folder, so the rename stays on one file system and
    // replaces the target in one step. On failure the file stays watched and the destructor
    // deletes it.
    if (std::rename (temporaryPath.toRawUTF8(), targetPath.toRawUTF8()) != 0)
        throw RenderError (("cannot write " + destination.getFullPathName() + ": could not move the finished file into place ("
                            + juce::String (std::strerror (errno)) + ")")
                               .toStdString());
    // Frees the watch slot while signals are still held; a held signal arrives only after the hold
    // ends.
    cleanup.release();
}

//==============================================================================
AudioFileWriter::AudioFileWriter (const juce::File& destination, OutputFormat format, double sampleRate, int numChannels,
                                  int bitDepth)
    : pending (destination)
{
    // If createWriterFor fails, this unique_ptr still owns the stream and closes it while the
    // exception unwinds.
    auto stream = pending.takeStream();
    const auto audioFormat = audioFormatFor (format);
    // Ogg always gets 32 here; for Ogg, bitDepth appears nowhere, not even in the error message.
    const int bits = format == OutputFormat::ogg ? 32 : bitDepth;
    // Ogg: the quality option for about 256 kbps, transparent for this material.
    const int quality = format == OutputFormat::ogg ? juce::OggVorbisAudioFormat().getQualityOptions().indexOf ("256 kbps") : 0;
    // indexOf gives −1 when no option has that name, and jmax then falls back to the first quality
    // option.
    writer.reset (audioFormat->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, juce::jmax (0, quality)));
    if (writer == nullptr)
        throw RenderError (("cannot write " + destination.getFullPathName() + ": " + formatName (format) + " does not support "
                            + juce::String (numChannels) + " channels at " + juce::String (juce::roundToInt (sampleRate))
                            + " Hz" + (format == OutputFormat::ogg ? juce::String() : " and " + juce::String (bitDepth) + " bits"))
                               .toStdString());
    stream.release(); // the writer owns it now
}

void AudioFileWriter::write (const float* const* channels, int numSamples)
{
    // A count of zero or less writes nothing and cannot fail.
    if (numSamples > 0 && ! writer->writeFromFloatArrays (channels, (int) writer->getNumChannels(), numSamples))
        throw RenderError (("cannot write " + pending.getDestination().getFullPathName() + ": the disk refused the data")
                               .toStdString());
}

void AudioFileWriter::commit()
{
    // Must come before pending.commit(), or the rename would move a file without its final header.
    writer.reset(); // writes the final header and closes the file
    pending.commit();
}
