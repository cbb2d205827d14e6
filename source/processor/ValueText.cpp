/*
 * Converts between a parameter row's normalised 0..1 value and the texts shown for it and typed
 * into it. displayForRow sorts each row into a display kind, and textForRow (formatting), readText
 * (parsing) and acceptedTextsForRow (help text) all switch on that kind, so a row's writer, reader
 * and hint always agree. The numeric laws (level, the shared taper for frequency and attack, and
 * the linear ranges) each have a forward function and a valueFor... inverse that returns nothing
 * outside its range, widened by a small slack so rounded display texts read back. Readers first
 * split the text into a strict number and a unit with splitNumber, then return a TextValue that
 * says whether the text was a value, out of range or unreadable. valueFromText reduces that to an
 * optional.
 */
#include "ValueText.h"

#include "ParameterTable.h"

#include <cmath>
#include <limits>

namespace Tavrik::Vexilor::ValueText
{
namespace
{
    // The level law: gain = 2 (32^v - 1) / 31, so v = 1 is +6.02 dB and
    // v = ln 16.5 / ln 32 is unity gain.
    constexpr double levelBase = 32.0;
    // Frequency, Q and attack share one audio-taper law: (81^v - 1) / 80 of the span.
    constexpr double taperBase = 81.0;
    // With taperScale = 1/80, taper(0) = 0 and taper(1) = (81 - 1) / 80 = 1, so the taper maps
    // 0..1 onto the whole span.
    constexpr double taperScale = 0.0125;
    // frequencyHz adds minimumHz, so the knob runs from 100 Hz at 0 to 100 + 19900 = 20000 Hz at
    // 1.
    constexpr double frequencySpanHz = 19900.0;
    constexpr double minimumHz = 100.0;
    constexpr double attackSpanMs = 4000.0;
    // The formant shift is linear, a semitone range either side of none.
    constexpr double formantSpanSemitones = 12.0;
    // Texts are rounded; accept what a user copies from them.
    constexpr double slack = 1.0e-6;

    // Halfway gives (9 - 1) * 0.0125 = 0.1 of the span: frequencyHz(0.5) = 2090 Hz and
    // attackMs(0.5) = 400 ms.
    double taper (double value) { return (std::pow (taperBase, value) - 1.0) * taperScale; }

    std::optional<double> inverseTaper (double fractionOfSpan)
    {
        // A fraction just past either end, within slack, is clamped instead of refused, so a typed
        // "20000 Hz" that lands a hair over 1 still reads.
        if (! std::isfinite (fractionOfSpan) || fractionOfSpan < -slack || fractionOfSpan > 1.0 + slack)
            return std::nullopt;
        // This is the exact inverse of taper: fraction 0.1 gives log(0.1 * 80 + 1) / log 81 = log
        // 9 / log 81 = 0.5.
        const auto value = std::log (juce::jlimit (0.0, 1.0, fractionOfSpan) / taperScale + 1.0) / std::log (taperBase);
        return juce::jlimit (0.0, 1.0, value);
    }

    // A negative number that rounds to zero shows as zero, never "-0".
    juce::String rounded (double number, int decimalPlaces)
    {
        // The unit is the last shown digit (0.01 for two places), so anything under half of it,
        // such as -0.004, becomes exactly zero before formatting. With no decimal places the
        // number is printed as it is, so callers round it first.
        const auto unit = std::pow (10.0, -decimalPlaces);
        if (std::abs (number) < 0.5 * unit)
            number = 0.0;
        return decimalPlaces > 0 ? juce::String (number, decimalPlaces) : juce::String (number);
    }

