/*
 * Draws a dark image at the requested size with an orange frame, faint diagonals and three centred
 * lines of text, then writes it as a PNG; it returns false and prints the path to standard error
 * when the stream cannot be opened or the encoding fails.
 */
#include "PlaceholderPicture.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace Tavrik::Vexilor::Manual
{
bool writePlaceholderPicture (const juce::File& file, int width, int height, const juce::String& title)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    {
        juce::Graphics g (image);
        const auto bounds = image.getBounds().toFloat();
        g.fillAll (juce::Colour (0xff2a2a2a));

        g.setColour (juce::Colour (0xffed562b));
        g.drawRect (bounds.reduced (4.0f), 4.0f);
        g.setColour (juce::Colour (0x40a5a4a4));
        g.drawLine ({ bounds.getTopLeft(), bounds.getBottomRight() }, 2.0f);
        g.drawLine ({ bounds.getBottomLeft(), bounds.getTopRight() }, 2.0f);

        auto text = bounds.reduced (bounds.getWidth() * 0.08f, bounds.getHeight() * 0.25f);
        // Text size follows the width within 12 to 40: a 320-pixel width gives 20, while an
        // 800-pixel width gives 50, which is clamped to 40.
        const auto size = juce::jlimit (12.0f, 40.0f, (float) width / 16.0f);
        g.setColour (juce::Colour (0xffed562b));
        g.setFont (juce::Font (size * 1.3f, juce::Font::bold));
        g.drawFittedText ("PLACEHOLDER", text.removeFromTop (size * 2.0f).toNearestInt(), juce::Justification::centred, 1);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (size));
        g.drawFittedText (title, text.removeFromTop (size * 3.5f).toNearestInt(), juce::Justification::centred, 3);
        g.setColour (juce::Colour (0xffa5a4a4));
        g.setFont (juce::Font (size * 0.7f));
        g.drawFittedText ("Drawn by the manual's build until the editor's snapshot program can draw this picture.",
                          text.toNearestInt(), juce::Justification::centredTop, 3);
    }

    // FileOutputStream writes after any existing content, so the old file is deleted first to keep
    // the new PNG from being appended to it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream))
        return true;
    std::cerr << "polyvoxeter-manual-facts: cannot write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace Tavrik::Vexilor::Manual
