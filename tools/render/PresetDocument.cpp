#include "PresetDocument.h"

#include "RenderError.h"

namespace
{
constexpr const char* productIdentifier = "com.tavrik.VexilorPolyvoxeter";

// The outcomes of a preset load, numbered as the processor's loader numbers them.
enum PresetLoadOutcome
{
    notAPatch = 0,
    presetApplied = 1,
    otherProduct = 2,
    newerPresetVersion = 4
};

juce::String positionalAttribute (const juce::XmlElement& element, int position)
{
    // Documents are read by attribute position, not name, as the plug-in reads them.
    return position < element.getNumAttributes() ? element.getAttributeValue (position) : juce::String();
}

/** Sets the parameters from the document's values by parameter name, as the
    processor's preset loader does. Used only while the processor has no
    loader of its own. */
[[maybe_unused]] int applyPresetValuesByName (VexilorPolyvoxeterAudioProcessor& processor, const juce::XmlElement& document)
{
    const auto* properties = document.getChildByName ("Properties");
    if (properties == nullptr)
        return notAPatch;

    for (const auto* value : properties->getChildIterator())
    {
        const auto name = positionalAttribute (*value, 0);
        for (const auto& info : processor.parameterInfos)
        {
            if (info.parameterName != name)
                continue;

            const auto text = value->getAllSubText().trim();
            float normalised;
            if (info.maxValue == 0)
                normalised = text == "true" ? 1.0f : 0.0f;
            else if (info.isChoice)
                normalised = text.getFloatValue() / ((float) info.maxValue + 0.000001f);
            else
                normalised = text.getFloatValue() / (float) info.maxValue;

            processor.getParameterObject (info.index)->setValueNotifyingHost (normalised);
            break;
        }
    }

    return positionalAttribute (*properties, 2).getDoubleValue() > 1.0 ? newerPresetVersion : presetApplied;
}

// The processor's own loader is preferred as soon as it exists; the int/long
// arguments make overload resolution try it first.
template <typename Processor>
auto loadPresetDocument (Processor& processor, juce::XmlElement& document, int)
    -> decltype (static_cast<int> (processor.loadPatchXml (&document, true)))
{
    return static_cast<int> (processor.loadPatchXml (&document, true));
}

template <typename Processor>
int loadPresetDocument (Processor& processor, juce::XmlElement& document, long)
{
    return applyPresetValuesByName (processor, document);
}
} // namespace

juce::String applyPresetFile (VexilorPolyvoxeterAudioProcessor& processor, const juce::File& presetFile)
{
    const auto path = presetFile.getFullPathName();
    if (! presetFile.existsAsFile())
        throw RenderError (("cannot open preset " + path + ": no such file").toStdString());

    auto document = juce::parseXML (presetFile);
    if (document == nullptr || ! document->hasTagName ("tavrikPatch"))
        throw RenderError (("preset " + path + " is not a Vexilor Polyvoxeter preset document").toStdString());

    const auto* properties = document->getChildByName ("Properties");
    if (properties == nullptr)
        throw RenderError (("preset " + path + " has no Properties element").toStdString());

    const auto product = positionalAttribute (*properties, 0);
    if (product != productIdentifier)
        throw RenderError (("preset " + path + " belongs to another product ('" + product
                            + "'), not Vexilor Polyvoxeter")
                               .toStdString());

    switch (loadPresetDocument (processor, *document, 0))
    {
        case presetApplied:
            return {};
        case newerPresetVersion:
            return "preset " + path + " was saved by a newer version; its values were applied";
        case otherProduct:
            throw RenderError (("preset " + path + " belongs to another product").toStdString());
        default:
            throw RenderError (("preset " + path + " is not a Vexilor Polyvoxeter preset document").toStdString());
    }
}
