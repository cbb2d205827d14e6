/*
 * Reads only the header chunks of a WAV or AIFF file to learn the container, the byte where the
 * samples begin and a text naming an unsupported encoding. The header's first 12 bytes choose
 * which chunk walk runs. Each walk steps from chunk to chunk and stops at the data chunk, so any
 * format chunk after it is never read. A file that cannot be opened comes back as a default probe,
 * and a file that is neither container has only its size set.
 */
#include "AudioFileProbe.h"

namespace
{
bool isTag (const juce::MemoryBlock& bytes, size_t offset, const char* tag)
{
    // Bounds are checked first, so a file shorter than 12 bytes simply fails the tag tests.
    return offset + 4 <= bytes.getSize() && std::memcmp (static_cast<const char*> (bytes.getData()) + offset, tag, 4) == 0;
}

juce::String wavEncodingProblem (int formatTag, int bitsPerSample)
{
    switch (formatTag)
    {
        case 1:
            // Tag 1 is integer PCM and tag 3 is IEEE float; an empty result means the encoding is
            // usable.
            return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32
                       ? juce::String()
                       : juce::String (bitsPerSample) + "-bit integer";
        case 3:
            return bitsPerSample == 32 ? juce::String() : juce::String (bitsPerSample) + "-bit float";
        case 2:      return "ADPCM";
        case 6:      return "A-law";
        case 7:      return juce::CharPointer_UTF8 ("\xc2\xb5-law");
        case 0x11:   return "IMA ADPCM";
        case 0x55:   return "MP3";
        default:     return "encoding 0x" + juce::String::toHexString (formatTag).paddedLeft ('0', 4);
    }
}

juce::String aiffCompressionProblem (const juce::String& type)
{
    if (type == "NONE" || type == "twos" || type == "sowt" || type == "fl32" || type == "FL32")
        return {};
    if (type == "fl64" || type == "FL64")
        return "64-bit float";
    if (type == "alaw" || type == "ALAW")
        return "A-law";
    if (type == "ulaw" || type == "ULAW")
        return juce::CharPointer_UTF8 ("\xc2\xb5-law");
    return "compression '" + type + "'";
}

void readWavChunks (juce::FileInputStream& in, AudioFileProbe& probe)
{
    juce::int64 position = 12;
    while (position + 8 <= probe.fileSize)
    {
        in.setPosition (position);
        char id[5] = {};
        in.read (id, 4);
        // Read as unsigned 32 bits so that sizes above 2 GiB do not turn negative.
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        const juce::String chunk (id);

        if (chunk == "fmt ")
        {
            int formatTag = (juce::uint16) in.readShort();
            in.skipNextBytes (12); // channels, rate, bytes per second, block align
            const int bits = (juce::uint16) in.readShort();
            // For the extensible tag 0xfffe, the real tag is the first two bytes of the sub-format
            // GUID, 24 bytes into the chunk body: 2 + 12 + 2 + 8.
            if (formatTag == 0xfffe && size >= 40)
            {
                in.skipNextBytes (8); // extension size, valid bits, channel mask
                formatTag = (juce::uint16) in.readShort(); // the sub-format GUID starts with the tag
            }
            probe.unsupportedEncoding = wavEncodingProblem (formatTag, bits);
        }
        else if (chunk == "data")
        {
            probe.dataStart = position + 8;
            return;
        }
        // Chunk bodies are padded to an even length: a 33-byte chunk moves the position by 8 + 33
        // + 1 = 42.
        position += 8 + size + (size & 1);
    }
}

void readAiffChunks (juce::FileInputStream& in, AudioFileProbe& probe, bool compressedForm)
{
    juce::int64 position = 12;
    while (position + 8 <= probe.fileSize)
    {
        in.setPosition (position);
        char id[5] = {};
        in.read (id, 4);
        const auto size = (juce::int64) (juce::uint32) in.readIntBigEndian();
        const juce::String chunk (id);

        // Only AIFC carries a compression type, after 18 bytes of channels, frames, bits and the
        // 10-byte sample rate; plain AIFF skips this check.
        if (chunk == "COMM" && compressedForm && size > 18)
        {
            in.skipNextBytes (18);
            char type[5] = {};
            in.read (type, 4);
            probe.unsupportedEncoding = aiffCompressionProblem (juce::String (type));
        }
        else if (chunk == "SSND")
        {
            const auto offset = (juce::int64) (juce::uint32) in.readIntBigEndian();
            // The SSND body opens with a 4-byte offset and a 4-byte block size, so the samples
            // begin 8 + 8 bytes after the chunk start, plus the offset.
            probe.dataStart = position + 16 + offset;
            return;
        }
        position += 8 + size + (size & 1);
    }
}
} // namespace

AudioFileProbe probeAudioFile (const juce::File& file)
{
    AudioFileProbe probe;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return probe;
    probe.fileSize = in.getTotalLength();

    juce::MemoryBlock header;
    in.readIntoMemoryBlock (header, 12);
    if ((isTag (header, 0, "RIFF") || isTag (header, 0, "RF64") || isTag (header, 0, "BW64")) && isTag (header, 8, "WAVE"))
    {
        probe.container = AudioFileProbe::Container::wav;
        readWavChunks (in, probe);
    }
    else if (isTag (header, 0, "FORM") && (isTag (header, 8, "AIFF") || isTag (header, 8, "AIFC")))
    {
        probe.container = AudioFileProbe::Container::aiff;
        readAiffChunks (in, probe, isTag (header, 8, "AIFC"));
    }
    return probe;
}

juce::String supportedInputEncodings()
{
    return "WAV and AIFF as 8, 16, 24 or 32-bit integer or 32-bit float, FLAC, Ogg Vorbis";
}
