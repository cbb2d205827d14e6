#include "AllocationCounter.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

using testsupport::AllocationCounter;

TEST (RealtimeSafety, ProcessBlockNeverAllocatesAfterPrepare)
{
    for (double rate : { 44100.0, 96000.0, 50000.0 })
    {
        VexilorPolyvoxeterAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, 512);
        {
            AllocationCounter preparing; // the counter sees the set-up allocations
            processor.prepareToPlay (rate, 512);
            EXPECT_GT (preparing.count(), 0);
        }

        juce::AudioBuffer<float> big (2, 4096), small (2, 37);
        juce::MidiBuffer midi, keys;
        // Keys pressed, let go and all released, around a system exclusive
        // message too long for a MidiMessage to hold without allocating.
        const juce::uint8 sysex[64] = {};
        keys.addEvent (juce::MidiMessage::noteOn (1, 72, 0.8f), 0);
        keys.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        keys.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 3);
        keys.addEvent (juce::MidiMessage::noteOff (1, 72), 10);
        keys.addEvent (juce::MidiMessage::allNotesOff (1), 20);
        keys.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 30);
        big.clear();
        small.clear();
        for (int i = 0; i < 4096; ++i)
            big.setSample (0, i, std::sin ((float) i * 0.05f));

        AllocationCounter counter;
        for (int round = 0; round < 20; ++round)
        {
            // Parameter moves of every kind between blocks, as automation does.
            processor.getParameterObject (9)->setValueNotifyingHost ((float) (round % 49) / 48.0f);
            processor.getParameterObject (26)->setValueNotifyingHost ((float) round / 20.0f);
            processor.getParameterObject (2)->setValueNotifyingHost ((float) round / 25.0f);
            processor.getParameterObject (0)->setValueNotifyingHost (round % 7 == 3 ? 0.0f : 1.0f);
            processor.getParameterObject (31)->setValueNotifyingHost ((float) (round % 3) / 2.0f); // harmony mode
            processor.processBlock (small, round % 2 == 0 ? keys : midi);
            processor.processBlock (big, midi); // longer than prepared
        }
        EXPECT_EQ (counter.count(), 0) << rate;
    }
}
