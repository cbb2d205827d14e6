/*
 * Builds the strip across the top of the plugin editor and wires its parts to the processor and
 * the preset library. Panel::Top owns the logo, the hamburger menu, the preset list, the A/B page
 * and the settings button, and routes the A/B buttons to selectChannel. That method writes the
 * chosen channel's values of the current program to the host parameters. List::Preset fills a
 * combo box from the library's folder tree, loads the preset for a chosen or stepped-to item, and
 * keeps a "*" on the current item while the library reports changes. Menu::Preset runs the popup
 * menu for saving, opening folders, the manual and the web page, and resizing, and after a save it
 * refreshes the list it was given. Page and Top both read processor.programs at the index
 * currentProgram.
 */
#include "TopBar.h"

#include "AboutDialog.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "TopBarLayout.h"

namespace Tavrik
{
//==============================================================================
juce::Colour Page::LookAndFeel::textColour (bool mouseOver, bool on)
{
    // The mouse-over case is tested first, so a button that is on shows grey under the mouse
    // rather than white; off and not hovered gives the grey darkened by half.
    const juce::Colour grey (Palette::grey);
    if (mouseOver)
        return grey;
    return on ? juce::Colours::white : grey.darker (0.5f);
}

// The two unnamed flags go unused: the colour comes from the button's own mouse-over and toggle
// state.
void Page::LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (textColour (button.isMouseOver(), button.getToggleState()));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

// Both channel buttons get this Page's lookAndFeel, so the destructor has to detach it from them
// again.
Page::Page (VexilorPolyvoxeterAudioProcessor& p) : processor (p)
{
    copyButton = std::make_unique<Button::Copy>();
    copyButton->setTooltip ("Copy the channel playing to the other one");
    copyButton->setBufferedToImage (true);
    addAndMakeVisible (*copyButton);

    // Sharing radioGroup makes turning one button on turn the other off, and clickingTogglesState
    // lets a click switch a button on.
    auto makeChannelButton = [this] (const char* text) {
        auto button = std::make_unique<juce::TextButton> (text);
        button->setRadioGroupId (radioGroup);
        button->setClickingTogglesState (true);
        button->setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (*button);
        return button;
    };
    buttonA = makeChannelButton ("A");
    buttonB = makeChannelButton ("B");
    buttonA->setTooltip ("Channel A");
    buttonB->setTooltip ("Channel B");

    copyButton->onClick = [this] { copyActiveChannel(); };

    // Any activeChannel other than 0 selects B. No onClick is set on A or B yet, because Top
    // assigns them after this constructor returns. So this sets the toggle and the radio group
    // without calling selectChannel.
    const auto& program = processor.programs[(size_t) processor.currentProgram.load()];
    (program.activeChannel == 0 ? buttonA : buttonB)->setToggleState (true, juce::sendNotification);
}

Page::~Page()
{
    // lookAndFeel is a member of this Page, so the buttons drop their pointer to it here, as JUCE
    // expects before a look and feel is destroyed.
    buttonA->setLookAndFeel (nullptr);
    buttonB->setLookAndFeel (nullptr);
}

void Page::copyActiveChannel()
{
    // From the channel that is playing, whichever button shows: a host's
    // program change can leave the buttons behind for a moment. The name goes
    // with the values, so that it always describes the sound.
    const VexilorPolyvoxeterAudioProcessor::ScopedStateChange change (processor);
    auto& program = processor.programs[(size_t) processor.currentProgram.load()];
    // Any value other than 1 counts as 0, so from is 0 or 1 and 1 - from is the other channel. For
    // example, activeChannel 1 copies values[1] into values[0].
    const int from = program.activeChannel.load() == 1 ? 1 : 0;
    auto& source = program.values[(size_t) from];
    auto& target = program.values[(size_t) (1 - from)];
    // Each row is read from its atomic on its own and stored in the target, one value at a time,
    // while the ScopedStateChange above is held.
    for (size_t row = 0; row < source.size(); ++row)
        target[row] = source[row].load();
    // The preset path is copied together with the values.
    program.presetPath[(size_t) (1 - from)] = program.presetPath[(size_t) from];
}

void Page::resized()
{
    // Only the height feeds the layout of the three buttons.
    const auto layout = Vexilor::Layout::pageLayout (getHeight());
    buttonA->setBounds (layout.a);
    copyButton->setBounds (layout.copy);
    buttonB->setBounds (layout.b);
}

//==============================================================================
namespace List
{
    void Preset::ComboBox::mouseDown (const juce::MouseEvent& event)
    {
        // Rescanning before the base class opens the popup lets the menu show files added or
        // removed since the last scan. noteOpened comes after it so that it records the selection
        // as refreshPresetList restored it.
        owner.refreshPresetList();
        noteOpened();
        juce::ComboBox::mouseDown (event);
    }

