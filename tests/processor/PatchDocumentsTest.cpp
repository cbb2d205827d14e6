/*
 * Tests the three XML documents the processor writes and reads: a preset file holding one channel,
 * a program document holding both channels of the current program, and the host-state bank of
 * twelve programs with two channels each plus the editor's view and scale. Documents are built
 * with the PatchTestSupport helpers (presetDocument, bankDocument, preset, channel, value) and
 * loaded through applyPreset, restoreState or loadProgramXml, while savedState returns the binary
 * blob a host stores. Many tests end with PatchFuzz::findInconsistency, which must return an empty
 * string. The fixture's fillBank gives programs 3 and 7 distinct values so round trips can tell
 * slots apart, and a last group covers the rows appended after the original ones, written only
 * when away from their defaults.
 */
#include "PatchTestSupport.h"

#include "../fuzz/PatchFuzzHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

using namespace PatchTest;
using Tavrik::Vexilor::numOriginalParameters;
using Tavrik::Vexilor::numParameters;

namespace
{
// A fresh channel written as a preset file: the exact bytes every release writes.
const char* const freshPresetFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<tavrikPatch version=\"1.0\">\r\n"
    "  <DeviceName>Vexilor Polyvoxeter</DeviceName>\r\n"
    "  <Properties deviceProductID=\"com.tavrik.VexilorPolyvoxeter\" deviceVersion=\"1.0.0\"\r\n"
    "              presetVersion=\"1.0\">\r\n"
    "    <Value property=\"onBypass\" type=\"boolean\">true</Value>\r\n"
    "    <Value property=\"dryAlignOn\" type=\"boolean\">false</Value>\r\n"
    "    <Value property=\"dryLevel\" type=\"number\">0.76923</Value>\r\n"
    "    <Value property=\"dryPanning\" type=\"number\">0.50000</Value>\r\n"
    "    <Value property=\"pitch1Level\" type=\"number\">0.27692</Value>\r\n"
    "    <Value property=\"pitch1Panning\" type=\"number\">0.50000</Value>\r\n"
    "    <Value property=\"pitch1SemiTone\" type=\"number\">0</Value>\r\n"
    "    <Value property=\"pitch2Level\" type=\"number\">0.81629</Value>\r\n"
    "    <Value property=\"pitch2Panning\" type=\"number\">0.50000</Value>\r\n"
    "    <Value property=\"pitch2SemiTone\" type=\"number\">12</Value>\r\n"
    "    <Value property=\"pitch3Level\" type=\"number\">0.75113</Value>\r\n"
    "    <Value property=\"pitch3Panning\" type=\"number\">0.50000</Value>\r\n"
    "    <Value property=\"pitch3SemiTone\" type=\"number\">36</Value>\r\n"
    "    <Value property=\"pitch4Level\" type=\"number\">0.63167</Value>\r\n"
    "    <Value property=\"pitch4Panning\" type=\"number\">0.50000</Value>\r\n"
    "    <Value property=\"pitch4SemiTone\" type=\"number\">48</Value>\r\n"
    "    <Value property=\"detuneDryIn\" type=\"boolean\">true</Value>\r\n"
    "    <Value property=\"detuneP1P2In\" type=\"boolean\">true</Value>\r\n"
    "    <Value property=\"detuneP3P4In\" type=\"boolean\">true</Value>\r\n"
    "    <Value property=\"detuneCent\" type=\"number\">0.58300</Value>\r\n"
    "    <Value property=\"detuneLevel\" type=\"number\">0.59600</Value>\r\n"
    "    <Value property=\"envelopeLinkOn\" type=\"boolean\">false</Value>\r\n"
    "    <Value property=\"envelopeDryIn\" type=\"boolean\">true</Value>\r\n"
    "    <Value property=\"envelopeSensitivity\" type=\"number\">0.38400</Value>\r\n"
    "    <Value property=\"envelopeAttack\" type=\"number\">0.41680</Value>\r\n"
    "    <Value property=\"lowpassDryIn\" type=\"boolean\">true</Value>\r\n"
    "    <Value property=\"lowpassFreq\" type=\"number\">0.59600</Value>\r\n"
    "    <Value property=\"lowpassQ\" type=\"number\">0.00000</Value>\r\n"
    "    <Value property=\"level\" type=\"number\">0.80888</Value>\r\n"
    "  </Properties>\r\n"
    "</tavrikPatch>\r\n";

// Lists an element's attribute names in document order; tests compare whole lists so that both
// names and order are fixed, since reading goes by position (see
// AttributesAreReadByPositionNotByName).
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

// Lists the tag names of an element's direct children, in order.
juce::StringArray childNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (auto* child : element.getChildIterator())
        names.add (child->getTagName());
    return names;
}

// Each test starts from a fresh, unprepared processor.
class PatchDocuments : public ::testing::Test
{
protected:
    Processor processor;

    // Gives programs 3 and 7 recognisable values (as the parameters would
    // store them), paths and channels, and makes program 7 current on channel B.
    static void fillBank (Processor& p)
    {
        for (int program : { 3, 7 })
            for (int channelNumber = 0; channelNumber < 2; ++channelNumber)
                for (const auto& info : p.parameterInfos)
                {
                    // n mixes row, program and channel so neighbouring slots differ; for example
                    // row 9, program 7, channel 1 gives n = 63 + 21 + 11 = 95.
                    const int n = info.index * 7 + program * 3 + channelNumber * 11;
                    // Switches take n's parity; choices take (1 + n % max) / max, so never index 0
                    // (n = 95 on a 48-step row gives 48/48 = 1.0); numbers take a spread value
                    // with five decimals, as documents write them.
                    const float stored = info.maxValue == 0 ? (float) (n % 2)
                                       : info.isChoice      ? (float) (1 + n % info.maxValue) / (float) info.maxValue
                                                            : (float) ((n * 7919) % 100000) / 100000.0f;
                    p.programs[(size_t) program].values[(size_t) channelNumber][(size_t) info.index] = stored;
                }

        // A backslash path; after a round trip program 3's name is expected to be its file stem,
        // "Fifths".
        p.programs[3].presetPath[0] = "C:\\Users\\someone\\Documents\\Tavrik\\Presets\\VexilorPolyvoxeter\\Choir\\Fifths.tvxp";
        // Non-ASCII UTF-8 together with &, < and >, which must survive escaping in the bank.
        p.programs[3].presetPath[1] = juce::CharPointer_UTF8 ("/home/someone/Presets/Ch\xc5\x93ur & <Strings>.tvxp");
        p.programs[7].activeChannel = 1;
        // Backslashes and double quotes in a path; program 7's name is expected as "Wide
        // \"Fifth\"".
        p.programs[7].presetPath[1] = "Leads\\Wide \"Fifth\".tvxp";
        p.editorView = true;
        p.editorScale = 1.5f;
        // Program 7 with channel B active becomes the current channel for the preset, program and
        // round-trip tests.
        p.setCurrentProgram (7);
    }
};
} // namespace

TEST_F (PatchDocuments, FreshPresetDocumentIsWrittenByteForByte)
{
    // A fresh instance must write the preset byte for byte, header, CRLF line ends and wrapped
    // attributes included.
    EXPECT_EQ (processor.createPatchXml (true).toString(), freshPresetFile);
}

