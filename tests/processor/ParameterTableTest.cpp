/*
 * Pins the whole parameter table: for each row, what the host sees (ID, name, kind, default value
 * and its text), the processor's parameterInfos entry, and the module's slot name and default. The
 * expectedRows table is indexed by row and checked at compile time to have exactly numParameters
 * entries, so a new parameter cannot go unchecked. Further tests check the semitone and harmony
 * choice texts against what the module plays, the sounding values the module derives from the
 * defaults, and that a switch at exactly 0.5 is on for the host, the saved preset and the module
 * alike.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

namespace
{
// Which host parameter class a row must be, checked with dynamic_cast to the bool, float or choice
// parameter type.
enum class Kind
{
    boolean,
    number,
    choice
};

// One row of the table: the host's ID, name, kind, default text and normalised default, then the
// module's slot name and its own default, which can differ from the processor's (the dry level is
// 0.76923 for the host but unity in the module).
struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    const char* defaultText;
    float normalisedDefault;
    const char* moduleSlotName;
    float moduleDefault;
    // Read only for choice rows; the default fits the 49 semitone choices, and the harmony rows
    // set 2, 11 and 7.
    int lastChoice = 48; // a choice's highest index
};

constexpr float unity = 0.80888f; // log(16.5)/log(32): gain 1.0

// What the host and the effect module must agree on, row by row.
const Row expectedRows[] = {
    { "VPxP_000000", "onBypass", Kind::boolean, "On", 1.0f, "OnBypass", 1.0f },
    { "VPxP_000100", "dryAlignOn", Kind::boolean, "Off", 0.0f, "DryAlignOn", 0.0f },
    { "VPxP_000200", "dryLevel", Kind::number, "0.76923", 0.76923f, "DryLevel", unity },
    { "VPxP_000300", "dryPanning", Kind::number, "0.50000", 0.5f, "DryPanning", 0.5f },
    { "VPxP_000400", "pitch1Level", Kind::number, "0.27692", 0.27692f, "Pitch1Level", 0.0f },
    { "VPxP_000500", "pitch1Panning", Kind::number, "0.50000", 0.5f, "Pitch1Panning", 0.5f },
    { "VPxP_000600", "pitch1SemiTone", Kind::choice, "-24", 0.0f, "Pitch1SemiTone", 0.0f },
    { "VPxP_000700", "pitch2Level", Kind::number, "0.81629", 0.81629f, "Pitch2Level", 0.0f },
    { "VPxP_000800", "pitch2Panning", Kind::number, "0.50000", 0.5f, "Pitch2Panning", 0.5f },
    { "VPxP_000900", "pitch2SemiTone", Kind::choice, "-12", 12.0f / 48.0f, "Pitch2SemiTone", 0.25f },
    { "VPxP_001000", "pitch3Level", Kind::number, "0.75113", 0.75113f, "Pitch3Level", 0.0f },
    { "VPxP_001100", "pitch3Panning", Kind::number, "0.50000", 0.5f, "Pitch3Panning", 0.5f },
    { "VPxP_001200", "pitch3SemiTone", Kind::choice, "+12", 36.0f / 48.0f, "Pitch3SemiTone", 0.75f },
    { "VPxP_001300", "pitch4Level", Kind::number, "0.63167", 0.63167f, "Pitch4Level", 0.0f },
    { "VPxP_001400", "pitch4Panning", Kind::number, "0.50000", 0.5f, "Pitch4Panning", 0.5f },
    { "VPxP_001500", "pitch4SemiTone", Kind::choice, "+24", 1.0f, "Pitch4SemiTone", 1.0f },
    { "VPxP_001600", "detuneDryIn", Kind::boolean, "On", 1.0f, "DetuneDryIn", 0.0f },
    { "VPxP_001700", "detuneP1P2In", Kind::boolean, "On", 1.0f, "DetuneP1P2In", 0.0f },
    { "VPxP_001800", "detuneP3P4In", Kind::boolean, "On", 1.0f, "DetuneP3P4In", 1.0f },
    { "VPxP_001900", "detuneCent", Kind::number, "0.58300", 0.583f, "DetuneCent", 0.5f },
    { "VPxP_002000", "detuneLevel", Kind::number, "0.59600", 0.596f, "DetuneLevel", 0.0f },
    { "VPxP_002100", "envelopeLinkOn", Kind::boolean, "Off", 0.0f, "EnvelopeLinkOn", 1.0f },
    { "VPxP_002200", "envelopeDryIn", Kind::boolean, "On", 1.0f, "EnvelopeDryIn", 0.0f },
    { "VPxP_002300", "envelopeSensitivity", Kind::number, "0.38400", 0.384f, "EnvelopeSensitivity", 0.0f },
    { "VPxP_002400", "envelopeAttack", Kind::number, "0.41680", 0.4168f, "EnvelopeAttack", 0.5f },
    { "VPxP_002500", "lowpassDryIn", Kind::boolean, "On", 1.0f, "LowpassDryIn", 0.0f },
    { "VPxP_002600", "lowpassFreq", Kind::number, "0.59600", 0.596f, "LowpassFreq", 1.0f },
    { "VPxP_002700", "lowpassQ", Kind::number, "0.00000", 0.0f, "LowpassQ", 0.0f },
    { "VPxP_002800", "level", Kind::number, "0.80888", 0.80888f, "Level", unity },
    // Appended after the original 29.
    { "VPxP_002900", "formantOn", Kind::boolean, "Off", 0.0f, "FormantOn", 0.0f },
    { "VPxP_003000", "formantShift", Kind::number, "0.50000", 0.5f, "FormantShift", 0.5f },
    { "VPxP_003100", "harmonyMode", Kind::choice, "Fixed", 0.0f, "HarmonyMode", 0.0f, 2 },
    { "VPxP_003200", "harmonyKey", Kind::choice, "C", 0.0f, "HarmonyKey", 0.0f, 11 },
    { "VPxP_003300", "harmonyScale", Kind::choice, "Major", 0.0f, "HarmonyScale", 0.0f, 7 },
};
// Ties the table's length to the parameter count, so appending a parameter without a row here
// fails to compile.
static_assert (std::size (expectedRows) == Tavrik::Vexilor::numParameters);

// Accepts an exact match, or unsigned decimal text that parses to within 1e-6 of the expected
// text, so "0.5" passes for "0.50000"; texts with a sign or letters, such as "-24" or "On", must
// match exactly.
bool textMatches (const juce::String& shown, const char* expected)
{
    // The framework prints numbers with as many decimals as the 0.00001 step needs.
    if (shown == expected)
        return true;
    return shown.containsOnly ("0123456789.") && std::abs (shown.getDoubleValue() - juce::String (expected).getDoubleValue()) < 1.0e-6;
}
} // namespace

TEST (ParameterTable, FreshInstanceShowsEveryRowAsTheHostAndTheEffectExpect)
{
    VexilorPolyvoxeterAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Both the host's list and parameterInfos must have one entry per row before the loop indexes
    // them.
    ASSERT_EQ (parameters.size(), Tavrik::Vexilor::numParameters);
    ASSERT_EQ (processor.parameterInfos.size(), (size_t) Tavrik::Vexilor::numParameters);

    for (int row = 0; row < Tavrik::Vexilor::numParameters; ++row)
    {
        // Puts the row number on every failure inside this iteration.
        SCOPED_TRACE (row);
        const auto& expected = expectedRows[row];
        auto* parameter = processor.getParameterObject (row);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterIndex(), row);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_TRUE (textMatches (parameter->getCurrentValueAsText(), expected.defaultText)) << parameter->getCurrentValueAsText();
        EXPECT_NEAR (parameter->getValue(), expected.normalisedDefault, 1.0e-6f);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.normalisedDefault, 1.0e-6f);

        switch (expected.kind)
        {
            case Kind::boolean: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr); break;
            case Kind::choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameter), nullptr); break;
            case Kind::number: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr); break;
        }

        const auto& info = processor.parameterInfos[(size_t) row];
        EXPECT_EQ (info.index, row);
        EXPECT_EQ (info.parameterName, expected.name);
        EXPECT_EQ (info.isChoice, expected.kind == Kind::choice);
        // parameterInfos holds maxValue 0 for a switch, the last index for a choice and 1 for a
        // number.
        EXPECT_EQ (info.maxValue, expected.kind == Kind::boolean ? 0 : expected.kind == Kind::choice ? expected.lastChoice : 1);
        // A choice's initialValue is in index units, so pitch2SemiTone's 12/48 becomes 12;
        // switches and numbers keep the normalised default.
        const float expectedInitial = expected.kind == Kind::choice ? expected.normalisedDefault * (float) expected.lastChoice
                                                                    : expected.normalisedDefault;
        EXPECT_NEAR (info.initialValue, expectedInitial, 1.0e-5f);

        // The module is asked for the same index as the host row, so host rows and module slots
        // must line up one for one.
        EXPECT_STREQ (processor.getModule().getParameterName (row), expected.moduleSlotName);
        EXPECT_NEAR (processor.getModule().getDefaultValue (row), expected.moduleDefault, 1.0e-5f);
    }
}

TEST (ParameterTable, SemitoneChoiceTexts)
{
    VexilorPolyvoxeterAudioProcessor processor;
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.getParameterObject (6));
    ASSERT_NE (choice, nullptr);
    // 49 entries, one per semitone from -24 to +24.
    ASSERT_EQ (choice->choices.size(), 49);

    // Index i shows i - 24, with a plus sign above zero and none at zero.
    const std::pair<int, const char*> cases[] = { { 0, "-24" }, { 14, "-10" }, { 23, "-1" }, { 24, "0" },
                                                  { 25, "+1" }, { 34, "+10" }, { 48, "+24" } };
    for (const auto& [index, text] : cases)
    {
        EXPECT_EQ (choice->choices[index], text);
        // getText on the normalised value i/48 must give the same text as the choices array, for
        // example 14/48 gives "-10".
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (choice)->getText ((float) index / 48.0f, 10), text);
    }
}

TEST (ParameterTable, HarmonyChoicesNameWhatTheEffectDoes)
{
    // The host's choice i of n is the value i / (n - 1); the effect must read
    // the same choice from it, and the host show the engine's name for it.
    VexilorPolyvoxeterAudioProcessor processor;
    // Prepared, so each host change reaches the module and the effect's reading can be compared.
    processor.prepareToPlay (48000.0, 512);
    const auto& module = processor.getModule();

    struct Case
    {
        int row;
        int index;
        const char* text;
        // Reads the module's own index for the row, so each case compares the host's index with
        // the one the effect uses.
        std::function<int()> effectChoice;
    };
    const Case cases[] = {
        { 31, 0, "Fixed", [&] { return (int) module.getHarmonyMode(); } },
        { 31, 1, "Scale", [&] { return (int) module.getHarmonyMode(); } },
        { 31, 2, "MIDI", [&] { return (int) module.getHarmonyMode(); } },
        { 32, 1, "C#", [&] { return module.getHarmonyKey(); } },
        { 32, 9, "A", [&] { return module.getHarmonyKey(); } },
        { 32, 11, "B", [&] { return module.getHarmonyKey(); } },
        { 33, 1, "Natural Minor", [&] { return module.getHarmonyScale(); } },
        { 33, 3, "Melodic Minor", [&] { return module.getHarmonyScale(); } },
        { 33, 7, "Minor Pentatonic", [&] { return module.getHarmonyScale(); } },
    };
    for (const auto& c : cases)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.getParameterObject (c.row));
        ASSERT_NE (choice, nullptr) << c.row;
        // convertTo0to1 gives index / (n - 1): mode 1 of 3 is 0.5, key 9 of 12 is 9/11.
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) c.index));
        EXPECT_EQ (choice->getIndex(), c.index) << c.text;
        EXPECT_EQ (choice->getCurrentValueAsText(), c.text);
        EXPECT_EQ (c.effectChoice(), c.index) << c.text;
        // Parsing the shown text back must land on exactly the value the parameter now holds.
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (choice)->getValueForText (c.text), processor.getParameterObject (c.row)->getValue()) << c.text;
    }
}

TEST (ParameterTable, ModuleMapsTheProcessorDefaultsToTheirSoundingValues)
{
    juce::ignoreUnused (unity);
    struct Mapping
    {
        const char* what;
        float actual;
        float expected;
        float tolerance;
    };

    VexilorPolyvoxeterAudioProcessor processor;
    // Prepared, so the module has derived its sounding values from the processor's defaults.
    processor.prepareToPlay (48000.0, 512);
    const auto& module = processor.getModule();

    // Each case pairs a module reading with what the defaults must sound as; ratios follow
    // 2^(semitones/12), so the default steps -24, -12, +12 and +24 give 0.25, 0.5, 2 and 4, and
    // the output level at unity gives gain 1.0.
    const Mapping cases[] = {
        { "dry gain", module.getDryGain(), 0.8633f, 1.0e-4f },
        { "voice 1 gain", module.getVoiceLevel (0), 0.1039f, 1.0e-4f },
        { "voice 2 gain", module.getVoiceLevel (1), 1.0277f, 1.0e-4f },
        { "voice 3 gain", module.getVoiceLevel (2), 0.8069f, 1.0e-4f },
        { "voice 4 gain", module.getVoiceLevel (3), 0.5115f, 1.0e-4f },
        { "voice 1 ratio", module.getVoiceRatio (0), 0.25f, 1.0e-6f },
        { "voice 2 ratio", module.getVoiceRatio (1), 0.5f, 1.0e-6f },
        { "voice 3 ratio", module.getVoiceRatio (2), 2.0f, 1.0e-5f },
        { "voice 4 ratio", module.getVoiceRatio (3), 4.0f, 1.0e-5f },
        { "detune cents", (float) module.getDetuneCents(), 8.0f, 0.0f },
        { "low-pass frequency", module.getLowpassFrequency(), 3264.9f, 0.1f },
        { "low-pass Q", module.getLowpassQ(), 0.707f, 1.0e-6f },
        { "output gain", module.getOutputGain(), 1.0f, 1.0e-4f },
        { "formant switch", module.isFormantOn() ? 1.0f : 0.0f, 0.0f, 0.0f },
        { "formant shift", module.getFormantShift(), 0.0f, 1.0e-6f },
        { "harmony mode (Fixed)", (float) module.getHarmonyMode(), (float) harmony::Mode::fixed, 0.0f },
        { "harmony key (C)", (float) module.getHarmonyKey(), 0.0f, 0.0f },
        { "harmony scale (Major)", (float) module.getHarmonyScale(), 0.0f, 0.0f },
    };

    // A tolerance of 0 makes whole-number readings such as the detune cents and harmony indices
    // match exactly.
    for (const auto& c : cases)
        EXPECT_NEAR (c.actual, c.expected, c.tolerance) << c.what;
}

TEST (SwitchRule, HalfwayIsOnForTheHostThePatchAndTheSound)
{
    // A host may send exactly 0.5 (automation, a controller): what it shows,
    // what a save stores and what plays must agree, so a reload sounds the same.
    VexilorPolyvoxeterAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    for (int row = 0; row < Tavrik::Vexilor::numParameters; ++row)
    {
        // Only switch rows, picked by the kind in parameterTable rather than by position.
        if (Tavrik::Vexilor::parameterTable[(size_t) row].kind != Tavrik::Vexilor::ParameterSpec::Kind::boolean)
            continue;
        SCOPED_TRACE (Tavrik::Vexilor::parameterTable[(size_t) row].name);

        auto* parameter = processor.getParameterObject (row);
        // 0.5 is the boundary value: the test expects it to count as on.
        parameter->setValueNotifyingHost (0.5f);
        EXPECT_EQ (parameter->getCurrentValueAsText(), "On");

        // The preset document of the current channel, with the row's Value found by its property
        // name.
        const auto preset = processor.createPatchXml (true);
        const auto* properties = preset.getChildByName ("Properties");
        ASSERT_NE (properties, nullptr);
        const auto* value = properties->getChildByAttribute ("property", parameter->getName (64));
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getAllSubText(), "true");

        // The module's own switch (row 0) is held on; the processor crossfades.
        if (row != 0)
            EXPECT_TRUE (processor.getModule().isSwitchOn (row));
    }

    // Both "onBypass" and "dryAlignOn" at 0.5: the effect runs with the dry path aligned.
    processor.refreshModule();
    // With the dry path aligned, the reported latency is expected to equal the 512-sample block
    // size.
    EXPECT_EQ (processor.getLatencySamples(), 512);
}
