#pragma once

#include "Desktop.h"
#include "LookAndFeel.h"
#include "PictureButtons.h"
#include "PresetLibrary.h"
#include "Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VexilorPolyvoxeterAudioProcessor;
class VexilorPolyvoxeterAudioProcessorEditor;

namespace Tavrik
{
//==============================================================================
/** The A/B channel switch: "A", the copy arrow, "B". */
class Page : public juce::Component
{
public:
    /** Texts only: no background, grey under the mouse, white when on, dark grey when off. */
    class LookAndFeel : public Tavrik::LookAndFeel
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
        static juce::Colour textColour (bool mouseOver, bool on);
    };

    static constexpr int radioGroup = 99999;

    explicit Page (VexilorPolyvoxeterAudioProcessor& processor);
    ~Page() override;

    /** Copies the values (only) of the channel that is on into the other one. */
    void copyActiveChannel();
    void resized() override;

    juce::TextButton& getButtonA() { return *buttonA; }
    juce::TextButton& getButtonB() { return *buttonB; }
    Button::Copy& getCopyButton() { return *copyButton; }

private:
    VexilorPolyvoxeterAudioProcessor& processor;
    LookAndFeel lookAndFeel;
    std::unique_ptr<Button::Copy> copyButton;
    std::unique_ptr<juce::TextButton> buttonA, buttonB;
};

namespace List
{
    /** The preset list: a combo box of the preset folder's tree with previous
        and next arrows, over the preset library. */
    class Preset : public juce::Component
    {
    public:
        /** Rescans the folder each time it is pressed, before its menu opens. */
        class ComboBox : public juce::ComboBox
        {
        public:
            explicit ComboBox (Preset& list) : owner (list) {}
            void mouseDown (const juce::MouseEvent&) override;
            /** The list opens: remembers which item was current. */
            void noteOpened() { idWhenOpened = getSelectedId(); }
            int getIdWhenOpened() const { return idWhenOpened; }

        private:
            Preset& owner;
            int idWhenOpened = 0;
        };

        Preset (Vexilor::PresetLibrary& library, Vexilor::Desktop& desktop);

        void refreshPresetList();
        /** An item of the list was chosen; choosing the current preset again
            loads it again (the combo box reports no change for it). */
        void presetChosen (int itemId);
        void loadPresetAt (int index);
        void showPresetName (const juce::String& path);
        void updateNavigationButtons (int index);
        void updateModifiedMark();
        void stepPreset (int delta);

        void resized() override;

        ComboBox& getComboBox() { return *comboBox; }
        juce::Button& getPreviousButton() { return *previousButton; }
        juce::Button& getNextButton() { return *nextButton; }

    private:
        Vexilor::PresetLibrary& library;
        Vexilor::Desktop& desktop;
        std::unique_ptr<ComboBox> comboBox;
        std::unique_ptr<Button::Prev> previousButton;
        std::unique_ptr<Button::Next> nextButton;
        int markedItemId = 0; // the item whose text carries the "*"
    };
} // namespace List

namespace Vexilor
{
    namespace Menu
    {
        class LookAndFeel : public Tavrik::LookAndFeel
        {
        };

        /** The hamburger menu: saving, the preset folder, the manual, the web
            site and the window sizes. */
        class Preset : public juce::Component
        {
        public:
            enum ItemId
            {
                savePresetId = 1,
                savePresetAsId = 2,
                goToPresetFolderId = 3,
                resizeSmallId = 4,
                resizeMediumId = 5,
                resizeLargeId = 6,
                resizeXLargeId = 7,
                setDefaultSizeId = 8,
                userManualId = 9,
                visitTavrikId = 10,
                sizeSubMenuId = 13
            };

            static juce::String itemText (int id);
            /** The manual's file name in the manuals folder. */
            static constexpr const char* manualFileName = "VexilorPolyvoxeter Manual.pdf";

            Preset (VexilorPolyvoxeterAudioProcessorEditor& editor, PresetLibrary& library, List::Preset& list,
                    Desktop& desktop, int baseWidth, int baseHeight);
            ~Preset() override;

            /** The menu as it is shown. */
            juce::PopupMenu buildMenu() const;
            /** Opens the menu under the button; inside parent when one is given
                (a snapshot draws it as part of the window). */
            void showMenu (juce::Component* parent = nullptr);
            void handleMenuResult (int id);

            /** "Save Preset": asks before replacing the current preset's file. */
            void confirmAndSavePreset();
            void savePresetAs();
            void savePreset (const juce::String& path);
            /** Opens a file or folder; says where it is when nothing could open it. */
            void openOrExplain (const juce::File& target, const juce::String& what);
            static juce::String couldNotOpenMessage (const juce::String& what, const juce::String& where);
            /** The window size a "User Interface Size" item stands for, times the base size. */
            static double sizeFactor (int sizeId);

            void resized() override;
            Button::Hamburger& getHamburgerButton() { return *hamburger; }

        private:
            VexilorPolyvoxeterAudioProcessorEditor& editor;
            PresetLibrary& library;
            List::Preset& list;
            Desktop& desktop;
            LookAndFeel lookAndFeel;
            std::unique_ptr<Button::Hamburger> hamburger;
            int baseWidth, baseHeight;
        };
    } // namespace Menu

    namespace Panel
    {
        /** The strip across the top of the window: logo, menu, preset list,
            A/B page and the settings button. Message thread only. */
        class Top : public juce::Component
        {
        public:
            struct Options
            {
                bool showSettingsButton = true;
                bool showLibraryCredit = true;
                int baseWidth = 650;
                int baseHeight = 650;
            };

            Top (VexilorPolyvoxeterAudioProcessor& processor, VexilorPolyvoxeterAudioProcessorEditor& editor,
                 Options options, PresetFolders folders, Desktop desktop = Desktop::native());
            ~Top() override;

            void paint (juce::Graphics&) override;
            void resized() override;

            /** Makes channel 0 (A) or 1 (B) current; with apply, its values go
                to the parameters (the host hears every one) with processing held. */
            void selectChannel (int channel, bool apply);

            /** The editor's refresh hooks. */
            void showPresetName (const juce::String& path) { list->showPresetName (path); }
            void updateModifiedMark() { list->updateModifiedMark(); }
            void setCopyArrow (bool pointsToA);

            /** Opens the About window; replaced by tests. */
            std::function<void (VexilorPolyvoxeterAudioProcessorEditor&, bool showLibraryCredit)> openAbout;

            Desktop& getDesktop() { return desktop; }
            PresetLibrary& getLibrary() { return library; }
            Button::Logo& getLogoButton() { return *logo; }
            Button::Gear& getSettingsButton() { return *gear; }
            Menu::Preset& getPresetMenu() { return *menu; }
            List::Preset& getPresetList() { return *list; }
            Page& getPage() { return *page; }

        private:
            VexilorPolyvoxeterAudioProcessor& processor;
            VexilorPolyvoxeterAudioProcessorEditor& editor;
            Options options;
            Desktop desktop;
            PresetLibrary library;

            std::unique_ptr<Button::Logo> logo;
            std::unique_ptr<List::Preset> list;
            std::unique_ptr<Menu::Preset> menu;
            std::unique_ptr<Page> page;
            std::unique_ptr<Button::Gear> gear;
            // Over the narrow buttons: menu, previous, next, A, copy, B.
            std::vector<std::unique_ptr<TouchArea>> touchAreas;
        };
    } // namespace Panel
} // namespace Vexilor
} // namespace Tavrik
