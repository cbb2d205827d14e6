#include "ParameterText.h"

#include "RenderError.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
/** Strict number parse: the whole text must be one finite number ("+7" is 7). */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    if (*end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String quoted (const juce::String& text) { return "'" + text + "'"; }

[[noreturn]] void reject (const juce::RangedAudioParameter& parameter, const juce::String& text, const juce::String& why)
{
    throw RenderError ((quoted (text) + " is " + why + " for " + parameter.getName (256) + " (accepts "
                        + describeAcceptedTexts (parameter) + ")")
                           .toStdString());
}

// The subclasses hide getValueForText; the base class offers it.
float hostValueForText (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    return parameter.getValueForText (text);
}

float valueForSwitch (const juce::AudioParameterBool& parameter, const juce::String& text)
{
    static const juce::StringArray onTexts { "on", "true", "yes", "1" };
    static const juce::StringArray offTexts { "off", "false", "no", "0" };
    const auto lower = text.trim().toLowerCase();
    if (onTexts.contains (lower) || offTexts.contains (lower))
        return hostValueForText (parameter, lower);
    reject (parameter, text, "not a switch position");
}

float valueForChoice (const juce::AudioParameterChoice& parameter, const juce::String& text)
{
    int index = parameter.choices.indexOf (text.trim(), true);

    // "7" means the choice shown as "+7".
    if (index < 0)
        if (const auto number = parseNumber (text))
            for (int i = 0; i < parameter.choices.size() && index < 0; ++i)
                if (const auto choiceNumber = parseNumber (parameter.choices[i]); choiceNumber == number)
                    index = i;

    if (index < 0)
        reject (parameter, text, "not one of the choices");
    return hostValueForText (parameter, parameter.choices[index]);
}

float valueForNumber (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto number = parseNumber (text);
    if (! number)
        reject (parameter, text, "not a number");

    const auto& range = parameter.getNormalisableRange();
    if (*number < range.start || *number > range.end)
        reject (parameter, text, "out of range");
    return hostValueForText (parameter, text.trim());
}

juce::String formatBound (float value) { return juce::String (value, value == std::floor (value) ? 0 : 3); }
} // namespace

juce::RangedAudioParameter& findParameterByName (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getName (256) == name || ranged->getParameterID() == name)
                return *ranged;

    throw RenderError (("unknown parameter " + quoted (name) + " (--list-parameters shows the names)").toStdString());
}

float normalisedValueFromText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (auto* toggle = dynamic_cast<const juce::AudioParameterBool*> (&parameter))
        return valueForSwitch (*toggle, text);
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return valueForChoice (*choice, text);
    return valueForNumber (parameter, text);
}

juce::String describeAcceptedTexts (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "Off|On";
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.size() > 4 ? choice->choices[0] + ".." + choice->choices[choice->choices.size() - 1]
                                          : choice->choices.joinIntoString ("|");
    const auto& range = parameter.getNormalisableRange();
    return formatBound (range.start) + ".." + formatBound (range.end);
}
