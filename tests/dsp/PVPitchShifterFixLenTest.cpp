/*
 * Tests the fixed-length phase-vocoder shifter, whose frame plan (frame size, hop, overlap,
 * rotation, resampled length, gain) is chosen from the ratio when update is called. The helper
 * sets a ratio, updates and resets. The tests then check the plans for a table of ratios and that
 * setRatio acts only through update. They check reset repeatability, unison as a plain delay with
 * gain, and the pitch and flatness of shifted sines. They also check spectral purity, close pairs,
 * harmonic sources and a weak second partial, that attacks arrive no earlier than a frame allows,
 * and how the channels keep separate state. The shifter is never told a sample rate; signals at
 * 44100 and 48000 Hz go through the same plan.
 */
#include "PVPitchShifterFixLen.h"

#include "ShifterSignals.h"

#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace shiftertest;

namespace
{
// setRatio only stores the ratio; update turns it into the frame plan, and reset clears the
// buffers for it.
std::unique_ptr<PVPitchShifterFixLen> plannedShifter (float ratio)
{
    auto shifter = std::make_unique<PVPitchShifterFixLen>();
    shifter->setRatio (ratio);
    shifter->update();
    shifter->reset();
    return shifter;
}

// Noise in -0.5..0.5.
std::vector<double> noise (int length, unsigned seed) { return testsignals::noise (length, seed, 0.5); }
} // namespace

// ---------------------------------------------------------------------------
// Frame plans by ratio.

struct RegimeCase
{
    // Expected plan for one ratio: frame size N, hop, overlap factor, whether the frame is
    // rotated, resampled length L and output gain.
    float ratio;
    int frameSize;
    int hop;
    float overlapFactor;
    bool rotated;
    int resampledLength;
    float outputGain;
};

class ShifterRegimeTest : public ::testing::TestWithParam<RegimeCase>
{
};

TEST_P (ShifterRegimeTest, PlansFrameForRatio)
{
    const auto& c = GetParam();
    const auto shifter = plannedShifter (c.ratio);

    EXPECT_EQ (shifter->getFrameSize(), c.frameSize);
    EXPECT_EQ (shifter->getHop(), c.hop);
    // The FIFO offset is always the frame minus one hop.
    EXPECT_EQ (shifter->getFifoOffset(), c.frameSize - c.hop);
    EXPECT_FLOAT_EQ (shifter->getOverlapFactor(), c.overlapFactor);
    EXPECT_EQ (shifter->isFrameRotated(), c.rotated);
    EXPECT_EQ (shifter->getResampledLength(), c.resampledLength);
    EXPECT_NEAR (shifter->getOutputGain(), c.outputGain, 0.001);
    EXPECT_FLOAT_EQ (shifter->getActiveRatio(), c.ratio);
    // The phase step per bin is hop × 2π / N, e.g. 256 × 2π / 2048 = π/4 at ratio 2.
    EXPECT_NEAR (shifter->getBinPhaseStep(), c.hop * twoPi / c.frameSize, 1e-6);
}

// In every row L is N / ratio rounded down, e.g. 2048 / 1.001 ≈ 2045.9 gives 2045. Unrotated rows
// use overlap 4 and hop N/4. In rotated rows the overlap is 4 × ratio and the hop is N divided by
// it, e.g. 2048 / 4.004 gives 511. The boundary sits between 0.999, which keeps 512, and 0.998,
// which moves to 1024.
INSTANTIATE_TEST_SUITE_P (Ratios, ShifterRegimeTest,
                          ::testing::Values (
                              //          ratio  N     hop  overlap rotated L     gain
                              RegimeCase { 1.0f, 512, 128, 4.0f, false, 512, 0.751f },
                              RegimeCase { 0.999f, 512, 128, 4.0f, false, 512, 0.751f },
                              RegimeCase { 0.998f, 1024, 256, 4.0f, false, 1026, 0.750f },
                              RegimeCase { 1.001f, 2048, 511, 4.004f, true, 2045, 0.750f },
                              RegimeCase { 2.0f, 2048, 256, 8.0f, true, 1024, 0.488f },
                              RegimeCase { 4.0f, 2048, 128, 16.0f, true, 512, 0.300f },
                              RegimeCase { 0.5f, 1024, 256, 4.0f, false, 2048, 0.526f },
                              RegimeCase { 0.25f, 1024, 256, 4.0f, false, 4096, 0.300f }));

