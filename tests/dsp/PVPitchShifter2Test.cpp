/*
 * Tests a phase-vocoder detune shifter built with the arguments 512, 4 and false, whose frame
 * length is chosen from the sample rate rather than from the ratio. The helper sets the ratio,
 * then the sample rate, then resets, and the tests rely on that order because the output gain is
 * fixed from the ratio held when the rate is set. The tests cover how the frame size grows with
 * the rate and the unison delay and gain. They compare the shifter with PVPitchShifterFixLen at
 * unison and check that a ratio change lands on the next frame boundary. They also check shifts up
 * and down, that update is a no-op, the gain formula, and that a shrinking frame drains to
 * silence.
 */
#include "PVPitchShifter2.h"
#include "PVPitchShifterFixLen.h"

#include "ShifterSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace shiftertest;

namespace
{
// Builds a ready-to-run shifter: the ratio goes in before setSampleRate so that the gain computed
// there already reflects it, and reset clears any state before the first sample.
std::unique_ptr<PVPitchShifter2> detuneShifter (float sampleRate, float ratio = 1.0f)
{
    auto shifter = std::make_unique<PVPitchShifter2> (512, 4.0f, false);
    shifter->setRatio (ratio);
    shifter->setSampleRate (sampleRate);
    shifter->reset();
    return shifter;
}

// A quarter-tone up, 2^(50/1200) ≈ 1.0293; shared by the ratio-change, update and gain tests.
const float fiftyCentsUp = std::pow (2.0f, 50.0f / 1200.0f);
} // namespace

// One row of the parameterised frame-length test: a sample rate and the frame size the shifter
// must pick for it.
struct RateCase
{
    float sampleRate;
    int frameSize;
};

class DetuneFrameLengthTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (DetuneFrameLengthTest, FrameGrowsWithTheSampleRate)
{
    const auto c = GetParam();
    // Built at unison, so only the rate decides the plan.
    const auto shifter = detuneShifter (c.sampleRate);
    EXPECT_EQ (shifter->getFrameSize(), c.frameSize);
    // Hop is always a quarter of the frame and the FIFO offset the rest, e.g. at 96000 Hz a 1024
    // frame gives hop 256 and offset 768.
    EXPECT_EQ (shifter->getHop(), c.frameSize / 4);
    EXPECT_EQ (shifter->getFifoOffset(), c.frameSize - c.frameSize / 4);
    // The gain stays near 0.751 at every rate, since it depends on the ratio, not on the frame
    // length.
    EXPECT_NEAR (shifter->getOutputGain(), 0.751, 0.001);
}

TEST_P (DetuneFrameLengthTest, UnisonDelaysByOneFrameAndScalesByAboutOnePointOneTwoFive)
{
    const auto c = GetParam();
    auto shifter = detuneShifter (c.sampleRate);
    const int n = c.frameSize;
    // The test frequency scales with the rate (441 Hz at 44100, 882 Hz at 88200), so it keeps the
    // same fraction of the sample rate in every case.
    const auto x = sine (441.0 * c.sampleRate / 44100.0, c.sampleRate, 6 * n);
    const auto y = processMono (*shifter, x);

    // The first frame's worth of output must be silent: nothing can leave before a whole frame has
    // been gathered.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (y[(size_t) i], 0.0, 1e-6) << i; // transform rounding only
    double worst = 0.0;
    // From 2n on, every output sample is a full overlap of frames, so the shifter must act as a
    // delay of n samples times 1.125; the ramp between n and 2n is skipped.
    for (int i = 2 * n; i < 6 * n; ++i)
        worst = std::max (worst, std::abs (y[(size_t) i] - 1.125 * x[(size_t) (i - n)]));
    EXPECT_LT (worst, 0.005);
}

// The cases bracket each step: 68100 Hz still gets 512 while 88200 Hz gets 1024, and 136200 Hz
// still gets 1024 while 176400 Hz gets 2048.
INSTANTIATE_TEST_SUITE_P (Rates, DetuneFrameLengthTest,
                          ::testing::Values (RateCase { 22050.0f, 512 },
                                             RateCase { 44100.0f, 512 },
                                             RateCase { 48000.0f, 512 },
                                             RateCase { 68100.0f, 512 },
                                             RateCase { 88200.0f, 1024 },
                                             RateCase { 96000.0f, 1024 },
                                             RateCase { 136200.0f, 1024 },
                                             RateCase { 176400.0f, 2048 },
                                             RateCase { 192000.0f, 2048 }));

TEST (PVPitchShifter2, RunsTheSameFramesAsTheVoiceShifter)
{
    // Same plan at unison (512 samples, overlap 4, no rotation): the shared
    // frame algorithm must give the same output whichever transform form runs it.
    auto detune = detuneShifter (44100.0f);
    // The voice shifter plans its frame only on update, so update has to come after setRatio and
    // before reset.
    PVPitchShifterFixLen voice;
    voice.setRatio (1.0f);
    voice.update();
    voice.reset();

    const auto x = sine (523.25, 44100.0, 6000);
    // Both run the same sine; agreement to 1e-6 on every sample, including the silent first frame.
    const auto a = processMono (*detune, x), b = processMono (voice, x);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (a[i], b[i], 1e-6) << i;
}

