/*
 * Provides filmstrip-drawn buttons, knobs, a vertical slider and choice controls for the panel,
 * with shared keyboard helpers and a TouchArea that passes presses from a larger area to one
 * control. Each widget paints a frame cut from a vertically stacked strip by drawStripFrame, and
 * draws a focus ring when it has keyboard focus. Typed values go through typedValue: the strict
 * ValueText reading for the widget's row comes first, then the widget's own lenient reading.
 * Choice widgets never set their own index on a pick; they report it through onChoice and change
 * only on setIndex.
 */
#include "Widgets.h"

#include "ValueEntry.h"

#include "ValueText.h"

#include <cmath>

namespace ValueText = Tavrik::Vexilor::ValueText;

namespace
{
void drawStripFrame (juce::Graphics& g, const juce::Image& strip, int frame, int frameWidth, int frameHeight,
                     const juce::Component& target)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Frames stack top to bottom: frame 2 of a strip with 50 px frames is read from y 100, then
    // stretched over the whole component.
    g.drawImage (strip, 0, 0, target.getWidth(), target.getHeight(), 0, frame * frameHeight, frameWidth, frameHeight);
}

// Typed numbers outside a control's range go to the nearest end.
double clampedNumber (const juce::String& text, double lowest, double highest)
{
    return juce::jlimit (lowest, highest, ValueText::sliderNumber (text));
}

// What a user types reads as the renderer reads it for the same row (so a
// text the window shows reads back to its value); a number beyond the
// control's reach, or a text the strict reader refuses, goes through the
// control's own lenient reading instead.
template <typename Lenient>
double typedValue (int row, const juce::String& text, Lenient lenient)
{
    const auto typed = ValueText::readText (row, text);
    // The lenient reading runs only when the strict one yields no value.
    return typed.reading == ValueText::Reading::value ? typed.value : lenient();
}

// Level, frequency and attack read a bare number as the control's 0..1
// position, as a host would send it.
bool isBareNumber (const juce::String& text)
{
    // Digits, signs and decimal marks only, after trimming: "0.5" counts, "-6 dB" does not.
    return text.trim().containsOnly ("+-0123456789.,");
}

// Rows whose texts the widget classes show.
namespace ShownAs
{
    constexpr int tenths = 20, cents = 19, semitone = 6, attack = 24, frequency = 26, level = 2;
}
} // namespace

//==============================================================================
namespace KeyboardUse
{
std::optional<double> travelStep (const juce::KeyPress& key, double stepShare)
{
    const auto mods = key.getModifiers();
    // Presses with Command, Ctrl or Alt are left to shortcuts.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return std::nullopt;
    const int code = key.getKeyCode();
    const double direction = (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)   ? 1.0
                           : (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey) ? -1.0
                                                                                                  : 0.0;
    if (direction == 0.0)
        return std::nullopt;
    // A coarse step moves one step per press, with or without Shift; otherwise a press moves 1% of
    // travel, or 0.1% with Shift.
    if (stepShare > 0.0)
        return direction * stepShare;
    return direction * (mods.isShiftDown() ? 0.001 : 0.01);
}

double stepShareOf (const juce::Slider& slider)
{
    const double length = slider.getMaximum() - slider.getMinimum();
    const double share = length > 0.0 ? slider.getInterval() / length : 0.0;
    // Steps of half a percent or less count as continuous. The semitone knob's 1/48 gives one
    // semitone per press, while a 0.001 interval gives 0 and so the fixed 1% or 0.1%. An empty
    // range also gives 0.
    return share > 0.005 ? share : 0.0;
}

bool stepSlider (juce::Slider& slider, const juce::KeyPress& key)
{
    const auto step = travelStep (key, stepShareOf (slider));
    if (! step.has_value())
        return false;
    // Moving by proportion of length keeps each press the same share of travel on a skewed slider;
    // the sum is clamped to 0..1.
    const double now = slider.valueToProportionOfLength (slider.getValue());
    slider.setValue (slider.proportionOfLengthToValue (juce::jlimit (0.0, 1.0, now + *step)), juce::sendNotificationSync);
    return true;
}

bool clickOnSpace (juce::Button& button, const juce::KeyPress& key)
{
    // Space clicks an enabled button; any other key falls through.
    if (! button.isEnabled() || ! key.isKeyCode (juce::KeyPress::spaceKey))
        return false;
    button.triggerClick();
    return true;
}

void takeFocusFromKeyboardOnly (juce::Component& widget)
{
    widget.setWantsKeyboardFocus (true);
    // Tab can focus the widget but a mouse click does not, so the ring shows only for keyboard
    // use.
    widget.setMouseClickGrabsKeyboardFocus (false);
}

void drawFocusRing (juce::Graphics& g, const juce::Component& widget)
{
    // Only the widget's own focus counts, not a child's.
    if (! widget.hasKeyboardFocus (false))
        return;
    // 4% of the shorter side, at least 1 px: 1.2 px on a 30 × 30 widget. Reducing by half the
    // thickness keeps the stroke inside the bounds.
    const float thickness = juce::jmax (1.0f, (float) juce::jmin (widget.getWidth(), widget.getHeight()) * 0.04f);
    g.setColour (juce::Colour (Tavrik::Palette::orange));
    g.drawRoundedRectangle (widget.getLocalBounds().toFloat().reduced (thickness * 0.5f), thickness * 2.0f, thickness);
}
} // namespace KeyboardUse

