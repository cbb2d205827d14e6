// The top bar, the settings panel and the About window: layout arithmetic,
// the menu, presets, the A/B page, the panel's controls and the About
// animations. Message boxes, the save dialog and the system's opener are
// replaced by recorders, so nothing waits for a click.
#include "AboutDialog.h"
#include "EditorTestSupport.h"
#include "TopBarLayout.h"
#include "ValueEntry.h"
#include "ValueText.h"

namespace
{
using namespace Tavrik::Vexilor;
using Rect = juce::Rectangle<int>;
using Menu = Tavrik::Vexilor::Menu::Preset;

//==============================================================================
// Layout

TEST (TopBarLayout, BarListAndPageAtSeveralWidths)
{
    // Each case gives the bar's width and where the list, the page and the gear must land. The
    // page is 127 wide and ends at the right edge, so it starts at width − 127 (650 → 523). The
    // list runs from 130 to 4 pixels past the page's start, so 523 + 4 − 130 = 397. At 200 that
    // sum is 73 + 4 − 130 = −53, which is held at 0.
    struct Case
    {
        int width;
        Rect list, page, gear;
    };
    // The gear's x is width − 30 in every case, so it lies over the last 30 pixels of the page.
    const Case cases[] = {
        { 650, { 130, 0, 397, 30 }, { 523, 0, 127, 30 }, { 620, 0, 30, 30 } },
        { 500, { 130, 0, 247, 30 }, { 373, 0, 127, 30 }, { 470, 0, 30, 30 } },
        { 300, { 130, 0, 47, 30 }, { 173, 0, 127, 30 }, { 270, 0, 30, 30 } },
        { 200, { 130, 0, 0, 30 }, { 73, 0, 127, 30 }, { 170, 0, 30, 30 } }, // no room: the list collapses
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // The bar height is 30 throughout, which is why every rectangle here is 30 high apart from
        // the menu button.
        const auto bar = Layout::barLayout (c.width, 30);
        // The logo square and the menu button sit at the same place at every width, so only the
        // list, page and gear depend on the width.
        EXPECT_EQ (bar.logo, Rect (0, 0, 30, 30));
        EXPECT_EQ (bar.menu, Rect (104, 4, 22, 22));
        EXPECT_EQ (bar.list, c.list);
        EXPECT_EQ (bar.page, c.page);
        EXPECT_EQ (bar.gear, c.gear);
    }

    // The combo box keeps the list's full width and is 24 high, centred in 30 at y = 3. The two
    // arrows are 12 wide each and sit inside the combo box, ending at 521, which is 6 pixels
    // before its right edge at 527.
    const auto list = Layout::presetListLayout ({ 130, 0, 397, 30 });
    EXPECT_EQ (list.comboBox, Rect (130, 3, 397, 24));
    EXPECT_EQ (list.previous, Rect (497, 3, 12, 24));
    EXPECT_EQ (list.next, Rect (509, 3, 12, 24));
    // A list 4 high cannot hold a 24-high box. The height comes out as 0 rather than negative, and
    // both arrows are dropped.
    const auto narrow = Layout::presetListLayout ({ 0, 0, 20, 4 });
    EXPECT_EQ (narrow.comboBox, Rect (0, 3, 20, 0));
    EXPECT_TRUE (narrow.previous.isEmpty() && narrow.next.isEmpty());

    // The page puts square A, the 12-wide copy button and square B side by side, so 30 + 12 + 30 =
    // 72 wide at height 30.
    const auto page = Layout::pageLayout (30);
    EXPECT_EQ (page.a, Rect (0, 0, 30, 30));
    EXPECT_EQ (page.copy, Rect (30, 0, 12, 30));
    EXPECT_EQ (page.b, Rect (42, 0, 30, 30));
}

TEST (TopBarLayout, SizeMenuEntriesFromTheBaseSize)
{
    // Each entry is the base side times the factor, rounded: 650 × 0.7071 = 459.6 gives 460, and
    // 650 × 1.4142 = 919.2 gives 919. These are the sides the size menu produces below.
    EXPECT_EQ (Layout::resizedDimension (650, 0.7071), 460);
    EXPECT_EQ (Layout::resizedDimension (650, 1.0), 650);
    EXPECT_EQ (Layout::resizedDimension (650, 1.4142), 919);
    EXPECT_EQ (Layout::resizedDimension (650, 2.0), 1300);
    EXPECT_EQ (Layout::resizedDimension (5, 0.5), 2); // 2.5: ties go to even
}

TEST (AboutLayout, AreasAtScalesOneAndTwo)
{
    // Each case pairs a scale with the window size expected from aboutSize and the seven
    // rectangles expected from aboutAreas, in the order aboutAreas returns them.
    struct Case
    {
        float scale;
        juce::Point<int> size;
        std::array<Rect, Layout::numAboutAreas> areas;
    };
    // The scale-2 rectangles are not exactly twice the scale-1 ones (49 becomes 99, 230 becomes
    // 459). The expectations therefore follow from the scaled metrics, not from doubling the
    // finished rectangles.
    const Case cases[] = {
        { 1.0f, { 460, 350 },
          { Rect (49, 34, 131, 131), Rect (206, 24, 230, 24), Rect (206, 64, 230, 41), Rect (24, 302, 412, 24),
            Rect (24, 249, 412, 48), Rect (24, 175, 412, 16), Rect (24, 201, 412, 38) } },
        { 2.0f, { 920, 700 },
          { Rect (99, 68, 262, 262), Rect (413, 48, 459, 48), Rect (413, 128, 459, 82), Rect (48, 604, 824, 48),
            Rect (48, 498, 824, 96), Rect (48, 350, 824, 32), Rect (48, 402, 824, 76) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        // The window is 460 × 350 at scale 1 and twice that at scale 2.
        EXPECT_EQ (Layout::aboutSize (c.scale), c.size);
        // The areas are computed inside a rectangle at the origin, so they are relative to the
        // window.
        const auto areas = Layout::aboutAreas ({ 0, 0, c.size.x, c.size.y }, Layout::AboutMetrics().scaled (c.scale));
        for (int i = 0; i < Layout::numAboutAreas; ++i)
            EXPECT_EQ (areas[(size_t) i], c.areas[(size_t) i]) << "area " << i;
    }

    // A window too small for its margins lays out empty areas, never negative ones.
    for (const auto& area : Layout::aboutAreas ({ 0, 0, 30, 20 }, Layout::AboutMetrics()))
        EXPECT_TRUE (area.getWidth() >= 0 && area.getHeight() >= 0);
}

TEST (AboutAnimation, LogoPlaysForwardHoldsAndReturnsWithoutFrameZero)
{
    // A 37-frame strip. Over two full cycles of 35 ticks up, 216 held and 35 down (572 ticks), the
    // visible frame moves between 1 and 36.
    Layout::StripSequence strip (37);
    std::vector<int> frames { strip.frame() };
    for (int tick = 0; tick < 2 * (35 + 216 + 35); ++tick)
    {
        strip.tick();
        frames.push_back (strip.frame());
    }
    // Frame 0 is shown neither at the start nor on any return, even though the strip has it.
    EXPECT_EQ (*std::min_element (frames.begin(), frames.end()), 1);
    EXPECT_EQ (*std::max_element (frames.begin(), frames.end()), 36);
    EXPECT_EQ (frames[0], 1);
    EXPECT_EQ (frames[35], 36);            // 1 to 36 in 35 ticks: 1.5 s at 24 Hz
    // Indices 35 to 250 all show 36, which is 216 samples at the top frame.
    EXPECT_EQ (frames[35 + 215], 36);      // held 9 s
    EXPECT_EQ (frames[35 + 216], 35);      // then back
    EXPECT_EQ (frames[35 + 216 + 34], 1);
    // Index 286 = 35 + 216 + 35 shows 2, so the bounce at frame 1 does not repeat 1.
    EXPECT_EQ (frames[35 + 216 + 35], 2);  // and forward again
    // The frame moves by at most one per tick, so the forward, hold and return phases join without
    // jumps.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_LE (std::abs (frames[i] - frames[i - 1]), 1);

    // With only one frame the forward/return rule has no range to move in, so a tick leaves it at
    // 0.
    Layout::StripSequence single (1);
    single.tick();
    EXPECT_EQ (single.frame(), 0); // a one-frame image has nothing else to show
}

TEST (AboutAnimation, CreditsScrollUpAndComeBackFromBelow)
{
    // The 224 total matches 14 credit lines at 16 pixels each at scale 1, and the 38 passed to
    // tick matches the height of the scale-1 credits area.
    Layout::ScrollPosition scroll;
    scroll.setTotalHeight (224);
    // The offset starts at 0 and falls by one per tick, so after 224 ticks it equals minus the
    // total height.
    for (int tick = 0; tick < 224; ++tick)
        scroll.tick (38);
    EXPECT_EQ (scroll.offset(), -224); // the last line has just left the top
    // One step past −224 the offset wraps to the height passed in (38), so the text re-enters from
    // the bottom edge and then climbs one pixel per tick.
    scroll.tick (38);
    EXPECT_EQ (scroll.offset(), 38);   // in again at the bottom edge
    scroll.tick (38);
    EXPECT_EQ (scroll.offset(), 37);
}

//==============================================================================
// The bar inside a real editor, with recorded desktop calls.

class TopBar : public EditorFixture
{
protected:
    // The recorders fill these arrays in place of real message boxes, dialogs and openers. The
    // three flags let a test decide in advance how each of them answers.
    struct Recorded
    {
        // Warnings are stored as "title: message" and questions as "title message". That is the
        // form the expected strings below are written in.
        juce::StringArray warnings, questions;
        juce::Array<juce::File> openedFiles;
        juce::StringArray openedUrls;
        bool answerYes = true;              // how the question is answered
        juce::File chosenFile;              // what the save dialog returns
        bool opens = true;                  // whether the system's opener and browser succeed
    };

    // The preset folder is made up front, so writing presets, listing them and Save As all find it
    // in place.
    TopBar()
    {
        presetFolder().createDirectory();
    }

    juce::File presetFolder() const { return documents.getChildFile ("Tavrik/Presets/VexilorPolyvoxeter"); }

    /** Writes the current channel, with dryLevel set to value, as a preset file. */
    juce::File writePreset (const juce::String& relativePath, float dryLevel)
    {
        // Parameter 2 is set only while the patch is written and then put back. The file therefore
        // carries the given dryLevel, and the live program keeps its own value, which is why a
        // fresh editor shows the first preset as changed.
        const auto saved = parameter (2).getValue();
        parameter (2).setValueNotifyingHost (dryLevel);
        const auto file = presetFolder().getChildFile (relativePath);
        // The parent folder is created first, so paths with a sub-folder such as "Specials/Better
        // Organ.tvxp" can be written.
        file.getParentDirectory().createDirectory();
        processor.createPatchXml (true).writeTo (file);
        parameter (2).setValueNotifyingHost (saved);
        return file;
    }

    // The recorders are installed before the test does anything, so no menu action can reach a
    // real desktop call.
    std::unique_ptr<Editor> openRecordedEditor()
    {
        auto editor = openEditor();
        record (*editor->getTopBar());
        return editor;
    }

    // Replaces the bar's desktop function members with lambdas. The yes/no question and the save
    // dialog call their callbacks at once, so each action has finished when handleMenuResult
    // returns.
    void record (Panel::Top& bar)
    {
        auto& desktop = bar.getDesktop();
        desktop.showWarning = [this] (const juce::String& title, const juce::String& message) { recorded.warnings.add (title + ": " + message); };
        desktop.askYesNo = [this] (const juce::String& title, const juce::String& message, juce::Component*, std::function<void (bool)> onResult) {
            recorded.questions.add (title + " " + message);
            onResult (recorded.answerYes);
        };
        // An empty chosenFile is handed back as it stands. The Save As test uses that for a
        // cancelled dialog.
        desktop.chooseFileToSave = [this] (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> onResult) {
            onResult (recorded.chosenFile);
        };
        // The file is recorded even when opens is false, so a test can see both the attempt and
        // the warning that follows.
        desktop.openFile = [this] (const juce::File& file) { recorded.openedFiles.add (file); return recorded.opens; };
        // toString (false) leaves out URL parameters, so the string compares directly with the
        // site address.
        desktop.openUrl = [this] (const juce::URL& url) { recorded.openedUrls.add (url.toString (false)); return recorded.opens; };
    }

    Recorded recorded;
};

// Checks that resized puts each child at the rectangles barLayout gives for the default width of
// 650.
TEST_F (TopBar, ChildrenSitWhereTheLayoutPutsThem)
{
    auto editor = openRecordedEditor();
    auto& bar = *editor->getTopBar();
    EXPECT_EQ (bar.getComponentID(), "TOP");
    EXPECT_EQ (bar.getLogoButton().getBounds(), Rect (0, 0, 30, 30));
    EXPECT_EQ (bar.getPresetMenu().getBounds(), Rect (104, 4, 22, 22));
    EXPECT_EQ (bar.getPresetList().getBounds(), Rect (130, 0, 397, 30));
    // The combo box's bounds are relative to the list, so layout's (130, 3) shows here as (0, 3).
    EXPECT_EQ (bar.getPresetList().getComboBox().getBounds(), Rect (0, 3, 397, 24));
    EXPECT_EQ (bar.getPage().getBounds(), Rect (523, 0, 127, 30));
    EXPECT_EQ (bar.getSettingsButton().getBounds(), Rect (620, 0, 30, 30));
    EXPECT_TRUE (bar.getSettingsButton().isVisible());
    // The page is drawn over the list's last pixels.
    EXPECT_GT (bar.getIndexOfChildComponent (&bar.getPage()), bar.getIndexOfChildComponent (&bar.getPresetList()));
}

TEST_F (TopBar, MenuItemsInOrderWithTheSizeSubMenu)
{
    auto editor = openRecordedEditor();
    // buildMenu is called directly, so the menu's structure can be read without showing a popup.
    const auto menu = editor->getTopBar()->getPresetMenu().buildMenu();

    juce::StringArray shown;
    // The menu is flattened into text. A separator becomes "-", the sub-menu becomes its title
    // followed by its items in brackets, and any other item becomes "id text".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            shown.add ("-");
        else if (item.subMenu != nullptr)
        {
            juce::StringArray sub;
            for (juce::PopupMenu::MenuItemIterator subIt (*item.subMenu); subIt.next();)
                sub.add (subIt.getItem().isSeparator ? "-" : juce::String (subIt.getItem().itemID) + " " + subIt.getItem().text);
            shown.add (item.text + " [" + sub.joinIntoString (", ") + "]");
        }
        else
        {
            // Every top-level item must be enabled and unticked. Ticks belong only to the size
            // sub-menu.
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
            shown.add (juce::String (item.itemID) + " " + item.text);
        }
    }
    // Ids 1 to 3 and 9 to 10 are top-level items, 4 to 8 sit in the size sub-menu, and the menu
    // ends with a separator.
    EXPECT_EQ (shown.joinIntoString (" | "),
               "1 Save Preset | 2 Save Preset As... | - | 3 Go to Preset Folder... | - | 9 User Manual | - | 10 Visit Tavrik | - | "
               "User Interface Size [4 Resize to Small, 5 Resize to Medium, 6 Resize to Large, 7 Resize to X-Large, -, "
               "8 Set current as default] | -");
}

TEST_F (TopBar, TheSizeMenuTicksTheCurrentSize)
{
    auto editor = openRecordedEditor();
    auto& menu = editor->getTopBar()->getPresetMenu();
    // The second iterator argument also walks the sub-menu, so every ticked id anywhere in the
    // menu is collected and joined with commas.
    auto ticked = [&] {
        juce::StringArray ids;
        const auto built = menu.buildMenu();
        for (juce::PopupMenu::MenuItemIterator it (built, true); it.next();)
            if (it.getItem().isTicked)
                ids.add (juce::String (it.getItem().itemID));
        return ids.joinIntoString (",");
    };
    // The default 650 side is the Medium entry, so Medium is ticked on a fresh editor.
    EXPECT_EQ (ticked(), juce::String (Menu::resizeMediumId));
    menu.handleMenuResult (Menu::resizeXLargeId);
    EXPECT_EQ (ticked(), juce::String (Menu::resizeXLargeId));
    // 777 matches none of 460, 650, 919 or 1300, so nothing is ticked.
    editor->setSize (777, 777); // dragged to a size of its own: no item fits
    EXPECT_EQ (ticked(), "");
}

TEST_F (TopBar, MenuActions)
{
    auto editor = openRecordedEditor();
    auto& menu = editor->getTopBar()->getPresetMenu();

    // Each size id maps to the side expected for it: Small 460, Large 919, X-Large 1300, Medium
    // 650.
    const std::pair<int, int> sizes[] = { { Menu::resizeSmallId, 460 }, { Menu::resizeLargeId, 919 },
                                          { Menu::resizeXLargeId, 1300 }, { Menu::resizeMediumId, 650 } };
    for (const auto& [id, size] : sizes)
    {
        menu.handleMenuResult (id);
        EXPECT_EQ (editor->getBounds(), Rect (0, 0, size, size)) << Menu::itemText (id);
    }

    // The size is written at once, not when the window closes.
    menu.handleMenuResult (Menu::resizeLargeId);
    // Large is chosen first, so the width written to the settings file is 919.
    menu.handleMenuResult (Menu::setDefaultSizeId);
    const auto xml = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("PluginProperties")->getIntAttribute ("defaultWidth"), 919);

    // The preset folder goes through openFile, like any other file.
    menu.handleMenuResult (Menu::goToPresetFolderId);
    ASSERT_EQ (recorded.openedFiles.size(), 1);
    EXPECT_EQ (recorded.openedFiles[0], presetFolder());

    menu.handleMenuResult (Menu::visitTavrikId);
    EXPECT_EQ (recorded.openedUrls, juce::StringArray ("https://tavrik.com"));

    // No manual installed here: the warning box.
    menu.handleMenuResult (Menu::userManualId);
    EXPECT_EQ (recorded.warnings, juce::StringArray ("Vexilor Polyvoxeter: User Manual not found"));
    // The count is still 1, so a missing manual opens nothing.
    EXPECT_EQ (recorded.openedFiles.size(), 1);

    // Dismissed, or an id that is no item: nothing.
    menu.handleMenuResult (0);
    menu.handleMenuResult (13);
    // One folder, one URL and one warning from before: the two calls added nothing.
    EXPECT_EQ (recorded.openedFiles.size() + recorded.openedUrls.size() + recorded.warnings.size(), 3);
}

// Places a manual under the shared folder and builds a separate bar that looks up its folders from
// documents and shared.
TEST_F (TopBar, UserManualOpensTheInstalledFile)
{
    auto editor = openEditor();
    const auto shared = documents.getChildFile ("shared");
    const auto manual = shared.getChildFile ("Tavrik/User Manuals/VexilorPolyvoxeter Manual.pdf");
    manual.getParentDirectory().createDirectory();
    // The recorder never reads the file, so a one-line stub is enough for it to exist.
    manual.replaceWithText ("%PDF-1.4");

    // This bar is separate from the editor's own top bar, so its desktop functions get recorders
    // here.
    Panel::Top bar (processor, *editor, {}, PresetFolders (documents, shared));
    record (bar);
    bar.getPresetMenu().handleMenuResult (Menu::userManualId);
    EXPECT_EQ (recorded.openedFiles, juce::Array<juce::File> ({ manual }));
    EXPECT_TRUE (recorded.warnings.isEmpty());
}

TEST_F (TopBar, WhatCannotBeOpenedOrSavedIsNamedInAWarning)
{
    const auto shared = documents.getChildFile ("shared");
    const auto manual = shared.getChildFile ("Tavrik/User Manuals/VexilorPolyvoxeter Manual.pdf");
    manual.getParentDirectory().createDirectory();
    manual.replaceWithText ("%PDF-1.4");
    auto editor = openEditor();
    Panel::Top bar (processor, *editor, {}, PresetFolders (documents, shared));
    record (bar);
    // Every opener now reports failure, so each of the three actions below should end in a
    // warning.
    recorded.opens = false; // no viewer, file manager or browser

    struct Case
    {
        int item;
        juce::String named;
    };
    // Each case pairs a menu item with the path or address its warning must name.
    for (const auto& c : { Case { Menu::goToPresetFolderId, PresetFolders (documents, shared).presetFolder().getFullPathName() },
                           Case { Menu::userManualId, manual.getFullPathName() },
                           Case { Menu::visitTavrikId, "https://tavrik.com" } })
    {
        // The warnings are cleared for each case, so exactly one warning is expected from each
        // item.
        recorded.warnings.clear();
        bar.getPresetMenu().handleMenuResult (c.item);
        ASSERT_EQ (recorded.warnings.size(), 1) << Menu::itemText (c.item);
        EXPECT_TRUE (recorded.warnings[0].contains (c.named)) << recorded.warnings[0];
    }

    // A preset that cannot be written (its folder is a file) is not reported as saved.
    const auto blocked = presetFolder().getChildFile ("Blocked");
    blocked.replaceWithText ("not a folder");
    recorded.warnings.clear();
    recorded.chosenFile = blocked.getChildFile ("Mine.tvxp");
    bar.getPresetMenu().handleMenuResult (Menu::savePresetAsId);
    ASSERT_EQ (recorded.warnings.size(), 1);
    EXPECT_TRUE (recorded.warnings[0].contains ("Could not save")) << recorded.warnings[0];
    // The target does not exist afterwards, so the failed write left nothing behind.
    EXPECT_FALSE (recorded.chosenFile.exists());
}

TEST_F (TopBar, PresetListBrowsesStepsAndMarksChanges)
{
    // Four presets are written, one in a sub-folder. Next moves from Better Organ to Init, then
    // through Pad 2 to Pad 10, so the sub-folder's entry comes first and "Pad 2" precedes "Pad
    // 10".
    writePreset ("Specials/Better Organ.tvxp", 0.4f);
    writePreset ("Init.tvxp", 0.5f);
    writePreset ("Pad 2.tvxp", 0.6f);
    writePreset ("Pad 10.tvxp", 0.7f);

    auto editor = openRecordedEditor();
    auto& list = editor->getTopBar()->getPresetList();
    auto& combo = list.getComboBox();
    EXPECT_EQ (combo.getNumItems(), 4);
    EXPECT_EQ (combo.getText(), "Better Organ*"); // the fresh program's values are not the file's
    // Previous is off at the first entry and Next is off at the last, as the later checks at Pad
    // 10 show.
    EXPECT_FALSE (list.getPreviousButton().isEnabled());
    EXPECT_TRUE (list.getNextButton().isEnabled());

    click (list.getNextButton());
    EXPECT_EQ (combo.getText(), "Init");
    // Loading applies the file's dryLevel to the live parameter.
    EXPECT_NEAR (parameter (2).getValue(), 0.5f, 1.0e-5f);
    click (list.getNextButton());
    click (list.getNextButton());
    EXPECT_EQ (combo.getText(), "Pad 10");
    EXPECT_NEAR (parameter (2).getValue(), 0.7f, 1.0e-5f);
    EXPECT_FALSE (list.getNextButton().isEnabled());
    EXPECT_TRUE (list.getPreviousButton().isEnabled());

    // A change marks the name at the next tick; moving back removes the mark.
    parameter (2).setValueNotifyingHost (0.2f);
    // timerCallback is called directly, so the editor's periodic check runs at once instead of on
    // a timer.
    editor->timerCallback();
    EXPECT_EQ (combo.getText(), "Pad 10*");
    // Setting the value back to the file's 0.7 removes the mark. The mark therefore reflects a
    // comparison with the file, not a flag that stays set once something changed.
    parameter (2).setValueNotifyingHost (0.7f);
    editor->timerCallback();
    EXPECT_EQ (combo.getText(), "Pad 10");

    // A file added on disk shows the next time the list is pressed.
    writePreset ("Added.tvxp", 0.1f);
    // Pressing the list rescans the folder. The popup this opens is dismissed at once, so no menu
    // stays open for later tests.
    combo.mouseDown (mouseEvent (combo));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (combo.getNumItems(), 5);
    // The rescan adds the new file but keeps the selection on the current preset.
    EXPECT_EQ (combo.getText(), "Pad 10");
}

TEST_F (TopBar, ChoosingTheChangedPresetAgainLoadsItAgain)
{
    writePreset ("Init.tvxp", 0.5f);
    writePreset ("Pad.tvxp", 0.7f);
    auto editor = openRecordedEditor();
    auto& list = editor->getTopBar()->getPresetList();
    auto& combo = list.getComboBox();
    // Index 1 is Pad, after Init, and selecting it with a synchronous notification loads it before
    // the next line.
    combo.setSelectedItemIndex (1, juce::sendNotificationSync);
    ASSERT_EQ (combo.getText(), "Pad");
    parameter (2).setValueNotifyingHost (0.2f);
    editor->timerCallback();
    ASSERT_EQ (combo.getText(), "Pad*");

    // The list opens and the same item is chosen: the combo box sees no
    // change, the item's own action runs afterwards.
    combo.noteOpened();
    const auto chosen = combo.getSelectedId();
    // Re-choosing the selected id runs only that item's action, which reloads Pad (0.7) and clears
    // the mark.
    for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu(), true); it.next();)
        if (it.getItem().itemID == chosen && it.getItem().action)
            it.getItem().action();
    editor->timerCallback();
    EXPECT_NEAR (parameter (2).getValue(), 0.7f, 1.0e-5f);
    EXPECT_EQ (combo.getText(), "Pad");

    // Another item: onChange loads it; its action adds nothing.
    parameter (2).setValueNotifyingHost (0.2f);
    combo.noteOpened();
    // Choosing a different item fires onChange, which loads Init. The value is then set to 0.3 by
    // hand before the item's action runs.
    combo.setSelectedItemIndex (0, juce::sendNotificationSync);
    parameter (2).setValueNotifyingHost (0.3f);
    for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu(), true); it.next();)
        if (it.getItem().itemID == combo.getSelectedId() && it.getItem().action)
            it.getItem().action();
    // The value is still 0.3, so the action did not load Init a second time.
    EXPECT_NEAR (parameter (2).getValue(), 0.3f, 1.0e-5f);
}

