#pragma once

#include <vector>

/** One factory preset: where it goes in the preset folder, what it is for,
    and the settings that make it. */
struct FactoryPresetRow
{
    enum class Start
    {
        defaults, // the processor's fresh program ("Better Organ")
        init      // "Init": the dry signal alone
    };

    const char* category; // the sub-folder; empty for the top of the preset folder
    const char* name;
    const char* description; // one line, for the README and --list-presets
    Start start;
    /** "name=text, name=text": host texts ("+7", "On", "0.5"), or a number
        with a unit for the curved controls: levels in dB, the low-pass in Hz,
        the swell's attack in ms, the detune in cents, the formant shift in
        semitones ("-2.5 st"). */
    const char* settings;
};

/** Every factory preset, in the order the README lists them. */
const std::vector<FactoryPresetRow>& factoryPresetTable();
