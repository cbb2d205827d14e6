/*
 * Paints the control artwork as filmstrips: images whose frames are stacked top to bottom at the
 * sizes given by the FrameSize constants. Each frame shows one value or state: a knob position, a
 * semitone number, a lit mode, a selector choice, or an up/down and off/on combination. frameOf
 * slices a single frame back out. drawStrip, drawDisplay, drawLed and drawKnobFrame are shared
 * painters. Each is called with a Graphics already clipped to one frame and with its origin at the
 * frame's top left, so every drawing coordinate is local to the frame.
 */
#include "Images.h"
#include "Layout.h"

#include "Harmony.h"

namespace Tavrik::Vexilor::Artwork
{
namespace
{
constexpr float knobStartAngle = -0.75f * juce::MathConstants<float>::pi; // 7:30, like the bubble's 270 degrees
constexpr float knobSweep = 1.5f * juce::MathConstants<float>::pi;

juce::Image makeStrip (const FrameSize& size)
{
    // The final argument clears the image, so everything outside the drawn shapes stays
    // transparent.
    return juce::Image (juce::Image::ARGB, size.width, size.height * size.frames, true);
}

/** A strip of size.frames frames, one below the other: drawFrame (g, k)
    draws frame k with the origin at its top left, clipped to it. */
template <typename DrawFrame>
juce::Image drawStrip (const FrameSize& size, DrawFrame&& drawFrame)
{
    auto strip = makeStrip (size);
    juce::Graphics g (strip);
    for (int k = 0; k < size.frames; ++k)
    {
        // Restores the clip and origin after each frame. Without it, the next reduceClipRegion
        // would intersect the previous frame's clip and leave nothing to draw into.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, k * size.height, size.width, size.height);
        g.setOrigin (0, k * size.height);
        drawFrame (g, k);
    }
    return strip;
}

juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path p;
    // Angles run clockwise from twelve o'clock, in radians. The final true starts a new subpath,
    // so the arc is not joined to anything else in the path.
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return p;
}

// Fills the lens in layers: a glow when lit, then the body gradient, then a small highlight. The
// order matters because each layer paints over the last.
void drawLed (juce::Graphics& g, juce::Rectangle<float> lens, bool lit, float glowRadius)
{
    if (lit)
    {
        // The glow is drawn before the lens body so that the sharp lens covers its centre.
        drawGlow (g, lens.getSmallestIntegerContainer(), glowRadius, [&] (juce::Graphics& sg) {
            sg.setColour (Colours::orange.withAlpha (0.9f));
            sg.fillEllipse (lens.expanded (lens.getWidth() * 0.15f));
        });
        // When lit, a radial gradient centres the hot colour a little above the middle and fades
        // to orange at the bottom edge, where the distance sets the radius.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd2b8), lens.getCentreX(), lens.getCentreY() - lens.getHeight() * 0.15f,
                                                 Colours::orange, lens.getCentreX(), lens.getBottom(), true));
    }
    else
    {
        // When unlit, a plain vertical gradient from a dull top to a darker bottom is used, with
        // no glow.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a2a22), lens.getCentreX(), lens.getY(),
                                                 juce::Colour (0xff1f100c), lens.getCentreX(), lens.getBottom(), false));
    }
    g.fillEllipse (lens);
    // Specular spot.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.18f));
    // The highlight sits in the upper left of the lens at 30% × 22% of its size. It is brighter
    // when lit, 0.55 against 0.18.
    g.fillEllipse (lens.getX() + lens.getWidth() * 0.28f, lens.getY() + lens.getHeight() * 0.14f,
                   lens.getWidth() * 0.3f, lens.getHeight() * 0.22f);
}

// Display windows: dark tinted glass with a warm backlight, and the text lit
// (the setting), lit a little less with a dot at the lower right (what a
// harmony voice sings now), or dim (a voice without a key).
enum class DisplayState
{
    lit,
    live,
    idle
};

juce::String signedText (int value)
{
    // Only positive values get a plus sign: 3 gives "+3", 0 gives "0", and −5 keeps its own minus
    // as "−5".
    return value > 0 ? "+" + juce::String (value) : juce::String (value);
}

