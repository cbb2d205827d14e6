// The first editor copies the factory presets into the user's preset folder, once.

#include "FactoryPresets.h"
#include "ScratchFolder.h"
#include "SettingsFile.h"

using namespace Tavrik::Vexilor;

namespace
{
class FactoryInstallTest : public ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        writeFactoryFile ("Init.tvxp", "init");
        writeFactoryFile ("Specials/Better Organ.tvxp", "organ");
        writeFactoryFile ("Harmonies/Fifths.tvxp", "fifths");
        writeFactoryFile (".hidden-note", "hidden");
    }

    void writeFactoryFile (const juce::String& relativePath, const juce::String& text, bool fallback = false) const
    {
        const auto file = (fallback ? folders().fallbackFactorySource() : folders().factorySource()).getChildFile (relativePath);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::String userFile (const juce::String& relativePath) const { return presetFolder().getChildFile (relativePath).loadFileAsString(); }

    /** What an editor does when it opens and closes. */
    void openAndCloseEditor() const
    {
        const SettingsFile settingsFile (documents());
        auto settings = settingsFile.read();
        settings.v100Copied = installFactoryPresets (folders(), settings.v100Copied);
        settingsFile.write (settings);
    }
};
} // namespace

TEST_F (FactoryInstallTest, FirstEditorCopiesTheVersionedFolderAndLaterOnesCopyNothing)
{
    openAndCloseEditor();
    EXPECT_EQ (userFile ("Init.tvxp"), "init");
    EXPECT_EQ (userFile ("Specials/Better Organ.tvxp"), "organ");
    EXPECT_EQ (userFile ("Harmonies/Fifths.tvxp"), "fifths");
    EXPECT_EQ (userFile (".hidden-note"), "hidden");
    EXPECT_TRUE (SettingsFile (documents()).read().v100Copied);

    // The user deletes a factory preset; the next editor leaves that alone.
    presetFolder().getChildFile ("Harmonies/Fifths.tvxp").deleteFile();
    openAndCloseEditor();
    EXPECT_FALSE (presetFolder().getChildFile ("Harmonies/Fifths.tvxp").exists());
}

TEST_F (FactoryInstallTest, DeletingTheSettingsFileCopiesAgainButKeepsWhatTheUserSaved)
{
    openAndCloseEditor();
    ASSERT_TRUE (presetFolder().getChildFile ("Specials/Better Organ.tvxp").replaceWithText ("my own organ"));
    presetFolder().getChildFile ("Harmonies/Fifths.tvxp").deleteFile();
    ASSERT_TRUE (SettingsFile (documents()).getFile().deleteFile());

    openAndCloseEditor();
    EXPECT_EQ (userFile ("Harmonies/Fifths.tvxp"), "fifths");             // restored
    EXPECT_EQ (userFile ("Specials/Better Organ.tvxp"), "my own organ");   // not overwritten
    EXPECT_TRUE (SettingsFile (documents()).read().v100Copied);
}

TEST_F (FactoryInstallTest, FallbackSourceFillsAnAbsentPresetFolderAndLeavesTheFlagClear)
{
    folders().factorySource().deleteRecursively();
    writeFactoryFile ("Fallback.tvxp", "fallback", true);

    EXPECT_FALSE (installFactoryPresets (folders(), false));
    EXPECT_EQ (userFile ("Fallback.tvxp"), "fallback");

    // Once the preset folder exists the fallback is not copied again...
    presetFolder().getChildFile ("Fallback.tvxp").deleteFile();
    EXPECT_FALSE (installFactoryPresets (folders(), false));
    EXPECT_FALSE (presetFolder().getChildFile ("Fallback.tvxp").exists());

    // ...while the versioned folder, once installed, is.
    writeFactoryFile ("Init.tvxp", "init");
    EXPECT_TRUE (installFactoryPresets (folders(), false));
    EXPECT_EQ (userFile ("Init.tvxp"), "init");
}

TEST_F (FactoryInstallTest, NothingToCopyOrNowhereToCopyToLeavesTheFlagClear)
{
    // A preset folder that cannot be made: "Presets" is a file.
    ASSERT_TRUE (folders().presetsRoot().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folders().presetsRoot().replaceWithText ("in the way"));
    EXPECT_FALSE (installFactoryPresets (folders(), false));
    EXPECT_EQ (folders().presetsRoot().loadFileAsString(), "in the way");
    folders().presetsRoot().deleteFile();

    // A folder where a factory file should go.
    ASSERT_TRUE (presetFolder().getChildFile ("Init.tvxp").createDirectory().wasOk());
    EXPECT_FALSE (installFactoryPresets (folders(), false));
    EXPECT_EQ (userFile ("Harmonies/Fifths.tvxp"), "fifths"); // the rest still arrives

    // No factory folder at all.
    shared().deleteRecursively();
    EXPECT_FALSE (installFactoryPresets (folders(), false));

    // Already copied: nothing is looked at.
    EXPECT_TRUE (installFactoryPresets (folders(), true));
}
