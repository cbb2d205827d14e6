/*
 * Derives the manual's control and latency facts from the processor itself. controlDescriptions
 * lists each parameter with the name the manual gives its control and the panel it sits on;
 * describeControl finds that parameter's row in the parameter table by name, reads its default
 * from the processor and formats range, default and notes with the window's own value texts and
 * the effect's mapping functions. measureLatency builds a fresh processor for every call, sets the
 * two latency switches and reads the latency it reports after preparing it and processing one
 * block.
 */
#include "ControlFacts.h"

#include "ParameterTable.h"
#include "PluginProcessor.h"
#include "Polyvoxeter.h"
#include "ValueText.h"

#include <cmath>

namespace Tavrik::Vexilor::Manual
{
namespace
{
using Display = ValueText::Display;

juce::String decibels (double gain)
{
    // Gain 2 gives 20 * 0.30103, shown as "6.02 dB".
    return juce::String (20.0 * std::log10 (gain), 2) + " dB";
}

juce::String intervalName (float ratio)
{
    // Rounds to the nearest semitone; a ratio of 1.5 gives 7.02, so "7 semitones up", and 0.5
    // gives -12, "an octave down".
    const auto semitones = (int) std::lround (12.0 * std::log2 ((double) ratio));
    switch (semitones)
    {
        case -24: return "two octaves down";
        case -12: return "an octave down";
        case 0: return "unison";
        case 12: return "an octave up";
        case 24: return "two octaves up";
        default: return juce::String (std::abs (semitones)) + (semitones < 0 ? " semitones down" : " semitones up");
    }
}

juce::String shortNumber (double value, int decimals)
{
    // Trims trailing zeros and then a bare point, so 2.500 becomes "2.5" and 10.000 becomes "10".
    return juce::String (value, decimals).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

int parameterIndex (const char* name)
{
    // A linear search by name through the parameter table; with no match it asserts in debug
    // builds and returns -1.
    for (int row = 0; row < numParameters; ++row)
        if (juce::String (parameterTable[(size_t) row].name) == name)
            return row;
    jassertfalse;
    return -1;
}
} // namespace

const std::vector<ControlDescription>& controlDescriptions()
{
    // Built once on first call; the order here is the order of the manual's tables, and the flag
    // decides which of the two tables a control goes to.
    static const std::vector<ControlDescription> descriptions {
        { "onBypass", "ON footswitch", false },
        { "dryLevel", "DRY level slider", false },
        { "pitch1Level", "PITCH 1 level slider", false },
        { "pitch1SemiTone", "PITCH 1 SEMITONES", false },
        { "pitch2Level", "PITCH 2 level slider", false },
        { "pitch2SemiTone", "PITCH 2 SEMITONES", false },
        { "pitch3Level", "PITCH 3 level slider", false },
        { "pitch3SemiTone", "PITCH 3 SEMITONES", false },
        { "pitch4Level", "PITCH 4 level slider", false },
        { "pitch4SemiTone", "PITCH 4 SEMITONES", false },
        { "envelopeDryIn", "ENVELOPE DRY switch", false },
        { "envelopeSensitivity", "ENVELOPE SENSITIVITY", false },
        { "envelopeAttack", "ENVELOPE ATTACK", false },
        { "lowpassDryIn", "LOW PASS DRY switch", false },
        { "lowpassFreq", "LOW PASS FREQ", false },
        { "lowpassQ", "LOW PASS Q", false },
        { "detuneDryIn", "DETUNE DRY switch", false },
        { "detuneP1P2In", "DETUNE P1+P2 switch", false },
        { "detuneP3P4In", "DETUNE P3+P4 switch", false },
        { "detuneCent", "DETUNE CENT", false },
        { "detuneLevel", "DETUNE LEVEL", false },
        { "level", "LEVEL (output) slider", false },
        { "harmonyMode", "HARMONY mode switch", false },
        { "harmonyKey", "HARMONY KEY", false },
        { "harmonyScale", "HARMONY SCALE", false },
        { "dryPanning", "DRY pan knob", true },
        { "pitch1Panning", "P1 pan knob", true },
        { "pitch2Panning", "P2 pan knob", true },
        { "pitch3Panning", "P3 pan knob", true },
        { "pitch4Panning", "P4 pan knob", true },
        { "dryAlignOn", "DRY SIGNAL ALIGN", true },
        { "envelopeLinkOn", "LR ENVELOPE LINK", true },
        { "formantOn", "FORMANT switch", true },
        { "formantShift", "formant SHIFT knob", true },
    };
    return descriptions;
}

ControlRow describeControl (VexilorPolyvoxeterAudioProcessor& processor, const ControlDescription& description)
{
    const auto row = parameterIndex (description.parameterName);
    const auto value = processor.getParameterObject (row)->getDefaultValue();
    const juce::String name (description.parameterName);
    // Formats a normalised value with the window's own text for this row, so the manual shows what
    // the editor shows.
    auto text = [row] (double x) { return ValueText::textForRow (row, x); };

    // The range starts as "low to high"; the switch below replaces or extends it for some
    // displays, and the note starts empty.
    ControlRow result { description.control, name, text (0.0) + " to " + text (1.0), text (value), {} };
    switch (ValueText::displayForRow (row))
    {
        case Display::onOff:
            // Switches list their two states instead of a span.
            result.range = text (0.0) + ", " + text (1.0);
            break;

        case Display::level:
            result.effect = "0.00 dB at the unity mark";
            break;

        case Display::pan:
            result.range = "hard left to hard right";
            // Normalised 0 is hard left, so the left gain there gives the boost at either end.
            result.effect = "centre: 0 dB on both sides; hard left or right: +"
                            + decibels (Polyvoxeter::panGains (0.0f).left) + " on that side";
            break;

        case Display::semitone:
            result.range += " semitones";
            // Describes the interval of the default value, not of the range ends.
            result.effect = intervalName (Polyvoxeter::ratioFromNormalised (value)) + " (ratio "
                            + shortNumber (Polyvoxeter::ratioFromNormalised (value), 3) + ")";
            break;

        case Display::cents:
            result.range += " cents";
            result.defaultValue += " cents";
            break;

        case Display::tenths:
            if (name == "lowpassQ")
                result.effect = "resonance Q " + shortNumber (Polyvoxeter::lowpassQFromNormalised (0.0f), 3) + " to "
                                + shortNumber (Polyvoxeter::lowpassQFromNormalised (1.0f), 3) + "; default Q "
                                + shortNumber (Polyvoxeter::lowpassQFromNormalised (value), 3);
            else if (name == "envelopeSensitivity")
                result.effect = "0 switches the swell off";
            else if (name == "detuneLevel")
                result.effect = "level of the detune voice; 10 passes its inputs at full level";
            break;

        case Display::attack:
            result.effect = "time for the swell to rise most of the way (63 %) back to full level";
            break;

        case Display::frequency:
            result.effect = "cut-off frequency of the low-pass";
            break;

        case Display::formant:
            result.effect = "down: bigger, darker; up: smaller, brighter; heard with FORMANT on";
            break;

        case Display::choice:
            // Only a choice parameter replaces the range with its list of choices; anything else
            // keeps "low to high".
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.getParameterObject (row)))
                result.range = choice->choices.joinIntoString (", ");
            break;
    }
    // These checks come after the switch, so they replace whatever note the display kind gave.
    if (name == "harmonyMode")
        result.effect = "Fixed: each voice at its SEMITONES; Scale: along KEY and SCALE; MIDI: the keys held on a MIDI keyboard";
    else if (name == "harmonyKey" || name == "harmonyScale")
        result.effect = "heard in Scale mode";
    if (name == "formantOn")
        result.effect = "Off: the classic shifted sound; On: the voices keep the input's timbre";
    return result;
}

const std::vector<double>& latencyTableRates()
{
    // Built once; the same list feeds the latency table and the expected text.
    static const std::vector<double> rates { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    return rates;
}

int measureLatency (double sampleRate, bool dryAlign, bool envelopeOnDry)
{
    // A fresh processor each call, so one measurement's switches never carry into the next.
    VexilorPolyvoxeterAudioProcessor processor;
    processor.getParameterObject (parameterIndex ("dryAlignOn"))->setValueNotifyingHost (dryAlign ? 1.0f : 0.0f);
    processor.getParameterObject (parameterIndex ("envelopeDryIn"))->setValueNotifyingHost (envelopeOnDry ? 1.0f : 0.0f);

    constexpr int blockSize = 512;
    // Latency is read only after preparing at the rate and running one 512-sample stereo block of
    // silence.
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return processor.getLatencySamples();
}
} // namespace Tavrik::Vexilor::Manual