// As large as the widest text allows.
juce::Font displayFont (const Fonts& fonts, const juce::String& widest, float width, float height = 26.0f)
{
    auto font = fonts.get (Face::bold, height);
    // The scale is capped at 1, so text is only ever narrowed, never widened. For example, if the
    // widest text measures 45 px in a width of 36, the scale is 0.8. Every frame that shares this
    // font keeps the same size.
    font.setHorizontalScale (juce::jmin (1.0f, width / font.getStringWidthFloat (widest)));
    return font;
}

// Paints in this order: dark base, backlight, text by state, then the glass shading. The shadow
// and reflection come last so that they also tint the text.
void drawDisplay (juce::Graphics& g, juce::Rectangle<float> glass, const juce::String& text, const juce::Font& font, DisplayState state)
{
    g.setColour (juce::Colour (0xff0d0706));
    g.fillRect (glass);
    // The backlight strength depends on the state: 0.16 for lit, 0.10 for live and 0.05 for idle.
    // The semitone window, 42 × 32, is not more than twice as wide as it is tall, so it takes the
    // round light below.
    const float backlight = state == DisplayState::lit ? 0.16f : state == DisplayState::live ? 0.10f : 0.05f;
    // A wide window is lit evenly along its length: a round light would
    // leave a bright smudge in its middle.
    if (glass.getWidth() > 2.0f * glass.getHeight())
        g.setGradientFill (juce::ColourGradient (Colours::orange.withAlpha (backlight * 0.8f), glass.getCentreX(), glass.getBottom(),
                                                 Colours::orange.withAlpha (0.0f), glass.getCentreX(), glass.getY(), false));
    else
        g.setGradientFill (juce::ColourGradient (Colours::orange.withAlpha (backlight), glass.getCentreX(), glass.getCentreY() + 1.0f,
                                                 Colours::orange.withAlpha (0.0f), glass.getCentreX(), glass.getY() - 6.0f, true));
    g.fillRect (glass);

    // Moves the text's area down 1 px to make room for the top rim's shadow.
    const auto textArea = glass.withTrimmedTop (1.0f);
    switch (state)
    {
        case DisplayState::lit:
            // The glow copy goes under the sharp text, as with the LED.
            drawGlow (g, glass.toNearestInt(), 2.0f, [&] (juce::Graphics& sg) { drawText (sg, text, textArea, font, Colours::orange.withAlpha (0.9f)); });
            drawText (g, text, textArea, font, juce::Colour (0xffff7a50));
            break;
        case DisplayState::live:
        {
            drawText (g, text, textArea, font, juce::Colour (0xffa8442a));
            // The dot is 4 × 4 px and sits 3 px inside the lower right corner. It has its own
            // small glow, drawn first.
            const auto dot = juce::Rectangle<float> (glass.getRight() - 7.0f, glass.getBottom() - 7.0f, 4.0f, 4.0f);
            drawGlow (g, dot.toNearestInt(), 2.0f, [&] (juce::Graphics& sg) { sg.setColour (Colours::orange); sg.fillEllipse (dot.expanded (0.5f)); });
            g.setColour (juce::Colour (0xffff8a60));
            g.fillEllipse (dot);
            break;
        }
        case DisplayState::idle:
            // Idle text gets no glow and is drawn in half-transparent orange.
            drawText (g, text, textArea, font, Colours::orange.withAlpha (0.55f));
            break;
    }

    // Glass: a shadow under the top rim and a faint reflection.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.75f), glass.getX(), glass.getY(),
                                             juce::Colours::transparentBlack, glass.getX(), glass.getY() + 6.0f, false));
    // A 6 px dark band fades down from the top rim.
    g.fillRect (glass.withHeight (6.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), glass.getX(), glass.getY(),
                                             juce::Colours::white.withAlpha (0.0f), glass.getX(), glass.getY() + 14.0f, false));
    // A faint 14 px reflection is laid over the shadow and the text.
    g.fillRect (glass.withHeight (14.0f));
}

