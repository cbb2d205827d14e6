#include "PluginProcessor.h"

// Host state and program state: the bank and program documents.

void VexilorPolyvoxeterAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void VexilorPolyvoxeterAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock&) {}

void VexilorPolyvoxeterAudioProcessor::setStateInformation (const void*, int) {}

void VexilorPolyvoxeterAudioProcessor::setCurrentProgramStateInformation (const void*, int) {}
