#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VexilorPolyvoxeterAudioProcessor;

/** The plug-in window. */
class VexilorPolyvoxeterAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VexilorPolyvoxeterAudioProcessorEditor (VexilorPolyvoxeterAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexilorPolyvoxeterAudioProcessorEditor)
};