    // Called from each item's action. Suppose the list opened on id 3: choosing 3 again passes the
    // test and reloads it; choosing 5 fails, because onChange already loaded 5.
    void Preset::presetChosen (int itemId)
    {
        // A different item changed the selection and was loaded by onChange.
        if (itemId == comboBox->getIdWhenOpened() && itemId == comboBox->getSelectedId())
        {
            const auto index = comboBox->getSelectedItemIndex();
            loadPresetAt (index);
            updateNavigationButtons (index);
        }
    }

    Preset::Preset (Vexilor::PresetLibrary& lib, Vexilor::Desktop& desk) : library (lib), desktop (desk)
    {
        comboBox = std::make_unique<ComboBox> (*this);
        comboBox->setJustificationType (juce::Justification::centred);
        comboBox->setBufferedToImage (true);
        addAndMakeVisible (*comboBox);

        previousButton = std::make_unique<Button::Prev>();
        previousButton->setTooltip ("Previous preset");
        // The arrows move one item back or forward through stepPreset.
        previousButton->onClick = [this] { stepPreset (-1); };
        addAndMakeVisible (*previousButton);

        nextButton = std::make_unique<Button::Next>();
        nextButton->setTooltip ("Next preset");
        nextButton->onClick = [this] { stepPreset (+1); };
        addAndMakeVisible (*nextButton);

        // Runs for a user's choice of a different item and for stepPreset's synchronous selection.
        // It loads that index and updates the arrows.
        comboBox->onChange = [this] {
            const auto index = comboBox->getSelectedItemIndex();
            loadPresetAt (index);
            updateNavigationButtons (index);
        };

        refreshPresetList();
    }

    namespace
    {
        // Recursive: at each level the sub-menus are added before the files, so folders come
        // first. node.items holds indices into the flat list.files(), and each item's id comes
        // from itemIdForIndex.
        void fillMenu (juce::PopupMenu& menu, const Vexilor::PresetList::Menu& node, const Vexilor::PresetList& list,
                       Preset& owner)
        {
            for (const auto& sub : node.subMenus)
            {
                juce::PopupMenu subMenu;
                fillMenu (subMenu, sub, list, owner);
                menu.addSubMenu (sub.name, subMenu, true);
            }
            for (const auto index : node.items)
            {
                juce::PopupMenu::Item item (Vexilor::PresetList::displayName (list.files()[index]));
                item.itemID = Vexilor::PresetList::itemIdForIndex (index);
                // Runs after the combo box has taken the choice.
                item.action = [safeOwner = juce::Component::SafePointer<Preset> (&owner), id = item.itemID] {
                    if (safeOwner != nullptr)
                        safeOwner->presetChosen (id);
                };
                menu.addItem (std::move (item));
            }
        }
    } // namespace

    void Preset::refreshPresetList()
    {
        library.refresh();
        // Clearing without notification loads nothing. markedItemId is reset because the rebuilt
        // items carry plain names.
        comboBox->clear (juce::dontSendNotification);
        markedItemId = 0;
        fillMenu (*comboBox->getRootMenu(), library.getList().menu(), library.getList(), *this);

        // Selecting without notification means a rescan never reloads the preset.
        comboBox->setSelectedItemIndex (library.currentIndex(), juce::dontSendNotification);
        updateNavigationButtons (comboBox->getSelectedItemIndex());
        updateModifiedMark();
    }