TEST_F (TopBar, NewerPresetLoadsAndWarns)
{
    writePreset ("Specials/Better Organ.tvxp", 0.4f);
    const auto newer = writePreset ("Future.tvxp", 0.3f);
    // The file's presetVersion attribute is rewritten so that it claims a later format.
    newer.replaceWithText (newer.loadFileAsString().replace ("presetVersion=\"1.0\"", "presetVersion=\"2.0\""));

    auto editor = openRecordedEditor();
    auto& list = editor->getTopBar()->getPresetList();
    // Index 1 is Future, since the Specials entry sorts first.
    list.getComboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    // The newer file's values are still applied. The warning comes in addition to loading, not
    // instead of it.
    EXPECT_NEAR (parameter (2).getValue(), 0.3f, 1.0e-5f);
    ASSERT_EQ (recorded.warnings.size(), 1);
    EXPECT_TRUE (recorded.warnings[0].startsWith ("Future.tvxp: was made using a newer version of Vexilor Polyvoxeter"));
}

TEST_F (TopBar, SaveAsksBeforeReplacingAndSaveAsWritesTheChosenFile)
{
    const auto organ = writePreset ("Specials/Better Organ.tvxp", 0.4f);
    auto editor = openRecordedEditor();
    auto& menu = editor->getTopBar()->getPresetMenu();
    auto& combo = editor->getTopBar()->getPresetList().getComboBox();
    parameter (2).setValueNotifyingHost (0.25f);

    // The first save is answered No, which must leave the file as it was.
    recorded.answerYes = false;
    menu.handleMenuResult (Menu::savePresetId);
    EXPECT_EQ (recorded.questions, juce::StringArray ("Better Organ already exists. Do you want to replace it?"));
    // Program 0 is selected again, yet parameter 2 keeps 0.25, and the file still differs from the
    // live values, so nothing was written.
    processor.setCurrentProgram (0);
    EXPECT_NEAR (parameter (2).getValue(), 0.25f, 1.0e-5f);
    EXPECT_TRUE (processor.isDifferentFromPatch (juce::XmlDocument::parse (organ).get()));

    recorded.answerYes = true;
    menu.handleMenuResult (Menu::savePresetId);
    // After Yes, the file holds the live values.
    EXPECT_FALSE (processor.isDifferentFromPatch (juce::XmlDocument::parse (organ).get()));

    // Save as: into a new sub-folder, which shows as a sub-menu at once.
    recorded.chosenFile = presetFolder().getChildFile ("Mine/Bright.tvxp");
    recorded.chosenFile.getParentDirectory().createDirectory();
    parameter (2).setValueNotifyingHost (0.9f);
    menu.handleMenuResult (Menu::savePresetAsId);
    EXPECT_TRUE (recorded.chosenFile.existsAsFile());
    EXPECT_EQ (combo.getNumItems(), 2);
    EXPECT_EQ (combo.getText(), "Bright");
    // Save As also records the new file as channel A's preset path for program 0.
    EXPECT_EQ (processor.programs[0].presetPath[0], recorded.chosenFile.getFullPathName());

    // Cancelled: nothing written, nothing changed.
    recorded.chosenFile = juce::File();
    menu.handleMenuResult (Menu::savePresetAsId);
    EXPECT_EQ (processor.programs[0].presetPath[0], presetFolder().getChildFile ("Mine/Bright.tvxp").getFullPathName());
}

