/*
 * Tests the Tavrik look-and-feel classes by querying them directly or painting into offscreen ARGB
 * images and sampling pixels. Covered are the embedded Open Sans faces and scheme fonts, the
 * colour table and how its values derive from a few base colours, flat combo boxes and buttons,
 * popup menu items and background, the corner resize grip, and the two-sided pan knob of
 * LookAndFeelLR. Sample points come from the drawing geometry, and expected colours mostly repeat
 * entries of the colour table.
 */
#include "LookAndFeel.h"
#include "Widgets.h"

#include <gtest/gtest.h>

namespace
{
TEST (Fonts, EachFaceIsMadeOnceForTheProcess)
{
    using Tavrik::Fonts::Face;
    const juce::StringArray styles { "Regular", "Medium", "SemiBold", "Bold" };
    for (auto face : { Face::regular, Face::medium, Face::semiBold, Face::bold })
    {
        const auto first = Tavrik::Fonts::typeface (face);
        ASSERT_NE (first, nullptr);
        // Equal raw pointers from two calls show the typeface is kept and returned again rather
        // than rebuilt on each call.
        EXPECT_EQ (first.get(), Tavrik::Fonts::typeface (face).get());
        EXPECT_EQ (first->getName(), "Open Sans");
        // The style list is indexed by the enum's integer value, so it must stay in the enum's
        // order; spaces are removed so a style written with a space still matches.
        EXPECT_TRUE (first->getStyle().removeCharacters (" ").containsIgnoreCase (styles[(int) face])) << first->getStyle();
    }
    EXPECT_NE (Tavrik::Fonts::typeface (Face::regular).get(), Tavrik::Fonts::typeface (Face::bold).get());
}

TEST (Fonts, TheSchemeFonts)
{
    struct Case
    {
        juce::Font font;
        float height, kerning;
        Tavrik::Fonts::Face face;
    };
    using Tavrik::Fonts::Face;
    const Case cases[] = {
        { Tavrik::Fonts::buttonFont(), 17.0f, 0.0f, Face::bold },
        { Tavrik::Fonts::uiFont(), 14.0f, 0.05f, Face::semiBold },
        { Tavrik::Fonts::doubleSizeUiFont(), 28.0f, 0.05f, Face::semiBold },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning);
        EXPECT_EQ (c.font.getTypefacePtr().get(), Tavrik::Fonts::typeface (c.face).get());
    }