//==============================================================================
Tavrik4StateButton::Tavrik4StateButton (const juce::String& name) : juce::Button (name)
{
    setClickingTogglesState (true);
    KeyboardUse::takeFocusFromKeyboardOnly (*this);
}

bool Tavrik4StateButton::keyPressed (const juce::KeyPress& key)
{
    return KeyboardUse::clickOnSpace (*this, key) || juce::Button::keyPressed (key);
}

void Tavrik4StateButton::setImage (const juce::Image& filmstrip)
{
    image = filmstrip;
    frameWidth = image.getWidth();
    // Four equal frames stacked top to bottom; integer division drops any leftover rows.
    frameHeight = image.getHeight() / 4;
    repaint();
}

// Both report 0 until a valid strip is set.
int Tavrik4StateButton::getFrameHeight() const { return image.isValid() ? frameHeight : 0; }
int Tavrik4StateButton::getFrameWidth() const { return image.isValid() ? frameWidth : 0; }

int Tavrik4StateButton::frameIndex (bool isButtonDown) const
{
    if (! getClickingTogglesState())
        return 0;
    // Off up is 0, off down 1, on up 2, on down 3; a button that does not toggle always shows
    // frame 0.
    return (getToggleState() ? 2 : 0) + (isButtonDown ? 1 : 0);
}

void Tavrik4StateButton::drawFrame (juce::Graphics& g, int frame) const
{
    drawStripFrame (g, image, frame, frameWidth, frameHeight, *this);
}

juce::String Tavrik4StateButton::getTooltip()
{
    if (tooltipName.isEmpty())
        return juce::Button::getTooltip();
    // Names the control, its current On or Off state and a hint.
    return tooltipName + ": " + (getToggleState() ? "On" : "Off") + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 click to switch"));
}

PanelSlider::PanelSlider (const juce::String& name) : juce::Slider (name)
{
    KeyboardUse::takeFocusFromKeyboardOnly (*this);
}

void PanelSlider::mouseDown (const juce::MouseEvent& event)
{
    // A popup-menu click opens the value-entry menu and never reaches the slider, so no drag
    // begins.
    if (event.mods.isPopupMenu())
        return Tavrik::Vexilor::ValueEntry::showMenu (*this);
    // fineDrag must start before the base class sees the press, since mouseDrag routes every later
    // position through it.
    fineDrag.start (event.position);
    juce::Slider::mouseDown (event);
}

void PanelSlider::mouseDrag (const juce::MouseEvent& event)
{
    // The base slider drags to the position fineDrag.follow returns, given whether Shift is down.
    juce::Slider::mouseDrag (event.withNewPosition (fineDrag.follow (event.position, event.mods.isShiftDown())));
}

// Only arrow presses are handled; every other key returns false without reaching juce::Slider.
bool PanelSlider::keyPressed (const juce::KeyPress& key) { return KeyboardUse::stepSlider (*this, key); }

// Drawn over the children so nothing covers the ring.
void PanelSlider::paintOverChildren (juce::Graphics& g) { KeyboardUse::drawFocusRing (g, *this); }

