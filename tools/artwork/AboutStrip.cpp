#include "Images.h"
#include "Layout.h"

namespace Tavrik::Vexilor::Artwork
{
namespace
{
float easeInOut (float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    return t * t * (3.0f - 2.0f * t);
}

float phase (float t, float start, float length)
{
    return easeInOut ((t - start) / length);
}

// Part of an open polyline, from its start to `fraction` of its length.
juce::Path partOf (const std::vector<juce::Point<float>>& points, float fraction)
{
    float total = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        total += points[i - 1].getDistanceFrom (points[i]);
    float left = total * fraction;
    juce::Path path;
    path.startNewSubPath (points[0]);
    for (size_t i = 1; i < points.size() && left > 0.0f; ++i)
    {
        const float segment = points[i - 1].getDistanceFrom (points[i]);
        const float take = juce::jmin (segment, left);
        path.lineTo (points[i - 1] + (points[i] - points[i - 1]) * (take / segment));
        left -= take;
    }
    return path;
}

// The maker's sign as it settles: a ring and four nested chevrons, one per
// voice, the front one in the accent colour. t runs from 0 (empty) to 1.
void drawLogo (juce::Graphics& g, float t)
{
    const juce::Point<float> c (120.0f, 120.0f);
    const float ringRadius = 98.0f;

    const float ring = phase (t, 0.0f, 0.55f);
    if (ring > 0.0f)
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, ringRadius, ringRadius, 0.0f, 0.0f, ring * juce::MathConstants<float>::twoPi, true);
        g.setColour (Colours::grey.withAlpha (0.25f));
        g.strokePath (arc, juce::PathStrokeType (11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (Colours::grey);
        g.strokePath (arc, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const juce::Colour voiceColours[] = { Colours::grey.withAlpha (0.28f), Colours::grey.withAlpha (0.45f),
                                          Colours::grey.withAlpha (0.7f), Colours::orange };
    for (int i = 0; i < 4; ++i)
    {
        const float drawn = phase (t, 0.14f + 0.11f * (float) i, 0.4f);
        if (drawn <= 0.0f)
            continue;
        const float lift = 15.0f * (float) (3 - i);
        const std::vector<juce::Point<float>> chevron { { c.x - 46.0f, 78.0f - lift }, { c.x, 160.0f - lift }, { c.x + 46.0f, 78.0f - lift } };
        const auto path = partOf (chevron, drawn);
        const bool front = i == 3;
        if (front)
        {
            const float glow = phase (t, 0.7f, 0.3f);
            if (glow > 0.0f)
                drawGlow (g, { 0, 0, 240, 240 }, 7.0f, [&] (juce::Graphics& sg) {
                    sg.setColour (Colours::orange.withAlpha (0.85f * glow));
                    sg.strokePath (path, juce::PathStrokeType (16.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
                });
        }
        g.setColour (voiceColours[i]);
        g.strokePath (path, juce::PathStrokeType (front ? 12.0f : 7.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }
}
} // namespace

juce::Image drawAboutStrip (const Fonts&)
{
    juce::Image strip (juce::Image::ARGB, aboutStripFrames.width, aboutStripFrames.height * aboutStripFrames.frames, true);
    juce::Graphics g (strip);
    for (int k = 0; k < aboutStripFrames.frames; ++k)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, k * aboutStripFrames.height, aboutStripFrames.width, aboutStripFrames.height);
        g.setOrigin (0, k * aboutStripFrames.height);
        // The dialog plays frames 1..36 and holds the last one.
        drawLogo (g, (float) k / (float) (aboutStripFrames.frames - 1));
    }
    return strip;
}
} // namespace Tavrik::Vexilor::Artwork
