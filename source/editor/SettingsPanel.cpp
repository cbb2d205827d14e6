#include "SettingsPanel.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ValueText.h"

namespace Tavrik
{
namespace Control
{
    void Toggle::LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
    {
        g.setColour (indicatorColour (button.getToggleState()));
        g.fillRoundedRectangle (indicatorBar (button.getLocalBounds()), 0.1f);
    }

    juce::Rectangle<float> Toggle::LookAndFeel::indicatorBar (juce::Rectangle<int> b)
    {
        // 2 px high, its bottom 8 px above the button's bottom.
        return { (float) b.getX() + 1.0f, (float) (b.getBottom() - 10), juce::jmax (0.0f, (float) b.getWidth() - 2.0f), 2.0f };
    }

    juce::Colour Toggle::LookAndFeel::indicatorColour (bool on)
    {
        return on ? juce::Colour (237, 86, 43) : juce::Colour (Palette::grey).darker (1.0f);
    }

    juce::Colour Toggle::LookAndFeel::textColour (bool mouseOver, bool down)
    {
        const juce::Colour grey (Palette::grey);
        if (down)
            return grey.darker (0.5f);
        return mouseOver ? juce::Colours::white : grey;
    }

    void Toggle::LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
    {
        g.setFont (Fonts::font (Fonts::Face::semiBold, 15.0f, 0.01f));
        g.setColour (textColour (highlighted, down));
        const juce::Rectangle<int> text (0, 8, button.getWidth(), juce::jmax (0, button.getHeight() - 20));
        g.drawFittedText (button.getButtonText(), text, juce::Justification::centred, 1);
    }

    Toggle::SwitchButton::SwitchButton()
    {
        KeyboardUse::takeFocusFromKeyboardOnly (*this);
    }

    juce::String Toggle::SwitchButton::getTooltip()
    {
        if (tooltipName.isEmpty())
            return juce::TextButton::getTooltip();
        return tooltipName + ": " + (getToggleState() ? "On" : "Off") + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 click to switch"));
    }

    bool Toggle::SwitchButton::keyPressed (const juce::KeyPress& key)
    {
        return KeyboardUse::clickOnSpace (*this, key) || juce::TextButton::keyPressed (key);
    }

    void Toggle::SwitchButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        juce::TextButton::paintButton (g, highlighted, down);
        KeyboardUse::drawFocusRing (g, *this);
    }

    Toggle::Toggle (VexilorPolyvoxeterAudioProcessor& p) : processor (p)
    {
        button.setClickingTogglesState (true);
        button.setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (button);
    }

    Toggle::~Toggle()
    {
        button.setLookAndFeel (nullptr);
    }

    void Toggle::resized()
    {
        button.setBounds (getLocalBounds());
    }
} // namespace Control

namespace Vexilor::Panel::Settings
{
    namespace
    {
        // The row whose texts the pan knobs show and read ("dryPanning").
        constexpr int dryPanningRow = 3;
        constexpr int formantShiftRow = 30;

        std::unique_ptr<juce::Label> caption (const char* text)
        {
            auto label = std::make_unique<juce::Label>();
            label->setFont (juce::Font (Fonts::typeface (Fonts::Face::regular)));
            label->setText (text, juce::dontSendNotification);
            label->setJustificationType (juce::Justification::centred);
            label->setInterceptsMouseClicks (false, false);
            return label;
        }
    } // namespace

