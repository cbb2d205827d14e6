#pragma once

#include "Style.h"

// Every image of the front panel and the About dialog, drawn at its final
// pixel size. Filmstrips are vertical, frame 0 at the top.
namespace Tavrik::Vexilor::Artwork
{
juce::Image drawBackground (const Fonts& fonts);
juce::Image drawLargeKnobStrip();
juce::Image drawSemitoneStrip (const Fonts& fonts);
juce::Image drawSemitoneLiveStrip (const Fonts& fonts);
juce::Image drawModeSwitchStrip (const Fonts& fonts);
juce::Image drawKeySelectorStrip (const Fonts& fonts);
juce::Image drawScaleSelectorStrip (const Fonts& fonts);
juce::Image drawStepButtonStrip (bool increment);
juce::Image drawSliderThumb();
juce::Image drawInputSwitchStrip();
juce::Image drawOnSwitchStrip (const Fonts& fonts);
juce::Image drawAboutStrip (const Fonts& fonts);

// One frame of a strip, as the widgets cut it out.
juce::Image frameOf (const juce::Image& strip, int frameHeight, int index);
} // namespace Tavrik::Vexilor::Artwork