//==============================================================================
// A/B

TEST_F (TopBar, SwitchingChannelsAppliesTheOtherOneAndTellsTheHostOfEveryParameter)
{
    auto editor = openRecordedEditor();
    auto& bar = *editor->getTopBar();
    auto& page = bar.getPage();
    EXPECT_TRUE (page.getButtonA().getToggleState());
    EXPECT_FALSE (page.getCopyButton().getToggleState());

    // Channel B's stored value for row 2 and its preset name are set directly, so the switch has
    // something distinct to apply.
    processor.programs[0].values[1][2] = 0.125f;
    processor.programs[0].presetPath[1] = "Elsewhere.tvxp";
    // host.changes counts parameter notifications sent to the host. It is reset so that only the
    // switch is measured.
    host.changes = 0;
    click (page.getButtonB());
    EXPECT_EQ (processor.programs[0].activeChannel.load(), 1);
    // Applying the other channel reports every parameter once, numParameters in total, not only
    // the one that changed.
    EXPECT_EQ (host.changes.load(), numParameters);
    EXPECT_FLOAT_EQ (parameter (2).getValue(), 0.125f);
    EXPECT_TRUE (page.getButtonB().getToggleState());
    EXPECT_FALSE (page.getButtonA().getToggleState());
    // The copy button's toggle state shows the direction: on while B is active, off while A is.
    EXPECT_TRUE (page.getCopyButton().getToggleState()); // the arrow points to A
    EXPECT_TRUE (processor.valuesChanged && processor.parameterTouched);

    // Clicking the active channel again applies it again.
    parameter (2).setValueNotifyingHost (0.5f);
    // Parameter 2 is moved live and B's stored value is overwritten, so the next click shows which
    // one is applied.
    processor.programs[0].values[1][2] = 0.375f;
    host.changes = 0;
    click (page.getButtonB());
    EXPECT_TRUE (page.getButtonB().getToggleState());
    EXPECT_EQ (host.changes.load(), numParameters);
    // The stored 0.375 wins over the live 0.5.
    EXPECT_FLOAT_EQ (parameter (2).getValue(), 0.375f);

    click (page.getButtonA());
    EXPECT_EQ (processor.programs[0].activeChannel.load(), 0);
    EXPECT_FALSE (page.getCopyButton().getToggleState());
}

