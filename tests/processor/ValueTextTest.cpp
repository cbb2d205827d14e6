/*
 * Tests ValueText, which turns a row's normalised value into the text the window shows and reads
 * typed text back into a value. Parameterised suites list display texts per row and typed texts
 * with their reading (a value, out of range, or unreadable), and PrintTo names each case by row
 * and text. Other tests check each unit's inverse and what it refuses, the slider's number
 * reading, and that every displayed text reads back to a value showing the same text. The rest
 * cover the accepted-range hints and whether choice and formant texts match the mapping in
 * Polyvoxeter.
 */
#include "Polyvoxeter.h"
#include "ValueText.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace Tavrik::Vexilor;

// One display case: a row, a normalised value, and the exact text expected for it.
struct TextCase
{
    int row;
    double value;
    const char* text;
};

// Names the case in test listings: row and expected text.
void PrintTo (const TextCase& c, std::ostream* os) { *os << "row " << c.row << " \"" << c.text << "\""; }

class WindowText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (WindowText, ShowsTheValueInTheWindowsUnits)
{
    const auto& c = GetParam();
    EXPECT_EQ (ValueText::textForRow (c.row, c.value), juce::String (c.text));
}

// Switches turn On from 0.5. Level rows show 0.00 dB at about 0.80889, so 0.80888 and 0.80887 both
// round there, and 1.0 shows 6.02 dB. Pans give R the value's share. Semitones take 48 steps from
// −24, so 31/48 gives +7. Cents are value·100 − 50 rounded, so 0.583 gives 8 and 0.4951 gives 0
// with no minus sign. The formant shift is (value − 0.5)·24, so 0.625 gives +3.0. Choices take the
// nearest step, so 0.74 over three modes gives Scale.
INSTANTIATE_TEST_SUITE_P (EveryDisplay, WindowText,
    ::testing::Values (
        TextCase { 0, 1.0, "On" }, TextCase { 1, 0.5, "On" }, TextCase { 16, 0.49, "Off" },
        TextCase { 2, 0.0, "-Inf dB" }, TextCase { 28, 1.0, "6.02 dB" }, TextCase { 4, 0.80888, "0.00 dB" }, TextCase { 7, 0.80887, "0.00 dB" },
        TextCase { 3, 0.5, "L = 50.00%, R = 50.00%" }, TextCase { 14, 0.0, "L = 100.00%, R = 0.00%" },
        TextCase { 6, 0.5, "0" }, TextCase { 9, 0.0, "-24" }, TextCase { 12, 1.0, "+24" }, TextCase { 15, 31.0 / 48.0, "+7" },
        TextCase { 19, 0.583, "8" }, TextCase { 19, 0.499, "0" }, TextCase { 19, 0.4951, "0" }, TextCase { 19, 0.0, "-50" }, TextCase { 19, 1.0, "50" },
        TextCase { 20, 0.596, "5.96" }, TextCase { 23, 0.384, "3.84" }, TextCase { 27, 0.0, "0" },
        TextCase { 24, 0.0, "0.0 ms" }, TextCase { 24, 1.0, "4000.0 ms" },
        TextCase { 26, 0.0, "100.00 Hz" }, TextCase { 26, 1.0, "20000.00 Hz" },
        TextCase { 29, 0.0, "Off" }, TextCase { 29, 1.0, "On" },
        TextCase { 30, 0.5, "0.0 st" }, TextCase { 30, 0.499999, "0.0 st" }, TextCase { 30, 0.625, "+3.0 st" },
        TextCase { 30, 0.39583, "-2.5 st" }, TextCase { 30, 0.0, "-12.0 st" }, TextCase { 30, 1.0, "+12.0 st" },
        TextCase { 31, 0.0, "Fixed" }, TextCase { 31, 0.5, "Scale" }, TextCase { 31, 1.0, "MIDI" }, TextCase { 31, 0.74, "Scale" },
        TextCase { 32, 0.0, "C" }, TextCase { 32, 1.0 / 11.0, "C#" }, TextCase { 32, 9.0 / 11.0, "A" }, TextCase { 32, 1.0, "B" },
        TextCase { 33, 0.0, "Major" }, TextCase { 33, 1.0 / 7.0, "Natural Minor" }, TextCase { 33, 2.0 / 7.0, "Harmonic Minor" },
        TextCase { 33, 3.0 / 7.0, "Melodic Minor" }, TextCase { 33, 4.0 / 7.0, "Dorian" }, TextCase { 33, 5.0 / 7.0, "Mixolydian" },
        TextCase { 33, 6.0 / 7.0, "Major Pentatonic" }, TextCase { 33, 1.0, "Minor Pentatonic" }));