    void Preset::loadPresetAt (int index)
    {
        const auto& files = library.getList().files();
        // The file is looked up only for the warning title; an index outside the list gives an
        // empty File.
        const auto file = juce::isPositiveAndBelow (index, files.size()) ? files[index] : juce::File();
        // The warning appears only when the library reports a preset from a newer version and a
        // showWarning handler is set.
        if (library.loadPresetAt (index) == Vexilor::PresetLibrary::LoadResult::newerVersion && desktop.showWarning)
            desktop.showWarning (Vexilor::PresetLibrary::newerVersionTitle (file), Vexilor::PresetLibrary::newerVersionMessage());
        updateModifiedMark();
    }

    // Shows the name for a path without loading anything. For a path the library cannot find, the
    // selection is cleared to id 0. The arrows are still updated with whatever index came back.
    void Preset::showPresetName (const juce::String& path)
    {
        const auto index = library.findPresetIndex (path);
        const auto& files = library.getList().files();
        const auto name = juce::isPositiveAndBelow (index, files.size()) ? Vexilor::PresetList::displayName (files[index]) : juce::String();
        if (name.isEmpty())
            comboBox->setSelectedId (0, juce::dontSendNotification);
        else
            comboBox->setText (name, juce::dontSendNotification);
        updateNavigationButtons (index);
    }

    void Preset::updateNavigationButtons (int index)
    {
        const auto enabled = library.navigationButtons (index);
        previousButton->setEnabled (enabled.previousEnabled);
        nextButton->setEnabled (enabled.nextEnabled);
    }

    void Preset::updateModifiedMark()
    {
        const auto index = library.currentIndex();
        const auto& files = library.getList().files();
        // Nothing is marked when there is no valid current index or its entry is not a regular
        // file.
        if (! juce::isPositiveAndBelow (index, files.size()) || ! Vexilor::isRegularFile (files[index]))
            return;

        // Further down, markedItemId - 1 is used as a file index, so the code relies on an item id
        // being its file index plus one.
        const auto itemId = Vexilor::PresetList::itemIdForIndex (index);
        const auto name = Vexilor::PresetList::displayName (files[index]);
        const auto shown = library.isModified() ? name + "*" : name;

        // Only one item carries the mark: the one that was current before loses it.
        if (markedItemId != 0 && markedItemId != itemId && juce::isPositiveAndBelow (markedItemId - 1, files.size()))
            comboBox->changeItemText (markedItemId, Vexilor::PresetList::displayName (files[markedItemId - 1]));
        // An unmodified preset leaves nothing marked, so the next call has no "*" to strip.
        markedItemId = shown == name ? 0 : itemId;

        if (comboBox->getItemText (index) != shown)
            comboBox->changeItemText (itemId, shown);
        if (comboBox->getText() != shown)
            comboBox->setText (shown, juce::dontSendNotification);
    }

    void Preset::stepPreset (int delta)
    {
        // A negative target means there is no item to step to, and nothing changes.
        const auto target = library.stepTarget (delta);
        if (target < 0)
            return;
        // sendNotificationSync runs onChange at once, so the step loads the preset and updates the
        // arrows before this returns.
        comboBox->setSelectedItemIndex (target, juce::sendNotificationSync);
    }

    void Preset::resized()
    {
        const auto layout = Vexilor::Layout::presetListLayout (getLocalBounds());
        comboBox->setBounds (layout.comboBox);
        previousButton->setBounds (layout.previous);
        nextButton->setBounds (layout.next);
    }
} // namespace List

//==============================================================================
namespace Vexilor::Menu
{
    juce::String Preset::itemText (int id)
    {
        // An unknown id gives an empty string.
        switch (id)
        {
            case savePresetId:       return "Save Preset";
            case savePresetAsId:     return "Save Preset As...";
            case goToPresetFolderId: return "Go to Preset Folder...";
            case resizeSmallId:      return "Resize to Small";
            case resizeMediumId:     return "Resize to Medium";
            case resizeLargeId:      return "Resize to Large";
            case resizeXLargeId:     return "Resize to X-Large";
            case setDefaultSizeId:   return "Set current as default";
            case userManualId:       return "User Manual";
            case visitTavrikId:      return "Visit Tavrik";
            case sizeSubMenuId:      return "User Interface Size";
            default:                 return {};
        }
    }

