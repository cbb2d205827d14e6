#include "MidiInput.h"

#include "RenderError.h"

#include <cmath>

juce::MidiMessageSequence readMidiFile (const juce::File& file)
{
    if (! file.existsAsFile())
        throw RenderError (("cannot read " + file.getFullPathName() + ": no such file").toStdString());

    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (! stream.openedOk() || ! midiFile.readFrom (stream, true))
        throw RenderError (("cannot read " + file.getFullPathName() + ": not a standard MIDI file").toStdString());

    // Tempo changes may sit in any track (usually the first): the times of
    // every track follow the whole file's tempo map.
    midiFile.convertTimestampTicksToSeconds();

    juce::MidiMessageSequence merged;
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        for (const auto* event : *midiFile.getTrack (track))
            if (! event->message.isMetaEvent())
                merged.addEvent (event->message);
    merged.sort();
    return merged;
}

MidiFeed::MidiFeed (const juce::MidiMessageSequence& events, double rate) : sequence (events), sampleRate (rate) {}

void MidiFeed::fillBlock (juce::MidiBuffer& buffer, juce::int64 start, int numSamples)
{
    buffer.clear();
    for (; next < sequence.getNumEvents(); ++next)
    {
        const auto& message = sequence.getEventPointer (next)->message;
        const auto position = (juce::int64) std::llround (message.getTimeStamp() * sampleRate);
        if (position >= start + numSamples)
            break;
        // Events before the first block (negative times) come with it.
        buffer.addEvent (message, (int) juce::jmax ((juce::int64) 0, position - start));
    }
}
