/*
 * Renders the About dialog's animated logo as a vertical filmstrip of frames. drawAboutStrip gives
 * each frame its own clip, its own origin and a time t from 0 to 1. drawLogo turns t into
 * staggered, eased phases for the ring, the four chevrons and the front chevron's glow. partOf
 * cuts each chevron down to the length drawn so far.
 */
#include "Images.h"
#include "Layout.h"

namespace Tavrik::Vexilor::Artwork
{
namespace
{
float easeInOut (float t)
{
    // Clamping makes times before a phase give 0 and times after it give 1, so every phase holds
    // its end state. The curve is 3t² − 2t³: t = 0.5 gives 0.5, and t = 0.25 gives about 0.156.
    t = juce::jlimit (0.0f, 1.0f, t);
    return t * t * (3.0f - 2.0f * t);
}

float phase (float t, float start, float length)
{
    // For example, phase (0.5, 0.12, 0.42) = easeInOut (0.38 / 0.42 ≈ 0.905), which is about 0.97.
    return easeInOut ((t - start) / length);
}

// Part of an open polyline, from its start to `fraction` of its length.
juce::Path partOf (const std::vector<juce::Point<float>>& points, float fraction)
{
    float total = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        total += points[i - 1].getDistanceFrom (points[i]);
    // Walks the segments in order, taking whole ones until the remaining length runs out. At least
    // one point is needed. With fraction 0 only the start point is added; with 0.5 on a chevron
    // with two equal legs, the path ends exactly at its tip.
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

    // The ring is drawn during the first 55% of the timeline and sweeps clockwise from twelve
    // o'clock.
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

    // Nested chevrons, back to front; the group is centred in the ring.
    const juce::Colour voiceColours[] = { Colours::grey.withAlpha (0.3f), Colours::grey.withAlpha (0.5f),
                                          Colours::grey.withAlpha (0.75f), Colours::orange };
    const float halfWidth = 48.0f, depth = 62.0f, spacing = 19.0f;
    // Worked: 120 − (62 + 57) / 2 + 57 = 117.5. The back chevron's top is then 60.5 and the front
    // tip 179.5, which centres the group on 120.
    const float frontTop = c.y - (depth + 3.0f * spacing) * 0.5f + 3.0f * spacing;
    for (int i = 0; i < 4; ++i)
    {
        // Chevron i starts at 0.12 + 0.1·i and takes 0.42, so the front one runs from 0.42 to
        // 0.84. Anything under 0.02 is skipped, so a stub does not show as a dot of the rounded
        // cap.
        const float drawn = phase (t, 0.12f + 0.1f * (float) i, 0.42f);
        if (drawn < 0.02f)
            continue;
        const float top = frontTop - spacing * (float) (3 - i);
        const std::vector<juce::Point<float>> chevron { { c.x - halfWidth, top }, { c.x, top + depth }, { c.x + halfWidth, top } };
        const auto path = partOf (chevron, drawn);
        const bool front = i == 3;
        if (front)
        {
            // The glow fades in from 0.68 to the end. It is drawn before the stroke so that the
            // stroke sits on top of it.
            const float glow = phase (t, 0.68f, 0.32f);
            if (glow > 0.0f)
                drawGlow (g, { 0, 0, 240, 240 }, 8.0f, [&] (juce::Graphics& sg) {
                    sg.setColour (Colours::orange.withAlpha (0.8f * glow));
                    sg.strokePath (path, juce::PathStrokeType (14.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
                });
        }
        g.setColour (voiceColours[i]);
        g.strokePath (path, juce::PathStrokeType (front ? 11.0f : 6.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }
}
} // namespace

juce::Image drawAboutStrip (const Fonts&)
{
    juce::Image strip (juce::Image::ARGB, aboutStripFrames.width, aboutStripFrames.height * aboutStripFrames.frames, true);
    juce::Graphics g (strip);
    for (int k = 0; k < aboutStripFrames.frames; ++k)
    {
        // Restores the clip and origin on every pass. Without it, each reduceClipRegion would
        // intersect the previous one and later frames would come out empty.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, k * aboutStripFrames.height, aboutStripFrames.width, aboutStripFrames.height);
        g.setOrigin (0, k * aboutStripFrames.height);
        // The dialog plays frames 1..36 and holds the last one.
        drawLogo (g, (float) k / (float) (aboutStripFrames.frames - 1));
    }
    return strip;
}
} // namespace Tavrik::Vexilor::Artwork