TEST_F (TopBar, CopyCarriesTheValuesAndTheirPresetName)
{
    auto editor = openRecordedEditor();
    auto& page = editor->getTopBar()->getPage();
    // Program 0's two value rows and preset paths are read directly to check what the copy writes.
    auto& program = processor.programs[0];
    parameter (2).setValueNotifyingHost (0.2f);
    // Row 29 is the formant switch and row 30 the formant shift, 0.625 being +3 semitones on the
    // knob below.
    parameter (29).setValueNotifyingHost (1.0f);   // formant on
    parameter (30).setValueNotifyingHost (0.625f); // shifted +3 semitones
    program.values[1][2] = 0.9f;
    program.presetPath[0] = "A.tvxp";
    program.presetPath[1] = "B.tvxp";
    host.changes = 0;

    // With A active, the copy takes A's live values into B's row.
    click (page.getCopyButton());
    EXPECT_FLOAT_EQ (program.values[1][2].load(), 0.2f);
    EXPECT_EQ (program.values[1][29].load(), 1.0f);
    EXPECT_EQ (program.values[1][30].load(), 0.625f);
    for (size_t row = 0; row < (size_t) numParameters; ++row)
        EXPECT_EQ (program.values[1][row].load(), program.values[0][row].load());
    EXPECT_EQ (program.presetPath[1], "A.tvxp");
    EXPECT_EQ (program.activeChannel.load(), 0);
    // No notifications are sent, because the active channel's values do not change.
    EXPECT_EQ (host.changes.load(), 0);
    EXPECT_FALSE (page.getCopyButton().getToggleState());

    // From B the copy goes the other way.
    click (page.getButtonB());
    parameter (2).setValueNotifyingHost (0.6f);
    click (page.getCopyButton());
    EXPECT_FLOAT_EQ (program.values[0][2].load(), 0.6f);
}