TEST_F (PatchDocuments, FreshBankHoldsTwelveProgramsOfTwoDefaultChannels)
{
    // savedState gives the binary blob the host stores; getXmlFromBinary reads the bank back out
    // of it.
    const auto blob = savedState (processor);
    const auto bank = Processor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (bank, nullptr);
    const auto freshPreset = juce::parseXML (freshPresetFile);
    const auto* defaultValues = freshPreset->getChildByName ("Properties");

    EXPECT_EQ (bank->getTagName(), "tavrikPatch");
    EXPECT_EQ (bank->getStringAttribute ("version"), "1.0");
    // The bank root holds DeviceName, the Properties of all programs, then two MISCELLANEOUS
    // elements for the editor's view and scale.
    EXPECT_EQ (childNames (*bank), juce::StringArray ({ "DeviceName", "Properties", "MISCELLANEOUS", "MISCELLANEOUS" }));
    EXPECT_EQ (bank->getChildByName ("DeviceName")->getAllSubText(), "Vexilor Polyvoxeter");

    const auto* properties = bank->getChildByName ("Properties");
    EXPECT_EQ (attributeNames (*properties),
               juce::StringArray ({ "deviceProductID", "deviceVersion", "presetVersion", "activePreset" }));
    EXPECT_EQ (properties->getStringAttribute ("deviceProductID"), "com.tavrik.VexilorPolyvoxeter");
    EXPECT_EQ (properties->getStringAttribute ("deviceVersion"), "1.0.0");
    EXPECT_EQ (properties->getStringAttribute ("presetVersion"), "1.0");
    // activePreset is the current program, 0 on a fresh instance.
    EXPECT_EQ (properties->getStringAttribute ("activePreset"), "0");
    ASSERT_EQ (properties->getNumChildElements(), 12);

    int p = 0;
    for (auto* presetElement : properties->getChildIterator())
    {
        EXPECT_EQ (presetElement->getTagName(), "Preset");
        EXPECT_EQ (attributeNames (*presetElement), juce::StringArray ({ "preset", "activeChannel" }));
        // Programs and their channels are numbered from 0 in document order.
        EXPECT_EQ (presetElement->getStringAttribute ("preset"), juce::String (p));
        EXPECT_EQ (presetElement->getStringAttribute ("activeChannel"), "0");
        ASSERT_EQ (presetElement->getNumChildElements(), 2);

        int c = 0;
        for (auto* channelElement : presetElement->getChildIterator())
        {
            EXPECT_EQ (channelElement->getTagName(), "Channel");
            EXPECT_EQ (attributeNames (*channelElement), juce::StringArray ({ "channel", "presetPath" }));
            EXPECT_EQ (channelElement->getStringAttribute ("channel"), juce::String (c));
            // The default path of every channel; its stem is the default program name "Better
            // Organ" (see ActivePresetSevenRestoresOnChannelB).
            EXPECT_EQ (channelElement->getStringAttribute ("presetPath"), "Specials\\Better Organ.tvxp");
            // A channel at rest on the appended rows writes the original ones only.
            ASSERT_EQ (channelElement->getNumChildElements(), numOriginalParameters);
            // Each Value of a default channel must equal the fresh preset file's Value for the
            // same row, attributes and text alike.
            for (int row = 0; row < numOriginalParameters; ++row)
                EXPECT_TRUE (channelElement->getChildElement (row)->isEquivalentTo (defaultValues->getChildElement (row), false))
                    << "program " << p << " channel " << c << " row " << row;
            ++c;
        }
        ++p;
    }

    // The four root children come in fixed order, so view and scale sit at positions 2 and 3.
    const auto* view = bank->getChildElement (2);
    const auto* scale = bank->getChildElement (3);
    EXPECT_EQ (attributeNames (*view), juce::StringArray ({ "id", "value" }));
    EXPECT_EQ (view->getStringAttribute ("id"), "VIEW");
    EXPECT_EQ (view->getStringAttribute ("value"), "0");
    EXPECT_EQ (scale->getStringAttribute ("id"), "SCALE");
    // The default scale of 1 is written as "1.0".
    EXPECT_EQ (scale->getStringAttribute ("value"), "1.0");
}

TEST_F (PatchDocuments, ProgramDocumentHoldsTheCurrentProgramsTwoChannels)
{
    fillBank (processor);
    // createProgramXml covers only the current program, which fillBank made program 7.
    const auto program = processor.createProgramXml();

    EXPECT_EQ (childNames (program), juce::StringArray ({ "DeviceName", "Properties" }));
    const auto* properties = program.getChildByName ("Properties");
    EXPECT_EQ (attributeNames (*properties),
               juce::StringArray ({ "deviceProductID", "deviceVersion", "presetVersion", "activeChannel" }));
    // fillBank made channel B active in program 7.
    EXPECT_EQ (properties->getStringAttribute ("activeChannel"), "1");
    EXPECT_EQ (childNames (*properties), juce::StringArray ({ "Channel", "Channel" }));
    EXPECT_EQ (properties->getChildElement (1)->getStringAttribute ("presetPath"), "Leads\\Wide \"Fifth\".tvxp");
    // Channel B is expected to hold a Value for every row.
    EXPECT_EQ (properties->getChildElement (1)->getNumChildElements(), numParameters);
}

TEST_F (PatchDocuments, PresetDocumentHoldsOnlyTheCurrentChannel)
{
    fillBank (processor);
    const auto presetXml = processor.createPatchXml (true);
    const auto* properties = presetXml.getChildByName ("Properties");

    EXPECT_EQ (childNames (presetXml), juce::StringArray ({ "DeviceName", "Properties" }));
    // A preset carries no activeChannel or activePreset attribute.
    EXPECT_EQ (attributeNames (*properties), juce::StringArray ({ "deviceProductID", "deviceVersion", "presetVersion" }));
    ASSERT_EQ (properties->getNumChildElements(), numParameters);
    // A semitone choice is written as its whole index, 48 times the stored value rounded.
    EXPECT_EQ (properties->getChildElement (pitch2SemiTone)->getAllSubText(),
               juce::String (juce::roundToInt (48.0f * processor.programs[7].values[1][pitch2SemiTone])));
}

TEST_F (PatchDocuments, BankRoundTripsIntoAFreshInstance)
{
    fillBank (processor);
    // The blob is compared whole, so a restore that loses or reorders anything shows as a byte
    // mismatch.
    const auto saved = savedState (processor);

    Processor restored;
    restoreState (restored, saved);

    // Saving the restored instance must give exactly the same bytes.
    EXPECT_EQ (savedState (restored), saved);
    EXPECT_EQ (restored.getCurrentProgram(), 7);
    EXPECT_TRUE (restored.editorView);
    EXPECT_EQ (restored.editorScale, 1.5f);
    // All 12 programs and both channels; the 1e-5 tolerance covers the five decimals documents
    // keep.
    for (int p = 0; p < 12; ++p)
    {
        EXPECT_EQ (restored.programs[(size_t) p].activeChannel, processor.programs[(size_t) p].activeChannel) << p;
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (restored.programs[(size_t) p].presetPath[(size_t) c], processor.programs[(size_t) p].presetPath[(size_t) c]);
            for (int row = 0; row < numParameters; ++row)
                EXPECT_NEAR (restored.programs[(size_t) p].values[(size_t) c][(size_t) row],
                             processor.programs[(size_t) p].values[(size_t) c][(size_t) row], 1.0e-5f);
        }
    }
    for (int row = 0; row < numParameters; ++row)
        EXPECT_NEAR (parameterValue (restored, row), parameterValue (processor, row), 1.0e-5f) << row;
    // Program names are the stems of the restored channel paths.
    EXPECT_EQ (restored.getProgramName (3), "Fifths");
    EXPECT_EQ (restored.getProgramName (7), "Wide \"Fifth\"");
}

