// A minimal host that shows the plug-in window as a real top-level window at
// the screen's top-left corner and reports on stdout:
//
//   ready X Y WIDTH HEIGHT       once the window is on screen
//   param ROW VALUE              whenever a parameter changes (host notification)
//   modal COUNT                  from ready on, whenever the number of modal
//                                windows (menus, dialogs) changes
//   dialog X Y WIDTH HEIGHT      whenever a dialog or message box comes to the
//   button TEXT X Y              top, with the screen centre of each button
//   field X Y                    and of each text field
//
// It quits when the file given with --quit-file appears, or after --seconds.
// The settings file goes to --documents (a scratch folder).
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "WindowHostLifetime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
using windowhost::say;

class ParameterReporter : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        say ("param " + juce::String (index) + " " + juce::String (value, 5));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

class Host : private juce::Timer
{
public:
    Host (const juce::File& documents, juce::File quitFileToWatch, int seconds)
        : lifetime (std::move (quitFileToWatch), seconds)
    {
        processor.addListener (&reporter);
        editor = std::make_unique<VexilorPolyvoxeterAudioProcessorEditor> (processor, Tavrik::Vexilor::PresetFolders (documents, documents));
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        startTimer (50);
    }

    ~Host() override
    {
        stopTimer();
        editor = nullptr;
        processor.removeListener (&reporter);
    }

private:
    void timerCallback() override
    {
        if (! lifetime.poll (*editor))
            return stopTimer();
        if (const int modal = juce::ModalComponentManager::getInstance()->getNumModalComponents(); lifetime.isReady() && modal != modalCount)
        {
            modalCount = modal;
            say ("modal " + juce::String (modal));
        }
        auto* top = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        if (top != topModal)
        {
            topModal = top;
            if (auto* window = dynamic_cast<juce::TopLevelWindow*> (top))
                reportDialog (*window);
        }
    }

    static void reportDialog (juce::TopLevelWindow& box)
    {
        const auto area = box.getScreenBounds();
        say ("dialog " + juce::String (area.getX()) + " " + juce::String (area.getY()) + " " + juce::String (area.getWidth()) + " "
             + juce::String (area.getHeight()));
        for (auto* child : box.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                const auto centre = button->getScreenBounds().getCentre();
                say ("button " + button->getButtonText() + " " + juce::String (centre.x) + " " + juce::String (centre.y));
            }
            else if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            {
                const auto centre = child->getScreenBounds().getCentre();
                say ("field " + juce::String (centre.x) + " " + juce::String (centre.y));
            }
        }
    }

    VexilorPolyvoxeterAudioProcessor processor;
    ParameterReporter reporter;
    std::unique_ptr<VexilorPolyvoxeterAudioProcessorEditor> editor;
    windowhost::Lifetime lifetime;
    int modalCount = -1;
    juce::Component* topModal = nullptr;
};
} // namespace

int main (int argc, char** argv)
{
    juce::File documents, quitFile;
    int seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--documents")
            documents = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--quit-file")
            quitFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--seconds")
            seconds = value.getIntValue();
    }
    if (documents == juce::File() || quitFile == juce::File())
    {
        std::fprintf (stderr, "usage: polyvoxeter_window_host --documents DIR --quit-file FILE [--seconds N]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    {
        Host host (documents, quitFile, seconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}
