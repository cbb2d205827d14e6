#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Finds a parameter by the name a host shows ("pitch1SemiTone") or by its ID;
    throws RenderError for an unknown one. */
juce::RangedAudioParameter& findParameterByName (juce::AudioProcessor& processor, const juce::String& name);

/** The normalised value of the text a host shows for the parameter ("+7",
    "On", "0.5"). Unlike the parameter's own getValueForText, which turns
    anything it cannot read into some value, unknown or out-of-range texts
    throw RenderError. */
float normalisedValueFromText (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** What the parameter accepts, for listings and messages: "Off|On", "-24..+24", "0..1". */
juce::String describeAcceptedTexts (const juce::RangedAudioParameter& parameter);