TEST_F (TopBar, AHostProgramChangeUpdatesTheNameAndArrowButNotTheButtons)
{
    writePreset ("Specials/Better Organ.tvxp", 0.4f);
    writePreset ("Other.tvxp", 0.6f);
    // Program 4 is set up with B active and B's path pointing at Other before the editor opens.
    processor.programs[4].activeChannel = 1;
    processor.programs[4].presetPath[1] = presetFolder().getChildFile ("Other.tvxp").getFullPathName();
    // B's value is passed through the parameter's range both ways, so it is exactly the value
    // loading Other produces and the name shows without a change mark.
    processor.programs[4].values[1][2] = parameter (2).convertTo0to1 (parameter (2).convertFrom0to1 (0.6f));

    auto editor = openRecordedEditor();
    auto& bar = *editor->getTopBar();
    // The program is changed as a host would do it, and the editor's tick then picks up the new
    // state.
    processor.setCurrentProgram (4);
    editor->timerCallback();
    EXPECT_EQ (bar.getPresetList().getComboBox().getText(), "Other");
    EXPECT_TRUE (bar.getPage().getCopyButton().getToggleState());
    // The A button stays on even though program 4 plays B. Only the name and the arrow follow.
    EXPECT_TRUE (bar.getPage().getButtonA().getToggleState());
    EXPECT_FALSE (bar.getPage().getButtonB().getToggleState());

    // B is playing, so the copy goes from B to A, whatever the buttons show.
    processor.programs[4].values[0][2] = 0.1f;
    // With B active in the program, the copy writes B's row and path into A.
    click (bar.getPage().getCopyButton());
    EXPECT_EQ (processor.programs[4].values[0][2].load(), processor.programs[4].values[1][2].load());
    EXPECT_EQ (processor.programs[4].presetPath[0], processor.programs[4].presetPath[1]);
}

