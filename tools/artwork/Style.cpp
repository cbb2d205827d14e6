/*
 * Drawing helpers that every artwork image is built from: font loading, printed text, blurred
 * shadows, pixel-level grain and brushing, recessed and raised plates, screws and PNG output.
 * Fonts must have loaded successfully before get is called, because get builds each font from the
 * loaded typeface. The grain and brushing passes edit image pixels in place and repeat exactly for
 * the same seed and area, while the other helpers draw through a Graphics and leave its state
 * changed, except drawRecess, which restores its clip.
 */
#include "Style.h"

namespace Tavrik::Vexilor::Artwork
{
bool Fonts::load (const juce::File& folder)
{
    // The order must follow the Face enum, because get indexes the faces by its value.
    const char* names[] = { "OpenSans-Regular.ttf", "OpenSans-Medium.ttf", "OpenSans-SemiBold.ttf", "OpenSans-Bold.ttf" };
    for (int i = 0; i < 4; ++i)
    {
        juce::MemoryBlock data;
        // Stops at the first missing or unreadable file, leaving the faces loaded before it in
        // place.
        if (! folder.getChildFile (names[i]).loadFileAsData (data))
            return false;
        faces[i] = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (faces[i] == nullptr)
            return false;
    }
    return true;
}

juce::Font Fonts::get (Face face, float height, float kerning, float horizontalScale) const
{
    // Takes the typeface straight from the array, so it relies on load having returned true.
    juce::Font font (faces[(int) face]);
    font.setHeight (height);
    font.setExtraKerningFactor (kerning);
    font.setHorizontalScale (horizontalScale);
    return font;
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

void drawPrintedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                      juce::Colour colour, juce::Justification justification)
{
    // The shadow goes first, 1.5 units lower in translucent black, so the real text is drawn over
    // it.
    drawText (g, text, area.translated (0.0f, 1.5f), font, juce::Colours::black.withAlpha (0.55f), justification);
    drawText (g, text, area, font, colour, justification);
}

void drawSoftShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset)
{
    juce::DropShadow (colour, radius, offset).drawForPath (g, path);
}

void addGrain (juce::Image& image, juce::Rectangle<int> area, int amount, juce::int64 seed)
{
    juce::Random random (seed);
    // Clipped to the image first, so the pixel loops never step outside the bitmap.
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            // One offset per pixel in the range -amount to +amount, applied to red, green and blue
            // alike; amount 3 gives nextInt (7) - 3, so -3 to 3, and amount 0 leaves the image
            // unchanged.
            const int d = random.nextInt (2 * amount + 1) - amount;
            // Clamps each channel to 0 to 255 so bright or dark pixels saturate instead of
            // wrapping; alpha is kept as it was.
            auto channel = [d] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) v + d); };
            pixels.setPixelColour (x, y, juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha()));
        }
}

void addBrushing (juce::Image& image, juce::Rectangle<int> area, float strength, juce::int64 seed)
{
    juce::Random random (seed);
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Each row: a slow walk along x, so the streaks read as brushed metal.
        float level = (random.nextFloat() - 0.5f) * strength;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // A one-pole smoothing step: 98.5 % of the previous level plus 1.5 % of a fresh value
            // within plus or minus twice the strength, so the brightness drifts slowly along the
            // row.
            level = 0.985f * level + 0.015f * (random.nextFloat() - 0.5f) * strength * 4.0f;
            const auto c = pixels.getPixelColour (x, y);
            // Rounded to whole levels, so a small strength can leave stretches of a row unchanged.
            const int d = juce::roundToInt (level);
            auto channel = [d] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) v + d); };
            pixels.setPixelColour (x, y, juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha()));
        }
    }
}

void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, float depth)
{
    // Light lip below, dark rim above, then the recessed fill.
    g.setColour (juce::Colours::white.withAlpha (0.07f * depth));
    // The lip is drawn 1.5 units lower, so after the rim covers the rest only a light sliver shows
    // at the bottom edge.
    g.fillRoundedRectangle (area.translated (0.0f, 1.5f), corner);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillRoundedRectangle (area, corner);
    g.setColour (fill);
    // Inset by 1 unit and trimmed at the top by `depth`, so more of the dark rim shows at the top
    // than at the sides.
    g.fillRoundedRectangle (area.reduced (1.0f).withTrimmedTop (1.0f * depth), juce::jmax (0.0f, corner - 1.0f));

    // Inner shadow along the top edge.
    juce::Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (area.reduced (1.0f), juce::jmax (0.0f, corner - 1.0f));
    g.reduceClipRegion (clip);
    // The top shadow is 10 units per unit of depth but never more than half the height; a
    // 12-unit-high well at depth 1 gets 6.
    const float shade = juce::jmin (area.getHeight() * 0.5f, 10.0f * depth);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), 0.0f, area.getY(),
                                             juce::Colours::transparentBlack, 0.0f, area.getY() + shade, false));
    g.fillRect (area.withHeight (shade));
}

void drawRaised (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A dark copy one unit lower and half a unit larger, left showing as the plate's dark bottom
    // edge.
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f).expanded (0.5f), corner);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // Inset by half a unit so the 1-unit stroke lies just inside the plate.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    juce::Path outline;
    outline.addEllipse (head);
    drawSoftShadow (g, outline, juce::Colours::black.withAlpha (0.7f), 4, { 0, 2 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5a5a), head.getX(), head.getY(),
                                             juce::Colour (0xff1e1e1e), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (head.reduced (0.5f), 1.0f);

    juce::Path slot;
    // Two rectangles centred on the origin form the cross slot, so the rotation below turns it
    // about its own centre before it is moved to `centre`.
    slot.addRectangle (-radius * 0.72f, -radius * 0.14f, radius * 1.44f, radius * 0.28f);
    slot.addRectangle (-radius * 0.14f, -radius * 0.72f, radius * 0.28f, radius * 1.44f);
    const auto place = juce::AffineTransform::rotation (slotAngle).translated (centre);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // A faint light copy 0.8 units lower, under the dark slot, reads as a lit lower edge.
    g.fillPath (slot, place.translated (0.0f, 0.8f));
    g.setColour (juce::Colour (0xff0e0e0e));
    g.fillPath (slot, place);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // Deleted first because FileOutputStream appends to an existing file instead of replacing it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    // False when the PNG encoder fails as well as when the file cannot be opened.
    return png.writeImageToStream (image, out);
}
} // namespace Tavrik::Vexilor::Artwork
