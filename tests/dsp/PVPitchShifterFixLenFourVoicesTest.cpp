/*
 * Tests a four-voice harmony shifter in which each voice shifts the input at its own ratio and
 * level. A further detune voice re-shifts a chosen mix of the dry signal, voices 1 and 2, and
 * voices 3 and 4. Helpers build a configured instance through setSampleRate, the per-voice and
 * detune setters, update and reset, then run it one sample at a time in mono or stereo. The tests
 * check each voice's pitch and level and that the voices add up with no shared state. They also
 * cover pan gains and the monoVoices mode, which mix feeds the detune voice, how levels are
 * smoothed and reset, that ratios and cents wait for their update calls, copyLeftToRight, and low
 * sample rates.
 */
#include "PVPitchShifterFixLenFourVoices.h"

#include "ShifterSignals.h"

#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace shiftertest;

namespace
{
constexpr float fs = 44100.0f;
// Voice ratios used unless a test overrides them; voice 2's 1.4983071 is also checked against
// after a pending ratio change.
const std::array<float, 4> harmonyRatios { 0.5f, 0.749154f, 1.4983071f, 2.0f }; // octave and fourth down, fifth and octave up

// Configuration for makeVoices; by default every voice and the detune voice are silent and the
// detune voice takes no input, so a test turns on only what it checks.
struct Settings
{
    std::array<float, 4> levels { 0.0f, 0.0f, 0.0f, 0.0f };
    std::array<float, 4> ratios = harmonyRatios;
    bool fromDry = false, fromVoices12 = false, fromVoices34 = false;
    int cents = 0;
    float detuneLevel = 0.0f;
};

// Applies every setting, then update so ratios and cents take effect, then reset so levels start
// at their targets rather than ramping up from zero.
std::unique_ptr<PVPitchShifterFixLenFourVoices> makeVoices (const Settings& s, float sampleRate = fs)
{
    auto voices = std::make_unique<PVPitchShifterFixLenFourVoices>();
    voices->setSampleRate (sampleRate);
    for (int v = 0; v < 4; ++v)
    {
        voices->setVoiceLevel (v, s.levels[(size_t) v]);
        voices->setVoiceRatio (v, s.ratios[(size_t) v]);
    }
    voices->setDetuneInputs (s.fromDry, s.fromVoices12, s.fromVoices34);
    voices->setDetuneCents (s.cents);
    voices->setDetuneLevel (s.detuneLevel);
    voices->update();
    voices->reset();
    return voices;
}

// Runs one sample at a time in place: out[i] holds the input before the call and the result after
// it; the dry sample goes in separately as a possible detune source.
std::vector<double> runMono (PVPitchShifterFixLenFourVoices& voices, const std::vector<double>& input, const std::vector<double>& dry)
{
    std::vector<double> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        out[i] = input[i];
        voices.processVoicesMono (out[i], dry[i]);
    }
    return out;
}

struct StereoOut
{
    std::vector<double> left, right;
};

struct Pan
{
    std::array<float, 4> left { 1.0f, 1.0f, 1.0f, 1.0f }, right { 1.0f, 1.0f, 1.0f, 1.0f };
};

// The processing call takes the four right-side pan gains before the four left-side ones, so the
// arguments are passed in that order.
StereoOut runStereo (PVPitchShifterFixLenFourVoices& voices, const std::vector<double>& inLeft, const std::vector<double>& inRight,
                     const std::vector<double>& dryLeft, const std::vector<double>& dryRight, bool monoVoices, const Pan& pan)
{
    StereoOut out { std::vector<double> (inLeft.size()), std::vector<double> (inLeft.size()) };
    for (size_t i = 0; i < inLeft.size(); ++i)
    {
        double l = inLeft[i], r = inRight[i];
        voices.processVoicesStereo (l, r, dryLeft[i], dryRight[i], monoVoices,
                                    pan.right[0], pan.right[1], pan.right[2], pan.right[3],
                                    pan.left[0], pan.left[1], pan.left[2], pan.left[3]);
        out.left[i] = l;
        out.right[i] = r;
    }
    return out;
}