    std::optional<double> linear (double number, double lowest, double highest)
    {
        // For example, cents 25 gives (25 + 50) / 100 = 0.75. Inputs within slack of an end are
        // clamped to 0 or 1.
        if (! std::isfinite (number) || number < lowest - slack || number > highest + slack)
            return std::nullopt;
        return juce::jlimit (0.0, 1.0, (number - lowest) / (highest - lowest));
    }
} // namespace

Display displayForRow (int row)
{
    // Any row not listed, including one outside the table, falls through to the tenths display.
    switch (row)
    {
        case 0: case 1: case 16: case 17: case 18: case 21: case 22: case 25:
        case 29:                                                               return Display::onOff;
        case 2: case 4: case 7: case 10: case 13: case 28:                     return Display::level;
        case 3: case 5: case 8: case 11: case 14:                              return Display::pan;
        case 6: case 9: case 12: case 15:                                      return Display::semitone;
        case 19:                                                               return Display::cents;
        case 24:                                                               return Display::attack;
        case 26:                                                               return Display::frequency;
        case 30:                                                               return Display::formant;
        case 31: case 32: case 33:                                             return Display::choice;
        case 20: case 23: case 27: default:                                    return Display::tenths;
    }
}

juce::String tenthsText (double value) { return juce::String (tenthsValue (value)); }

juce::String centsText (double value)
{
    // std::round rounds halves away from zero, as the knob does.
    return rounded (std::round (centsValue (value)), 0);
}

juce::String centsBubbleText (double value)
{
    // The sign is added only for positive counts. Value 0.755 gives 25.5 cents, which rounds to 26
    // and shows "+26 ct", while 0.5 shows "0 ct".
    const auto cents = juce::roundToInt (std::round (centsValue (value)));
    return (cents > 0 ? "+" : "") + juce::String (cents) + " ct";
}

juce::String semitoneText (double value)
{
    // There are 49 steps, and index 0..48 maps to -24..+24 semitones. For example, 0.75 gives
    // index 36 and the text "+12", and a value outside 0..1 gives an empty text.
    const auto index = juce::roundToInt (value * 48.0);
    if (index < 0 || index > 48)
        return {};
    const auto semitones = index - 24;
    return semitones > 0 ? "+" + juce::String (semitones) : juce::String (semitones);
}

juce::String frequencyText (double value) { return juce::String (frequencyHz (value), 2) + " Hz"; }

juce::String levelText (double value)
{
    // A value of zero or below is silence and has no finite decibel figure.
    if (value <= 0.0)
        return "-Inf dB";
    return rounded (levelDecibels (value), 2) + " dB";
}

juce::String attackText (double value) { return juce::String (attackMs (value), 1) + " ms"; }

juce::String panText (double value)
{
    // The value is the right share: 0.35 shows "L = 65.00%, R = 35.00%". readPan parses this exact
    // form back.
    return "L = " + juce::String ((1.0 - value) * 100.0, 2) + "%, R = " + juce::String (value * 100.0, 2) + "%";
}

// Any value at or above 0.5 counts as on, matching readOnOff's 1 and 0.
juce::String onOffText (double value) { return value >= 0.5 ? "On" : "Off"; }

juce::String formantShiftText (double value)
{
    // The plus sign follows the rounded text rather than the raw number, so a shift that rounds to
    // zero shows "0.0 st" without a sign. Value 0.75 gives "+6.0 st".
    const auto number = rounded (formantSemitones (value), 1);
    return (number.getDoubleValue() > 0.0 ? "+" : "") + number + " st";
}

juce::StringArray choiceNames (int row)
{
    // Rows outside the table, or rows without choice texts, have no names, and their choiceText is
    // empty.
    if (! juce::isPositiveAndBelow (row, numParameters) || parameterTable[(size_t) row].choiceTexts == nullptr)
        return {};
    return parameterTable[(size_t) row].choiceTexts();
}

juce::String choiceText (int row, double value)
{
    // Choice i of n sits at i / (n - 1); halves go up, as in the effect and the host parameter.
    const auto names = choiceNames (row);
    if (names.isEmpty())
        return {};
    // With three names, a value of 0.3 gives 0.6, which rounds to 1 (the second name). A value of
    // 0.25 gives exactly 0.5, which lround takes up to 1. jlimit keeps values outside 0..1 on the
    // end names.
    return names[juce::jlimit (0, names.size() - 1, (int) std::lround (value * (names.size() - 1)))];
}

juce::String textForRow (int row, double value)
{
    switch (displayForRow (row))
    {
        case Display::onOff:     return onOffText (value);
        case Display::level:     return levelText (value);
        case Display::pan:       return panText (value);
        case Display::semitone:  return semitoneText (value);
        case Display::cents:     return centsText (value);
        case Display::attack:    return attackText (value);
        case Display::frequency: return frequencyText (value);
        case Display::formant:   return formantShiftText (value);
        case Display::choice:    return choiceText (row, value);
        case Display::tenths:
        default:                 return tenthsText (value);
    }
}

double levelDecibels (double value)
{
    if (value <= 0.0)
        return -std::numeric_limits<double>::infinity();
    // At v = 1 the gain is 2 * 31 / 31 = 2, which is 20 log10 2 = +6.02 dB, the top of the range.
    return 20.0 * std::log10 (2.0 * (std::pow (levelBase, value) - 1.0) / 31.0);
}

double frequencyHz (double value) { return taper (value) * frequencySpanHz + minimumHz; }
double attackMs (double value) { return taper (value) * attackSpanMs; }
double centsValue (double value) { return value * 100.0 - 50.0; }
double tenthsValue (double value) { return value * 10.0; }
double formantSemitones (double value) { return (2.0 * value - 1.0) * formantSpanSemitones; }

std::optional<double> valueForDecibels (double decibels)
{
    // Negative infinity, which readLevel gets from no path but a caller may pass, maps to silence.
    if (std::isinf (decibels) && decibels < 0.0)
        return 0.0;
    // The 0.005 dB allowance covers the two-decimal rounding of the top text "+6.02 dB".
    const auto maximumDb = levelDecibels (1.0);
    if (! std::isfinite (decibels) || decibels > maximumDb + 0.005)
        return std::nullopt;
    const auto gain = std::pow (10.0, decibels / 20.0);
    // This inverts gain = 2 (32^v - 1) / 31, which gives 32^v = 15.5 gain + 1. For 0 dB the gain
    // is 1, so v = log 16.5 / log 32 ≈ 0.809. Very low decibels approach 0 and never go below it.
    return juce::jlimit (0.0, 1.0, std::log (gain * 15.5 + 1.0) / std::log (levelBase));
}

std::optional<double> valueForHz (double hz)
{
    if (! std::isfinite (hz))
        return std::nullopt;
    // A frequency below 100 Hz gives a negative fraction, which inverseTaper refuses beyond slack.
    return inverseTaper ((hz - minimumHz) / frequencySpanHz);
}

std::optional<double> valueForMs (double ms)
{
    if (! std::isfinite (ms))
        return std::nullopt;
    return inverseTaper (ms / attackSpanMs);
}

std::optional<double> valueForCents (double cents) { return linear (cents, -50.0, 50.0); }
std::optional<double> valueForTenths (double tenths) { return linear (tenths, 0.0, 10.0); }

std::optional<double> valueForSemitones (int semitones)
{
    if (semitones < -24 || semitones > 24)
        return std::nullopt;
    // This is the inverse of semitoneText: +12 gives 36 / 48 = 0.75.
    return (semitones + 24) / 48.0;
}

std::optional<double> valueForFormantSemitones (double semitones)
{
    return linear (semitones, -formantSpanSemitones, formantSpanSemitones);
}

std::optional<double> valueForRightPercent (double percent) { return linear (percent, 0.0, 100.0); }

double sliderNumber (const juce::String& text)
{
    // Leading plus signs and spaces are dropped. The longest leading run of digits, points, commas
    // and minus signs is then read, so any unit after it is ignored, and text that starts with no
    // number reads as 0.
    auto t = text.trimStart();
    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();
    return t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue();
}

//==============================================================================
namespace
{
    /** A text split into a strict decimal number and what follows it. */
    struct NumberAndUnit
    {
        double number = 0.0;
        juce::String unit; // trimmed, lower case
    };

