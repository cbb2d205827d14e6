#include "Desktop.h"

namespace Tavrik::Vexilor
{
namespace
{
    // Our own result codes: what a platform's message box returns for which
    // button differs (JUCE 7 on Linux gives 1 for the first of two buttons and
    // 0 for the last), so the boxes are built here with codes we chose.
    // Escape and closing the box give 0.
    constexpr int okCode = 1, yesCode = 1, noCode = 2;
} // namespace

juce::AlertWindow* makeAlert (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                              juce::Component* associated)
{
    auto* window = associated != nullptr ? associated->getTopLevelComponent() : nullptr;
    auto* box = new juce::AlertWindow (title, message, icon, window);
    if (associated != nullptr)
        box->setLookAndFeel (&associated->getLookAndFeel());
    // The panel's dark surface rather than the framework's slate blue.
    box->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1c1c1c));
    box->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff3a3a3a));
    return box;
}

void showAlert (juce::AlertWindow& box, juce::Component* associated, std::function<void (int)> onResult)
{
    auto* window = associated != nullptr ? associated->getTopLevelComponent() : nullptr;
    auto bounds = box.getBounds();
    if (window != nullptr && window->isShowing())
        bounds.setCentre (window->getScreenBounds().getCentre());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
        bounds = bounds.constrainedWithin (display->userArea);
    box.setBounds (bounds);
    box.enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
}

Desktop Desktop::native()
{
    Desktop desktop;
    desktop.showWarning = [] (const juce::String& title, const juce::String& message) {
        auto* box = makeAlert (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
        box->addButton ("OK", okCode, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        showAlert (*box, nullptr, [] (int) {});
    };
    desktop.askYesNo = [] (const juce::String& title, const juce::String& message, juce::Component* associated,
                           std::function<void (bool)> onResult) {
        auto* box = makeAlert (title, message, juce::MessageBoxIconType::NoIcon, associated);
        box->addButton ("YES", yesCode, juce::KeyPress (juce::KeyPress::returnKey));
        box->addButton ("NO", noCode, juce::KeyPress (juce::KeyPress::escapeKey));
        showAlert (*box, associated, [onResult] (int result) {
            if (onResult)
                onResult (result == yesCode);
        });
    };
    // One chooser at a time, kept alive until its dialog closes; a new one replaces it.
    auto chooser = std::make_shared<std::unique_ptr<juce::FileChooser>>();
    desktop.chooseFileToSave = [chooser] (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                                          std::function<void (const juce::File&)> onResult) {
        *chooser = std::make_unique<juce::FileChooser> (title, folder, pattern, true);
        // The presets already there are listed, so the user sees what a name
        // would replace; replacing one by accident loses it: the dialog asks first.
        (*chooser)->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                     | juce::FileBrowserComponent::warnAboutOverwriting,
                                 [onResult] (const juce::FileChooser& fc) { if (onResult) onResult (fc.getResult()); });
    };
    desktop.openFile = [] (const juce::File& file) { return file.startAsProcess(); };
    desktop.openUrl = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
    return desktop;
}
} // namespace Tavrik::Vexilor
