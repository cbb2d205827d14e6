/*
 * Builds the XML text of patch documents for processor tests and turns such text into the byte
 * blob a host would keep. document wraps any Properties content in the root element with a
 * DeviceName. presetDocument, bankDocument and programDocument differ only in the attributes they
 * add to Properties, while value, channel and preset build the elements nested inside. The
 * remaining helpers drive a Processor through saving, restoring and preset loading, then read back
 * a row's normalised value, its choice index or the text written for it.
 */
#pragma once

// Small builders for patch-document fixtures and host blobs.

#include "PluginProcessor.h"

namespace PatchTest
{
using Processor = VexilorPolyvoxeterAudioProcessor;
using Result = Processor::PatchLoadResult;

// Default Properties attributes for presets and fixed for banks and programs; presetDocument
// accepts others in their place.
constexpr auto productAttributes = R"(deviceProductID="com.tavrik.VexilorPolyvoxeter" deviceVersion="1.0.0" presetVersion="1.0")";

// Rows used by the fixtures.
enum Row
{
    onBypass = 0,
    dryAlignOn = 1,
    dryLevel = 2,
    pitch2SemiTone = 9,
    detuneCent = 19,
    lowpassQ = 27,
    level = 28,
    formantOn = 29,
    formantShift = 30,
    harmonyMode = 31,
    harmonyKey = 32,
    harmonyScale = 33
};

// Name, type and text are concatenated without escaping, so the caller chooses the exact
// characters that land in the element.
inline juce::String value (const juce::String& name, const juce::String& text, const juce::String& type = "number")
{
    return "<Value property=\"" + name + "\" type=\"" + type + "\">" + text + "</Value>";
}

// afterProperties sits between the closing Properties tag and the root's end; bankDocument fills
// it from its miscellaneous argument.
inline juce::String document (const juce::String& propertiesAttributes, const juce::String& content, const juce::String& afterProperties = {})
{
    return "<tavrikPatch version=\"1.0\"><DeviceName>Vexilor Polyvoxeter</DeviceName><Properties " + propertiesAttributes
           + ">" + content + "</Properties>" + afterProperties + "</tavrikPatch>";
}

inline juce::String presetDocument (const juce::String& values, const juce::String& propertiesAttributes = productAttributes)
{
    return document (propertiesAttributes, values);
}

inline juce::String channel (int number, const juce::String& path, const juce::String& values)
{
    return "<Channel channel=\"" + juce::String (number) + "\" presetPath=\"" + path + "\">" + values + "</Channel>";
}

inline juce::String preset (int number, int activeChannel, const juce::String& channels)
{
    return "<Preset preset=\"" + juce::String (number) + "\" activeChannel=\"" + juce::String (activeChannel) + "\">" + channels
           + "</Preset>";
}

inline juce::String bankDocument (int activePreset, const juce::String& presets, const juce::String& miscellaneous = {})
{
    return document (juce::String (productAttributes) + " activePreset=\"" + juce::String (activePreset) + "\"", presets, miscellaneous);
}

inline juce::String programDocument (int activeChannel, const juce::String& channels)
{
    return document (juce::String (productAttributes) + " activeChannel=\"" + juce::String (activeChannel) + "\"", channels);
}

/** The bytes a host keeps: the framework's header and the UTF-8 text. */
inline juce::MemoryBlock blobOfText (const juce::String& text)
{
    juce::MemoryBlock header;
    // The element written does not matter: only the leading bytes of the framework's output are
    // kept.
    Processor::copyXmlToBinary (juce::XmlElement ("x"), header);
    // The first four bytes of that output are its header; the length and text appended here stand
    // in for the rest.
    juce::MemoryBlock blob (header.getData(), 4);
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();
    // Length in little-endian order, so 300 bytes become 0x2C, 0x01, 0x00, 0x00.
    const juce::uint8 lengthBytes[] = { (juce::uint8) length, (juce::uint8) (length >> 8), (juce::uint8) (length >> 16),
                                        (juce::uint8) (length >> 24) };
    blob.append (lengthBytes, sizeof (lengthBytes));
    // Exactly the text's UTF-8 bytes follow, with no terminating zero appended.
    blob.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return blob;
}

inline juce::MemoryBlock savedState (Processor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline void restoreState (Processor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

inline void restoreState (Processor& processor, const juce::String& text) { restoreState (processor, blobOfText (text)); }

inline Result applyPreset (Processor& processor, const juce::String& text)
{
    const auto xml = Processor::parsePatchText (text);
    return processor.loadPatchXml (xml.get(), true);
}

// getValue gives the normalised 0..1 value, not the parameter's display units.
inline float parameterValue (Processor& processor, int row) { return processor.getParameterObject (row)->getValue(); }

inline int choiceIndex (Processor& processor, int row)
{
    // A reference dynamic_cast throws std::bad_cast when the row's parameter is not a choice.
    return dynamic_cast<juce::AudioParameterChoice&> (*processor.getParameterObject (row)).getIndex();
}

/** The text written for one row of the current channel's preset document. */
inline juce::String writtenText (const Processor& processor, int row)
{
    const auto xml = processor.createPatchXml (true);
    // Takes the row-th child of Properties, so it relies on the Value elements being written in
    // row order.
    return xml.getChildByName ("Properties")->getChildElement (row)->getAllSubText();
}

// Counts each per-parameter notification and ignores the general processor-changed callback.
struct ParameterChangeCounter : juce::AudioProcessorListener
{
    int parameterChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace PatchTest
