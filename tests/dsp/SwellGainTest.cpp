#include "SwellGain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float sampleRate = 44100.0f;

/** Rise coefficient of an attack time, as the effect derives it. */
double riseCoefficientFor (double seconds, double fs = sampleRate)
{
    return std::exp (-1.0 / (seconds * fs));
}

using Signal = std::function<double (int)>;

Signal silence() { return [] (int) { return 0.0; }; }
Signal constant (double level) { return [level] (int) { return level; }; }
Signal sine (double hz, double amplitude = 0.5, double fs = sampleRate)
{
    return [=] (int n) { return amplitude * std::sin (2.0 * pi * hz * n / fs); };
}

/** Channel-0 gains for numSamples samples of the signal, starting at sample index `from`. */
std::vector<double> run (SwellGain& swell, const Signal& signal, int numSamples, int from = 0)
{
    std::vector<double> gains;
    for (int n = 0; n < numSamples; ++n)
    {
        double gain = -1.0;
        swell.processSample (gain, signal (from + n), 0);
        gains.push_back (gain);
    }
    return gains;
}

/** Number of leading samples held at gain 0: after a reset these are the onsets. */
int leadingZeros (const std::vector<double>& gains)
{
    int count = 0;
    while (count < (int) gains.size() && gains[(size_t) count] == 0.0)
        ++count;
    return count;
}

/** Samples at which the gain fell: every onset and every step of a fall. */
int countFalls (const std::vector<double>& gains)
{
    int falls = 0;
    for (size_t i = 1; i < gains.size(); ++i)
        if (gains[i] < gains[i - 1])
            ++falls;
    return falls;
}

SwellGain makeSwell (double sensitivity, double riseCoefficient, int rampLength = 128, float fs = sampleRate)
{
    SwellGain swell;
    swell.setSampleRate (fs);
    swell.initialise();
    swell.setParameters (sensitivity, riseCoefficient, rampLength);
    swell.reset();
    return swell;
}

//==============================================================================
TEST (SwellGain, DisabledGainStaysAtOne)
{
    std::mt19937 generator (3);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    const Signal mixture = [&] (int n) {
        if (n < 4410)
            return 0.0;
        if (n < 8820)
            return 0.9; // a step after silence
        return noise (generator);
    };

    struct Case
    {
        std::string label;
        bool configured;
    };
    const Case cases[] = { { "sensitivity 0", true }, { "default settings", false } };

    for (const auto& c : cases)
    {
        SwellGain swell;
        swell.setSampleRate (sampleRate);
        swell.initialise();
        if (c.configured)
            swell.setParameters (0.0, riseCoefficientFor (0.05), 128);
        swell.reset();
        EXPECT_FALSE (swell.isEnabled());

        for (int n = 0; n < 20000; ++n)
        {
            double gain0 = -1.0, gain1 = -1.0, gainMono = -1.0;
            const double x = mixture (n);
            swell.processStereo (gain0, gain1, x, -x, n % 2 == 0);
            ASSERT_EQ (gain0, 1.0) << c.label << " at " << n;
            ASSERT_EQ (gain1, 1.0) << c.label << " at " << n;
            swell.processSample (gainMono, x, 1);
            ASSERT_EQ (gainMono, 1.0) << c.label << " at " << n;
        }
    }
}

TEST (SwellGain, ThresholdFollowsSensitivity)
{
    struct Case
    {
        double sensitivity, threshold;
    };
    const Case cases[] = { { 0.0, 20.0 }, { 0.5, 12.5 }, { 1.0, 5.0 } };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (makeSwell (c.sensitivity, 0.5).getThreshold(), c.threshold) << c.sensitivity;
}

