// Loading, saving, the modified mark and stepping through the list.

#include "PresetLibrary.h"
#include "ScratchFolder.h"
#include "XmlFiles.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavrik::Vexilor;
using Load = PresetLibrary::LoadResult;

namespace
{
// Parameter rows read through getProgramValue and set through getParameterObject.
constexpr int dryLevelRow = 2;
constexpr int pitch2Row = 9;

// Owns one processor and, after makeLibrary, a PresetLibrary over it and the scratch folders.
// Tests write their files before makeLibrary and call refresh after writing more.
class PresetLibraryTest : public ScratchFolder
{
protected:
    // The current program's slot, by reference into processor.programs.
    const ProgramSlot& program() { return processor.programs[(size_t) processor.getCurrentProgram()]; }
    // The path stored for the active channel. It may be relative, as with the fresh
    // "Specials\\Better Organ.tvxp", or a full path after a load or a save-as.
    juce::String channelPath() { return program().presetPath[(size_t) program().activeChannel]; }
    // Reads the value stored in the program, not the parameter object.
    float dryLevel() const { return processor.getProgramValue (dryLevelRow); }
    // Sets the value through the parameter, as a host edit would; values are normalised to 0–1.
    void setDryLevel (float value) { processor.getParameterObject (dryLevelRow)->setValueNotifyingHost (value); }

    // Position of a file in the library's list; tests treat a negative result as absent.
    int indexOf (const juce::String& relativePath) const
    {
        return library->getList().indexOf (presetFolder().getChildFile (relativePath));
    }

    // Replaces any earlier library with one built on the current folder contents.
    void makeLibrary() { library = std::make_unique<PresetLibrary> (processor, folders()); }

