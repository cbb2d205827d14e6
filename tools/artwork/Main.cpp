// polyvoxeter-artwork: draws every editor image and writes the PNG files.
//
//   polyvoxeter-artwork --fonts assets/fonts --out assets/images [--preview DIR]
//   polyvoxeter-artwork --fonts assets/fonts --check assets/images
//
// --check writes nothing: it compares the drawing with the committed PNGs and
// fails when one is missing or differs, so a change to the drawing code
// without regenerated images is caught.
//
// --preview also writes the front panel as the editor shows it at 460, 650
// and 1300 pixels (and at 650 with the settings panel over it), and a sheet
// of the about strip's frames.
#include "Layout.h"
#include "Preview.h"

#include <iostream>

using namespace Tavrik::Vexilor::Artwork;

namespace
{
juce::String argumentAfter (const juce::StringArray& args, const juce::String& flag)
{
    const int i = args.indexOf (flag);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
}

juce::File pathArgument (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

// Same size, and every channel of every pixel within a step or two: font
// rasterising may differ in the last bit between library builds. Compared
// premultiplied, as drawn: a PNG stores faint glows unpremultiplied, where
// their colour channels lose precision.
bool matches (const juce::Image& drawn, const juce::File& file)
{
    const auto stored = juce::ImageFileFormat::loadFrom (file);
    if (! stored.isValid() || stored.getBounds() != drawn.getBounds())
        return false;
    const juce::Image::BitmapData a (drawn, juce::Image::BitmapData::readOnly), b (stored, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const auto p = a.getPixelColour (x, y).getPixelARGB(), q = b.getPixelColour (x, y).getPixelARGB();
            const int difference = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                               std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            if (difference > 2)
                return false;
        }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto fontsArg = argumentAfter (args, "--fonts"), outArg = argumentAfter (args, "--out");
    const auto previewArg = argumentAfter (args, "--preview"), checkArg = argumentAfter (args, "--check");
    if (fontsArg.isEmpty() || outArg.isEmpty() == checkArg.isEmpty())
    {
        std::cerr << "usage: polyvoxeter-artwork --fonts DIR (--out DIR [--preview DIR] | --check DIR)\n";
        return 2;
    }

    Fonts fonts;
    if (! fonts.load (pathArgument (fontsArg)))
    {
        std::cerr << "cannot load the Open Sans faces from " << fontsArg << "\n";
        return 1;
    }

    PanelImages images;
    images.background = drawBackground (fonts);
    images.onSwitch = drawOnSwitchStrip (fonts);
    images.inputSwitch = drawInputSwitchStrip();
    images.largeKnob = drawLargeKnobStrip();
    images.semitone = drawSemitoneStrip (fonts);
    images.semitoneLive = drawSemitoneLiveStrip (fonts);
    images.modeSwitch = drawModeSwitchStrip (fonts);
    images.keySelector = drawKeySelectorStrip (fonts);
    images.scaleSelector = drawScaleSelectorStrip (fonts);
    images.decrement = drawStepButtonStrip (false);
    images.increment = drawStepButtonStrip (true);
    images.sliderThumb = drawSliderThumb();
    images.aboutStrip = drawAboutStrip (fonts);

    const std::pair<const char*, const juce::Image*> outputs[] = {
        { "background.png", &images.background }, { "onSwitch.png", &images.onSwitch },
        { "inputSwitch.png", &images.inputSwitch }, { "largeKnob.png", &images.largeKnob },
        { "semitone.png", &images.semitone }, { "decrement.png", &images.decrement },
        { "increment.png", &images.increment }, { "sliderThumb.png", &images.sliderThumb },
        { "aboutStrip.png", &images.aboutStrip }, { "semitoneLive.png", &images.semitoneLive },
        { "modeSwitch.png", &images.modeSwitch }, { "keySelector.png", &images.keySelector },
        { "scaleSelector.png", &images.scaleSelector },
    };
    if (checkArg.isNotEmpty())
    {
        const auto folder = pathArgument (checkArg);
        int stale = 0;
        for (const auto& [name, image] : outputs)
            if (! matches (*image, folder.getChildFile (name)))
            {
                std::cerr << folder.getChildFile (name).getFullPathName() << " differs from the drawing: run ./scripts/artwork.sh\n";
                ++stale;
            }
        std::cout << (stale == 0 ? "every image matches the drawing\n" : "");
        return stale == 0 ? 0 : 1;
    }

    const auto out = pathArgument (outArg);
    for (const auto& [name, image] : outputs)
    {
        if (! writePng (*image, out.getChildFile (name)))
        {
            std::cerr << "cannot write " << out.getChildFile (name).getFullPathName() << "\n";
            return 1;
        }
        std::cout << out.getChildFile (name).getFullPathName() << "\n";
    }

    if (previewArg.isNotEmpty())
    {
        const auto preview = pathArgument (previewArg);
        bool written = true;
        for (int size : { 460, 650, 1300 })
            written &= writePng (renderPanel (images, size, false), preview.getChildFile ("panel-" + juce::String (size) + ".png"));
        written &= writePng (renderPanel (images, 650, true), preview.getChildFile ("panel-650-settings.png"));
        // Close-ups at twice the full size, to judge the details.
        const auto full = renderPanel (images, 1300, false);
        const std::pair<const char*, juce::Rectangle<int>> details[] = {
            { "detail-effects.png", { 690, 300, 280, 520 } }, { "detail-mixer.png", { 100, 600, 600, 320 } },
            { "detail-output.png", { 960, 300, 240, 860 } }, { "detail-brand.png", { 60, 180, 1180, 130 } },
            { "detail-faders.png", { 110, 340, 440, 200 } }, { "detail-harmony.png", { 90, 800, 900, 370 } },
        };
        for (const auto& [name, area] : details)
            written &= writePng (full.getClippedImage (area).rescaled (area.getWidth() * 2, area.getHeight() * 2, juce::Graphics::lowResamplingQuality),
                                 preview.getChildFile (name));
        juce::Image lastFrame (juce::Image::RGB, 240, 240, true);
        {
            juce::Graphics g (lastFrame);
            g.fillAll (juce::Colours::black);
            g.drawImageAt (frameOf (images.aboutStrip, 240, aboutStripFrames.frames - 1), 0, 0);
        }
        written &= writePng (lastFrame, preview.getChildFile ("about-last-frame.png"));
        written &= writePng (renderStripSheet (images), preview.getChildFile ("strips.png"));
        written &= writePng (renderAboutSheet (images.aboutStrip), preview.getChildFile ("about-frames.png"));
        if (! written)
        {
            std::cerr << "cannot write the previews to " << preview.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "previews in " << preview.getFullPathName() << "\n";
    }
    return 0;
}
