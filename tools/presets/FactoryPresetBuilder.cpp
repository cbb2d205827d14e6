/*
 * Turns factory-preset rows into preset files. Each comma-separated "name=text" setting is matched
 * to a parameter, converted to a normalised 0..1 value and set on a fresh processor, whose patch
 * XML is written under the row's list name plus ".tvxp". Settings apply in order, so a later
 * duplicate wins. Any text that cannot be used throws std::runtime_error, prefixed with the list
 * name.
 */
#include "FactoryPresetBuilder.h"

#include "ParameterTable.h"
#include "ValueText.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace
{
[[noreturn]] void fail (const FactoryPresetRow& row, const juce::String& message)
{
    throw std::runtime_error ((factoryListName (row) + ": " + message).toStdString());
}

/** Rounded to the five decimals the parameters and preset files keep. */
std::optional<float> stored (std::optional<double> value)
{
    if (! value)
        return std::nullopt;
    // Example: 0.123456789 times 100000 rounds to 12346, giving 0.12346.
    return (float) (std::round (*value * 100000.0) / 100000.0);
}

// '?' matches one character and false makes the match ignore case, so pitch1Level to pitch4Level
// all count as levels.
bool isLevel (const juce::String& name) { return name == "level" || name == "dryLevel" || name.matchesWildcard ("pitch?Level", false); }

/** A number followed by a unit, or nothing when the text is not one. */
std::optional<double> numberWithUnit (const juce::String& text, const char* unit)
{
    // Exactly one space must separate the number and the unit: "-4 dB" gives -4, while "-4dB"
    // gives nothing.
    if (! text.endsWith (juce::String (" ") + unit))
        return std::nullopt;
    const auto number = text.dropLastCharacters ((int) strlen (unit) + 1).trim();
    if (number.isEmpty() || ! number.containsOnly ("+-0123456789."))
        return std::nullopt;
    return number.getDoubleValue();
}

std::optional<float> plainNumber (const juce::String& text)
{
    // Without a unit, only an unsigned number from 0 to 1 is accepted, and it is taken as already
    // normalised: "0.6" gives 0.6, while "-0.5" and "2" give nothing.
    if (text.isEmpty() || ! text.containsOnly ("0123456789."))
        return std::nullopt;
    const auto value = text.getDoubleValue();
    if (value < 0.0 || value > 1.0)
        return std::nullopt;
    return (float) value;
}

std::optional<float> normalisedNumber (const juce::String& name, const juce::String& text)
{
    using namespace Tavrik::Vexilor;
    // Each unit counts only for the parameters it belongs to, so "900 Hz" on a level falls through
    // to plainNumber and is rejected. Cents must also be whole, so "7.5 cents" fails.
    if (const auto dB = numberWithUnit (text, "dB"); dB && isLevel (name))
        return stored (ValueText::valueForDecibels (*dB));
    if (const auto hz = numberWithUnit (text, "Hz"); hz && name == "lowpassFreq")
        return stored (ValueText::valueForHz (*hz));
    if (const auto ms = numberWithUnit (text, "ms"); ms && name == "envelopeAttack")
        return stored (ValueText::valueForMs (*ms));
    if (const auto cents = numberWithUnit (text, "cents"); cents && name == "detuneCent" && *cents == std::round (*cents))
        return stored (ValueText::valueForCents (*cents));
    if (const auto semitones = numberWithUnit (text, "st"); semitones && name == "formantShift")
        return stored (ValueText::valueForFormantSemitones (*semitones));
    return plainNumber (text);
}

float normalisedValue (const FactoryPresetRow& row, const Tavrik::Vexilor::ParameterSpec& parameter, const juce::String& text)
{
    using Kind = Tavrik::Vexilor::ParameterSpec::Kind;
    switch (parameter.kind)
    {
        case Kind::boolean:
            if (text == "On" || text == "Off")
                return text == "On" ? 1.0f : 0.0f;
            break;
        case Kind::semitone:
            // Semitone texts map by their position in the choice list: index i becomes i /
            // (numSemitoneChoices - 1), so the first choice is 0 and the last is 1.
            if (const int index = Tavrik::Vexilor::semitoneChoiceTexts().indexOf (text); index >= 0)
                return (float) index / (float) (Tavrik::Vexilor::numSemitoneChoices - 1);
            break;
        case Kind::number:
        default:
            if (const auto value = normalisedNumber (parameter.name, text))
                return *value;
            break;
    }
    // Every text that no branch accepts reaches fail, which throws, so the function never returns
    // without a value.
    fail (row, "'" + text + "' is not a value for " + parameter.name);
}

void applySettings (VexilorPolyvoxeterAudioProcessor& processor, const FactoryPresetRow& row)
{
    for (const auto& setting : juce::StringArray::fromTokens (row.settings, ",", ""))
    {
        if (setting.trim().isEmpty())
            continue;

        const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();
        bool found = false;
        // A parameter's position in parameterTable is used as the processor's parameter index. The
        // loop stops at the first name that matches exactly, including case.
        for (size_t i = 0; i < Tavrik::Vexilor::parameterTable.size() && ! found; ++i)
        {
            const auto& parameter = Tavrik::Vexilor::parameterTable[i];
            if (name == parameter.name)
            {
                processor.getParameterObject ((int) i)->setValueNotifyingHost (normalisedValue (row, parameter, text));
                found = true;
            }
        }
        if (! found)
            fail (row, "'" + setting.trim() + "' does not set a parameter");
    }
}
} // namespace