juce::String PanelSlider::getTooltip()
{
    if (tooltipName.isEmpty())
        return juce::Slider::getTooltip();
    // Shows the current value in the slider's own text.
    return tooltipName + ": " + getTextFromValue (getValue())
           + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 drag, or type a value"));
}

//==============================================================================
void Tavrik4StateButton::paintButton (juce::Graphics& g, bool, bool down)
{
    if (image.isValid())
        drawFrame (g, frameIndex (down));
    // The ring is drawn even when no strip is set.
    KeyboardUse::drawFocusRing (g, *this);
}

void Tavrik4StateButton3PDT::paintButton (juce::Graphics& g, bool, bool down)
{
    // Without a strip nothing is drawn, not even the ring.
    if (! image.isValid())
        return;
    // A disabled button shows its frame at 40% opacity; opacity is restored before the ring so the
    // ring draws at full strength.
    g.setOpacity (isEnabled() ? 1.0f : 0.4f);
    drawFrame (g, frameIndex (down));
    g.setOpacity (1.0f);
    KeyboardUse::drawFocusRing (g, *this);
}

//==============================================================================
Tavrik2StateKickButton::Tavrik2StateKickButton (const juce::String& name) : juce::Button (name)
{
    // Momentary: a click fires but keeps no toggle state.
    setClickingTogglesState (false);
    KeyboardUse::takeFocusFromKeyboardOnly (*this);
}

bool Tavrik2StateKickButton::keyPressed (const juce::KeyPress& key)
{
    return KeyboardUse::clickOnSpace (*this, key) || juce::Button::keyPressed (key);
}

void Tavrik2StateKickButton::setImage (const juce::Image& filmstrip)
{
    image = filmstrip;
    frameWidth = image.getWidth();
    // Two frames: up at 0, held down at 1.
    frameHeight = image.getHeight() / 2;
    repaint();
}

void Tavrik2StateKickButton::paintButton (juce::Graphics& g, bool, bool down)
{
    if (image.isValid())
        drawStripFrame (g, image, down ? 1 : 0, frameWidth, frameHeight, *this);
    KeyboardUse::drawFocusRing (g, *this);
}

//==============================================================================
TavrikKnob::TavrikKnob (const juce::String& name) : PanelSlider (name)
{
    setTextBoxStyle (NoTextBox, true, 0, 0);
    // Interval 0 leaves the value continuous; subclasses set their own step.
    setRange (0.0, 1.0, 0.0);
    setSliderStyle (RotaryVerticalDrag);
}

void TavrikKnob::setImage (const juce::Image& filmstrip, int frames)
{
    image = filmstrip;
    // Zero frames when the strip is invalid or the count is negative; paint then draws nothing.
    numFrames = image.isValid() ? juce::jmax (0, frames) : 0;
    frameWidth = image.getWidth();
    frameHeight = numFrames > 0 ? image.getHeight() / numFrames : 0;
    repaint();
}

int TavrikKnob::frameForProportion (double proportion, int frames)
{
    // No frames, or a non-finite share, give frame 0.
    if (frames <= 0 || ! std::isfinite (proportion))
        return 0;
    // A stepped knob's snapped value lies a rounding error above its step
    // (the semitone knob's step is 1/48 in single precision, a little more
    // than 1/48): that error must not reach the next frame.
    constexpr double roundingSlack = 1.0e-4;
    // The ceiling moves to the next frame as soon as a value passes the previous one. With 49
    // frames, proportion 0.5 gives ceil(24 - 0.0001) = 24. One semitone step gives 48 × step, just
    // above 1, minus 0.0001, so frame 1, where the bare ceiling would give 2. Zero gives frame 0.
    return juce::jlimit (0, frames - 1, (int) std::ceil ((frames - 1) * proportion - roundingSlack));
}

int TavrikKnob::currentFrame() const
{
    // An empty range divides by zero, and the non-finite result lands on frame 0.
    return frameForProportion ((getValue() - getMinimum()) / (getMaximum() - getMinimum()), numFrames);
}

void TavrikKnob::paint (juce::Graphics& g)
{
    if (image.isValid() && numFrames > 0)
        drawStripFrame (g, image, currentFrame(), frameWidth, frameHeight, *this);
}

