#include "PluginProcessor.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

// The patch document: one XML vocabulary for the host's saved state (the
// bank), the host's per-program state and preset files. Hosts keep these
// documents inside users' projects, so names, attribute order and value texts
// never change. Readers find attributes by position, as every release has.
// Rows appended after the original 29 are written only when they differ from
// their defaults, and read as their defaults when a document leaves them out:
// documents of the original settings stay byte for byte what they were, and
// the documents written before those rows existed load with them at rest.

using namespace Tavrik::Vexilor;

namespace
{
namespace Names
{
constexpr auto root = "tavrikPatch";
constexpr auto version = "version";
constexpr auto deviceName = "DeviceName";
constexpr auto properties = "Properties";
constexpr auto productId = "deviceProductID";
constexpr auto deviceVersion = "deviceVersion";
constexpr auto presetVersion = "presetVersion";
constexpr auto activePreset = "activePreset";
constexpr auto activeChannel = "activeChannel";
constexpr auto preset = "Preset";
constexpr auto presetIndex = "preset";
constexpr auto channel = "Channel";
constexpr auto channelIndex = "channel";
constexpr auto presetPath = "presetPath";
constexpr auto value = "Value";
constexpr auto valueAttribute = "value";
constexpr auto property = "property";
constexpr auto type = "type";
constexpr auto miscellaneous = "MISCELLANEOUS";
constexpr auto id = "id";
constexpr auto viewId = "VIEW";
constexpr auto scaleId = "SCALE";
} // namespace Names

namespace Texts
{
constexpr auto formatVersion = "1.0";
constexpr auto deviceName = "Vexilor Polyvoxeter";
constexpr auto productId = "com.tavrik.VexilorPolyvoxeter";
constexpr auto deviceVersion = "1.0.0";
constexpr auto presetVersion = "1.0";
constexpr auto on = "true";
constexpr auto off = "false";
constexpr auto booleanType = "boolean";
constexpr auto numberType = "number";
} // namespace Texts

// Attribute positions the readers use ("Properties", "Preset", "Channel", "Value").
constexpr int productIdPosition = 0;
constexpr int presetVersionPosition = 2;
constexpr int selectionPosition = 3; // "activePreset" in a bank, "activeChannel" in a program
constexpr int presetActiveChannelPosition = 1;
constexpr int channelPathPosition = 1;
constexpr int propertyPosition = 0;

// Stored choice values sit just below k / 48 so that writing rounds back to k.
constexpr double choiceAddend = 0.000001;
// Two values closer than this are the same setting (the float parameters' step).
constexpr float sameValueTolerance = 0.00001f;
// Sizes the editor can take: 1300 pixels is twice the 650-pixel base.
constexpr double largestEditorScale = 2.0;
// Patch documents nest five deep; anything far deeper is not one of ours and
// would only drive the XML reader's recursion towards the end of the stack.
constexpr int deepestPatchNesting = 32;
// copyXmlToBinary's header: a marker, then the length of the UTF-8 text.
constexpr juce::uint32 stateBlobMarker = 0x21324356;
constexpr int stateBlobHeaderSize = 8;

bool isBoolean (const ParameterInfo& info) { return info.maxValue == 0; }
bool isAppended (const ParameterInfo& info) { return info.index >= numOriginalParameters; }

/** Element names match without regard to case, as they always have (the
    framework's own test for that complains in debug builds). */
bool hasName (const juce::XmlElement& element, const char* name) { return element.getTagName().equalsIgnoreCase (name); }

const juce::XmlElement* findChild (const juce::XmlElement& parent, const char* name)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (hasName (*child, name))
            return child;
    return nullptr;
}

/** NaN reads as 0; everything else is held to the 0..1 every parameter and
    module slot expects. */