    PolyvoxeterSetting::PolyvoxeterSetting (VexilorPolyvoxeterAudioProcessor& p, VexilorPolyvoxeterAudioProcessorEditor& e)
        : processor (p), editor (e)
    {
        setComponentID ("FXSETTINGS");

        panningCaption = caption ("PANNING");
        addAndMakeVisible (*panningCaption);
        dryCaption = caption ("DRY");
        addAndMakeVisible (*dryCaption);
        for (int i = 0; i < 4; ++i)
        {
            voiceCaptions[(size_t) i] = caption (("P" + juce::String (i + 1)).toRawUTF8());
            addAndMakeVisible (*voiceCaptions[(size_t) i]);
        }

        for (size_t i = 0; i < panKnobs.size(); ++i)
        {
            auto& knob = panKnobs[i];
            knob = std::make_unique<Tavrik::Knob>();
            knob->setTooltipName (i == 0 ? juce::String ("Dry pan") : "Pitch " + juce::String (i) + " pan");
            knob->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
            // The bubble lives in the window (not on the desktop, where a
            // scaled window's bubble grew into a bare box), above the knob
            // with room to spare, like the front panel's bubbles.
            knob->setPopupDisplayEnabled (true, true, &editor, 2000);
            knob->setLookAndFeel (&panLookAndFeel);
            knob->textFromValueFunction = [] (double value) { return ValueText::panText (value); };
            // Typed as the window shows them ("L = 65.00%, R = 35.00%", "L30",
            // "C"); a bare number as a position from 0 (left) to 1 (right).
            // Beyond either end, the nearest end, as on the front panel.
            knob->valueFromTextFunction = [panKnob = knob.get()] (const juce::String& text) {
                const auto typed = ValueText::readText (dryPanningRow, text);
                if (typed.reading == ValueText::Reading::value)
                    return typed.value;
                const auto side = text.trim().toLowerCase();
                if (side.startsWithChar ('l') || side.startsWithChar ('r'))
                {
                    if (typed.reading == ValueText::Reading::outOfRange)
                        return side.startsWithChar ('r') ? 1.0 : 0.0;
                    return panKnob->getValue(); // a side without a readable share
                }
                return juce::jlimit (0.0, 1.0, ValueText::sliderNumber (text));
            };
            addAndMakeVisible (*knob);
        }

        shiftCaption = caption ("SHIFT");
        addAndMakeVisible (*shiftCaption);
        // Centred like a pan knob: the arcs on either side light as the shift
        // moves down (bigger, darker) or up (smaller, brighter).
        formantShiftKnob = std::make_unique<Tavrik::Knob>();
        formantShiftKnob->setTooltipName ("Formant shift");
        // The parameter's own step, so a typed "-2.5" is -2.5 semitones.
        formantShiftKnob->setRange (0.0, 1.0, 0.00001);
        formantShiftKnob->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
        formantShiftKnob->setPopupDisplayEnabled (true, true, &editor, 2000);
        formantShiftKnob->setLookAndFeel (&panLookAndFeel);
        formantShiftKnob->textFromValueFunction = [] (double value) { return ValueText::formantShiftText (value); };
        // "+3", "3 st", "-2.5" or the bubble's "+3.0 st"; beyond either end,
        // the nearest end, as on the front panel.
        formantShiftKnob->valueFromTextFunction = [] (const juce::String& text) {
            const auto typed = ValueText::readText (formantShiftRow, text);
            if (typed.reading == ValueText::Reading::value)
                return typed.value;
            return ValueText::valueForFormantSemitones (juce::jlimit (-12.0, 12.0, ValueText::sliderNumber (text))).value_or (0.5);
        };
        addAndMakeVisible (*formantShiftKnob);

        const auto makeSwitch = [this] (std::unique_ptr<Control::Toggle>& member, const char* text, const char* tooltip) {
            member = std::make_unique<Control::Toggle> (processor);
            member->getButton().setButtonText (text);
            member->setTooltipName (tooltip);
            addAndMakeVisible (*member);
        };
        makeSwitch (alignSwitch, "DRY SIGNAL ALIGN", "Dry signal align");
        makeSwitch (envelopeLinkSwitch, "LR ENVELOPE LINK", "Left and right envelope link");
        makeSwitch (formantSwitch, "FORMANT", "Formant");
    }

    PolyvoxeterSetting::~PolyvoxeterSetting()
    {
        for (auto& knob : panKnobs)
            knob->setLookAndFeel (nullptr);
        formantShiftKnob->setLookAndFeel (nullptr);
    }

    void PolyvoxeterSetting::paint (juce::Graphics& g)
    {
        g.setColour (juce::Colours::black);
        g.setOpacity (0.5f);
        g.fillAll();
    }

    void PolyvoxeterSetting::resized()
    {
        panningCaption->setBounds (275, 51, 100, 20);
        dryCaption->setBounds (235, 1, 30, 20);
        panKnobs[0]->setBounds (235, 21, 30, 30);
        for (int i = 0; i < 4; ++i)
        {
            voiceCaptions[(size_t) i]->setBounds (295 + 30 * i, 1, 30, 20);
            panKnobs[(size_t) i + 1]->setBounds (295 + 30 * i, 21, 30, 30);
        }
        alignSwitch->setBounds (5, 1, 110, 30);
        envelopeLinkSwitch->setBounds (535, 1, 110, 30);
        // Between the pan knobs and the envelope link: the switch on the
        // other switches' line, the knob on the pan knobs' line.
        formantSwitch->setBounds (427, 1, 62, 30);
        shiftCaption->setBounds (490, 1, 40, 20);
        formantShiftKnob->setBounds (495, 21, 30, 30);
    }
} // namespace Vexilor::Panel::Settings
} // namespace Tavrik
