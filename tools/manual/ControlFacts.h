#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class VexilorPolyvoxeterAudioProcessor;

namespace Tavrik::Vexilor::Manual
{
/** Where a parameter lives on the editor. */
struct ControlDescription
{
    const char* parameterName;
    const char* control; // the control as the manual names it
    bool onSettingsPanel;
};

/** Every parameter of the processor, in the order the manual presents them. */
const std::vector<ControlDescription>& controlDescriptions();

/** One line of a control table: the window's own texts for the ends of the range and the
    default, and what the default does, from the processor and the effect's own maps. */
struct ControlRow
{
    juce::String control, parameterName, range, defaultValue, effect;
};

ControlRow describeControl (VexilorPolyvoxeterAudioProcessor& processor, const ControlDescription& description);

/** Latency the processor reports while the effect is on, in samples. */
int measureLatency (double sampleRate, bool dryAlign, bool envelopeOnDry);

/** Sample rates the latency table covers. */
const std::vector<double>& latencyTableRates();
} // namespace Tavrik::Vexilor::Manual
