/*
 * Prints a finished render as labelled lines: paths, sound, format, duration, latency, levels and
 * CPU speed. It follows them with warnings for non-numeric samples and clipping. print
 * dereferences both LevelMeter pointers without a check, so both must be set first. It also
 * divides by result.sampleRate, which must not be zero.
 */
#include "RenderSummary.h"

namespace
{
// Two decimals: 66150 samples at 44100 Hz gives "1.50 s".
juce::String seconds (juce::int64 samples, double sampleRate) { return juce::String ((double) samples / sampleRate, 2) + " s"; }

std::string line (const char* label, const juce::String& text)
{
    // Labels are padded to 13 characters after a two-space indent, so the values line up in one
    // column.
    return (juce::String ("  ") + juce::String (label).paddedRight (' ', 13) + text + "\n").toStdString();
}
} // namespace

void RenderSummary::print (std::ostream& out) const
{
    const double rate = result.sampleRate;
    const double audioSeconds = (double) result.processedSamples / rate;
    // CPU seconds per second of audio: 0.5 s of CPU for 10 s of audio gives 0.05, printed below as
    // "20x faster than real time". With no processed audio the factor is 0 and that note is left
    // out.
    const double realTimeFactor = audioSeconds > 0.0 ? result.processingCpuSeconds / audioSeconds : 0.0;

    auto duration = seconds (result.inputSamples, rate) + " in, " + seconds (result.outputSamples, rate) + " out";
    // A header that promised more samples than were read takes precedence over the empty-input
    // note.
    if (declaredInputSamples > result.inputSamples)
        duration << " (the input ends early: its header promised " << seconds (declaredInputSamples, rate) << ")";
    else if (result.inputSamples == 0)
        duration << " (the input is empty)";

    out << "Rendered " << input.getFullPathName() << "\n";
    out << "      to " << output.getFullPathName() << "\n";
    out << line ("Sound", sound);
    out << line ("Format", layout + " at " + juce::String (juce::roundToInt (rate)) + " Hz, " + describeEncoding (format, bitDepth));
    out << line ("Duration", duration);
    out << line ("Latency", juce::String (result.latencySamples) + " samples ("
                                + juce::String (1000.0 * result.latencySamples / rate, 1) + " ms), "
                                + (latencyCompensated ? "compensated" : "not compensated"));
    out << line ("Peak", "in " + inputLevels->formatPeak() + ", out " + outputLevels->formatPeak());
    out << line ("RMS", "in " + inputLevels->formatRms() + ", out " + outputLevels->formatRms() + " (over the input's duration)");
    out << line ("CPU", juce::String (realTimeFactor, 4) + " x real time"
                            + (realTimeFactor > 0.0 ? " (" + juce::String (juce::roundToInt (1.0 / realTimeFactor)) + "x faster than real time)"
                                                    : juce::String()));
    if (spectrogram != juce::File())
        out << line ("Spectrogram", spectrogram.getFullPathName());

    if (const auto count = inputLevels->nonFiniteSamples(); count > 0)
        out << "  Warning: " << count << " input samples were not numbers (NaN or infinity); they were rendered as "
            << "silence and left out of the input levels.\n";
    if (const auto count = outputLevels->nonFiniteSamples(); count > 0)
        out << "  Warning: " << count << " output samples were not numbers (NaN or infinity).\n";
    // The clipping warning needs both a format that clips and an output peak above 0 dB.
    if (clipsAboveFullScale (format, bitDepth) && outputLevels->peakDecibels() > 0.0)
        out << "  Warning: the output peaks above 0 dBFS and was clipped; a 32-bit float WAV keeps it intact.\n";
}
