/*
 * Loads a preset file into the processor after checking it step by step. The file must be a
 * regular file that can be opened, parse as a "tavrikPatch" document and carry a Properties
 * element whose product attribute matches. Only then does it go to the processor's loadPatchXml.
 * Because the processor reads attributes by position, the Properties element and each of its
 * children are rewritten so that the known attributes come first in a fixed order. Reordering and
 * a newer preset version each add a warning, and the warnings are joined by newlines into the
 * return value.
 */
#include "PresetDocument.h"

#include "RenderError.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
constexpr const char* productIdentifier = "com.tavrik.VexilorPolyvoxeter";

/** The attribute order the processor reads, by position, per element. */
const juce::StringArray propertiesOrder { "deviceProductID", "deviceVersion", "presetVersion" };
const juce::StringArray valueOrder { "property", "type" };

/** Puts the named attributes first, in this order; returns true when anything moved. */
bool putAttributesInOrder (juce::XmlElement& element, const juce::StringArray& order)
{
    // Values are kept by name so the element can be rebuilt after removeAllAttributes.
    juce::StringPairArray attributes;
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        names.add (element.getAttributeName (i));
        attributes.set (element.getAttributeName (i), element.getAttributeValue (i));
    }

    // Known names that are present come first in the given order, then every other name in its
    // original order: type, property, extra becomes property, type, extra.
    juce::StringArray wanted;
    for (const auto& name : order)
        if (names.contains (name))
            wanted.add (name);
    for (const auto& name : names)
        if (! wanted.contains (name))
            wanted.add (name);
    // An element that is already in order is left untouched and reports false.
    if (wanted == names)
        return false;

    element.removeAllAttributes();
    for (const auto& name : wanted)
        element.setAttribute (name, attributes[name]);
    return true;
}

juce::String readPresetText (const juce::File& presetFile)
{
    const auto path = presetFile.getFullPathName();
    auto refuse = [&path] (const juce::String& why) { throw RenderError (("cannot open preset " + path + ": " + why).toStdString()); };

    // stat runs before any open, so a missing file, a folder and a non-regular file each get their
    // own message.
    struct stat info {};
    if (stat (path.toRawUTF8(), &info) != 0)
        refuse (errno == ENOENT ? juce::String ("no such file") : juce::String (std::strerror (errno)));
    if (S_ISDIR (info.st_mode))
        refuse ("it is a folder, not a file");
    if (! S_ISREG (info.st_mode))
        refuse ("it is not a regular file");

    juce::FileInputStream in (presetFile);
    // errno is read straight after the failed open: EACCES gives "permission denied", and anything
    // else gives the stream's own message.
    if (! in.openedOk())
        refuse (errno == EACCES ? juce::String ("permission denied") : in.getStatus().getErrorMessage());
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes);
    // Bytes that are not UTF-8 become U+FFFD rather than reaching the string conversion unchecked.
    return VexilorPolyvoxeterAudioProcessor::patchTextOfBytes (bytes.getData(), bytes.getSize());
}
} // namespace

juce::String applyPresetFile (VexilorPolyvoxeterAudioProcessor& processor, const juce::File& presetFile)
{
    const auto path = presetFile.getFullPathName();
    auto document = VexilorPolyvoxeterAudioProcessor::parsePatchText (readPresetText (presetFile));
    if (document == nullptr || ! document->hasTagName ("tavrikPatch"))
        throw RenderError (("preset " + path + " is not a Vexilor Polyvoxeter preset document").toStdString());

    auto* properties = document->getChildByName ("Properties");
    if (properties == nullptr)
        throw RenderError (("preset " + path + " has no Properties element").toStdString());

    // The product is recognised by its attribute's name, wherever it stands.
    const auto product = properties->getStringAttribute ("deviceProductID");
    // Checked by attribute name before any reordering, so a preset is recognised whatever order
    // its attributes are in.
    if (product != productIdentifier)
        throw RenderError (("preset " + path + " belongs to another product ('" + product + "'), not Vexilor Polyvoxeter")
                               .toStdString());

    // The processor reads attributes by position: hand it the usual order.
    bool reordered = putAttributesInOrder (*properties, propertiesOrder);
    for (auto* value : properties->getChildIterator())
        reordered = putAttributesInOrder (*value, valueOrder) || reordered;

    using Result = VexilorPolyvoxeterAudioProcessor::PatchLoadResult;
    juce::StringArray warnings;
    if (reordered)
        warnings.add ("preset " + path + " lists its attributes in an unusual order; it was read by their names");

    // Only presetApplied and newerPresetVersion succeed, the latter with a warning; every other
    // result throws.
    switch (processor.loadPatchXml (document.get(), true))
    {
        case Result::presetApplied:
            break;
        case Result::newerPresetVersion:
            warnings.add ("preset " + path + " was saved by a newer version; its values were applied");
            break;
        case Result::otherProduct:
            throw RenderError (("preset " + path + " belongs to another product").toStdString());
        case Result::notAPatch:
        case Result::stateRestored:
        default:
            throw RenderError (("preset " + path + " is not a Vexilor Polyvoxeter preset document").toStdString());
    }
    // Empty when there was nothing to warn about.
    return warnings.joinIntoString ("\n");
}