TEST_F (PatchDocuments, ProgramStateRestoresOnlyTheCurrentProgram)
{
    fillBank (processor);
    juce::MemoryBlock program;
    processor.getCurrentProgramStateInformation (program);

    Processor other;
    // Program 5 is current here, so the loaded program document goes into slot 5, not slot 7 as it
    // was saved.
    other.setCurrentProgram (5);
    // A copy of program 4 before the load, to show the neighbouring slot is left as it was.
    const auto untouched = other.programs[4];
    other.setCurrentProgramStateInformation (program.getData(), (int) program.getSize());

    EXPECT_EQ (other.getCurrentProgram(), 5);
    // The active channel and channel B's path come from the document.
    EXPECT_EQ (other.programs[5].activeChannel, 1);
    EXPECT_EQ (other.programs[5].presetPath[1], "Leads\\Wide \"Fifth\".tvxp");
    for (int row = 0; row < numParameters; ++row)
    {
        EXPECT_NEAR (other.programs[5].values[1][(size_t) row], processor.programs[7].values[1][(size_t) row], 1.0e-5f);
        EXPECT_NEAR (parameterValue (other, row), parameterValue (processor, row), 1.0e-5f) << row;
        EXPECT_EQ (other.programs[4].values[0][(size_t) row], untouched.values[0][(size_t) row]);
    }
}

TEST_F (PatchDocuments, ChoiceTextIsStoredJustBelowItsStepAndWrittenBackAsTheIndex)
{
    // Both end indices 0 and 48 are included.
    for (int index : { 0, 1, 7, 24, 31, 47, 48 })
    {
        ASSERT_EQ (applyPreset (processor, presetDocument (value ("pitch2SemiTone", juce::String (index)))), Result::presetApplied);
        // A choice read from text is stored as index / 48.000001, a little below its exact step;
        // 24 becomes about 0.49999999, which still reads as index 24 and is written back as "24".
        EXPECT_EQ (processor.getProgramValue (pitch2SemiTone), (float) (index / 48.000001)) << index;
        EXPECT_EQ (choiceIndex (processor, pitch2SemiTone), index);
        EXPECT_EQ (writtenText (processor, pitch2SemiTone), juce::String (index));
    }
}

TEST_F (PatchDocuments, OnlyTrimmedLowerCaseTrueSwitchesOn)
{
    // Only "true" after trimming whitespace switches on; case matters, and "1" or "yes" read as
    // off.
    const std::pair<const char*, float> cases[] = {
        { "true", 1.0f }, { "  true ", 1.0f }, { "\r\n\ttrue\n", 1.0f }, { "TRUE", 0.0f }, { "True", 0.0f },
        { "1", 0.0f },    { "yes", 0.0f },     { "", 0.0f },             { "false", 0.0f }, { "t rue", 0.0f },
    };
    for (const auto& [text, expected] : cases)
    {
        // Starting from the opposite value makes a row the preset failed to write show up as
        // wrong.
        processor.getParameterObject (dryAlignOn)->setValueNotifyingHost (1.0f - expected);
        applyPreset (processor, presetDocument (value ("dryAlignOn", text, "boolean")));
        EXPECT_EQ (processor.getProgramValue (dryAlignOn), expected) << "\"" << text << "\"";
        // Both the stored program value and the host parameter must follow the document.
        EXPECT_EQ (parameterValue (processor, dryAlignOn), expected) << "\"" << text << "\"";
    }
}

TEST_F (PatchDocuments, PresetOfAnotherProductIsRefusedUntouched)
{
    // The listener counts parameter changes, so zero proves a refused preset moved nothing.
    ParameterChangeCounter counter;
    processor.addListener (&counter);
    const auto result = applyPreset (processor, presetDocument (value ("dryLevel", "0.25"),
                                                                R"(deviceProductID="com.tavrik.VexilorPolyglot" deviceVersion="1.0.0" presetVersion="1.0")"));
    processor.removeListener (&counter);

    EXPECT_EQ (result, Result::otherProduct);
    EXPECT_EQ (counter.parameterChanges, 0);
    // The preset written afterwards still equals the fresh file, so no stored value changed
    // either.
    EXPECT_EQ (processor.createPatchXml (true).toString(), freshPresetFile);
}

TEST_F (PatchDocuments, PresetVersionAboveOneIsAppliedAndReportedNewer)
{
    // A presetVersion above 1.0 is reported as newer but still applied; "1.0.5" and a missing
    // attribute are applied plainly.
    const std::pair<const char*, Result> cases[] = {
        { R"(presetVersion="1.1")", Result::newerPresetVersion },
        { R"(presetVersion="2.0")", Result::newerPresetVersion },
        { R"(presetVersion="1.0")", Result::presetApplied },
        { R"(presetVersion="1.0.5")", Result::presetApplied },
        { "", Result::presetApplied },
    };
    for (const auto& [versionAttribute, expected] : cases)
    {
        // A fresh processor per case, so a value left by one case cannot make another pass.
        Processor fresh;
        const auto attributes = juce::String (R"(deviceProductID="com.tavrik.VexilorPolyvoxeter" deviceVersion="1.0.0" )") + versionAttribute;
        EXPECT_EQ (applyPreset (fresh, presetDocument (value ("dryLevel", "0.25"), attributes)), expected) << versionAttribute;
        // The value arrives in every case, newer versions included.
        EXPECT_EQ (fresh.getProgramValue (dryLevel), 0.25f) << versionAttribute;
    }
}

TEST_F (PatchDocuments, AttributesAreReadByPositionNotByName)
{
    // "presetVersion" first puts "1.0" where the product is expected.
    EXPECT_EQ (applyPreset (processor, presetDocument (value ("dryLevel", "0.25"),
                                                       R"(presetVersion="1.0" deviceProductID="com.tavrik.VexilorPolyvoxeter" deviceVersion="1.0.0")")),
               Result::otherProduct);

    // A "Value" names its row first; element names do not matter.
    applyPreset (processor, presetDocument (R"(<Value type="number" property="dryLevel">0.25</Value>)"
                                            R"(<Setting name="level" kind="number">0.5</Setting>)"));
    // The Value's first attribute is type, so "number" is taken as the row name and dryLevel stays
    // put, while the Setting element's first attribute names "level".
    EXPECT_NE (processor.getProgramValue (dryLevel), 0.25f);
    EXPECT_EQ (processor.getProgramValue (level), 0.5f);

    // A "Preset" gives its channel second: here that is the program number.
    restoreState (processor, bankDocument (0, R"(<Preset activeChannel="1" preset="0">)"
                                              + channel (0, "A.tvxp", value ("dryLevel", "0.1")) + channel (1, "B.tvxp", value ("dryLevel", "0.2"))
                                              + "</Preset>"));
    // The preset's second attribute, preset="0", is read as the active channel, so channel A is
    // active and the program is named from "A.tvxp".
    EXPECT_EQ (processor.programs[0].activeChannel, 0);
    EXPECT_EQ (processor.getProgramName (0), "A");
}

TEST_F (PatchDocuments, ActivePresetSevenRestoresOnChannelB)
{
    juce::String presets;
    // Programs 0 to 7; only program 7 has channel B active.
    for (int p = 0; p < 8; ++p)
        presets << preset (p, p == 7 ? 1 : 0,
                           channel (0, "Bank\\A" + juce::String (p) + ".tvxp", value ("dryLevel", "0.1"))
                               + channel (1, "Bank\\B" + juce::String (p) + ".tvxp",
                                          value ("dryLevel", "0.25") + value ("pitch2SemiTone", "31") + value ("dryAlignOn", "true", "boolean")));
    // activePreset 7 makes program 7 current after the restore.
    restoreState (processor, bankDocument (7, presets));

    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (processor.programs[7].activeChannel, 1);
    EXPECT_EQ (processor.getProgramName (7), "B7");
    EXPECT_EQ (processor.getProgramName (6), "A6");
    // Program 8 is not in the document and keeps its default name.
    EXPECT_EQ (processor.getProgramName (8), "Better Organ");
    EXPECT_NEAR (parameterValue (processor, dryLevel), 0.25f, 1.0e-6f);
    // The text "31" is read as choice index 31.
    EXPECT_EQ (choiceIndex (processor, pitch2SemiTone), 31);
    EXPECT_EQ (parameterValue (processor, dryAlignOn), 1.0f);
    // The restore must set programChanged.
    EXPECT_TRUE (processor.programChanged);
}

