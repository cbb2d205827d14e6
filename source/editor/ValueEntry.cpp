/*
 * Lets a slider take a typed value. showMenu offers one popup item, and choosing it opens an alert
 * prefilled with the slider's current text. OK passes the typed text to apply, which converts it
 * and sets the slider.
 */
#include "ValueEntry.h"

#include "Desktop.h"

#include <cmath>

namespace Tavrik::Vexilor::ValueEntry
{
namespace
{
    constexpr int enterValueId = 1, okCode = 1;
} // namespace

bool apply (juce::Slider& slider, const juce::String& text)
{
    // The controls' lenient reading takes any text as some number: text with
    // no number in it ("abc") changes nothing instead. "C" (a pan's centre)
    // and "-inf" are the window's own texts without digits.
    const auto trimmed = text.trim();
    if (! trimmed.containsAnyOf ("0123456789") && ! trimmed.containsIgnoreCase ("inf") && ! trimmed.equalsIgnoreCase ("C"))
        return false;
    // The slider's own getValueFromText does the conversion, so each control's units and ranges
    // apply.
    const double value = slider.getValueFromText (trimmed);
    if (! std::isfinite (value))
        return false;

    // Wrapping the set in the drag callbacks makes it a single gesture.
    if (slider.onDragStart)
        slider.onDragStart();
    slider.setValue (value, juce::sendNotificationSync);
    if (slider.onDragEnd)
        slider.onDragEnd();
    return true;
}

void showMenu (juce::Slider& slider)
{
    juce::PopupMenu menu;
    menu.addItem (enterValueId, menuText);
    menu.setLookAndFeel (&slider.getLookAndFeel());
    // Both the menu and the alert finish asynchronously, so the slider is held by SafePointer and
    // checked before each use.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&slider),
                        [safeSlider = juce::Component::SafePointer<juce::Slider> (&slider)] (int chosen) {
                            if (chosen != enterValueId || safeSlider == nullptr)
                                return;
                            auto* box = makeAlert ("Enter value", {}, juce::MessageBoxIconType::NoIcon, safeSlider.getComponent());
                            // The field starts with the current value in the slider's own text and
                            // is selected, so typing replaces it.
                            box->addTextEditor ("value", safeSlider->getTextFromValue (safeSlider->getValue()));
                            box->addButton ("OK", okCode, juce::KeyPress (juce::KeyPress::returnKey));
                            box->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
                            if (auto* field = box->getTextEditor ("value"))
                                field->selectAll();
                            showAlert (*box, safeSlider.getComponent(), [safeSlider, box] (int result) {
                                // Only OK, pressed or reached by Return, applies the text.
                                if (result == okCode && safeSlider != nullptr)
                                    apply (*safeSlider, box->getTextEditorContents ("value"));
                            });
                        });
}
} // namespace Tavrik::Vexilor::ValueEntry
