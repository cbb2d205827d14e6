#pragma once

#include "Images.h"

namespace Tavrik::Vexilor::Artwork
{
struct PanelImages
{
    juce::Image background, onSwitch, inputSwitch, largeKnob, semitone, decrement, increment, sliderThumb, aboutStrip;
    juce::Image semitoneLive, modeSwitch, keySelector, scaleSelector;
};

// The front panel as the editor shows it at `size` pixels square: the
// background and every widget's frame for a set of sample values, drawn
// through the same scaling as the editor's container.
juce::Image renderPanel (const PanelImages& images, int size, bool settingsShown);

// Chosen frames of every control strip, side by side at twice their size.
juce::Image renderStripSheet (const PanelImages& images);

// The about strip's frames side by side, on the dialog's black.
juce::Image renderAboutSheet (const juce::Image& strip);
} // namespace Tavrik::Vexilor::Artwork
