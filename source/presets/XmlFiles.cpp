#include "XmlFiles.h"

#include "PluginProcessor.h"
#include "PresetFolders.h"

namespace Tavrik::Vexilor
{
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    if (! isRegularFile (file) || file.getSize() > largestXmlFileSize)
        return {};

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return {};

    // The size is read again through the stream: the file may have grown since.
    juce::MemoryBlock bytes;
    if (stream.readIntoMemoryBlock (bytes, largestXmlFileSize + 1) > (size_t) largestXmlFileSize)
        return {};

    // Bytes that are not UTF-8 become U+FFFD rather than reaching the string
    // conversion unchecked.
    return VexilorPolyvoxeterAudioProcessor::parsePatchText (
        VexilorPolyvoxeterAudioProcessor::patchTextOfBytes (bytes.getData(), bytes.getSize()));
}
} // namespace Tavrik::Vexilor
