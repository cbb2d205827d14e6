#include "ValueText.h"

#include <gtest/gtest.h>

namespace
{
using namespace Tavrik::Vexilor;

struct TextCase
{
    int row;
    double value;
    const char* text;
};

class WindowText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (WindowText, ShowsTheValueInTheWindowsUnits)
{
    const auto& c = GetParam();
    EXPECT_EQ (ValueText::textForRow (c.row, c.value), juce::String (c.text));
}

INSTANTIATE_TEST_SUITE_P (EveryDisplay, WindowText,
    ::testing::Values (
        TextCase { 0, 1.0, "On" }, TextCase { 1, 0.5, "On" }, TextCase { 16, 0.49, "Off" },
        TextCase { 2, 0.0, "-Inf dB" }, TextCase { 28, 1.0, "6.02 dB" }, TextCase { 4, 0.80888, "0.00 dB" },
        TextCase { 3, 0.5, "L = 50.00%, R = 50.00%" }, TextCase { 14, 0.0, "L = 100.00%, R = 0.00%" },
        TextCase { 6, 0.5, "0" }, TextCase { 9, 0.0, "-24" }, TextCase { 12, 1.0, "+24" }, TextCase { 15, 31.0 / 48.0, "+7" },
        TextCase { 19, 0.583, "8" }, TextCase { 19, 0.0, "-50" }, TextCase { 19, 1.0, "50" },
        TextCase { 20, 0.596, "5.96" }, TextCase { 23, 0.384, "3.84" }, TextCase { 27, 0.0, "0" },
        TextCase { 24, 0.0, "0.0 ms" }, TextCase { 24, 1.0, "4000.0 ms" },
        TextCase { 26, 0.0, "100.00 Hz" }, TextCase { 26, 1.0, "20000.00 Hz" }));

struct InverseCase
{
    const char* what;
    std::optional<double> (*inverse) (double);
    double (*forward) (double);
    double quantity;
};

TEST (ValueTextInverse, EveryUnitRoundTripsThroughItsValue)
{
    const InverseCase cases[] = {
        { "dB", ValueText::valueForDecibels, ValueText::levelDecibels, -12.0 },
        { "dB at the top", ValueText::valueForDecibels, ValueText::levelDecibels, 6.0 },
        { "Hz", ValueText::valueForHz, ValueText::frequencyHz, 1000.0 },
        { "ms", ValueText::valueForMs, ValueText::attackMs, 250.0 },
        { "cents", ValueText::valueForCents, ValueText::centsValue, 10.0 },
        { "tenths", ValueText::valueForTenths, ValueText::tenthsValue, 3.84 },
    };
    for (const auto& c : cases)
    {
        const auto value = c.inverse (c.quantity);
        ASSERT_TRUE (value.has_value()) << c.what;
        EXPECT_NEAR (c.forward (*value), c.quantity, 1.0e-9) << c.what;
    }
}

TEST (ValueTextInverse, RefusesWhatTheParameterCannotReach)
{
    EXPECT_FALSE (ValueText::valueForDecibels (6.1).has_value());
    EXPECT_EQ (ValueText::valueForDecibels (-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_FALSE (ValueText::valueForHz (99.0).has_value());
    EXPECT_FALSE (ValueText::valueForHz (20001.0).has_value());
    EXPECT_FALSE (ValueText::valueForMs (-1.0).has_value());
    EXPECT_FALSE (ValueText::valueForCents (51.0).has_value());
    EXPECT_FALSE (ValueText::valueForTenths (std::nan ("")).has_value());
    EXPECT_FALSE (ValueText::valueForSemitones (25).has_value());
    EXPECT_DOUBLE_EQ (*ValueText::valueForSemitones (7), 31.0 / 48.0);
    EXPECT_DOUBLE_EQ (*ValueText::valueForRightPercent (30.0), 0.3);
}

TEST (ValueTextInverse, ReadsNumbersAsTheSliderDoes)
{
    EXPECT_DOUBLE_EQ (ValueText::sliderNumber ("  +8"), 8.0);
    EXPECT_DOUBLE_EQ (ValueText::sliderNumber ("3.84 Hz"), 3.84);
    EXPECT_DOUBLE_EQ (ValueText::sliderNumber ("-12dB"), -12.0);
    EXPECT_DOUBLE_EQ (*ValueText::valueForCents (ValueText::sliderNumber ("+8")), 0.58);
}
} // namespace