    // The embedded face really draws: a line of text has ink.
    juce::Image canvas (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g (canvas);
    g.setColour (juce::Colours::white);
    g.setFont (Tavrik::Fonts::uiFont());
    g.drawText ("PITCH 1", 0, 0, 200, 30, juce::Justification::centred);
    int ink = 0;
    // Counts pixels more than half opaque; over 40 of them means the face produced glyphs rather
    // than an empty drawing.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            ink += canvas.getPixelAt (x, y).getAlpha() > 128;
    EXPECT_GT (ink, 40);
}

TEST (SchemeColours, TheTableOfTheBase)
{
    Tavrik::LookAndFeel laf;
    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    const Case cases[] = {
        { juce::ComboBox::backgroundColourId, 0xff2a2a2a }, { juce::ComboBox::textColourId, 0xffd2d1d1 },
        { juce::PopupMenu::backgroundColourId, 0xff171717 }, { juce::PopupMenu::textColourId, 0xffa5a4a4 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff }, { juce::PopupMenu::highlightedBackgroundColourId, 0x1aa5a4a4 },
        { juce::TextButton::textColourOffId, 0xffa5a4a4 }, { juce::DrawableButton::backgroundOnColourId, 0x00000000 },
        { juce::Label::textColourId, 0xffa5a4a4 }, { juce::Label::backgroundWhenEditingColourId, 0x1aa5a4a4 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff }, { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
        { juce::TextEditor::highlightColourId, 0x80a5a4a4 }, { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { juce::Slider::textBoxHighlightColourId, 0x80a5a4a4 }, { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxTextColourId, 0xffa5a4a4 }, { juce::Slider::thumbColourId, 0xffa5a4a4 },
        { juce::Slider::backgroundColourId, 0x26a5a4a4 }, { juce::Slider::trackColourId, 0x80a5a4a4 },
        { juce::BubbleComponent::backgroundColourId, 0xff000000 }, { juce::BubbleComponent::outlineColourId, 0xff000000 },
        { juce::TooltipWindow::textColourId, 0xffc3c2c2 }, { juce::CaretComponent::caretColourId, 0xffffffff },
        { juce::ListBox::backgroundColourId, 0xaa212121 }, { juce::ListBox::outlineColourId, 0xff000000 },
    };
    // The id is printed in hex on failure so the failing colour id can be found.
    for (const auto& c : cases)
        EXPECT_EQ (laf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    // The table's values are the scheme's four colours, brightened and faded.
    const auto grey = juce::Colour (0xffa5a4a4);
    const auto black = juce::Colour (0xff000000);
    // Recomputes the derived entries from the base colours, so the table and its derivation must
    // agree; black brightened by 0.2, for example, is the combo box background.
    EXPECT_EQ (black.brighter (0.2f).getARGB(), 0xff2a2a2au);
    EXPECT_EQ (grey.brighter (1.0f).getARGB(), 0xffd2d1d1u);
    EXPECT_EQ (grey.brighter (0.5f).getARGB(), 0xffc3c2c2u);
    EXPECT_EQ (black.brighter (0.15f).withAlpha (0.666f).getARGB(), 0xaa212121u);
}

TEST (SchemeDrawing, NoShadowsAndNoButtonBackground)
{
    Tavrik::LookAndFeel laf;
    juce::Component component;
    EXPECT_EQ (laf.createDropShadowerForComponent (component), nullptr);

    juce::TextButton button ("A");
    juce::Image canvas (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (canvas);
    button.setBounds (0, 0, 20, 20);
    // Even a red, highlighted, pressed background leaves the centre transparent.
    laf.drawButtonBackground (g, button, juce::Colours::red, true, true);
    EXPECT_EQ (canvas.getPixelAt (10, 10).getAlpha(), 0);
    // The requested height of 100 is ignored: the button font stays at 17 like buttonFont.
    EXPECT_EQ (laf.getTextButtonFont (button, 100).getHeight(), 17.0f);
}

TEST (SchemeDrawing, ComboBoxIsAFlatRectangleWithoutArrow)
{
    Tavrik::LookAndFeel laf;
    juce::ComboBox box;
    box.setLookAndFeel (&laf);
    juce::Image canvas (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (canvas);
        laf.drawComboBox (g, 120, 24, false, 100, 0, 20, 24, box);
    }
    // The points are both corners and the middle of each end; 110,12 lies in the 20-pixel button
    // area starting at x=100, where an arrow would be drawn, yet shows the same fill.
    for (auto point : { juce::Point<int> (0, 0), juce::Point<int> (60, 12), juce::Point<int> (110, 12), juce::Point<int> (119, 23) })
        EXPECT_EQ (canvas.getPixelAt (point.x, point.y).getARGB(), 0xff2a2a2au);
    // Detaches the look-and-feel so the box holds no pointer to it when the locals are destroyed.
    box.setLookAndFeel (nullptr);
}

// Paints one menu item into a fresh image.
juce::Image menuItem (bool active, bool highlighted, bool ticked)
{
    Tavrik::LookAndFeel laf;
    juce::Image canvas (juce::Image::ARGB, 200, 24, true);
    juce::Graphics g (canvas);
    // Draws no separator, text, shortcut, icon or sub-menu, so only the highlight and the tick can
    // reach the image.
    laf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, highlighted, ticked, false, "", "", nullptr, nullptr);
    return canvas;
}

TEST (PopupMenu, ATickedItemShowsATriangleLeftOfItsText)
{
    const auto ticked = menuItem (true, false, true);
    const auto plain = menuItem (true, false, false);
    // The icon area is as wide as the 14-pixel font; the triangle sits at
    // 0.75 of that width and 0.55 of the item's height, in item coordinates.
    const auto tip = ticked.getPixelAt (10, 12);
    EXPECT_GT (tip.getAlpha(), 128);
    // A red channel of 0xa5 matches the popup menu text colour of the table; the plain item's
    // transparent pixel at the same spot shows the ink comes from the tick.
    EXPECT_EQ (tip.getRed(), 0xa5);
    EXPECT_EQ (plain.getPixelAt (10, 12).getAlpha(), 0);
}

TEST (PopupMenu, HighlightFillsOnlyActiveItems)
{
    const auto highlight = menuItem (true, true, false).getPixelAt (100, 12);
    // The alpha matches the highlighted background entry of the table; an inactive item paints
    // nothing at the same point.
    EXPECT_EQ (highlight.getAlpha(), 0x1a);
    EXPECT_NEAR (highlight.getRed(), 0xa5, 3);
    EXPECT_EQ (menuItem (false, true, false).getPixelAt (100, 12).getAlpha(), 0);

    // A disabled item's tick is drawn at half the text colour's alpha.
    EXPECT_NEAR (menuItem (false, true, true).getPixelAt (10, 12).getAlpha(), 128, 2);
}

TEST (PopupMenu, BackgroundWithAFaintOutline)
{
    Tavrik::LookAndFeel laf;
    juce::Image canvas (juce::Image::ARGB, 50, 50, true);
    {
        juce::Graphics g (canvas);
        laf.drawPopupMenuBackground (g, 50, 50);
    }
    EXPECT_EQ (canvas.getPixelAt (25, 25).getARGB(), 0xff171717u);
    // Black at 0.2 over the background.
    const auto edge = canvas.getPixelAt (0, 25);
    EXPECT_EQ (edge.getAlpha(), 255);
    // An opaque pixel whose red is below the fill's 0x17 shows the outline darkens the fill rather
    // than replacing it.
    EXPECT_LT (edge.getRed(), 0x17);
}

TEST (CornerResizer, SixSquaresInTheLowerRightTriangle)
{
    const auto grip = Tavrik::LookAndFeel::cornerGrip (16, 16);
    // Cells start at 0, 5.873 and 11.745 and are 4.2547 wide, before the 0.8 scale.
    auto inCell = [&grip] (int column, int row) {
        const float starts[] = { 0.0f, 5.873f, 11.745f };
        // Sampling at a cell's start plus 2.1, about half of its 4.2547 width, hits the cell
        // centre; the 0.8 factor maps grid coordinates to the grip's drawn size.
        return grip.contains ((starts[column] + 2.1f) * 0.8f, (starts[row] + 2.1f) * 0.8f);
    };
    // Row 0 has one square, row 1 two, row 2 three: six of nine cells, the lower-right triangle.
    const bool expected[3][3] = { { false, false, true }, { false, true, true }, { true, true, true } }; // [row][column]
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ (inCell (column, row), expected[row][column]) << column << "," << row;

    // The same scale moves the grip's right edge from 16 to 12.8.
    EXPECT_NEAR (grip.getBounds().getRight(), 16.0f * 0.8f, 0.01f);

    // A false first argument gives the grey at reduced alpha; with it true the grey is opaque, and
    // with both true another opaque colour is used.
    EXPECT_EQ (Tavrik::LookAndFeel::cornerGripColour (false, false).getARGB(), 0x4ca5a4a4u);
    EXPECT_EQ (Tavrik::LookAndFeel::cornerGripColour (true, false).getARGB(), 0xffa5a4a4u);
    EXPECT_EQ (Tavrik::LookAndFeel::cornerGripColour (true, true).getARGB(), 0xffed562bu);
}

TEST (PanKnob, OneSideLightsAsTheKnobTurns)
{
    struct Case
    {
        double value;
        float left, right;
    };
    const Case cases[] = { { 0.0, 1.0f, 0.333f }, { 0.5, 0.333f, 0.333f }, { 1.0, 0.333f, 1.0f }, { 0.25, 0.6665f, 0.333f } };
    for (const auto& c : cases)
    {
        // The side the knob turns toward rises linearly from 0.333 at the centre to 1 at its end
        // while the other stays at 0.333; 0.25 is halfway to the left end, so left is 0.333 +
        // 0.667 * 0.5 = 0.6665.
        const auto [left, right] = Tavrik::LookAndFeelLR::groupAlphas (c.value);
        EXPECT_NEAR (left, c.left, 1.0e-4) << c.value;
        EXPECT_NEAR (right, c.right, 1.0e-4) << c.value;
    }
}

TEST (PanKnob, DrawsArcsCapAndPointer)
{
    Tavrik::LookAndFeelLR laf;
    juce::Slider knob;
    knob.setRange (0.0, 1.0);
    knob.setValue (0.0);
    juce::Image canvas (juce::Image::ARGB, 60, 60, true);
    {
        juce::Graphics g (canvas);
        const auto params = knob.getRotaryParameters();
        // The knob sits at 0, fully left, so the left group should be lit and the right one dim.
        laf.drawRotarySlider (g, 0, 0, 60, 60, 0.0f, params.startAngleRadians, params.endAngleRadians, knob);
    }
    // r = 24; the arcs at radius 28: at -75 degrees (left group) bright, at +75 dim.
    auto arcPixel = [&canvas] (double degrees) {
        const auto a = juce::degreesToRadians (degrees);
        // Angles run clockwise from straight up about the centre at 30,30, so -75 degrees lies on
        // the upper left of the knob.
        return canvas.getPixelAt (juce::roundToInt (30 + 28 * std::sin (a)), juce::roundToInt (30 - 28 * std::cos (a)));
    };
    EXPECT_GT (arcPixel (-75).getAlpha(), 200);
    EXPECT_LT (arcPixel (75).getAlpha(), 120);
    // The right arc is dim but still drawn, matching the 0.333 alpha of the unlit group.
    EXPECT_GT (arcPixel (75).getAlpha(), 40);
    // This point is 10 pixels below the centre, well inside the radius of 24, where the cap is
    // painted.
    EXPECT_EQ (canvas.getPixelAt (30, 40).getARGB(), 0xffa5a4a4u); // the grey cap
}
} // namespace