float limitToUnit (float x)
{
    if (! (x >= 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

/** A channel number from a document: anything but 1 selects the first channel. */
int readChannelNumber (const juce::String& text)
{
    return text.getIntValue() == 1 ? 1 : 0;
}

/** A preset path as read from a document. Numbers beyond Unicode (which only a
    damaged document holds) become U+FFFD, so every path the bank keeps is
    written back as the same text. */
juce::String readPresetPath (const juce::String& text)
{
    constexpr juce::juce_wchar lastCodePoint = 0x10ffff;
    constexpr juce::juce_wchar replacement = 0xfffd;

    const auto isBeyondUnicode = [] (juce::juce_wchar c) { return (juce::uint32) c > lastCodePoint; };
    bool clean = true;
    for (auto p = text.getCharPointer(); clean && ! p.isEmpty();)
        clean = ! isBeyondUnicode (p.getAndAdvance());
    if (clean)
        return text;

    juce::String path;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        path += isBeyondUnicode (c) ? replacement : c;
    }
    return path;
}

/** The editor opens at its base size below 0.5 and cannot grow past the
    largest scale; NaN and negative numbers read as 0. */
double readEditorScale (double scale)
{
    if (! (scale >= 0.0))
        return 0.0;
    return juce::jmin (scale, largestEditorScale);
}

/** Iterates over an element and its following sibling elements, passing over
    text: text between elements is never a "Preset", "Channel" or "Value". */
class SiblingElements
{
public:
    explicit SiblingElements (const juce::XmlElement* first) : start (skipText (first)) {}

    struct Iterator
    {
        const juce::XmlElement* element;
        const juce::XmlElement& operator*() const { return *element; }
        Iterator& operator++()
        {
            element = skipText (element->getNextElement());
            return *this;
        }
        bool operator!= (const Iterator& other) const { return element != other.element; }
    };

    Iterator begin() const { return { start }; }
    Iterator end() const { return { nullptr }; }

private:
    static const juce::XmlElement* skipText (const juce::XmlElement* element)
    {
        while (element != nullptr && element->isTextElement())
            element = element->getNextElement();
        return element;
    }

    const juce::XmlElement* start;
};

SiblingElements childElements (const juce::XmlElement& parent) { return SiblingElements (parent.getFirstChildElement()); }

//==============================================================================
/** One "Value" element read against the parameter table. */
struct ValueReading
{
    int row = -1; // -1 when its "property" names no parameter
    float value = 0.0f;
};

enum class ChoiceReading
{
    stored,  // as stored in a program slot: index / (48 + addend)
    compared // as compared with a slot: index / 48
};

int findRow (const std::vector<ParameterInfo>& infos, const juce::String& name)
{
    for (const auto& info : infos)
        if (info.parameterName == name)
            return info.index;
    return -1;
}

ValueReading readValueElement (const juce::XmlElement& element, const std::vector<ParameterInfo>& infos, ChoiceReading choices)
{
    const int row = findRow (infos, element.getAttributeValue (propertyPosition));
    if (row < 0)
        return {};

    const auto& info = infos[(size_t) row];
    const auto text = element.getAllSubText();

    if (isBoolean (info))
        return { row, text.trim() == Texts::on ? 1.0f : 0.0f };

    if (! info.isChoice)
        return { row, limitToUnit (text.getFloatValue() / (float) info.maxValue) };

    // A choice is a whole index: "7.6" selects 8, as the parameter would, so
    // the channel, the parameter and the document written back all agree.
    const double index = std::nearbyint ((double) text.getFloatValue());
    const double divisor = info.maxValue + (choices == ChoiceReading::stored ? choiceAddend : 0.0);
    return { row, limitToUnit ((float) (index / divisor)) };
}

/** The rows a run of "Value" elements sets; later elements for a row win. */
using ChannelValues = std::array<std::optional<float>, numParameters>;

/** The value a document that leaves out an appended row means for it. */
float appendedDefault (const ParameterInfo& info, ChoiceReading choices)
{
    if (info.isChoice && choices == ChoiceReading::compared)
        return info.initialValue / (float) info.maxValue;
    return info.normalisedDefault();
}

ChannelValues readValueElements (const juce::XmlElement* first, const std::vector<ParameterInfo>& infos)
{
    ChannelValues values;
    for (const auto& element : SiblingElements (first))
    {
        const auto reading = readValueElement (element, infos, ChoiceReading::stored);
        if (reading.row >= 0)
            values[(size_t) reading.row] = reading.value;
    }

    for (const auto& info : infos)
        if (isAppended (info) && ! values[(size_t) info.index].has_value())
            values[(size_t) info.index] = appendedDefault (info, ChoiceReading::stored);
    return values;
}

juce::String valueText (const ParameterInfo& info, float storedValue)
{
    const float value = limitToUnit (storedValue);

    // A switch is on from half way, as the parameter itself reads it.
    if (isBoolean (info))
        return value >= 0.5f ? Texts::on : Texts::off;

    if (info.isChoice)
        return juce::String ((int) std::nearbyint ((float) info.maxValue * value));

    return juce::String (value, 5);
}

//==============================================================================
/** The length of the UTF-8 sequence the bytes start with: one code point up to
    U+10FFFF, no surrogate, in its shortest form. 0 when they start none. */
size_t utf8SequenceLength (std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto byteAt = [&] (size_t i) { return i < bytes.size() ? (juce::uint8) bytes[i] : juce::uint8 { 0 }; };
    const auto lead = byteAt (0);
    if (lead < 0x80)
        return 1;

    // The second byte's range rules out overlong forms, surrogates and numbers beyond U+10FFFF.
    size_t length = 0;
    juce::uint8 low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
    else
        return 0;

    for (size_t i = 1; i < length; ++i, low = 0x80, high = 0xbf)
        if (byteAt (i) < low || byteAt (i) > high)
            return 0;
    return length;
}

/** Text from bytes meant to be UTF-8. A byte that starts no sequence reads as
    U+FFFD: the framework's conversion expects UTF-8, and a damaged byte in a
    preset path should not cost the rest of the document. */
juce::String textOfUtf8Bytes (std::string_view bytes)
{
    std::string repaired;
    size_t copied = 0; // bytes before this are in repaired
    for (size_t i = 0; i < bytes.size();)
    {
        if (const auto length = utf8SequenceLength (bytes.substr (i)); length > 0)
        {
            i += length;
            continue;
        }
        repaired.append (bytes.substr (copied, i - copied)).append ("\xef\xbf\xbd");
        copied = ++i;
    }

    if (copied > 0)
        bytes = repaired.append (bytes.substr (copied));
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

//==============================================================================
/** Checks that markup is plain well-formed XML in well-formed UTF-8 that the
    reader will walk exactly as this does, nested no deeper than a limit. The
    XML reader recurses once per open element, expands entities a document type
    declaration defines, never finishes when a processing instruction inside an
    element is followed by text, and counts characters in two ways that disagree
    on broken UTF-8 (it can then skip past the end of a search and never finish
    either), so none of these is left to a stranger's document. Processing
    instructions are accepted before the root element only. */
class MarkupCheck
{
public:
    explicit MarkupCheck (std::string_view textToCheck) : text (textToCheck) {}

    bool isSafe (int deepestNesting)
    {
        bool isEmpty = false;
        if (! isWellFormedUtf8() || ! skipProlog() || ! readStartTag (isEmpty))
            return false;

        // The reader stops at the end of the root element.
        for (int depth = isEmpty ? 0 : 1; depth > 0;)
        {
            if (! skipText())
                return false;

            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("</"))
            {
                if (! readEndTag())
                    return false;
                --depth;
            }
            else
            {
                if (! readStartTag (isEmpty))
                    return false;
                if (! isEmpty && ++depth > deepestNesting)
                    return false;
            }
        }
        return true;
    }

private:
    std::string_view text;
    size_t pos = 0;

    char peek (size_t offset = 0) const { return pos + offset < text.size() ? text[pos + offset] : '\0'; }
    bool startsWith (std::string_view s) const { return text.substr (pos, s.size()) == s; }

    bool isWellFormedUtf8() const
    {
        for (size_t i = 0; i < text.size();)
        {
            const auto length = utf8SequenceLength (text.substr (i));
            if (length == 0)
                return false;
            i += length;
        }
        return true;
    }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }
    static bool isDigit (char c) { return c >= '0' && c <= '9'; }
    static bool isHexDigit (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    void skipSpace()
    {
        while (isSpace (peek()))
            ++pos;
    }

    bool skipPast (std::string_view terminator)
    {
        const auto end = text.find (terminator, pos);
        if (end == std::string_view::npos)
            return false;
        pos = end + terminator.size();
        return true;
    }

    bool readName()
    {
        const auto start = pos;
        while (isNameChar (peek()))
            ++pos;
        return pos > start;
    }

    /** Before the root: white space, the declaration, comments. */
    bool skipProlog()
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else
            {
                return peek() == '<';
            }
        }
    }

    /** "&name;", "&#digits;" or "&#xhex;", with the lengths the reader accepts. */
    bool readEntity()
    {
        ++pos;
        size_t count = 0;
        if (peek() == '#')
        {
            ++pos;
            const bool hex = peek() == 'x' || peek() == 'X';
            if (hex)
                ++pos;
            while (hex ? isHexDigit (peek()) : isDigit (peek()))
                ++pos, ++count;
            if (count == 0 || count > (hex ? 8u : 10u))
                return false;
        }
        else if (! readName())
        {
            return false;
        }

        if (peek() != ';')
            return false;
        ++pos;
        return true;
    }

    /** One character of text or attribute value: an entity as a whole, anything else alone. */
    bool readCharacter()
    {
        if (peek() == '&')
            return readEntity();
        ++pos;
        return true;
    }

    /** Character data up to the next markup. */
    bool skipText()
    {
        for (;;)
        {
            const char c = peek();
            if (c == '\0')
                return false;
            if (c == '<')
                return true;
            if (! readCharacter())
                return false;
        }
    }

    bool readQuoted()
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++pos;

        for (;;)
        {
            const char c = peek();
            if (c == '\0')
                return false;
            if (c == quote)
            {
                ++pos;
                return true;
            }
            if (! readCharacter())
                return false;
        }
    }

    bool readStartTag (bool& isEmpty)
    {
        ++pos;
        if (! readName())
            return false;

        isEmpty = false;
        for (;;)
        {
            skipSpace();

            if (peek() == '/' && peek (1) == '>')
            {
                pos += 2;
                isEmpty = true;
                return true;
            }
            if (peek() == '>')
            {
                ++pos;
                return true;
            }
            if (! readName())
                return false;

            skipSpace();
            if (peek() != '=')
                return false;
            ++pos;
            skipSpace();
            if (! readQuoted())
                return false;
        }
    }

    bool readEndTag()
    {
        pos += 2;
        if (! readName())
            return false;
        skipSpace();
        if (peek() != '>')
            return false;
        ++pos;
        return true;
    }
};

