#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** The events of a standard MIDI file, every track merged into one sequence
    timed in seconds through the file's tempo map, meta events left out.
    Throws RenderError when the file is missing or not a MIDI file. */
juce::MidiMessageSequence readMidiFile (const juce::File& file);

/** Hands a timed sequence to the processor block by block: each block gets
    the events that fall inside it, at their sample offsets. */
class MidiFeed
{
public:
    MidiFeed (const juce::MidiMessageSequence& events, double sampleRate);

    /** Replaces the buffer's contents with the events of [start, start + numSamples). */
    void fillBlock (juce::MidiBuffer& buffer, juce::int64 start, int numSamples);

private:
    const juce::MidiMessageSequence& sequence;
    double sampleRate;
    int next = 0;
};
