// polyvoxeter-snapshot: draws the plug-in window at a given width into a PNG
// file, without a display.
//
//   polyvoxeter-snapshot [--width 650] [--settings-panel] [--about] [--menu] [--scale 1] OUTPUT.png
//                        [--harmony fixed|scale|midi] [--key D] [--harmony-scale "Natural Minor"]
//                        [--semitones -12,4,7,12] [--sing 62] [--keys 65,69]
//
// --about draws the About window's content as the window at that width shows
// it, its logo two seconds into the animation.
// --menu draws the window with the top bar's menu open.
// --settings-panel opens the window with the settings panel shown; --scale
// renders at a multiple of the window's pixel size (2 for a high-DPI look).
// The settings file is read from and written to a scratch folder, never the
// user's documents; the scratch preset folder holds the project's factory set
// (--presets DIR for another), so the bar shows the preset's name.
// --harmony, --key and --harmony-scale choose the harmony settings and
// --semitones the four voices' settings; the window then shows what the
// voices sing after a second of a steady tone at MIDI note --sing (62, D4 by
// default) with the MIDI keys --keys held (MIDI mode).
#include "AboutDialog.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: polyvoxeter-snapshot [--width PIXELS] [--settings-panel] [--about] [--menu] [--scale FACTOR] [--presets DIR]\n"
                 "                            [--harmony MODE] [--key KEY] [--harmony-scale SCALE] [--semitones A,B,C,D]\n"
                 "                            [--sing NOTE] [--keys NOTE,...] OUTPUT.png\n";
    return 2;
}

struct Harmony
{
    juce::String mode, key, scale;
    juce::StringArray semitones, keys;
    int sungNote = 62;
};

// Sets a choice parameter by one of its texts; false when none matches.
bool setChoice (VexilorPolyvoxeterAudioProcessor& processor, const juce::String& parameterName, const juce::String& text)
{
    for (auto* parameter : processor.getParameters())
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter); choice != nullptr && choice->getName (64) == parameterName)
            for (int i = 0; i < choice->choices.size(); ++i)
                if (choice->choices[i].equalsIgnoreCase (text) || choice->choices[i] == (text.getIntValue() > 0 ? "+" + text : text))
                {
                    *choice = i;
                    return true;
                }
    return false;
}

// Applies the harmony options and lets the processor hear a second of a
// steady tone, so that the voices have found what they sing.
bool applyHarmony (VexilorPolyvoxeterAudioProcessor& processor, const Harmony& harmony)
{
    if ((harmony.mode.isNotEmpty() && ! setChoice (processor, "harmonyMode", harmony.mode))
        || (harmony.key.isNotEmpty() && ! setChoice (processor, "harmonyKey", harmony.key))
        || (harmony.scale.isNotEmpty() && ! setChoice (processor, "harmonyScale", harmony.scale)))
        return false;
    if (harmony.semitones.size() > 4)
        return false;
    for (int voice = 0; voice < harmony.semitones.size(); ++voice)
        if (! setChoice (processor, "pitch" + juce::String (voice + 1) + "SemiTone", harmony.semitones[voice].trim()))
            return false;
    if (harmony.mode.isEmpty())
        return true;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    const double hz = 440.0 * std::pow (2.0, (harmony.sungNote - 69) / 12.0);
    double phase = 0.0;
    for (int block = 0; block < (int) rate / blockSize; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (const auto& key : harmony.keys)
                midi.addEvent (juce::MidiMessage::noteOn (1, key.getIntValue(), (juce::uint8) 100), 0);
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = (float) (0.3 * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * hz / rate;
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, x);
        }
        processor.processBlock (buffer, midi);
    }
    return true;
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
    Harmony harmony;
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
        else if (arg == "--harmony" && i + 1 < argc)
            harmony.mode = argv[++i];
        else if (arg == "--key" && i + 1 < argc)
            harmony.key = argv[++i];
        else if (arg == "--harmony-scale" && i + 1 < argc)
            harmony.scale = argv[++i];
        else if (arg == "--semitones" && i + 1 < argc)
            harmony.semitones = juce::StringArray::fromTokens (argv[++i], ",", "");
        else if (arg == "--sing" && i + 1 < argc)
            harmony.sungNote = juce::String (argv[++i]).getIntValue();
        else if (arg == "--keys" && i + 1 < argc)
            harmony.keys = juce::StringArray::fromTokens (argv[++i], ",", "");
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
        if (! applyHarmony (processor, harmony))
        {
            documents.deleteRecursively();
            return usage();
        }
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