/** The text of a host blob written by copyXmlToBinary, or empty. */
juce::String textOfStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateBlobHeaderSize || juce::ByteOrder::littleEndianInt (data) != stateBlobMarker)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declaredLength <= 0)
        return {};

    // A header may promise more text than the host kept.
    const auto length = juce::jmin (sizeInBytes - stateBlobHeaderSize, declaredLength);
    return textOfUtf8Bytes (std::string_view (static_cast<const char*> (data) + stateBlobHeaderSize, (size_t) length));
}
} // namespace

//==============================================================================
juce::String VexilorPolyvoxeterAudioProcessor::patchTextOfBytes (const void* data, size_t numBytes)
{
    return data == nullptr ? juce::String() : textOfUtf8Bytes (std::string_view (static_cast<const char*> (data), numBytes));
}

std::unique_ptr<juce::XmlElement> VexilorPolyvoxeterAudioProcessor::parsePatchText (const juce::String& text)
{
    if (! MarkupCheck (text.toRawUTF8()).isSafe (deepestPatchNesting))
        return {};
    return juce::parseXML (text);
}

void VexilorPolyvoxeterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (createPatchXml (false), destData);
}

void VexilorPolyvoxeterAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (createProgramXml(), destData);
}

// Both setters read the blob as getXmlFromBinary does, through the markup check.
// Hosts may restore on worker threads, two at once: one restore at a time.
void VexilorPolyvoxeterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const ScopedStateChange change (*this);
    restoredPatch = parsePatchText (textOfStateBlob (data, sizeInBytes));
    if (restoredPatch != nullptr)
        loadPatchXml (restoredPatch.get(), false);
}

void VexilorPolyvoxeterAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    const ScopedStateChange change (*this);
    restoredPatch = parsePatchText (textOfStateBlob (data, sizeInBytes));
    if (restoredPatch != nullptr)
        loadProgramXml (restoredPatch.get());
}

//==============================================================================
namespace
{
/** The root, "DeviceName" and a "Properties" with the three attributes every shape starts with. */
juce::XmlElement createDocumentRoot (juce::XmlElement*& properties)
{
    juce::XmlElement root (Names::root);
    root.setAttribute (Names::version, Texts::formatVersion);
    root.createNewChildElement (Names::deviceName)->addTextElement (Texts::deviceName);

    properties = root.createNewChildElement (Names::properties);
    properties->setAttribute (Names::productId, Texts::productId);
    properties->setAttribute (Names::deviceVersion, Texts::deviceVersion);
    properties->setAttribute (Names::presetVersion, Texts::presetVersion);
    return root;
}

juce::XmlElement& addMiscellaneous (juce::XmlElement& root, const char* id)
{
    auto* element = root.createNewChildElement (Names::miscellaneous);
    element->setAttribute (Names::id, id);
    return *element;
}
} // namespace

void VexilorPolyvoxeterAudioProcessor::addValueElements (juce::XmlElement& parent, int program, int channel) const
{
    const auto& values = programs[(size_t) program].values[(size_t) channel];
    for (const auto& info : parameterInfos)
    {
        const auto text = valueText (info, values[(size_t) info.index]);
        if (isAppended (info) && text == valueText (info, info.normalisedDefault()))
            continue;

        auto* element = parent.createNewChildElement (Names::value);
        element->setAttribute (Names::property, info.parameterName);
        element->setAttribute (Names::type, isBoolean (info) ? Texts::booleanType : Texts::numberType);
        element->addTextElement (text);
    }
}