TEST_F (PatchDocuments, ChannelDiffersFromItsPresetOnlyAfterAMove)
{
    fillBank (processor);
    // The current channel's own preset document must match it.
    const auto own = processor.createPatchXml (true);
    EXPECT_FALSE (processor.isDifferentFromPatch (&own));

    for (int row = 0; row < numParameters; ++row)
    {
        auto* parameter = processor.getParameterObject (row);
        const float original = parameter->getValue();
        const auto& info = processor.parameterInfos[(size_t) row];
        // Moves a row by one step: a switch flips; a choice goes to the next index, wrapping from
        // the last to 0 (index 48 of 48 gives 49 mod 49 = 0); a number moves 0.001 toward the
        // middle, so it stays in range and shows at five decimals.
        const float moved = info.maxValue == 0 ? 1.0f - original
                          : info.isChoice      ? (float) (std::fmod (std::round (original * (float) info.maxValue) + 1.0f, (float) info.maxValue + 1.0f)
                                                          / info.maxValue)
                                               : (original > 0.5f ? original - 0.001f : original + 0.001f);

        parameter->setValueNotifyingHost (moved);
        EXPECT_TRUE (processor.isDifferentFromPatch (&own)) << info.parameterName;
        parameter->setValueNotifyingHost (original);
        // Moving back must report no difference again, so the check follows the current values.
        EXPECT_FALSE (processor.isDifferentFromPatch (&own)) << info.parameterName;
    }
}

TEST_F (PatchDocuments, DifferenceIgnoresRowsTheDocumentDoesNotName)
{
    // Level is away from its default, but the document names only dryLevel at its default and a
    // row that does not exist.
    processor.getParameterObject (level)->setValueNotifyingHost (0.1f);
    const auto partial = Processor::parsePatchText (presetDocument (value ("dryLevel", "0.76923") + value ("noSuchRow", "0.5")));
    EXPECT_FALSE (processor.isDifferentFromPatch (partial.get()));
    // A null document is never different.
    EXPECT_FALSE (processor.isDifferentFromPatch (nullptr));
}

TEST_F (PatchDocuments, UnreadableHostStateLeavesTheBankUntouched)
{
    fillBank (processor);
    const auto before = savedState (processor);

    // A fixed seed, so the noise is the same bytes on every run.
    juce::Random random (42);
    juce::MemoryBlock noise (1000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);
    // The binary header alone, with no text after it.
    juce::MemoryBlock headerOnly (before.getData(), 8);

    juce::String deep;
    for (int i = 0; i < 10000; ++i)
        deep << "<a>";

    // Each blob is unreadable in its own way: empty, random, cut in half, header only, text that
    // is no markup, another root, recursive entities, and nesting far past the reader's depth
    // limit.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "noise", noise },
        { "truncated", truncated },
        { "header only", headerOnly },
        { "not XML", blobOfText ("tavrikPatch version=1.0") },
        { "another root", blobOfText ("<otherPatch><Properties><Preset/></Properties></otherPatch>") },
        { "entity definitions", blobOfText ("<!DOCTYPE t [<!ENTITY a \"&a;&a;\">]><tavrikPatch>&a;</tavrikPatch>") },
        { "deep nesting", blobOfText ("<tavrikPatch>" + deep) },
    };
    for (const auto& [label, blob] : cases)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        // The bank must stay byte for byte as it was.
        EXPECT_EQ (savedState (processor), before) << label;
        EXPECT_EQ (PatchFuzz::findInconsistency (processor), "") << label;
    }
    processor.setStateInformation (nullptr, 0);
    // Empty state must also leave restoredPatch null.
    EXPECT_EQ (processor.restoredPatch, nullptr);
}

TEST_F (PatchDocuments, DamagedHostStateNeverLeavesAnInconsistentBank)
{
    // Two programs with both channels and both editor settings, so flips hit every kind of field.
    const auto text = bankDocument (1, preset (0, 0, channel (0, "A.tvxp", value ("dryLevel", "0.25")) + channel (1, "B.tvxp", value ("pitch2SemiTone", "31")))
                                           + preset (1, 1, channel (0, "C.tvxp", value ("onBypass", "true", "boolean")) + channel (1, "D.tvxp", value ("level", "0.5"))),
                                       R"(<MISCELLANEOUS id="VIEW" value="1"/><MISCELLANEOUS id="SCALE" value="1.25"/>)");
    const auto blob = blobOfText (text);

    for (size_t at = 0; at < blob.getSize(); ++at)
    {
        // Four single-bit flips per byte, at bits 0, 3, 5 and 7.
        for (const juce::uint8 flip : { 0x01, 0x08, 0x20, 0x80 })
        {
            auto damaged = blob;
            damaged[(int) at] = (char) (damaged[(int) at] ^ flip);
            Processor p;
            restoreState (p, damaged);
            // Stops at the first damaged copy that leaves an inconsistent bank, naming the byte
            // and the mask.
            ASSERT_EQ (PatchFuzz::findInconsistency (p), "") << "byte " << at << " flipped by " << (int) flip;
        }

        Processor p;
        // Every cut length from 0 up to one byte short of the whole blob.
        p.setStateInformation (blob.getData(), (int) at);
        ASSERT_EQ (PatchFuzz::findInconsistency (p), "") << "cut at " << at;
    }
}

TEST_F (PatchDocuments, PresetsAndChannelsBeyondTheBankAreIgnored)
{
    juce::String presets;
    // Thirteen presets numbered 0 to 12; number 12 lies past the twelve slots.
    for (int p = 0; p < 13; ++p)
        presets << preset (p, 0, channel (0, "P" + juce::String (p) + ".tvxp", value ("dryLevel", p == 12 ? "0.9" : "0.3")) + channel (1, "Q.tvxp", ""));
    // A preset numbered 13 with channel B active must be ignored too.
    presets << preset (13, 1, channel (0, "X.tvxp", "") + channel (1, "Y.tvxp", ""));
    // activePreset 12 is out of range, so program 0 is expected to become current.
    restoreState (processor, bankDocument (12, presets));

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (int p = 0; p < 12; ++p)
    {
        EXPECT_EQ (processor.getProgramName (p), "P" + juce::String (p));
        // Preset 12's 0.9 reaches no slot.
        EXPECT_EQ (processor.programs[(size_t) p].values[0][dryLevel], 0.3f);
    }

    // A third channel in a program or a bank is not stored anywhere.
    restoreState (processor, bankDocument (0, preset (0, 0, channel (0, "A.tvxp", "") + channel (1, "B.tvxp", "") + channel (2, "C.tvxp", value ("dryLevel", "0.9")))));
    // The third channel did not overwrite channel B.
    EXPECT_EQ (processor.programs[0].presetPath[1], "B.tvxp");
    // Program 1 keeps the path from the earlier restore, since this bank names only program 0.
    EXPECT_EQ (processor.programs[1].presetPath[0], "P1.tvxp");

    const auto program = Processor::parsePatchText (programDocument (1, channel (0, "E.tvxp", "") + channel (1, "F.tvxp", "") + channel (2, "G.tvxp", value ("level", "0.9"))));
    // A program document with channel B active goes into the current program 0.
    processor.loadProgramXml (program.get());
    EXPECT_EQ (processor.getProgramName (0), "F");
    // Channel 2's level is not applied.
    EXPECT_NE (processor.getProgramValue (level), 0.9f);
}