// Draws one knob position. value runs from 0 to 1 and maps linearly onto the sweep. The knob is
// centred at (37, 42) in a 74 × 84 frame, and the glow is limited to that frame.
void drawKnobFrame (juce::Graphics& g, float value)
{
    const juce::Point<float> c (37.0f, 42.0f);
    const float arcRadius = 30.5f;
    const float angle = knobStartAngle + knobSweep * value;

    // Scale groove, then the lit part with its glow.
    g.setColour (juce::Colour (0xff0b0b0b));
    // The full-length groove is always drawn, so the unlit part of the scale still shows.
    g.strokePath (arc (c, arcRadius, knobStartAngle, knobStartAngle + knobSweep),
                  juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // At value 0 the lit arc is skipped entirely, since it would have no length.
    if (value > 0.0f)
    {
        const auto lit = arc (c, arcRadius, knobStartAngle, angle);
        drawGlow (g, juce::Rectangle<int> (0, 0, 74, 84), 2.5f, [&] (juce::Graphics& sg) {
            sg.setColour (Colours::orange.withAlpha (0.8f));
            sg.strokePath (lit, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        });
        g.setColour (Colours::orange);
        // Three passes give the lit arc its look: a blurred glow, a 2.6 px orange core and a thin
        // pale centre line.
        g.strokePath (lit, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xffffb89e).withAlpha (0.6f));
        g.strokePath (lit, juce::PathStrokeType (0.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Body: a knurled skirt and a machined cap, with a shadow on the face.
    const float skirt = 24.0f, cap = 19.0f;
    juce::Path body;
    body.addEllipse (c.x - skirt, c.y - skirt, 2 * skirt, 2 * skirt);
    // The shadow is drawn before the body fill, so it only shows around and below the skirt.
    drawSoftShadow (g, body, juce::Colours::black.withAlpha (0.85f), 7, { 0, 4 });

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff343434), c.x, c.y - skirt, juce::Colour (0xff121212), c.x, c.y + skirt, false));
    g.fillPath (body);
    juce::Path knurl;
    for (int i = 0; i < 48; ++i)
    {
        // The grooves start at the pointer's angle and are 7.5° apart (2π / 48), so the knurl
        // turns with the knob from frame to frame.
        const float a = angle + (float) i * juce::MathConstants<float>::twoPi / 48.0f;
        knurl.startNewSubPath (c.getPointOnCircumference (cap + 1.0f, a));
        knurl.lineTo (c.getPointOnCircumference (skirt - 0.8f, a));
    }
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (knurl, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // A faint copy is rotated 0.05 rad about the centre, giving each groove a lit edge.
    g.strokePath (knurl, juce::PathStrokeType (0.6f), juce::AffineTransform::rotation (0.05f, c.x, c.y));
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // A highlight runs along the top of the skirt, from −1.2 to +1.2 rad.
    g.strokePath (arc (c, skirt - 0.5f, -1.2f, 1.2f), juce::PathStrokeType (1.0f));

    const auto capArea = juce::Rectangle<float> (2 * cap, 2 * cap).withCentre (c);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // A dark ring 1 px wider than the cap and 0.6 px lower separates the cap from the skirt.
    g.fillEllipse (capArea.expanded (1.0f).translated (0.0f, 0.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4a4a), c.x - 8.0f, c.y - cap, juce::Colour (0xff1b1b1b), c.x + 6.0f, c.y + cap, false));
    g.fillEllipse (capArea);
    // Machined rings on the cap.
    for (float r = 3.0f; r < cap - 1.0f; r += 2.2f)
    {
        // The alpha depends on the fractional part of r·1.7, so neighbouring rings differ
        // slightly. For r = 3, the fraction is 0.1 and the alpha is 0.027. Radii go 3, 5.2, 7.4
        // and so on, up to just under 18.
        g.setColour (juce::Colours::white.withAlpha (0.025f + 0.02f * std::fmod (r * 1.7f, 1.0f)));
        g.drawEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c), 0.7f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.strokePath (arc (c, cap - 0.6f, -1.1f, 0.9f), juce::PathStrokeType (1.0f));

    // Pointer.
    juce::Path pointer;
    // Defined pointing straight up from the origin: from y = −17 to y = −6 for a cap of 19. The
    // rotation by angle followed by the move to c aims it along the value.
    pointer.addRoundedRectangle (-1.6f, -(cap - 2.0f), 3.2f, cap - 8.0f, 1.6f);
    const auto place = juce::AffineTransform::rotation (angle).translated (c);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow copy is drawn 1 px lower, before the bright pointer.
    g.fillPath (pointer, place.translated (0.0f, 1.0f));
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillPath (pointer, place);
}
} // namespace

