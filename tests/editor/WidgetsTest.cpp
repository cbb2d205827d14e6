/*
 * Tests for the editor's image-based widgets: knobs, a vertical slider, a four-state footswitch
 * and a kick button. They check which filmstrip frame each widget paints, how its value reads and
 * parses as text, its step, style and range, and how mouse drags and keys move it. Frames are
 * identified by painting the widget into an offscreen image, using a strip whose frame k is grey
 * level k, and reading the centre pixel back. Text and range cases build a fresh widget per case
 * from a short kind name through makeWidget. Drag cases feed synthetic mouse events straight to
 * the slider's handlers.
 */
#include "EditorTestSupport.h"
#include "ValueText.h"
#include "ValueEntry.h"
#include "Widgets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A filmstrip whose frame k is filled with the grey level k, so a painted
// widget tells which frame it drew.
juce::Image numberedStrip (int frameWidth, int frameHeight, int frames)
{
    // Frames are stacked vertically, so frame k occupies rows k * frameHeight up to (k + 1) *
    // frameHeight - 1; the image is RGB, so every painted pixel is opaque.
    juce::Image strip (juce::Image::RGB, frameWidth, frameHeight * frames, false);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        // The grey level is a uint8, so frame numbers only stay distinct for strips of at most 256
        // frames.
        g.setColour (juce::Colour ((juce::uint8) k, (juce::uint8) k, (juce::uint8) k));
        g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
    }
    return strip;
}

// The frame a widget paints, read back from the centre pixel of its picture;
// -1 when it painted nothing.
int paintedFrame (juce::Component& widget)
{
    // The canvas starts fully transparent, which is what lets an alpha of 0 at the centre mean
    // that nothing was drawn there.
    juce::Image canvas (juce::Image::ARGB, widget.getWidth(), widget.getHeight(), true);
    {
        juce::Graphics g (canvas);
        widget.paintEntireComponent (g, true);
    }
    const auto pixel = canvas.getPixelAt (widget.getWidth() / 2, widget.getHeight() / 2);
    // Red, green and blue are all k in the numbered strip, so red alone gives the frame number.
    return pixel.getAlpha() == 0 ? -1 : pixel.getRed();
}

//==============================================================================
struct KnobFrameCase
{
    double value;
    int frames;
    int frame;
};

TEST (KnobFrame, ZeroOnlyAtTheMinimumAndTheLastOnlyAtTheMaximum)
{
    // 0.001 already leaves frame 0 and 0.999 already shows frame 100, the same as 1.0; the
    // 49-frame cases check that the last frame tracks the frame count.
    const KnobFrameCase cases[] = {
        { 0.0, 101, 0 }, { 0.001, 101, 1 }, { 0.5, 101, 50 }, { 0.999, 101, 100 }, { 1.0, 101, 100 },
        { 0.0, 49, 0 }, { 1.0, 49, 48 },
    };
    for (const auto& c : cases)
    {
        TavrikKnob knob ("knob");
        knob.setImage (numberedStrip (10, 4, c.frames), c.frames);
        // The centre pixel of the stretched picture still falls inside the single frame drawn, so
        // paintedFrame reads the same number as currentFrame.
        knob.setBounds (0, 0, 20, 8); // stretched: twice the frame size
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.currentFrame(), c.frame) << c.value;
        EXPECT_EQ (paintedFrame (knob), c.frame) << c.value;
    }
}

TEST (KnobFrame, SemitoneStepKShowsFrameK)
{
    TavrikPitchSemiTone49Knob knob ("semitone");
    knob.setImage (numberedStrip (42, 32, 49), 49);
    knob.setBounds (0, 0, 42, 32);
    // The interval is 1/48 as a float widened to double, so it is compared with that exact value
    // rather than 1.0 / 48.0.
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.020833333954215050); // 1/48 in single precision
    for (int k = 0; k <= 48; ++k)
    {
        // Each step of 1/48 must land on its own frame, from frame 0 at value 0 to frame 48 at
        // value 1.
        knob.setValue (k / 48.0, juce::dontSendNotification);
        EXPECT_EQ (knob.currentFrame(), k);
    }
}