    Preset::Preset (VexilorPolyvoxeterAudioProcessorEditor& ed, PresetLibrary& lib, List::Preset& presetList,
                    Desktop& desk, int width, int height)
        : editor (ed), library (lib), list (presetList), desktop (desk), baseWidth (width), baseHeight (height)
    {
        hamburger = std::make_unique<Button::Hamburger>();
        hamburger->setTooltip ("Presets, size and help");
        hamburger->onClick = [this] { showMenu(); };
        addAndMakeVisible (*hamburger);
    }

    Preset::~Preset()
    {
        // An open menu draws with this component's look and feel.
        juce::PopupMenu::dismissAllActiveMenus();
    }

    juce::PopupMenu Preset::buildMenu() const
    {
        juce::PopupMenu menu;
        // Every item added through this helper is enabled and unticked.
        auto add = [] (juce::PopupMenu& m, int id) { m.addItem (id, itemText (id), true, false); };
        add (menu, savePresetId);
        add (menu, savePresetAsId);
        menu.addSeparator();
        add (menu, goToPresetFolderId);
        menu.addSeparator();
        add (menu, userManualId);
        menu.addSeparator();
        add (menu, visitTavrikId);
        menu.addSeparator();

        // The size the window has now carries the tick.
        juce::PopupMenu sizes;
        // Only the width is compared. If the editor width matches none of the four sizes, no size
        // is ticked.
        for (const auto id : { resizeSmallId, resizeMediumId, resizeLargeId, resizeXLargeId })
            sizes.addItem (id, itemText (id), true,
                           editor.getWidth() == Layout::resizedDimension (baseWidth, sizeFactor (id)));
        sizes.addSeparator();
        add (sizes, setDefaultSizeId);
        menu.addSubMenu (itemText (sizeSubMenuId), sizes, true);
        menu.addSeparator();
        return menu;
    }

    void Preset::showMenu (juce::Component* parent)
    {
        auto menu = buildMenu();
        menu.setLookAndFeel (&lookAndFeel);
        // The menu is async. The SafePointer drops a result that arrives after this component is
        // gone. A dismissed menu returns 0, which handleMenuResult ignores.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (hamburger.get()).withParentComponent (parent),
                            [safeThis = juce::Component::SafePointer<Preset> (this)] (int id) {
                                if (safeThis != nullptr)
                                    safeThis->handleMenuResult (id);
                            });
    }

    // Medium, and any id not listed, gives 1.0, the base size. For example, X-Large with a base
    // width of 650 asks Layout::resizedDimension for 650 at factor 2.0.
    double Preset::sizeFactor (int sizeId)
    {
        switch (sizeId)
        {
            case resizeSmallId:  return 0.7071;
            case resizeLargeId:  return 1.4142;
            case resizeXLargeId: return 2.0;
            default:             return 1.0;
        }
    }

    // Each size item scales the base width and height by the same factor.
    void Preset::handleMenuResult (int id)
    {
        auto resize = [this] (int sizeId) {
            const auto factor = sizeFactor (sizeId);
            editor.setSize (Layout::resizedDimension (baseWidth, factor), Layout::resizedDimension (baseHeight, factor));
        };

        switch (id)
        {
            case savePresetId:       confirmAndSavePreset(); break;
            case savePresetAsId:     savePresetAs(); break;
            case goToPresetFolderId: openOrExplain (library.getFolders().presetFolder(), "the preset folder"); break;
            case resizeSmallId:
            case resizeMediumId:
            case resizeLargeId:
            case resizeXLargeId:     resize (id); break;
            case setDefaultSizeId:   editor.storeCurrentSizeAsDefault(); break;
            case userManualId:
            {
                // The manual is looked for in the manuals folder. When it is not a regular file, a
                // warning is shown instead of opening anything.
                const auto manual = library.getFolders().manualsFolder().getChildFile (manualFileName);
                if (isRegularFile (manual))
                {
                    openOrExplain (manual, "the User Manual");
                }
                else if (desktop.showWarning)
                {
                    desktop.showWarning ("Vexilor Polyvoxeter", "User Manual not found");
                }
                break;
            }
            case visitTavrikId:
                // With no openUrl handler nothing happens. The warning appears only when openUrl
                // reports failure and showWarning is set.
                if (desktop.openUrl && ! desktop.openUrl (juce::URL (Links::homePage)) && desktop.showWarning)
                    desktop.showWarning ("Vexilor Polyvoxeter", couldNotOpenMessage ("the web page", Links::homePage));
                break;
            default:                 break;
        }
    }