//==============================================================================
TavrikKnob10::TavrikKnob10 (const juce::String& name) : TavrikKnob (name)
{
    // A 0.001 step is at or below the 0.005 threshold, so arrow keys use the fixed 1% or 0.1%.
    setRange (0.0, 1.0, 0.001);
}

juce::String TavrikKnob10::getTextFromValue (double value) { return ValueText::tenthsText (value); }

double TavrikKnob10::getValueFromText (const juce::String& text)
{
    // Lenient text is held to 0..10 before converting; a failed conversion gives 0.
    return typedValue (ShownAs::tenths, text, [&] { return ValueText::valueForTenths (clampedNumber (text, 0.0, 10.0)).value_or (0.0); });
}

TavrikKnobPlusMin50Int::TavrikKnobPlusMin50Int (const juce::String& name) : TavrikKnob (name)
{
    setRange (0.0, 1.0, 0.001);
}

juce::String TavrikKnobPlusMin50Int::getTextFromValue (double value) { return ValueText::centsBubbleText (value); }

double TavrikKnobPlusMin50Int::getValueFromText (const juce::String& text)
{
    // Held to -50..50; a failed conversion gives 0.5, the middle of the range.
    return typedValue (ShownAs::cents, text, [&] { return ValueText::valueForCents (clampedNumber (text, -50.0, 50.0)).value_or (0.5); });
}

TavrikPitchSemiTone49Knob::TavrikPitchSemiTone49Knob (const juce::String& name) : TavrikKnob (name)
{
    // The step as the host's choice parameter computes it, in single precision.
    setRange (0.0, 1.0, (double) (1.0f / 48.0f));
    // 24 panel pixels a semitone: about 12 screen pixels at 650, so an
    // interval is picked without overshooting.
    setMouseDragSensitivity (48 * 24);
}

void TavrikPitchSemiTone49Knob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One notch, one semitone, as one host gesture.
    const float delta = std::abs (wheel.deltaY) >= std::abs (wheel.deltaX) ? wheel.deltaY : -wheel.deltaX;
    if (delta == 0.0f || ! isEnabled())
        return;
    // One notch is 1/48 of the range; isReversed flips the direction.
    const double step = (wheel.isReversed ? -1.0 : 1.0) * (delta > 0.0f ? 1.0 : -1.0) / 48.0;
    const double target = juce::jlimit (0.0, 1.0, getValue() + step);
    // At either end a notch changes nothing and starts no gesture.
    if (target == getValue())
        return;
    if (onDragStart)
        onDragStart();
    setValue (target, juce::sendNotificationSync);
    if (onDragEnd)
        onDragEnd();
}

juce::String TavrikPitchSemiTone49Knob::getTextFromValue (double value) { return ValueText::semitoneText (value); }

void TavrikPitchSemiTone49Knob::setLiveImage (const juce::Image& filmstrip, int frames, int reach)
{
    liveImage = filmstrip;
    // Zero live frames when the strip is invalid, which keeps paint on the ordinary strip.
    liveFrames = liveImage.isValid() ? juce::jmax (0, frames) : 0;
    liveReach = reach;
    repaint();
}

void TavrikPitchSemiTone49Knob::show (const Tavrik::Vexilor::HarmonyReadout::Shown& newShown)
{
    // Repaints only when the shown state changes.
    if (newShown == shown)
        return;
    shown = newShown;
    repaint();
}

int TavrikPitchSemiTone49Knob::currentLiveFrame() const
{
    // Returning -1 tells paint to draw the ordinary value strip: either the knob shows its setting
    // or no live strip is set.
    if (shown.kind == Tavrik::Vexilor::HarmonyReadout::Shown::Kind::setting || liveFrames <= 0)
        return -1;
    // The frame HarmonyReadout computes is clamped into the live strip.
    return juce::jlimit (0, liveFrames - 1, Tavrik::Vexilor::HarmonyReadout::liveFrame (shown, liveReach));
}

void TavrikPitchSemiTone49Knob::paint (juce::Graphics& g)
{
    const int frame = currentLiveFrame();
    if (frame < 0)
        return TavrikKnob::paint (g);
    // Each live frame is the strip's height divided by liveFrames.
    drawStripFrame (g, liveImage, frame, liveImage.getWidth(), liveImage.getHeight() / liveFrames, *this);
}

