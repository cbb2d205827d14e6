#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tavrik
{
/** The four Open Sans faces compiled into the plug-in, each created once for
    the whole process and shared by every window and look and feel. */
namespace Fonts
{
    enum class Face
    {
        regular,
        medium,
        semiBold,
        bold
    };

    juce::Typeface::Ptr typeface (Face face);
    juce::Font font (Face face, float height, float extraKerning = 0.0f);

    juce::Font buttonFont();         // Bold 17
    juce::Font uiFont();             // SemiBold 14, kerning 0.05
    juce::Font doubleSizeUiFont();   // SemiBold 28: the UI font inside the half-scaled front panel
} // namespace Fonts

/** The scheme's colours. */
namespace Palette
{
    constexpr juce::uint32 grey = 0xffa5a4a4;
    constexpr juce::uint32 orange = 0xffed562b;
} // namespace Palette

/** The base of every look and feel of the plug-in: a dark grey scheme, the
    embedded fonts, flat combo boxes and buttons, grey menus with a triangle
    for a tick, a six-square corner grip and no drop shadows. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;
    /** Bitmap sliders travel exactly as far as their thumb is drawn, so a click
        on the track lands the thumb's centre under the mouse. */
    int getSliderThumbRadius (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image& cachedImage) override;

    /** The corner grip's outline for a w × h area, before its colour. */
    static juce::Path cornerGrip (int w, int h);
    static juce::Colour cornerGripColour (bool isMouseOver, bool isMouseDragging);
};

/** The arcs around a vector knob: ten short arcs, in one group or split into
    a left and a right group of five. */
struct KnobArcs
{
    static constexpr int count = 10;
    static constexpr float halfWidth = 0.19896755f;   // 11.4 degrees
    static constexpr float spacing = 0.5235988f;      // 30 degrees
    static constexpr float firstAngle = -2.3561945f;  // -135 degrees, clockwise from twelve o'clock

    /** Arcs first .. first + num - 1 of the ten, radius r around (cx, cy). */
    static juce::Path arcs (int first, int num, float cx, float cy, float r);
    /** The knob's radius for its bounds: half the smaller side, less 6. */
    static int radius (int width, int height) { return juce::jmin (width / 2, height / 2) - 6; }
    /** The alpha of an arc group lit to a fraction 0..1. */
    static float alphaFor (double lit) { return (float) (0.333 + 0.667 * lit); }
    /** Draws the round cap and its black pointer at the slider's angle. */
    static void drawCap (juce::Graphics&, float cx, float cy, float r, float angle, juce::Colour capColour);
};

/** The settings panel's pan knob: the left arcs light while turning left, the
    right arcs while turning right; both dim at the centre. */
class LookAndFeelLR : public LookAndFeel
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    /** Always above: below, the bubble would hide the "PANNING" caption. */
    int getSliderPopupPlacement (juce::Slider&) override { return juce::BubbleComponent::above; }

    /** Alphas of the left and right arc groups for a pan value 0..1. */
    static std::pair<float, float> groupAlphas (double value);
};
} // namespace Tavrik
