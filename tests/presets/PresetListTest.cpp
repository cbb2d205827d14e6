// The scan of the preset folder into the list, and finding the current preset in it.

#include "PresetLibrary.h"
#include "PresetList.h"
#include "ScratchFolder.h"

#include <sys/stat.h>

using namespace Tavrik::Vexilor;

namespace
{
// The fixture inherits ScratchFolder, so each test gets its own empty preset folder under a fresh
// temporary root. The helpers scan that folder and turn the result into plain strings that can be
// compared.
class PresetListTest : public ScratchFolder
{
protected:
    /** "folder/name" for every listed file, in item order. */
    juce::StringArray listedNames (const PresetList& list) const
    {
        // Each file's path is made relative to the preset folder and cut at the last dot. For
        // example, "Specials/Better Organ.tvxp" becomes "Specials/Better Organ", so one comparison
        // checks both the order and which folder each file sits in.
        juce::StringArray names;
        for (const auto& file : list.files())
            names.add (file.getRelativePathFrom (presetFolder()).upToLastOccurrenceOf (".", false, false));
        return names;
    }

    // A new list is built and scanned on every call, so a test can change the folder and call this
    // again to see the change.
    PresetList scanned() const
    {
        PresetList list;
        list.scan (presetFolder());
        return list;
    }
};
} // namespace

// The sub-folder's preset is listed first. After it come the top-level presets: "A" before "b"
// because case is ignored, and "Pad 2" before "Pad 10" because numbers inside names compare by
// value rather than character by character.
TEST_F (PresetListTest, SubFoldersFirstThenFilesInNaturalOrderIgnoringCase)
{
    for (auto* name : { "Pad 10", "b", "A", "Pad 2", "Specials/Better Organ" })
        writePresetFile (juce::String (name) + ".tvxp", "x");

    const auto list = scanned();
    EXPECT_EQ (listedNames (list), juce::StringArray ({ "Specials/Better Organ", "A", "b", "Pad 2", "Pad 10" }));

    // Item ids: 1 is Better Organ inside the "Specials" sub-menu, then 2..5 at the top.
    const auto& top = list.menu();
    ASSERT_EQ (top.subMenus.size(), 1u);
    EXPECT_EQ (top.subMenus[0].name, "Specials");
    // Menu items hold zero-based indexes into files(), while item ids are the index plus one. So
    // index 0 is Better Organ, and top-level indexes 1 to 4 are A, b, Pad 2 and Pad 10.
    EXPECT_EQ (top.subMenus[0].items, std::vector<int> ({ 0 }));
    EXPECT_EQ (top.items, std::vector<int> ({ 1, 2, 3, 4 }));
    EXPECT_EQ (PresetList::itemIdForIndex (0), 1);
    EXPECT_EQ (PresetList::displayName (list.files()[4]), "Pad 10");
}

// The scan leaves out ".Hidden.tvxp", everything under ".hidden folder" and "Notes.txt". The
// folder "Empty" still gets a sub-menu even though it holds no preset.
TEST_F (PresetListTest, NestedAndEmptyFoldersHiddenEntriesAndOtherFiles)
{
    writePresetFile ("Guitar/Clean/Shimmer.tvxp", "x");
    writePresetFile ("Guitar/Crunch.tvxp", "x");
    writePresetFile ("Bass/Sub.tvxp", "x");
    writePresetFile ("Top.tvxp", "x");
    writePresetFile (".Hidden.tvxp", "x");
    writePresetFile (".hidden folder/Inside.tvxp", "x");
    writePresetFile ("Notes.txt", "x");
    ASSERT_TRUE (presetFolder().getChildFile ("Empty").createDirectory().wasOk());

    const auto list = scanned();
    EXPECT_EQ (listedNames (list), juce::StringArray ({ "Bass/Sub", "Guitar/Clean/Shimmer", "Guitar/Crunch", "Top" }));

    const auto& top = list.menu();
    // The three sub-menus are Bass, Empty and Guitar in name order, and the hidden folder is not
    // among them. That puts Empty at index 1 and Guitar at 2, and Guitar's own first sub-menu is
    // Clean.
    ASSERT_EQ (top.subMenus.size(), 3u);
    EXPECT_EQ (top.subMenus[1].name, "Empty");
    EXPECT_TRUE (top.subMenus[1].items.empty());
    EXPECT_TRUE (top.subMenus[1].subMenus.empty());
    EXPECT_EQ (top.subMenus[2].subMenus[0].name, "Clean");
}