TEST (PVPitchShifter2, RatioChangeActsFromTheNextFrameAndKeepsTheGain)
{
    auto changed = detuneShifter (44100.0f);
    auto steady = detuneShifter (44100.0f);
    const float gain = changed->getOutputGain();
    // Long enough to run past the change and then fill a spectrum window starting at 1000 + 8192.
    const auto x = sine (1000.0, 44100.0, 1000 + 8192 + Spectrum::length);

    const int changeAt = 1000; // frames finish after every 128th sample
    // Two shifters fed the same input, one of them retuned mid-stream, so any difference comes
    // from the ratio change alone.
    std::vector<double> y (x.size()), reference (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        if ((int) i == changeAt)
            changed->setRatio (fiftyCentsUp);
        y[i] = x[i];
        reference[i] = x[i];
        changed->processMono (y[i]);
        steady->processMono (reference[i]);
    }

    // The change at sample 1000 falls between the frame boundaries at 896 and 1024, so nothing may
    // differ before 1024: exact equality is required there.
    const int nextFrameOutput = 1024; // first sample of the first frame that starts after the change
    for (int i = 0; i < nextFrameOutput; ++i)
        ASSERT_EQ (y[(size_t) i], reference[(size_t) i]) << i;
    double differenceInNextHop = 0.0;
    for (int i = nextFrameOutput; i < nextFrameOutput + 128; ++i)
        differenceInNextHop = std::max (differenceInNextHop, std::abs (y[(size_t) i] - reference[(size_t) i]));
    // Within the first hop of 128 after that boundary the new ratio must already be audible.
    EXPECT_GT (differenceInNextHop, 1e-3);

    // setRatio after the rate is set leaves the gain exactly as it was.
    EXPECT_EQ (changed->getOutputGain(), gain);
    // After settling, the peak must be at 1000 × 1.0293 ≈ 1029.3 Hz, within 0.5 Hz.
    EXPECT_NEAR (Spectrum (y, 1000 + 8192, 44100.0).peakFrequency(), 1000.0 * fiftyCentsUp, 0.5);
}

TEST (PVPitchShifter2, DetunesBothWays)
{
    for (const float cents : { -50.0f, -12.0f, 25.0f, 50.0f })
    {
        // For example -50 cents gives 0.97153, so 880 Hz must come out near 854.95 Hz, within 0.4
        // Hz.
        const float ratio = std::pow (2.0f, cents / 1200.0f);
        auto shifter = detuneShifter (48000.0f, ratio);
        const auto y = processMono (*shifter, sine (880.0, 48000.0, 4096 + Spectrum::length));
        EXPECT_NEAR (Spectrum (y, 4096, 48000.0).peakFrequency(), 880.0 * ratio, 0.4) << cents << " cents";
    }
}

TEST (PVPitchShifter2, UpdateChangesNothing)
{
    auto a = detuneShifter (44100.0f, fiftyCentsUp);
    auto b = detuneShifter (44100.0f, fiftyCentsUp);
    // Exact equality of the outputs below shows that update alters neither the plan nor any state
    // the processing reads.
    b->update();
    const auto x = sine (300.0, 44100.0, 3000);
    EXPECT_EQ (processMono (*a, x), processMono (*b, x));
    EXPECT_EQ (a->getFrameSize(), b->getFrameSize());
}

TEST (PVPitchShifter2, GainFollowsTheRatioHeldWhenTheRateIsSet)
{
    auto shifter = detuneShifter (44100.0f, fiftyCentsUp);
    const float gainUp = shifter->getOutputGain();
    // (log2 r + 2) * 0.3 + 0.4 over its value at unison
    EXPECT_NEAR (gainUp / 0.7515f, 1.0 + 0.3 * 50.0 / 1200.0, 1e-3);
}

TEST (PVPitchShifter2, AFrameThatShrinksByMoreThanAHopLeavesNoEchoBehind)
{
    // From ratio 1 to 2 the resampled frame shrinks from 512 to 256 samples
    // while the accumulator still holds 384 samples of earlier frames. All of
    // that must drain: once the input falls silent the output dies away.
    auto shifter = detuneShifter (44100.0f);
    auto x = sine (500.0, 44100.0, 3000);
    for (int i = 0; i < 3000; ++i)
    {
        // The ratio jumps from 1 to 2 at sample 2000, after the accumulator has filled with unison
        // frames.
        if (i == 2000)
            shifter->setRatio (2.0f);
        shifter->processMono (x[(size_t) i]);
    }
    // Two thousand samples of silence must be enough to empty everything; from there on the output
    // must be exactly zero, not just small.
    const auto tail = processMono (*shifter, std::vector<double> (4000, 0.0));
    for (int i = 2000; i < 4000; ++i)
        ASSERT_EQ (tail[(size_t) i], 0.0) << i;
}