juce::Image frameOf (const juce::Image& strip, int frameHeight, int index)
{
    // Frame index spans rows index·frameHeight to (index+1)·frameHeight. For example, index 2 with
    // a height of 84 covers rows 168 to 251.
    return strip.getClippedImage ({ 0, index * frameHeight, strip.getWidth(), frameHeight });
}

juce::Image drawLargeKnobStrip()
{
    // The knob shows frame k for values up to k / 100.
    return drawStrip (largeKnobFrames, [] (juce::Graphics& g, int k) {
        // Frame k shows value k / (frames − 1): the first frame is the empty scale and the last is
        // the full one.
        drawKnobFrame (g, (float) k / (float) (largeKnobFrames.frames - 1));
    });
}

juce::Image drawSemitoneStrip (const Fonts& fonts)
{
    // The font is fitted once to "+24" in 36 px, so every number is drawn at the same size.
    const auto font = displayFont (fonts, "+24", 36.0f);
    return drawStrip (semitoneFrames, [&] (juce::Graphics& g, int k) {
        // Frame k shows k − 24: frame 0 reads "−24", frame 24 reads "0" and frame 30 reads "+6".
        drawDisplay (g, { 0.0f, 0.0f, 42.0f, 32.0f }, signedText (k - 24), font, DisplayState::lit);
    });
}

juce::Image drawSemitoneLiveStrip (const Fonts& fonts)
{
    const auto font = displayFont (fonts, "+24", 36.0f);
    return drawStrip (semitoneLiveFrames, [&] (juce::Graphics& g, int k) {
        // The last frame is the idle one. It shows the fixed single character instead of a number,
        // dimmed. Frame k otherwise reads k − liveIntervalReach, so frame 0 shows the most
        // negative interval.
        const bool idle = k == semitoneLiveFrames.frames - 1;
        const auto text = idle ? juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) : signedText (k - liveIntervalReach);
        drawDisplay (g, { 0.0f, 0.0f, 42.0f, 32.0f }, text, font, idle ? DisplayState::idle : DisplayState::live);
    });
}

juce::Image drawModeSwitchStrip (const Fonts& fonts)
{
    const auto font = fonts.get (Face::bold, 21.0f, 0.04f);
    // The strip width is split evenly, one segment per mode. The frame index, named lit, chooses
    // which key is drawn on.
    const float segment = (float) modeSwitchFrames.width / (float) harmony::numModes;
    return drawStrip (modeSwitchFrames, [&] (juce::Graphics& g, int lit) {
        const juce::Rectangle<float> area (0.0f, 0.0f, (float) modeSwitchFrames.width, (float) modeSwitchFrames.height);

        // One slot, three keys: the lit key sits a little proud of the others.
        drawRecess (g, area, 5.0f, juce::Colour (0xff0a0a0a), 0.8f);
        for (int k = 0; k < harmony::numModes; ++k)
        {
            // Each key is inset 3 px at the sides and 4 px top and bottom, so the slot's recess
            // shows between keys.
            const auto key = juce::Rectangle<float> (segment * (float) k, 0.0f, segment, area.getHeight()).reduced (3.0f, 4.0f);
            const bool on = k == lit;
            // Only the lit key gets the lighter gradient, which makes it look raised above the
            // others.
            drawRaised (g, key, 3.0f, juce::Colour (on ? 0xff2e2e2e : 0xff222222), juce::Colour (on ? 0xff1e1e1e : 0xff171717));
            const auto name = juce::String (harmony::modeName ((harmony::Mode) k)).toUpperCase();
            // The name is raised by trimming 6 px off the bottom, which leaves room for the lamp
            // bar 7 px above the key's bottom.
            const auto textArea = key.withTrimmedBottom (6.0f);
            if (on)
            {
                drawGlow (g, key.toNearestInt(), 2.0f, [&] (juce::Graphics& sg) { drawText (sg, name, textArea, font, Colours::orange.withAlpha (0.8f)); });
                drawText (g, name, textArea, font, juce::Colour (0xffff7a50));
            }
            else
            {
                drawText (g, name, textArea, font, Colours::grey);
            }
            // Its lamp: a short bar under the name.
            const auto lamp = juce::Rectangle<float> (key.getCentreX() - 14.0f, key.getBottom() - 7.0f, 28.0f, 3.0f);
            if (on)
                drawGlow (g, lamp.toNearestInt(), 2.5f, [&] (juce::Graphics& sg) { sg.setColour (Colours::orange); sg.fillRect (lamp.expanded (0.5f)); });
            g.setColour (on ? Colours::orange : Colours::unlitLed);
            g.fillRoundedRectangle (lamp, 1.0f);
        }
    });
}

