/*
 * Gives the plugin its typefaces and its dark look. The Fonts functions build the four embedded
 * Open Sans faces once and hand out fonts of a given size from them, and each font getter of
 * LookAndFeel goes through them. The LookAndFeel constructor sets the colour scheme. Its overrides
 * draw text-only buttons, flat popup menus and combo boxes, a grid-shaped corner grip and shadowed
 * call-out boxes. KnobArcs and LookAndFeelLR draw a rotary knob as a capped pointer ringed by two
 * groups of arcs, each lit by how far the value lies to its side of the middle.
 */
#include "LookAndFeel.h"

#include "Widgets.h"

#include <BinaryData.h>

#include <array>

namespace Tavrik
{
namespace Fonts
{
    juce::Typeface::Ptr typeface (Face face)
    {
        // Decoding a face costs a few milliseconds and ~130 KB: once per process.
        static const std::array<juce::Typeface::Ptr, 4> faces {
            juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansRegular_ttf, (size_t) BinaryData::OpenSansRegular_ttfSize),
            juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansMedium_ttf, (size_t) BinaryData::OpenSansMedium_ttfSize),
            juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansSemiBold_ttf, (size_t) BinaryData::OpenSansSemiBold_ttfSize),
            juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansBold_ttf, (size_t) BinaryData::OpenSansBold_ttfSize)
        };
        // The Face value indexes the faces in the order they are created: regular, medium,
        // semi-bold, bold.
        return faces[(size_t) face];
    }

    juce::Font font (Face face, float height, float extraKerning)
    {
        auto result = juce::Font (typeface (face)).withHeight (height);
        // The kerning factor is applied only when it is non-zero, so plain fonts keep the
        // typeface's own spacing.
        return extraKerning != 0.0f ? result.withExtraKerningFactor (extraKerning) : result;
    }

    juce::Font buttonFont() { return font (Face::bold, 17.0f); }
    juce::Font uiFont() { return font (Face::semiBold, 14.0f, 0.05f); }
    // Twice the height of uiFont, with the same face and the same kerning.
    juce::Font doubleSizeUiFont() { return font (Face::semiBold, 28.0f, 0.05f); }
} // namespace Fonts

