#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Finds a parameter by the name a host shows ("pitch1SemiTone") or by its ID;
    throws RenderError for an unknown one. */
juce::RangedAudioParameter& findParameterByName (juce::AudioProcessor& processor, const juce::String& name);

/** The normalised value of a text in the plug-in window's units ("+7", "On",
    "-6dB", "1000Hz", "L30", "0.5"), read by the same functions the window
    uses. Unlike the parameter's own getValueForText, which turns anything it
    cannot read into some value, unreadable or out-of-range texts throw
    RenderError naming what the parameter accepts. */
float normalisedValueFromText (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** What the parameter accepts, for listings and messages: "Off|On", "-24..+24",
    "-Inf dB..+6.02 dB, or 0..1". */
juce::String describeAcceptedTexts (const juce::RangedAudioParameter& parameter);

/** The text the plug-in window shows for the parameter's current value. */
juce::String windowText (const juce::RangedAudioParameter& parameter);
