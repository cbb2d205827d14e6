#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace Tavrik::Vexilor
{
/** What the host sees of one parameter: the facts from which the processor
    creates the parameter objects and the tests check them. */
struct ParameterSpec
{
    enum class Kind
    {
        boolean,
        number,
        semitone,
        choice
    };

    const char* id;
    const char* name;
    Kind kind;
    /** Plain default: 0/1 for a switch, 0..1 for a number, the choice index for a semitone or a choice. */
    float defaultValue;
    /** The texts of a choice, in the order of its index. */
    juce::StringArray (*choiceTexts)() = nullptr;
};

constexpr int numParameters = 34;
/** The parameters of the original design; the rest were appended after them. */
constexpr int numOriginalParameters = 29;
constexpr int numPrograms = 12;
constexpr int numSemitoneChoices = 49;

/** The host parameters in host order. The row is also the index of the
    value in a program slot and the parameter slot of the effect module. */
extern const std::array<ParameterSpec, numParameters> parameterTable;

/** "-24" .. "0" .. "+24": the texts of the four semitone choices. */
juce::StringArray semitoneChoiceTexts();
/** The names of the harmony modes, keys and scales, as the engine numbers them. */
juce::StringArray harmonyModeTexts();
juce::StringArray harmonyKeyTexts();
juce::StringArray harmonyScaleTexts();

/** Creates the host parameter object for one row of the table. */
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& row);
} // namespace Tavrik::Vexilor
