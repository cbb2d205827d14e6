#include "RenderHarness.h"

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

namespace render_test
{
namespace
{
juce::String shellQuoted (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''") + "'";
}

std::unique_ptr<juce::AudioFormat> formatFor (FileFormat format)
{
    switch (format)
    {
        case FileFormat::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case FileFormat::flac: return std::make_unique<juce::FlacAudioFormat>();
        case FileFormat::wav:
        default: return std::make_unique<juce::WavAudioFormat>();
    }
}
} // namespace

void writeAudio (const juce::File& file, const Audio& audio, FileFormat format)
{
    file.deleteFile();
    auto audioFormat = formatFor (format);
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    jassert (stream->openedOk());
    const int bits = format == FileFormat::wav ? 32 : 24;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        audioFormat->createWriterFor (stream.get(), audio.sampleRate, (unsigned int) audio.numChannels(), bits, {}, 0));
    jassert (writer != nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio.samples, 0, audio.length());
}

Audio readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Audio audio;
    if (reader == nullptr)
        return audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

RunResult runRenderer (const juce::File& folder, const juce::StringArray& arguments, const juce::String& launcher)
{
    // The captured streams live outside the folder, whose contents some tests check.
    juce::TemporaryFile out (".txt"), err (".txt");
    juce::String command = "cd " + shellQuoted (folder.getFullPathName()) + " && " + launcher + " " + shellQuoted (POLYVOXETER_RENDER_COMMAND);
    for (const auto& argument : arguments)
        command << " " << shellQuoted (argument);
    command << " > " << shellQuoted (out.getFile().getFullPathName()) << " 2> "
            << shellQuoted (err.getFile().getFullPathName());

    const int status = std::system (command.toRawUTF8());
    RunResult result;
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    result.out = out.getFile().loadFileAsString();
    result.err = err.getFile().loadFileAsString();
    return result;
}

int latencyFromSummary (const juce::String& summary)
{
    for (const auto& line : juce::StringArray::fromLines (summary))
        if (line.trim().startsWith ("Latency"))
            return line.fromFirstOccurrenceOf ("Latency", false, false).trim().getIntValue();
    return -1;
}

ScratchFolder::ScratchFolder()
    // A unique name: CTest runs these tests in parallel processes, and two
    // of them must never pick the same "nonexistent" folder.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("polyvoxeter-render-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }

juce::StringArray ScratchFolder::fileNames() const
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

//==============================================================================
Audio sine (double frequency, double sampleRate, double seconds, int numChannels, float amplitude)
{
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.samples.setSize (numChannels, juce::roundToInt (seconds * sampleRate));
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < audio.length(); ++i)
            audio.samples.setSample (channel, i,
                                     amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return audio;
}

Audio richSignal (double sampleRate, double seconds, int numChannels)
{
    auto audio = sine (330.0, sampleRate, seconds, numChannels, 0.3f);
    juce::Random random (7);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < audio.length(); ++i)
            audio.samples.addSample (channel, i, 0.2f * (random.nextFloat() - 0.5f));
    return audio;
}

Audio click (double sampleRate, double seconds, int position)
{
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.samples.setSize (1, juce::roundToInt (seconds * sampleRate));
    audio.samples.clear();
    audio.samples.setSample (0, position, 0.8f);
    return audio;
}

float largestDifference (const float* a, int lengthOfA, int offsetInA, const float* b, int lengthOfB)
{
    float largest = 0.0f;
    for (int i = 0; i < lengthOfB; ++i)
    {
        const int j = i + offsetInA;
        const float fromA = j >= 0 && j < lengthOfA ? a[j] : 0.0f;
        largest = std::max (largest, std::abs (fromA - b[i]));
    }
    return largest;
}

float peakIn (const float* samples, int begin, int end)
{
    float peak = 0.0f;
    for (int i = begin; i < end; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

int indexOfPeak (const float* samples, int length)
{
    int best = 0;
    for (int i = 1; i < length; ++i)
        if (std::abs (samples[i]) > std::abs (samples[best]))
            best = i;
    return best;
}

double magnitudeAt (const float* samples, int length, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / length);
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += window * samples[i] * std::cos (phase);
        im -= window * samples[i] * std::sin (phase);
    }
    // A Hann-windowed sine of amplitude A sums to A * length / 4.
    return std::sqrt (re * re + im * im) * 4.0 / length;
}

double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

juce::StringArray drySettings()
{
    juce::StringArray arguments;
    for (const char* setting : { "pitch1Level=0", "pitch2Level=0", "pitch3Level=0", "pitch4Level=0", "detuneLevel=0",
                                 "envelopeDryIn=Off", "lowpassDryIn=Off", "dryAlignOn=Off", "dryLevel=0.80888",
                                 "dryPanning=0.5", "level=0.80888" })
    {
        arguments.add ("--set");
        arguments.add (setting);
    }
    return arguments;
}
} // namespace render_test
