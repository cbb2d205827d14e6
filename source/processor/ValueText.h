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
        frequency,  // "100.00 Hz" .. "20000.00 Hz"
        formant,    // formant shift: "-12.0 st" .. "0.0 st" .. "+12.0 st"
        choice      // harmony mode, key and scale: their names ("Scale", "A", "Natural Minor")
    };

    Display displayForRow (int row);

    //==========================================================================
    // Value to text, as the window shows it.
    juce::String tenthsText (double value);
    juce::String centsText (double value);
    /** The detune knob's bubble: signed, with its unit ("+8 ct"). */
    juce::String centsBubbleText (double value);
    juce::String semitoneText (double value);
    juce::String frequencyText (double value);
    juce::String levelText (double value);
    juce::String attackText (double value);
    juce::String panText (double value);
    juce::String onOffText (double value);
    juce::String formantShiftText (double value);
    /** The names of a choice row, in the order of its index; empty for other rows. */
    juce::StringArray choiceNames (int row);
    juce::String choiceText (int row, double value);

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
    double formantSemitones (double value);  // -12 .. +12, continuous

    std::optional<double> valueForDecibels (double decibels); // -inf gives 0
    std::optional<double> valueForHz (double hz);
    std::optional<double> valueForMs (double ms);
    std::optional<double> valueForCents (double cents);
    std::optional<double> valueForTenths (double tenths);
    std::optional<double> valueForSemitones (int semitones);
    std::optional<double> valueForFormantSemitones (double semitones);
    /** Pan from the right-hand share in percent (0 = hard left, 100 = hard right). */
    std::optional<double> valueForRightPercent (double percent);

    /** Reads a number the way JUCE's Slider does by default: trims the start,
        drops leading '+' signs and reads the leading run of "0123456789.,-". */
    double sliderNumber (const juce::String& text);

    //==========================================================================
    // Texts typed by a user (command line, text fields), read strictly.
    //
    // Numbers are plain decimals ("7", "+10", "-6.5", ".5"); no hex, exponents
    // or "nan". Units are case-insensitive and may follow the number with or
    // without a space. Per display:
    //   onOff      On/Off, true/false, yes/no, 1/0
    //   semitone   a whole number -24..+24 ("+7", "7", "-5")
    //   cents      -50..50, bare or with "ct"/"cent"/"cents" (the window shows it bare)
    //   tenths     0..10, bare (the window shows it bare)
    //   level      "-6dB", "+6.02 dB", "-Inf dB" (or "-inf"); a bare number is the 0..1 value
    //   frequency  "1000Hz", "1 kHz"; a bare number is the 0..1 value
    //   attack     "250ms", "0.25 s"; a bare number is the 0..1 value
    //   formant    -12..+12 semitones, fractions too, bare or with "st"
    //              ("+3", "3 st", "-2.5"; the window shows "+3.0 st")
    //   choice     one of the row's names, in any case, a hyphen or underscore
    //              for a space ("midi", "a#", "natural minor", "Natural-Minor")
    //   pan        "C", "L30"/"R30" (30 % of the way from centre to that side,
    //              "L100" is hard left), the window's "L = 65.00%, R = 35.00%";
    //              a bare number is the 0..1 value

    enum class Reading
    {
        value,      // read and in range
        outOfRange, // read, but beyond what the parameter reaches
        unreadable  // not a text this row understands
    };

    struct TextValue
    {
        Reading reading = Reading::unreadable;
        double value = 0.0; // normalised, when reading == value
    };

    /** Reads a user's text for a row; see the rules above. */
    TextValue readText (int row, const juce::String& text);

    /** The normalised value of a user's text for a row, or nullopt when it is
        unreadable or out of range. */
    std::optional<double> valueFromText (int row, const juce::String& text);

    /** What readText accepts for a row, for messages: "-Inf dB..+6.02 dB, or 0..1". */
    juce::String acceptedTextsForRow (int row);
} // namespace ValueText
} // namespace Tavrik::Vexilor
