/*
 * Holds the current preset only as the stored path of the current program's active channel, and
 * derives list indices from it again on every call. Loading and saving go through the processor's
 * patch XML operations; a save rescans the list. The modified check compares the processor's
 * values with the current file's parsed document, which is cached between calls.
 */
#include "PresetLibrary.h"

#include "PluginProcessor.h"
#include "XmlFiles.h"

namespace Tavrik::Vexilor
{
PresetLibrary::PresetLibrary (VexilorPolyvoxeterAudioProcessor& processorToUse, PresetFolders foldersToUse)
    : processor (processorToUse), folders (std::move (foldersToUse))
{
    // Scanned here so that indices are valid from the first call.
    refresh();
}

void PresetLibrary::refresh()
{
    list.scan (folders.presetFolder());
}

juce::String PresetLibrary::currentPresetPath() const
{
    // Both indices are used unchecked, so the current program and its active channel must be in
    // range.
    const auto& program = processor.programs[(size_t) processor.getCurrentProgram()];
    return program.presetPath[(size_t) program.activeChannel];
}

void PresetLibrary::setCurrentPresetPath (const juce::String& path)
{
    auto& program = processor.programs[(size_t) processor.getCurrentProgram()];
    program.presetPath[(size_t) program.activeChannel] = path;
}

int PresetLibrary::findPresetIndex (const juce::String& path) const
{
    const int index = list.indexOf (folders.resolvePresetPath (path));
    // An unlisted path falls back to the Init entry.
    return index >= 0 ? index : list.initIndex();
}

PresetLibrary::LoadResult PresetLibrary::loadPresetAt (int index)
{
    // The flags are set before any check, so even an index that is out of range marks the editor.
    processor.valuesChanged = true;
    processor.parameterTouched = true;

    // A file that is gone, or that is a folder or a pipe, is refused before any read.
    if (! juce::isPositiveAndBelow (index, list.size()) || ! isRegularFile (list.files()[index]))
    {
        processor.updateHostDisplay();
        return LoadResult::noSuchPreset;
    }

    const auto file = list.files()[index];
    const auto document = readXmlFile (file);
    const auto result = processor.loadPatchXml (document.get(), true);

    // The path is stored whatever the result, so that stepping moves on past a file that is not a
    // preset.
    setCurrentPresetPath (file.getFullPathName());
    // After the path, so that the host reads the program's new name.
    processor.updateHostDisplay();

    using Result = VexilorPolyvoxeterAudioProcessor::PatchLoadResult;
    // A restored state, another product's file and a non-patch all count as notLoaded.
    switch (result)
    {
        case Result::presetApplied: return LoadResult::loaded;
        case Result::newerPresetVersion: return LoadResult::newerVersion;
        case Result::notAPatch:
        case Result::otherProduct:
        case Result::stateRestored:
        default: return LoadResult::notLoaded;
    }
}

int PresetLibrary::stepTarget (int delta) const
{
    // For example, at index 0 a delta of -1 gives -1. With no current entry (-1), a delta of +1
    // gives 0 whenever the list is not empty.
    const int target = currentIndex() + delta;
    return juce::isPositiveAndBelow (target, list.size()) ? target : -1;
}

PresetLibrary::NavigationButtons PresetLibrary::navigationButtons (int index) const
{
    // For index 0 of three entries, previous is disabled and next is enabled.
    return { juce::isPositiveAndBelow (index - 1, list.size()), juce::isPositiveAndBelow (index + 1, list.size()) };
}

const juce::XmlElement* PresetLibrary::cachedDocument (const juce::File& file)
{
    const auto modified = file.getLastModificationTime();
    const auto size = file.getSize();
    // The entry is keyed by file, modification time and size, and any change reads the file again.
    // A failed read is cached as null until the file changes.
    if (cache.file != file || cache.modified != modified || cache.size != size)
        cache = { file, modified, size, readXmlFile (file) };
    return cache.xml.get();
}

namespace
{
/** Another product's document has values of the same names, but they are not
    this preset's: it is never compared. */
bool isPresetOfThisProduct (const juce::XmlElement& xml)
{
    const auto* properties = xml.getChildByName ("Properties");
    // The product identifier must be the first attribute of Properties.
    return xml.hasTagName ("tavrikPatch") && properties != nullptr && properties->getNumAttributes() > 0
           && properties->getAttributeValue (0) == "com.tavrik.VexilorPolyvoxeter";
}
} // namespace

bool PresetLibrary::isModified()
{
    const int index = currentIndex();
    // An index of -1 means the path is unlisted and there is no Init entry.
    if (index < 0 || ! isRegularFile (list.files()[index]))
        return false;

    const auto* document = cachedDocument (list.files()[index]);
    return document != nullptr && isPresetOfThisProduct (*document) && processor.isDifferentFromPatch (document);
}

juce::String PresetLibrary::currentDisplayText()
{
    const int index = currentIndex();
    if (index < 0)
        return {};
    return PresetList::displayName (list.files()[index]) + (isModified() ? "*" : "");
}

juce::File PresetLibrary::saveTarget (const juce::String& path) const
{
    auto file = folders.resolvePresetPath (path);
    if (file == juce::File())
        return {};

    // A name typed without the extension would be saved where the list never looks.
    if (! file.hasFileExtension (PresetFolders::presetExtension))
        file = file.getSiblingFile (file.getFileName() + "." + PresetFolders::presetExtension);

    return file.isDirectory() ? juce::File() : file;
}

bool PresetLibrary::savePreset (const juce::String& path)
{
    const auto file = saveTarget (path);
    if (file == juce::File())
        return false;

    // Missing folders are made inside the preset folder only: a full path from
    // another machine's session must not grow folders elsewhere on this one.
    const auto folder = file.getParentDirectory();
    const bool insidePresetFolder = file.isAChildOf (folders.presetFolder());
    // Outside the preset folder, the parent folder must already exist.
    if (insidePresetFolder ? ! folder.createDirectory().wasOk() : ! folder.isDirectory())
        return false;

    if (! processor.createPatchXml (true).writeTo (file))
        return false;

    // A stored relative path stays relative, so the session finds the preset on another machine.
    setCurrentPresetPath (file == folders.resolvePresetPath (path) ? path : file.getFullPathName());
    processor.parameterTouched = true;
    refresh();
    return true;
}

juce::String PresetLibrary::newerVersionMessage()
{
    // The title is separate: newerVersionTitle gives the file name.
    return "was made using a newer version of Vexilor Polyvoxeter\n"
           "To use this preset correctly, please install the newest version from: \n"
           "https://tavrik.com/downloads";
}
} // namespace Tavrik::Vexilor