    // There are three paths. With no valid save target, the user is asked for a file. When nothing
    // would be overwritten, or no askYesNo exists, it saves directly. Otherwise it asks first, and
    // on "yes" it reads currentPresetPath again at answer time rather than reusing this path.
    void Preset::confirmAndSavePreset()
    {
        const auto path = library.currentPresetPath();
        // A path that names nothing we may write (damaged session): let the user pick a place.
        if (library.saveTarget (path) == juce::File())
        {
            savePresetAs();
            return;
        }
        if (! library.wouldOverwrite (path) || ! desktop.askYesNo)
        {
            savePreset (path);
            return;
        }

        desktop.askYesNo (PresetLibrary::overwriteTitle (PresetList::displayName (library.saveTarget (path))),
                          PresetLibrary::overwriteMessage(), this,
                          [safeThis = juce::Component::SafePointer<Preset> (this)] (bool yes) {
                              if (safeThis != nullptr && yes)
                                  safeThis->savePreset (safeThis->library.currentPresetPath());
                          });
    }

    // The folder is created so the chooser can start in it. A returned file with an empty name, as
    // from a cancelled chooser, saves nothing.
    void Preset::savePresetAs()
    {
        const auto folder = library.getFolders().presetFolder();
        if (! folder.isDirectory())
            folder.createDirectory();
        if (! desktop.chooseFileToSave)
            return;

        desktop.chooseFileToSave ("Save", folder, juce::String ("*.") + PresetFolders::presetExtension,
                                  [safeThis = juce::Component::SafePointer<Preset> (this)] (const juce::File& file) {
                                      if (safeThis != nullptr && file.getFileName().isNotEmpty())
                                          safeThis->savePreset (file.getFullPathName());
                                  });
    }

    void Preset::openOrExplain (const juce::File& target, const juce::String& what)
    {
        // Without a viewer or file manager nothing opens: say where it is, so
        // that the user can open it by hand.
        if (desktop.openFile && ! desktop.openFile (target) && desktop.showWarning)
            desktop.showWarning ("Vexilor Polyvoxeter", couldNotOpenMessage (what, target.getFullPathName()));
    }

    // For example, what "the preset folder" gives "Could not open the preset folder. You will find
    // it here:" followed by the path on its own line.
    juce::String Preset::couldNotOpenMessage (const juce::String& what, const juce::String& where)
    {
        return "Could not open " + what + ". You will find it here:\n" + where;
    }

    void Preset::savePreset (const juce::String& path)
    {
        // On failure the message names the resolved target, or the raw path when saveTarget gives
        // an empty File.
        if (! library.savePreset (path))
        {
            const auto target = library.saveTarget (path);
            if (desktop.showWarning)
                desktop.showWarning ("Vexilor Polyvoxeter",
                                     "Could not save the preset as:\n" + (target == juce::File() ? path : target.getFullPathName()));
            return;
        }
        // The rescan comes first so that a newly written file has an item before showPresetName
        // looks for it. The mark is set last, from the library's modified state.
        list.refreshPresetList();
        list.showPresetName (library.currentPresetPath());
        list.updateModifiedMark();
    }

    void Preset::resized()
    {
        // The hamburger button fills the whole component.
        hamburger->setBounds (getLocalBounds());
    }
} // namespace Vexilor::Menu