    std::optional<NumberAndUnit> splitNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        auto p = trimmed.getCharPointer();
        const auto start = p;

        // The grammar is strict: an optional sign, digits, and an optional point with digits. At
        // least one digit is needed anywhere, so ".5" and "5." read but "." and "-" do not.
        if (*p == '+' || *p == '-')
            ++p;
        int digits = 0;
        while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++digits; }
        if (*p == '.')
        {
            ++p;
            while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++digits; }
        }
        if (digits == 0)
            return std::nullopt;

        // The number ends at the first character outside that grammar. So "0x10" splits into 0 and
        // unit "x10", and "1e3" into 1 and unit "e3", units that every reader below refuses.
        const auto numberLength = (int) (p - start);
        // A letter glued to the digits must be a unit, not "0x10" or "1e3".
        const auto unit = juce::String (p).trim().toLowerCase();
        NumberAndUnit result;
        // Only the measured number part is converted, so the unit text can never change the
        // number.
        result.number = trimmed.substring (0, numberLength).getDoubleValue();
        result.unit = unit;
        return result;
    }

    TextValue fromOptional (std::optional<double> value)
    {
        return value ? TextValue { Reading::value, *value } : TextValue { Reading::outOfRange, 0.0 };
    }

    const TextValue unreadable { Reading::unreadable, 0.0 };

    /** A bare number as the normalised 0..1 value. */
    TextValue normalised (double number)
    {
        // There is no slack here: a bare number must lie in 0..1 exactly.
        if (number < 0.0 || number > 1.0)
            return { Reading::outOfRange, 0.0 };
        return { Reading::value, number };
    }

    TextValue readOnOff (const juce::String& text)
    {
        const auto word = text.trim().toLowerCase();
        if (word == "on" || word == "true" || word == "yes" || word == "1")
            return { Reading::value, 1.0 };
        if (word == "off" || word == "false" || word == "no" || word == "0")
            return { Reading::value, 0.0 };
        return unreadable;
    }

    TextValue readSemitone (const juce::String& text)
    {
        const auto parsed = splitNumber (text);
        // A semitone must be a whole number with no unit or "st". "+12" and "12 st" read, while
        // "12.5" is unreadable.
        if (! parsed || ! (parsed->unit.isEmpty() || parsed->unit == "st") || parsed->number != std::floor (parsed->number))
            return unreadable;
        // The range is checked before the int cast, so a huge number never reaches the conversion.
        if (std::abs (parsed->number) > 24.0)
            return { Reading::outOfRange, 0.0 };
        return fromOptional (valueForSemitones ((int) parsed->number));
    }

    TextValue readCents (const juce::String& text)
    {
        const auto parsed = splitNumber (text);
        if (! parsed || ! (parsed->unit.isEmpty() || parsed->unit == "ct" || parsed->unit == "cent" || parsed->unit == "cents"))
            return unreadable;
        return fromOptional (valueForCents (parsed->number));
    }

    TextValue readFormantShift (const juce::String& text)
    {
        const auto parsed = splitNumber (text);
        if (! parsed || ! (parsed->unit.isEmpty() || parsed->unit == "st"))
            return unreadable;
        return fromOptional (valueForFormantSemitones (parsed->number));
    }

    TextValue readChoice (int row, const juce::String& text)
    {
        // A hyphen or underscore may stand for a space, so a name is one word on a command line.
        const auto names = choiceNames (row);
        // Matching ignores case, and "-" and "_" become spaces. At least two names are needed for
        // the division below.
        const auto index = names.indexOf (text.trim().replaceCharacters ("-_", "  "), true);
        if (index < 0 || names.size() < 2)
            return unreadable;
        return { Reading::value, (double) index / (names.size() - 1) };
    }

    TextValue readTenths (const juce::String& text)
    {
        const auto parsed = splitNumber (text);
        if (! parsed || parsed->unit.isNotEmpty())
            return unreadable;
        return fromOptional (valueForTenths (parsed->number));
    }

    TextValue readLevel (const juce::String& text)
    {
        auto lower = text.trim().toLowerCase();
        // A "dB" suffix means decibels, and without it a bare number is the normalised value.
        // "-inf" means silence either way.
        if (lower.endsWith ("db"))
        {
            lower = lower.dropLastCharacters (2).trim();
            if (lower == "-inf")
                return { Reading::value, 0.0 };
            const auto parsed = splitNumber (lower);
            if (! parsed || parsed->unit.isNotEmpty())
                return unreadable;
            return fromOptional (valueForDecibels (parsed->number));
        }
        if (lower == "-inf")
            return { Reading::value, 0.0 };
        const auto parsed = splitNumber (lower);
        if (! parsed || parsed->unit.isNotEmpty())
            return unreadable;
        return normalised (parsed->number);
    }

    TextValue readFrequency (const juce::String& text)
    {
        const auto parsed = splitNumber (text);
        if (! parsed)
            return unreadable;
        if (parsed->unit.isEmpty())
            return normalised (parsed->number);
        if (parsed->unit == "hz")
            return fromOptional (valueForHz (parsed->number));
        // "2 kHz" reads as 2000 Hz, which is about 0.53 on the taper. A bare number is the
        // normalised value.
        if (parsed->unit == "khz")
            return fromOptional (valueForHz (parsed->number * 1000.0));
        return unreadable;
    }

    TextValue readAttack (const juce::String& text)
    {
        const auto parsed = splitNumber (text);
        if (! parsed)
            return unreadable;
        if (parsed->unit.isEmpty())
            return normalised (parsed->number);
        if (parsed->unit == "ms")
            return fromOptional (valueForMs (parsed->number));
        // "0.4 s" reads as 400 ms, which is 0.5 on the taper.
        if (parsed->unit == "s")
            return fromOptional (valueForMs (parsed->number * 1000.0));
        return unreadable;
    }

    /** "30", "30%" or "30 %": a percentage, for the pan texts. */
    std::optional<double> percentage (const juce::String& text)
    {
        const auto parsed = splitNumber (text);
        // Signs are refused, so a share like "L=-10%" or "R+30" is unreadable instead of taken as
        // a number.
        if (! parsed || ! (parsed->unit.isEmpty() || parsed->unit == "%") || text.trim().startsWithChar ('+')
            || text.trim().startsWithChar ('-'))
            return std::nullopt;
        return parsed->number;
    }

    TextValue readPan (const juce::String& text)
    {
        // Spaces are removed, so the window's own text compares as "l=65.00%,r=35.00%".
        const auto lower = text.trim().toLowerCase().removeCharacters (" ");
        if (lower == "c" || lower == "centre" || lower == "center")
            return { Reading::value, 0.5 };

        // The window's own text: "L = 65.00%, R = 35.00%".
        if (lower.startsWith ("l=") && lower.contains (",r="))
        {
            const auto left = percentage (lower.fromFirstOccurrenceOf ("l=", false, false).upToFirstOccurrenceOf (",", false, false));
            const auto right = percentage (lower.fromFirstOccurrenceOf (",r=", false, false));
            if (! left || ! right)
                return unreadable;
            // A pair whose shares do not add up to 100 within 0.01 is treated as a typo, not
            // averaged.
            if (std::abs (*left + *right - 100.0) > 0.01)
                return unreadable; // the two shares always add up to 100 %
            return fromOptional (valueForRightPercent (*right));
        }

        // "L30": 30 % of the way from centre to hard left.
        if (lower.startsWithChar ('l') || lower.startsWithChar ('r'))
        {
            const auto amount = percentage (lower.substring (1));
            if (! amount)
                return unreadable;
            // An amount over 100 is reported as out of range instead of being clamped to hard left
            // or right.
            if (*amount > 100.0 + 1.0e-6)
                return { Reading::outOfRange, 0.0 };
            const auto towardsRight = lower.startsWithChar ('r') ? *amount : -*amount;
            return fromOptional (valueForRightPercent (50.0 + towardsRight / 2.0));
        }

        // Anything else must be a bare normalised number with no unit.
        const auto parsed = splitNumber (lower);
        if (! parsed || parsed->unit.isNotEmpty())
            return unreadable;
        return normalised (parsed->number);
    }
} // namespace

