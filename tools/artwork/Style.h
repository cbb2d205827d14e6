#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours, faces and small drawing helpers shared by every image.
namespace Tavrik::Vexilor::Artwork
{
namespace Colours
{
    // The editor scheme's grey, and the one accent.
    inline const juce::Colour grey { 0xffa5a4a4 };
    inline const juce::Colour lightGrey { 0xffd2d1d1 }; // grey brightened by 1.0
    inline const juce::Colour dimGrey { 0xff757575 };   // grey darkened by 0.4
    inline const juce::Colour orange { 0xffed562b };

    // The face: near-blacks between the scheme's black brightened by 0.1 and 0.2.
    inline const juce::Colour faceTop { 0xff262626 };
    inline const juce::Colour faceBottom { 0xff1c1c1c };
    inline const juce::Colour well { 0xff161616 };
    inline const juce::Colour edgeLight { 0xff3c3c3c };
    inline const juce::Colour edgeDark { 0xff0c0c0c };
    inline const juce::Colour unlitLed { 0xff3a2019 };
} // namespace Colours

enum class Face
{
    regular,
    medium,
    semiBold,
    bold
};

// The four Open Sans faces, loaded once from the font folder.
class Fonts
{
public:
    // Returns false when a face is missing or unreadable.
    bool load (const juce::File& folder);

    juce::Font get (Face face, float height, float kerning = 0.0f, float horizontalScale = 1.0f) const;

private:
    juce::Typeface::Ptr faces[4];
};

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification = juce::Justification::centred);

// Text that looks printed on the face: a faint dark shadow one pixel below.
void drawPrintedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                      juce::Colour colour, juce::Justification justification = juce::Justification::centred);

// A soft shadow of a path: blurred, offset, drawn below what follows.
void drawSoftShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset);

// Fine matte grain: every pixel of the area brightened or darkened by up to
// `amount` levels, repeatable through the seed.
void addGrain (juce::Image& image, juce::Rectangle<int> area, int amount, juce::int64 seed);

// Horizontal brushing: rows of slowly varying brightness.
void addBrushing (juce::Image& image, juce::Rectangle<int> area, float strength, juce::int64 seed);

// An engraved well: a dark recess with a shadow at the top edge and a light
// lip at the bottom edge.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, float depth = 1.0f);

// A raised plate: light top edge, dark bottom edge.
void drawRaised (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom);

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

// Blurs what `paint` draws into a scratch image and composites it: a light's
// glow, without hard edges.
template <typename Paint>
void drawGlow (juce::Graphics& g, juce::Rectangle<int> area, float radius, Paint&& paint)
{
    const int margin = (int) std::ceil (radius * 2.0f);
    const auto scratchArea = area.expanded (margin);
    juce::Image scratch (juce::Image::ARGB, scratchArea.getWidth(), scratchArea.getHeight(), true);
    {
        juce::Graphics sg (scratch);
        sg.addTransform (juce::AffineTransform::translation ((float) -scratchArea.getX(), (float) -scratchArea.getY()));
        paint (sg);
    }
    juce::ImageConvolutionKernel kernel ((int) std::ceil (radius * 2.0f) * 2 + 1);
    kernel.createGaussianBlur (radius);
    kernel.applyToImage (scratch, scratch, scratch.getBounds());
    g.drawImageAt (scratch, scratchArea.getX(), scratchArea.getY());
}

// Writes a PNG (RGB for opaque images, RGBA otherwise).
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace Tavrik::Vexilor::Artwork
