#pragma once

#include "HarmonyReadout.h"
#include "LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The front panel's bitmap widgets: knobs and switches draw one frame of a
// vertical filmstrip (frame 0 at the top) chosen by their value or state,
// stretched into their bounds; sliders draw a thumb at their value. Their
// value texts are the ones the renderer and the settings panel use.

/** The controls from the keyboard: Tab moves a ring through them (only the
    keyboard shows it: a click takes no focus), arrows step a knob or slider,
    Space or Return flips a switch. */
namespace KeyboardUse
{
    /** How far along its travel (0..1) an arrow moves a control: up and right
        up, down and left down. A hundredth of the travel, a thousandth with
        Shift; a control with coarser steps (stepShare of its travel, 0 when
        continuous) moves one step either way. None for other keys, or with
        other modifiers (the host may want those). */
    std::optional<double> travelStep (const juce::KeyPress& key, double stepShare);

    /** A slider's step as a share of its travel, 0 when it has none coarser
        than the arrows' own. */
    double stepShareOf (const juce::Slider&);

    /** Moves a slider by an arrow key, as a gesture; false for other keys. */
    bool stepSlider (juce::Slider&, const juce::KeyPress&);

    /** Space clicks an enabled button, as Return does: true if it was taken. */
    bool clickOnSpace (juce::Button&, const juce::KeyPress&);

    /** Makes a widget reachable by Tab but not focused by a click. */
    void takeFocusFromKeyboardOnly (juce::Component&);

    /** The ring round a focused control, in the accent colour. */
    void drawFocusRing (juce::Graphics&, const juce::Component&);
} // namespace KeyboardUse

/** A latching switch over a 4-frame strip: off, off pressed, on, on pressed. */
class Tavrik4StateButton : public juce::Button
{
public:
    explicit Tavrik4StateButton (const juce::String& name);

    void setImage (const juce::Image& filmstrip);
    virtual int getFrameHeight() const;
    virtual int getFrameWidth() const;

    /** The strip frame shown for the current toggle state and mouse press. */
    int frameIndex (bool isButtonDown) const;

    /** Space flips it too, as Return does. */
    bool keyPressed (const juce::KeyPress&) override;

    /** Its tooltip: "<name>: On — click to switch" (or Off). */
    void setTooltipName (const juce::String& name) { tooltipName = name; }
    juce::String getTooltip() override;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void drawFrame (juce::Graphics&, int frame) const;

    juce::String tooltipName;
    juce::Image image;
    int frameWidth = 0;
    int frameHeight = 0;
};

/** The footswitch and the input switches: dimmed while disabled. */
class Tavrik4StateButton3PDT : public Tavrik4StateButton
{
public:
    using Tavrik4StateButton::Tavrik4StateButton;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

/** A momentary button over a 2-frame strip: released, pressed. */
class Tavrik2StateKickButton : public juce::Button
{
public:
    explicit Tavrik2StateKickButton (const juce::String& name);

    void setImage (const juce::Image& filmstrip);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    bool keyPressed (const juce::KeyPress&) override;

protected:
    juce::Image image;
    int frameWidth = 0;
    int frameHeight = 0;
};

/** A wider place to press a small control. It lies over the control and
    round it, draws nothing, and hands every press, drag, double-click and
    wheel turn to the control, so the control keeps its own bounds and look
    while a press still finds it at the smallest window size. A button is
    lit while the pointer is over the area, pressed while a press stays
    inside it, and clicks on release there, as under its own bounds. */
class TouchArea : public juce::Component, public juce::TooltipClient
{
public:
    explicit TouchArea (juce::Component& control);

    juce::Component& getControl() const { return control; }

    /** A hidden control leaves presses to whatever lies below. */
    bool hitTest (int x, int y) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::String getTooltip() override;

private:
    juce::Button* button() const { return dynamic_cast<juce::Button*> (&control); }

    juce::Component& control;
};

/** Fine adjustment: while Shift is held, a drag moves a control a tenth as
    far. Maps the real pointer to the one the slider is given, which moves a
    tenth as far as the real one while Shift is down, so pressing or releasing
    Shift in the middle of a drag makes no jump. */
class FineDrag
{
public:
    static constexpr float fineShare = 0.1f;

    void start (juce::Point<float> position) { lastReal = lastGiven = position; }
    juce::Point<float> follow (juce::Point<float> position, bool fine)
    {
        lastGiven += (position - lastReal) * (fine ? fineShare : 1.0f);
        lastReal = position;
        return lastGiven;
    }

private:
    juce::Point<float> lastReal, lastGiven;
};

/** What every knob and slider of the window shares: "Enter value..." on a
    right-click, Shift-drag at a tenth of the speed, the arrow keys, the
    keyboard focus ring, and a tooltip that names it with its current value. */
class PanelSlider : public juce::Slider
{
public:
    explicit PanelSlider (const juce::String& name = {});

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    /** The focus ring, over whatever the control draws. */
    void paintOverChildren (juce::Graphics&) override;

    /** Its tooltip: "<name>: <value as the window shows it> — drag, or type a value". */
    void setTooltipName (const juce::String& name) { tooltipName = name; }
    const juce::String& getTooltipName() const { return tooltipName; }
    juce::String getTooltip() override;

private:
    FineDrag fineDrag;
    juce::String tooltipName;
};

/** A rotary knob over a filmstrip of numFrames frames. */
class TavrikKnob : public PanelSlider
{
public:
    explicit TavrikKnob (const juce::String& name);

    void setImage (const juce::Image& filmstrip, int numFrames);
    int getNumFrames() const { return numFrames; }