TextValue readText (int row, const juce::String& text)
{
    switch (displayForRow (row))
    {
        case Display::onOff:     return readOnOff (text);
        case Display::level:     return readLevel (text);
        case Display::pan:       return readPan (text);
        case Display::semitone:  return readSemitone (text);
        case Display::cents:     return readCents (text);
        case Display::attack:    return readAttack (text);
        case Display::frequency: return readFrequency (text);
        case Display::formant:   return readFormantShift (text);
        case Display::choice:    return readChoice (row, text);
        case Display::tenths:
        default:                 return readTenths (text);
    }
}

// This drops the difference between out of range and unreadable for callers that only need a
// value.
std::optional<double> valueFromText (int row, const juce::String& text)
{
    const auto result = readText (row, text);
    if (result.reading != Reading::value)
        return std::nullopt;
    return result.value;
}

juce::String acceptedTextsForRow (int row)
{
    switch (displayForRow (row))
    {
        case Display::onOff:     return "Off|On";
        // The upper bound is computed from the level law, so the hint reads "+6.02 dB", the same
        // text levelText shows at 1.
        case Display::level:     return "-Inf dB..+" + juce::String (levelDecibels (1.0), 2) + " dB, or 0..1";
        case Display::pan:       return "L100..C..R100, or 0..1";
        case Display::semitone:  return "-24..+24";
        case Display::cents:     return "-50..50 cents";
        case Display::attack:    return "0..4000 ms, or 0..1";
        case Display::frequency: return "100..20000 Hz, or 0..1";
        case Display::formant:   return "-12..+12 st";
        case Display::choice:    return choiceNames (row).joinIntoString ("|");
        case Display::tenths:
        default:                 return "0..10";
    }
}
} // namespace Tavrik::Vexilor::ValueText