juce::XmlElement VexilorPolyvoxeterAudioProcessor::createPatchXml (bool presetOnly) const
{
    juce::XmlElement* properties = nullptr;
    auto root = createDocumentRoot (properties);

    if (presetOnly)
    {
        addValueElements (*properties, currentProgram, programs[(size_t) currentProgram].activeChannel);
        return root;
    }

    properties->setAttribute (Names::activePreset, currentProgram);
    for (int program = 0; program < numPrograms; ++program)
    {
        auto* preset = properties->createNewChildElement (Names::preset);
        preset->setAttribute (Names::presetIndex, program);
        preset->setAttribute (Names::activeChannel, programs[(size_t) program].activeChannel);

        for (int channel = 0; channel < ProgramSlot::numChannels; ++channel)
        {
            auto* channelElement = preset->createNewChildElement (Names::channel);
            channelElement->setAttribute (Names::channelIndex, channel);
            channelElement->setAttribute (Names::presetPath, programs[(size_t) program].presetPath[(size_t) channel]);
            addValueElements (*channelElement, program, channel);
        }
    }

    addMiscellaneous (root, Names::viewId).setAttribute (Names::valueAttribute, editorView ? 1 : 0);
    addMiscellaneous (root, Names::scaleId).setAttribute (Names::valueAttribute, (double) editorScale);
    return root;
}

