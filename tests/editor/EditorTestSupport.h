#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>

namespace juce
{
// The framework's own message pump (Linux), for clicks it delivers as messages.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers the messages waiting, such as a click a key press triggered. */
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Counts the parameter changes a host would hear of. */
class HostListener : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes;
        lastIndex = index;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    std::atomic<int> changes { 0 };
    std::atomic<int> lastIndex { -1 };
    std::atomic<int> gestureBegins { 0 }, gestureEnds { 0 };
};

/** A processor, a scratch documents folder for the settings file, and editors on them. */
class EditorFixture : public ::testing::Test
{
protected:
    using Editor = VexilorPolyvoxeterAudioProcessorEditor;

    EditorFixture()
    {
        documents.createDirectory();
        processor.addListener (&host);
    }

    ~EditorFixture() override
    {
        processor.removeListener (&host);
        documents.deleteRecursively();
    }

    Tavrik::Vexilor::PresetFolders folders() const { return Tavrik::Vexilor::PresetFolders (documents, sharedData); }
    std::unique_ptr<Editor> openEditor() { return std::make_unique<Editor> (processor, folders()); }

    juce::File settingsFile() const { return documents.getChildFile ("Tavrik/Settings/VexilorPolyvoxeter.setting"); }

    void writeSettingsText (const juce::String& text) const
    {
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText (text);
    }

    juce::RangedAudioParameter& parameter (int row) const { return *processor.getParameterObject (row); }

    template <typename Widget>
    static Widget& widget (const Editor& editor, const char* name)
    {
        auto* found = dynamic_cast<Widget*> (editor.findWidget (name));
        if (found == nullptr)
            throw std::runtime_error (std::string ("no widget ") + name);
        return *found;
    }

    // Mouse events delivered straight to a widget, as the peer would.
    static juce::MouseEvent mouseEvent (juce::Component& target, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, centre, now, clicks, false);
    }

    static void click (juce::Button& button)
    {
        juce::Component& target = button;
        target.mouseDown (mouseEvent (button));
        target.mouseUp (mouseEvent (button, juce::ModifierKeys()));
    }

    static void doubleClick (juce::Slider& slider) { slider.mouseDoubleClick (mouseEvent (slider, juce::ModifierKeys::leftButtonModifier, 2)); }

    // A name of its own: ctest runs test processes side by side, and two of
    // them could otherwise pick the same free name and delete each other's files.
    juce::File documents { juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("polyvoxeter-editor-test-" + juce::Uuid().toString()) };
    // The machine-wide folder the installer fills: inside the scratch folder.
    juce::File sharedData { documents.getChildFile ("shared") };
    VexilorPolyvoxeterAudioProcessor processor;
    HostListener host;
};
