#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class VexilorPolyvoxeterAudioProcessor;

namespace Tavrik::Vexilor::Manual
{
/** Where a parameter lives on the editor and how a musician reads its value. */
struct ControlDescription
{
    enum class Reading
    {
        onOff,
        levelDb,
        pan,
        semitones,
        cents,
        zeroToTen,
        attackMs,
        frequencyHz
    };

    const char* parameterName;
    const char* control; // the control as the manual names it
    bool onSettingsPanel;
    Reading reading;
};

/** Every parameter of the processor, in the order the manual presents them. */
const std::vector<ControlDescription>& controlDescriptions();

/** One line of a control table, with every figure taken from the processor and the effect's own maps. */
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
