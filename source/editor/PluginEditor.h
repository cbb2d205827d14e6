#pragma once

#include "LookAndFeel.h"
#include "PresetFolders.h"
#include "SettingsFile.h"
#include "SettingsPanel.h"
#include "TopBar.h"
#include "Widgets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VexilorPolyvoxeterAudioProcessor;


/** The plug-in window: the front panel of 33 bitmap widgets drawn in a
    1300-pixel design space at half the window scale, the top bar and the
    settings panel. Everything it must remember lives in the processor
    (scale, settings view, values) or in the settings file (base size). */
class VexilorPolyvoxeterAudioProcessorEditor : public juce::AudioProcessorEditor,
                                               public juce::Timer,
                                               public juce::ActionListener
{
public:
    /** The editor's own look and feel, also the process default while it is open. */
    class LNFTopPopup : public Tavrik::LookAndFeel
    {
    public:
        int getSliderPopupPlacement (juce::Slider&) override;
    };

    /** Value bubbles inside the half-scaled front panel: twice the UI font, always above. */
    class PopupDisplayFont2xLaf : public Tavrik::LookAndFeel
    {
    public:
        juce::Font getSliderPopupFont (juce::Slider&) override;
        int getSliderPopupPlacement (juce::Slider&) override;
    };

    /** The 1300 × 1300 front panel: the background artwork and the widgets. */
    class EffectContainer : public juce::Component
    {
    public:
        explicit EffectContainer (juce::Image backgroundImage);
        void paint (juce::Graphics&) override;

        /** The image averaged over 2 × 2 pixel blocks. */
        static juce::Image halfSize (const juce::Image& image);

    private:
        juce::Image background;
        // The artwork at half size, drawn whenever the panel is shown at half
        // size or less (the usual window sizes): shrinking it by averaging
        // keeps the fine print legible where resampling would drop pixels.
        juce::Image halfBackground;
    };

    static constexpr int designSize = 1300;
    static constexpr int baseSize = 650;
    static constexpr int smallestSize = 460;
    static constexpr int largestSize = 1300;
    static constexpr int refreshRateHz = 24;

    /** folders: where the settings file, the user's presets and the factory
        presets live (the user's documents and the machine's shared data);
        tests and tools give scratch folders. */
    explicit VexilorPolyvoxeterAudioProcessorEditor (VexilorPolyvoxeterAudioProcessor& processor,
                                                     Tavrik::Vexilor::PresetFolders folders = Tavrik::Vexilor::PresetFolders());
    ~VexilorPolyvoxeterAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Tab from the window itself enters its controls (Shift+Tab from the last). */
    bool keyPressed (const juce::KeyPress&) override;
    /** Brings the widgets in step with the processor; never writes a parameter. */
    void timerCallback() override;
    void actionListenerCallback (const juce::String&) override {}

    /** The settings button's action: flips the processor's settings view and
        shows or hides the settings panel with it. */
    void toggleSettingsView();

    /** "Set current as default": the top-level window's size becomes the base
        size and is written to the settings file at once. */
    void storeCurrentSizeAsDefault();
    void writeSettings();

    const Tavrik::Vexilor::EditorSettings& getSettings() const { return settings; }
    Tavrik::Vexilor::EditorSettings& getSettings() { return settings; }
    const Tavrik::Vexilor::SettingsFile& getSettingsFile() const { return settingsFile; }
    const Tavrik::Vexilor::PresetFolders& getPresetFolders() const { return presetFolders; }

    EffectContainer& getEffectContainer() const { return *effectContainer_; }
    /** A front-panel widget by its member name ("dryLevelSlider_"), or null. */
    juce::Component* findWidget (const juce::String& memberName) const;
    Tavrik::Vexilor::Panel::Top* getTopBar() const { return topBar.get(); }
    Tavrik::Vexilor::Panel::Settings::PolyvoxeterSetting* getSettingsPanel() const { return settingsPanel.get(); }

    //==========================================================================
    // Parameter attachments. The widget follows the parameter at every refresh
    // (without notification); the widget's own changes set the parameter,
    // which notifies the host. The settings panel wires its knobs and toggles
    // through the same calls.
    void attachSlider (juce::Slider&, int row);
    void attachSemitoneKnob (juce::Slider&, int row);
    void attachStepButton (juce::Button&, juce::Slider& semitoneKnob, int row, int step);
    void attachToggle (juce::Button&, int row);
    void attachChoice (PanelChoice&, int row);

private:
    void installFactoryPresets();
    void buildFrontPanel();
    void layOutFrontPanel();
    /** Wider places to press the panel's small controls (TouchArea). */
    void addTouchAreas();
    void closeModalComponent();
    void buildTopBarAndSettingsPanel();
    juce::RangedAudioParameter& parameter (int row) const;
    void setParameter (int row, float normalisedValue);
    /** The SEMITONES windows: the setting, or what each voice sings now. */
    void refreshVoiceWindows();
    std::array<TavrikPitchSemiTone49Knob*, 4> semitoneKnobs() const;
    /** Each voice's step-down and step-up buttons. */
    std::array<std::pair<juce::Button*, juce::Button*>, 4> stepButtons() const;

    LNFTopPopup lnfTopPopup;
    PopupDisplayFont2xLaf popupDisplayLaf;
    // Shows each control's name, value and a hint while the mouse rests on it.
    juce::TooltipWindow tooltipWindow_ { this, 700 };
    VexilorPolyvoxeterAudioProcessor& processor;

    Tavrik::Vexilor::PresetFolders presetFolders;
    Tavrik::Vexilor::SettingsFile settingsFile;
    Tavrik::Vexilor::EditorSettings settings;
    bool layoutPending = true;

    std::unique_ptr<EffectContainer> effectContainer_;

    std::unique_ptr<Tavrik4StateButton3PDT> onSwitch_;
    std::unique_ptr<TavrikLog15VerticalSlider> dryLevelSlider_;
    std::unique_ptr<TavrikLog15VerticalSlider> pitch1LevelSlider_;
    std::unique_ptr<TavrikPitchSemiTone49Knob> pitch1SemiToneKnob_;
    std::unique_ptr<Tavrik2StateKickButton> pitch1IncButton_, pitch1DecButton_;
    std::unique_ptr<TavrikLog15VerticalSlider> pitch2LevelSlider_;
    std::unique_ptr<TavrikPitchSemiTone49Knob> pitch2SemiToneKnob_;
    std::unique_ptr<Tavrik2StateKickButton> pitch2IncButton_, pitch2DecButton_;
    std::unique_ptr<TavrikLog15VerticalSlider> pitch3LevelSlider_;
    std::unique_ptr<TavrikPitchSemiTone49Knob> pitch3SemiToneKnob_;
    std::unique_ptr<Tavrik2StateKickButton> pitch3IncButton_, pitch3DecButton_;
    std::unique_ptr<TavrikLog15VerticalSlider> pitch4LevelSlider_;
    std::unique_ptr<TavrikPitchSemiTone49Knob> pitch4SemiToneKnob_;
    std::unique_ptr<Tavrik2StateKickButton> pitch4IncButton_, pitch4DecButton_;
    std::unique_ptr<Tavrik4StateButton3PDT> detuneDryInButton_, detuneP1P2InButton_, detuneP3P4InButton_;
    std::unique_ptr<TavrikKnobPlusMin50Int> detuneCentKnob_;
    std::unique_ptr<TavrikKnob10> detuneLevelKnob_;
    std::unique_ptr<Tavrik4StateButton3PDT> envDryInButton_;
    std::unique_ptr<TavrikKnob10> envSensitivityKnob_;
    std::unique_ptr<TavrikKnob> envAttackKnob_;
    std::unique_ptr<Tavrik4StateButton3PDT> lowPassDryInButton_;
    std::unique_ptr<TavrikKnob10> lowPassQKnob_;
    std::unique_ptr<TavrikFreq100To20000LogPotKnob> lowPassFreqKnob_;
    std::unique_ptr<TavrikLog15VerticalSlider> levelSlider_;
    std::unique_ptr<TavrikSegmentSwitch> harmonyModeSwitch_;
    std::unique_ptr<TavrikChoiceSelector> harmonyKeySelector_, harmonyScaleSelector_;
    std::vector<std::unique_ptr<TouchArea>> touchAreas_;

    std::array<Tavrik::Vexilor::HarmonyReadout::VoiceWindow, 4> voiceWindows;
    bool windowsFollow = false;

    std::unique_ptr<Tavrik::Vexilor::Panel::Top> topBar;
    std::unique_ptr<Tavrik::Vexilor::Panel::Settings::PolyvoxeterSetting> settingsPanel;

    // Each re-reads one widget from its parameter, in refresh order.
    std::vector<std::function<void()>> refreshers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexilorPolyvoxeterAudioProcessorEditor)
};
