#pragma once

// What the window checks' hosts share: report lines on stdout, the ready line
// once the window has been on screen for a moment, and quitting when the
// check asks (a file appears) or after a deadline.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace windowhost
{
inline void say (const juce::String& line)
{
    std::printf ("%s\n", line.toRawUTF8());
    std::fflush (stdout);
}

class Lifetime
{
public:
    Lifetime (juce::File quitFileToWatch, int seconds)
        : quitFile (std::move (quitFileToWatch)),
          deadline (juce::Time::getMillisecondCounter() + (juce::uint32) seconds * 1000u)
    {
    }

    /** From the host's timer. Says "ready X Y WIDTH HEIGHT" once window has
        shown for half a second; stops the message loop when it is time to
        quit, and then returns false. */
    bool poll (juce::Component& window)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (! ready && window.isShowing() && window.getPeer() != nullptr)
        {
            if (shownSince == 0)
                shownSince = now;
            else if (now - shownSince >= 500)
            {
                ready = true;
                const auto position = window.getScreenPosition();
                say ("ready " + juce::String (position.x) + " " + juce::String (position.y) + " "
                     + juce::String (window.getWidth()) + " " + juce::String (window.getHeight()));
            }
        }
        if (quitFile.existsAsFile() || now > deadline)
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return false;
        }
        return true;
    }

    bool isReady() const { return ready; }

private:
    juce::File quitFile;
    juce::uint32 deadline;
    juce::uint32 shownSince = 0;
    bool ready = false;
};
} // namespace windowhost