juce::String factoryListName (const FactoryPresetRow& row)
{
    return juce::String (row.category).isEmpty() ? juce::String (row.name) : juce::String (row.category) + "/" + row.name;
}

juce::String factoryRelativePath (const FactoryPresetRow& row)
{
    return factoryListName (row) + ".tvxp";
}

const FactoryPresetRow* findFactoryPreset (const juce::String& listName)
{
    // Backslashes become '/' and a trailing ".tvxp" in any case is dropped, so
    // "harmonies\fifths.TVXP" finds "Harmonies/Fifths". The first match in table order wins.
    auto wanted = listName.trim().replaceCharacter ('\\', '/');
    if (wanted.endsWithIgnoreCase (".tvxp"))
        wanted = wanted.dropLastCharacters (5);

    for (const auto& row : factoryPresetTable())
        if (factoryListName (row).equalsIgnoreCase (wanted))
            return &row;
    return nullptr;
}

void applyFactorySettings (VexilorPolyvoxeterAudioProcessor& processor, const FactoryPresetRow& row)
{
    // The fresh program's values first, so that only the listed settings differ.
    for (const auto& info : processor.parameterInfos)
        processor.getParameterObject (info.index)->setValueNotifyingHost (info.normalisedDefault());

    if (row.start == FactoryPresetRow::Start::init)
    {
        const auto* init = findFactoryPreset ("Init");
        // Init's own settings are applied on top of the defaults just set, so Init must not itself
        // start from Init.
        jassert (init != nullptr && init->start == FactoryPresetRow::Start::defaults);
        applySettings (processor, *init);
    }
    applySettings (processor, row);
}

juce::XmlElement createFactoryPresetDocument (const FactoryPresetRow& row)
{
    VexilorPolyvoxeterAudioProcessor processor;
    applyFactorySettings (processor, row);
    return processor.createPatchXml (true);
}

void writeFactoryPresets (const juce::File& folder)
{
    for (const auto& row : factoryPresetTable())
    {
        const auto file = folder.getChildFile (factoryRelativePath (row));
        // createDirectory makes the category sub-folder as needed; for an empty category the
        // parent is the folder itself.
        if (! file.getParentDirectory().createDirectory().wasOk() || ! createFactoryPresetDocument (row).writeTo (file))
            throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
    }
}
