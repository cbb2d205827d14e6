#pragma once

#include "PluginProcessor.h"

/** Applies a preset file (a "tavrikPatch" preset document) to the current
    program's active channel. Throws RenderError when the file is missing,
    is not a preset document or belongs to another product; returns a warning
    for the user, or an empty string. */
juce::String applyPresetFile (VexilorPolyvoxeterAudioProcessor& processor, const juce::File& presetFile);
