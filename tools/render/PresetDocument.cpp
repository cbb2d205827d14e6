#include "PresetDocument.h"

#include "RenderError.h"

namespace
{
constexpr const char* productIdentifier = "com.tavrik.VexilorPolyvoxeter";

juce::String positionalAttribute (const juce::XmlElement& element, int position)
{
    // Documents are read by attribute position, not name, as the plug-in reads them.
    return position < element.getNumAttributes() ? element.getAttributeValue (position) : juce::String();
}
} // namespace

juce::String applyPresetFile (VexilorPolyvoxeterAudioProcessor& processor, const juce::File& presetFile)
{
    const auto path = presetFile.getFullPathName();
    if (! presetFile.existsAsFile())
        throw RenderError (("cannot open preset " + path + ": no such file").toStdString());

    auto document = VexilorPolyvoxeterAudioProcessor::parsePatchText (presetFile.loadFileAsString());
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

    using Result = VexilorPolyvoxeterAudioProcessor::PatchLoadResult;
    switch (processor.loadPatchXml (document.get(), true))
    {
        case Result::presetApplied:
            return {};
        case Result::newerPresetVersion:
            return "preset " + path + " was saved by a newer version; its values were applied";
        case Result::otherProduct:
            throw RenderError (("preset " + path + " belongs to another product").toStdString());
        case Result::notAPatch:
        case Result::stateRestored:
        default:
            throw RenderError (("preset " + path + " is not a Vexilor Polyvoxeter preset document").toStdString());
    }
}
