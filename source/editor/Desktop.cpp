#include "Desktop.h"

namespace Tavrik::Vexilor
{
Desktop Desktop::native()
{
    Desktop desktop;
    desktop.showWarning = [] (const juce::String& title, const juce::String& message) {
        juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                               .withIconType (juce::MessageBoxIconType::WarningIcon)
                                               .withTitle (title)
                                               .withMessage (message)
                                               .withButton ("OK"),
                                           nullptr);
    };
    desktop.askYesNo = [] (const juce::String& title, const juce::String& message, juce::Component* associated,
                           std::function<void (int)> onResult) {
        juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                               .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                               .withTitle (title)
                                               .withMessage (message)
                                               .withButton ("YES")
                                               .withButton ("NO")
                                               .withAssociatedComponent (associated),
                                           [onResult] (int button) { if (onResult) onResult (button); });
    };
    // One chooser at a time, kept alive until its dialog closes; a new one replaces it.
    auto chooser = std::make_shared<std::unique_ptr<juce::FileChooser>>();
    desktop.chooseFileToSave = [chooser] (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                                          std::function<void (const juce::File&)> onResult) {
        *chooser = std::make_unique<juce::FileChooser> (title, folder, pattern, true);
        // Replacing a preset by accident loses it: the dialog asks first.
        (*chooser)->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                                 [onResult] (const juce::FileChooser& fc) { if (onResult) onResult (fc.getResult()); });
    };
    desktop.openFile = [] (const juce::File& file) { return file.startAsProcess(); };
    desktop.openUrl = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
    return desktop;
}
} // namespace Tavrik::Vexilor
