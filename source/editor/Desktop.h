#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Tavrik::Vexilor
{
/** What the top bar asks of the desktop: message boxes, the save dialog, the
    system's opener and the browser. The default forms are the native ones;
    tests put their own in, so that nothing waits for a click. Callbacks run
    on the message thread. */
struct Desktop
{
    /** A warning with one "OK" button. */
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;
    /** A question with "YES" and "NO": the callback gets true for YES only
        (NO, Escape or closing the box answer false). The box sits over the
        associated component's window, wholly on screen. */
    std::function<void (const juce::String& title, const juce::String& message, juce::Component* associated,
                        std::function<void (bool yes)> onResult)> askYesNo;
    /** A save dialog starting in a folder; the callback gets the chosen file,
        or an invalid one when cancelled. */
    std::function<void (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                        std::function<void (const juce::File&)> onResult)> chooseFileToSave;
    /** Opens a file or folder with the system's opener. */
    std::function<bool (const juce::File&)> openFile;
    std::function<bool (const juce::URL&)> openUrl;

    static Desktop native();
};

/** An alert drawn with the look of the window the associated component is
    in (caller adds buttons and fields; the box deletes itself when closed). */
juce::AlertWindow* makeAlert (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                              juce::Component* associated);
/** Shows it modal over the centre of that window, moved wholly onto its
    screen; onResult gets the code of the button (0 for Escape or closing). */
void showAlert (juce::AlertWindow& box, juce::Component* associated, std::function<void (int)> onResult);

/** The maker's pages. */
namespace Links
{
    constexpr const char* homePage = "https://tavrik.com";
} // namespace Links
} // namespace Tavrik::Vexilor
