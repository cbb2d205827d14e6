/*
 * Sets up the processor for a render or a listing: it chooses the program and channel, applies a
 * preset and parameter settings, fixes the bus layout from the input's channel count, and prints
 * parameter lists and program descriptions. applySoundOptions sets the order: program and channel
 * first, then the preset, then each assignment, so each step can override the one before it.
 * Program indices are 0-based in the code and shown 1-based.
 */
#include "ProcessorSetup.h"

#include "ParameterText.h"
#include "FactoryPresetOption.h"
#include "PresetDocument.h"
#include "RenderError.h"

namespace
{
void selectProgramAndChannel (VexilorPolyvoxeterAudioProcessor& processor, int program, int channel)
{
    // The channel is stored before setCurrentProgram because switching the program is the step
    // that pushes the active channel's values.
    processor.programs[(size_t) program].activeChannel = channel;
    // Setting the program pushes the chosen channel's values to the parameters.
    processor.setCurrentProgram (program);
}

void applyAssignment (juce::AudioProcessor& processor, const ParameterAssignment& assignment)
{
    auto& parameter = findParameterByName (processor, assignment.name);
    // An unknown name or unreadable text throws before the parameter is touched.
    parameter.setValueNotifyingHost (normalisedValueFromText (parameter, assignment.text));
}
} // namespace

void applySoundOptions (VexilorPolyvoxeterAudioProcessor& processor, const RenderOptions& options,
                        std::ostream& warnings)
{
    selectProgramAndChannel (processor, options.program, options.channel);

    // The preset step returns newline-joined warnings, and blank lines are skipped, so an empty
    // result prints nothing.
    if (options.preset != juce::File())
        for (const auto& warning : juce::StringArray::fromLines (applyPresetOption (processor, options)))
            if (warning.isNotEmpty())
                warnings << "polyvoxeter-render: warning: " << warning << "\n";

    // Assignments run in list order, so a name given twice ends with the later value.
    for (const auto& assignment : options.assignments)
        applyAssignment (processor, assignment);
}

void applyBusLayout (juce::AudioProcessor& processor, int inputChannels, bool stereoOutput)
{
    // Only 1 or 2 channels pass; a 6-channel file throws with its count.
    if (inputChannels < 1 || inputChannels > 2)
        throw RenderError (("the input has " + juce::String (inputChannels)
                            + " channels; only mono and stereo files can be rendered")
                               .toStdString());

    juce::AudioProcessor::BusesLayout layout;
    const auto input = inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    // A stereo input always gets stereo output; the output is mono only for a mono input without
    // stereoOutput.
    const auto output = inputChannels == 1 && ! stereoOutput ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);

    if (! processor.setBusesLayout (layout))
        throw RenderError (("the processor does not support " + input.getDescription() + " in, "
                            + output.getDescription() + " out")
                               .toStdString());
}

void printParameterList (juce::AudioProcessor& processor, std::ostream& out)
{
    // At least one space after each column, however long its text.
    auto column = [] (const juce::String& text, int width) { return (text + " ").paddedRight (' ', width).toStdString(); };

    // Name, value and ID first: one word each, so scripts can split the lines
    // ("Natural Minor" lists as "Natural-Minor", which --set reads too).
    out << column ("Name", 22) << column ("Value", 10) << column ("ID", 13) << column ("Window", 24) << "--set accepts\n";
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            out << column (ranged->getName (256), 22) << column (ranged->getCurrentValueAsText().replaceCharacter (' ', '-'), 10)
                << column (ranged->getParameterID(), 13) << column (windowText (*ranged), 24)
                << describeAcceptedTexts (*ranged) << "\n";
}

juce::String describeProgram (VexilorPolyvoxeterAudioProcessor& processor)
{
    const int program = processor.getCurrentProgram();
    // activeChannel 0 shows as A and any other value as B; program index 0 prints as "program 1".
    const auto channel = processor.programs[(size_t) program].activeChannel == 0 ? "A" : "B";
    return "program " + juce::String (program + 1) + " \"" + processor.getProgramName (program) + "\", channel " + channel;
}
