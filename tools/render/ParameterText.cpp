/*
 * Turns the names and value texts given on the command line into processor parameters and
 * normalised values. Reading and showing values both go through ValueText rows selected by the
 * parameter's index, so the tool accepts and prints the same texts as the window.
 */
#include "ParameterText.h"

#include "RenderError.h"
#include "ValueText.h"

using namespace Tavrik::Vexilor;

namespace
{
juce::String quoted (const juce::String& text) { return "'" + text + "'"; }
} // namespace

juce::RangedAudioParameter& findParameterByName (juce::AudioProcessor& processor, const juce::String& name)
{
    // The first ranged parameter whose display name or ID matches exactly is returned; the
    // comparison is case-sensitive, and parameters that are not ranged are skipped.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getName (256) == name || ranged->getParameterID() == name)
                return *ranged;

    throw RenderError (("unknown parameter " + quoted (name) + " (--list-parameters shows the names)").toStdString());
}

float normalisedValueFromText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto result = ValueText::readText (parameter.getParameterIndex(), text);
    if (result.reading == ValueText::Reading::value)
        return (float) result.value;

    // Out-of-range and unreadable texts get different wording, and both messages list what the
    // parameter accepts, for example "'+30' is out of range for ...".
    const auto why = result.reading == ValueText::Reading::outOfRange ? "is out of range for " : "is not a value of ";
    throw RenderError ((quoted (text) + " " + why + parameter.getName (256) + " (accepts " + describeAcceptedTexts (parameter)
                        + ")")
                           .toStdString());
}

juce::String describeAcceptedTexts (const juce::RangedAudioParameter& parameter)
{
    return ValueText::acceptedTextsForRow (parameter.getParameterIndex());
}

juce::String windowText (const juce::RangedAudioParameter& parameter)
{
    return ValueText::textForRow (parameter.getParameterIndex(), parameter.getValue());
}
