/*
 * Composes preview images of the front panel from the control strips, where each strip is a
 * vertical column of equal-height frames and a control's state is chosen by frame index.
 * renderPanel draws the background and every widget at fixed sample values in panel coordinates,
 * then scales the whole drawing to the requested size. renderStripSheet lays chosen frames of each
 * strip out in rows at twice their size, and renderAboutSheet puts every frame of the about strip
 * into a grid. Every picture goes through drawFrame, so each strip's frame count must match what
 * its image holds.
 */
#include "Preview.h"
#include "Layout.h"

namespace Tavrik::Vexilor::Artwork
{
namespace
{
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frames, int index, juce::Rectangle<int> bounds)
{
    // Integer division, so rows left over when the height is not a multiple of `frames` are never
    // drawn; `frames` must not be zero, and `index` is used without a range check.
    const int frameHeight = strip.getHeight() / frames;
    g.drawImage (strip, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                 0, index * frameHeight, strip.getWidth(), frameHeight);
}

// Maps a 0 to 1 value to the large knob strip, 0 giving the first frame and 1.0 the last; with 11
// frames, 0.25 gives ceil (2.5), frame 3.
int knobFrame (double value)
{
    return (int) std::ceil ((largeKnobFrames.frames - 1) * value);
}
} // namespace

juce::Image renderPanel (const PanelImages& images, int size, bool settingsShown)
{
    // An opaque image cleared at creation; the black fill still covers any edge the scaled
    // background leaves short.
    juce::Image panel (juce::Image::RGB, size, size, true);
    juce::Graphics g (panel);
    g.fillAll (juce::Colours::black);
    // From here every position, including Bounds, sliderTravel and the overlay rectangles, is in
    // panelSize units and comes out scaled to `size`.
    g.addTransform (juce::AffineTransform::scale ((float) size / (float) panelSize));
    g.drawImageAt (images.background, 0, 0);

    // Sample settings: a few voices up, one down, the dry a little lower.
    const double sliderValues[5] = { 0.72, 0.80888, 0.66, 0.52, 0.0 };
    for (int i = 0; i < 5; ++i)
    {
        const auto& s = Bounds::voiceSliders[i];
        // Value 1.0 puts the thumb at the top of its slider bounds and 0.0 sliderTravel lower;
        // 0.72 moves it down by round (0.28 * sliderTravel).
        g.drawImageAt (images.sliderThumb, s.getX(), s.getY() + juce::roundToInt ((1.0 - sliderValues[i]) * sliderTravel));
    }
    g.drawImageAt (images.sliderThumb, Bounds::levelSlider.getX(), Bounds::levelSlider.getY() + juce::roundToInt ((1.0 - 0.80888) * sliderTravel));

    // Scale mode, D minor: voices 1 and 2 sing what they follow now, 3 and 4 their settings.
    const int semitoneIndices[4] = { 24 + 7, 24 + 12, 24 - 5, 24 - 12 };
    // Live strip frames are counted from liveIntervalReach, so these pick the frames 3 and 7 past
    // it.
    const int liveIndices[2] = { liveIntervalReach + 3, liveIntervalReach + 7 };
    for (int i = 0; i < 4; ++i)
    {
        // The first two voices use the live strip and the other two the fixed semitone strip, each
        // with its own frame count.
        if (i < 2)
            drawFrame (g, images.semitoneLive, semitoneLiveFrames.frames, liveIndices[i], Bounds::semitones[i]);
        else
            drawFrame (g, images.semitone, semitoneFrames.frames, semitoneIndices[i], Bounds::semitones[i]);
        // Both button strips have two frames; only the third voice's decrement shows frame 1.
        drawFrame (g, images.decrement, 2, i == 2 ? 1 : 0, Bounds::decrements[i]);
        drawFrame (g, images.increment, 2, 0, Bounds::increments[i]);
    }

    drawFrame (g, images.largeKnob, largeKnobFrames.frames, knobFrame (0.35), Bounds::envSensitivityKnob);
    drawFrame (g, images.largeKnob, largeKnobFrames.frames, knobFrame (0.5), Bounds::envAttackKnob);
    drawFrame (g, images.largeKnob, largeKnobFrames.frames, knobFrame (1.0), Bounds::lowPassFreqKnob);
    drawFrame (g, images.largeKnob, largeKnobFrames.frames, knobFrame (0.0), Bounds::lowPassQKnob);
    drawFrame (g, images.largeKnob, largeKnobFrames.frames, knobFrame (0.58), Bounds::detuneCentKnob);
    drawFrame (g, images.largeKnob, largeKnobFrames.frames, knobFrame (0.25), Bounds::detuneLevelKnob);

    // 4-state switches: 0 off, 1 off pressed, 2 on, 3 on pressed.
    drawFrame (g, images.inputSwitch, 4, 2, Bounds::envDryIn);
    drawFrame (g, images.inputSwitch, 4, 0, Bounds::lowPassDryIn);
    drawFrame (g, images.inputSwitch, 4, 1, Bounds::detuneDryIn);
    drawFrame (g, images.inputSwitch, 4, 2, Bounds::detuneP1P2In);
    drawFrame (g, images.inputSwitch, 4, 3, Bounds::detuneP3P4In);
    drawFrame (g, images.onSwitch, 4, 2, Bounds::onSwitch);
    drawFrame (g, images.modeSwitch, modeSwitchFrames.frames, 1, Bounds::harmonyMode);
    drawFrame (g, images.keySelector, keySelectorFrames.frames, 2, Bounds::harmonyKey);
    drawFrame (g, images.scaleSelector, scaleSelectorFrames.frames, 6, Bounds::harmonyScale);

    // Darkens a band of the panel while the settings panel is meant to be open.
    if (settingsShown)
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (0, 58, panelSize, 200 - 58);
    }
    // The top bar.
    g.setColour (juce::Colours::black);
    // Drawn last so the bar covers the background and any overlay beneath it.
    g.fillRect (0, 0, panelSize, topBarHeight);
    return panel;
}