TEST (SwellGain, FirstSamplesAfterResetAreOnsets)
{
    // The mean starts empty, so the peak-to-mean ratio starts near 441 at
    // 44.1 kHz and only falls below the threshold as the mean catches up.
    // Meanwhile the gain, which starts at 0, is held there.
    struct Case
    {
        float fs;
        double sensitivity;
        std::string signalName;
        Signal signal;
        int expectedOnsets;
    };
    const Case cases[] = {
        { 44100.0f, 1.0, "silence", silence(), 98 },
        { 44100.0f, 1.0, "dc", constant (0.5), 98 },
        { 44100.0f, 1.0, "negative dc", constant (-0.5), 98 },
        { 44100.0f, 0.001, "silence", silence(), 22 },
        { 44100.0f, 0.001, "dc", constant (0.5), 22 },
        { 96000.0f, 1.0, "silence", silence(), 214 },
    };

    for (const auto& c : cases)
    {
        auto swell = makeSwell (c.sensitivity, riseCoefficientFor (0.05, c.fs), 128, c.fs);
        const auto gains = run (swell, c.signal, 20000);

        EXPECT_EQ (leadingZeros (gains), c.expectedOnsets) << c.fs << " Hz, sensitivity " << c.sensitivity << ", " << c.signalName;
        // From then on a steady signal only swells in.
        EXPECT_EQ (countFalls (gains), 0) << c.signalName;
        EXPECT_GT (gains.back(), 0.9) << c.signalName;
    }
}

TEST (SwellGain, StepAfterSilenceFadesTheNoteIn)
{
    // While the ratio stays above the threshold every sample restarts the fall
    // from the present gain (a shrink by 1 - 1/R per sample); after the last
    // onset the gain falls in a straight line to 0 within R = rampLength / 2.
    struct Case
    {
        double sensitivity;
        int rampLength;
        int expectedOnsets, fallLength;
    };
    const Case cases[] = {
        { 1.0, 128, 98, 64 },
        { 1.0, 512, 98, 256 },
        { 0.001, 128, 22, 64 },
        { 0.001, 1024, 22, 512 },
    };

    for (const auto& c : cases)
    {
        auto swell = makeSwell (c.sensitivity, riseCoefficientFor (0.01), c.rampLength);
        const double before = run (swell, silence(), 22050).back();
        ASSERT_GT (before, 0.99);

        const auto gains = run (swell, constant (0.5), 5000);
        const double shrink = 1.0 - 1.0 / c.fallLength;
        const auto label = "sensitivity " + std::to_string (c.sensitivity) + ", ramp " + std::to_string (c.rampLength);

        EXPECT_NEAR (gains[0], before * shrink, 1e-12) << label;
        for (int n = 1; n < c.expectedOnsets; ++n)
            ASSERT_NEAR (gains[(size_t) n] / gains[(size_t) n - 1], shrink, 1e-12) << label << " at " << n;

        // The last onset starts a fall of R samples, itself included.
        const size_t lastOnset = (size_t) c.expectedOnsets - 1;
        const double step = gains[lastOnset - 1] / c.fallLength;
        for (int n = 0; n < c.fallLength - 1; ++n)
            ASSERT_NEAR (gains[lastOnset + (size_t) n], gains[lastOnset - 1] - (n + 1) * step, 1e-12) << label << " at " << n;

        const size_t bottom = lastOnset + (size_t) c.fallLength - 1;
        EXPECT_NEAR (gains[bottom], 0.0, 1e-12) << label;
        EXPECT_GT (gains[bottom - 1], 1e-6) << label;
        EXPECT_GT (gains[bottom + 1], gains[bottom]) << label;
        EXPECT_EQ (countFalls (gains), (int) bottom) << label;
        EXPECT_GT (gains.back(), 0.99) << label;
    }
}

TEST (SwellGain, SteadySignalsNeverTrigger)
{
    // A settled sine sits at a peak-to-mean ratio of about 3.1 to 3.3, below
    // even the most sensitive threshold of 5; a signal that is never positive
    // leaves both envelopes on the floor.
    struct Case
    {
        std::string label;
        Signal signal;
    };
    const Case cases[] = {
        { "50 Hz", sine (50.0) },
        { "100 Hz", sine (100.0) },
        { "440 Hz", sine (440.0, 0.9) },
        { "1 kHz", sine (1000.0, 0.01) },
        { "negative dc", constant (-0.7) },
        { "negative half-waves", [] (int n) { return -std::abs (std::sin (2.0 * pi * 220.0 * n / sampleRate)); } },
    };

    for (const auto& c : cases)
    {
        auto swell = makeSwell (1.0, riseCoefficientFor (0.02));
        run (swell, c.signal, 44100); // past the start of the note
        const auto gains = run (swell, c.signal, 88200, 44100);

        EXPECT_EQ (countFalls (gains), 0) << c.label;
        EXPECT_GT (gains.front(), 0.999) << c.label;
    }
}

