#include "DemoPhrase.h"

#include "AudioFiles.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;

struct Note
{
    int midiNote;
    double beats;
};

// A rising and falling phrase in A minor, with a held last note; 0.36 s per beat.
const Note phrase[] = { { 57, 1 }, { 60, 1 }, { 64, 1 }, { 69, 2 }, { 67, 1 }, { 64, 1 },
                        { 62, 1 }, { 60, 1 }, { 64, 1 }, { 59, 1 }, { 57, 3 } };
constexpr double secondsPerBeat = 0.36;
constexpr double gapSeconds = 0.06; // silence before each next attack, so every onset is clear

double frequencyOf (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

/** One note: eight harmonics, higher ones quieter and dying faster, like a
    plucked string played through an organ pipe. */
void addNote (std::vector<float>& out, size_t start, size_t length, double frequency)
{
    const size_t attack = (size_t) (0.004 * sampleRate); // sharp, but click-free
    const size_t release = (size_t) (0.015 * sampleRate);

    for (size_t i = 0; i < length && start + i < out.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        double sample = 0.0;
        for (int harmonic = 1; harmonic <= 8; ++harmonic)
        {
            if (frequency * harmonic > 0.45 * sampleRate)
                break;
            const double amplitude = 1.0 / std::pow ((double) harmonic, 1.3);
            const double decay = std::exp (-t * (1.6 + 1.1 * harmonic));
            sample += amplitude * decay * std::sin (juce::MathConstants<double>::twoPi * frequency * harmonic * t);
        }

        double envelope = 1.0;
        if (i < attack)
            envelope = (double) i / (double) attack;
        else if (i + release > length)
            envelope = (double) (length - i) / (double) release;

        out[start + i] += (float) (0.3 * envelope * sample);
    }
}
} // namespace

void writeDemoPhrase (const juce::File& destination, OutputFormat format)
{
    double totalBeats = 0.0;
    for (const auto& note : phrase)
        totalBeats += note.beats;

    const double leadIn = 0.1, ending = 0.3;
    std::vector<float> samples ((size_t) ((leadIn + totalBeats * secondsPerBeat + ending) * sampleRate), 0.0f);

    double beat = 0.0;
    for (const auto& note : phrase)
    {
        const auto start = (size_t) ((leadIn + beat * secondsPerBeat) * sampleRate);
        const auto length = (size_t) ((note.beats * secondsPerBeat - gapSeconds) * sampleRate);
        addNote (samples, start, length, frequencyOf (note.midiNote));
        beat += note.beats;
    }

    AudioFileWriter writer (destination, format, sampleRate, 1, 24);
    const float* channels[] = { samples.data() };
    writer.write (channels, (int) samples.size());
    writer.commit();
}