TEST (VerticalSlider, ThumbTravelsFromTheBottomAtZeroToTheTopAtOne)
{
    struct Case
    {
        double value;
        int y;
    };
    // The expected tops follow (466 - 58) * (1 - value): 408 at 0, 0 at 1, 408 * 0.5 = 204, and
    // 408 * 0.19112 ≈ 78.
    const Case cases[] = { { 0.0, 408 }, { 1.0, 0 }, { 0.5, 204 }, { 0.80888, 78 } };

    TavrikLog15VerticalSlider slider ("level");
    juce::Image thumb (juce::Image::RGB, 78, 58, true);
    thumb.clear (thumb.getBounds(), juce::Colours::white);
    slider.setThumbImage (thumb);
    slider.setBounds (0, 0, 78, 466);
    for (const auto& c : cases)
    {
        EXPECT_EQ (TavrikVerticalSlider::thumbY (c.value, 466, 58), c.y) << c.value;

        slider.setValue (c.value, juce::dontSendNotification);
        juce::Image canvas (juce::Image::ARGB, 78, 466, true);
        {
            juce::Graphics g (canvas);
            slider.paintEntireComponent (g, true);
        }
        // The thumb is 58 rows high, so its top row is at y and its bottom row at y + 57; both
        // must be opaque.
        EXPECT_EQ (canvas.getPixelAt (39, c.y).getAlpha(), 255) << c.value;
        EXPECT_EQ (canvas.getPixelAt (39, c.y + 57).getAlpha(), 255) << c.value;
        // At y = 0 there is no row above the thumb to check for transparency.
        if (c.y > 0)
            EXPECT_EQ (canvas.getPixelAt (39, c.y - 1).getAlpha(), 0) << c.value;
    }
}