    /** Text to value for a knob showing the attack text ("250.0 ms"). */
    static double attackValueFromText (const juce::String& text);

    /** Frame 0 only at the minimum and the last frame only at the maximum. */
    static int frameForProportion (double proportion, int numFrames);
    int currentFrame() const;

    void paint (juce::Graphics&) override;

protected:
    juce::Image image;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

/** 0 .. 10: detune level, envelope sensitivity, low-pass Q. */
class TavrikKnob10 : public TavrikKnob
{
public:
    explicit TavrikKnob10 (const juce::String& name);
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
};

/** -50 .. +50 cents. */
class TavrikKnobPlusMin50Int : public TavrikKnob
{
public:
    explicit TavrikKnobPlusMin50Int (const juce::String& name);
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
};

/** -24 .. +24 semitones in 49 steps; frame k shows step k. In the Scale and
    MIDI harmony modes it may show what its voice sings instead, from a
    second strip (HarmonyReadout::liveFrame); its value stays the setting. */
class TavrikPitchSemiTone49Knob : public TavrikKnob
{
public:
    explicit TavrikPitchSemiTone49Knob (const juce::String& name);
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
    /** One wheel notch moves one semitone. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The setting in semitones, -24 .. +24. */
    int getSetting() const { return juce::roundToInt (getValue() * 48.0) - 24; }

    void setLiveImage (const juce::Image& filmstrip, int frames, int reach);
    void show (const Tavrik::Vexilor::HarmonyReadout::Shown& shown);
    const Tavrik::Vexilor::HarmonyReadout::Shown& getShown() const { return shown; }
    /** The live strip's frame drawn now, or -1 while the setting is drawn. */
    int currentLiveFrame() const;

    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    juce::Image liveImage;
    int liveFrames = 0, liveReach = 0;
    Tavrik::Vexilor::HarmonyReadout::Shown shown;
};

/** A control that picks one of a few named choices over a strip of one frame
    per choice. Like the other controls it takes the keyboard focus from Tab
    only, shows the focus ring, and names itself and its choice in a tooltip;
    the arrows step the choice. It reports the user's picks through onChoice
    and never sets its own index: the parameter's refresh does. */
class PanelChoice : public juce::Component, public juce::TooltipClient
{
public:
    explicit PanelChoice (const juce::String& name);

    void setImage (const juce::Image& filmstrip);
    void setChoiceNames (const juce::StringArray& choiceNames);
    const juce::StringArray& getChoiceNames() const { return names; }
    int getIndex() const { return index; }
    /** Shows a choice, without telling anyone. */
    void setIndex (int newIndex);

    std::function<void (int)> onChoice;

    /** Its tooltip: "<name>: <choice> — <hint>". */
    void setTooltipName (const juce::String& name) { tooltipName = name; }
    juce::String getTooltip() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

protected:
    /** Tells onChoice of a pick other than the current choice. */
    void pick (int choice);
    virtual juce::String hint() const = 0;

private:
    juce::Image image;
    juce::StringArray names;
    int index = 0;
    juce::String tooltipName;
};

/** The harmony mode switch: a row of keys, the chosen one lit. A click picks
    the key under the mouse; Space or Return picks the next one round. */
class TavrikSegmentSwitch : public PanelChoice
{
public:
    using PanelChoice::PanelChoice;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

protected:
    juce::String hint() const override { return "click to switch"; }
};

/** The key and scale selectors: a click, Space or Return opens a menu of the
    choices; one wheel notch steps one choice. */
class TavrikChoiceSelector : public PanelChoice
{
public:
    using PanelChoice::PanelChoice;

    /** The menu shows inside this component (the window), as the top bar's do. */
    void setMenuParent (juce::Component* parent) { menuParent = parent; }
    void showMenu();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

protected:
    juce::String hint() const override { return "click to choose, or scroll"; }

private:
    juce::Component* menuParent = nullptr;
};

/** 100 Hz .. 20 kHz on an audio taper. */
class TavrikFreq100To20000LogPotKnob : public TavrikKnob
{
public:
    explicit TavrikFreq100To20000LogPotKnob (const juce::String& name);
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
};

/** A vertical slider that draws only its thumb; the track is in the background art. */
class TavrikVerticalSlider : public PanelSlider
{
public:
    explicit TavrikVerticalSlider (const juce::String& name);

    void setThumbImage (const juce::Image& thumb);
    bool hasThumb() const { return thumbImage.isValid(); }
    int getThumbHeight() const { return thumbHeight; }

    /** Top edge of the thumb: value 1 at the top of the travel, 0 at the bottom. */
    static int thumbY (double value, int height, int thumbHeight);

    void paint (juce::Graphics&) override;

protected:
    juce::Image thumbImage;
    int thumbWidth = 0;
    int thumbHeight = 0;
};

/** The level sliders: -Inf .. +6.02 dB, 0 dB at ln 16.5 / ln 32. */
class TavrikLog15VerticalSlider : public TavrikVerticalSlider
{
public:
    using TavrikVerticalSlider::TavrikVerticalSlider;
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
};

namespace Tavrik
{
/** A vector-drawn knob with its own look and feel (the settings panel uses
    it with a pan look and feel instead). */
class Knob : public PanelSlider
{
public:
    /** Ten arcs lit together as the value grows. */
    class LookAndFeel : public Tavrik::LookAndFeel
    {
    public:
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float startAngle, float endAngle, juce::Slider&) override;
    };

    Knob();
    ~Knob() override;

private:
    LookAndFeel lookAndFeel;
};
} // namespace Tavrik
