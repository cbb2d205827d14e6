/*
 * Tests the SmoothVolume gain smoother. After initialise the gain is 0, and setTarget only records
 * a target until startRamp begins a ramp to it. The first ramp after initialise jumps straight to
 * its target, and later ramps move in a straight line over a fixed length that depends only on the
 * sample rate. appliedGains reads each applied gain by feeding in 1.0. The fixture leaves a
 * smoother settled at 0.5 at 48 kHz.
 */
#include "SmoothVolume.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** The gains applied to the next numSamples samples, read off a constant 1.0 input. */
std::vector<double> appliedGains (SmoothVolume& volume, int numSamples)
{
    std::vector<double> gains;
    for (int i = 0; i < numSamples; ++i)
    {
        double x = 1.0;
        volume.processMono (x);
        gains.push_back (x);
    }
    return gains;
}

/** A smoother at 48 kHz (2048-sample ramps) whose first ramp has jumped to 0.5. */
class SmoothVolumeAtHalf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        volume.setSampleRate (48000.0f);
        volume.initialise();
        volume.setTarget (0.5f);
        volume.startRamp();
        // Runs well past any ramp so every test starts from a settled gain.
        appliedGains (volume, 5000);
    }

    static constexpr int rampLength = 2048;
    SmoothVolume volume;
};

TEST (SmoothVolume, FirstRampJumpsToItsTarget)
{
    SmoothVolume volume;
    volume.setSampleRate (44100.0f);
    volume.initialise();
    volume.setTarget (0.5f);
    volume.startRamp();

    double left = 1.0, right = -2.0;
    volume.processStereo (left, right);
    // Both channels get the same gain: -2 * 0.5 = -1, exactly.
    EXPECT_EQ (left, 0.5);
    EXPECT_EQ (right, -1.0);

    for (double gain : appliedGains (volume, 4096))
        ASSERT_EQ (gain, 0.5);
}

TEST_F (SmoothVolumeAtHalf, LaterRampsLastExactlyRampLengthWhateverTheDistance)
{
    struct Case
    {
        float target;
    };
    // Targets near and far, and one above unity, all check that the length does not depend on the
    // distance.
    const Case cases[] = { { 1.0f }, { 0.0f }, { 0.25f }, { 0.26f }, { 2.0f } };

    for (const auto& c : cases)
    {
        const double from = volume.getCurrentGain();
        volume.setTarget (c.target);
        volume.startRamp();
        const auto gains = appliedGains (volume, rampLength + 1000);

        // A straight line, off the target until the last sample of the ramp.
        for (int n = 1; n < rampLength; ++n)
        {
            // gains[n-1] is the gain after n samples. From 0.5 to 1.0, n = 1024 gives 0.75.
            ASSERT_NEAR (gains[(size_t) n - 1], from + (c.target - from) * n / rampLength, 1e-12) << c.target << " at " << n;
            ASSERT_NE (gains[(size_t) n - 1], (double) c.target) << c.target << " at " << n;
        }
        // From the ramp's last sample on, the gain equals the target exactly, with no leftover
        // rounding.
        for (size_t i = rampLength - 1; i < gains.size(); ++i)
            ASSERT_EQ (gains[i], (double) c.target) << c.target << " at " << i + 1;
    }
}

TEST_F (SmoothVolumeAtHalf, RestartMidwayStartsAFullRampFromTheGainReached)
{
    volume.setTarget (1.0f);
    volume.startRamp();
    const double reached = appliedGains (volume, 1000).back();
    // After 1000 of 2048 samples from 0.5 to 1.0, the gain is 0.5 + 0.5 * 1000/2048, about 0.744.
    EXPECT_NEAR (reached, 0.5 + 0.5 * 1000 / rampLength, 1e-12);

    volume.setTarget (0.0f);
    volume.startRamp();
    const auto gains = appliedGains (volume, rampLength + 10);

    // The new ramp starts from the gain reached, its first step being reached/2048 downward.
    EXPECT_NEAR (gains[0], reached - reached / rampLength, 1e-12);
    EXPECT_GT (gains[rampLength - 2], 0.0);
    EXPECT_EQ (gains[rampLength - 1], 0.0);
    EXPECT_EQ (gains.back(), 0.0);
}

TEST_F (SmoothVolumeAtHalf, SetTargetAloneChangesNothingAudible)
{
    volume.setTarget (2.0f);
    for (double gain : appliedGains (volume, 10000))
        ASSERT_EQ (gain, 0.5);

    // Also straight after initialise(): silent until a ramp is started.
    volume.initialise();
    volume.setTarget (1.0f);
    for (double gain : appliedGains (volume, 10000))
        ASSERT_EQ (gain, 0.0);
}

TEST_F (SmoothVolumeAtHalf, ResetLeavesTheGainWhereItIs)
{
    volume.setTarget (1.0f);
    volume.startRamp();
    appliedGains (volume, 100);
    const double before = volume.getCurrentGain();

    volume.reset();
    EXPECT_EQ (volume.getCurrentGain(), before);
    // After reset the remaining samples of the ramp still reach 1.0 within one ramp length.
    EXPECT_EQ (appliedGains (volume, rampLength).back(), 1.0); // the ramp ran on
}

TEST (SmoothVolume, RampLengthFollowsSampleRate)
{
    struct Case
    {
        float sampleRate;
        int expectedLength;
    };
    // The cases pin each boundary, where the length doubles from 1024 to 2048, 4096 and 8192.
    const Case cases[] = {
        { 22050.0f, 1024 }, { 32000.0f, 1024 }, { 34049.0f, 1024 }, { 34050.0f, 2048 }, { 44100.0f, 2048 },
        { 48000.0f, 2048 }, { 67999.0f, 2048 }, { 68000.0f, 4096 }, { 96000.0f, 4096 }, { 135999.0f, 4096 },
        { 136000.0f, 8192 }, { 192000.0f, 8192 },
    };

    for (const auto& c : cases)
    {
        SmoothVolume volume;
        volume.setSampleRate (c.sampleRate);
        volume.initialise();
        // The first startRamp jumps to 0, so the second is a regular ramp from 0 to 1.
        volume.setTarget (0.0f);
        volume.startRamp();
        volume.setTarget (1.0f);
        volume.startRamp();

        // Count the samples until the gain arrives.
        int samples = 0;
        // The count includes the sample that reaches 1.0. The 100000 cap ends the loop if the gain
        // never arrives.
        for (double gain = 0.0; gain != 1.0 && samples < 100000; ++samples)
            gain = appliedGains (volume, 1)[0];

        EXPECT_EQ (samples, c.expectedLength) << c.sampleRate;
        EXPECT_EQ (SmoothVolume::rampLengthForSampleRate (c.sampleRate), c.expectedLength) << c.sampleRate;
    }
}

TEST (SmoothVolume, IdleSmootherStaysIdleWhenTheSampleRateChanges)
{
    // Prepared at 44.1 kHz, then moved to 96 kHz (longer ramps) without a ramp.
    SmoothVolume volume;
    volume.setSampleRate (44100.0f);
    volume.initialise();
    volume.setTarget (0.8f);
    // Changing the rate alone does not start a ramp, so the gain stays 0.
    volume.setSampleRate (96000.0f);

    for (double gain : appliedGains (volume, 10000))
        ASSERT_EQ (gain, 0.0);

    volume.startRamp();
    // This is still the first ramp since initialise, so it jumps to 0.8 in one sample.
    EXPECT_EQ (appliedGains (volume, 1)[0], 0.8f);
}
} // namespace