juce::Image renderStripSheet (const PanelImages& images)
{
    // With the 2x transform below, the sheet holds 1400 by 260 units of strip coordinates.
    juce::Image sheet (juce::Image::RGB, 2800, 520, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.addTransform (juce::AffineTransform::scale (2.0f));
    int x = 10;
    // `x` is captured by reference and keeps advancing across calls, so rows with the same `y`
    // continue side by side until `x` is reset to 10; frames sit at their own size with an 8-unit
    // gap.
    auto row = [&] (const juce::Image& strip, int frames, std::initializer_list<int> indices, int y) {
        const int w = strip.getWidth(), h = strip.getHeight() / frames;
        for (int index : indices)
        {
            drawFrame (g, strip, frames, index, { x, y, w, h });
            x += w + 8;
        }
    };
    row (images.largeKnob, largeKnobFrames.frames, { 0, 1, 25, 50, 75, 100 }, 6);
    row (images.semitone, semitoneFrames.frames, { 0, 23, 24, 25, 31, 48 }, 6);
    x = 10;
    row (images.inputSwitch, 4, { 0, 1, 2, 3 }, 100);
    row (images.decrement, 2, { 0, 1 }, 100);
    row (images.increment, 2, { 0, 1 }, 100);
    row (images.sliderThumb, 1, { 0 }, 100);
    // No reset before this row, so it starts where the slider thumb row ended.
    row (images.onSwitch, 4, { 0, 1, 2, 3 }, 70);
    x = 10;
    row (images.semitoneLive, semitoneLiveFrames.frames, { 0, 45, 48, 51, 96, 97 }, 170);
    row (images.modeSwitch, modeSwitchFrames.frames, { 0, 1, 2 }, 170);
    x = 10;
    row (images.keySelector, keySelectorFrames.frames, { 0, 1, 11 }, 215);
    row (images.scaleSelector, scaleSelectorFrames.frames, { 0, 2, 6 }, 215);
    return sheet;
}

juce::Image renderAboutSheet (const juce::Image& strip)
{
    const int frames = aboutStripFrames.frames, columns = 10, cell = 120;
    // Rounds up so a partly filled last row still gets space; 25 frames give 3 rows and a 1200 by
    // 360 sheet.
    const int rows = (frames + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB, columns * cell, rows * cell, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::black);
    for (int k = 0; k < frames; ++k)
        drawFrame (g, strip, frames, k, { (k % columns) * cell, (k / columns) * cell, cell, cell });
    return sheet;
}
} // namespace Tavrik::Vexilor::Artwork
