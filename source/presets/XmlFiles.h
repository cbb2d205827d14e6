#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Tavrik::Vexilor
{
/** Preset and settings files are a few kilobytes; anything far larger is not
    one of ours and is not read into memory. */
constexpr juce::int64 largestXmlFileSize = 1 << 20;

/** Parses a small XML file through the processor's safe markup check. Gives
    nothing for a missing, unreadable, oversized or non-regular file (a pipe
    or a device would block or never end) and for text that is not safe,
    well-formed XML. */
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);
} // namespace Tavrik::Vexilor