//==============================================================================
LookAndFeel::LookAndFeel()
{
    using namespace juce;
    // Used to hide backgrounds and outlines that the base look would otherwise draw.
    const auto transparent = Colour (0x00000000);

    setColour (ComboBox::backgroundColourId, Colour (0xff2a2a2a));
    setColour (ComboBox::textColourId, Colour (0xffd2d1d1));
    setColour (PopupMenu::backgroundColourId, Colour (0xff171717));
    setColour (PopupMenu::textColourId, Colour (Palette::grey));
    setColour (PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (PopupMenu::highlightedBackgroundColourId, Colour (0x1aa5a4a4));
    setColour (TextButton::textColourOffId, Colour (Palette::grey));
    setColour (DrawableButton::backgroundOnColourId, transparent);
    setColour (Label::textColourId, Colour (Palette::grey));
    setColour (Label::backgroundWhenEditingColourId, Colour (0x1aa5a4a4));
    setColour (TextEditor::highlightedTextColourId, juce::Colours::white);
    setColour (TextEditor::focusedOutlineColourId, transparent);
    setColour (TextEditor::highlightColourId, Colour (0x80a5a4a4));
    setColour (Slider::textBoxBackgroundColourId, transparent);
    setColour (Slider::textBoxHighlightColourId, Colour (0x80a5a4a4));
    setColour (Slider::textBoxOutlineColourId, transparent);
    setColour (Slider::textBoxTextColourId, Colour (Palette::grey));
    setColour (Slider::thumbColourId, Colour (Palette::grey));
    setColour (Slider::backgroundColourId, Colour (0x26a5a4a4));
    setColour (Slider::trackColourId, Colour (0x80a5a4a4));
    setColour (BubbleComponent::backgroundColourId, juce::Colours::black);
    setColour (BubbleComponent::outlineColourId, juce::Colours::black);
    setColour (TooltipWindow::textColourId, Colour (0xffc3c2c2));
    setColour (CaretComponent::caretColourId, juce::Colours::white);
    setColour (ListBox::backgroundColourId, Colour (0xaa212121));
    setColour (ListBox::outlineColourId, juce::Colours::black);
}

std::unique_ptr<juce::DropShadower> LookAndFeel::createDropShadowerForComponent (juce::Component&)
{
    // Returning no shadower leaves components, popups included, without a drop shadow.
    return nullptr;
}

// Left empty, so text buttons draw only their text; drawButtonText supplies all of their
// appearance.
void LookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return Fonts::buttonFont();
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    // Hover turns the text white whatever the toggle or enabled state; otherwise the on or off
    // colour is used, at half alpha when the button is disabled.
    if (button.isMouseOver())
        g.setColour (juce::Colours::white);
    else
        g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                : juce::TextButton::textColourOffId)
                         .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // Example: a 100 × 30 button gives yIndent min(4, 9) = 4, cornerSize 15 and fontHeight
    // round(17 × 0.6) = 10. The side indents are then min(10, 2 + 15/2) = 9 each, which leaves a
    // text width of 82 on up to two lines.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    // Indents can use up a very narrow button, and then nothing is drawn.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (0x33000000));
    // A one-pixel dark border is drawn over the fill's edge.
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // The line sits half-way down the item and is inset 5 px at each side. Example: a height
        // of 11 removes round(5.5 − 0.5) = 5 px above the line.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A colour passed in by the caller takes the place of the menu's text colour.
    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    // Inactive items are only dimmed and get no highlight, even when the mouse is over them.
    if (! isActive)
    {
        g.setColour (textColour.withMultipliedAlpha (0.5f));
    }
    else if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    // The horizontal inset is at most 5 px, and narrower menus get width / 20.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    // The font keeps its own height: long menus scroll rather than shrink.
    const auto font = getPopupMenuFont();
    g.setFont (font);

    // The icon column is as wide as the font is high, and it is reserved even with no icon, so
    // that all item texts start at the same x.
    auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), juce::roundToInt (font.getHeight()))).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // The extra half-font gap comes only after a real icon.
        r.removeFromLeft (juce::roundToInt (font.getHeight() * 0.5f));
    }
    else if (isTicked)
    {
        juce::Path triangle;
        // A ticked item gets a small triangle in the icon column, at three quarters of its width,
        // instead of a check mark.
        triangle.addPolygon ({ iconArea.getWidth() * 0.75f, (float) r.getHeight() * 0.55f }, 3,
                             (float) r.getHeight() * 0.2f, -0.5f);
        g.fillPath (triangle);
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // Taking the arrow's width from the right end keeps the item text from running under the
        // arrow.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    // Leaves a 3 px margin between the text and the right edge.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text area but is right-justified, at three quarters of the
        // height and slightly narrowed.
        auto shortcutFont = font.withHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font LookAndFeel::getPopupMenuFont() { return Fonts::uiFont(); }

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    // A flat fill with no outline or arrow drawn here.
    g.fillRect (0, 0, width, height);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return Fonts::uiFont(); }
juce::Font LookAndFeel::getLabelFont (juce::Label&) { return Fonts::uiFont(); }
juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&) { return Fonts::uiFont(); }

int LookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // The value bubble may go above or below the slider, whichever fits.
    return juce::BubbleComponent::above | juce::BubbleComponent::below;
}

int LookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // For a bitmap slider with a thumb, the radius is half of the thumb image's height; any other
    // slider gets the base class's radius.
    if (auto* bitmapSlider = dynamic_cast<TavrikVerticalSlider*> (&slider); bitmapSlider != nullptr && bitmapSlider->hasThumb())
        return bitmapSlider->getThumbHeight() / 2;
    return LookAndFeel_V4::getSliderThumbRadius (slider);
}

//==============================================================================
juce::Path LookAndFeel::cornerGrip (int w, int h)
{
    constexpr float gap = 1.618034f;
    // s is the side of a cell, so that three cells and two gaps fill the height. Example: h = 16
    // gives s ≈ 4.255, columns at x 0, ≈5.873 and ≈11.745, and the last column ends flush with the
    // right edge.
    const auto s = ((float) h - 2.0f * gap) / 3.0f;
    const auto width = (float) w;
    const auto height = (float) h;

    // Cells of a 3 × 3 grid, (column, row): the right column, the bottom row's
    // left and middle cells, and the centre.
    constexpr std::array<std::pair<int, int>, 6> cells { { { 2, 0 }, { 2, 1 }, { 2, 2 }, { 0, 2 }, { 1, 2 }, { 1, 1 } } };

    juce::Path grip;
    for (const auto& [column, row] : cells)
    {
        const auto x = column == 2 ? width - s : (float) column * (s + gap);
        const auto y = row == 2 ? height - s : (float) row * (s + gap);
        // When the area is narrower than the grid, cells are clipped to the space that is left.
        const auto cellWidth = juce::jmin (s, width - x);
        const auto cellHeight = juce::jmin (s, height - y);
        grip.addRoundedRectangle (x, y, cellWidth, cellHeight, 1.0f, 1.0f);
    }
    // The scaling is about the origin, so the grip shrinks toward the top-left corner of its area.
    grip.applyTransform (juce::AffineTransform::scale (0.8f));
    return grip;
}