// Pairs a unit's inverse, which gives a normalised value or nothing, with the forward map back to
// that unit.
struct InverseCase
{
    const char* what;
    std::optional<double> (*inverse) (double);
    double (*forward) (double);
    double quantity;
};

// Includes +6.0 dB, close to the top of the level range.
TEST (ValueTextInverse, EveryUnitRoundTripsThroughItsValue)
{
    const InverseCase cases[] = {
        { "dB", ValueText::valueForDecibels, ValueText::levelDecibels, -12.0 },
        { "dB at the top", ValueText::valueForDecibels, ValueText::levelDecibels, 6.0 },
        { "Hz", ValueText::valueForHz, ValueText::frequencyHz, 1000.0 },
        { "ms", ValueText::valueForMs, ValueText::attackMs, 250.0 },
        { "cents", ValueText::valueForCents, ValueText::centsValue, 10.0 },
        { "tenths", ValueText::valueForTenths, ValueText::tenthsValue, 3.84 },
        { "formant semitones", ValueText::valueForFormantSemitones, ValueText::formantSemitones, -2.5 },
    };
    for (const auto& c : cases)
    {
        const auto value = c.inverse (c.quantity);
        ASSERT_TRUE (value.has_value()) << c.what;
        // The quantity must survive the round trip within 1e-9.
        EXPECT_NEAR (c.forward (*value), c.quantity, 1.0e-9) << c.what;
    }
}

TEST (ValueTextInverse, RefusesWhatTheParameterCannotReach)
{
    // Just above the +6.02 dB top is refused.
    EXPECT_FALSE (ValueText::valueForDecibels (6.1).has_value());
    // Minus infinity dB is accepted and maps to 0, the silent end.
    EXPECT_EQ (ValueText::valueForDecibels (-std::numeric_limits<double>::infinity()), 0.0);
    // Frequencies hold 100 to 20000 Hz. Times cannot be negative, cents stop at 50, and semitones
    // stop at 24.
    EXPECT_FALSE (ValueText::valueForHz (99.0).has_value());
    EXPECT_FALSE (ValueText::valueForHz (20001.0).has_value());
    EXPECT_FALSE (ValueText::valueForMs (-1.0).has_value());
    EXPECT_FALSE (ValueText::valueForCents (51.0).has_value());
    // NaN gives no value, for tenths as for the formant shift below.
    EXPECT_FALSE (ValueText::valueForTenths (std::nan ("")).has_value());
    EXPECT_FALSE (ValueText::valueForSemitones (25).has_value());
    EXPECT_FALSE (ValueText::valueForFormantSemitones (12.5).has_value());
    EXPECT_FALSE (ValueText::valueForFormantSemitones (std::nan ("")).has_value());
    // Seven semitones is step 31 of 48, and 30 % to the right is 0.3.
    EXPECT_DOUBLE_EQ (*ValueText::valueForSemitones (7), 31.0 / 48.0);
    EXPECT_DOUBLE_EQ (*ValueText::valueForRightPercent (30.0), 0.3);
}

TEST (ValueTextInverse, ReadsNumbersAsTheSliderDoes)
{
    // Leading spaces and a plus sign are skipped, and the number ends where the unit text begins.
    EXPECT_DOUBLE_EQ (ValueText::sliderNumber ("  +8"), 8.0);
    EXPECT_DOUBLE_EQ (ValueText::sliderNumber ("3.84 Hz"), 3.84);
    EXPECT_DOUBLE_EQ (ValueText::sliderNumber ("-12dB"), -12.0);
    // For example, +8 cents is (8 + 50) / 100 = 0.58.
    EXPECT_DOUBLE_EQ (*ValueText::valueForCents (ValueText::sliderNumber ("+8")), 0.58);
}

//==============================================================================
// Typed texts: units, pans, plain numbers, and what is refused.

constexpr int onBypassRow = 0, dryLevelRow = 2, dryPanningRow = 3, pitch1PanningRow = 5, pitch1SemiToneRow = 6,
              detuneCentRow = 19, detuneLevelRow = 20, attackRow = 24, lowpassFreqRow = 26, formantOnRow = 29,
              formantShiftRow = 30, harmonyModeRow = 31, harmonyKeyRow = 32, harmonyScaleRow = 33;

