#include "Images.h"
#include "Layout.h"

namespace Tavrik::Vexilor::Artwork
{
namespace
{
using R = juce::Rectangle<float>;

struct Mark
{
    double dB;
    const char* text; // empty: a minor tick without a number
};

// Scale of the level sliders: each mark sits where the slider's own text
// reads that value (v = 0 reads "-Inf dB").
const Mark sliderMarks[] = {
    { 6.0, "+6" }, { 0.0, "0" }, { -3.0, "" }, { -6.0, "-6" }, { -9.0, "" },
    { -12.0, "-12" }, { -18.0, "" }, { -24.0, "-24" }, { -36.0, "" }, { -1000.0, "-Inf" },
};

int markY (const juce::Rectangle<int>& slider, const Mark& mark)
{
    const double v = mark.dB < -500.0 ? 0.0 : sliderValueForDecibels (mark.dB);
    return thumbCentreY (slider, v);
}

void drawFace (juce::Image& image)
{
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (Colours::faceTop, 0.0f, (float) topBarHeight, Colours::faceBottom, 0.0f, (float) panelSize, false));
        g.fillAll();
    }
    addBrushing (image, image.getBounds(), 2.2f, 11);
    addGrain (image, image.getBounds(), 2, 12);

    juce::Graphics g (image);
    // Soft light from above, falling off towards the bottom corners.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.035f), 650.0f, 80.0f,
                                             juce::Colours::transparentWhite, 650.0f, 1100.0f, true));
    g.fillAll();
    // Bevelled edge of the plate.
    const R plate (0.0f, 0.0f, (float) panelSize, (float) panelSize);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawRect (plate.reduced (2.0f), 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (plate, 2.0f);

    // The top bar covers this band; keep it dark so a gap never shows light.
    g.setColour (juce::Colour (0xff0f0f0f));
    g.fillRect (0, 0, panelSize, topBarHeight);
    g.setColour (juce::Colours::black);
    g.fillRect (0, topBarHeight, panelSize, 2);
}

void drawSliderTrack (juce::Graphics& g, const Fonts& fonts, const juce::Rectangle<int>& slider, int scaleSide)
{
    const float cx = (float) slider.getCentreX();
    const float top = (float) thumbCentreY (slider, 1.0), bottom = (float) thumbCentreY (slider, 0.0);

    // Ticks either side of the slot: the thumb's index line covers them exactly.
    for (const auto& mark : sliderMarks)
    {
        const float y = (float) markY (slider, mark);
        const bool major = *mark.text != 0;
        const float inner = 11.0f, outer = major ? 30.0f : 22.0f;
        const bool unity = mark.dB == 0.0;
        g.setColour (unity ? Colours::lightGrey : Colours::grey.withAlpha (major ? 0.8f : 0.45f));
        g.fillRect (R (cx - outer, y - 1.0f, outer - inner, 2.0f));
        g.fillRect (R (cx + inner, y - 1.0f, outer - inner, 2.0f));
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (R (cx - outer, y + 1.0f, outer - inner, 1.0f));
        g.fillRect (R (cx + inner, y + 1.0f, outer - inner, 1.0f));
    }

    // The slot the thumb runs in.
    drawRecess (g, R (cx - 4.0f, top - 14.0f, 8.0f, bottom - top + 28.0f), 4.0f, juce::Colour (0xff050505), 0.6f);

    if (scaleSide != 0)
    {
        const auto font = fonts.get (Face::bold, 22.0f, 0.0f);
        for (const auto& mark : sliderMarks)
        {
            if (*mark.text == 0)
                continue;
            const float y = (float) markY (slider, mark);
            const auto area = scaleSide < 0 ? R (cx - 36.0f - 60.0f, y - 12.0f, 60.0f, 24.0f)
                                            : R (cx + 36.0f, y - 12.0f, 60.0f, 24.0f);
            drawPrintedText (g, mark.text, area, font, mark.dB == 0.0 ? Colours::lightGrey : Colours::grey,
                             scaleSide < 0 ? juce::Justification::centredRight : juce::Justification::centredLeft);
        }
    }
}

void drawSectionWell (juce::Graphics& g, R area)
{
    drawRecess (g, area, 10.0f, juce::Colour (0xff1a1a1a), 1.6f);
}

