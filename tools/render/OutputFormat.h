#pragma once

#include <juce_core/juce_core.h>

/** The file formats the renderer writes, chosen by the output's extension. */
enum class OutputFormat
{
    wav,
    aiff,
    flac,
    ogg
};

/** The format an extension names (.wav, .aif/.aiff, .flac, .ogg, any case);
    throws RenderError for any other extension. */
OutputFormat outputFormatForFile (const juce::File& file);

juce::String formatName (OutputFormat format); // "WAV", "AIFF", "FLAC", "Ogg Vorbis"

/** The bit depths a format can be written at; empty for Ogg Vorbis, which has none. */
juce::Array<int> bitDepthsFor (OutputFormat format);

/** WAV: 32 (float, so voices summing above 0 dBFS do not clip); AIFF, FLAC: 24. */
int defaultBitDepth (OutputFormat format);

/** True when samples beyond 0 dBFS are clipped in the file. */
bool clipsAboveFullScale (OutputFormat format, int bitDepth);

/** "WAV 32-bit float", "FLAC 24-bit", "Ogg Vorbis". */
juce::String describeEncoding (OutputFormat format, int bitDepth);

/** "16, 24 or 32". */
juce::String listOfBitDepths (OutputFormat format);
