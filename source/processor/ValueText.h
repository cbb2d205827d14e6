#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Tavrik::Vexilor
{
/** The texts the plug-in window shows for parameter values, and their inverses.

    The widgets' value bubbles, the settings panel and the renderer all go
    through these functions, so that every place that shows or reads a value in
    a musician's units (dB, Hz, ms, cents, pan percentages) agrees with the
    window. Values are the normalised 0..1 parameter values. */
namespace ValueText
{
    /** How the window shows one parameter row. */
    enum class Display
    {
        onOff,      // the switches
        level,      // log level sliders: "-Inf dB", "0.00 dB" .. "6.02 dB"
        pan,        // settings panel knobs: "L = 50.00%, R = 50.00%"
        semitone,   // "-24" .. "0" .. "+24"
        cents,      // detune: -50 .. 50
        tenths,     // 0 .. 10 knobs (detune level, sensitivity, Q)
        attack,     // "0.0 ms" .. "4000.0 ms"
        frequency   // "100.00 Hz" .. "20000.00 Hz"
    };

    Display displayForRow (int row);

    //==========================================================================
    // Value to text, as the window shows it.
    juce::String tenthsText (double value);
    juce::String centsText (double value);
    juce::String semitoneText (double value);
    juce::String frequencyText (double value);
    juce::String levelText (double value);
    juce::String attackText (double value);
    juce::String panText (double value);
    juce::String onOffText (double value);

    /** The window's text for a row at a normalised value. */
    juce::String textForRow (int row, double value);

    //==========================================================================
    // The quantities behind the texts, and back. The inverses return nullopt
    // outside the parameter's range (with a little rounding slack) and for
    // non-finite input; results are clamped to 0..1.
    double levelDecibels (double value);     // -inf at 0
    double frequencyHz (double value);
    double attackMs (double value);
    double centsValue (double value);        // may be fractional; the text rounds it
    double tenthsValue (double value);

    std::optional<double> valueForDecibels (double decibels); // -inf gives 0
    std::optional<double> valueForHz (double hz);
    std::optional<double> valueForMs (double ms);
    std::optional<double> valueForCents (double cents);
    std::optional<double> valueForTenths (double tenths);
    std::optional<double> valueForSemitones (int semitones);
    /** Pan from the right-hand share in percent (0 = hard left, 100 = hard right). */
    std::optional<double> valueForRightPercent (double percent);

    /** Reads a number the way JUCE's Slider does by default: trims the start,
        drops leading '+' signs and reads the leading run of "0123456789.,-". */
    double sliderNumber (const juce::String& text);
} // namespace ValueText
} // namespace Tavrik::Vexilor
