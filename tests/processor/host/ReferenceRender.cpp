// Renders the reference signal through the processor in-process (no plug-in
// format in between) and saves the result for the host check to compare.

#include "PluginProcessor.h"
#include "ReferenceSignal.h"

#include <iostream>

// Feeds the shared reference signal straight through the processor, block by block, and writes its
// output as interleaved floats for the host check to compare with its hosted render.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: polyvoxeter_reference_render OUTPUT.f32\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    using namespace referencesignal;

    VexilorPolyvoxeterAudioProcessor processor;
    // Rate and block size come from referencesignal, which the host check also uses, so both
    // renders process identical blocks.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;
    for (int b = 0; b < numBlocks; ++b)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, inputSample (ch, b * blockSize + i));
        processor.processBlock (block, midi);
        // Frame by frame, channel after channel: the host check reads sample i of channel ch at (i
        // * numChannels + ch).
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                output.push_back (block.getSample (ch, i));
    }

    // A write failure exits with 1; wrong arguments exit with 2.
    if (! save (argv[1], output))
    {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