TEST_F (PatchDocuments, NumbersAreHeldToWhatTheParameterCanTake)
{
    struct Case
    {
        int row;
        const char* text;
        float stored;
        const char* written;
    };
    // Numbers are clamped to 0..1, with nan, unreadable and empty text as 0 and " 0.25xyz" read as
    // its leading number; choices are clamped to 0..48, rounded to the nearest index and stored
    // just below the step.
    const Case cases[] = {
        { dryLevel, "0.5", 0.5f, "0.50000" },     { dryLevel, "1.5", 1.0f, "1.00000" },   { dryLevel, "-0.5", 0.0f, "0.00000" },
        { dryLevel, "nan", 0.0f, "0.00000" },     { dryLevel, "inf", 1.0f, "1.00000" },   { dryLevel, "-inf", 0.0f, "0.00000" },
        { dryLevel, "1e40", 1.0f, "1.00000" },    { dryLevel, "abc", 0.0f, "0.00000" },   { dryLevel, "", 0.0f, "0.00000" },
        { dryLevel, " 0.25xyz", 0.25f, "0.25000" }, { pitch2SemiTone, "60", 1.0f, "48" }, { pitch2SemiTone, "-3", 0.0f, "0" },
        { pitch2SemiTone, "NaN", 0.0f, "0" },   { pitch2SemiTone, "7.6", (float) (8 / 48.000001), "8" },
        { pitch2SemiTone, "7.4", (float) (7 / 48.000001), "7" },
    };
    for (const auto& c : cases)
    {
        const auto& name = processor.parameterInfos[(size_t) c.row].parameterName;

        Processor viaPreset;
        // The preset path runs prepared and the bank path unprepared; both must store and write
        // the same.
        viaPreset.prepareToPlay (48000.0, 64);
        applyPreset (viaPreset, presetDocument (value (name, c.text)));

        Processor viaBank;
        restoreState (viaBank, bankDocument (0, preset (0, 0, channel (0, "A.tvxp", value (name, c.text)))));

        for (auto* p : { &viaPreset, &viaBank })
        {
            // Compared exactly, so any rounding difference between the two paths shows.
            EXPECT_EQ (p->getProgramValue (c.row), c.stored) << name << " \"" << c.text << "\"";
            EXPECT_EQ (writtenText (*p, c.row), c.written) << name << " \"" << c.text << "\"";
            EXPECT_EQ (PatchFuzz::findInconsistency (*p), "") << name << " \"" << c.text << "\"";
        }
    }
}

TEST_F (PatchDocuments, MissingAttributesReadAsEmpty)
{
    // A document with only the product attribute, a Preset without activeChannel, Channels without
    // presetPath, a Value without a property and an empty Channel.
    restoreState (processor, document (R"(deviceProductID="com.tavrik.VexilorPolyvoxeter")",
                                       "<Preset preset=\"0\"><Channel channel=\"0\">" + value ("dryLevel", "0.25")
                                           + "<Value>0.5</Value></Channel><Channel/></Preset>"));

    // With no activePreset, program 0 is current.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.programs[0].activeChannel, 0);
    EXPECT_EQ (processor.programs[0].presetPath[0], "");
    EXPECT_EQ (processor.programs[0].presetPath[1], "");
    // The nameless Value is skipped and the named one applied.
    EXPECT_EQ (processor.getProgramValue (dryLevel), 0.25f);
    EXPECT_EQ (PatchFuzz::findInconsistency (processor), "");
}

TEST_F (PatchDocuments, EditorSettingsAreRestoredWithinTheEditorsRange)
{
    // The scale is held within 0..2; nan, negative and missing values read as 0.
    const std::pair<const char*, float> scales[] = {
        { R"(value="1.5")", 1.5f }, { R"(value="0.3")", 0.3f }, { R"(value="nan")", 0.0f }, { R"(value="-3")", 0.0f },
        { R"(value="1e300")", 2.0f }, { R"(value="inf")", 2.0f }, { "", 0.0f },
    };
    for (const auto& [attribute, expected] : scales)
    {
        processor.editorScale = 1.0f;
        // A bank with no presets and only the SCALE element.
        restoreState (processor, bankDocument (0, "", juce::String ("<MISCELLANEOUS id=\"SCALE\" ") + attribute + "/>"));
        EXPECT_EQ (processor.editorScale, expected) << attribute;
    }

    // "1" and "true" read as true, anything else as false.
    const std::pair<const char*, bool> views[] = { { "1", true }, { "0", false }, { "true", true }, { "", false } };
    for (const auto& [text, expected] : views)
    {
        // Starting opposite shows when a value was not read.
        processor.editorView = ! expected;
        restoreState (processor, bankDocument (0, "", "<MISCELLANEOUS id=\"VIEW\" value=\"" + juce::String (text) + "\"/>"));
        EXPECT_EQ (processor.editorView, expected) << text;
    }

    // Without the elements the settings stay as they are.
    processor.editorView = true;
    processor.editorScale = 1.25f;
    // Neither element present leaves both settings as they were.
    restoreState (processor, bankDocument (0, ""));
    EXPECT_TRUE (processor.editorView);
    EXPECT_EQ (processor.editorScale, 1.25f);
}

TEST_F (PatchDocuments, BankWithoutPropertiesSelectsProgramZeroOnChannelA)
{
    fillBank (processor);
    // Channel B active in program 0, to show the restore resets it to A.
    processor.programs[0].activeChannel = 1;
    restoreState (processor, R"(<tavrikPatch version="1.0"><MISCELLANEOUS id="SCALE" value="1.75"/></tavrikPatch>)");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.programs[0].activeChannel, 0);
    EXPECT_EQ (processor.editorScale, 1.75f);
    // Program 3's path is kept, so programs not in the document stay as they were.
    EXPECT_EQ (processor.programs[3].presetPath[0], "C:\\Users\\someone\\Documents\\Tavrik\\Presets\\VexilorPolyvoxeter\\Choir\\Fifths.tvxp");
}

TEST_F (PatchDocuments, ElementNamesMatchWithoutRegardToCase)
{
    // Tags in any case; the attribute names are unrelated but read by position, so the fourth on
    // Properties, d="2", is the active program.
    restoreState (processor, R"(<TAVRIKPATCH><properties a="" b="" c="" d="2"><preset p="0" c="0"><channel c="0" p="X.tvxp"/></preset>)"
                             R"(<preset p="1" c="0"/><preset p="2" c="0"><channel c="0" p="Y.tvxp">)"
                             + value ("level", "0.5") + "</channel></preset></properties></TAVRIKPATCH>");
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    // The channel's second attribute, p="X.tvxp", is its path.
    EXPECT_EQ (processor.getProgramName (0), "X");
    EXPECT_EQ (processor.getProgramValue (level), 0.5f);

    // The preset path matches tags without regard to case as well, with only the product attribute
    // present.
    EXPECT_EQ (applyPreset (processor, "<tavrikpatch><PROPERTIES deviceProductID=\"com.tavrik.VexilorPolyvoxeter\">" + value ("level", "0.25")
                                           + "</PROPERTIES></tavrikpatch>"),
               Result::presetApplied);
    EXPECT_EQ (processor.getProgramValue (level), 0.25f);
}

TEST_F (PatchDocuments, DocumentsThatAreNoPatchAreReportedAndChangeNothing)
{
    const std::pair<const char*, Result> cases[] = {
        { "<otherPatch><Properties deviceProductID=\"com.tavrik.VexilorPolyvoxeter\"/></otherPatch>", Result::notAPatch },
        { "<tavrikPatch><DeviceName>Vexilor Polyvoxeter</DeviceName></tavrikPatch>", Result::notAPatch },
    };
    // Another root, or no Properties element, is reported as notAPatch.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (applyPreset (processor, text), expected) << text;
    // A null document is notAPatch in both preset and bank mode.
    EXPECT_EQ (processor.loadPatchXml (nullptr, true), Result::notAPatch);
    EXPECT_EQ (processor.loadPatchXml (nullptr, false), Result::notAPatch);
    // Nothing was changed by any of these.
    EXPECT_EQ (processor.createPatchXml (true).toString(), freshPresetFile);

    const auto otherRoot = juce::parseXML ("<otherPatch/>");
    // In bank mode a parsed document with another root is expected to report stateRestored.
    EXPECT_EQ (processor.loadPatchXml (otherRoot.get(), false), Result::stateRestored);
}