struct TypedCase
{
    int row;
    const char* text;
    ValueText::Reading reading;
    double value; // checked when read
};

void PrintTo (const TypedCase& c, std::ostream* out) { *out << "row " << c.row << " '" << c.text << "'"; }

class TypedText : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P (TypedText, ReadsTheUsersUnits)
{
    const auto& c = GetParam();
    const auto result = ValueText::readText (c.row, c.text);
    // The reading must match before any value is compared. A reading other than value must leave
    // valueFromText empty.
    ASSERT_EQ (result.reading, c.reading);
    if (c.reading == ValueText::Reading::value)
    {
        EXPECT_NEAR (result.value, c.value, 1.0e-9);
        EXPECT_EQ (ValueText::valueFromText (c.row, c.text), result.value);
    }
    else
    {
        EXPECT_FALSE (ValueText::valueFromText (c.row, c.text).has_value());
    }
}

using R = ValueText::Reading;
// The level value the window shows as 0 dB, about 0.80889.
const double unity = std::log (16.5) / std::log (32.0);

// Bare numbers are normalised for levels, pans, times and frequencies, but are in the window's
// units for semitones, cents, tenths and the formant shift. Pans read L or R as a share of the way
// from centre, so L30 is 0.5 − 0.3·0.5 = 0.35. Seconds and kHz are scaled, so 0.25 s equals 250
// ms. Hex, exponents, nan and stray unit letters are unreadable, while readable numbers past the
// range are outOfRange. Harmony names ignore case and outer spaces and treat a hyphen or
// underscore as a space, but numbers and partial names are unreadable.
INSTANTIATE_TEST_SUITE_P (
    EveryDisplay, TypedText,
    ::testing::Values (
        // Switches.
        TypedCase { onBypassRow, "On", R::value, 1.0 }, TypedCase { onBypassRow, "off", R::value, 0.0 },
        TypedCase { onBypassRow, "TRUE", R::value, 1.0 }, TypedCase { onBypassRow, "0", R::value, 0.0 },
        TypedCase { onBypassRow, "maybe", R::unreadable, 0.0 },
        // Levels: dB through the window's law, bare numbers normalised.
        TypedCase { dryLevelRow, "0dB", R::value, unity }, TypedCase { dryLevelRow, "0.00 dB", R::value, unity },
        TypedCase { dryLevelRow, "-Inf dB", R::value, 0.0 }, TypedCase { dryLevelRow, "-inf", R::value, 0.0 },
        TypedCase { dryLevelRow, "+6.02 dB", R::value, *ValueText::valueForDecibels (6.02) },
        TypedCase { dryLevelRow, "-6dB", R::value, *ValueText::valueForDecibels (-6.0) },
        TypedCase { dryLevelRow, "0.5", R::value, 0.5 }, TypedCase { dryLevelRow, "1", R::value, 1.0 },
        TypedCase { dryLevelRow, "+7 dB", R::outOfRange, 0 }, TypedCase { dryLevelRow, "1.5", R::outOfRange, 0 },
        TypedCase { dryLevelRow, "-0.1", R::outOfRange, 0 }, TypedCase { dryLevelRow, "0x1", R::unreadable, 0 },
        TypedCase { dryLevelRow, "1e-1", R::unreadable, 0 }, TypedCase { dryLevelRow, "nan", R::unreadable, 0 },
        TypedCase { dryLevelRow, "-6 dBz", R::unreadable, 0 }, TypedCase { dryLevelRow, "dB", R::unreadable, 0 },
        TypedCase { dryLevelRow, "", R::unreadable, 0 },
        // Pans: L/R as a share of the way from centre, the window's text, bare numbers.
        TypedCase { pitch1PanningRow, "L30", R::value, 0.35 }, TypedCase { pitch1PanningRow, "r30%", R::value, 0.65 },
        TypedCase { pitch1PanningRow, "L100", R::value, 0.0 }, TypedCase { pitch1PanningRow, "R 100", R::value, 1.0 },
        TypedCase { pitch1PanningRow, "C", R::value, 0.5 }, TypedCase { pitch1PanningRow, "L0", R::value, 0.5 },
        TypedCase { dryPanningRow, "L = 65.00%, R = 35.00%", R::value, 0.35 },
        TypedCase { dryPanningRow, "0.25", R::value, 0.25 },
        TypedCase { dryPanningRow, "L = 65%, R = 45%", R::unreadable, 0 },
        TypedCase { dryPanningRow, "L101", R::outOfRange, 0 }, TypedCase { dryPanningRow, "L-30", R::unreadable, 0 },
        TypedCase { dryPanningRow, "X30", R::unreadable, 0 },
        // Semitones.
        TypedCase { pitch1SemiToneRow, "+7", R::value, 31.0 / 48.0 }, TypedCase { pitch1SemiToneRow, "7", R::value, 31.0 / 48.0 },
        TypedCase { pitch1SemiToneRow, "-24", R::value, 0.0 }, TypedCase { pitch1SemiToneRow, "+25", R::outOfRange, 0 },
        TypedCase { pitch1SemiToneRow, "7.5", R::unreadable, 0 },
        // Cents and tenths: the window shows them bare, so bare numbers are in its units.
        TypedCase { detuneCentRow, "+10", R::value, 0.6 }, TypedCase { detuneCentRow, "-50", R::value, 0.0 },
        TypedCase { detuneCentRow, "8 cents", R::value, 0.58 }, TypedCase { detuneCentRow, "8.3ct", R::value, 0.583 },
        TypedCase { detuneCentRow, "60", R::outOfRange, 0 }, TypedCase { detuneCentRow, "0x10", R::unreadable, 0 },
        TypedCase { detuneLevelRow, "5.96", R::value, 0.596 }, TypedCase { detuneLevelRow, "11", R::outOfRange, 0 },
        TypedCase { detuneLevelRow, "5 dB", R::unreadable, 0 },
        // Time and frequency.
        TypedCase { attackRow, "250ms", R::value, *ValueText::valueForMs (250.0) },
        TypedCase { attackRow, "0.25 s", R::value, *ValueText::valueForMs (250.0) },
        TypedCase { attackRow, "4001 ms", R::outOfRange, 0 }, TypedCase { attackRow, "0.5", R::value, 0.5 },
        TypedCase { lowpassFreqRow, "1000Hz", R::value, *ValueText::valueForHz (1000.0) },
        TypedCase { lowpassFreqRow, "1 kHz", R::value, *ValueText::valueForHz (1000.0) },
        TypedCase { lowpassFreqRow, "20000.00 Hz", R::value, 1.0 }, TypedCase { lowpassFreqRow, "1", R::value, 1.0 },
        TypedCase { lowpassFreqRow, "50 Hz", R::outOfRange, 0 }, TypedCase { lowpassFreqRow, "1000 Hzz", R::unreadable, 0 },
        // The formant: a switch, and a shift in semitones with fractions, bare or in "st".
        TypedCase { formantOnRow, "On", R::value, 1.0 }, TypedCase { formantOnRow, "0", R::value, 0.0 },
        TypedCase { formantShiftRow, "+3", R::value, 0.625 }, TypedCase { formantShiftRow, "3 st", R::value, 0.625 },
        TypedCase { formantShiftRow, "+3.0 st", R::value, 0.625 }, TypedCase { formantShiftRow, "-2.5", R::value, 9.5 / 24.0 },
        TypedCase { formantShiftRow, "0", R::value, 0.5 }, TypedCase { formantShiftRow, "-12st", R::value, 0.0 },
        TypedCase { formantShiftRow, "+12.0 st", R::value, 1.0 }, TypedCase { formantShiftRow, "13", R::outOfRange, 0 },
        TypedCase { formantShiftRow, "-12.5 st", R::outOfRange, 0 }, TypedCase { formantShiftRow, "3 dB", R::unreadable, 0 },
        TypedCase { formantShiftRow, "0x3", R::unreadable, 0 }, TypedCase { formantShiftRow, "st", R::unreadable, 0 },
        // Harmony choices: their names, in any case, nothing else.
        TypedCase { harmonyModeRow, "Scale", R::value, 0.5 }, TypedCase { harmonyModeRow, "midi", R::value, 1.0 },
        TypedCase { harmonyModeRow, " FIXED ", R::value, 0.0 }, TypedCase { harmonyModeRow, "1", R::unreadable, 0 },
        TypedCase { harmonyModeRow, "Scales", R::unreadable, 0 }, TypedCase { harmonyModeRow, "", R::unreadable, 0 },
        TypedCase { harmonyKeyRow, "A", R::value, 9.0 / 11.0 }, TypedCase { harmonyKeyRow, "c#", R::value, 1.0 / 11.0 },
        TypedCase { harmonyKeyRow, "B", R::value, 1.0 }, TypedCase { harmonyKeyRow, "H", R::unreadable, 0 },
        TypedCase { harmonyKeyRow, "C#m", R::unreadable, 0 },
        TypedCase { harmonyScaleRow, "Natural Minor", R::value, 1.0 / 7.0 },
        TypedCase { harmonyScaleRow, "minor pentatonic", R::value, 1.0 },
        TypedCase { harmonyScaleRow, "Natural-Minor", R::value, 1.0 / 7.0 },
        TypedCase { harmonyScaleRow, "major_pentatonic", R::value, 6.0 / 7.0 },
        TypedCase { harmonyScaleRow, "Minor", R::unreadable, 0 }, TypedCase { harmonyScaleRow, "NaturalMinor", R::unreadable, 0 }));