// Nothing is written before the first scan, so the scratch root has no preset folder yet.
TEST_F (PresetListTest, MissingFolderGivesAnEmptyList)
{
    const auto list = scanned();
    EXPECT_EQ (list.size(), 0);
    EXPECT_TRUE (list.menu().subMenus.empty());

    // A file where the folder should be is no folder either.
    ASSERT_TRUE (presetFolder().getParentDirectory().createDirectory().wasOk());
    // This puts a plain file at the preset folder's path. Its parent is created first, on the line
    // above.
    ASSERT_TRUE (presetFolder().replaceWithText ("not a folder"));
    EXPECT_EQ (scanned().size(), 0);
}

// The names cover accented letters, XML-special characters, a backslash, brackets, leading and
// trailing spaces, and CJK script. Each must be listed, found again from its full path, and shown
// with its name unchanged, spaces included.
TEST_F (PresetListTest, UnusualNamesAreListedAndFound)
{
    const juce::StringArray names { "Ünïcødé Chör", "Quotes \"'&<>", "Back\\slash", "#1 [Hash] (1)", "  Spaces  ", "日本語" };
    for (const auto& name : names)
        writePresetFile (name + ".tvxp", "x");

    VexilorPolyvoxeterAudioProcessor processor;
    PresetLibrary library (processor, folders());
    // The size is checked straight after construction, with no refresh() call, so building the
    // library already scans the folder.
    ASSERT_EQ (library.getList().size(), names.size());
    for (const auto& name : names)
    {
        const int index = library.findPresetIndex (presetFolder().getChildFile (name + ".tvxp").getFullPathName());
        ASSERT_GE (index, 0) << name;
        EXPECT_EQ (PresetList::displayName (library.getList().files()[index]), name);
    }
}

// Loop/Back and Loop/Again are links back to the preset folder itself, so following links blindly
// would never end. A chain of 40 nested "d" folders is added as well. The checks require
// Loop/Inside or something else to be listed, a total within mostEntries, and Deepest left out,
// which shows the scan stops descending before depth 40.
TEST_F (PresetListTest, LinkLoopsAndDeepTreesEndTheScan)
{
    // A link back to the top and a very deep chain: the scan ends, bounded.
    writePresetFile ("Loop/Inside.tvxp", "x");
    ASSERT_TRUE (presetFolder().createSymbolicLink (presetFolder().getChildFile ("Loop/Back"), true));
    ASSERT_TRUE (presetFolder().createSymbolicLink (presetFolder().getChildFile ("Loop/Again"), true));
    auto deep = presetFolder();
    for (int i = 0; i < 40; ++i)
        deep = deep.getChildFile ("d");
    ASSERT_TRUE (deep.createDirectory().wasOk());
    ASSERT_TRUE (deep.getChildFile ("Deepest.tvxp").replaceWithText ("x"));

    const auto list = scanned();
    EXPECT_GE (list.size(), 1);
    EXPECT_LE (list.size(), PresetList::mostEntries);
    EXPECT_LT (list.indexOf (deep.getChildFile ("Deepest.tvxp")), 0);
}

// Only one of the 2000 folders holds a preset, yet every folder becomes a sub-menu. Whatever
// bounds the scan must therefore not drop sibling folders.
TEST_F (PresetListTest, AFolderFullOfSubFoldersIsListedWhole)
{
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE (presetFolder().getChildFile ("Bank " + juce::String (i)).createDirectory().wasOk());
    writePresetFile ("Bank 1999/Last.tvxp", "x");
    writePresetFile ("Top.tvxp", "x");

    const auto list = scanned();
    EXPECT_EQ (list.menu().subMenus.size(), 2000u);
    EXPECT_EQ (list.menu().subMenus[2].name, "Bank 2"); // natural order: 0, 1, 2, ... 10
    EXPECT_EQ (listedNames (list), juce::StringArray ({ "Bank 1999/Last", "Top" }));
}