juce::Colour LookAndFeel::cornerGripColour (bool isMouseOver, bool isMouseDragging)
{
    // Dragging takes precedence over hovering, and the idle grip is a faint grey.
    if (isMouseDragging)
        return juce::Colour (Palette::orange);
    if (isMouseOver)
        return juce::Colour (Palette::grey);
    return juce::Colour (Palette::grey).withAlpha (0.3f);
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    g.setColour (cornerGripColour (isMouseOver, isMouseDragging));
    g.fillPath (cornerGrip (w, h));
}

void LookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path, juce::Image& cachedImage)
{
    // The shadow is drawn once into the caller's image, sized to the box, and is reused on later
    // paints for as long as that image stays non-null.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    // An opaque colour is set so that the cached shadow image is drawn at full opacity.
    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (path);
    g.setColour (juce::Colours::black);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

//==============================================================================
juce::Path KnobArcs::arcs (int first, int num, float cx, float cy, float r)
{
    juce::Path path;
    // Each arc is its own subpath, centred at i × spacing + firstAngle and spanning halfWidth
    // either side, so arc indices first to first + num − 1 are spaced evenly around the knob.
    for (int i = first; i < first + num; ++i)
    {
        const auto centre = (float) i * spacing + firstAngle;
        path.addCentredArc (cx, cy, r, r, 0.0f, centre - halfWidth, centre + halfWidth, true);
    }
    return path;
}

void KnobArcs::drawCap (juce::Graphics& g, float cx, float cy, float r, float angle, juce::Colour capColour)
{
    g.setColour (capColour);
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    juce::Path pointer;
    // The pointer runs from the centre to the rim, pointing up before the rotation, and is 2.5 px
    // wide.
    pointer.addRectangle (-1.25f, -r, 2.5f, r);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (juce::Colours::black);
    g.fillPath (pointer);
}

std::pair<float, float> LookAndFeelLR::groupAlphas (double value)
{
    // The left group's strength rises from 0 at the middle to 1 at value 0, and the right group's
    // does the same toward 1. Example: 0.25 gives 0.5 and 0, while 0.5 gives 0 to both.
    const auto left = value < 0.5 ? 1.0 - 2.0 * value : 0.0;
    const auto right = value > 0.5 ? 2.0 * (value - 0.5) : 0.0;
    return { KnobArcs::alphaFor (left), KnobArcs::alphaFor (right) };
}

void LookAndFeelLR::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float startAngle, float endAngle, juce::Slider& slider)
{
    const auto r = (float) KnobArcs::radius (width, height);
    const auto cx = (float) x + 0.5f * (float) width;
    const auto cy = (float) y + 0.5f * (float) height;
    // The pointer's angle is interpolated linearly between the slider's start and end angles.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto [leftAlpha, rightAlpha] = groupAlphas (slider.getValue());
    const auto grey = juce::Colour (Palette::grey);

    g.setColour (grey.withAlpha (leftAlpha));
    // Arcs 0–4 form the left group and 5–9 the right group, and both are stroked 4 px outside the
    // cap.
    g.strokePath (KnobArcs::arcs (0, 5, cx, cy, r + 4.0f), juce::PathStrokeType (2.5f));
    g.setColour (grey.withAlpha (rightAlpha));
    g.strokePath (KnobArcs::arcs (5, 5, cx, cy, r + 4.0f), juce::PathStrokeType (2.5f));

    // The cap turns white while the mouse is over the knob and is grey otherwise.
    KnobArcs::drawCap (g, cx, cy, r, angle, slider.isMouseOver() ? juce::Colours::white : grey);
}
} // namespace Tavrik