void drawHeading (juce::Graphics& g, const Fonts& fonts, const juce::String& text, R area, juce::Justification justification)
{
    drawPrintedText (g, text, area, fonts.get (Face::bold, 22.0f, 0.14f), Colours::lightGrey, justification);
}

// Secondary labels: as tall as the panel allows, narrowed where the room
// between controls is short.
void drawLabel (juce::Graphics& g, const Fonts& fonts, const juce::String& text, R area,
                juce::Justification justification = juce::Justification::centred, float height = 20.0f)
{
    // Bold: the editor samples the panel without prefiltering at small
    // sizes, and thinner strokes break up at 460 pixels.
    auto font = fonts.get (Face::bold, height, 0.06f);
    font.setHorizontalScale (juce::jmin (1.0f, area.getWidth() / font.getStringWidthFloat (text)));
    drawPrintedText (g, text, area, font, Colours::grey, justification);
}

// A bezel the semitone window sits in.
void drawDisplayBezel (juce::Graphics& g, const juce::Rectangle<int>& display)
{
    const auto outer = display.toFloat().expanded (4.0f);
    drawRecess (g, outer, 4.0f, juce::Colour (0xff090909), 0.8f);
}

void drawDivider (juce::Graphics& g, float x0, float x1, float y)
{
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRect (R (x0, y, x1 - x0, 1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (R (x0, y + 1.0f, x1 - x0, 1.0f));
}

// `shift` moves a long label off its neighbour's side a little.
void drawKnobLabel (juce::Graphics& g, const Fonts& fonts, const juce::String& text, const juce::Rectangle<int>& knob, float shift = 0.0f)
{
    drawLabel (g, fonts, text, R ((float) knob.getCentreX() - 43.0f + shift, (float) knob.getBottom() - 13.0f, 86.0f, 24.0f),
               juce::Justification::centred, 21.0f);
}

void drawSwitchLabel (juce::Graphics& g, const Fonts& fonts, const juce::String& text, const juce::Rectangle<int>& button)
{
    drawLabel (g, fonts, text, R ((float) button.getRight() + 3.0f, (float) button.getY(), 46.0f, (float) button.getHeight() - 3.0f),
               juce::Justification::centredLeft, 19.0f);
}

// The card under the mixer: the harmony row (its switch and selectors are
// widgets), then a chart of common intervals for setting the semitone windows.
void drawHarmonyCard (juce::Graphics& g, const Fonts& fonts)
{
    const auto area = Bounds::harmonyCard.toFloat();
    drawRecess (g, area, 10.0f, juce::Colour (0xff1a1a1a), 1.6f);
    const float left = area.getX() + 22.0f;
    const auto& mode = Bounds::harmonyMode;
    drawHeading (g, fonts, "HARMONY", R (left, (float) mode.getY(), 140.0f, (float) mode.getHeight()), juce::Justification::centredLeft);
    drawDivider (g, area.getX() + 20.0f, area.getRight() - 20.0f, (float) mode.getBottom() + 17.0f);
    // Bezels for the selectors' windows, which sit right of their names.
    drawDisplayBezel (g, Bounds::harmonyKey.withTrimmedLeft (keyCaptionWidth + selectorCaptionGap));
    drawDisplayBezel (g, Bounds::harmonyScale.withTrimmedLeft (scaleCaptionWidth + selectorCaptionGap));

    struct Interval
    {
        const char* name;
        int semitones;
    };
    const Interval intervals[] = { { "2ND", 2 }, { "MIN 3RD", 3 }, { "MAJ 3RD", 4 }, { "4TH", 5 }, { "5TH", 7 }, { "6TH", 9 }, { "OCTAVE", 12 } };
    const float x0 = (float) mode.getX();
    const float columnWidth = (area.getRight() - 30.0f - x0) / 7.0f;
    const float headY = (float) mode.getBottom() + 28.0f, upY = headY + 32.0f, downY = upY + 42.0f;
    const float rowHeight = 34.0f;

    drawHeading (g, fonts, "INTERVALS", R (left, headY, 200.0f, 26.0f), juce::Justification::centredLeft);
    drawLabel (g, fonts, "UP", R (left, upY, 120.0f, rowHeight), juce::Justification::centredLeft, 20.0f);
    drawLabel (g, fonts, "DOWN", R (left, downY, 120.0f, rowHeight), juce::Justification::centredLeft, 20.0f);
    const auto number = fonts.get (Face::bold, 28.0f, 0.02f);
    for (int i = 0; i < 7; ++i)
    {
        const R column (x0 + columnWidth * (float) i, area.getY(), columnWidth, area.getHeight());
        drawLabel (g, fonts, intervals[i].name, column.withY (headY).withHeight (26.0f), juce::Justification::centred, 20.0f);
        drawPrintedText (g, "+" + juce::String (intervals[i].semitones), column.withY (upY).withHeight (rowHeight), number, Colours::lightGrey);
        drawPrintedText (g, "-" + juce::String (intervals[i].semitones), column.withY (downY).withHeight (rowHeight), number, Colours::lightGrey);
        if (i > 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (R (column.getX(), upY + 2.0f, 1.0f, downY - upY + rowHeight - 4.0f));
            g.setColour (juce::Colours::white.withAlpha (0.05f));
            g.fillRect (R (column.getX() + 1.0f, upY + 2.0f, 1.0f, downY - upY + rowHeight - 4.0f));
        }
    }
    drawDivider (g, area.getX() + 20.0f, area.getRight() - 20.0f, (upY + rowHeight + downY) * 0.5f - 1.0f);
}

void drawBrand (juce::Graphics& g, const Fonts& fonts)
{
    // Product name on the left, maker's mark on the right, in the band the
    // settings panel never covers.
    const R nameArea (110.0f, 202.0f, 760.0f, 60.0f);
    const auto vexilor = fonts.get (Face::semiBold, 54.0f, 0.01f);
    const auto polyvoxeter = fonts.get (Face::bold, 54.0f, 0.01f);
    const float firstWidth = vexilor.getStringWidthFloat ("Vexilor ");
    drawPrintedText (g, "Vexilor", nameArea, vexilor, Colours::lightGrey, juce::Justification::centredLeft);
    drawPrintedText (g, "Polyvoxeter", nameArea.withTrimmedLeft (firstWidth), polyvoxeter, Colours::orange, juce::Justification::centredLeft);
    drawPrintedText (g, "FOUR-VOICE HARMONIZER", R (113.0f, 256.0f, 600.0f, 24.0f), fonts.get (Face::semiBold, 19.0f, 0.3f),
                     Colours::grey, juce::Justification::centredLeft);

    const R makerArea (900.0f, 210.0f, 286.0f, 50.0f);
    const auto tavrik = fonts.get (Face::bold, 34.0f, 0.32f);
    drawPrintedText (g, "TAVRIK", makerArea, tavrik, Colours::lightGrey, juce::Justification::centredRight);
    // The maker's sign, as the About dialog's logo settles: a grey ring and
    // nested chevrons, the front one orange (two of the four at this size).
    const float textWidth = tavrik.getStringWidthFloat ("TAVRIK");
    const juce::Point<float> sign (makerArea.getRight() - textWidth - 36.0f, makerArea.getCentreY());
    const float radius = 22.0f;
    g.setColour (Colours::grey);
    g.drawEllipse (R (2.0f * radius, 2.0f * radius).withCentre (sign), 2.6f);
    auto chevron = [&] (float lift) {
        juce::Path v;
        v.startNewSubPath (sign.translated (-12.0f, -4.0f - lift));
        v.lineTo (sign.translated (0.0f, 11.0f - lift));
        v.lineTo (sign.translated (12.0f, -4.0f - lift));
        return v;
    };
    g.setColour (Colours::grey.withAlpha (0.75f));
    g.strokePath (chevron (7.0f), juce::PathStrokeType (2.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    g.setColour (Colours::orange);
    g.strokePath (chevron (0.0f), juce::PathStrokeType (3.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}
} // namespace

juce::Image drawBackground (const Fonts& fonts)
{
    juce::Image image (juce::Image::ARGB, panelSize, panelSize, true);
    drawFace (image);
    juce::Graphics g (image);

    // The bottom screws stay clear of the window's corner resizer, which
    // covers up to 45 pixels of this space in the smallest window.
    for (auto [x, y] : { std::pair { 36.0f, 94.0f }, { 1264.0f, 94.0f }, { 36.0f, 1238.0f }, { 1264.0f, 1238.0f } })
        drawScrew (g, { x, y }, 11.0f, 0.4f + x * 0.001f + y * 0.0007f);

    drawBrand (g, fonts);
    drawHarmonyCard (g, fonts);

    // Three wells: the mixer, the effects and the output.
    const float wellTop = 300.0f, wellBottom = 908.0f;
    drawSectionWell (g, R (104.0f, wellTop, 590.0f - 4.0f, wellBottom - wellTop));
    drawSectionWell (g, R (696.0f, wellTop, 266.0f, 520.0f));
    drawSectionWell (g, R (972.0f, wellTop, 214.0f, 520.0f));

    // Mixer: dry and four voices, each with its semitone window and steps.
    const char* voiceNames[] = { "DRY", "PITCH 1", "PITCH 2", "PITCH 3", "PITCH 4" };
    for (int i = 0; i < 5; ++i)
    {
        const auto& slider = Bounds::voiceSliders[i];
        drawSliderTrack (g, fonts, slider, i == 0 ? -1 : 0);
        drawHeading (g, fonts, voiceNames[i], R ((float) slider.getCentreX() - 60.0f, 312.0f, 120.0f, 30.0f), juce::Justification::centred);
    }
    for (int i = 0; i < 4; ++i)
        drawDisplayBezel (g, Bounds::semitones[i]);
    drawLabel (g, fonts, "SEMITONES", R (120.0f, 816.0f, 164.0f, 32.0f), juce::Justification::centredRight, 20.0f);
    drawLabel (g, fonts, "STEP", R (120.0f, 859.0f, 158.0f, 32.0f), juce::Justification::centredRight, 20.0f);

    // Effects: envelope, low pass, detune.
    const float fxLeft = 709.0f, fxRight = 952.0f;
    drawHeading (g, fonts, "ENVELOPE", R (fxLeft, 312.0f, 240.0f, 30.0f), juce::Justification::centredLeft);
    drawDivider (g, 700.0f, 958.0f, 478.0f);
    drawHeading (g, fonts, "LOW PASS", R (fxLeft, 486.0f, 240.0f, 30.0f), juce::Justification::centredLeft);
    drawDivider (g, 700.0f, 958.0f, 640.0f);
    drawHeading (g, fonts, "DETUNE", R (fxLeft, 648.0f, 240.0f, 30.0f), juce::Justification::centredLeft);
    juce::ignoreUnused (fxRight);

    drawKnobLabel (g, fonts, "SENSITIVITY", Bounds::envSensitivityKnob, -5.0f);
    drawKnobLabel (g, fonts, "ATTACK", Bounds::envAttackKnob);
    drawKnobLabel (g, fonts, "FREQ", Bounds::lowPassFreqKnob);
    drawKnobLabel (g, fonts, "Q", Bounds::lowPassQKnob);
    drawKnobLabel (g, fonts, "CENT", Bounds::detuneCentKnob);
    // The detune's zero: a dot at twelve o'clock, just outside the knob's scale.
    const auto centre = Bounds::detuneCentKnob.toFloat().getCentre();
    g.setColour (Colours::lightGrey);
    g.fillEllipse (R (5.0f, 5.0f).withCentre (centre.translated (0.0f, -37.0f)));
    drawKnobLabel (g, fonts, "LEVEL", Bounds::detuneLevelKnob);

    drawSwitchLabel (g, fonts, "DRY", Bounds::envDryIn);
    drawSwitchLabel (g, fonts, "DRY", Bounds::lowPassDryIn);
    drawSwitchLabel (g, fonts, "DRY", Bounds::detuneDryIn);
    drawSwitchLabel (g, fonts, "P1+P2", Bounds::detuneP1P2In);
    drawSwitchLabel (g, fonts, "P3+P4", Bounds::detuneP3P4In);

    // Output level and the on switch.
    drawSliderTrack (g, fonts, Bounds::levelSlider, 1);
    drawHeading (g, fonts, "LEVEL", R ((float) Bounds::levelSlider.getCentreX() - 60.0f, 312.0f, 120.0f, 30.0f), juce::Justification::centred);
    drawHeading (g, fonts, "ON", R ((float) Bounds::onSwitch.getCentreX() - 60.0f, (float) Bounds::onSwitch.getBottom() + 6.0f, 120.0f, 30.0f),
                 juce::Justification::centred);

    return image.convertedToFormat (juce::Image::RGB);
}
} // namespace Tavrik::Vexilor::Artwork
