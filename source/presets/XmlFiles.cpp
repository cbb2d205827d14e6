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

    return VexilorPolyvoxeterAudioProcessor::parsePatchText (
        juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
}
} // namespace Tavrik::Vexilor