TEST (SwellGain, RiseCoefficientZeroRecoversOnTheNextSample)
{
    auto swell = makeSwell (1.0, 0.0);

    const auto start = run (swell, silence(), 200);
    EXPECT_EQ (leadingZeros (start), 98);
    EXPECT_EQ (start[98], 1.0);

    const auto note = run (swell, constant (0.5), 500);
    const size_t bottom = 98 - 1 + 64 - 1;
    EXPECT_NEAR (note[bottom], 0.0, 1e-12);
    EXPECT_EQ (note[bottom + 1], 1.0);
    EXPECT_EQ (note.back(), 1.0);
}

TEST (SwellGain, RampShorterThanTwoSamplesDisablesTheFall)
{
    const double rise = riseCoefficientFor (0.01);
    auto swell = makeSwell (1.0, rise, 1);

    // The start-up onsets find no fall to run: the gain rises from the first sample.
    auto gains = run (swell, silence(), 100);
    EXPECT_DOUBLE_EQ (gains[0], 1.0 - rise);
    EXPECT_EQ (countFalls (gains), 0);

    const auto note = run (swell, constant (0.5), 1000);
    EXPECT_EQ (countFalls (note), 0);
}

//==============================================================================
/** A linked or independent stereo swell at sensitivity 1, past its start-up. */
class StereoSwell : public ::testing::Test
{
protected:
    void settle (bool linked)
    {
        for (int n = 0; n < 22050; ++n)
            process (0.0, 0.0, linked);
    }

    void process (double input0, double input1, bool linked)
    {
        swell.processStereo (gain0, gain1, input0, input1, linked);
    }

    SwellGain swell = makeSwell (1.0, riseCoefficientFor (0.01));
    double gain0 = -1.0, gain1 = -1.0;
};

TEST_F (StereoSwell, LinkedIsDrivenByTheLouderInput)
{
    struct Case
    {
        double input0, input1;
        bool onset;
    };
    const Case cases[] = {
        { 0.5, 0.0, true },
        { 0.0, 0.5, true },
        { -0.6, 0.5, false }, // the louder input is in its negative half
        { 0.5, -0.5, false }, // equal magnitudes: input1 drives
        { -0.5, 0.5, true },
    };

    for (const auto& c : cases)
    {
        swell.reset();
        settle (true);
        const double before = gain0;
        process (c.input0, c.input1, true);

        EXPECT_EQ (gain0 < before, c.onset) << c.input0 << ", " << c.input1;
        EXPECT_EQ (gain1, gain0);

        for (int n = 0; n < 1000; ++n)
        {
            process (c.input0, c.input1, true);
            ASSERT_EQ (gain1, gain0);
        }
    }
}

TEST_F (StereoSwell, IndependentChannelsSwellOnTheirOwn)
{
    settle (false);
    const double before1 = gain1;
    process (0.5, 0.0, false);
    EXPECT_LT (gain0, gain1);
    EXPECT_GE (gain1, before1);

    double lowest0 = gain0;
    for (int n = 0; n < 1000; ++n)
    {
        const double previous1 = gain1;
        process (0.5, 0.0, false);
        ASSERT_GE (gain1, previous1);
        lowest0 = std::min (lowest0, gain0);
    }
    EXPECT_LT (lowest0, 1e-9);
}

TEST_F (StereoSwell, SwitchingFromLinkedToIndependentContinuesTheLinkedState)
{
    settle (true);
    for (int n = 0; n < 100; ++n)
        process (0.5, 0.0, true); // a note on the left only, mid-fall after this

    const double linkedGain = gain0;
    for (int n = 0; n < 4000; ++n)
    {
        process (0.5, 0.5, false);
        ASSERT_EQ (gain0, gain1) << n;
    }
    EXPECT_LT (linkedGain, 0.5);
    EXPECT_GT (gain0, 0.99);
}

TEST_F (StereoSwell, ChannelsOutsideTheStereoPairAreIgnored)
{
    settle (false);
    double gain = 0.25;
    swell.processSample (gain, 0.5, 2);
    swell.processSample (gain, 0.5, -1);
    EXPECT_EQ (gain, 0.25);

    // Neither channel saw the step.
    process (0.0, 0.0, false);
    EXPECT_GT (gain0, 0.99);
    EXPECT_GT (gain1, 0.99);
}
} // namespace