// Covers every row from 0 to numSlots − 1, switches and choices included.
TEST (TypedText, EveryTextTheWindowShowsReadsBackToItsValue)
{
    // Across every row and a spread of values, the window's text reads back
    // to a value that the window shows with the same text.
    for (int row = 0; row < Polyvoxeter::numSlots; ++row)
        for (int step = 0; step <= 48; ++step)
        {
            // 49 evenly spaced values per row, from 0 to 1 in steps of 1/48.
            const double value = step / 48.0;
            const auto text = ValueText::textForRow (row, value);
            const auto readBack = ValueText::valueFromText (row, text);
            ASSERT_TRUE (readBack.has_value()) << "row " << row << " '" << text << "'";
            // Only the text must match on the second pass; where the text rounds, the read-back
            // value may differ from the first.
            EXPECT_EQ (ValueText::textForRow (row, *readBack), text) << "row " << row;
        }
}

// Each hint names the range in the units the row reads: dB or a bare 0..1 for levels, cents for
// detune, L..C..R or 0..1 for pans, st for the formant, and choice names joined by bars.
TEST (TypedText, AcceptedTextsNameTheRange)
{
    EXPECT_EQ (ValueText::acceptedTextsForRow (dryLevelRow), "-Inf dB..+6.02 dB, or 0..1");
    EXPECT_EQ (ValueText::acceptedTextsForRow (detuneCentRow), "-50..50 cents");
    EXPECT_EQ (ValueText::acceptedTextsForRow (pitch1PanningRow), "L100..C..R100, or 0..1");
    EXPECT_EQ (ValueText::acceptedTextsForRow (formantShiftRow), "-12..+12 st");
    EXPECT_EQ (ValueText::acceptedTextsForRow (harmonyModeRow), "Fixed|Scale|MIDI");
    EXPECT_EQ (ValueText::acceptedTextsForRow (harmonyKeyRow), "C|C#|D|D#|E|F|F#|G|G#|A|A#|B");
}