    VexilorPolyvoxeterAudioProcessor processor;
    std::unique_ptr<PresetLibrary> library;
};

// Balanced nesting of "a" elements: depth 3 gives "<a><a><a></a></a></a>".
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

// Uses program 3 and its channel 1 to show the load touches only that slot. The flags are cleared
// first so the test sees the load set them.
TEST_F (PresetLibraryTest, LoadAppliesToTheCurrentProgramsActiveChannelAndRecordsThePath)
{
    writePresetFile ("Soft.tvxp", presetText (0.3f, 31));
    makeLibrary();
    processor.setCurrentProgram (3);
    processor.programs[3].activeChannel = 1;
    processor.parameterTouched = false;
    processor.valuesChanged = false;

    EXPECT_EQ (library->loadPresetAt (indexOf ("Soft.tvxp")), Load::loaded);
    EXPECT_NEAR (dryLevel(), 0.3f, 1.0e-5f);
    // The test expects the preset's 31 to arrive as 31/48 on the normalised scale.
    EXPECT_NEAR (processor.getProgramValue (pitch2Row), 31.0f / 48.0f, 1.0e-4f);
    EXPECT_EQ (processor.programs[3].presetPath[1], presetFolder().getChildFile ("Soft.tvxp").getFullPathName());
    EXPECT_EQ (processor.programs[3].presetPath[0], VexilorPolyvoxeterAudioProcessor::defaultPresetPath);
    // The dry levels of the two channels differ, so channel 0 kept its own values.
    EXPECT_NE (processor.programs[3].values[0][dryLevelRow], processor.programs[3].values[1][dryLevelRow]);
    EXPECT_TRUE (processor.parameterTouched);
    EXPECT_TRUE (processor.valuesChanged);
    // The program name becomes the file name without its extension.
    EXPECT_EQ (processor.getProgramName (3), "Soft");
}

// The comparison with the file uses a tolerance of 0.00001: 0.301 is off by 0.001 and counts as
// modified, while 0.300004 is off by 0.000004 and does not. Setting pitch 2 back to 12/48 clears
// the mark, which is the value presetText writes by default.
TEST_F (PresetLibraryTest, ModifiedMarkFollowsTheValuesWithinTheStoredPrecision)
{
    writePresetFile ("Soft.tvxp", presetText (0.3f));
    makeLibrary();
    ASSERT_EQ (library->loadPresetAt (0), Load::loaded);
    EXPECT_FALSE (library->isModified());
    EXPECT_EQ (library->currentDisplayText(), "Soft");

    setDryLevel (0.301f);
    EXPECT_TRUE (library->isModified());
    EXPECT_EQ (library->currentDisplayText(), "Soft*");

    setDryLevel (0.300004f); // back within 0.00001 of the file's 0.30000
    EXPECT_FALSE (library->isModified());
    EXPECT_EQ (library->currentDisplayText(), "Soft");

    processor.getParameterObject (pitch2Row)->setValueNotifyingHost (13.0f / 48.0f);
    EXPECT_TRUE (library->isModified());

    // The file changed on disk: the check reads it again.
    processor.getParameterObject (pitch2Row)->setValueNotifyingHost (12.0f / 48.0f);
    EXPECT_FALSE (library->isModified());
    writePresetFile ("Soft.tvxp", presetText (0.7f));
    // Moving the modification time five seconds ahead makes the rewrite show in the file's time as
    // well as its contents; the channel still holds 0.3 against the file's new 0.7.
    presetFolder().getChildFile ("Soft.tvxp").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    EXPECT_TRUE (library->isModified());
}

TEST_F (PresetLibraryTest, UnlistedPresetIsNeverModifiedAndShowsNoName)
{
    writePresetFile ("Harmonies/Fifths.tvxp", presetText (0.3f));
    makeLibrary();
    // The fresh program's "Specials\Better Organ.tvxp" is not there, nor is "Init".
    EXPECT_EQ (library->currentIndex(), -1);
    EXPECT_FALSE (library->isModified());
    EXPECT_EQ (library->currentDisplayText(), "");

    // With "Init" at the top it stands in, and the fresh values differ from it.
    writePresetFile ("Init.tvxp", presetText (0.0f));
    // Without refresh, the library would not list the newly written Init.
    library->refresh();
    EXPECT_EQ (library->currentIndex(), indexOf ("Init.tvxp"));
    EXPECT_EQ (library->currentDisplayText(), "Init*");
}

// A, B and C sit at indices 0, 1 and 2. stepTarget returns -1 when a step would leave the list.
// navigationButtons takes the index to judge, not the current one.
TEST_F (PresetLibraryTest, SteppingAndNavigationButtonsAtBothEnds)
{
    for (auto* name : { "A", "B", "C" })
        writePresetFile (juce::String (name) + ".tvxp", presetText (0.3f));
    makeLibrary();

    ASSERT_EQ (library->loadPresetAt (0), Load::loaded);
    EXPECT_EQ (library->stepTarget (-1), -1);
    EXPECT_EQ (library->stepTarget (+1), 1);
    const auto first = library->navigationButtons (0);
    EXPECT_FALSE (first.previousEnabled);
    EXPECT_TRUE (first.nextEnabled);

    ASSERT_EQ (library->loadPresetAt (library->stepTarget (+1)), Load::loaded);
    ASSERT_EQ (library->loadPresetAt (library->stepTarget (+1)), Load::loaded);
    EXPECT_EQ (library->currentIndex(), 2);
    EXPECT_EQ (library->stepTarget (+1), -1);
    const auto last = library->navigationButtons (2);
    EXPECT_TRUE (last.previousEnabled);
    EXPECT_FALSE (last.nextEnabled);

    const auto middle = library->navigationButtons (1);
    EXPECT_TRUE (middle.previousEnabled && middle.nextEnabled);

    // Nothing selected: next goes to the first preset, previous nowhere.
    const auto none = library->navigationButtons (-1);
    EXPECT_FALSE (none.previousEnabled);
    EXPECT_TRUE (none.nextEnabled);
}

// With an empty list, next is disabled even with nothing selected, and loading index 0 reports
// noSuchPreset. With one preset, neither step has anywhere to go.
TEST_F (PresetLibraryTest, SinglePresetOrNoneDisablesBothButtons)
{
    makeLibrary();
    EXPECT_FALSE (library->navigationButtons (-1).nextEnabled);
    EXPECT_EQ (library->loadPresetAt (0), Load::noSuchPreset);

    writePresetFile ("Only.tvxp", presetText (0.3f));
    library->refresh();
    const auto only = library->navigationButtons (0);
    EXPECT_FALSE (only.previousEnabled);
    EXPECT_FALSE (only.nextEnabled);
}

TEST_F (PresetLibraryTest, NewerPresetVersionIsAppliedAndAsksForTheWarning)
{
    // The preset claims version 2.0. The load still applies its values and reports newerVersion,
    // so the caller can warn.
    auto text = presetText (0.3f).replace ("presetVersion=\"1.0\"", "presetVersion=\"2.0\"");
    writePresetFile ("Future.tvxp", text);
    makeLibrary();

    EXPECT_EQ (library->loadPresetAt (0), Load::newerVersion);
    EXPECT_NEAR (dryLevel(), 0.3f, 1.0e-5f);
    // The warning title is the file name with its extension.
    EXPECT_EQ (PresetLibrary::newerVersionTitle (library->getList().files()[0]), "Future.tvxp");
    EXPECT_TRUE (PresetLibrary::newerVersionMessage().startsWith ("was made using a newer version of Vexilor Polyvoxeter\n"));
}

TEST_F (PresetLibraryTest, BrokenFilesChangeNoValueAndNothingHangs)
{
    const auto otherProduct = presetText (0.3f).replace ("com.tavrik.VexilorPolyvoxeter", "com.example.Other");
    const auto noProperties = juce::String ("<tavrikPatch version=\"1.0\"><DeviceName>Vexilor Polyvoxeter</DeviceName></tavrikPatch>");
    // 80000 copies of a 16-character comment, about 1.28 million characters of padding inside
    // Properties.
    juce::String huge = presetText (0.3f).replace ("</Properties>", juce::String::repeatedString ("<!-- padding -->", 80000) + "</Properties>");
    // Two nested entities, each "y" expanding to eight "x"s.
    const auto entityBomb = juce::String ("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;\">]>")
                            + "<tavrikPatch>&y;</tavrikPatch>";

    struct Case
    {
        const char* name;
        juce::String text;
    };
    const Case cases[] = {
        { "Empty", "" },
        { "Not XML", "just some words, no markup" },
        { "Truncated", presetText (0.3f).dropLastCharacters (40) },
        { "Other Product", otherProduct },
        { "Other Root", "<somethingElse><Properties/></somethingElse>" },
        { "No Properties", noProperties },
        { "Deep Nesting", nested (100000) },
        { "Huge", huge },
        { "Entity Bomb", entityBomb },
        { "Binary", juce::String::fromUTF8 ("\x01\x02\xff\xfe garbage") },
    };
    for (const auto& c : cases)
        writePresetFile (juce::String (c.name) + ".tvxp", c.text);
    makeLibrary();
    // Every case file is listed, including empty and broken ones, so each can be selected below.
    ASSERT_EQ (library->getList().size(), (int) std::size (cases));

    // Captured once; no failed load may move the dry level.
    const float before = dryLevel();
    for (const auto& c : cases)
    {
        const int index = indexOf (juce::String (c.name) + ".tvxp");
        EXPECT_EQ (library->loadPresetAt (index), Load::notLoaded) << c.name;
        EXPECT_EQ (dryLevel(), before) << c.name;
        // The channel moves to the file all the same, so stepping carries on past it.
        EXPECT_EQ (library->currentIndex(), index) << c.name;
        // A channel that points at a file which failed to load is never marked modified.
        EXPECT_FALSE (library->isModified()) << c.name;
    }
}

TEST_F (PresetLibraryTest, AByteThatIsNotUtf8CostsOnlyThatCharacter)
{
    // A stray byte (0xff) in a comment: the file still loads its values.
    const auto text = presetText (0.3f).replace ("</Properties>", "<!-- XY --></Properties>");
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto marker = text.indexOf ("XY");
    ASSERT_GT (marker, 0);
    // Overwrites the byte at marker's offset, which is the X of "XY" as long as the text before it
    // is single-byte.
    static_cast<char*> (bytes.getData())[marker] = (char) 0xff;
    // Creates the file (and its folder) to get its File, then writes the raw bytes directly so the
    // 0xff is not re-encoded.
    const auto file = writePresetFile ("Stray Byte.tvxp", {});
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    makeLibrary();

    EXPECT_EQ (library->loadPresetAt (indexOf ("Stray Byte.tvxp")), Load::loaded);
    EXPECT_NEAR (dryLevel(), 0.3f, 1.0e-5f);
}

// Gone is removed after the scan, Pipe is a FIFO, and Dangling is a symbolic link to the missing
// "Nowhere". Each one, and index 99 past the end of the list, must report noSuchPreset and leave
// the values as they were.
TEST_F (PresetLibraryTest, FilesThatCannotBeReadLoadNothing)
{
    writePresetFile ("Gone.tvxp", presetText (0.3f));
    writePresetFile ("Locked.tvxp", presetText (0.3f));
    ASSERT_TRUE (presetFolder().createDirectory().wasOk());
    const auto pipe = presetFolder().getChildFile ("Pipe.tvxp");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (presetFolder().getChildFile ("Nowhere").createSymbolicLink (presetFolder().getChildFile ("Dangling.tvxp"), true));
    makeLibrary();

    presetFolder().getChildFile ("Gone.tvxp").deleteFile(); // removed after the scan
    const float before = dryLevel();
    for (auto* name : { "Gone.tvxp", "Pipe.tvxp", "Dangling.tvxp" })
        if (const int index = indexOf (name); index >= 0)
            EXPECT_EQ (library->loadPresetAt (index), Load::noSuchPreset) << name;
    EXPECT_EQ (library->loadPresetAt (99), Load::noSuchPreset);
    EXPECT_EQ (dryLevel(), before);

    // Unreadable (root reads everything, so this case needs an ordinary user).
    const auto locked = presetFolder().getChildFile ("Locked.tvxp");
    ASSERT_TRUE (locked.setReadOnly (true));
    // Both calls are made so the file has no permissions at all; 0600 is restored at the end of
    // the test.
    chmod (locked.getFullPathName().toRawUTF8(), 0);
    if (geteuid() != 0)
    {
        EXPECT_EQ (library->loadPresetAt (indexOf ("Locked.tvxp")), Load::notLoaded);
        EXPECT_EQ (dryLevel(), before);
    }
    chmod (locked.getFullPathName().toRawUTF8(), 0600);
}

// Saving under the fresh program's relative path resolves it below the preset folder, treating the
// backslash as a folder separator. After the save, the file is listed and current, the mark is
// clear, and a second save would overwrite.
TEST_F (PresetLibraryTest, SaveUnderTheFreshRelativePathWritesBelowThePresetFolder)
{
    makeLibrary();
    setDryLevel (0.25f);
    processor.parameterTouched = false;

    // The target does not exist yet, so no overwrite question arises.
    EXPECT_FALSE (library->wouldOverwrite (channelPath()));
    ASSERT_TRUE (library->savePreset (channelPath()));

    const auto file = presetFolder().getChildFile ("Specials/Better Organ.tvxp");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (channelPath(), "Specials\\Better Organ.tvxp"); // stays relative
    // The flag was cleared before the save, so setting it is the save's doing.
    EXPECT_TRUE (processor.parameterTouched);
    EXPECT_EQ (library->currentIndex(), indexOf ("Specials/Better Organ.tvxp"));
    EXPECT_FALSE (library->isModified());
    EXPECT_TRUE (library->wouldOverwrite (channelPath()));
    // The file starts with an XML declaration naming UTF-8.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // The file holds the channel: a fresh processor loading it matches.
    VexilorPolyvoxeterAudioProcessor other;
    const auto document = readXmlFile (file);
    other.loadPatchXml (document.get(), true);
    EXPECT_NEAR (other.getProgramValue (dryLevelRow), 0.25f, 1.0e-5f);
}

TEST_F (PresetLibraryTest, SaveAsIntoANewSubFolderAddsTheExtensionAndShowsAtOnce)
{
    makeLibrary();
    // A full path naming a folder that does not exist yet and a name with no extension.
    const auto chosen = presetFolder().getChildFile ("My Folder/My Sound").getFullPathName(); // typed without extension

    ASSERT_TRUE (library->savePreset (chosen));
    const auto file = presetFolder().getChildFile ("My Folder/My Sound.tvxp");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (channelPath(), file.getFullPathName());
    // The new subfolder appears in the menu without a refresh.
    ASSERT_EQ (library->getList().menu().subMenus.size(), 1u);
    EXPECT_EQ (library->getList().menu().subMenus[0].name, "My Folder");
    EXPECT_EQ (library->currentDisplayText(), "My Sound");

    // A name with dots keeps them.
    ASSERT_TRUE (library->savePreset (presetFolder().getChildFile ("Mix v1.2").getFullPathName()));
    EXPECT_TRUE (presetFolder().getChildFile ("Mix v1.2.tvxp").existsAsFile());
}

// Each failed save returns false and leaves the channel's path as it was.
TEST_F (PresetLibraryTest, FailedSaveChangesNothingAndReportsIt)
{
    makeLibrary();
    const auto pathBefore = channelPath();

    // The "Presets" folder is a file: nothing can be created below it.
    ASSERT_TRUE (folders().presetsRoot().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folders().presetsRoot().replaceWithText ("in the way"));
    EXPECT_FALSE (library->savePreset (channelPath()));
    EXPECT_EQ (channelPath(), pathBefore);
    EXPECT_EQ (folders().presetsRoot().loadFileAsString(), "in the way");

    // Paths that name nothing we may write.
    folders().presetsRoot().deleteFile();
    ASSERT_TRUE (presetFolder().getChildFile ("Folder.tvxp").createDirectory().wasOk());
    // Covers an empty path, a relative path that climbs above the preset folder, and a name
    // already taken by a directory.
    for (auto* path : { "", "..\\..\\escape.tvxp", "Folder.tvxp" })
    {
        EXPECT_FALSE (library->savePreset (path)) << path;
        EXPECT_EQ (channelPath(), pathBefore) << path;
    }
    // The climbing path must not produce a file in makerFolder.
    EXPECT_FALSE (folders().makerFolder().getChildFile ("escape.tvxp").exists());

    // A read-only preset folder (root writes anyway, so this needs an ordinary user).
    if (geteuid() != 0)
    {
        ASSERT_TRUE (presetFolder().setReadOnly (true));
        EXPECT_FALSE (library->savePreset ("New.tvxp"));
        EXPECT_EQ (channelPath(), pathBefore);
        // Restores write access so the scratch folder is writable again.
        presetFolder().setReadOnly (false);
    }
}

TEST_F (PresetLibraryTest, SaveOnlyEverWritesPresetFiles)
{
    makeLibrary();
    // A full path from a damaged session naming some other file: the preset
    // goes beside it with the preset extension, the file itself is untouched.
    const auto precious = root.getChildFile ("notes.txt");
    ASSERT_TRUE (precious.replaceWithText ("keep me"));
    // A target without the preset extension gets it appended, so "notes.txt" becomes
    // "notes.txt.tvxp". wouldOverwrite judges that target, which does not exist yet.
    EXPECT_EQ (library->saveTarget (precious.getFullPathName()), root.getChildFile ("notes.txt.tvxp"));
    EXPECT_FALSE (library->wouldOverwrite (precious.getFullPathName()));
    ASSERT_TRUE (library->savePreset (precious.getFullPathName()));
    EXPECT_EQ (precious.loadFileAsString(), "keep me");

    // A full path into folders this machine lacks (another machine's session) makes none.
    const auto foreign = root.getChildFile ("home/ann/Documents/Tavrik/Presets/VexilorPolyvoxeter/Fifths.tvxp");
    // The save fails when the target's parent folders are missing, and none are created.
    EXPECT_FALSE (library->savePreset (foreign.getFullPathName()));
    EXPECT_FALSE (root.getChildFile ("home").exists());
}

TEST_F (PresetLibraryTest, MessageTexts)
{
    // Checks the exact texts of the overwrite prompt.
    EXPECT_EQ (PresetLibrary::overwriteTitle ("Fifths"), "Fifths already exists.");
    EXPECT_EQ (PresetLibrary::overwriteMessage(), "Do you want to replace it?");
}
