#pragma once

// Runs the built renderer and reads and writes the audio files it works on.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace render_test
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 44100.0;

    int numChannels() const { return samples.getNumChannels(); }
    int length() const { return samples.getNumSamples(); }
    const float* channel (int index) const { return samples.getReadPointer (index); }
};

enum class FileFormat
{
    wav,
    aiff,
    flac
};

/** Writes 32-bit float WAV, 24-bit AIFF or 24-bit FLAC. */
void writeAudio (const juce::File& file, const Audio& audio, FileFormat format = FileFormat::wav);
Audio readAudio (const juce::File& file);

struct RunResult
{
    int exitCode = -1;
    juce::String out;
    juce::String err;
};

/** Runs polyvoxeter-render with these arguments in `folder`, capturing both
    streams; `launcher` (a command line such as "setpriv ...") runs it when given. */
RunResult runRenderer (const juce::File& folder, const juce::StringArray& arguments, const juce::String& launcher = {});

/** The latency in samples from the summary's "Latency  N samples" line; -1 when missing. */
int latencyFromSummary (const juce::String& summary);

/** A folder of its own under the system's temporary folder, deleted with its contents. */
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const juce::File& get() const { return folder; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::StringArray fileNames() const;

private:
    juce::File folder;
};

//==============================================================================
// Signals and measurements.

Audio sine (double frequency, double sampleRate, double seconds, int numChannels, float amplitude = 0.5f);
/** A sine plus seeded noise: every sample differs, so a shifted copy never matches by accident. */
Audio richSignal (double sampleRate, double seconds, int numChannels);
Audio click (double sampleRate, double seconds, int position);

/** Largest |a[i + offsetInA] - b[i]| over b's length (samples beyond a count as 0). */
float largestDifference (const float* a, int lengthOfA, int offsetInA, const float* b, int lengthOfB);
float peakIn (const float* samples, int begin, int end);
int indexOfPeak (const float* samples, int length);
/** Magnitude at one frequency of a Hann-windowed stretch. */
double magnitudeAt (const float* samples, int length, double frequency, double sampleRate);
double decibels (double gain);

/** The parameter rows that leave only the dry path at unity gain. */
juce::StringArray drySettings();
} // namespace render_test