juce::Image drawSelectorStrip (const Fonts& fonts, const FrameSize& size, int captionWidth, const juce::String& caption,
                               juce::StringArray choices)
{
    // The caption fills the left captionWidth px, then comes selectorCaptionGap, and the window
    // takes the rest of the frame width.
    const auto window = juce::Rectangle<float> ((float) (captionWidth + selectorCaptionGap), 0.0f,
                                                (float) (size.width - captionWidth - selectorCaptionGap), (float) size.height);
    // Room for the menu's triangle at the right of the window.
    const auto textArea = window.withTrimmedLeft (8.0f).withTrimmedRight (22.0f);
    juce::String widest;
    // Measures each choice at 24 px bold. The strict comparison keeps the first of any choices
    // that are equally wide.
    for (const auto& choice : choices)
        if (fonts.get (Face::bold, 24.0f).getStringWidthFloat (choice) > fonts.get (Face::bold, 24.0f).getStringWidthFloat (widest))
            widest = choice;
    // One font for every frame, so the text does not change size between choices.
    const auto font = displayFont (fonts, widest, textArea.getWidth(), 24.0f);
    return drawStrip (size, [&] (juce::Graphics& g, int k) {
        drawPrintedText (g, caption, { 0.0f, 0.0f, (float) captionWidth, (float) size.height }, fonts.get (Face::bold, 20.0f, 0.06f),
                         Colours::grey, juce::Justification::centredRight);
        // The display is painted without text. The choice is drawn separately below so it can be
        // left-justified inside textArea, clear of the triangle.
        drawDisplay (g, window, "", font, DisplayState::lit);
        // Frame k shows choices[k], so frame order follows the order of choices.
        drawGlow (g, window.toNearestInt(), 2.0f, [&] (juce::Graphics& sg) { drawText (sg, choices[k], textArea, font, Colours::orange.withAlpha (0.9f), juce::Justification::centredLeft); });
        drawText (g, choices[k], textArea, font, juce::Colour (0xffff7a50), juce::Justification::centredLeft);
        juce::Path triangle;
        const float cx = window.getRight() - 12.0f, cy = window.getCentreY() + 1.0f;
        // A downward triangle 10 px wide and 6.5 px tall, centred 12 px inside the window's right
        // edge.
        triangle.addTriangle (cx - 5.0f, cy - 3.0f, cx + 5.0f, cy - 3.0f, cx, cy + 3.5f);
        g.setColour (Colours::orange.withAlpha (0.7f));
        g.fillPath (triangle);
    });
}

juce::Image drawKeySelectorStrip (const Fonts& fonts)
{
    juce::StringArray keys;
    for (int key = 0; key < harmony::numKeys; ++key)
        keys.add (harmony::keyName (key));
    // Frame k is key k, from 0 to numKeys − 1, in the order keyName gives.
    return drawSelectorStrip (fonts, keySelectorFrames, keyCaptionWidth, "KEY", keys);
}