TEST_F (TopBar, LogoOpensTheAboutWindowWithTheLibraryCredit)
{
    auto editor = openRecordedEditor();
    auto& bar = *editor->getTopBar();
    int opened = 0;
    bool credit = false;
    // openAbout is replaced, so the click reports its arguments instead of opening a window.
    bar.openAbout = [&] (Editor& e, bool showLibraryCredit) {
        EXPECT_EQ (&e, editor.get());
        credit = showLibraryCredit;
        ++opened;
    };
    // One logo click opens it exactly once and asks for the library credit.
    click (bar.getLogoButton());
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (credit);
}

TEST (PictureButtons, EveryStateParsesAsSvg)
{
    using namespace Tavrik::Button;
    // Each picture set has six state strings. Each must parse as XML, become a Drawable and have
    // non-empty bounds.
    for (const auto& pictures : { Svg::prev(), Svg::next(), Svg::copy(), Svg::hamburger(), Svg::gear(), Svg::logo() })
        for (const auto* svg : { &pictures.normal, &pictures.over, &pictures.down, &pictures.normalOn, &pictures.overOn, &pictures.downOn })
        {
            const auto xml = juce::parseXML (*svg);
            ASSERT_NE (xml, nullptr) << *svg;
            const auto drawable = juce::Drawable::createFromSVG (*xml);
            ASSERT_NE (drawable, nullptr) << *svg;
            EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << *svg;
        }
    // Ids inside the strings are checked, so mixed-up pictures would be caught.
    EXPECT_TRUE (Svg::gear().normal.contains ("id=\"gear_normal\""));
    EXPECT_TRUE (Svg::logo().over.contains ("id=\"tavrik_over\"") && Svg::logo().normal.contains ("tavrik_light"));
    EXPECT_TRUE (Svg::copy().normalOn.contains ("nav-prev-normal"));
}

//==============================================================================
// Settings panel

