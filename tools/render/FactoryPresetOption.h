#pragma once

#include "PluginProcessor.h"
#include "RenderOptions.h"

#include <ostream>

/** Applies --preset: a preset file when one exists at that path, otherwise
    the factory preset of that list name ("Harmonies/Fifths"). Throws
    RenderError when it is neither; returns a warning or an empty string. */
juce::String applyPresetOption (VexilorPolyvoxeterAudioProcessor& processor, const RenderOptions& options);

/** --list-presets: every factory preset's list name and description. */
void printFactoryPresetList (std::ostream& out);
