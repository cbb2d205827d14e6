/*
 * Defines the parameter table and turns its rows into host parameter objects. createParameter maps
 * each row's Kind to a bool, choice or float parameter, and the text functions supply the labels
 * the choice parameters list. Row order is the host's order and also the index used by program
 * slots and the effect module, so rows can only be appended, as the last five were. Defaults are
 * stored as plain numbers and converted per kind when the parameter is created.
 */
#include "ParameterTable.h"

#include "Harmony.h"

namespace Tavrik::Vexilor
{
using Kind = ParameterSpec::Kind;

// Semitone defaults are indices into the 49 texts that start at "-24": 0 is "-24", 12 is "-12", 36
// is "+12" and 48 is "+24". Number defaults are already normalised to 0..1, and the harmony
// choices start at their first entry.
const std::array<ParameterSpec, numParameters> parameterTable { {
    { "VPxP_000000", "onBypass", Kind::boolean, 1.0f },
    { "VPxP_000100", "dryAlignOn", Kind::boolean, 0.0f },
    { "VPxP_000200", "dryLevel", Kind::number, 0.76923f },
    { "VPxP_000300", "dryPanning", Kind::number, 0.5f },
    { "VPxP_000400", "pitch1Level", Kind::number, 0.27692f },
    { "VPxP_000500", "pitch1Panning", Kind::number, 0.5f },
    { "VPxP_000600", "pitch1SemiTone", Kind::semitone, 0.0f },
    { "VPxP_000700", "pitch2Level", Kind::number, 0.81629f },
    { "VPxP_000800", "pitch2Panning", Kind::number, 0.5f },
    { "VPxP_000900", "pitch2SemiTone", Kind::semitone, 12.0f },
    { "VPxP_001000", "pitch3Level", Kind::number, 0.75113f },
    { "VPxP_001100", "pitch3Panning", Kind::number, 0.5f },
    { "VPxP_001200", "pitch3SemiTone", Kind::semitone, 36.0f },
    { "VPxP_001300", "pitch4Level", Kind::number, 0.63167f },
    { "VPxP_001400", "pitch4Panning", Kind::number, 0.5f },
    { "VPxP_001500", "pitch4SemiTone", Kind::semitone, 48.0f },
    { "VPxP_001600", "detuneDryIn", Kind::boolean, 1.0f },
    { "VPxP_001700", "detuneP1P2In", Kind::boolean, 1.0f },
    { "VPxP_001800", "detuneP3P4In", Kind::boolean, 1.0f },
    { "VPxP_001900", "detuneCent", Kind::number, 0.583f },
    { "VPxP_002000", "detuneLevel", Kind::number, 0.596f },
    { "VPxP_002100", "envelopeLinkOn", Kind::boolean, 0.0f },
    { "VPxP_002200", "envelopeDryIn", Kind::boolean, 1.0f },
    { "VPxP_002300", "envelopeSensitivity", Kind::number, 0.384f },
    { "VPxP_002400", "envelopeAttack", Kind::number, 0.4168f },
    { "VPxP_002500", "lowpassDryIn", Kind::boolean, 1.0f },
    { "VPxP_002600", "lowpassFreq", Kind::number, 0.596f },
    { "VPxP_002700", "lowpassQ", Kind::number, 0.0f },
    { "VPxP_002800", "level", Kind::number, 0.80888f },
    // Appended after the original 29, so hosts keep those where they were.
    { "VPxP_002900", "formantOn", Kind::boolean, 0.0f },
    { "VPxP_003000", "formantShift", Kind::number, 0.5f },
    { "VPxP_003100", "harmonyMode", Kind::choice, 0.0f, harmonyModeTexts },
    { "VPxP_003200", "harmonyKey", Kind::choice, 0.0f, harmonyKeyTexts },
    { "VPxP_003300", "harmonyScale", Kind::choice, 0.0f, harmonyScaleTexts },
} };

juce::StringArray semitoneChoiceTexts()
{
    juce::StringArray texts;
    // Index k holds k - 24 semitones, so index 24 reads "0"; only positive values get an explicit
    // plus sign.
    for (int semitones = -24; semitones <= 24; ++semitones)
        texts.add (semitones > 0 ? "+" + juce::String (semitones) : juce::String (semitones));
    return texts;
}

juce::StringArray harmonyModeTexts()
{
    juce::StringArray texts;
    // Each text's index is the engine's mode number, so a choice index casts straight to
    // harmony::Mode. The key and scale lists below follow the same rule.
    for (int mode = 0; mode < harmony::numModes; ++mode)
        texts.add (harmony::modeName ((harmony::Mode) mode));
    return texts;
}

juce::StringArray harmonyKeyTexts()
{
    juce::StringArray texts;
    for (int key = 0; key < harmony::numKeys; ++key)
        texts.add (harmony::keyName (key));
    return texts;
}

juce::StringArray harmonyScaleTexts()
{
    juce::StringArray texts;
    for (int scale = 0; scale < harmony::numScales; ++scale)
        texts.add (harmony::scaleName (scale));
    return texts;
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& row)
{
    // Version hint 1: the IDs have never changed since the first release.
    const juce::ParameterID id { row.id, 1 };

    switch (row.kind)
    {
        case Kind::boolean:
            // Any default of 0.5 or above starts the switch on.
            return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue >= 0.5f);

        case Kind::semitone:
        case Kind::choice:
            // Semitone rows have no choiceTexts pointer and share one list; only choice rows call
            // their own. The default index is rounded to the nearest whole choice.
            return std::make_unique<juce::AudioParameterChoice> (id, row.name,
                                                                 row.kind == Kind::semitone ? semitoneChoiceTexts() : row.choiceTexts(),
                                                                 juce::roundToInt (row.defaultValue));

        case Kind::number:
        // Any other kind falls through to the float parameter.
        default:
            // The range is 0..1 with the 0.00001 step that the patch documents treat as one
            // setting; the row's default is used unchanged.
            return std::make_unique<juce::AudioParameterFloat> (id, row.name,
                                                                juce::NormalisableRange<float> (0.0f, 1.0f, 0.00001f),
                                                                row.defaultValue);
    }
}
} // namespace Tavrik::Vexilor
