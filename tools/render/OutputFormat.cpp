/*
 * Maps output file extensions to formats and answers, for each format, which bit depths it
 * accepts, which depth is the default, whether samples beyond full scale clip, and how to name the
 * encoding in messages. Each switch sends any value it does not list to the WAV answer. Ogg Vorbis
 * has no bit depth, so it reports an empty list and a default of 0.
 */
#include "OutputFormat.h"

#include "RenderError.h"

OutputFormat outputFormatForFile (const juce::File& file)
{
    // Lowercased first, so "TAKE.WAV" and "take.wav" both give wav.
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav" || extension == ".wave")
        return OutputFormat::wav;
    if (extension == ".aif" || extension == ".aiff")
        return OutputFormat::aiff;
    if (extension == ".flac")
        return OutputFormat::flac;
    if (extension == ".ogg" || extension == ".oga")
        return OutputFormat::ogg;

    // The message quotes the extension as typed, so "x.MP3" reads "ends in '.MP3'"; a name without
    // a dot reads "has no extension".
    const auto named = extension.isEmpty() ? juce::String ("has no extension")
                                           : "ends in '" + file.getFileExtension() + "'";
    throw RenderError (("cannot write " + file.getFullPathName() + ": the name " + named
                        + "; the output format is chosen by the extension: .wav, .aif or .aiff, .flac, .ogg")
                           .toStdString());
}

juce::String formatName (OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::aiff: return "AIFF";
        case OutputFormat::flac: return "FLAC";
        case OutputFormat::ogg:  return "Ogg Vorbis";
        case OutputFormat::wav:
        default:                 return "WAV";
    }
}

juce::Array<int> bitDepthsFor (OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::aiff:
        case OutputFormat::flac: return { 16, 24 };
        case OutputFormat::ogg:  return {};
        case OutputFormat::wav:
        default:                 return { 16, 24, 32 };
    }
}

int defaultBitDepth (OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::aiff:
        case OutputFormat::flac: return 24;
        case OutputFormat::ogg:  return 0;
        case OutputFormat::wav:
        default:                 return 32;
    }
}

bool clipsAboveFullScale (OutputFormat format, int bitDepth)
{
    // Only 32-bit WAV (float) and Ogg keep samples beyond full scale; every integer depth clips.
    return format != OutputFormat::ogg && ! (format == OutputFormat::wav && bitDepth == 32);
}

juce::String describeEncoding (OutputFormat format, int bitDepth)
{
    if (format == OutputFormat::ogg)
        return formatName (format);
    // A depth of 32 is named as float, as in "WAV 32-bit float"; 16 gives "WAV 16-bit". Ogg takes
    // the early return with no depth.
    return formatName (format) + " " + juce::String (bitDepth) + (bitDepth == 32 ? "-bit float" : "-bit");
}

juce::String listOfBitDepths (OutputFormat format)
{
    const auto depths = bitDepthsFor (format);
    juce::String text;
    for (int i = 0; i < depths.size(); ++i)
        text << (i == 0 ? "" : (i == depths.size() - 1 ? " or " : ", ")) << depths[i];
    return text;
}
