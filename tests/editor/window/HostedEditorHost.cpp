// The plug-in window as a DAW shows it: loads the built VST3 bundle or LV2
// plug-in through JUCE's own hosting code, asks the hosted instance for its
// editor and shows that at the screen's top-left corner. Reports on stdout:
//
//   ready X Y WIDTH HEIGHT       once the editor is on screen
//   param NAME VALUE             whenever the plug-in tells the host that a
//                                parameter changed
//
// It quits when the file given with --quit-file appears, or after --seconds.
//
//   polyvoxeter_hosted_editor (--vst3 BUNDLE | --lv2-path DIR --lv2-uri URI) --quit-file FILE [--seconds N]
#include "WindowHostLifetime.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <memory>

namespace
{
using windowhost::say;

class ParameterReporter : public juce::AudioProcessorListener
{
public:
    explicit ParameterReporter (juce::AudioProcessor& p) : processor (p) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (auto* parameter = processor.getParameters()[index])
            say ("param " + parameter->getName (64) + " " + juce::String (value, 5));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    juce::AudioProcessor& processor;
};

/** Runs blocks of silence on the message thread, as a host's engine would on
    its own: LV2 hands the editor's changes to the plug-in with a block. */
class Host : private juce::Timer
{
public:
    Host (std::unique_ptr<juce::AudioPluginInstance> instance, juce::File quitFileToWatch, int seconds)
        : plugin (std::move (instance)),
          reporter (*plugin),
          lifetime (std::move (quitFileToWatch), seconds)
    {
        plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
        plugin->prepareToPlay (48000.0, 512);
        plugin->addListener (&reporter);

        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            say ("no editor");
            return;
        }
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        startTimer (20);
    }

    ~Host() override
    {
        stopTimer();
        editor = nullptr;
        plugin->removeListener (&reporter);
        plugin->releaseResources();
    }

    bool hasEditor() const { return editor != nullptr; }

private:
    void timerCallback() override
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);

        if (! lifetime.poll (*editor))
            stopTimer();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    ParameterReporter reporter;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
    windowhost::Lifetime lifetime;
};

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::StringPairArray& options)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
    if (options["--vst3"].isNotEmpty())
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        identifier = cwd.getChildFile (options["--vst3"]).getFullPathName();
    }
    else
    {
        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        lv2->searchPathsForPlugins (juce::FileSearchPath (cwd.getChildFile (options["--lv2-path"]).getFullPathName()), true, false);
        identifier = options["--lv2-uri"];
        format = std::move (lv2);
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.isEmpty())
    {
        say ("no plug-in in " + identifier);
        return {};
    }
    juce::String error;
    auto instance = format->createInstanceFromDescription (*found[0], 48000.0, 512, error);
    if (instance == nullptr)
        say ("cannot load " + identifier + ": " + error);
    return instance;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringPairArray options;
    for (int i = 1; i + 1 < argc; i += 2)
        options.set (argv[i], argv[i + 1]);
    const auto quitFile = juce::File::getCurrentWorkingDirectory().getChildFile (options["--quit-file"]);
    if ((options["--vst3"].isEmpty() && options["--lv2-uri"].isEmpty()) || options["--quit-file"].isEmpty())
    {
        std::fprintf (stderr, "usage: polyvoxeter_hosted_editor (--vst3 BUNDLE | --lv2-path DIR --lv2-uri URI) --quit-file FILE [--seconds N]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    auto plugin = loadPlugin (options);
    if (plugin == nullptr)
        return 1;
    {
        Host host (std::move (plugin), quitFile, options["--seconds"].isNotEmpty() ? options["--seconds"].getIntValue() : 60);
        if (! host.hasEditor())
            return 1;
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}