TEST_F (PatchDocuments, PresetLoadRelinksAPreparedEffect)
{
    const auto text = presetDocument (value ("lowpassQ", "1.0") + value ("detuneCent", "0.0"));

    // Unprepared, a preset load neither links the module nor leaves the processor suspended.
    applyPreset (processor, text);
    EXPECT_FALSE (processor.isModuleLinked());
    EXPECT_FALSE (processor.isSuspended());

    processor.prepareToPlay (48000.0, 512);
    // Prepared, the load reaches the module: detuneCent 1.0 sounds as +50 cents and the Q slot
    // holds exactly 0.5.
    applyPreset (processor, presetDocument (value ("lowpassQ", "0.5") + value ("detuneCent", "1.0")));
    EXPECT_TRUE (processor.isModuleLinked());
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_EQ (processor.getModule().getDetuneCents(), 50);
    EXPECT_EQ (processor.getModule().getParameter (lowpassQ), 0.5f);
}

TEST_F (PatchDocuments, SwitchIsSavedAsTheParameterReadsIt)
{
    // Hosts may automate a switch with in-between values; the parameter is on from 0.5.
    const std::pair<float, const char*> cases[] = { { 0.0f, "false" }, { 0.3f, "false" }, { 0.5f, "true" }, { 0.7f, "true" }, { 1.0f, "true" } };
    for (const auto& [stored, written] : cases)
    {
        // The stored value can lie between 0 and 1; it is written by the 0.5 threshold.
        processor.getParameterObject (dryAlignOn)->setValueNotifyingHost (stored);
        EXPECT_EQ (writtenText (processor, dryAlignOn), written) << stored;

        const auto own = processor.createPatchXml (true);
        // The processor's own document matches it even when the stored value is not exactly 0 or
        // 1.
        EXPECT_FALSE (processor.isDifferentFromPatch (&own)) << stored;
    }
}

TEST_F (PatchDocuments, PathsKeepTheirTextExceptNumbersBeyondUnicode)
{
    // &#233; and &amp; are decoded; &#1114112; is one past U+10FFFF, the Unicode maximum, and
    // becomes U+FFFD.
    restoreState (processor, bankDocument (0, preset (0, 0, channel (0, "Pads\\Caf&#233; &amp; Bar.tvxp", "") + channel (1, "X&#1114112;Y.tvxp", ""))));
    EXPECT_EQ (processor.programs[0].presetPath[0].get(), juce::CharPointer_UTF8 ("Pads\\Caf\xc3\xa9 & Bar.tvxp"));
    EXPECT_EQ (processor.programs[0].presetPath[1].get(), juce::CharPointer_UTF8 ("X\xef\xbf\xbdY.tvxp"));
    Processor other;
    // Saving and restoring into another instance must agree, so the decoded paths can be written
    // again.
    EXPECT_EQ (PatchFuzz::checkSavedStateRestores (processor, other), "");
}

TEST_F (PatchDocuments, BytesThatAreNotUtf8CostOneCharacterEach)
{
    // A damaged byte in a host's state reads as U+FFFD; the rest of the bank is kept.
    const std::pair<std::string, int> cases[] = {
        { "\xff", 1 },             // never part of UTF-8
        { "\xc3", 1 },             // a sequence cut short
        { "\xc0\xaf", 2 },         // an overlong "/"
        { "\xed\xa0\x80", 3 },     // a surrogate
        { "\xf4\x90\x80\x80", 4 }, // beyond U+10FFFF
    };
    // The '@' marks where the bad bytes are put.
    const auto text = bankDocument (0, preset (0, 0, channel (0, "X@Y.tvxp", value ("dryLevel", "0.25")) + channel (1, "B.tvxp", ""))).toStdString();
    for (const auto& [bytes, replacements] : cases)
    {
        auto damaged = text;
        damaged.replace (damaged.find ('@'), 1, bytes);
        // A header-only blob whose length field (bytes 4 to 7, little-endian) is rewritten for the
        // damaged text, whose length changed when '@' was replaced.
        auto blob = blobOfText ({});
        for (int i = 0; i < 4; ++i)
            blob[4 + i] = (char) (damaged.size() >> (8 * i));
        blob.append (damaged.data(), damaged.size());

        Processor p;
        restoreState (p, blob);
        // Each case yields one U+FFFD per byte, and the rest of the path and bank survives.
        EXPECT_EQ (p.programs[0].presetPath[0], "X" + juce::String::repeatedString (juce::String::charToString (0xfffd), replacements) + "Y.tvxp")
            << replacements;
        EXPECT_EQ (p.programs[0].values[0][dryLevel], 0.25f);
        EXPECT_EQ (p.programs[0].presetPath[1], "B.tvxp");
    }
}

//==============================================================================
// The rows appended after the original 29 (the formant and harmony settings):
// written only when they differ from their defaults, read as their defaults
// when a document has none.

namespace
{
/** The "Value" elements of a channel written before the appended rows existed. */
juce::String originalChannelValues()
{
    // Taken from the fresh preset file, so the Values name only the original rows.
    const auto xml = juce::parseXML (freshPresetFile);
    juce::String values;
    for (auto* element : xml->getChildByName ("Properties")->getChildIterator())
        values << element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return values;
}

/** Every slot and channel with a row at a value, as a session might hold it. */
void setEverywhere (Processor& p, int row, float value)
{
    // Writes the value into every program and channel, then sets the parameter through the host so
    // the current channel and the module follow too.
    for (auto& program : p.programs)
        for (auto& values : program.values)
            values[(size_t) row] = value;
    p.getParameterObject (row)->setValueNotifyingHost (value);
}

void setFormantEverywhere (Processor& p, float on, float shift)
{
    setEverywhere (p, formantOn, on);
    setEverywhere (p, formantShift, shift);
}

/** What the effect makes of an appended row: the switch as 0 or 1, the shift
    in semitones, a choice's index. */
double effectReading (const Polyvoxeter& module, int row)
{
    switch (row)
    {
        case formantOn: return module.isFormantOn() ? 1.0 : 0.0;
        case formantShift: return module.getFormantShift();
        case harmonyMode: return (double) module.getHarmonyMode();
        case harmonyKey: return module.getHarmonyKey();
        case harmonyScale: return module.getHarmonyScale();
        // Rows other than the appended ones return -1.
        default: return -1.0;
    }
}

// The property names of a channel's Values, in order.
juce::StringArray writtenProperties (const juce::XmlElement& channel)
{
    juce::StringArray names;
    for (auto* element : channel.getChildIterator())
        names.add (element->getStringAttribute ("property"));
    return names;
}
} // namespace