juce::Image drawScaleSelectorStrip (const Fonts& fonts)
{
    juce::StringArray scales;
    for (int scale = 0; scale < harmony::numScales; ++scale)
        scales.add (harmony::scaleName (scale));
    // Frame k is scale k, from 0 to numScales − 1.
    return drawSelectorStrip (fonts, scaleSelectorFrames, scaleCaptionWidth, "SCALE", scales);
}

juce::Image drawStepButtonStrip (bool increment)
{
    auto strip = makeStrip (stepButtonFrames);
    juce::Graphics g (strip);
    // Two frames at a 32 px pitch: frame 0 is the button up, frame 1 is it pressed.
    for (int frame = 0; frame < 2; ++frame)
    {
        const bool down = frame == 1;
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, frame * 32, 32, 32);
        g.setOrigin (0, frame * 32);

        // When pressed, the cap drops 1.5 px and casts a shorter, lighter shadow.
        const auto cap = juce::Rectangle<float> (4.0f, 3.0f, 24.0f, 24.0f).translated (0.0f, down ? 1.5f : 0.0f);
        juce::Path capPath;
        capPath.addRoundedRectangle (cap, 4.0f);
        drawSoftShadow (g, capPath, juce::Colours::black.withAlpha (down ? 0.6f : 0.9f), down ? 2 : 4, { 0, down ? 1 : 3 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (down ? 0xff262626 : 0xff424242), 0.0f, cap.getY(),
                                                 juce::Colour (down ? 0xff181818 : 0xff232323), 0.0f, cap.getBottom(), false));
        g.fillPath (capPath);
        g.setColour (juce::Colours::white.withAlpha (down ? 0.04f : 0.13f));
        g.drawRoundedRectangle (cap.reduced (0.5f), 4.0f, 1.0f);
        // The top-edge highlight only shows when the button is up.
        if (! down)
        {
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.drawHorizontalLine ((int) cap.getY() + 1, cap.getX() + 3.0f, cap.getRight() - 3.0f);
        }

        juce::Path sign;
        const auto c = cap.getCentre();
        sign.addRoundedRectangle (c.x - 6.0f, c.y - 1.25f, 12.0f, 2.5f, 1.0f);
        // The horizontal bar alone is a minus sign; increment adds the vertical bar to make a
        // plus.
        if (increment)
            sign.addRoundedRectangle (c.x - 1.25f, c.y - 6.0f, 2.5f, 12.0f, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // A dark copy of the sign sits 1 px lower, under the sign itself.
        g.fillPath (sign, juce::AffineTransform::translation (0.0f, 1.0f));
        // Only the pressed frame lights the sign orange, with a glow drawn first.
        if (down)
            drawGlow (g, cap.toNearestInt(), 2.0f, [&] (juce::Graphics& sg) {
                sg.setColour (Colours::orange);
                sg.fillPath (sign);
            });
        g.setColour (down ? Colours::orange : Colours::lightGrey);
        g.fillPath (sign);
    }
    return strip;
}

// A single frame: a 62 × 48 cap at (8, 4) with ridged grips above and below a bright index line.
juce::Image drawSliderThumb()
{
    auto thumb = makeStrip (sliderThumbFrames);
    juce::Graphics g (thumb);
    const juce::Rectangle<float> cap (8.0f, 4.0f, 62.0f, 48.0f);
    juce::Path capPath;
    capPath.addRoundedRectangle (cap, 4.0f);
    drawSoftShadow (g, capPath, juce::Colours::black.withAlpha (0.9f), 6, { 0, 4 });

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4c4c4c), 0.0f, cap.getY(), juce::Colour (0xff1d1d1d), 0.0f, cap.getBottom(), false));
    g.fillPath (capPath);
    // Two concave grips, lit from above: lighter below each ridge.
    for (int half = 0; half < 2; ++half)
    {
        // Five ridges 4 px apart in each grip. The upper grip starts at y = 7 and the lower at y =
        // 32, which leaves rows 24 to 31 clear for the index line.
        const float top = half == 0 ? cap.getY() + 3.0f : 32.0f;
        for (int i = 0; i < 5; ++i)
        {
            const float y = top + (float) i * 4.0f;
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillRect (cap.getX() + 4.0f, y, cap.getWidth() - 8.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRect (cap.getX() + 4.0f, y + 1.0f, cap.getWidth() - 8.0f, 1.0f);
        }
    }
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawRoundedRectangle (cap.reduced (0.5f), 4.0f, 1.0f);

    // The index line sits on the thumb's centre: rows 28 and 29 of 58.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The dark band covers rows 27 to 30, and the bright line on it covers rows 28 and 29. The cap
    // spans rows 4 to 52, whose middle is 28.
    g.fillRect (cap.getX(), 27.0f, cap.getWidth(), 4.0f);
    g.setColour (juce::Colour (0xfff2f2f2));
    g.fillRect (cap.getX() + 1.0f, 28.0f, cap.getWidth() - 2.0f, 2.0f);
    return thumb;
}