juce::String TavrikPitchSemiTone49Knob::getTooltip()
{
    if (getTooltipName().isEmpty())
        return PanelSlider::getTooltip();
    // With a name set, the tooltip comes from HarmonyReadout, given what is shown and the setting.
    return Tavrik::Vexilor::HarmonyReadout::semitoneTooltip (getTooltipName(), shown, getSetting());
}

//==============================================================================
PanelChoice::PanelChoice (const juce::String& name) : juce::Component (name)
{
    KeyboardUse::takeFocusFromKeyboardOnly (*this);
}

void PanelChoice::setImage (const juce::Image& filmstrip)
{
    image = filmstrip;
    repaint();
}

void PanelChoice::setChoiceNames (const juce::StringArray& choiceNames)
{
    names = choiceNames;
    // The index is kept inside the new list; an empty list leaves it at 0.
    index = juce::jlimit (0, juce::jmax (0, names.size() - 1), index);
    repaint();
}

void PanelChoice::setIndex (int newIndex)
{
    // Clamped the same way; this path never calls onChoice.
    newIndex = juce::jlimit (0, juce::jmax (0, names.size() - 1), newIndex);
    if (newIndex == index)
        return;
    index = newIndex;
    repaint();
}

void PanelChoice::pick (int choice)
{
    // Asks onChoice only for a different, in-range choice and leaves index alone; the widget shows
    // the new choice only once setIndex is called.
    if (choice != index && choice >= 0 && choice < names.size() && onChoice)
        onChoice (choice);
}

juce::String PanelChoice::getTooltip()
{
    return tooltipName + ": " + names[index] + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + hint();
}

void PanelChoice::paint (juce::Graphics& g)
{
    if (image.isValid() && names.size() > 0)
        drawStripFrame (g, image, index, image.getWidth(), image.getHeight() / names.size(), *this);
    KeyboardUse::drawFocusRing (g, *this);
}

bool PanelChoice::keyPressed (const juce::KeyPress& key)
{
    // A share of 1.0 makes every arrow press one choice, with or without Shift.
    const auto step = KeyboardUse::travelStep (key, 1.0);
    if (! step.has_value())
        return false;
    pick (Tavrik::Vexilor::HarmonyReadout::steppedChoice (index, *step > 0.0 ? 1 : -1, names.size()));
    return true;
}

void TavrikSegmentSwitch::mouseDown (const juce::MouseEvent& event)
{
    // A left press picks the segment under the pointer, from x across the width.
    if (event.mods.isLeftButtonDown())
        pick (Tavrik::Vexilor::HarmonyReadout::segmentAt (event.position.x, (float) getWidth(), getChoiceNames().size()));
}

bool TavrikSegmentSwitch::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
    {
        // Space or Return cycles forward and wraps: index 2 of 3 gives 0. jmax avoids a modulo by
        // zero on an empty list, where pick then refuses 0.
        pick ((getIndex() + 1) % juce::jmax (1, getChoiceNames().size()));
        return true;
    }
    return PanelChoice::keyPressed (key);
}

void TavrikChoiceSelector::showMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < getChoiceNames().size(); ++i)
        menu.addItem (i + 1, getChoiceNames()[i], true, i == getIndex());
    auto options = juce::PopupMenu::Options().withTargetComponent (this).withInitiallySelectedItem (getIndex() + 1);
    if (menuParent != nullptr)
        options = options.withParentComponent (menuParent);
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<TavrikChoiceSelector> (this)] (int chosen) {
        // Dismissal gives 0 and picks nothing; SafePointer covers the selector being deleted while
        // the menu is open.
        if (chosen > 0 && safeThis != nullptr)
            safeThis->pick (chosen - 1);
    });
}

void TavrikChoiceSelector::mouseDown (const juce::MouseEvent& event)
{
    // A left press or a popup-menu press both open the menu.
    if (event.mods.isLeftButtonDown() || event.mods.isPopupMenu())
        showMenu();
}

void TavrikChoiceSelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One notch, one choice; up or right is the next.
    const float delta = std::abs (wheel.deltaY) >= std::abs (wheel.deltaX) ? wheel.deltaY : -wheel.deltaX;
    if (delta == 0.0f)
        return;
    // Up gives the next choice and down the previous; isReversed flips this, so delta > 0 with
    // isReversed gives -1.
    const int step = ((delta > 0.0f) != wheel.isReversed) ? 1 : -1;
    pick (Tavrik::Vexilor::HarmonyReadout::steppedChoice (getIndex(), step, getChoiceNames().size()));
}

bool TavrikChoiceSelector::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
    {
        // Space or Return opens the menu; arrow keys still step through PanelChoice.
        showMenu();
        return true;
    }
    return PanelChoice::keyPressed (key);
}

double TavrikPitchSemiTone49Knob::getValueFromText (const juce::String& text)
{
    return typedValue (ShownAs::semitone, text, [&] {
        // Lenient text is rounded to a whole semitone within ±24; a failed conversion gives 0.5.
        return ValueText::valueForSemitones (juce::roundToInt (clampedNumber (text, -24.0, 24.0))).value_or (0.5);
    });
}

TavrikFreq100To20000LogPotKnob::TavrikFreq100To20000LogPotKnob (const juce::String& name) : TavrikKnob (name)
{
    setRange (0.0, 1.0, 0.001);
}

juce::String TavrikFreq100To20000LogPotKnob::getTextFromValue (double value) { return ValueText::frequencyText (value); }

double TavrikFreq100To20000LogPotKnob::getValueFromText (const juce::String& text)
{
    return typedValue (ShownAs::frequency, text, [&] {
        // A bare number is a 0..1 position. Other text is read as hertz and scaled by 1000 when it
        // mentions kHz, so a number of 2.5 with kHz reads as 2500 Hz. The result is then held
        // inside the range's end frequencies.
        if (isBareNumber (text))
            return clampedNumber (text, 0.0, 1.0);
        const auto hz = ValueText::sliderNumber (text) * (text.containsIgnoreCase ("khz") ? 1000.0 : 1.0);
        // A failed conversion gives 1.0, the top of the range.
        return ValueText::valueForHz (juce::jlimit (ValueText::frequencyHz (0.0), ValueText::frequencyHz (1.0), hz)).value_or (1.0);
    });
}

double TavrikKnob::attackValueFromText (const juce::String& text)
{
    return typedValue (ShownAs::attack, text, [&] {
        if (isBareNumber (text))
            return clampedNumber (text, 0.0, 1.0);
        // Other text is milliseconds, held between 0 and the attack time at full position; a
        // failed conversion gives 0.
        return ValueText::valueForMs (clampedNumber (text, 0.0, ValueText::attackMs (1.0))).value_or (0.0);
    });
}

//==============================================================================
TavrikVerticalSlider::TavrikVerticalSlider (const juce::String& name) : PanelSlider (name)
{
    setTextBoxStyle (NoTextBox, true, 0, 0);
    // A very fine step keeps the fader close to continuous, so arrow keys use the fixed 1% or
    // 0.1%.
    setRange (0.0, 1.0, 0.00001);
    setSliderStyle (LinearVertical);
}

void TavrikVerticalSlider::setThumbImage (const juce::Image& thumb)
{
    thumbImage = thumb;
    thumbWidth = thumb.getWidth();
    thumbHeight = thumb.getHeight();
    repaint();
}

int TavrikVerticalSlider::thumbY (double value, int height, int thumbHeightInPixels)
{
    // Value 1 puts the thumb at the top and 0 at the bottom: height 200, thumb 20 and value 0.25
    // give y 135. It reads the raw value, which matches the 0..1 range set in the constructor.
    return juce::roundToInt ((1.0 - value) * (height - thumbHeightInPixels));
}

void TavrikVerticalSlider::paint (juce::Graphics& g)
{
    if (thumbImage.isValid())
        g.drawImageAt (thumbImage, 0, thumbY (getValue(), getHeight(), thumbHeight));
}

juce::String TavrikLog15VerticalSlider::getTextFromValue (double value) { return ValueText::levelText (value); }

double TavrikLog15VerticalSlider::getValueFromText (const juce::String& text)
{
    return typedValue (ShownAs::level, text, [&] {
        if (isBareNumber (text))
            return clampedNumber (text, 0.0, 1.0);
        // Decibels are capped at the level for full position, with no lower cap here; a failed
        // conversion gives 0.
        const auto decibels = juce::jmin (ValueText::sliderNumber (text), ValueText::levelDecibels (1.0));
        return ValueText::valueForDecibels (decibels).value_or (0.0);
    });
}

