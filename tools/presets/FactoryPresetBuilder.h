#pragma once

#include "FactoryPresetTable.h"
#include "PluginProcessor.h"

/** A factory preset's name in the list: "Harmonies/Fifths", or "Init" at the top. */
juce::String factoryListName (const FactoryPresetRow& row);

/** Where its file goes under the preset folder: "Harmonies/Fifths.tvxp". */
juce::String factoryRelativePath (const FactoryPresetRow& row);

/** The row named by a list name, ignoring case, with '/' or '\' and with or
    without the ".tvxp" extension; null when there is none. */
const FactoryPresetRow* findFactoryPreset (const juce::String& listName);

/** Sets the current program's active channel of a processor to the preset:
    the start (defaults or "Init"), then the row's settings in order.
    Throws std::runtime_error naming the setting that cannot be used. */
void applyFactorySettings (VexilorPolyvoxeterAudioProcessor& processor, const FactoryPresetRow& row);

/** The preset document of a row, as the plug-in writes it for the fresh processor's channel set to it. */
juce::XmlElement createFactoryPresetDocument (const FactoryPresetRow& row);

/** Writes every factory preset under folder, in its category sub-folder.
    Throws std::runtime_error when a file cannot be written. */
void writeFactoryPresets (const juce::File& folder);