TEST (PVPitchShifterFixLen, RatioActsOnlyAfterUpdateAndResetKeepsThePlan)
{
    auto shifter = plannedShifter (2.0f);
    // Only stored: the plan and active ratio stay those of 2.0 until update.
    shifter->setRatio (0.5f);
    EXPECT_EQ (shifter->getFrameSize(), 2048);
    EXPECT_FLOAT_EQ (shifter->getActiveRatio(), 2.0f);

    // The stored ratio must not leak into processing either.
    const auto reference = plannedShifter (2.0f);
    const auto x = sine (440.0, 44100.0, 8192);
    // Exact equality with a shifter never given 0.5 shows that the stored ratio reaches no
    // processing.
    EXPECT_EQ (processMono (*shifter, x), processMono (*reference, x));

    // reset clears state but keeps the existing plan.
    shifter->reset();
    EXPECT_EQ (shifter->getFrameSize(), 2048);
    EXPECT_EQ (shifter->getHop(), 256);
    EXPECT_FLOAT_EQ (shifter->getActiveRatio(), 2.0f);

    shifter->update();
    // update finally applies 0.5, whose plan uses a 1024-sample frame.
    EXPECT_EQ (shifter->getFrameSize(), 1024);
}

TEST (PVPitchShifterFixLen, ResetReturnsToSilenceAndRepeatsTheSameOutput)
{
    auto shifter = plannedShifter (1.5f);
    const auto x = noise (6000, 5);
    // Noise drives every bin, so any state surviving reset would change the repeated output.
    const auto first = processMono (*shifter, x);
    shifter->reset();
    EXPECT_EQ (processMono (*shifter, x), first);
}

// ---------------------------------------------------------------------------
// Unison: a pure delay of one 512-sample frame with a fixed gain.

TEST (PVPitchShifterFixLen, UnisonDelaysBy512AndScalesByAboutOnePointOneTwoFive)
{
    auto shifter = plannedShifter (1.0f);
    const auto x = sine (441.0, 44100.0, 8192);
    const auto y = processMono (*shifter, x);

    // The first 512 samples come before any frame completes, so they may hold only rounding noise.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (y[(size_t) i], 0.0, 1e-6) << i; // transform rounding only

    // Once every output sample gathers four frames, y[n] = g x[n - 512].
    double worst = 0.0;
    for (int i = 1024; i < 8192; ++i)
        worst = std::max (worst, std::abs (y[(size_t) i] - 1.125 * x[(size_t) i - 512]));
    EXPECT_LT (worst, 0.005);
}

TEST (PVPitchShifterFixLen, UnisonPassesASteadyLevel)
{
    auto shifter = plannedShifter (1.0f);
    // A constant input tests the lowest bin: at unison a DC level of 0.4 must come through as
    // 0.45, within 0.002.
    const auto y = processMono (*shifter, std::vector<double> (4096, 0.4));
    for (int i = 1024; i < 4096; ++i)
        ASSERT_NEAR (y[(size_t) i], 0.4 * 1.125, 0.4 * 0.005) << i;
}

// ---------------------------------------------------------------------------
// A sine comes out at the shifted frequency.

struct ShiftCase
{
    const char* name;
    float ratio;
};