//==============================================================================
namespace Tavrik
{
void Knob::LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    const auto r = (float) KnobArcs::radius (width, height);
    const auto cx = (float) x + 0.5f * (float) width;
    const auto cy = (float) y + 0.5f * (float) height;
    // The pointer angle is sliderPos's share of the way from startAngle to endAngle.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto grey = juce::Colour (Palette::grey);

    // The ring of arcs, 4 px outside the cap, takes its opacity from the value; the cap turns
    // white while hovered.
    g.setColour (grey.withAlpha (KnobArcs::alphaFor (slider.getValue())));
    g.strokePath (KnobArcs::arcs (0, KnobArcs::count, cx, cy, r + 4.0f), juce::PathStrokeType (2.5f));
    KnobArcs::drawCap (g, cx, cy, r, angle, slider.isMouseOver() ? juce::Colours::white : grey);
}

Knob::Knob()
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, (double) 0.001f);
    setLookAndFeel (&lookAndFeel);
}

Knob::~Knob()
{
    // Cleared before the lookAndFeel member is destroyed, so the component never points at a
    // destroyed LookAndFeel.
    setLookAndFeel (nullptr);
}
} // namespace Tavrik

//==============================================================================
TouchArea::TouchArea (juce::Component& controlToPress) : control (controlToPress)
{
    // The area never takes focus; keyboard use goes to the control itself.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAccessible (false); // a screen reader meets the control itself
}

bool TouchArea::hitTest (int, int)
{
    // Takes presses anywhere in its bounds, but only while the control is visible; a hidden
    // control leaves the area transparent to the mouse.
    return control.isVisible();
}

void TouchArea::mouseEnter (const juce::MouseEvent&)
{
    // Hover is set only from the normal state, so a held-down look is not overwritten.
    if (auto* b = button(); b != nullptr && b->isEnabled() && b->getState() == juce::Button::buttonNormal)
        b->setState (juce::Button::buttonOver);
}

void TouchArea::mouseExit (const juce::MouseEvent&)
{
    if (auto* b = button(); b != nullptr && b->getState() == juce::Button::buttonOver)
        b->setState (juce::Button::buttonNormal);
}

void TouchArea::mouseDown (const juce::MouseEvent& e)
{
    // When button() gives a button, the area drives its state and the button sees no mouse event;
    // any other control gets the event in its own coordinates.
    if (auto* b = button())
    {
        if (b->isEnabled() && e.mods.isLeftButtonDown())
            b->setState (juce::Button::buttonDown);
        return;
    }
    control.mouseDown (e.getEventRelativeTo (&control));
}

void TouchArea::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* b = button())
    {
        // Sliding off the area lets go, as sliding off a button does.
        if (b->isEnabled() && e.mods.isLeftButtonDown())
            b->setState (getLocalBounds().contains (e.getPosition()) ? juce::Button::buttonDown : juce::Button::buttonNormal);
        return;
    }
    control.mouseDrag (e.getEventRelativeTo (&control));
}

void TouchArea::mouseUp (const juce::MouseEvent& e)
{
    if (auto* b = button())
    {
        const bool inside = getLocalBounds().contains (e.getPosition());
        // A click needs the button to still be down and the release to land inside the area.
        const bool clicked = b->getState() == juce::Button::buttonDown && inside;
        b->setState (inside ? juce::Button::buttonOver : juce::Button::buttonNormal);
        if (clicked)
            b->triggerClick();
        return;
    }
    control.mouseUp (e.getEventRelativeTo (&control));
}

void TouchArea::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Buttons get no double-click; each press and release already clicks.
    if (button() == nullptr)
        control.mouseDoubleClick (e.getEventRelativeTo (&control));
}

void TouchArea::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel always goes to the control, button or not.
    control.mouseWheelMove (e.getEventRelativeTo (&control), wheel);
}

juce::String TouchArea::getTooltip()
{
    // Shows the control's own tooltip, or none when the control offers none.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&control))
        return client->getTooltip();
    return {};
}