TEST_F (PatchDocuments, DocumentsWithoutTheAppendedRowsLoadThemAtRest)
{
    // Whatever the slots held before, a document that names none of them (one
    // written before they existed, or one of a channel at rest on them)
    // leaves the formant off and unshifted, and the voices on their fixed
    // intervals with C major as the key.
    const auto oldValues = originalChannelValues();
    juce::String oldBank;
    for (int p = 0; p < 12; ++p)
        oldBank << preset (p, 0, channel (0, "A.tvxp", oldValues) + channel (1, "B.tvxp", oldValues));

    struct Case
    {
        const char* what;
        std::function<void (Processor&)> load;
        int programsLoaded; // programs whose both channels the document holds
    };
    // Presets load into the current channel only, so no stored program is checked for them; the
    // host state holds all 12 programs and the program state one.
    const Case cases[] = {
        { "preset file", [] (Processor& p) { applyPreset (p, freshPresetFile); }, 0 },
        { "partial preset", [] (Processor& p) { applyPreset (p, presetDocument (value ("dryLevel", "0.25"))); }, 0 },
        { "host state", [&] (Processor& p) { restoreState (p, bankDocument (0, oldBank)); }, 12 },
        { "program state",
          [&] (Processor& p)
          {
              const auto program = Processor::parsePatchText (programDocument (0, channel (0, "A.tvxp", oldValues) + channel (1, "B.tvxp", oldValues)));
              p.loadProgramXml (program.get());
          },
          1 },
    };
    struct Row
    {
        int row;
        float before; // in every slot before the load
        float atRest;
        double effect;
    };
    // Starting values far from rest, for example key 9/11 is index 9 and mode 1.0 is the last
    // mode.
    const Row rows[] = {
        { formantOn, 1.0f, 0.0f, 0.0 },
        { formantShift, 0.9f, 0.5f, 0.0 },
        { harmonyMode, 1.0f, 0.0f, (double) harmony::Mode::fixed },
        { harmonyKey, 9.0f / 11.0f, 0.0f, 0.0 },
        { harmonyScale, 1.0f, 0.0f, 0.0 },
    };
    // One row per appended parameter, so a newly appended one must be added here.
    static_assert (std::size (rows) == numParameters - numOriginalParameters);

    for (const auto& c : cases)
    {
        Processor p;
        // Prepared, so the module's readings show what each load made it play.
        p.prepareToPlay (48000.0, 64);
        for (const auto& r : rows)
            setEverywhere (p, r.row, r.before);
        c.load (p);

        for (const auto& r : rows)
        {
            const auto what = juce::String (c.what) + ", " + p.parameterInfos[(size_t) r.row].parameterName;
            EXPECT_EQ (p.getProgramValue (r.row), r.atRest) << what;
            EXPECT_EQ (parameterValue (p, r.row), r.atRest) << what;
            EXPECT_EQ (effectReading (p.getModule(), r.row), r.effect) << what;
            for (int program = 0; program < c.programsLoaded; ++program)
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_EQ (p.programs[(size_t) program].values[(size_t) ch][(size_t) r.row], r.atRest) << what << " " << program << ch;
        }
        EXPECT_EQ (PatchFuzz::findInconsistency (p), "") << c.what;
    }
}

TEST_F (PatchDocuments, AppendedSettingsRoundTripThroughPresetsStateAndPrograms)
{
    struct Setting
    {
        int row;
        float value;
        const char* written; // nullptr: the row is left out
        double effect;
    };
    // Modes as doubles, to compare with effectReading.
    const auto scale = (double) harmony::Mode::scale, midi = (double) harmony::Mode::midi;
    // Each case in row order; the rows it leaves out stay at their defaults.
    const std::vector<Setting> cases[] = {
        { { formantOn, 1.0f, "true", 1.0 }, { formantShift, 0.625f, "0.62500", 3.0 } },   // on, +3 semitones
        { { formantOn, 1.0f, "true", 1.0 }, { formantShift, 0.41667f, "0.41667", -2.0 } }, // on, -2 semitones
        { { formantOn, 1.0f, "true", 1.0 }, { formantShift, 0.5f, nullptr, 0.0 } },
        { { formantOn, 1.0f, "true", 1.0 }, { formantShift, 0.0f, "0.00000", -12.0 } },
        { { formantOn, 0.0f, nullptr, 0.0 }, { formantShift, 1.0f, "1.00000", 12.0 } }, // shift kept while off
        { { formantOn, 0.0f, nullptr, 0.0 }, { formantShift, 0.5f, nullptr, 0.0 } },
        // A minor, in Scale mode; MIDI mode, C minor pentatonic.
        { { harmonyMode, 0.5f, "1", scale }, { harmonyKey, 9.0f / 11.0f, "9", 9.0 }, { harmonyScale, 1.0f / 7.0f, "1", 1.0 } },
        { { harmonyMode, 1.0f, "2", midi }, { harmonyKey, 0.0f, nullptr, 0.0 }, { harmonyScale, 1.0f, "7", 7.0 } },
        { { harmonyMode, 0.0f, nullptr, 0.0 }, { harmonyKey, 1.0f, "11", 11.0 } }, // key kept in Fixed mode
        { { formantOn, 1.0f, "true", 1.0 }, { harmonyMode, 0.5f, "1", scale }, { harmonyScale, 4.0f / 7.0f, "4", 4.0 } },
    };

    // The cases show the shift as (value - 0.5) × 24 semitones: 0.625 gives +3, 0.41667 gives -2,
    // 0 gives -12 and 1 gives +12; a written text of nullptr means the row is at rest and left
    // out.
    for (const auto& settings : cases)
    {
        juce::String what;
        Processor source;
        for (const auto& s : settings)
        {
            // Set through the host, so the current channel and the module follow.
            source.getParameterObject (s.row)->setValueNotifyingHost (s.value);
            what << source.parameterInfos[(size_t) s.row].parameterName << "=" << s.value << " ";
        }
        // dryLevel is moved so an original row also differs from the fresh file.
        source.getParameterObject (dryLevel)->setValueNotifyingHost (0.25f);

        // The preset document: the original rows in their order, then the
        // appended ones that are not at rest.
        const auto presetXml = source.createPatchXml (true);
        // The original rows in their order, then the appended rows not at rest in case order,
        // which is row order.
        auto expectedNames = writtenProperties (*juce::parseXML (freshPresetFile)->getChildByName ("Properties"));
        for (const auto& s : settings)
            if (s.written != nullptr)
                expectedNames.add (source.parameterInfos[(size_t) s.row].parameterName);
        const auto* properties = presetXml.getChildByName ("Properties");
        EXPECT_EQ (writtenProperties (*properties), expectedNames) << what;
        for (const auto& s : settings)
            if (s.written != nullptr)
            {
                const auto* element = properties->getChildByAttribute ("property", source.parameterInfos[(size_t) s.row].parameterName);
                EXPECT_EQ (element->getAllSubText(), s.written) << what;
                // The formant switch is written as boolean; the shift and choices as number.
                EXPECT_EQ (element->getStringAttribute ("type"), s.row == formantOn ? "boolean" : "number") << what;
            }

        // Into processors whose appended settings were all elsewhere.
        Processor viaPreset, viaState, viaProgram;
        for (auto* p : { &viaPreset, &viaState, &viaProgram })
        {
            p->prepareToPlay (48000.0, 64);
            // Each appended row is put on the far side of the source's value, so no row matches by
            // chance.
            for (int row = numOriginalParameters; row < numParameters; ++row)
                setEverywhere (*p, row, source.getParameterObject (row)->getValue() >= 0.5f ? 0.0f : 1.0f);
        }
        // The same source reaches the three processors by a preset, the host state blob and the
        // program state.
        EXPECT_EQ (viaPreset.loadPatchXml (&presetXml, true), Result::presetApplied) << what;
        restoreState (viaState, savedState (source));
        juce::MemoryBlock program;
        source.getCurrentProgramStateInformation (program);
        viaProgram.setCurrentProgramStateInformation (program.getData(), (int) program.getSize());

        for (auto* p : { &viaPreset, &viaState, &viaProgram })
        {
            for (int row = numOriginalParameters; row < numParameters; ++row)
            {
                EXPECT_NEAR (p->getProgramValue (row), source.getProgramValue (row), 1.0e-5f) << what << row;
                EXPECT_EQ (parameterValue (*p, row), parameterValue (source, row)) << what << row;
            }
            for (const auto& s : settings)
                EXPECT_NEAR (effectReading (p->getModule(), s.row), s.effect, 1.0e-3) << what << s.row;
            // Each processor must match the source's preset document.
            EXPECT_FALSE (p->isDifferentFromPatch (&presetXml)) << what;
            EXPECT_EQ (PatchFuzz::findInconsistency (*p), "") << what;
        }
        Processor other;
        // The restored state must survive another save and restore.
        EXPECT_EQ (PatchFuzz::checkSavedStateRestores (viaState, other), "") << what;
    }
}

