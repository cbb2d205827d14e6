#pragma once

#include "OutputFormat.h"

#include <juce_core/juce_core.h>

/** Writes a short mono melodic phrase (about five seconds at 44.1 kHz): plucked,
    organ-like notes with harmonics, sharp attacks and short gaps, so that the
    voices and the swell envelope each have notes to act on. Integer formats
    get 24 bits. */
void writeDemoPhrase (const juce::File& destination, OutputFormat format);

/** Writes a short mono sung-like melody in A minor (about six seconds at
    44.1 kHz): one legato line with a bright, voice-like tone, gliding between
    notes with a little vibrato, for Scale mode to follow. Integer formats get
    24 bits. */
void writeScaleDemoPhrase (const juce::File& destination, OutputFormat format);