TEST_F (TopBar, SettingsPanelLayoutTextsAndResets)
{
    // The settings panel is built along with the editor and is checked here without being shown.
    auto editor = openRecordedEditor();
    auto& panel = *editor->getSettingsPanel();
    EXPECT_EQ (panel.getComponentID(), "FXSETTINGS");
    const Rect knobs[] = { { 235, 21, 30, 30 }, { 295, 21, 30, 30 }, { 325, 21, 30, 30 }, { 355, 21, 30, 30 }, { 385, 21, 30, 30 } };
    // The parameter rows the five pan knobs drive, in knob order.
    const int rows[] = { 3, 5, 8, 11, 14 };
    for (int i = 0; i < 5; ++i)
    {
        auto& knob = panel.getPanKnob (i);
        EXPECT_EQ (knob.getBounds(), knobs[i]);
        knob.setValue (0.25, juce::sendNotificationSync);
        // The text shows the left share as (1 − v) × 100 and the right share as v × 100, so 0.25
        // reads L 75 %, R 25 %.
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "L = 75.00%, R = 25.00%");
        EXPECT_NEAR (parameter (rows[i]).getValue(), 0.25f, 1.0e-6f);
        host.changes = 0;
        // A double-click resets the knob to the centre, 0.5, and the change reaches the host.
        doubleClick (knob);
        EXPECT_NEAR (parameter (rows[i]).getValue(), 0.5f, 1.0e-6f);
        EXPECT_GT (host.changes.load(), 0);
    }
    EXPECT_EQ (panel.getPanKnob (0).getTextFromValue (0.0), "L = 100.00%, R = 0.00%");
    // Each toggle sits inside a parent, and the parent's bounds are the ones that are laid out.
    EXPECT_EQ (panel.getAlignButton().getParentComponent()->getBounds(), Rect (5, 1, 110, 30));
    EXPECT_EQ (panel.getEnvelopeLinkButton().getParentComponent()->getBounds(), Rect (535, 1, 110, 30));
    EXPECT_EQ (panel.getAlignButton().getButtonText(), "DRY SIGNAL ALIGN");
    EXPECT_EQ (panel.getEnvelopeLinkButton().getButtonText(), "LR ENVELOPE LINK");

    // The formant pair between the pan knobs and the envelope link.
    EXPECT_EQ (panel.getFormantButton().getParentComponent()->getBounds(), Rect (427, 1, 62, 30));
    EXPECT_EQ (panel.getFormantButton().getButtonText(), "FORMANT");
    auto& shift = panel.getFormantShiftKnob();
    EXPECT_EQ (shift.getBounds(), Rect (495, 21, 30, 30));
    // The shift reads (v − 0.5) × 24 semitones, so 0.625 gives +3.0 st and 0.5 gives 0.0 st.
    shift.setValue (0.625, juce::sendNotificationSync);
    EXPECT_EQ (shift.getTextFromValue (shift.getValue()), "+3.0 st");
    EXPECT_NEAR (parameter (30).getValue(), 0.625f, 1.0e-6f);
    doubleClick (shift);
    EXPECT_NEAR (parameter (30).getValue(), 0.5f, 1.0e-6f);
    EXPECT_EQ (shift.getTextFromValue (shift.getValue()), "0.0 st");
}

TEST_F (TopBar, FormantShiftKnobTakesTypedSemitonesAndNamesItself)
{
    auto editor = openRecordedEditor();
    auto& knob = editor->getSettingsPanel()->getFormantShiftKnob();
    struct Case
    {
        const char* typed;
        double value; // after typing, from 0.5
    };
    // A typed shift of s semitones gives 0.5 + s / 24, so −2.5 becomes 9.5 / 24. Values past ±12
    // are held at 0 or 1.
    const Case cases[] {
        { "+3", 0.625 },
        { "3 st", 0.625 },
        { "+3.0 st", 0.625 }, // the text the bubble shows
        { "-2.5", 9.5 / 24.0 },
        { "+20", 1.0 },       // beyond either end: the nearest end, as on the front panel
        { "-13 st", 0.0 },
        { "abc", 0.5 },       // no number: nothing changes
    };
    for (const auto& c : cases)
    {
        knob.setValue (0.5, juce::sendNotificationSync);
        // ValueEntry::apply parses the typed text and sets the knob, which then sets parameter 30
        // as well.
        Tavrik::Vexilor::ValueEntry::apply (knob, c.typed);
        EXPECT_NEAR (knob.getValue(), c.value, 1.0e-5) << c.typed;
        EXPECT_NEAR (parameter (30).getValue(), (float) c.value, 1.0e-5f) << c.typed;
    }
    knob.setValue (0.625, juce::sendNotificationSync);
    // The separator the tooltips put between the current value and the hint.
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    // The tooltip embeds the knob's current value text.
    EXPECT_EQ (knob.getTooltip(), "Formant shift: +3.0 st" + dash + "drag, or type a value");
    EXPECT_EQ (editor->getSettingsPanel()->getFormantButton().getTooltip(), "Formant: Off" + dash + "click to switch");
}

