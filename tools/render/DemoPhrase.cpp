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

template <size_t count>
double totalBeats (const Note (&notes)[count])
{
    double beats = 0.0;
    for (const auto& note : notes)
        beats += note.beats;
    return beats;
}

/** A phrase as a mono file at the demo's rate, 24 bits. */
void writeMono (const juce::File& destination, OutputFormat format, const std::vector<float>& samples)
{
    AudioFileWriter writer (destination, format, sampleRate, 1, 24);
    const float* channels[] = { samples.data() };
    writer.write (channels, (int) samples.size());
    writer.commit();
}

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
    const double leadIn = 0.1, ending = 0.3;
    std::vector<float> samples ((size_t) ((leadIn + totalBeats (phrase) * secondsPerBeat + ending) * sampleRate), 0.0f);

    double beat = 0.0;
    for (const auto& note : phrase)
    {
        const auto start = (size_t) ((leadIn + beat * secondsPerBeat) * sampleRate);
        const auto length = (size_t) ((note.beats * secondsPerBeat - gapSeconds) * sampleRate);
        addNote (samples, start, length, frequencyOf (note.midiNote));
        beat += note.beats;
    }

    writeMono (destination, format, samples);
}

namespace
{
// Up the A minor scale and back, with a leap to the top: every degree of the
// key, so the voices' diatonic steps change size from note to note.
const Note scaleMelody[] = { { 57, 1 }, { 59, 1 }, { 60, 1 }, { 62, 1 }, { 64, 1 }, { 65, 1 }, { 67, 1 }, { 69, 2 },
                             { 64, 1 }, { 65, 1 }, { 62, 1 }, { 59, 1 }, { 60, 1 }, { 57, 3 } };
constexpr double melodySecondsPerBeat = 0.32;
constexpr double glideSeconds = 0.05; // from one note to the next
constexpr double vibratoHz = 5.5, vibratoSemitones = 0.15, vibratoOnsetSeconds = 0.15;
} // namespace

void writeScaleDemoPhrase (const juce::File& destination, OutputFormat format)
{
    const double leadIn = 0.1, ending = 0.3;
    const double singing = totalBeats (scaleMelody) * melodySecondsPerBeat;
    std::vector<float> samples ((size_t) ((leadIn + singing + ending) * sampleRate), 0.0f);

    // The pitch at each moment: glides into each note, vibrato growing after its start.
    std::vector<double> noteStarts;
    double beat = 0.0;
    for (const auto& note : scaleMelody)
    {
        noteStarts.push_back (beat * melodySecondsPerBeat);
        beat += note.beats;
    }
    const auto pitchAt = [&] (double t)
    {
        size_t n = 0;
        while (n + 1 < noteStarts.size() && t >= noteStarts[n + 1])
            ++n;
        const double sinceStart = t - noteStarts[n];
        double pitch = scaleMelody[n].midiNote;
        if (n > 0 && sinceStart < glideSeconds)
            pitch += (scaleMelody[n - 1].midiNote - pitch) * (1.0 - sinceStart / glideSeconds);
        const double depth = vibratoSemitones * juce::jlimit (0.0, 1.0, (sinceStart - vibratoOnsetSeconds) / 0.2);
        return pitch + depth * std::sin (juce::MathConstants<double>::twoPi * vibratoHz * t);
    };

    // A band-limited sawtooth (the glottal buzz) with its harmonics shaped
    // by two vowel-like resonances, swelling in and out once for the phrase.
    const double twoPi = juce::MathConstants<double>::twoPi;
    const auto resonance = [] (double f, double centre, double width) { return 1.0 / (1.0 + std::pow ((f - centre) / width, 2.0)); };
    double phase = 0.0;
    const auto first = (size_t) (leadIn * sampleRate);
    const auto length = (size_t) (singing * sampleRate);
    for (size_t i = 0; i < length && first + i < samples.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        const double frequency = frequencyOf (0) * std::pow (2.0, pitchAt (t) / 12.0);
        phase = std::fmod (phase + twoPi * frequency / sampleRate, twoPi);

        double sample = 0.0;
        for (int k = 1; k * frequency < 0.45 * sampleRate && k <= 40; ++k)
        {
            const double f = k * frequency;
            const double shape = 0.15 + resonance (f, 700.0, 250.0) + 0.6 * resonance (f, 1200.0, 300.0);
            sample += shape * std::sin (k * phase) / k;
        }

        const double fade = juce::jmin (1.0, juce::jmin (t / 0.08, (singing - t) / 0.15));
        samples[first + i] = (float) (0.11 * fade * sample);
    }

    writeMono (destination, format, samples);
}