TEST_F (PresetListTest, FindPresetIndexAcceptsFullAndRelativePathsWithEitherSeparator)
{
    writePresetFile ("Specials/Better Organ.tvxp", "x");
    writePresetFile ("Harmonies/Fifths.tvxp", "x");
    writePresetFile ("Init.tvxp", "x");

    VexilorPolyvoxeterAudioProcessor processor;
    PresetLibrary library (processor, folders());
    // These indexes follow the scan order: sub-folders first with Harmonies before Specials, then
    // Init at the top level.
    const int betterOrgan = 1, fifths = 0, init = 2;
    const auto full = presetFolder().getChildFile ("Specials/Better Organ.tvxp").getFullPathName();

    struct Case
    {
        juce::String path;
        int expected;
    };
    // Paths may use either separator, any case, and a full or relative form. A full path from
    // another machine still maps by the part after the preset folder's tail. Paths that are
    // unlisted, empty, or that climb out of the folder fall back to the index of the top-level
    // Init.
    const Case cases[] = {
        { "Specials\\Better Organ.tvxp", betterOrgan }, // the fresh program's path
        { "Specials/Better Organ.tvxp", betterOrgan },
        { "specials\\BETTER ORGAN.TVXP", betterOrgan }, // compared ignoring case
        { full, betterOrgan },
        { full.toUpperCase(), betterOrgan },
        { "Harmonies\\Fifths.tvxp", fifths },
        { "C:\\Users\\Ann\\Documents\\Tavrik\\Presets\\VexilorPolyvoxeter\\Harmonies\\Fifths.tvxp", fifths },
        { "Missing.tvxp", init }, // not listed: "Init" at the top
        { "", init },
        { "..\\Other\\Fifths.tvxp", init }, // climbs out of the preset folder: names nothing
        { "C:\\Elsewhere\\Fifths.tvxp", init },
        { "/somewhere/else/Fifths.tvxp", init },
    };
    for (const auto& c : cases)
        EXPECT_EQ (library.findPresetIndex (c.path), c.expected) << c.path;

    // Without "Init" at the top (one in a sub-folder does not count), nothing is found.
    presetFolder().getChildFile ("Init.tvxp").moveFileTo (presetFolder().getChildFile ("Harmonies/Init.tvxp"));
    library.refresh();
    EXPECT_EQ (library.findPresetIndex ("Missing.tvxp"), -1);
    EXPECT_EQ (library.findPresetIndex ("Specials\\Better Organ.tvxp"), 2);
}

TEST_F (PresetListTest, RelativePathsResolveUnderThePresetFolder)
{
    const auto f = folders();
    // Backslash-separated relative paths become child paths on this platform. The network path
    // ending in the preset folder's tail is re-rooted under this machine's preset folder.
    EXPECT_EQ (f.resolvePresetPath ("Specials\\Better Organ.tvxp"), presetFolder().getChildFile ("Specials").getChildFile ("Better Organ.tvxp"));
    EXPECT_EQ (f.resolvePresetPath ("A\\B\\C.tvxp"), presetFolder().getChildFile ("A/B/C.tvxp"));
    EXPECT_EQ (f.resolvePresetPath ("\\\\server\\share\\Tavrik\\Presets\\VexilorPolyvoxeter\\X.tvxp"), presetFolder().getChildFile ("X.tvxp"));
    // The second ".." climbs one level above the preset folder, so the result is an empty File.
    // The absolute path on the next line is returned as given.
    EXPECT_EQ (f.resolvePresetPath ("Specials\\..\\..\\x.tvxp"), juce::File());
    EXPECT_EQ (f.resolvePresetPath ("/tmp/a.tvxp"), juce::File ("/tmp/a.tvxp"));

    // The factory presets come from a versioned folder under the shared root, with "All" as the
    // fallback. Settings live under the documents root.
    EXPECT_EQ (f.factorySource(), shared().getChildFile ("Tavrik/Default Presets/VexilorPolyvoxeter/Ver.1.0.0"));
    EXPECT_EQ (f.fallbackFactorySource(), shared().getChildFile ("Tavrik/Default Presets/VexilorPolyvoxeter/All"));
    EXPECT_EQ (f.settingsFolder(), documents().getChildFile ("Tavrik/Settings"));

    // The defaults are JUCE's: /opt on Linux for the factory presets.
    EXPECT_EQ (PresetFolders().factorySource(),
               juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
                   .getChildFile ("Tavrik/Default Presets/VexilorPolyvoxeter/Ver.1.0.0"));
}
