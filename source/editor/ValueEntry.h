#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tavrik::Vexilor::ValueEntry
{
constexpr const char* menuText = "Enter value...";

/** Sets a slider from text in its own units ("-6 dB", "1000 Hz", "+7",
    "L30"), read by the slider's own conversion, as one host gesture.
    Empty or unreadable text changes nothing and returns false. */
bool apply (juce::Slider& slider, const juce::String& text);

/** A right-click (or Ctrl-click) on a control: a menu with "Enter value...",
    which opens a box with the current value to type over. Double-click keeps
    its reset. */
void showMenu (juce::Slider& slider);
} // namespace Tavrik::Vexilor::ValueEntry
