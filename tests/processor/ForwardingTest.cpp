/*
 * Checks how the processor passes parameter changes, program changes and preparation on to its
 * effect module, seen through getModule and isModuleLinked. A value set before prepareToPlay is
 * expected to be mapped by the module already, while the link waits for the first prepare. The
 * on/bypass row is kept for the host and the stored program but held on inside the module. The
 * last tests pin the accepted bus layouts and the fixed answers the host reads.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (Forwarding, ParametersReachTheEffectBeforeAndAfterPreparing)
{
    VexilorPolyvoxeterAudioProcessor processor;
    const auto& module = processor.getModule();
    EXPECT_FALSE (processor.isModuleLinked());

    // Before the host prepares, the value is stored and mapped but nothing is re-primed.
    processor.getParameterObject (9)->setValueNotifyingHost (31.0f / 48.0f);
    // Choice 31 of the semitone row, whose index 0 is -24, is +7 semitones, so the second voice is
    // expected at a ratio of 2^(7/12), about 1.498.
    EXPECT_NEAR (module.getVoiceRatio (1), std::pow (2.0f, 7.0f / 12.0f), 1.0e-5f);
    EXPECT_NEAR (module.getParameter (9), 31.0f / 48.0f, 1.0e-6f);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.isModuleLinked());
    // Preparing must keep the value set while unlinked instead of pushing the default again.
    EXPECT_NEAR (module.getVoiceRatio (1), std::pow (2.0f, 7.0f / 12.0f), 1.0e-5f);

    processor.getParameterObject (19)->setValueNotifyingHost (0.0f);
    // The detune row at its lowest end is expected to sound as -50 cents.
    EXPECT_EQ (module.getDetuneCents(), -50);
    processor.getParameterObject (27)->setValueNotifyingHost (1.0f);
    // A Q row of 1.0 is expected to read as a Q of 2.828 in the module.
    EXPECT_NEAR (module.getLowpassQ(), 2.828f, 1.0e-5f);
}

TEST (Forwarding, OnBypassNeverReachesTheEffect)
{
    VexilorPolyvoxeterAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    const auto& module = processor.getModule();
    EXPECT_EQ (module.getParameter (0), 1.0f);

    for (float value : { 0.0f, 1.0f, 0.0f })
    {
        processor.getParameterObject (0)->setValueNotifyingHost (value);
        // The host's value reaches the program's stored values (checked below), while the module's
        // slot stays at 1 and the effect stays on.
        EXPECT_EQ (module.getParameter (0), 1.0f);
        EXPECT_TRUE (module.isModuleOn());
        EXPECT_EQ (processor.getProgramValue (0), value);
    }

    // A program change or a new prepare pushes every value but still holds the effect on.
    processor.setCurrentProgram (2);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (module.getParameter (0), 1.0f);
}

TEST (Forwarding, ProgramChangeRelinksTheEffectOnlyOncePrepared)
{
    VexilorPolyvoxeterAudioProcessor processor;
    processor.setCurrentProgram (1);
    // Without a prepare, a program change must not link the module.
    EXPECT_FALSE (processor.isModuleLinked());

    processor.prepareToPlay (48000.0, 512);
    processor.setCurrentProgram (2);
    EXPECT_TRUE (processor.isModuleLinked());
}

TEST (BusLayouts, AcceptsExactlyTheThreeMainLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::stereo(), false },
    };

    VexilorPolyvoxeterAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // Each layout has one input and one output bus; only mono to mono, mono to stereo and
        // stereo to stereo pass, and the streamed descriptions name a failing pair.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Identity, WhatTheHostAsks)
{
    VexilorPolyvoxeterAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vexilor Polyvoxeter");
    EXPECT_TRUE (processor.acceptsMidi()); // keys for MIDI harmony mode
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}