juce::XmlElement VexilorPolyvoxeterAudioProcessor::createProgramXml() const
{
    juce::XmlElement* properties = nullptr;
    auto root = createDocumentRoot (properties);

    const auto& program = programs[(size_t) currentProgram];
    properties->setAttribute (Names::activeChannel, program.activeChannel);

    for (int channel = 0; channel < ProgramSlot::numChannels; ++channel)
    {
        auto* channelElement = properties->createNewChildElement (Names::channel);
        channelElement->setAttribute (Names::channelIndex, channel);
        channelElement->setAttribute (Names::presetPath, program.presetPath[(size_t) channel]);
        addValueElements (*channelElement, currentProgram, channel);
    }
    return root;
}

//==============================================================================
void VexilorPolyvoxeterAudioProcessor::storeValueElements (const juce::XmlElement* first, ProgramSlot& slot, int channel) const
{
    const auto values = readValueElements (first, parameterInfos);
    for (size_t row = 0; row < values.size(); ++row)
        if (values[row].has_value())
            slot.values[(size_t) channel][row] = *values[row];
}

void VexilorPolyvoxeterAudioProcessor::applyValueElements (const juce::XmlElement* first)
{
    // Read everything first, so a document is either applied or not at all.
    const auto values = readValueElements (first, parameterInfos);
    for (size_t row = 0; row < values.size(); ++row)
        if (values[row].has_value())
            parameters[row]->setValueNotifyingHost (*values[row]);
}

VexilorPolyvoxeterAudioProcessor::PatchLoadResult
    VexilorPolyvoxeterAudioProcessor::loadPatchXml (const juce::XmlElement* xml, bool presetOnly)
{
    if (xml == nullptr)
        return PatchLoadResult::notAPatch;

    const ScopedStateChange change (*this);
    if (presetOnly)
        return hasName (*xml, Names::root) ? applyPreset (*xml) : PatchLoadResult::notAPatch;

    // Another product's state, or none of ours: keep the bank as it is.
    if (! hasName (*xml, Names::root))
        return PatchLoadResult::stateRestored;

    return restoreBank (*xml);
}

VexilorPolyvoxeterAudioProcessor::PatchLoadResult VexilorPolyvoxeterAudioProcessor::restoreBank (const juce::XmlElement& xml)
{
    // The bank is rebuilt aside and replaced in one step. Slots and channels
    // beyond the bank's size are ignored.
    auto restored = programs;
    int chosenProgram = 0;
    int chosenChannel = 0;

    for (const auto& properties : childElements (xml))
    {
        if (! hasName (properties, Names::properties))
            continue;

        const int activePreset = properties.getAttributeValue (selectionPosition).getIntValue();
        int program = 0;
        for (const auto& preset : childElements (properties))
        {
            if (program == numPrograms)
                break;

            auto& slot = restored[(size_t) program];
            slot.activeChannel = readChannelNumber (preset.getAttributeValue (presetActiveChannelPosition));

            int channel = 0;
            for (const auto& channelElement : childElements (preset))
            {
                if (channel == ProgramSlot::numChannels)
                    break;

                slot.presetPath[(size_t) channel] = readPresetPath (channelElement.getAttributeValue (channelPathPosition));
                if (program == activePreset && channel == slot.activeChannel)
                {
                    chosenProgram = program;
                    chosenChannel = channel;
                }
                storeValueElements (channelElement.getFirstChildElement(), slot, channel);
                ++channel;
            }
            ++program;
        }
    }

    programs = restored;

    if (const auto* view = xml.getChildByAttribute (Names::id, Names::viewId))
        editorView = view->getBoolAttribute (Names::valueAttribute, false);
    if (const auto* scale = xml.getChildByAttribute (Names::id, Names::scaleId))
        editorScale = (float) readEditorScale (scale->getDoubleAttribute (Names::valueAttribute, 0.0));

    currentProgram = chosenProgram;
    programs[(size_t) chosenProgram].activeChannel = chosenChannel;
    setCurrentProgram (chosenProgram);
    return PatchLoadResult::stateRestored;
}