TEST (VerticalSlider, AClickOnTheTrackPutsTheThumbCentreUnderTheMouse)
{
    // The look and feel sets the slider's travel to the thumb's: the mouse
    // positions of the two ends are the thumb centres at 1 and 0.
    Tavrik::LookAndFeel lookAndFeel;
    TavrikLog15VerticalSlider slider ("level");
    slider.setLookAndFeel (&lookAndFeel);
    slider.setThumbImage (juce::Image (juce::Image::RGB, 78, 58, true));
    slider.setBounds (0, 0, 78, 466);
    // 29 is half the thumb's 58 rows, so the end positions are 29 and 466 - 29 = 437.
    EXPECT_NEAR (slider.getPositionOfValue (1.0), 29.0, 0.5);
    EXPECT_NEAR (slider.getPositionOfValue (0.0), 466.0 - 29.0, 0.5);
    // The slider is detached before the local look and feel goes out of scope.
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (Switches, FrameFollowsToggleStateAndPress)
{
    Tavrik4StateButton3PDT footswitch ("switch");
    footswitch.setImage (numberedStrip (30, 10, 4));
    footswitch.setBounds (0, 0, 30, 10);
    EXPECT_EQ (footswitch.getFrameWidth(), 30);
    EXPECT_EQ (footswitch.getFrameHeight(), 10);
    EXPECT_TRUE (footswitch.getClickingTogglesState());

    struct Case
    {
        bool on, down;
        int frame;
    };
    // The expected frame is 2 * on + down: off/up 0, off/down 1, on/up 2, on/down 3.
    for (const auto& c : { Case { false, false, 0 }, Case { false, true, 1 }, Case { true, false, 2 }, Case { true, true, 3 } })
    {
        footswitch.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (footswitch.frameIndex (c.down), c.frame);
    }
    footswitch.setToggleState (true, juce::dontSendNotification);
    // After the loop the footswitch is on and not pressed, so the painted frame is 2.
    EXPECT_EQ (paintedFrame (footswitch), 2);
}

TEST (Switches, ADisabledFootswitchIsDrawnAtFortyPercent)
{
    Tavrik4StateButton3PDT footswitch ("switch");
    // 4 by 16 pixels gives four white 4 by 4 frames, so the alpha read back comes only from how
    // the disabled button is drawn.
    juce::Image white (juce::Image::RGB, 4, 16, false);
    white.clear (white.getBounds(), juce::Colours::white);
    footswitch.setImage (white);
    footswitch.setBounds (0, 0, 4, 4);
    footswitch.setEnabled (false);

    juce::Image canvas (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (canvas);
        footswitch.paintButton (g, false, false);
    }
    // 40 % of 255 is 102, allowed to differ by one level.
    EXPECT_NEAR (canvas.getPixelAt (2, 2).getAlpha(), 0.4 * 255, 1.0);
}

TEST (Switches, KickButtonShowsItsPressedFrameAndNeverLatches)
{
    Tavrik2StateKickButton button ("step");
    button.setImage (numberedStrip (8, 8, 2));
    button.setBounds (0, 0, 8, 8);
    EXPECT_FALSE (button.getClickingTogglesState());

    juce::Image canvas (juce::Image::ARGB, 8, 8, true);
    // The same Graphics and canvas are reused for both paints; the second paint covers the first
    // because the RGB frames are opaque.
    juce::Graphics g (canvas);
    // Drawn as down, the button shows frame 1 (red 1); drawn as up, it shows frame 0.
    button.paintButton (g, false, true);
    EXPECT_EQ (canvas.getPixelAt (4, 4).getRed(), 1);
    button.paintButton (g, false, false);
    EXPECT_EQ (canvas.getPixelAt (4, 4).getRed(), 0);
}

TEST (Widgets, WithoutAnImageTheyPaintNothing)
{
    TavrikKnob knob ("knob");
    Tavrik4StateButton3PDT footswitch ("switch");
    Tavrik2StateKickButton step ("step");
    TavrikLog15VerticalSlider slider ("slider");
    // An empty image gives zero frames even though 101 was passed.
    knob.setImage ({}, 101);
    EXPECT_EQ (knob.getNumFrames(), 0);

    // The casts give the initializer list one element type, Component*.
    for (juce::Component* widget : { (juce::Component*) &knob, (juce::Component*) &footswitch, (juce::Component*) &step, (juce::Component*) &slider })
    {
        widget->setBounds (0, 0, 20, 20);
        EXPECT_EQ (paintedFrame (*widget), -1) << widget->getName();
    }
}

//==============================================================================
struct TextCase
{
    const char* widget;
    double value;
    const char* text;
};

// Only the five kinds listed build a widget; any other name gives nullptr.
std::unique_ptr<juce::Slider> makeWidget (const juce::String& kind)
{
    if (kind == "Knob10") return std::make_unique<TavrikKnob10> (kind);
    if (kind == "PlusMin50") return std::make_unique<TavrikKnobPlusMin50Int> (kind);
    if (kind == "Semitone") return std::make_unique<TavrikPitchSemiTone49Knob> (kind);
    if (kind == "Freq") return std::make_unique<TavrikFreq100To20000LogPotKnob> (kind);
    if (kind == "Level") return std::make_unique<TavrikLog15VerticalSlider> (kind);
    return nullptr;
}

TEST (WidgetText, EachClassShowsItsValueInItsUnits)
{
    // Knob10 shows value * 10 without trailing zeros; PlusMin50 shows value * 100 - 50 rounded to
    // whole cents, with a sign except at 0, so 0.583 gives 8.3, shown as +8, and 0.495 gives -0.5,
    // shown as -1; Semitone shows value * 48 - 24, so 23/48 gives -1.
    const TextCase cases[] = {
        { "Knob10", 0.384, "3.84" }, { "Knob10", 0.596, "5.96" }, { "Knob10", 0.0, "0" }, { "Knob10", 1.0, "10" },
        { "PlusMin50", 0.583, "+8 ct" }, { "PlusMin50", 0.0, "-50 ct" }, { "PlusMin50", 1.0, "+50 ct" }, { "PlusMin50", 0.5, "0 ct" },
        { "PlusMin50", 0.495, "-1 ct" }, { "PlusMin50", 0.499, "0 ct" }, { "PlusMin50", 0.505, "+1 ct" },
        { "Semitone", 0.5, "0" }, { "Semitone", 0.0, "-24" }, { "Semitone", 1.0, "+24" }, { "Semitone", 23.0 / 48.0, "-1" },
        { "Freq", 0.0, "100.00 Hz" }, { "Freq", 1.0, "20000.00 Hz" },
        { "Level", 0.0, "-Inf dB" }, { "Level", 1.0, "6.02 dB" }, { "Level", 0.80888, "0.00 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (makeWidget (c.widget)->getTextFromValue (c.value), juce::String (c.text)) << c.widget << " " << c.value;
}

TEST (WidgetText, EnteredValuesSetTheControlAsOneGestureAndNonsenseChangesNothing)
{
    struct Case
    {
        const char* widget;
        const char* text;
        double expected; // the control's value afterwards; start is 0.5
        bool applied;
    };
    // +7 semitones is (24 + 7) / 48 = 31/48; +8 ct is (8 + 50) / 100 = 0.58; spaces around a
    // number are accepted, while empty, blank or non-numeric text is refused.
    const Case cases[] = {
        { "Semitone", "+7", 31.0 / 48.0, true }, { "Semitone", " -12 ", 12.0 / 48.0, true },
        { "Level", "-Inf dB", 0.0, true }, { "PlusMin50", "+8 ct", 0.58, true },
        { "Semitone", "abc", 0.5, false }, { "Level", "", 0.5, false }, { "Freq", "   ", 0.5, false },
    };
    for (const auto& c : cases)
    {
        auto widget = makeWidget (c.widget);
        widget->setValue (0.5, juce::dontSendNotification);
        int starts = 0, ends = 0, changes = 0;
        widget->onDragStart = [&] { ++starts; };
        widget->onDragEnd = [&] { ++ends; };
        widget->onValueChange = [&] { ++changes; };
        EXPECT_EQ (Tavrik::Vexilor::ValueEntry::apply (*widget, c.text), c.applied) << c.widget << " '" << c.text << "'";
        EXPECT_NEAR (widget->getValue(), c.expected, 1.0e-3) << c.widget << " '" << c.text << "'";
        // An applied entry must open exactly one drag gesture and close it again; a refused entry
        // opens none.
        EXPECT_EQ (starts, c.applied ? 1 : 0) << c.text;
        EXPECT_EQ (ends, starts) << c.text;
    }
}

TEST (WidgetText, TypedTextGivesTheValueItNames)
{
    struct Case
    {
        const char* widget;
        const char* text;
        double value;
    };
    // Out-of-range text clamps to the ends, as with 12 and -3 on Knob10; for Freq and Level a bare
    // number with no unit is taken as the normalised value itself, so Level "3" clamps to 1.0; kHz
    // multiplies by 1000.
    const Case cases[] = {
        { "Knob10", "3.84", 0.384 }, { "Knob10", " +5", 0.5 }, { "Knob10", "12", 1.0 }, { "Knob10", "-3", 0.0 },
        { "PlusMin50", "+8", 0.58 }, { "PlusMin50", "+8 ct", 0.58 }, { "PlusMin50", "-50", 0.0 }, { "PlusMin50", "99", 1.0 },
        { "Semitone", "+7", 31.0 / 48.0 }, { "Semitone", "-24", 0.0 }, { "Semitone", "0", 0.5 }, { "Semitone", "30", 1.0 },
        { "Freq", "100.00 Hz", 0.0 }, { "Freq", "20000 Hz", 1.0 }, { "Freq", "50 Hz", 0.0 }, { "Freq", "30 kHz", 1.0 },
        { "Freq", "0.25", 0.25 }, { "Freq", "1 kHz", *Tavrik::Vexilor::ValueText::valueForHz (1000.0) },
        { "Level", "-Inf dB", 0.0 }, { "Level", "6.02 dB", 0.9999807 }, { "Level", "+12 dB", 1.0 }, { "Level", "0.5", 0.5 },
        { "Level", "-6 dB", *Tavrik::Vexilor::ValueText::valueForDecibels (-6.0) }, { "Level", "3", 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (makeWidget (c.widget)->getValueFromText (c.text), c.value, 1.0e-7) << c.widget << " " << c.text;

    // The attack knob's text, both ways.
    EXPECT_NEAR (TavrikKnob::attackValueFromText ("400.0 ms"), 0.5, 1.0e-9);
    // 9000 ms maps to the top of the attack range; a bare number is again read as the normalised
    // value.
    EXPECT_NEAR (TavrikKnob::attackValueFromText ("9000 ms"), 1.0, 1.0e-9);
    EXPECT_NEAR (TavrikKnob::attackValueFromText ("0.25"), 0.25, 1.0e-9);

    // Text and value agree both ways where the text is exact.
    auto level = makeWidget ("Level");
    EXPECT_NEAR (level->getValueFromText ("0.00 dB"), std::log (16.5) / std::log (32.0), 1.0e-9);
    // Converting -12.00 dB to a value and back must give exactly the same text.
    EXPECT_EQ (level->getTextFromValue (level->getValueFromText ("-12.00 dB")), "-12.00 dB");
}

TEST (WidgetRanges, StepsAndStyles)
{
    struct Case
    {
        const char* widget;
        double interval;
        juce::Slider::SliderStyle style;
    };
    const Case cases[] = {
        { "Knob10", 0.001, juce::Slider::RotaryVerticalDrag }, { "PlusMin50", 0.001, juce::Slider::RotaryVerticalDrag },
        { "Freq", 0.001, juce::Slider::RotaryVerticalDrag }, { "Level", 0.00001, juce::Slider::LinearVertical },
    };
    for (const auto& c : cases)
    {
        auto widget = makeWidget (c.widget);
        EXPECT_DOUBLE_EQ (widget->getInterval(), c.interval) << c.widget;
        EXPECT_EQ (widget->getSliderStyle(), c.style) << c.widget;
        // None of these widgets shows JUCE's own text box, and each one runs from 0 to 1.
        EXPECT_EQ (widget->getTextBoxPosition(), juce::Slider::NoTextBox) << c.widget;
        EXPECT_EQ (widget->getMinimum(), 0.0);
        EXPECT_EQ (widget->getMaximum(), 1.0);
    }
    EXPECT_EQ (TavrikKnob ("plain").getInterval(), 0.0);
    // The interval is the float 0.001 widened to double, which is not exactly 0.001.
    EXPECT_DOUBLE_EQ (Tavrik::Knob().getInterval(), (double) 0.001f);
}
} // namespace

//==============================================================================
namespace
{
/** A left-button press or drag at (x, y) on the widget, as the framework delivers it. */
juce::MouseEvent pointerAt (juce::Component& widget, float x, float y, bool shift, bool dragged)
{
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                          | (shift ? juce::ModifierKeys::shiftModifier : 0));
    const auto now = juce::Time::getCurrentTime();
    // The mouse-down position is always (x, 40), so every drag is measured from a press at y = 40.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &widget, &widget, now, { x, 40.0f }, now, 1, dragged);
}

/** How far along its travel a press at y = 40 and drags to each y in turn
    move a control, Shift held for the marked ones. */
double dragDistance (juce::Slider& widget, std::initializer_list<std::pair<float, bool>> drags)
{
    // Every measurement starts from the middle of the travel.
    widget.setValue (0.5, juce::dontSendNotification);
    widget.mouseDown (pointerAt (widget, 10.0f, 40.0f, false, false));
    const double pressed = widget.valueToProportionOfLength (widget.getValue());
    for (const auto& [y, shift] : drags)
        widget.mouseDrag (pointerAt (widget, 10.0f, y, shift, true));
    // The release is at the last drag's y, so the drag list must not be empty.
    widget.mouseUp (pointerAt (widget, 10.0f, drags.end()[-1].first, false, true));
    return widget.valueToProportionOfLength (widget.getValue()) - pressed;
}
} // namespace

TEST (Widgets, ShiftDragMovesKnobsAndSlidersATenthAsFarWithoutAJumpWhenShiftChanges)
{
    TavrikKnob knob ("knob");
    TavrikLog15VerticalSlider slider ("slider");
    for (juce::Slider* widget : { (juce::Slider*) &knob, (juce::Slider*) &slider })
    {
        SCOPED_TRACE (widget->getName().toStdString());
        // A range with interval 0 keeps small fine moves from being rounded to a step.
        widget->setRange (0.0, 1.0);
        widget->setBounds (0, 0, 20, 200);
        // A plain drag of 10 pixels up, from 40 to 30, gives the reference distance.
        const double plain = dragDistance (*widget, { { 30.0f, false } });
        // The reference must be large enough for the tenth and the mixed sum to be measurable.
        ASSERT_GT (std::abs (plain), 0.01);
        EXPECT_NEAR (dragDistance (*widget, { { 30.0f, true } }), plain / 10.0, 1e-6);
        // Shift pressed halfway and released again: a tenth of the middle part only.
        EXPECT_NEAR (dragDistance (*widget, { { 35.0f, false }, { 30.0f, true }, { 25.0f, false } }),
                     plain * (0.5 + 0.05 + 0.5), 1e-6);
    }
}

//==============================================================================
TEST (Widgets, ArrowKeysStepKnobsAndSlidersShiftFinelyStepsStaySteps)
{
    const auto up = juce::KeyPress (juce::KeyPress::upKey);
    const auto shiftDown = juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0);
    struct Case
    {
        const char* widget;
        juce::KeyPress key;
        double travel;
    };
    // Plain arrows move 1 % of the travel and Shift moves 0.1 %, except that the semitone knob
    // keeps its 1/48 step either way.
    const Case cases[] {
        { "knob", up, 0.01 },
        { "knob", shiftDown, -0.001 },
        { "slider", up, 0.01 },
        { "slider", shiftDown, -0.001 },
        { "semitones", up, 1.0 / 48.0 },        // one semitone
        { "semitones", shiftDown, -1.0 / 48.0 }, // no finer step exists
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.widget);
        std::unique_ptr<juce::Slider> widget;
        if (juce::String (c.widget) == "knob") widget = std::make_unique<TavrikKnob> (c.widget);
        else if (juce::String (c.widget) == "slider") widget = std::make_unique<TavrikLog15VerticalSlider> (c.widget);
        else widget = std::make_unique<TavrikPitchSemiTone49Knob> (c.widget);
        widget->setValue (0.5, juce::dontSendNotification);
        const double before = widget->valueToProportionOfLength (widget->getValue());
        EXPECT_TRUE (widget->keyPressed (c.key));
        EXPECT_NEAR (widget->valueToProportionOfLength (widget->getValue()) - before, c.travel, 1e-6);
        // The widgets take keyboard focus but do not grab it on a mouse click.
        EXPECT_TRUE (widget->getWantsKeyboardFocus());
        EXPECT_FALSE (widget->getMouseClickGrabsKeyboardFocus());
    }
    // Keys the host may want pass through.
    TavrikKnob knob ("knob");
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress ('a')));
}

TEST (Widgets, SpaceAndReturnFlipASwitchAndPressAStep)
{
    Tavrik4StateButton3PDT footswitch ("switch");
    int steps = 0;
    Tavrik2StateKickButton step ("step");
    step.onClick = [&] { ++steps; };
    for (const auto key : { juce::KeyPress::spaceKey, juce::KeyPress::returnKey })
    {
        // The state is captured before each key, so each of Space and Return must flip it once
        // more.
        const bool was = footswitch.getToggleState();
        EXPECT_TRUE (footswitch.keyPressed (juce::KeyPress (key)));
        EXPECT_TRUE (step.keyPressed (juce::KeyPress (key)));
        deliverPendingMessages();
        EXPECT_NE (footswitch.getToggleState(), was);
    }
    // The step's onClick fires once per key, two keys in all.
    EXPECT_EQ (steps, 2);
}
