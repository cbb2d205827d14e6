// The editor's settings file: default size and whether the factory presets were copied.

#include "ScratchFolder.h"
#include "SettingsFile.h"

using namespace Tavrik::Vexilor;

namespace
{
// Every call builds a new SettingsFile on the scratch documents folder. Reads therefore show what
// reached the disk, not state kept inside one object.
class SettingsFileTest : public ScratchFolder
{
protected:
    SettingsFile settingsFile() const { return SettingsFile (documents()); }

    // This writes raw text where the settings file lives, creating its folders first, and then
    // reads it back. That lets read() be fed any content at all.
    EditorSettings readText (const juce::String& text) const
    {
        const auto file = settingsFile().getFile();
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        return settingsFile().read();
    }
};

// This builds the shape of document the editor writes, with defaultHeight fixed at 700. The root
// tag can be swapped to show that read() ignores the root's name.
juce::String settingsText (const juce::String& width, const juce::String& copied, const juce::String& root = "tavrikPluginProperty")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + "><PluginProperties defaultWidth=\"" + width
           + "\" defaultHeight=\"700\"/><PresetProperties v100Copied=\"" + copied + "\"/></" + root + ">";
}
} // namespace

TEST_F (SettingsFileTest, LivesInTheSettingsFolderOfTheDocuments)
{
    EXPECT_EQ (settingsFile().getFile(), documents().getChildFile ("Tavrik/Settings/VexilorPolyvoxeter.setting"));
}

TEST_F (SettingsFileTest, MissingFileGivesTheDefaultsAndWriteCreatesTheFolders)
{
    EXPECT_EQ (settingsFile().read(), EditorSettings());
    EXPECT_EQ (settingsFile().read().defaultWidth, 650);

    // The checks after this write fix the attribute order (defaultWidth before defaultHeight), the
    // flag's spelling as "true", and the XML declaration at the very start of the file.
    ASSERT_TRUE (settingsFile().write ({ 650, 650, true }));
    const auto xml = juce::parseXML (settingsFile().getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("tavrikPluginProperty"));
    EXPECT_EQ (xml->getChildByName ("PluginProperties")->getAttributeName (0), "defaultWidth");
    EXPECT_EQ (xml->getChildByName ("PluginProperties")->getAttributeName (1), "defaultHeight");
    EXPECT_EQ (xml->getChildByName ("PresetProperties")->getStringAttribute ("v100Copied"), "true");
    EXPECT_TRUE (settingsFile().getFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    ASSERT_TRUE (settingsFile().write ({ 919, 919, false }));
    EXPECT_EQ (settingsFile().read(), (EditorSettings { 919, 919, false }));
}

TEST_F (SettingsFileTest, ReadsWhatItCanAndDefaultsTheRest)
{
    struct Case
    {
        const char* what;
        juce::String text;
        EditorSettings expected;
    };
    // The copied flag counts "true", "  yes" and "1" as set, and anything else as unset. Width is
    // clamped to 460 through 1300: -900 gives 460, and 99999999999999 gives 1300 even though it
    // does not fit in 32 bits. A non-number gives the default 650, and a missing element leaves
    // its fields at the defaults. The "huge" case holds valid values padded with 80000 comments,
    // yet it reads as all defaults rather than 900.
    const Case cases[] = {
        { "written by the editor", settingsText ("900", "true"), { 900, 700, true } },
        { "another root name", settingsText ("900", "true", "somethingElse"), { 900, 700, true } },
        { "yes", settingsText ("650", "  yes"), { 650, 700, true } },
        { "1", settingsText ("650", "1"), { 650, 700, true } },
        { "false", settingsText ("650", "false"), { 650, 700, false } },
        { "nonsense flag", settingsText ("650", "maybe"), { 650, 700, false } },
        { "size below the window's", settingsText ("12", "true"), { 460, 700, true } },
        { "size beyond the window's", settingsText ("99999999", "true"), { 1300, 700, true } },
        { "size not a number", settingsText ("wide", "true"), { 650, 700, true } },
        { "size beyond 32 bits", settingsText ("99999999999999", "true"), { 1300, 700, true } },
        { "negative size", settingsText ("-900", "true"), { 460, 700, true } },
        { "no PresetProperties", "<tavrikPluginProperty><PluginProperties defaultWidth=\"800\"/></tavrikPluginProperty>", { 800, 650, false } },
        { "no PluginProperties", "<tavrikPluginProperty><PresetProperties v100Copied=\"true\"/></tavrikPluginProperty>", { 650, 650, true } },
        { "empty", "", {} },
        { "not XML", "defaultWidth=900 v100Copied=true", {} },
        { "truncated", settingsText ("900", "true").dropLastCharacters (30), {} },
        { "deeply nested", juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000), {} },
        { "document type", "<!DOCTYPE a [<!ENTITY x \"y\">]><tavrikPluginProperty/>", {} },
        { "huge", settingsText ("900", "true") + juce::String::repeatedString ("<!-- padding -->", 80000), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readText (c.text), c.expected) << c.what;
}

// Here the settings file's path is taken by a folder that is not empty. Reading gives the
// defaults, and the failed write leaves that folder's content in place.
TEST_F (SettingsFileTest, UnusableLocationsReadDefaultsAndFailToWrite)
{
    // The settings file is a folder, with something in it.
    const auto inside = settingsFile().getFile().getChildFile ("inside.txt");
    ASSERT_TRUE (inside.create().wasOk());
    EXPECT_EQ (settingsFile().read(), EditorSettings());
    EXPECT_FALSE (settingsFile().write ({ 900, 900, true }));
    EXPECT_TRUE (inside.existsAsFile());
    settingsFile().getFile().deleteRecursively();

    // The "Settings" folder is a file.
    ASSERT_TRUE (settingsFile().getFile().getParentDirectory().getParentDirectory().createDirectory().wasOk());
    // Now "Settings" itself is a plain file, so write() cannot create its folder and returns
    // false.
    ASSERT_TRUE (settingsFile().getFile().getParentDirectory().replaceWithText ("in the way"));
    EXPECT_FALSE (settingsFile().write ({ 900, 900, true }));
    EXPECT_EQ (settingsFile().read(), EditorSettings());
}

TEST_F (SettingsFileTest, RewritingReplacesTheFileAndLeavesNothingElse)
{
    ASSERT_TRUE (settingsFile().write ({ 900, 900, true }));
    ASSERT_TRUE (settingsFile().write ({ 700, 700, true }));
    EXPECT_EQ (settingsFile().read(), (EditorSettings { 700, 700, true }));
    // After two writes, exactly one entry remains in the settings folder, and it holds the second
    // value. Nothing else written along the way is left behind.
    EXPECT_EQ (settingsFile().getFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
