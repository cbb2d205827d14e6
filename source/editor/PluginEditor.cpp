#include "PluginEditor.h"

#include "PluginProcessor.h"

VexilorPolyvoxeterAudioProcessorEditor::VexilorPolyvoxeterAudioProcessorEditor (VexilorPolyvoxeterAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
{
    setSize (650, 650);
}

void VexilorPolyvoxeterAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202428));
    g.setColour (juce::Colours::white);
    g.setFont (24.0f);
    g.drawFittedText ("Vexilor Polyvoxeter", getLocalBounds(), juce::Justification::centred, 1);
}