juce::Image drawInputSwitchStrip()
{
    auto strip = makeStrip (inputSwitchFrames);
    juce::Graphics g (strip);
    // Four frames at a 34 px pitch. Bit 1 of the frame number means on and bit 0 means pressed: 0
    // is off and up, 1 off and down, 2 on and up, 3 on and down.
    for (int frame = 0; frame < 4; ++frame)
    {
        const bool on = frame >= 2, down = (frame & 1) != 0;
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, frame * 34, 33, 34);
        g.setOrigin (0, frame * 34);

        const auto cap = juce::Rectangle<float> (4.5f, 4.0f, 24.0f, 24.0f).translated (0.0f, down ? 1.5f : 0.0f);
        juce::Path capPath;
        capPath.addRoundedRectangle (cap, 3.5f);
        drawSoftShadow (g, capPath, juce::Colours::black.withAlpha (down ? 0.6f : 0.9f), down ? 2 : 4, { 0, down ? 1 : 3 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (down ? 0xff2a2a2a : 0xff454545), 0.0f, cap.getY(),
                                                 juce::Colour (down ? 0xff191919 : 0xff242424), 0.0f, cap.getBottom(), false));
        g.fillPath (capPath);
        g.setColour (juce::Colours::white.withAlpha (down ? 0.05f : 0.13f));
        g.drawRoundedRectangle (cap.reduced (0.5f), 3.5f, 1.0f);

        // Indicator window across the cap.
        const auto window = juce::Rectangle<float> (cap.getX() + 5.0f, cap.getCentreY() - 2.5f, cap.getWidth() - 10.0f, 5.0f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        // A dark surround 1 px wider than the window frames the indicator whether it is lit or
        // not.
        g.fillRoundedRectangle (window.expanded (1.0f), 2.5f);
        if (on)
        {
            drawGlow (g, window.toNearestInt(), 2.5f, [&] (juce::Graphics& sg) {
                sg.setColour (Colours::orange);
                sg.fillRoundedRectangle (window.expanded (0.5f), 2.0f);
            });
            g.setColour (Colours::orange);
            g.fillRoundedRectangle (window, 2.0f);
            g.setColour (juce::Colour (0xffffc0a8).withAlpha (0.7f));
            // A pale strip inside the lit window, 0.5 px higher, gives the lamp a hot core.
            g.fillRoundedRectangle (window.reduced (2.0f, 1.5f).translated (0.0f, -0.5f), 1.0f);
        }
        else
        {
            g.setColour (Colours::unlitLed);
            g.fillRoundedRectangle (window, 2.0f);
        }
    }
    return strip;
}