class ShifterFrequencyTest : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P (ShifterFrequencyTest, SineComesOutAtRatioTimesItsFrequency)
{
    const float ratio = GetParam().ratio;
    const double fs = 44100.0, f0 = 330.0;
    auto shifter = plannedShifter (ratio);
    const auto y = processMono (*shifter, sine (f0, fs, 8192 + Spectrum::length));

    const Spectrum spectrum (y, 8192, fs);
    const double expected = f0 * ratio;
    // The tolerance is the larger of 0.6 Hz and 0.3 %, e.g. 3.96 Hz for 330 × 4 = 1320 Hz but 0.6
    // Hz for 82.5 Hz.
    EXPECT_NEAR (spectrum.peakFrequency(), expected, std::max (0.6, 0.003 * expected));
    // At or near unison the input frequency is the output, so it is checked only when the ratio is
    // more than 1 % away.
    if (std::abs (ratio - 1.0f) > 0.01f)
        EXPECT_LT (spectrum.levelBelowPeakDb (f0), -30.0) << "the input frequency is still audible";
}

INSTANTIATE_TEST_SUITE_P (Ratios, ShifterFrequencyTest,
                          ::testing::Values (ShiftCase { "TwoOctavesDown", 0.25f },
                                             ShiftCase { "OctaveDown", 0.5f },
                                             ShiftCase { "FourthDown", 0.749154f },
                                             ShiftCase { "Unison", 1.0f },
                                             ShiftCase { "FifthUp", 1.4983071f },
                                             ShiftCase { "OctaveUp", 2.0f },
                                             ShiftCase { "TwoOctavesUp", 4.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

// ---------------------------------------------------------------------------
// Every partial keeps its level: the bins that carry one move together.

struct FlatnessCase
{
    int semitones;
    double sampleRate;
};

class ShifterFlatnessTest : public ::testing::TestWithParam<FlatnessCase>
{
};

TEST_P (ShifterFlatnessTest, SteadySinesComeOutAtOneLevelWhateverTheirFrequency)
{
    // Frequencies on and between the bins of every frame size, among them
    // 700 Hz, which a fifth up once lost almost entirely.
    const auto c = GetParam();
    // Semitones to ratio, e.g. 7 gives 2^(7/12) ≈ 1.4983.
    const float ratio = (float) std::pow (2.0, c.semitones / 12.0);
    auto shifter = plannedShifter (ratio);
    double lowest = 1e9, highest = -1e9;
    // Eleven test tones; each run is independent because of the reset inside the loop.
    for (const double f : { 150.0, 233.0, 440.0, 523.0, 700.0, 900.0, 1234.0, 1700.0, 2345.0, 3100.0, 4000.0 })
    {
        // Tones that would land above 10 kHz are skipped, e.g. at +24 semitones 3100 Hz would
        // reach 12400 Hz, while 2345 Hz stays at 9380 Hz.
        if (f * ratio > 10000.0)
            continue;
        shifter->reset();
        const auto x = sine (f, c.sampleRate, 8192 + 8192);
        const auto y = processMono (*shifter, x);
        // Gain in dB over the second 8192 samples, after the shifter has settled.
        const double level = 20.0 * std::log10 (rms (y, 8192, 16384) / rms (x, 8192, 16384));
        lowest = std::min (lowest, level);
        highest = std::max (highest, level);
    }
    // Every tone's gain must lie within 1 dB of every other's.
    EXPECT_LT (highest - lowest, 1.0) << c.semitones << " semitones at " << c.sampleRate;
}

INSTANTIATE_TEST_SUITE_P (Intervals, ShifterFlatnessTest,
                          ::testing::Values (FlatnessCase { -24, 44100.0 }, FlatnessCase { -12, 48000.0 },
                                             FlatnessCase { -5, 44100.0 }, FlatnessCase { 4, 48000.0 },
                                             FlatnessCase { 7, 44100.0 }, FlatnessCase { 7, 48000.0 },
                                             FlatnessCase { 12, 44100.0 }, FlatnessCase { 24, 48000.0 }),
                          [] (const auto& info) {
                              const auto& c = info.param;
                              // Builds names such as Down12At48000 and Up7At44100.
                              return (c.semitones < 0 ? "Down" : "Up") + std::to_string (std::abs (c.semitones)) + "At"
                                     + std::to_string ((int) c.sampleRate);
                          });

struct PurityCase
{
    int semitones;
    double sampleRate;
    double tone;
    double floorDb; // every other component at least this far down
};

class ShifterPurityTest : public ::testing::TestWithParam<PurityCase>
{
};

TEST_P (ShifterPurityTest, ASteadyToneComesOutWithoutSpuriousComponents)
{
    const auto c = GetParam();
    const float ratio = (float) std::pow (2.0, c.semitones / 12.0);
    auto shifter = plannedShifter (ratio);
    const auto y = processMono (*shifter, sine (c.tone, c.sampleRate, 8192 + Spectrum::length));
    // Every component other than the shifted tone, up to 10 kHz, must lie at least floorDb below
    // it.
    EXPECT_LT (strongestSpuriousDb (y, 8192, c.sampleRate, c.tone * ratio, 10000.0), -c.floorDb)
        << c.semitones << " semitones, " << c.tone << " Hz at " << c.sampleRate;
}

// Most cases require 70 dB; the 41.2 Hz and 30.87 Hz tones are held only to 40 dB.
INSTANTIATE_TEST_SUITE_P (Tones, ShifterPurityTest,
                          ::testing::Values (PurityCase { 7, 44100.0, 440.0, 70.0 }, PurityCase { 7, 48000.0, 440.0, 70.0 },
                                             PurityCase { -12, 44100.0, 440.0, 70.0 }, PurityCase { -12, 48000.0, 1000.0, 70.0 },
                                             PurityCase { 12, 44100.0, 440.0, 70.0 }, PurityCase { 12, 48000.0, 1000.0, 70.0 },
                                             PurityCase { 4, 44100.0, 440.0, 70.0 }, PurityCase { -24, 48000.0, 440.0, 70.0 },
                                             // A high tone read between the frame's samples: the interpolation's error.
                                             PurityCase { 7, 44100.0, 2500.0, 70.0 }, PurityCase { 7, 48000.0, 2500.0, 70.0 },
                                             // A tone whose leakage into DC would alias at the frame rate.
                                             PurityCase { -12, 48000.0, 220.0, 70.0 },
                                             // Low strings: DC would carry them through unshifted.
                                             PurityCase { -12, 48000.0, 41.2, 40.0 }, PurityCase { 12, 48000.0, 41.2, 40.0 },
                                             PurityCase { 7, 44100.0, 30.87, 40.0 }),
                          [] (const auto& info) {
                              const auto& c = info.param;
                              return (c.semitones < 0 ? "Down" : "Up") + std::to_string (std::abs (c.semitones)) + "Tone"
                                     + std::to_string ((int) c.tone) + "At" + std::to_string ((int) c.sampleRate);
                          });

// Two notes a semitone apart, a little more than two bins apart in the
// upward frame: each keeps its own pitch and the pair its steady levels, so
// no sideband at the input's beat rate rides on them.

struct NearPairCase
{
    double sampleRate, low, high;
    double floorDb; // every other component at least this far down
};

class ShifterNearPairTest : public ::testing::TestWithParam<NearPairCase>
{
};

TEST_P (ShifterNearPairTest, TwoPartialsTwoBinsApartComeOutCleanAndInTune)
{
    const auto c = GetParam();
    // Both partials go up a fifth, e.g. 880 Hz to about 1318.5 Hz.
    const float ratio = (float) std::pow (2.0, 7.0 / 12.0);
    auto shifter = plannedShifter (ratio);
    // Each partial at amplitude 0.25, so their sum peaks at 0.5.
    auto x = sine (c.low, c.sampleRate, 8192 + Spectrum::length, 0.25);
    const auto upper = sine (c.high, c.sampleRate, 8192 + Spectrum::length, 0.25);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += upper[i];
    const auto y = processMono (*shifter, x);

    std::vector<double> found;
    const std::vector<double> targets { c.low * ratio, c.high * ratio };
    // Anything besides the two shifted partials must be more than 20 dB below them, and found
    // receives the measured partial frequencies.
    EXPECT_LT (strongestBesideTonesDb (y, 8192, c.sampleRate, targets, 10000.0, &found), -c.floorDb) << c.low << " + " << c.high;
    // Each partial must be within 5 cents of its target.
    for (size_t j = 0; j < 2; ++j)
        EXPECT_NEAR (1200.0 * std::log2 (found[j] / targets[j]), 0.0, 5.0) << targets[j] << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Pairs, ShifterNearPairTest,
                          ::testing::Values (NearPairCase { 44100.0, 880.0, 932.33, 20.0 }, NearPairCase { 48000.0, 880.0, 932.33, 20.0 },
                                             NearPairCase { 48000.0, 1046.5, 1108.73, 20.0 }),
                          [] (const auto& info) {
                              return std::to_string ((int) info.param.low) + "And" + std::to_string ((int) info.param.high) + "At"
                                     + std::to_string ((int) info.param.sampleRate);
                          });

// ---------------------------------------------------------------------------
// Low, rich sources keep their harmonics: partials closer than a frame
// resolves must not take one another's phase. Upward voices do not fold
// partials above Nyquist back into the band.

struct HarmonicCase
{
    const char* name;
    double fundamental;
    int semitones;
    double sampleRate;
    double limitDb; // noise-to-harmonic ratio at most this
};

class ShifterHarmonicTest : public ::testing::TestWithParam<HarmonicCase>
{
};

TEST_P (ShifterHarmonicTest, ASawtoothComesOutAsTheShiftedSawtoothWithoutInharmonicNoise)
{
    const auto c = GetParam();
    const double ratio = std::pow (2.0, c.semitones / 12.0);
    auto shifter = plannedShifter ((float) ratio);
    // Skips 0.3 s of settling, e.g. 14400 samples at 48000 Hz, then analyses 65536 samples.
    const int start = (int) (0.3 * c.sampleRate);
    const auto y = processMono (*shifter, sawtooth (c.fundamental, c.sampleRate, start + 65536));
    // The limit is stricter for the upward cases: −30 and −35 dB rather than −20.
    EXPECT_LT (noiseToHarmonicDb (y, start, c.sampleRate, c.fundamental * ratio), c.limitDb) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Sources, ShifterHarmonicTest,
                          ::testing::Values (HarmonicCase { "LowEThreeDown", 82.41, -3, 48000.0, -20.0 },
                                             HarmonicCase { "AFiveDown", 110.0, -5, 48000.0, -20.0 },
                                             HarmonicCase { "AOctaveDown", 110.0, -12, 48000.0, -20.0 },
                                             HarmonicCase { "AFifthDown", 110.0, -7, 44100.0, -20.0 },
                                             HarmonicCase { "DFourDown", 146.83, -5, 48000.0, -20.0 },
                                             HarmonicCase { "ATwoOctavesUp", 440.0, 24, 48000.0, -30.0 },
                                             HarmonicCase { "AOctaveUp", 220.0, 12, 44100.0, -35.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// ---------------------------------------------------------------------------
// A low string's second partial, well under its fundamental, lies in the
// fundamental's skirt in the short frames of a voice shifted down: it must
// keep its own phase, and so its level, instead of being carried along at
// the fundamental's.

struct WeakPartialCase
{
    double fundamental;
    int semitones;
    double sampleRate;
};

class ShifterWeakPartialTest : public ::testing::TestWithParam<WeakPartialCase>
{
};

TEST_P (ShifterWeakPartialTest, ASecondPartialEighteenDecibelsDownKeepsItsLevel)
{
    const auto c = GetParam();
    // −18 dB gives the second partial amplitude 0.3 × 10^(−0.9) ≈ 0.038.
    const double ratio = std::pow (2.0, c.semitones / 12.0), weakDb = -18.0;
    auto shifter = plannedShifter ((float) ratio);
    // Half a second of settling, e.g. 24000 samples at 48000 Hz, then 16384 samples analysed.
    const int start = (int) (0.5 * c.sampleRate), span = 16384;
    auto x = sine (c.fundamental, c.sampleRate, start + span, 0.3);
    const auto second = sine (2.0 * c.fundamental, c.sampleRate, start + span, 0.3 * std::pow (10.0, weakDb / 20.0));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += second[i];
    const auto y = processMono (*shifter, x);

    const auto levelDb = [&] (double frequency) { return componentLevelDb (y, start, span, frequency, c.sampleRate); };
    // The shifted second partial must stay 18 dB below the shifted fundamental, within 7 dB.
    EXPECT_NEAR (levelDb (2.0 * c.fundamental * ratio) - levelDb (c.fundamental * ratio), weakDb, 7.0)
        << c.fundamental << " Hz at " << c.semitones;
}

INSTANTIATE_TEST_SUITE_P (Strings, ShifterWeakPartialTest,
                          ::testing::Values (WeakPartialCase { 82.41, -5, 48000.0 }, WeakPartialCase { 98.0, -12, 48000.0 },
                                             WeakPartialCase { 110.0, -5, 48000.0 }, WeakPartialCase { 110.0, -12, 44100.0 },
                                             WeakPartialCase { 123.47, -3, 48000.0 }),
                          [] (const auto& info) {
                              // Builds names such as 110HzAtMinus12At44100.
                              return std::to_string ((int) info.param.fundamental) + "HzAt" + (info.param.semitones < 0 ? "Minus" : "Plus")
                                     + std::to_string (std::abs (info.param.semitones)) + "At" + std::to_string ((int) info.param.sampleRate);
                          });

// ---------------------------------------------------------------------------
// An attack stays where it is: nothing of a tone burst leaves before the
// first frame that can carry it, N or N / ratio samples after it began.

struct AttackCase
{
    int semitones;
    double sampleRate;
    double tone;
};

class ShifterAttackTest : public ::testing::TestWithParam<AttackCase>
{
};

TEST_P (ShifterAttackTest, NothingOfABurstLeavesBeforeItCanArrive)
{
    const auto c = GetParam();
    auto shifter = plannedShifter ((float) std::pow (2.0, c.semitones / 12.0));
    const int start = 6000;
    // Nothing may appear before the shorter of N and L after the burst begins, less two samples,
    // e.g. at +12 semitones N = 2048 and L = 1024, so earliest is 6000 + 1024 − 2 = 7022.
    const int earliest = start + std::min (shifter->getFrameSize(), shifter->getResampledLength()) - 2;
    // Zeros until start, then a sine of amplitude 0.5 from phase zero.
    std::vector<double> x ((size_t) earliest + 16384, 0.0);
    for (size_t i = (size_t) start; i < x.size(); ++i)
        x[i] = 0.5 * std::sin (twoPi * c.tone * (double) (i - (size_t) start) / c.sampleRate);
    const auto y = processMono (*shifter, x);
    double early = 0.0;
    for (int i = 0; i < earliest; ++i)
        early = std::max (early, std::abs (y[(size_t) i]));
    // Steady peak is the RMS times √2 over the end of the run, well after the attack.
    const double steadyPeak = std::sqrt (2.0) * rms (y, earliest + 8192, (int) y.size());
    // The early output must be at least 45 dB below it; the 1e-30 floor keeps the logarithm finite
    // when nothing leaked at all.
    EXPECT_LT (20.0 * std::log10 (std::max (early, 1e-30) / steadyPeak), -45.0)
        << c.semitones << " semitones, " << c.tone << " Hz at " << c.sampleRate;
}

INSTANTIATE_TEST_SUITE_P (Bursts, ShifterAttackTest,
                          ::testing::Values (AttackCase { -5, 48000.0, 440.0 }, AttackCase { 3, 44100.0, 440.0 },
                                             AttackCase { 4, 44100.0, 440.0 }, AttackCase { 5, 48000.0, 440.0 },
                                             AttackCase { 7, 48000.0, 1000.0 }, AttackCase { 12, 48000.0, 440.0 },
                                             AttackCase { -12, 44100.0, 2500.0 }),
                          [] (const auto& info) {
                              const auto& c = info.param;
                              return (c.semitones < 0 ? "Down" : "Up") + std::to_string (std::abs (c.semitones)) + "Tone"
                                     + std::to_string ((int) c.tone) + "At" + std::to_string ((int) c.sampleRate);
                          });

// ---------------------------------------------------------------------------
// Channels.

TEST (PVPitchShifterFixLen, MonoProcessingLeavesTheRightChannelAlone)
{
    const int warmUp = 3000, monoPart = 10 * 256, after = 4000; // mono part: whole hops at ratio 0.5
    const auto a = noise (warmUp + after, 1), b = noise (warmUp + after, 2), c = noise (monoPart, 3);

    // Runs a shifter in stereo over [from, to) and returns only the right-channel outputs.
    auto runStereo = [] (PVPitchShifterFixLen& s, const std::vector<double>& l, const std::vector<double>& r, int from, int to) {
        std::vector<double> rightOut;
        for (int i = from; i < to; ++i)
        {
            double left = l[(size_t) i], right = r[(size_t) i];
            s.processStereo (left, right);
            rightOut.push_back (right);
        }
        return rightOut;
    };

    auto reference = plannedShifter (0.5f);
    auto subject = plannedShifter (0.5f);
    runStereo (*reference, a, b, 0, warmUp);
    runStereo (*subject, a, b, 0, warmUp);
    // Only the subject runs the extra mono samples, and they are noise unrelated to a and b.
    processMono (*subject, c);

    // If mono processing had touched the right channel, the subject's right output would differ
    // from the reference's.
    EXPECT_EQ (runStereo (*subject, a, b, warmUp, warmUp + after), runStereo (*reference, a, b, warmUp, warmUp + after));
}

TEST (PVPitchShifterFixLen, AfterCopyLeftToRightBothChannelsAgree)
{
    auto shifter = plannedShifter (2.0f);
    // Different noise on each side during the warm-up gives the two channels different state
    // before the copy.
    const auto a = noise (5000, 4), b = noise (5000, 6), x = noise (6000, 7);
    for (size_t i = 0; i < a.size(); ++i)
    {
        double left = a[i], right = b[i];
        shifter->processStereo (left, right);
    }

    // Copying the left state onto the right makes the channels identical.
    shifter->copyLeftToRight();
    for (double sample : x)
    {
        double left = sample, right = sample;
        shifter->processStereo (left, right);
        // With the same input on both sides, every sample must then agree exactly.
        ASSERT_EQ (left, right);
    }
}

TEST (PVPitchShifterFixLen, StereoChannelsAreIndependent)
{
    auto stereo = plannedShifter (0.75f);
    auto leftOnly = plannedShifter (0.75f);
    const auto a = noise (6000, 8), b = noise (6000, 9);
    // A mono run of the left input alone gives the expected left output.
    const auto expectedLeft = processMono (*leftOnly, a);
    for (size_t i = 0; i < a.size(); ++i)
    {
        double left = a[i], right = b[i];
        stereo->processStereo (left, right);
        // The left output must match it exactly whatever the right input carries.
        ASSERT_EQ (left, expectedLeft[i]) << i;
    }
}