// Noise in -0.5..0.5.
std::vector<double> noise (int length, unsigned seed) { return testsignals::noise (length, seed, 0.5); }

// Largest magnitude from index from to the end, used to check for silence after a settling time.
double maxAbs (const std::vector<double>& x, size_t from = 0)
{
    double m = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

// Samples left for every shifter to settle before a spectrum is taken.
const int settle = 8192;
// A run long enough to hold the settling time plus one Spectrum window starting at settle.
const int measured = settle + Spectrum::length;
} // namespace

// ---------------------------------------------------------------------------
// Each voice sounds at its own ratio and level.

class VoiceTest : public ::testing::TestWithParam<int>
{
};

TEST_P (VoiceTest, SoundsAtItsRatioAndScalesWithItsLevel)
{
    const int voice = GetParam();
    const auto input = sine (330.0, fs, measured);
    // The dry signal is silent and the detune voice is off, so only the voice under test sounds.
    const std::vector<double> silence ((size_t) measured, 0.0);

    Settings full;
    full.levels[(size_t) voice] = 1.0f;
    Settings quieter = full;
    quieter.levels[(size_t) voice] = 0.25f;

    // Both runs start from reset, so their levels are constant from the first sample.
    const auto loud = runMono (*makeVoices (full), input, silence);
    const auto soft = runMono (*makeVoices (quieter), input, silence);

    // For example voice 1 must put 330 Hz at 330 × 0.749154 ≈ 247.2 Hz, within 1 Hz.
    EXPECT_NEAR (Spectrum (loud, settle, fs).peakFrequency(), 330.0 * harmonyRatios[(size_t) voice], 1.0);
    // The level scales the output linearly, so a quarter of the level gives exactly a quarter of
    // the RMS.
    EXPECT_NEAR (rms (soft, settle, measured) / rms (loud, settle, measured), 0.25, 1e-6);

    // The same as a lone shifter at that ratio (the band-limiting filters
    // barely touch a 330 Hz sine).
    PVPitchShifterFixLen lone;
    lone.setRatio (harmonyRatios[(size_t) voice]);
    lone.update();
    lone.reset();
    const auto expected = processMono (lone, input);
    // A lone shifter is planned at the same ratio; the voice must match its RMS within 1 %.
    EXPECT_NEAR (rms (loud, settle, measured) / rms (expected, settle, measured), 1.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P (FourVoices, VoiceTest, ::testing::Values (0, 1, 2, 3));

TEST (PVPitchShifterFixLenFourVoices, VoicesAddUpWithoutSharingAnything)
{
    const auto input = noise (6000, 1);
    const std::vector<double> silence (input.size(), 0.0);
    Settings all;
    // Distinct levels for each voice, so a missing, doubled or swapped voice would show in the
    // sum.
    all.levels = { 0.7f, 1.1f, 0.4f, 0.9f };
    const auto together = runMono (*makeVoices (all), input, silence);

    std::vector<double> sum (input.size(), 0.0);
    for (int v = 0; v < 4; ++v)
    {
        Settings one;
        one.levels[(size_t) v] = all.levels[(size_t) v];
        const auto alone = runMono (*makeVoices (one), input, silence);
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += alone[i];
    }
    // Agreement to 1e-12 on noise means no voice changes what another produces.
    for (size_t i = 0; i < sum.size(); ++i)
        ASSERT_NEAR (together[i], sum[i], 1e-12) << i;
}

// ---------------------------------------------------------------------------
// Stereo: pan gains per voice and side; monoVoices.

TEST (PVPitchShifterFixLenFourVoices, PanGainsScaleEachVoiceOnEachSide)
{
    const auto inLeft = noise (5000, 2), inRight = noise (5000, 3);
    const std::vector<double> silence (inLeft.size(), 0.0);
    Settings s;
    // Distinct levels and pan gains, including zeros and gains above 1, so each voice and side is
    // checked on its own.
    s.levels = { 1.0f, 0.5f, 0.8f, 0.3f };
    Pan pan;
    pan.left = { 1.4142135f, 0.5f, 0.0f, 1.2f };
    pan.right = { 0.0f, 1.3f, 1.4142135f, 0.7f };

    const auto stereo = runStereo (*makeVoices (s), inLeft, inRight, silence, silence, false, pan);

    // Expected: per voice, the mono result of that side's input times the side's pan gain.
    std::vector<double> expectLeft (inLeft.size(), 0.0), expectRight (inLeft.size(), 0.0);
    // Builds the expected stereo output from eight mono runs, one per voice and side.
    for (int v = 0; v < 4; ++v)
    {
        Settings one;
        one.levels[(size_t) v] = s.levels[(size_t) v];
        const auto l = runMono (*makeVoices (one), inLeft, silence);
        const auto r = runMono (*makeVoices (one), inRight, silence);
        for (size_t i = 0; i < l.size(); ++i)
        {
            expectLeft[i] += pan.left[(size_t) v] * l[i];
            expectRight[i] += pan.right[(size_t) v] * r[i];
        }
    }
    for (size_t i = 0; i < inLeft.size(); ++i)
    {
        // Each side must equal the pan-weighted sum of that side's mono results.
        ASSERT_NEAR (stereo.left[i], expectLeft[i], 1e-6) << i;
        ASSERT_NEAR (stereo.right[i], expectRight[i], 1e-6) << i;
    }
}

TEST (PVPitchShifterFixLenFourVoices, MonoVoicesShiftTheLeftInputOntoBothSides)
{
    const auto inLeft = noise (5000, 4), inRight = noise (5000, 5);
    const std::vector<double> silence (inLeft.size(), 0.0);
    Settings s;
    // Only voice 0 sounds, so the ratio of each output side to the left-alone run reads its pan
    // gain.
    s.levels = { 1.0f, 0.0f, 0.0f, 0.0f };
    Pan pan;
    pan.left[0] = 0.4f;
    pan.right[0] = 1.6f;

    const auto out = runStereo (*makeVoices (s), inLeft, inRight, silence, silence, true, pan);
    const auto leftAlone = runMono (*makeVoices (s), inLeft, silence);
    for (size_t i = 0; i < inLeft.size(); ++i)
    {
        // With monoVoices, both sides come from the left input shifted once: the left gets 0.4
        // times it and the right 1.6 times it, and the right input plays no part.
        ASSERT_NEAR (out.left[i], 0.4 * leftAlone[i], 1e-6) << i;
        ASSERT_NEAR (out.right[i], 1.6 * leftAlone[i], 1e-6) << i;
    }
}

TEST (PVPitchShifterFixLenFourVoices, MonoVoicesStillDetuneTheRightDrySignal)
{
    const std::vector<double> silence ((size_t) measured, 0.0);
    const auto dryRight = sine (700.0, fs, measured);
    Settings s;
    // Only the dry signal feeds the detune voice, and only the right dry channel carries a tone.
    s.fromDry = true;
    s.cents = 50;
    s.detuneLevel = 1.0f;

    const auto out = runStereo (*makeVoices (s), silence, silence, silence, dryRight, true, Pan {});
    // The left side stays silent, since nothing reaches it.
    EXPECT_LT (maxAbs (out.left), 1e-9);
    // The right must still detune 700 Hz up 50 cents, to about 720.5 Hz, within 0.5 Hz, even
    // though the voices run in mono.
    EXPECT_NEAR (Spectrum (out.right, settle, fs).peakFrequency(), 700.0 * std::pow (2.0, 50.0 / 1200.0), 0.5);
}

// ---------------------------------------------------------------------------
// The detune voice re-shifts the chosen mix.

struct MixCase
{
    const char* name;
    bool fromDry, fromVoices12, fromVoices34;
};

class DetuneMixTest : public ::testing::TestWithParam<MixCase>
{
};

TEST_P (DetuneMixTest, DetunesExactlyTheChosenSignals)
{
    // Input 600 Hz: voices at 300, 450, 900 and 1200 Hz; dry 2000 Hz. The
    // detune contribution is the difference between detune level 1 and 0.
    const auto c = GetParam();
    // The same amplitude, 0.4, for input and dry, so every detuned component can be compared
    // against one peak.
    const auto input = sine (600.0, fs, measured, 0.4);
    const auto dry = sine (2000.0, fs, measured, 0.4);
    Settings s;
    s.levels = { 1.0f, 1.0f, 1.0f, 1.0f };
    s.fromDry = c.fromDry;
    s.fromVoices12 = c.fromVoices12;
    s.fromVoices34 = c.fromVoices34;
    s.cents = -50;
    // Copied before the detune level is set, so the two runs differ only in detune level 1 against
    // 0.
    Settings without = s;
    s.detuneLevel = 1.0f;

    const auto with = runMono (*makeVoices (s), input, dry);
    const auto base = runMono (*makeVoices (without), input, dry);
    std::vector<double> detuned (with.size());
    for (size_t i = 0; i < with.size(); ++i)
        detuned[i] = with[i] - base[i];

    // With no source chosen, the detune voice must add exactly nothing at any level.
    if (! (c.fromDry || c.fromVoices12 || c.fromVoices34))
    {
        EXPECT_EQ (maxAbs (detuned), 0.0);
        return;
    }

    // The spectrum of the difference holds only what the detune voice added.
    const Spectrum spectrum (detuned, settle, fs);
    const double down = std::pow (2.0, -50.0 / 1200.0);
    auto expectPresent = [&] (double frequency, bool present) {
        // Each source appears 50 cents down, e.g. 2000 Hz at about 1943.1 Hz; its level is read
        // relative to the spectrum's strongest component.
        const double level = spectrum.levelBelowPeakDb (frequency * down);
        if (present)
            EXPECT_GT (level, -12.0) << frequency << " Hz should be detuned";
        else
            EXPECT_LT (level, -40.0) << frequency << " Hz should not be detuned";
    };
    // Present means within 12 dB of the peak and absent means at least 40 dB below it; the mix
    // changes which of the five frequencies must show.
    expectPresent (2000.0, c.fromDry);
    expectPresent (300.0, c.fromVoices12);
    expectPresent (450.0, c.fromVoices12);
    expectPresent (900.0, c.fromVoices34);
    expectPresent (1200.0, c.fromVoices34);
}

INSTANTIATE_TEST_SUITE_P (Mixes, DetuneMixTest,
                          ::testing::Values (MixCase { "Nothing", false, false, false },
                                             MixCase { "Dry", true, false, false },
                                             MixCase { "Voices12", false, true, false },
                                             MixCase { "Voices34", false, false, true },
                                             MixCase { "DryAndVoices34", true, false, true },
                                             MixCase { "Everything", true, true, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

// ---------------------------------------------------------------------------
// Levels and their smoothing.

TEST (PVPitchShifterFixLenFourVoices, SilentLevelsGiveSilenceOnceSettled)
{
    Settings s;
    s.levels = { 1.0f, 1.0f, 1.0f, 1.0f };
    // Every source feeds the detune voice at full level, so all paths carry sound before the
    // levels drop.
    s.fromDry = s.fromVoices12 = s.fromVoices34 = true;
    s.detuneLevel = 1.0f;
    auto voices = makeVoices (s);
    const auto input = noise (20000, 6);
    // 5000 samples of noise fill every voice and bring the smoothed levels to their targets.
    runMono (*voices, std::vector<double> (input.begin(), input.begin() + 5000), std::vector<double> (5000, 0.0));

    for (int v = 0; v < 4; ++v)
        voices->setVoiceLevel (v, 0.0f);
    voices->setDetuneLevel (0.0f);
    const auto out = runMono (*voices, input, std::vector<double> (input.size(), 0.0));
    // In the first 500 samples sound must still come out.
    EXPECT_GT (maxAbs (std::vector<double> (out.begin(), out.begin() + 500)), 0.01);
    // By sample 8000, what is left must be below 1e-3.
    EXPECT_LT (maxAbs (out, 8000), 1e-3);
}

/** At unison a voice passes its windowed frames unchanged, so its output
    is its smoothed level times what a voice held at level 1 gives: the ratio
    of the two outputs reads the level, 512 samples late. */
std::vector<double> levelSeenAtTheOutput (PVPitchShifterFixLenFourVoices& voices, int length)
{
    // A reference with only voice 0 at level 1 and unison ratios, reset so its level is already 1.
    Settings unity;
    unity.ratios = { 1.0f, 1.0f, 1.0f, 1.0f };
    unity.levels[0] = 1.0f;
    // 512 extra samples cover the delay of one frame, so every level index has an output sample.
    const auto input = sine (1000.0, fs, length + 512);
    const std::vector<double> silence (input.size(), 0.0);
    const auto out = runMono (voices, input, silence);
    const auto reference = runMono (*makeVoices (unity), input, silence);

    std::vector<double> level ((size_t) length, -1.0); // -1 where the reference is too small to divide by
    // Near zero crossings the quotient would be dominated by rounding, so only samples where the
    // reference exceeds 0.2 are kept.
    for (int i = 0; i < length; ++i)
        if (std::abs (reference[(size_t) (i + 512)]) > 0.2)
            level[(size_t) i] = out[(size_t) (i + 512)] / reference[(size_t) (i + 512)];
    return level;
}

TEST (PVPitchShifterFixLenFourVoices, LevelStepReaches99PercentInAbout323Samples)
{
    Settings s;
    s.ratios = { 1.0f, 1.0f, 1.0f, 1.0f };
    auto voices = makeVoices (s);
    // With no reset after this, the level ramps up from 0 through its smoothing.
    voices->setVoiceLevel (0, 1.0f); // a step from 0, without a reset

    const auto level = levelSeenAtTheOutput (*voices, 1000);
    int reached = -1;
    for (int i = 0; i < 1000 && reached < 0; ++i)
        if (level[(size_t) i] >= 0.99)
            reached = i;
    // 99 % of 1 − exp(−2π·100·n/44100) is reached at n = ln 100 × 44100 / (2π·100) ≈ 323 samples;
    // the ±12 allows for skipped samples near zero crossings.
    EXPECT_NEAR (reached, 323, 12); // samples where the reference crosses zero are skipped
    // At index 50, after 51 samples, the expected curve gives 1 − exp(−0.7266) ≈ 0.516.
    EXPECT_NEAR (level[50], 1.0 - std::exp (-6.2831855 * 100.0 * 51 / 44100.0), 0.01);
}

TEST (PVPitchShifterFixLenFourVoices, ResetMakesTheLevelsJumpToTheirTargets)
{
    Settings s;
    s.ratios = { 1.0f, 1.0f, 1.0f, 1.0f };
    auto voices = makeVoices (s);
    voices->setVoiceLevel (0, 1.0f);
    // The reset comes after the level change, so the new target is taken as the current level.
    voices->reset();

    const auto level = levelSeenAtTheOutput (*voices, 200);
    for (int i = 0; i < 200; ++i)
        if (level[(size_t) i] >= 0.0)
            ASSERT_NEAR (level[(size_t) i], 1.0, 1e-6) << i;
}

// ---------------------------------------------------------------------------
// Re-planning and channel state.

TEST (PVPitchShifterFixLenFourVoices, RatiosAndCentsActThroughTheirUpdates)
{
    auto voices = makeVoices (Settings {});
    // With zero cents the detune ratio must be exactly 1, not merely close to it.
    EXPECT_EQ (voices->getDetuneShifter().getRatio(), 1.0f); // 0 cents is exactly unison

    voices->setVoiceRatio (2, 0.25f);
    voices->setDetuneCents (-30);
    // setVoiceRatio and setDetuneCents only store values: voice 2 keeps its old ratio and the
    // detune voice stays at unison.
    EXPECT_FLOAT_EQ (voices->getVoice (2).getActiveRatio(), harmonyRatios[2]);
    EXPECT_EQ (voices->getDetuneShifter().getRatio(), 1.0f);

    // updateVoices adopts the new voice ratios, re-planning voice 2 at 0.25 with a 1024-sample
    // frame, and leaves the detune voice alone.
    voices->updateVoices();
    EXPECT_FLOAT_EQ (voices->getVoice (2).getActiveRatio(), 0.25f);
    EXPECT_EQ (voices->getVoice (2).getFrameSize(), 1024);
    EXPECT_EQ (voices->getDetuneShifter().getRatio(), 1.0f);

    // Only updateDetune applies the cents: −30 cents gives 2^(−30/1200) ≈ 0.9828.
    voices->updateDetune();
    EXPECT_FLOAT_EQ (voices->getDetuneShifter().getRatio(), std::pow (2.0f, -30.0f / 1200.0f));

    // Out-of-range voice indices are ignored by the setters, and the level getter returns 0 for
    // them.
    voices->setVoiceRatio (7, 3.0f); // no such voice: ignored
    voices->setVoiceLevel (-1, 3.0f);
    EXPECT_EQ (voices->getVoiceLevel (-1), 0.0f);
}

TEST (PVPitchShifterFixLenFourVoices, ResetReturnsToSilence)
{
    Settings s;
    s.levels = { 1.0f, 0.5f, 0.5f, 1.0f };
    s.fromVoices12 = true;
    s.detuneLevel = 0.5f;
    s.cents = 20;
    auto voices = makeVoices (s);
    const auto input = noise (4000, 7);
    const std::vector<double> dry (input.size(), 0.0);
    // The first run starts from makeVoices' reset, so after another reset the same input must give
    // the same output exactly.
    const auto first = runMono (*voices, input, dry);
    voices->reset();
    EXPECT_EQ (runMono (*voices, input, dry), first);
}

TEST (PVPitchShifterFixLenFourVoices, CopyLeftToRightLetsTheRightSideContinueFromTheLeft)
{
    // The same input on both sides throughout, so the band-limiting filters
    // agree; only the voices' right channels fall behind while the voices run
    // on the left alone.
    Settings s;
    s.levels = { 1.0f, 1.0f, 1.0f, 1.0f };
    const auto a = noise (5000, 8), b = noise (3000, 9), x = sine (440.0, fs, 5000);
    const std::vector<double> silence (5000, 0.0);

    // Runs a stereo warm-up, then a monoVoices stretch in which the voices' right channels do not
    // run, optionally copies, then stereo again on a sine.
    auto afterSwitch = [&] (bool copy) {
        auto voices = makeVoices (s);
        runStereo (*voices, a, a, silence, silence, false, Pan {});
        runStereo (*voices, b, b, silence, silence, true, Pan {});
        if (copy)
            voices->copyLeftToRight();
        return runStereo (*voices, x, x, silence, silence, false, Pan {});
    };

    const auto copied = afterSwitch (true);
    // With the copy, the right side takes the left's state, so identical inputs give bit-identical
    // sides.
    EXPECT_EQ (copied.left, copied.right);

    const auto stale = afterSwitch (false);
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        worst = std::max (worst, std::abs (stale.left[i] - stale.right[i]));
    // Without the copy, the right resumes from its state before the mono stretch, and the sides
    // differ by more than 0.1.
    EXPECT_GT (worst, 0.1);
}

TEST (PVPitchShifterFixLenFourVoices, LowSampleRatesStayFinite)
{
    for (const float rate : { 22050.0f, 32000.0f })
    {
        Settings s;
        s.levels = { 1.0f, 1.0f, 1.0f, 1.0f };
        s.fromDry = true;
        s.detuneLevel = 1.0f;
        auto voices = makeVoices (s, rate);
        const auto input = noise (8000, 10);
        // The input also serves as the dry signal, so the detune voice runs at these rates as
        // well.
        const auto out = runMono (*voices, input, input);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE (std::isfinite (out[i])) << rate << " Hz, sample " << i;
        // After 4000 samples the output must be audible yet bounded: above 0.01 and below 10.
        EXPECT_GT (maxAbs (out, 4000), 0.01) << rate;
        EXPECT_LT (maxAbs (out, 4000), 10.0) << rate;
    }
}
