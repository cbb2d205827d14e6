#include "ControlFacts.h"

#include "ParameterTable.h"
#include "PluginProcessor.h"
#include "Polyvoxeter.h"

#include <cmath>

namespace Tavrik::Vexilor::Manual
{
namespace
{
using Reading = ControlDescription::Reading;

// Longest attack time constant, at the knob's maximum.
constexpr double longestAttackMs = 4000.0;

juce::String decibels (double gain, int decimals = 2)
{
    if (gain <= 0.0)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB"); // −∞ dB
    const auto db = 20.0 * std::log10 (gain);
    const auto text = juce::String (std::abs (db), decimals) + " dB";
    if (std::abs (db) < 0.5 * std::pow (10.0, -decimals))
        return juce::String (0.0, decimals) + " dB";
    return (db < 0.0 ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String ("+")) + text;
}

/** Typographic minus for negative numbers, as printed text should have it. */
juce::String signedText (const juce::String& text)
{
    return text.startsWithChar ('-') ? juce::String::fromUTF8 ("\xe2\x88\x92") + text.substring (1) : text;
}

juce::String zeroToTenText (float value)
{
    // The knob shows the shortest form of value × 10 (5.96, 3.84, 0).
    return juce::String ((double) value * 10.0, 3, false).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

juce::String panText (float position)
{
    if (std::abs (position - 0.5f) < 1.0e-6f)
        return "centre";
    return "L " + juce::String (juce::roundToInt ((1.0f - position) * 100.0f)) + " %, R "
           + juce::String (juce::roundToInt (position * 100.0f)) + " %";
}

juce::String attackText (float value)
{
    // The attack knob follows the same 81^x curve as the low-pass frequency knob.
    const auto lowest = (double) Polyvoxeter::lowpassFrequencyFromNormalised (0.0f);
    const auto highest = (double) Polyvoxeter::lowpassFrequencyFromNormalised (1.0f);
    const auto curve = ((double) Polyvoxeter::lowpassFrequencyFromNormalised (value) - lowest) / (highest - lowest);
    return juce::String (curve * longestAttackMs, 1) + " ms";
}

juce::String frequencyText (float value)
{
    return juce::String (juce::roundToInt (Polyvoxeter::lowpassFrequencyFromNormalised (value))) + " Hz";
}

juce::String semitoneText (const juce::RangedAudioParameter& parameter, float value)
{
    return signedText (parameter.getText (value, 8));
}

juce::String intervalName (float ratio)
{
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

int parameterIndex (const char* name)
{
    for (int row = 0; row < numParameters; ++row)
        if (juce::String (parameterTable[(size_t) row].name) == name)
            return row;
    jassertfalse;
    return -1;
}
} // namespace

const std::vector<ControlDescription>& controlDescriptions()
{
    static const std::vector<ControlDescription> descriptions {
        { "onBypass", "ON footswitch", false, Reading::onOff },
        { "dryLevel", "DRY level slider", false, Reading::levelDb },
        { "pitch1Level", "PITCH 1 level slider", false, Reading::levelDb },
        { "pitch1SemiTone", "PITCH 1 interval", false, Reading::semitones },
        { "pitch2Level", "PITCH 2 level slider", false, Reading::levelDb },
        { "pitch2SemiTone", "PITCH 2 interval", false, Reading::semitones },
        { "pitch3Level", "PITCH 3 level slider", false, Reading::levelDb },
        { "pitch3SemiTone", "PITCH 3 interval", false, Reading::semitones },
        { "pitch4Level", "PITCH 4 level slider", false, Reading::levelDb },
        { "pitch4SemiTone", "PITCH 4 interval", false, Reading::semitones },
        { "envelopeDryIn", "ENVELOPE dry input switch", false, Reading::onOff },
        { "envelopeSensitivity", "ENVELOPE SENSITIVITY", false, Reading::zeroToTen },
        { "envelopeAttack", "ENVELOPE ATTACK", false, Reading::attackMs },
        { "lowpassDryIn", "LOW PASS dry input switch", false, Reading::onOff },
        { "lowpassFreq", "LOW PASS FREQ", false, Reading::frequencyHz },
        { "lowpassQ", "LOW PASS Q", false, Reading::zeroToTen },
        { "detuneDryIn", "DETUNE dry input switch", false, Reading::onOff },
        { "detuneP1P2In", "DETUNE P1+P2 input switch", false, Reading::onOff },
        { "detuneP3P4In", "DETUNE P3+P4 input switch", false, Reading::onOff },
        { "detuneCent", "DETUNE CENT", false, Reading::cents },
        { "detuneLevel", "DETUNE LEVEL", false, Reading::zeroToTen },
        { "level", "LEVEL (output) slider", false, Reading::levelDb },
        { "dryPanning", "DRY pan knob", true, Reading::pan },
        { "pitch1Panning", "P1 pan knob", true, Reading::pan },
        { "pitch2Panning", "P2 pan knob", true, Reading::pan },
        { "pitch3Panning", "P3 pan knob", true, Reading::pan },
        { "pitch4Panning", "P4 pan knob", true, Reading::pan },
        { "dryAlignOn", "DRY SIGNAL ALIGN", true, Reading::onOff },
        { "envelopeLinkOn", "LR ENVELOPE LINK", true, Reading::onOff },
    };
    return descriptions;
}

ControlRow describeControl (VexilorPolyvoxeterAudioProcessor& processor, const ControlDescription& description)
{
    const auto row = parameterIndex (description.parameterName);
    auto& parameter = *processor.getParameterObject (row);
    const auto value = parameter.getDefaultValue();
    const juce::String name (description.parameterName);

    ControlRow result { description.control, name, {}, {}, {} };
    switch (description.reading)
    {
        case Reading::onOff:
            result.range = "Off, On";
            result.defaultValue = value >= 0.5f ? "On" : "Off";
            break;

        case Reading::levelDb:
            result.range = decibels (Polyvoxeter::gainFromNormalised (0.0f)) + " to "
                           + decibels (Polyvoxeter::gainFromNormalised (1.0f));
            result.defaultValue = decibels (Polyvoxeter::gainFromNormalised (value));
            result.effect = "0 dB at the slider's unity mark";
            break;

        case Reading::pan:
        {
            const auto hardLeft = Polyvoxeter::panGains (0.0f);
            result.range = "hard left to hard right";
            result.defaultValue = panText (value);
            result.effect = "centre: 0 dB on both sides; hard left or right: " + decibels (hardLeft.left)
                            + " on that side";
            break;
        }

        case Reading::semitones:
            result.range = semitoneText (parameter, 0.0f) + " to " + semitoneText (parameter, 1.0f) + " semitones";
            result.defaultValue = semitoneText (parameter, value);
            result.effect = intervalName (Polyvoxeter::ratioFromNormalised (value)) + " (ratio "
                            + juce::String (Polyvoxeter::ratioFromNormalised (value), 3, false)
                                  .trimCharactersAtEnd ("0")
                                  .trimCharactersAtEnd (".")
                            + ")";
            break;

        case Reading::cents:
        {
            auto cents = [] (float x) {
                const auto c = Polyvoxeter::centsFromNormalised (x);
                return (c > 0 ? "+" : "") + signedText (juce::String (c));
            };
            result.range = cents (0.0f) + " to " + cents (1.0f) + " cents";
            result.defaultValue = cents (value) + " cents";
            break;
        }

        case Reading::zeroToTen:
            result.range = zeroToTenText (0.0f) + " to " + zeroToTenText (1.0f);
            result.defaultValue = zeroToTenText (value);
            if (name == "lowpassQ")
                result.effect = "resonance Q " + juce::String (Polyvoxeter::lowpassQFromNormalised (0.0f), 3) + " to "
                                + juce::String (Polyvoxeter::lowpassQFromNormalised (1.0f), 3) + "; default Q "
                                + juce::String (Polyvoxeter::lowpassQFromNormalised (value), 3);
            else if (name == "envelopeSensitivity")
                result.effect = "0 switches the swell off";
            else if (name == "detuneLevel")
                result.effect = "level of the detune voice, linear; 10 passes its inputs at full level";
            break;

        case Reading::attackMs:
            result.range = attackText (0.0f) + " to " + attackText (1.0f);
            result.defaultValue = attackText (value);
            result.effect = "time for the swell to rise most of the way (63 %) back to full level";
            break;

        case Reading::frequencyHz:
            result.range = frequencyText (0.0f) + " to " + frequencyText (1.0f);
            result.defaultValue = frequencyText (value);
            break;
    }
    return result;
}

const std::vector<double>& latencyTableRates()
{
    static const std::vector<double> rates { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    return rates;
}

int measureLatency (double sampleRate, bool dryAlign, bool envelopeOnDry)
{
    VexilorPolyvoxeterAudioProcessor processor;
    processor.getParameterObject (parameterIndex ("dryAlignOn"))->setValueNotifyingHost (dryAlign ? 1.0f : 0.0f);
    processor.getParameterObject (parameterIndex ("envelopeDryIn"))->setValueNotifyingHost (envelopeOnDry ? 1.0f : 0.0f);

    constexpr int blockSize = 512;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return processor.getLatencySamples();
}
} // namespace Tavrik::Vexilor::Manual
