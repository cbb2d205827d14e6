#pragma once

#include "LookAndFeel.h"
#include "Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class VexilorPolyvoxeterAudioProcessor;
class VexilorPolyvoxeterAudioProcessorEditor;

namespace Tavrik
{
namespace Control
{
    /** A labelled switch: its text over an indicator bar, orange when on.
        Like the front panel's switches it names itself and its state in a
        tooltip, takes the keyboard focus from Tab only, and Space flips it. */
    class Toggle : public juce::Component
    {
    public:
        class LookAndFeel : public Tavrik::LookAndFeel
        {
        public:
            void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
            void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

            static juce::Rectangle<float> indicatorBar (juce::Rectangle<int> buttonBounds);
            static juce::Colour indicatorColour (bool on);
            static juce::Colour textColour (bool mouseOver, bool down);
        };

        explicit Toggle (VexilorPolyvoxeterAudioProcessor& processor);
        ~Toggle() override;

        void resized() override;
        juce::TextButton& getButton() { return button; }
        /** Its tooltip: "<name>: On — click to switch" (or Off). */
        void setTooltipName (const juce::String& name) { button.tooltipName = name; }

    private:
        class SwitchButton : public juce::TextButton
        {
        public:
            SwitchButton();
            juce::String getTooltip() override;
            bool keyPressed (const juce::KeyPress&) override;
            void paintButton (juce::Graphics&, bool highlighted, bool down) override;

            juce::String tooltipName;
        };

        VexilorPolyvoxeterAudioProcessor& processor;
        LookAndFeel lookAndFeel;
        SwitchButton button;
    };
} // namespace Control

namespace Vexilor::Panel::Settings
{
    /** The strip under the top bar with the five pan knobs, the
        "DRY SIGNAL ALIGN" and "LR ENVELOPE LINK" switches, and the "FORMANT"
        switch with its "SHIFT" knob, over a shade that darkens the front
        panel. The editor wires the controls. */
    class PolyvoxeterSetting : public juce::Component
    {
    public:
        static constexpr int numPanKnobs = 5;

        PolyvoxeterSetting (VexilorPolyvoxeterAudioProcessor& processor, VexilorPolyvoxeterAudioProcessorEditor& editor);
        ~PolyvoxeterSetting() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        /** Dry, then voices 1 to 4. */
        Tavrik::Knob& getPanKnob (int index) { return *panKnobs[(size_t) index]; }
        juce::TextButton& getAlignButton() { return alignSwitch->getButton(); }
        juce::TextButton& getEnvelopeLinkButton() { return envelopeLinkSwitch->getButton(); }
        juce::TextButton& getFormantButton() { return formantSwitch->getButton(); }
        Tavrik::Knob& getFormantShiftKnob() { return *formantShiftKnob; }

    private:
        VexilorPolyvoxeterAudioProcessor& processor;
        VexilorPolyvoxeterAudioProcessorEditor& editor;
        LookAndFeelLR panLookAndFeel;

        std::unique_ptr<juce::Label> panningCaption, dryCaption, shiftCaption;
        std::array<std::unique_ptr<juce::Label>, 4> voiceCaptions;
        std::array<std::unique_ptr<Tavrik::Knob>, numPanKnobs> panKnobs;
        std::unique_ptr<Tavrik::Knob> formantShiftKnob;
        std::unique_ptr<Control::Toggle> alignSwitch, envelopeLinkSwitch, formantSwitch;
    };
} // namespace Vexilor::Panel::Settings
} // namespace Tavrik