TEST (ValueTextInverse, ChoiceTextNamesTheChoiceTheEffectMakes)
{
    // Between the steps too: a host may send any value.
    struct Case
    {
        // The row, its number of choices, and a function naming a choice index.
        int row, count;
        std::function<const char* (int)> name;
    };
    const Case cases[] = {
        { harmonyModeRow, harmony::numModes, [] (int i) { return harmony::modeName ((harmony::Mode) i); } },
        { harmonyKeyRow, harmony::numKeys, harmony::keyName },
        { harmonyScaleRow, harmony::numScales, harmony::scaleName },
    };
    for (const auto& c : cases)
        for (int step = 0; step <= 100; ++step)
        {
            const double value = step / 100.0;
            // 101 values, many between the steps, must each name the choice that
            // choiceFromNormalised picks for that count.
            EXPECT_EQ (ValueText::textForRow (c.row, value), c.name (Polyvoxeter::choiceFromNormalised ((float) value, c.count)))
                << c.row << " at " << value;
        }
}

TEST (ValueTextInverse, FormantShiftTextNamesTheShiftTheEffectMakes)
{
    // Values at both ends and across the middle; the shown shift and the effect's shift agree
    // within 1e-4 semitones.
    for (const double value : { 0.0, 0.1, 0.39583, 0.5, 0.625, 0.9, 1.0 })
        EXPECT_NEAR (ValueText::formantSemitones (value), Polyvoxeter::formantShiftFromNormalised ((float) value), 1.0e-4) << value;
}
} // namespace
