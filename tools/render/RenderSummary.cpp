#include "RenderSummary.h"

namespace
{
juce::String seconds (juce::int64 samples, double sampleRate) { return juce::String ((double) samples / sampleRate, 2) + " s"; }

std::string line (const char* label, const juce::String& text)
{
    return (juce::String ("  ") + juce::String (label).paddedRight (' ', 13) + text + "\n").toStdString();
}
} // namespace

void RenderSummary::print (std::ostream& out) const
{
    const double rate = result.sampleRate;
    const double audioSeconds = (double) result.processedSamples / rate;
    const double realTimeFactor = audioSeconds > 0.0 ? result.processingCpuSeconds / audioSeconds : 0.0;

    out << "Rendered " << input.getFullPathName() << "\n";
    out << "      to " << output.getFullPathName() << "\n";
    out << line ("Sound", sound);
    out << line ("Format", layout + " at " + juce::String (juce::roundToInt (rate)) + " Hz, "
                               + (bitDepth == 32 ? juce::String ("32-bit float") : juce::String (bitDepth) + "-bit"));
    out << line ("Duration", seconds (result.inputSamples, rate) + " in, " + seconds (result.outputSamples, rate) + " out");
    out << line ("Latency", juce::String (result.latencySamples) + " samples ("
                                + juce::String (1000.0 * result.latencySamples / rate, 1) + " ms), "
                                + (latencyCompensated ? "compensated" : "not compensated"));
    out << line ("Peak", "in " + LevelMeter::format (inputLevels->peakDecibels()) + ", out "
                             + LevelMeter::format (outputLevels->peakDecibels()));
    out << line ("RMS", "in " + LevelMeter::format (inputLevels->rmsDecibels()) + ", out "
                            + LevelMeter::format (outputLevels->rmsDecibels()) + " (over the input's duration)");
    out << line ("CPU", juce::String (realTimeFactor, 4) + " x real time"
                            + (realTimeFactor > 0.0 ? " (" + juce::String (juce::roundToInt (1.0 / realTimeFactor)) + "x faster than real time)"
                                                    : juce::String()));
    if (spectrogram != juce::File())
        out << line ("Spectrogram", spectrogram.getFullPathName());

    if (bitDepth < 32 && outputLevels->peakDecibels() > 0.0)
        out << "  Warning: the output peaks above 0 dBFS and was clipped; --bit-depth 32 keeps it intact.\n";
}
