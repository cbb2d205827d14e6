#pragma once

namespace quality
{
/** Formant figures of one voice with formant preservation off and on:
    synthetic vowels (LPC formants), espeak-ng speech (envelope difference)
    and the formant shift. Prints the tables and the worst vowel cell. */
void printFormantFigures();
} // namespace quality
