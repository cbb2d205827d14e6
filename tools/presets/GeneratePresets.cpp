// polyvoxeter-presets: writes the factory preset files from the table in
// FactoryPresetTable.cpp, or prints the table.

#include "FactoryPresetBuilder.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::String argument = argc == 2 ? juce::String::fromUTF8 (argv[1]) : juce::String();
    if (argument.isEmpty() || argument.startsWith ("-"))
    {
        std::cerr << "Usage: polyvoxeter-presets FOLDER   writes the factory presets into FOLDER\n";
        return 2;
    }

    try
    {
        juce::ScopedJuceInitialiser_GUI framework; // the processor's parameters expect it
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
        writeFactoryPresets (folder);
        std::cout << "Wrote " << factoryPresetTable().size() << " factory presets to " << folder.getFullPathName() << "\n";
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "polyvoxeter-presets: " << error.what() << "\n";
        return 1;
    }
}
