// polyvoxeter-snapshot: draws the plug-in window at a given width into a PNG
// file, without a display.
//
//   polyvoxeter-snapshot [--width 650] [--settings-panel] [--about] [--menu] [--scale 1] OUTPUT.png
//
// --about draws the About window's content as the window at that width shows
// it, its logo two seconds into the animation.
// --menu draws the window with the top bar's menu open.
// --settings-panel opens the window with the settings panel shown; --scale
// renders at a multiple of the window's pixel size (2 for a high-DPI look).
// The settings file is read from and written to a scratch folder, never the
// user's documents; the scratch preset folder holds the project's factory set
// (--presets DIR for another), so the bar shows the preset's name.
#include "AboutDialog.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: polyvoxeter-snapshot [--width PIXELS] [--settings-panel] [--about] [--menu] [--scale FACTOR] [--presets DIR] OUTPUT.png\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    int width = 650;
    float scale = 1.0f;
    bool settingsPanel = false;
    bool about = false;
    bool menu = false;
    juce::File output;
    juce::File presets (POLYVOXETER_FACTORY_PRESETS);
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--width" && i + 1 < argc)
            width = juce::String (argv[++i]).getIntValue();
        else if (arg == "--scale" && i + 1 < argc)
            scale = juce::String (argv[++i]).getFloatValue();
        else if (arg == "--settings-panel")
            settingsPanel = true;
        else if (arg == "--about")
            about = true;
        else if (arg == "--menu")
            menu = true;
        else if (arg == "--presets" && i + 1 < argc)
            presets = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (! arg.startsWith ("--") && output == juce::File())
            output = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            return usage();
    }
    if (output == juce::File() || width <= 0 || ! (scale > 0.0f && scale <= 4.0f))
        return usage();

    // A menu places itself on a screen: without a display (run it under
    // xvfb-run) there is none to draw it on.
    if (menu && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "polyvoxeter-snapshot: --menu needs a display\n";
        return 2;
    }

    const auto documents = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("polyvoxeter-snapshot-" + juce::Uuid().toString()); // several may run at once
    documents.createDirectory();
    const Tavrik::Vexilor::PresetFolders folders (documents, documents);
    if (presets.isDirectory())
        presets.copyDirectoryTo (folders.presetFolder());

    bool written = false;
    int shownWidth = 0;
    {
        VexilorPolyvoxeterAudioProcessor processor;
        processor.editorView = settingsPanel;
        VexilorPolyvoxeterAudioProcessorEditor editor (processor, folders);
        // As a host or the corner resizer would: square, within the window's limits.
        editor.setBoundsConstrained ({ 0, 0, width, width });
        shownWidth = editor.getWidth();
        editor.timerCallback();

        juce::Image image;
        if (about)
        {
            Tavrik::Vexilor::About::Content content (processor.editorScale, true);
            for (int tick = 0; tick < 2 * Tavrik::Vexilor::Layout::StripSequence::framesPerSecond; ++tick)
                content.getLogo().advance();
            for (int tick = 0; tick < 24; ++tick)
                content.getCredits().advance();
            // The window behind the content is black.
            image = juce::Image (juce::Image::RGB, juce::roundToInt ((float) content.getWidth() * scale),
                                 juce::roundToInt ((float) content.getHeight() * scale), true);
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            g.drawImageAt (content.createComponentSnapshot (content.getLocalBounds(), true, scale), 0, 0);
        }
        else
        {
            if (menu)
                if (auto* topBar = editor.getTopBar())
                    topBar->getPresetMenu().showMenu (&editor);
            image = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
        }
        juce::PopupMenu::dismissAllActiveMenus();
        output.getParentDirectory().createDirectory();
        output.deleteFile();
        juce::FileOutputStream stream (output);
        written = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }
    documents.deleteRecursively();

    if (! written)
    {
        std::cerr << "polyvoxeter-snapshot: cannot write " << output.getFullPathName() << "\n";
        return 1;
    }
    std::cout << output.getFullPathName() << " (" << shownWidth << " x " << shownWidth << ")\n";
    return 0;
}