juce::Image drawOnSwitchStrip (const Fonts&)
{
    auto strip = makeStrip (onSwitchFrames);
    juce::Graphics g (strip);
    const float w = (float) onSwitchFrames.width;
    // Same frame order as the input switch, with frame positions taken from onSwitchFrames.
    for (int frame = 0; frame < 4; ++frame)
    {
        const bool on = frame >= 2, down = (frame & 1) != 0;
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, frame * onSwitchFrames.height, onSwitchFrames.width, onSwitchFrames.height);
        g.setOrigin (0, frame * onSwitchFrames.height);

        // Status light in a chrome bezel.
        const juce::Point<float> led (w * 0.5f, 24.0f);
        // A 30 px chrome ring centred 24 px from the top. The black reduced by 3.5 px and the lens
        // reduced by 4.5 px leave a thin dark gap between chrome and lens.
        const auto bezel = juce::Rectangle<float> (30.0f, 30.0f).withCentre (led);
        juce::Path bezelPath;
        bezelPath.addEllipse (bezel);
        drawSoftShadow (g, bezelPath, juce::Colours::black.withAlpha (0.8f), 4, { 0, 2 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb8b8b8), bezel.getX(), bezel.getY(),
                                                 juce::Colour (0xff2e2e2e), bezel.getRight(), bezel.getBottom(), false));
        g.fillEllipse (bezel);
        g.setColour (juce::Colours::black);
        g.fillEllipse (bezel.reduced (3.5f));
        drawLed (g, bezel.reduced (4.5f), on, 6.0f);

        // Footswitch: hex nut, washer and a domed chrome plunger.
        const juce::Point<float> c (w * 0.5f, 112.0f);
        juce::Path nut;
        // A hexagon of radius 52, rotated by π/6. The inner hexagon of radius 45 painted over it
        // leaves a 7 px bevel.
        nut.addPolygon (c, 6, 52.0f, juce::MathConstants<float>::pi / 6.0f);
        drawSoftShadow (g, nut, juce::Colours::black.withAlpha (0.9f), 8, { 0, 5 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a8a8a), c.x - 40.0f, c.y - 52.0f,
                                                 juce::Colour (0xff262626), c.x + 40.0f, c.y + 52.0f, false));
        g.fillPath (nut);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.strokePath (nut, juce::PathStrokeType (1.0f));
        // Bevel facets of the nut.
        juce::Path inner;
        inner.addPolygon (c, 6, 45.0f, juce::MathConstants<float>::pi / 6.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6e6e6e), c.x, c.y - 45.0f, juce::Colour (0xff303030), c.x, c.y + 45.0f, false));
        g.fillPath (inner);

        // The 74 px washer covers the nut's middle and takes the plunger.
        const auto washer = juce::Rectangle<float> (74.0f, 74.0f).withCentre (c);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (washer.expanded (1.5f).translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9c9c9c), washer.getX(), washer.getY(),
                                                 juce::Colour (0xff3a3a3a), washer.getRight(), washer.getBottom(), false));
        g.fillEllipse (washer);

        // When pressed, the plunger shrinks from radius 28 to 26 and moves from 1 px above the
        // centre to 1.5 px below it.
        const float plungerRadius = down ? 26.0f : 28.0f;
        const auto plunger = juce::Rectangle<float> (2 * plungerRadius, 2 * plungerRadius).withCentre (c.translated (0.0f, down ? 1.5f : -1.0f));
        juce::Path plungerPath;
        plungerPath.addEllipse (plunger);
        drawSoftShadow (g, plungerPath, juce::Colours::black.withAlpha (down ? 0.5f : 0.85f), down ? 3 : 6, { 0, down ? 1 : 4 });
        // A radial gradient whose hot spot sits above and left of the centre. The radius reaches
        // the plunger's lower right, and a mid grey is added at 0.55.
        juce::ColourGradient dome (juce::Colour (down ? 0xffb0b0b0 : 0xffeeeeee), plunger.getCentreX() - 6.0f, plunger.getCentreY() - 9.0f,
                                   juce::Colour (down ? 0xff2c2c2c : 0xff3c3c3c), plunger.getCentreX() + plungerRadius, plunger.getBottom(), true);
        dome.addColour (0.55, juce::Colour (down ? 0xff5a5a5a : 0xff7a7a7a));
        g.setGradientFill (dome);
        g.fillEllipse (plunger);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (plunger.reduced (0.5f), 1.0f);
        g.setColour (juce::Colours::white.withAlpha (down ? 0.15f : 0.35f));
        // A short highlight arc just inside the rim, from −1.0 to 0.6 rad, dimmer when pressed.
        g.strokePath (arc (plunger.getCentre(), plungerRadius - 2.5f, -1.0f, 0.6f), juce::PathStrokeType (1.2f));
    }
    return strip;
}
} // namespace Tavrik::Vexilor::Artwork