TEST_F (PatchDocuments, AppendedRowsAtRestLeaveEveryDocumentAsItWas)
{
    // Values that write as the defaults do are the defaults: a switch below
    // half way, a shift within the documents' five decimals of the centre, a
    // choice nearer its first entry than its second.
    auto& values = processor.programs[0].values[0];
    // Values that write as the defaults: the switch below half way, the shift within five decimals
    // of 0.5, and mode 0.2 × 2 = 0.4, key 0.04 × 11 = 0.44 and scale 0.06 × 7 = 0.42, all rounding
    // to index 0.
    values[formantOn] = 0.3f;
    values[formantShift] = 0.500004f;
    values[harmonyMode] = 0.2f;
    values[harmonyKey] = 0.04f;
    values[harmonyScale] = 0.06f;
    // So the preset file comes out exactly as the fresh one.
    EXPECT_EQ (processor.createPatchXml (true).toString(), freshPresetFile);
    EXPECT_FALSE (processor.isDifferentFromPatch (juce::parseXML (freshPresetFile).get()));

    // In a bank, only the channel that is not at rest names the rows.
    fillBank (processor);
    // Every slot at rest on all appended rows before two slots are moved.
    setFormantEverywhere (processor, 0.0f, 0.5f);
    for (int row : { harmonyMode, harmonyKey, harmonyScale })
        setEverywhere (processor, row, 0.0f);
    // Program 3 is not current (7 is), so only its stored channel B changes.
    processor.programs[3].values[1][formantShift] = 0.75f;
    processor.programs[5].values[0][harmonyScale] = 3.0f / 7.0f;
    const auto bank = processor.createPatchXml (false);
    const auto text = bank.toString();
    // Equal first and last positions mean the name appears at most once; the element checks below
    // show it is there.
    EXPECT_EQ (text.indexOf ("formantShift"), text.lastIndexOf ("formantShift"));
    EXPECT_EQ (text.indexOf ("harmonyScale"), text.lastIndexOf ("harmonyScale"));
    EXPECT_FALSE (text.contains ("formantOn"));
    EXPECT_FALSE (text.contains ("harmonyMode"));
    EXPECT_FALSE (text.contains ("harmonyKey"));
    const auto* programs = bank.getChildByName ("Properties");
    EXPECT_EQ (programs->getChildElement (3)->getChildElement (1)->getChildByAttribute ("property", "formantShift")->getAllSubText(), "0.75000");
    // 3/7 × 7 = 3, written as the index "3".
    EXPECT_EQ (programs->getChildElement (5)->getChildElement (0)->getChildByAttribute ("property", "harmonyScale")->getAllSubText(), "3");
}

TEST_F (PatchDocuments, AChannelAwayFromAnAppendedDefaultDiffersFromADocumentWithoutIt)
{
    const auto original = juce::parseXML (freshPresetFile);
    // Each move is one step away from a default, such as formantShift 0.51, which differs from 0.5
    // within five decimals.
    const std::pair<int, float> moves[] = { { formantOn, 1.0f },          { formantShift, 0.51f },    { formantShift, 0.0f },
                                            { harmonyMode, 0.5f },        { harmonyMode, 1.0f },      { harmonyKey, 1.0f / 11.0f },
                                            { harmonyScale, 1.0f / 7.0f } };
    for (const auto& [row, moved] : moves)
    {
        processor.getParameterObject (row)->setValueNotifyingHost (moved);
        EXPECT_TRUE (processor.isDifferentFromPatch (original.get())) << row << " at " << moved;
        // Back to the row's normalised default, after which the channel matches the file again.
        processor.getParameterObject (row)->setValueNotifyingHost (processor.parameterInfos[(size_t) row].normalisedDefault());
        EXPECT_FALSE (processor.isDifferentFromPatch (original.get())) << row;
    }
}

TEST_F (PatchDocuments, AChoiceDiffersFromADocumentOnlyByItsIndex)
{
    // A host may set a choice anywhere between its steps; the channel then
    // holds that value, which is the same setting as the index it rounds to.
    const auto document = Processor::parsePatchText (presetDocument (value ("harmonyKey", "9") + value ("pitch2SemiTone", "31")));
    // 8.8 rounds to key 9 and 31.2 to index 31, the same settings the document names.
    processor.getParameterObject (harmonyKey)->setValueNotifyingHost (8.8f / 11.0f);
    processor.getParameterObject (pitch2SemiTone)->setValueNotifyingHost (31.2f / 48.0f);
    EXPECT_FALSE (processor.isDifferentFromPatch (document.get()));
    // 8.4 rounds to 8, a different key.
    processor.getParameterObject (harmonyKey)->setValueNotifyingHost (8.4f / 11.0f);
    EXPECT_TRUE (processor.isDifferentFromPatch (document.get()));
}

TEST (PatchText, OnlyPlainMarkupOfModestDepthIsParsed)
{
    const auto nested = [] (int depth)
    {
        juce::String open, close;
        for (int i = 0; i < depth; ++i)
            open << "<a>", close << "</a>";
        return open + close;
    };

    // Depth 32 is accepted and 33 refused; any DOCTYPE is refused, as are unclosed, mismatched or
    // stray closing tags, text before the root, unfinished entities, unquoted attributes and empty
    // text.
    const std::pair<juce::String, bool> cases[] = {
        { freshPresetFile, true },
        { "<?xml version='1.0'?>\n<!-- saved by hand -->\n<tavrikPatch a='1' b = \"x &lt; y\"><![CDATA[<not/>]]><b/></tavrikPatch>", true },
        { "<tavrikPatch>caf&#233; &#xE9; &amp;</tavrikPatch>", true },
        { nested (32), true },
        { nested (33), false },
        { "<!DOCTYPE t [<!ENTITY a \"x\">]><tavrikPatch>&a;</tavrikPatch>", false },
        { "<tavrikPatch>", false },
        { "<tavrikPatch><Properties></tavrikPatch>", false },
        { "</tavrikPatch>", false },
        { "text<tavrikPatch/>", false },
        { "<tavrikPatch>&unfinished</tavrikPatch>", false },
        { "<tavrikPatch a=unquoted/>", false },
        // An over-long character number would make the reader skip the quote that ends it.
        { "<tavrikPatch a=\"&#123456789012\" b=\"><a><a></a></a>\"/>", false },
        { "", false },
        { juce::String::fromUTF8 ("<tavrikPatch>caf\xc3\xa9 \xe2\x82\xac</tavrikPatch>"), true },
        // The reader never returns from an instruction inside an element followed by text,
        // nor from broken UTF-8 (it counts characters two ways and skips past its search).
        { "<tavrikPatch><DeviceName><?xml version=\"1.0\"?>Vexilor</DeviceName></tavrikPatch>", false },
        { "<tavrikPatch><?x?><b/></tavrikPatch>", false },
        { juce::String::fromUTF8 ("<tavrikPatch><?x\xe9\xe9\xe9?><b/><c/></tavrikPatch>"), false },
        { juce::String::fromUTF8 ("<tavrikPatch a=\"\xc3\"/>"), false },
        { juce::String::fromUTF8 ("<tavrikPatch>\xff</tavrikPatch>"), false },
    };
    for (const auto& [text, parsed] : cases)
        EXPECT_EQ (Processor::parsePatchText (text) != nullptr, parsed) << text.substring (0, 80);
}