VexilorPolyvoxeterAudioProcessor::PatchLoadResult VexilorPolyvoxeterAudioProcessor::applyPreset (const juce::XmlElement& xml)
{
    const auto* properties = findChild (xml, Names::properties);
    if (properties == nullptr)
        return PatchLoadResult::notAPatch;

    if (properties->getAttributeValue (productIdPosition) != Texts::productId)
        return PatchLoadResult::otherProduct;

    {
        ScopedSuspension suspension (*this);
        moduleLinked = false;
        applyValueElements (properties->getFirstChildElement());
        if (prepared)
            pushAllParametersToModule();
    }

    // "1.0.5" reads as 1.0: only the first two parts count.
    const bool isNewer = properties->getAttributeValue (presetVersionPosition).getDoubleValue() > 1.0;
    return isNewer ? PatchLoadResult::newerPresetVersion : PatchLoadResult::presetApplied;
}

void VexilorPolyvoxeterAudioProcessor::loadProgramXml (const juce::XmlElement* xml)
{
    if (xml == nullptr || ! hasName (*xml, Names::root))
        return;

    const ScopedStateChange change (*this);
    // Channels are counted across all "Properties"; extra ones are ignored.
    auto restored = programs[(size_t) currentProgram];
    int channel = 0;

    for (const auto& properties : childElements (*xml))
    {
        if (! hasName (properties, Names::properties))
            continue;

        restored.activeChannel = readChannelNumber (properties.getAttributeValue (selectionPosition));
        for (const auto& channelElement : childElements (properties))
        {
            if (channel < ProgramSlot::numChannels)
            {
                restored.presetPath[(size_t) channel] = readPresetPath (channelElement.getAttributeValue (channelPathPosition));
                storeValueElements (channelElement.getFirstChildElement(), restored, channel);
            }
            ++channel;
        }
    }

    programs[(size_t) currentProgram] = restored;
    setCurrentProgram (currentProgram);
}

bool VexilorPolyvoxeterAudioProcessor::isDifferentFromPatch (const juce::XmlElement* xml) const
{
    if (xml == nullptr || ! hasName (*xml, Names::root))
        return false;

    const auto& program = programs[(size_t) currentProgram];
    const auto& current = program.values[(size_t) program.activeChannel];
    const auto differs = [&] (int row, float documentValue)
    {
        // A channel holds what the host sent; a switch or a choice is the setting it selects.
        const auto& info = parameterInfos[(size_t) row];
        float value = limitToUnit (current[(size_t) row]);
        if (isBoolean (info))
            value = value >= 0.5f ? 1.0f : 0.0f;
        else if (info.isChoice)
            value = std::nearbyint ((float) info.maxValue * value) / (float) info.maxValue;
        return std::abs (value - documentValue) >= sameValueTolerance;
    };

    std::array<bool, numParameters> named {};
    for (const auto& properties : childElements (*xml))
    {
        if (! hasName (properties, Names::properties))
            continue;

        for (const auto& element : childElements (properties))
        {
            const auto reading = readValueElement (element, parameterInfos, ChoiceReading::compared);
            if (reading.row < 0)
                continue;

            named[(size_t) reading.row] = true;
            if (differs (reading.row, reading.value))
                return true;
        }
    }

    for (const auto& info : parameterInfos)
        if (isAppended (info) && ! named[(size_t) info.index] && differs (info.index, appendedDefault (info, ChoiceReading::compared)))
            return true;
    return false;
}