//==============================================================================
namespace Vexilor::Panel
{
    Top::Top (VexilorPolyvoxeterAudioProcessor& p, VexilorPolyvoxeterAudioProcessorEditor& ed, Options opts,
              PresetFolders folders, Desktop desk)
        : processor (p), editor (ed), options (opts), desktop (std::move (desk)), library (p, std::move (folders))
    {
        setComponentID ("TOP");
        // The default opens the About dialog; a replacement assigned later is used instead.
        openAbout = [] (VexilorPolyvoxeterAudioProcessorEditor& e, bool showLibraryCredit) {
            About::DialogWindow::show (e, showLibraryCredit);
        };

        logo = std::make_unique<Button::Logo>();
        logo->setTooltip ("About Vexilor Polyvoxeter");
        logo->onClick = [this] { if (openAbout) openAbout (editor, options.showLibraryCredit); };
        addAndMakeVisible (*logo);

        // The list is made before the menu because the menu keeps a reference to it.
        list = std::make_unique<List::Preset> (library, desktop);
        menu = std::make_unique<Menu::Preset> (editor, library, *list, desktop, options.baseWidth, options.baseHeight);
        addAndMakeVisible (*menu);
        addAndMakeVisible (*list);

        page = std::make_unique<Page> (processor);
        // The radio group turns the other button off with a click message of
        // its own: only the button that is on acts.
        page->getButtonA().onClick = [this] { if (page->getButtonA().getToggleState()) selectChannel (0, true); };
        page->getButtonB().onClick = [this] { if (page->getButtonB().getToggleState()) selectChannel (1, true); };
        addAndMakeVisible (*page);

        gear = std::make_unique<Button::Gear>();
        gear->setTooltip ("Settings");
        // When hidden, the gear is still a child, so getSettingsButton stays valid and resized
        // still places it.
        if (options.showSettingsButton)
            addAndMakeVisible (*gear);
        else
            addChildComponent (*gear);

        // One touch area is made per narrow control, in this fixed order, which the touchBounds
        // array in resized must match.
        for (juce::Component* narrow : std::initializer_list<juce::Component*> {
                 &menu->getHamburgerButton(), &list->getPreviousButton(), &list->getNextButton(),
                 &page->getButtonA(), &page->getCopyButton(), &page->getButtonB() })
            addAndMakeVisible (*touchAreas.emplace_back (std::make_unique<TouchArea> (*narrow)));
    }

    // Members are destroyed in reverse order of declaration, so menu goes before list, and its
    // reference to list is never left pointing at a destroyed list.
    Top::~Top() = default;

    void Top::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black);
    }

    void Top::resized()
    {
        const auto layout = Layout::barLayout (getWidth(), getHeight());
        logo->setBounds (layout.logo);
        menu->setBounds (layout.menu);
        list->setBounds (layout.list);
        page->setBounds (layout.page);
        gear->setBounds (layout.gear);

        const auto touch = Layout::barTouch (layout);
        // Six bounds in the same order as the six touch areas made in the constructor.
        const juce::Rectangle<int> touchBounds[] = { touch.menu, touch.previous, touch.next, touch.a, touch.copy, touch.b };
        for (size_t i = 0; i < touchAreas.size(); ++i)
            touchAreas[i]->setBounds (touchBounds[i]);
    }

    void Top::selectChannel (int channel, bool apply)
    {
        // Any channel other than 0 or 1 is ignored.
        if (channel != 0 && channel != 1)
            return;
        auto& program = processor.programs[(size_t) processor.currentProgram.load()];

        // Without apply, only the shown name and the copy arrow follow the channel.
        if (apply)
        {
            const VexilorPolyvoxeterAudioProcessor::ScopedStateChange change (processor);
            // activeChannel is set before the parameters are pushed. The push loop reads each
            // value through getProgramValue.
            program.activeChannel = channel;
            {
                // The audio thread hears silence rather than a half-switched channel.
                VexilorPolyvoxeterAudioProcessor::ScopedSuspension suspension (processor);
                // Every row up to numParameters goes to the host through setValueNotifyingHost. A
                // row with no parameter object is skipped.
                for (int row = 0; row < numParameters; ++row)
                    if (auto* parameter = processor.getParameterObject (row))
                        parameter->setValueNotifyingHost (processor.getProgramValue (row));
                processor.refreshModule();
            }
            // These flags and the host display update come after the suspension has ended.
            processor.valuesChanged = true;
            processor.parameterTouched = true;
            processor.updateHostDisplay();
        }

        showPresetName (program.presetPath[(size_t) channel]);
        // Channel B makes the arrow point to A, matching copyActiveChannel, which copies from the
        // channel that is on.
        setCopyArrow (channel != 0);
    }

    void Top::setCopyArrow (bool pointsToA)
    {
        // No notification, so the copy button's onClick does not run.
        page->getCopyButton().setToggleState (pointsToA, juce::dontSendNotification);
    }
} // namespace Vexilor::Panel
} // namespace Tavrik
