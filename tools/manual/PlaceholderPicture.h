#pragma once

#include <juce_core/juce_core.h>

namespace Tavrik::Vexilor::Manual
{
/** A picture that says plainly what it stands in for, at the size of the real one,
    so that the manual's layout is right before the real picture can be drawn. */
bool writePlaceholderPicture (const juce::File& file, int width, int height, const juce::String& title);
} // namespace Tavrik::Vexilor::Manual