TEST_F (TopBar, TheShiftKnobIsDimmedWhileTheFormantIsOff)
{
    auto editor = openRecordedEditor();
    auto& panel = *editor->getSettingsPanel();
    // Off dims the knob to half opacity but leaves it enabled, so a shift can be set before the
    // formant is switched on.
    EXPECT_NEAR (panel.getFormantShiftKnob().getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (panel.getFormantShiftKnob().isEnabled()); // still set before switching on

    click (panel.getFormantButton());
    // The opacity follows the parameter at the editor's next tick, not at the click.
    editor->timerCallback();
    EXPECT_EQ (panel.getFormantShiftKnob().getAlpha(), 1.0f);

    parameter (29).setValueNotifyingHost (0.0f); // a preset or the host
    editor->timerCallback();
    EXPECT_NEAR (panel.getFormantShiftKnob().getAlpha(), 0.5f, 0.01f);
}

TEST_F (TopBar, PanKnobsTakeTypedValuesInTheWindowsTextsAndNameThemselves)
{
    auto editor = openRecordedEditor();
    auto& knob = editor->getSettingsPanel()->getPanKnob (1);
    struct Case
    {
        const char* typed;
        double value; // after typing, from 0.25
    };
    // "L30" means 30 % of the way from the centre to the left, so 0.5 − 0.3 × 0.5 = 0.35. "R100"
    // gives 1.0 and "C" gives 0.5.
    const Case cases[] {
        { "L = 60.00%, R = 40.00%", 0.40 }, // the text the bubble shows
        { "L30", 0.35 },
        { "R100", 1.0 },
        { "C", 0.5 },
        { "0.8", 0.8 },   // a bare number: the position
        { "abc", 0.25 },  // no number: nothing changes
        { "R250", 1.0 },  // beyond hard right: the nearest end, as on the front panel
        { "L = 60%, R = 60%", 0.25 }, // shares that do not add up: nothing changes
    };
    for (const auto& c : cases)
    {
        knob.setValue (0.25, juce::sendNotificationSync);
        Tavrik::Vexilor::ValueEntry::apply (knob, c.typed);
        EXPECT_NEAR (knob.getValue(), c.value, 1.0e-3) << c.typed;
        // Knob 1 drives row 5, the second entry in the pan row list above.
        EXPECT_NEAR (parameter (5).getValue(), (float) c.value, 1.0e-3f) << c.typed;
    }
    knob.setValue (0.25, juce::sendNotificationSync);
    // Knob 1's tooltip names it Pitch 1 pan and embeds its current value text.
    EXPECT_EQ (knob.getTooltip(), "Pitch 1 pan: L = 75.00%, R = 25.00%" + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + "drag, or type a value");
}

TEST_F (TopBar, SettingsTogglesFollowTheirParametersWithoutAnEcho)
{
    auto editor = openRecordedEditor();
    auto& panel = *editor->getSettingsPanel();
    struct Case
    {
        juce::TextButton* button;
        int row;
    };
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    // Align drives row 1, envelope link row 21 and formant row 29.
    for (const auto& c : { Case { &panel.getAlignButton(), 1 }, Case { &panel.getEnvelopeLinkButton(), 21 }, Case { &panel.getFormantButton(), 29 } })
    {
        SCOPED_TRACE (c.row);
        parameter (c.row).setValueNotifyingHost (0.0f);
        editor->timerCallback();
        EXPECT_FALSE (c.button->getToggleState());

        click (*c.button);
        EXPECT_EQ (parameter (c.row).getValue(), 1.0f);
        using LAF = Tavrik::Control::Toggle::LookAndFeel;
        // The on state of every toggle is drawn in the same indicator colour.
        EXPECT_EQ (LAF::indicatorColour (c.button->getToggleState()), juce::Colour (237, 86, 43));

        // A preset or the host turns it off: the button follows, and sends nothing back.
        parameter (c.row).setValueNotifyingHost (0.0f);
        // host.changes is reset after the parameter is set, so it counts only what the tick sends
        // back.
        host.changes = 0;
        editor->timerCallback();
        EXPECT_FALSE (c.button->getToggleState());
        EXPECT_EQ (host.changes.load(), 0);
        EXPECT_EQ (LAF::indicatorColour (false), juce::Colour (82, 82, 82));

        // From the keyboard: Tab reaches it (a click takes no focus), Space flips it.
        EXPECT_TRUE (c.button->getWantsKeyboardFocus());
        EXPECT_FALSE (c.button->getMouseClickGrabsKeyboardFocus());
        EXPECT_TRUE (static_cast<juce::Component*> (c.button)->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
        // The value is checked only after pending messages are delivered.
        deliverPendingMessages();
        EXPECT_EQ (parameter (c.row).getValue(), 1.0f);
        EXPECT_TRUE (c.button->getTooltip().endsWith (": On" + dash + "click to switch")) << c.button->getTooltip();
    }
    // For a 110 × 30 button the indicator bar is 108 wide and 2 high at y = 20, inset by one pixel
    // on each side.
    EXPECT_EQ (Tavrik::Control::Toggle::LookAndFeel::indicatorBar ({ 0, 0, 110, 30 }), juce::Rectangle<float> (1, 20, 108, 2));
}

TEST_F (TopBar, TheGearShowsAndHidesThePanel)
{
    auto editor = openRecordedEditor();
    click (editor->getTopBar()->getSettingsButton());
    // The gear flips processor.editorView along with the panel's visibility.
    EXPECT_TRUE (processor.editorView);
    EXPECT_TRUE (editor->getSettingsPanel()->isVisible());
    click (editor->getTopBar()->getSettingsButton());
    EXPECT_FALSE (processor.editorView);
    EXPECT_FALSE (editor->getSettingsPanel()->isVisible());
}

//==============================================================================
// About

TEST_F (TopBar, AboutContentAtScaleTwoAndItsClosingRules)
{
    processor.editorScale = 2.0f;
    // The content is built at scale 2, so its size is aboutSize (2), 920 × 700.
    About::Content content (processor.editorScale, true);
    EXPECT_EQ (content.getBounds(), Rect (0, 0, 920, 700));
    EXPECT_EQ (content.getLogo().getBounds(), Rect (99, 68, 262, 262));
    EXPECT_EQ (content.getCredits().getBounds(), Rect (48, 402, 824, 76));
    // The credits hold 14 lines of 32 pixels at scale 2, which is 448.
    EXPECT_EQ (content.getCredits().getTotalHeight(), 14 * 32);
    EXPECT_EQ (content.getLogo().getCurrentFrame(), 1);
    EXPECT_EQ (About::Texts::creditNames().size(), 14);
    // Asking for the library credit adds one line to the formatted credits: 4 instead of 3.
    EXPECT_EQ (About::Texts::formatCredits (true).size(), 4);
    EXPECT_EQ (About::Texts::formatCredits (false).size(), 3);

    // The logo opens the maker's page and leaves the window open.
    juce::StringArray opened;
    // openUrl is replaced, so the logo's click is recorded instead of reaching the browser.
    content.getLogo().openUrl = [&] (const juce::URL& url) { opened.add (url.toString (false)); };
    // The false argument keeps the content from taking keyboard focus, and the window still
    // becomes modal.
    content.enterModalState (false);
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), &content);
    content.getLogo().mouseDown (mouseEvent (content.getLogo()));
    // A click on the credits neither opens anything nor closes the window.
    content.getCredits().mouseDown (mouseEvent (content.getCredits()));
    EXPECT_EQ (opened, juce::StringArray ("https://tavrik.com"));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), &content);

    // A click on the background closes it.
    content.mouseDown (mouseEvent (content));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
} // namespace

namespace
{
// A fixture with nothing added, so these tests run under their own name.
class SettingsView : public EditorFixture
{
};

TEST_F (SettingsView, TheHostStateCarriesThePanelsVisibility)
{
    // For each case the processor starts in the opposite view, so one gear click reaches the
    // wanted one.
    for (const bool shown : { true, false })
    {
        SCOPED_TRACE (shown);
        processor.editorView = ! shown;
        {
            auto editor = openEditor();
            click (editor->getTopBar()->getSettingsButton());
        }
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        // A new processor restores the saved state, and an editor built on it must show the panel
        // exactly when the saved view says so.
        VexilorPolyvoxeterAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        VexilorPolyvoxeterAudioProcessorEditor editor (restored, folders());
        EXPECT_EQ (editor.getSettingsPanel()->isVisible(), shown);
    }
}
} // namespace
