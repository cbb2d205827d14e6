// The renderer's harmony features: keys from a MIDI file, and the melody
// written for Scale mode.

#include "RenderHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace render_test;

namespace
{
double noteFrequency (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

/** A sawtooth, which the pitch tracker follows as it follows a voice. */
Audio sawtooth (double frequency, double sampleRate, double seconds)
{
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.samples.setSize (1, (int) (seconds * sampleRate));
    for (int i = 0; i < audio.length(); ++i)
    {
        double sample = 0.0;
        for (int k = 1; k * frequency < 8000.0; ++k)
            sample += 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * k * frequency * i / sampleRate) / k;
        audio.samples.setSample (0, i, (float) sample);
    }
    return audio;
}

/** The MIDI note (of low..high) whose first five harmonics are strongest in a stretch. */
int strongestNote (const float* samples, int length, double sampleRate, int low, int high)
{
    int best = low;
    double bestSum = -1.0;
    for (int note = low; note <= high; ++note)
    {
        double sum = 0.0;
        for (int k = 1; k <= 5; ++k)
            sum += magnitudeAt (samples, length, k * noteFrequency (note), sampleRate);
        if (sum > bestSum)
            bestSum = sum, best = note;
    }
    return best;
}
} // namespace

TEST (MidiRender, VoicesSingTheFilesKeysOnlyWhileTheyAreHeld)
{
    // Two tracks: the tempo map in the first (120 bpm, then 60 bpm from beat
    // 2 at 1.0 s on), the keys in the second. C5 is pressed on beat 3 (2.0 s)
    // and let go on beat 4 (3.0 s); at a steady 120 bpm that would be 1.5 s
    // and 2.0 s.
    constexpr int ticksPerBeat = 480;
    juce::MidiMessageSequence tempo, keys;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 2.0 * ticksPerBeat);
    keys.addEvent (juce::MidiMessage::noteOn (1, 72, 0.8f), 3.0 * ticksPerBeat);
    keys.addEvent (juce::MidiMessage::noteOff (1, 72), 4.0 * ticksPerBeat);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerBeat);
    file.addTrack (tempo);
    file.addTrack (keys);

    ScratchFolder folder;
    {
        juce::FileOutputStream stream (folder.file ("keys.mid"));
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (file.writeTo (stream));
    }
    constexpr double rate = 48000.0;
    writeAudio (folder.file ("a3.wav"), sawtooth (noteFrequency (57), rate, 4.0));

    // The first voice alone, at unity.
    const auto run = runRenderer (folder.get(), { "a3.wav", "out.wav", "--midi", "keys.mid", "--compensate-latency",
                                                  "--set", "harmonyMode=MIDI", "--set", "dryLevel=-Inf dB",
                                                  "--set", "detuneLevel=0", "--set", "pitch1Level=0dB" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("keys from keys.mid")) << run.out;
    const auto output = readAudio (folder.file ("out.wav"));

    const auto levelAt = [&] (double from, double to)
    {
        const int begin = (int) (from * rate), length = (int) ((to - from) * rate);
        return decibels (magnitudeAt (output.channel (0) + begin, length, noteFrequency (72), rate));
    };
    const double before = levelAt (0.3, 1.9), held = levelAt (2.2, 2.9), after = levelAt (3.3, 3.9);
    EXPECT_GT (held - before, 30.0) << "held " << held << " dB, before " << before << " dB";
    EXPECT_GT (held - after, 30.0) << "held " << held << " dB, after " << after << " dB";

    const int begin = (int) (2.2 * rate), length = (int) (0.7 * rate);
    EXPECT_EQ (strongestNote (output.channel (0) + begin, length, rate, 55, 84), 72);
}

TEST (ScaleDemo, IsAConnectedMelodyInAMinor)
{
    ScratchFolder folder;
    const auto run = runRenderer (folder.get(), { "--generate-scale-demo", "melody.wav" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto melody = readAudio (folder.file ("melody.wav"));
    ASSERT_EQ (melody.numChannels(), 1);

    const double seconds = melody.length() / melody.sampleRate;
    EXPECT_GT (seconds, 3.0);
    EXPECT_LT (seconds, 8.0);
    EXPECT_LT (peakIn (melody.channel (0), 0, melody.length()), 0.9f);

    // Sung legato: from the first sound to the last, no 20 ms stretch falls silent.
    const int window = (int) (0.02 * melody.sampleRate);
    int first = -1, last = -1;
    for (int start = 0; start + window <= melody.length(); start += window)
        if (decibels (peakIn (melody.channel (0), start, start + window)) > -40.0)
            last = start, first = first < 0 ? start : first;
    for (int start = first; start < last; start += window)
        EXPECT_GT (decibels (peakIn (melody.channel (0), start, start + window)), -40.0) << "at " << start / melody.sampleRate << " s";

    // Every note held for two 50 ms stretches is of A natural minor (a glide
    // passes others briefly), and the melody uses most of the scale.
    const std::set<int> aMinor { 9, 11, 0, 2, 4, 5, 7 };
    std::set<int> sung;
    const int stretch = (int) (0.05 * melody.sampleRate);
    int previous = -1;
    for (int start = first; start + stretch < last; start += stretch)
    {
        const int note = strongestNote (melody.channel (0) + start, stretch, melody.sampleRate, 48, 76);
        if (note == previous)
        {
            EXPECT_TRUE (aMinor.count (note % 12) > 0) << "note " << note << " at " << start / melody.sampleRate << " s";
            sung.insert (note % 12);
        }
        previous = note;
    }
    EXPECT_GE (sung.size(), 6u);
}
