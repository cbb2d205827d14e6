/*
 * Tests the Polyvoxeter effect from outside: how each parameter slot maps to a setting, the pan
 * law, what passes through unchanged, delays that follow the sample rate, voice pitch and level,
 * and behaviour around transposition changes, clears and absurd input. The fixture sets the effect
 * up in a fixed order: sample rate, block size, reset, every slot's default, the test's own
 * values, then prepare. Tests then feed sine, step or click buffers through it in blocks. They
 * measure the result with the signal-analysis helpers: rms, dominant frequency, magnitude at one
 * frequency and peak index.
 */
#include "Polyvoxeter.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

using namespace testsignals;

namespace
{
using SlotValues = std::initializer_list<std::pair<int, float>>;

// The level slots map x to (32^x - 1) / 31 * 2, so 32^x = 16.5 gives 15.5 / 31 * 2 = 1.0; x = 0
// gives 0 and x = 1 gives 2, as the dry-level cases below expect.
const float unity = std::log (16.5f) / std::log (32.0f); // level position of gain 1.0

// Maps -24..+24 semitones onto 0..1 in steps of 1/48: +7 gives 31/48, -24 gives 0 and +24 gives 1.
float semitoneValue (int semitones) { return (float) (semitones + 24) / 48.0f; }

/** Drives the effect the way the plug-in does: rate, block size, all slots, prepare. */
class EffectFixture : public ::testing::Test
{
protected:
    // One instance per test; every prepare call resets it and writes all slots again, so no
    // setting leaks from one case into the next.
    Polyvoxeter effect;

    // Defaults go into every slot before the overrides, so a loop that calls prepare again starts
    // from the same state each time; prepare comes last so the effect takes in all values at once.
    void prepare (float sampleRate, SlotValues values = {}, int blockSize = 512)
    {
        effect.setSampleRate (sampleRate);
        effect.setBlockSize (blockSize, true);
        effect.resetAndInitialise();
        for (int slot = 0; slot < Polyvoxeter::numSlots; ++slot)
            effect.setParameter (slot, effect.getDefaultValue (slot));
        for (const auto& [slot, value] : values)
            effect.setParameter (slot, value);
        effect.prepare();
    }

    /** A dry-free setting with only the given voice sounding at unity level. */
    static std::vector<std::pair<int, float>> voiceAlone (int voice, int semitones)
    {
        // Entry 1 is the voice level, which the half-level check later overwrites by index.
        return { { Polyvoxeter::dryLevelSlot, 0.0f },
                 { Polyvoxeter::voiceLevelSlot (voice), unity },
                 { Polyvoxeter::voiceSemiToneSlot (voice), semitoneValue (semitones) },
                 { Polyvoxeter::detuneLevelSlot, 0.0f } };
    }

    // SlotValues is an initializer_list, so a vector built at run time cannot go through prepare's
    // argument; the values are set afterwards and prepare runs a second time to take them in.
    void prepareWith (float sampleRate, const std::vector<std::pair<int, float>>& values)
    {
        prepare (sampleRate);
        for (const auto& [slot, value] : values)
            effect.setParameter (slot, value);
        effect.prepare();
    }

    // Walks the buffers in blocks of blockSize, with a shorter last block: 24000 samples at 512
    // give 46 full blocks and one of 448. The right buffer must be at least as long as the left.
    void processStereo (std::vector<float>& left, std::vector<float>& right, int blockSize = 512)
    {
        for (std::size_t start = 0; start < left.size(); start += (std::size_t) blockSize)
        {
            const int n = (int) std::min<std::size_t> ((std::size_t) blockSize, left.size() - start);
            effect.processBlockStereo (left.data() + start, right.data() + start, n);
        }
    }

    // Same block walk as processStereo, through the mono entry point.
    void processMono (std::vector<float>& samples, int blockSize = 512)
    {
        for (std::size_t start = 0; start < samples.size(); start += (std::size_t) blockSize)
        {
            const int n = (int) std::min<std::size_t> ((std::size_t) blockSize, samples.size() - start);
            effect.processBlockMono (samples.data() + start, n);
        }
    }
};
} // namespace

// The cases run in order on one effect that is never prepared, so each reads back the setting
// derived from the value just written.
TEST (EffectParameters, SlotsMapToTheirSettings)
{
    Polyvoxeter effect;
    struct Case
    {
        int slot;
        float x;
        float (*read) (const Polyvoxeter&);
        float expected;
        float tolerance;
    };
    // 31/48 is semitoneValue (7), and 1.4983071 is 2^(7/12); the formant cases fit a straight line
    // from -12 to +12, e.g. 0.625 * 24 - 12 = 3.
    const Case cases[] = {
        { Polyvoxeter::dryLevelSlot, 0.0f, [] (const Polyvoxeter& e) { return e.getDryGain(); }, 0.0f, 0.0f },
        { Polyvoxeter::dryLevelSlot, unity, [] (const Polyvoxeter& e) { return e.getDryGain(); }, 1.0f, 0.0f },
        { Polyvoxeter::dryLevelSlot, 1.0f, [] (const Polyvoxeter& e) { return e.getDryGain(); }, 2.0f, 1.0e-6f },
        { Polyvoxeter::levelSlot, unity, [] (const Polyvoxeter& e) { return e.getOutputGain(); }, 1.0f, 0.0f },
        { 9, 31.0f / 48.0f, [] (const Polyvoxeter& e) { return e.getVoiceRatio (1); }, 1.4983071f, 1.0e-6f },
        { 15, 0.0f, [] (const Polyvoxeter& e) { return e.getVoiceRatio (3); }, 0.25f, 1.0e-7f },
        { Polyvoxeter::detuneCentSlot, 0.0f, [] (const Polyvoxeter& e) { return (float) e.getDetuneCents(); }, -50.0f, 0.0f },
        { Polyvoxeter::detuneCentSlot, 1.0f, [] (const Polyvoxeter& e) { return (float) e.getDetuneCents(); }, 50.0f, 0.0f },
        { Polyvoxeter::lowpassFreqSlot, 0.0f, [] (const Polyvoxeter& e) { return e.getLowpassFrequency(); }, 100.0f, 1.0e-4f },
        { Polyvoxeter::lowpassFreqSlot, 1.0f, [] (const Polyvoxeter& e) { return e.getLowpassFrequency(); }, 20000.0f, 0.01f },
        { Polyvoxeter::lowpassQSlot, 1.0f, [] (const Polyvoxeter& e) { return e.getLowpassQ(); }, 2.828f, 1.0e-5f },
        // Values from outside 0..1 (or NaN) are held inside the range.
        { Polyvoxeter::dryLevelSlot, 7.0f, [] (const Polyvoxeter& e) { return e.getDryGain(); }, 2.0f, 1.0e-6f },
        { Polyvoxeter::lowpassFreqSlot, -3.0f, [] (const Polyvoxeter& e) { return e.getLowpassFrequency(); }, 100.0f, 1.0e-4f },
        { 6, NAN, [] (const Polyvoxeter& e) { return e.getVoiceRatio (0); }, 0.25f, 1.0e-7f },
        { Polyvoxeter::formantShiftSlot, 0.0f, [] (const Polyvoxeter& e) { return e.getFormantShift(); }, -12.0f, 0.0f },
        { Polyvoxeter::formantShiftSlot, 0.5f, [] (const Polyvoxeter& e) { return e.getFormantShift(); }, 0.0f, 0.0f },
        { Polyvoxeter::formantShiftSlot, 0.625f, [] (const Polyvoxeter& e) { return e.getFormantShift(); }, 3.0f, 1.0e-6f },
    };

    for (const auto& c : cases)
    {
        effect.setParameter (c.slot, c.x);
        EXPECT_NEAR (c.read (effect), c.expected, c.tolerance) << "slot " << c.slot << " at " << c.x;
    }

    // numSlots is one past the last slot: writing there changes nothing, and it reads back as 0
    // with an empty name and a default of 0.
    effect.setParameter (Polyvoxeter::numSlots, 0.3f);
    EXPECT_EQ (effect.getParameter (Polyvoxeter::numSlots), 0.0f);
    EXPECT_STREQ (effect.getParameterName (Polyvoxeter::numSlots), "");
    EXPECT_EQ (effect.getDefaultValue (Polyvoxeter::numSlots), 0.0f);
    EXPECT_STREQ (effect.getName(), "Polyvoxeter");
}

TEST (EffectParameters, PanLaw)
{
    struct Case
    {
        float position;
        double left, right;
    };
    // In every case the squared gains add up to 2, e.g. at 0.25: 0.8 * 2 + 0.2 * 2 = 2; the centre
    // gives unity on both sides.
    const Case cases[] = {
        { 0.5f, 1.0, 1.0 },
        { 0.0f, 1.4142135, 0.0 },
        { 1.0f, 0.0, 1.4142135 },
        { 1.0f / 12.0f, std::sqrt (0.95) * 1.4142135, std::sqrt (0.05) * 1.4142135 },
        { 0.25f, std::sqrt (0.8) * 1.4142135, std::sqrt (0.2) * 1.4142135 },
    };
    for (const auto& c : cases)
    {
        const auto gains = Polyvoxeter::panGains (c.position);
        EXPECT_NEAR (gains.left, c.left, 1.0e-6) << c.position;
        EXPECT_NEAR (gains.right, c.right, 1.0e-6) << c.position;
    }
    // At the centre the left gain must be exactly 1, not merely close.
    EXPECT_EQ (Polyvoxeter::panGains (0.5f).left, 1.0);
}

// EXPECT_EQ on whole vectors requires a bit-exact pass-through, at the base rate and at 96000, on
// both the stereo and the mono path.
TEST_F (EffectFixture, OwnDefaultsPassTheInputUnchanged)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        prepare (rate);
        auto left = sine (440.0, rate, 4096);
        auto right = sine (660.0, rate, 4096, 0.3);
        auto mono = left;
        const auto inLeft = left, inRight = right;
        processStereo (left, right);
        EXPECT_EQ (left, inLeft) << rate;
        EXPECT_EQ (right, inRight) << rate;

        prepare (rate);
        processMono (mono);
        EXPECT_EQ (mono, inLeft) << rate;
    }
}

TEST_F (EffectFixture, DryPanningHardLeft)
{
    prepare (48000.0f, { { Polyvoxeter::dryPanningSlot, 0.0f } });
    std::vector<float> left (1024, 0.25f), right (1024, 0.25f);
    processStereo (left, right);
    // Checked late in the buffer; the hard-left dry gain is sqrt 2, matching the pan law above.
    EXPECT_NEAR (left[1000], 0.25f * 1.4142135f, 1.0e-6f);
    EXPECT_EQ (right[1000], 0.0f);
}

TEST_F (EffectFixture, RateFactorAndDryDelayFollowTheSampleRate)
{
    struct Case
    {
        float rate;
        int factor;
        int alignDelay, envelopeDelay;
    };
    // Rates up to 50000 give factor 1, 88200 and 96000 give 2, 144000 gives 3, and above that 4.
    // The aligned dry delay is 512 times the factor and the envelope dry delay 128 times; with
    // neither switched on there is no delay.
    const Case cases[] = {
        { 22050.0f, 1, 512, 128 }, { 44100.0f, 1, 512, 128 }, { 48000.0f, 1, 512, 128 },
        { 50000.0f, 1, 512, 128 }, { 88200.0f, 2, 1024, 256 }, { 96000.0f, 2, 1024, 256 },
        { 144000.0f, 3, 1536, 384 }, { 176400.0f, 4, 2048, 512 }, { 192000.0f, 4, 2048, 512 },
    };
    for (const auto& c : cases)
    {
        prepare (c.rate, { { Polyvoxeter::dryAlignOnSlot, 1.0f } });
        EXPECT_EQ (effect.getRateFactor(), c.factor) << c.rate;
        EXPECT_EQ (effect.dryDelaySamples(), c.alignDelay) << c.rate;

        prepare (c.rate, { { Polyvoxeter::envelopeDryInSlot, 1.0f } });
        EXPECT_EQ (effect.dryDelaySamples(), c.envelopeDelay) << c.rate;

        prepare (c.rate);
        EXPECT_EQ (effect.dryDelaySamples(), 0) << c.rate;
    }
}

TEST_F (EffectFixture, EachVoiceLandsAtItsPitch)
{
    struct Case
    {
        int voice, semitones;
        float rate;
    };
    const Case cases[] = {
        { 0, -12, 48000.0f }, { 1, 7, 48000.0f }, { 2, 12, 44100.0f }, { 3, 24, 48000.0f },
        { 0, 5, 96000.0f }, { 1, -7, 50000.0f }, { 2, 12, 22050.0f }, { 3, -24, 44100.0f },
    };

    for (const auto& c : cases)
    {
        // One second of a 330 Hz sine; the expected pitch is 330 * 2^(s/12), e.g. -12 gives 165 Hz
        // and +24 gives 1320 Hz, inside the 50..2000 Hz search range.
        prepareWith (c.rate, voiceAlone (c.voice, c.semitones));
        const double inputHz = 330.0;
        const double expectedHz = inputHz * std::pow (2.0, c.semitones / 12.0);
        auto left = sine (inputHz, c.rate, (std::size_t) c.rate);
        auto right = left;
        const double inputRms = rms (left.data(), left.size());
        processStereo (left, right);

        // Measured from the middle of the second over 8192 samples, so the output has settled.
        const std::size_t start = left.size() / 2;
        const std::size_t length = 8192;
        const double measured = dominantFrequency (left.data() + start, length, c.rate, 50.0, 2000.0, 0.5);
        EXPECT_NEAR (measured, expectedHz, expectedHz * 0.01) << "voice " << c.voice << " " << c.semitones << " st at " << c.rate;

        // A voice at unity level sounds about as loud as its input: the
        // shifter's own make-up gain tilts with the ratio, from about +5 dB
        // two octaves down to about -7 dB two octaves up.
        const double level = decibels (rms (left.data() + start, length) / inputRms);
        // These bounds leave about a dB of room around the tilt of -7 to +5 dB that the comment
        // above gives.
        EXPECT_GT (level, -8.0) << "voice " << c.voice << " " << c.semitones << " st at " << c.rate;
        EXPECT_LT (level, 6.0) << "voice " << c.voice << " " << c.semitones << " st at " << c.rate;
        EXPECT_TRUE (allFinite (right.data(), right.size()));

        // Half the level gain is 6 dB quieter.
        auto halfLevel = voiceAlone (c.voice, c.semitones);
        // (8.75 - 1) / 31 * 2 = 0.5, a gain half of unity, and 20 * log10 (0.5) = -6.0206 dB.
        halfLevel[1].second = std::log (8.75f) / std::log (32.0f); // (32^x - 1) / 31 * 2 = 0.5
        prepareWith (c.rate, halfLevel);
        auto quieter = sine (inputHz, c.rate, (std::size_t) c.rate);
        auto quieterRight = quieter;
        processStereo (quieter, quieterRight);
        EXPECT_NEAR (decibels (rms (quieter.data() + start, length) / inputRms), level - 6.0206, 0.1);
    }
}

// Voice 2 starts at 0 semitones, runs for a second, then moves to +3 with its change announced
// through parameterChanged.
TEST_F (EffectFixture, TranspositionChangeSilencesTheVoicesUntilTheShifterRefills)
{
    prepareWith (48000.0f, voiceAlone (1, 0));
    auto left = sine (440.0, 48000.0, 48000);
    auto right = left;
    processStereo (left, right);
    ASSERT_GT (rms (left.data() + 40000, 4096), 0.1);

    effect.setParameter (Polyvoxeter::voiceSemiToneSlot (1), semitoneValue (3));
    effect.parameterChanged (Polyvoxeter::voiceSemiToneSlot (1));
    auto nextLeft = sine (440.0, 48000.0, 512);
    auto nextRight = nextLeft;
    processStereo (nextLeft, nextRight);
    // Only the few-sample tail of the output low-pass is left of the old voice.
    EXPECT_LT (rms (nextLeft.data() + 32, 480), 1.0e-4);

    auto later = sine (440.0, 48000.0, 24000);
    auto laterRight = later;
    processStereo (later, laterRight);
    // About a third of a second after the change the voice sounds again, checked from sample 16000
    // of the following buffer.
    EXPECT_GT (rms (later.data() + 16000, 4096), 0.1);
}

TEST_F (EffectFixture, LowpassOnTheVoicesOnly)
{
    // The dry path stays unfiltered while the voices go through a 100 Hz low-pass.
    prepareWith (48000.0f, { { Polyvoxeter::lowpassFreqSlot, 0.0f },
                             { Polyvoxeter::voiceLevelSlot (0), unity },
                             { Polyvoxeter::voiceSemiToneSlot (0), semitoneValue (0) } });
    auto left = sine (3000.0, 48000.0, 24000);
    auto right = left;
    const auto input = left;
    processStereo (left, right);

    const std::size_t start = 16000, length = 4096;
    // The output is the dry signal plus a voice filtered at 100 Hz; a 3000 Hz magnitude within 5 %
    // of the input's shows that the dry signal passed unfiltered and the voice added nearly
    // nothing.
    EXPECT_NEAR (magnitudeAt (left.data() + start, length, 3000.0, 48000.0) / magnitudeAt (input.data() + start, length, 3000.0, 48000.0),
                 1.0, 0.05);

    // Now the dry signal is routed through the same 100 Hz low-pass, so the 3000 Hz tone must fall
    // below 1 % of its input rms.
    prepareWith (48000.0f, { { Polyvoxeter::lowpassFreqSlot, 0.0f }, { Polyvoxeter::lowpassDryInSlot, 1.0f } });
    left = right = input;
    processStereo (left, right);
    EXPECT_LT (rms (left.data() + start, length), 0.01 * rms (input.data() + start, length));
}

TEST_F (EffectFixture, AlignedDryAndUnshiftedVoiceClicksCoincide)
{
    for (float rate : { 48000.0f, 96000.0f })
    {
        const auto click = [&] (const std::vector<std::pair<int, float>>& values)
        {
            prepareWith (rate, values);
            std::vector<float> left (8192, 0.0f), right (8192, 0.0f);
            // A unit click at sample 1000 on both sides; the output peak index gives the total
            // delay of whichever path sounds.
            left[1000] = right[1000] = 1.0f;
            processStereo (left, right);
            return indexOfPeak (left.data(), left.size());
        };

        const std::size_t dryPeak = click ({ { Polyvoxeter::dryAlignOnSlot, 1.0f } });
        auto voiceOnly = voiceAlone (0, 0);
        voiceOnly.push_back ({ Polyvoxeter::dryAlignOnSlot, 1.0f });
        const std::size_t voicePeak = click (voiceOnly);

        // dryDelaySamples is read after the voice click, whose settings also switch alignment on.
        // The dry click lands at 1000 + 512 at 48000 and at 1000 + 1024 at 96000.
        EXPECT_EQ ((int) dryPeak, 1000 + effect.dryDelaySamples()) << rate;
        // The voice may sit up to 3 samples per rate factor away from the aligned dry click.
        EXPECT_NEAR ((double) voicePeak, (double) dryPeak, 3.0 * effect.getRateFactor()) << rate;
    }
}

TEST_F (EffectFixture, MonoInputCopiesTheVoicesLeftStateOnce)
{
    auto settings = voiceAlone (0, 7);
    prepareWith (48000.0f, settings);

    // Different material on the two sides, then a stretch of mono input, then
    // identical stereo input again: both sides must now agree exactly.
    auto left = sine (300.0, 48000.0, 4096);
    auto right = sine (450.0, 48000.0, 4096);
    processStereo (left, right);

    effect.setMonoInput (true);
    left = right = sine (500.0, 48000.0, 4096);
    processStereo (left, right);

    effect.setMonoInput (false);
    left = right = sine (600.0, 48000.0, 4096);
    processStereo (left, right);
    // Equal up to the input filters' memories, which converge but are not
    // copied. While the frames around the change of note pass, those tiny
    // differences can tip which bins count as spectral peaks, so the sides
    // are compared once the voice's longest frame has gone by.
    double largestDifference = 0.0;
    // Compares only the last 1024 samples of the final 4096-sample block.
    for (std::size_t i = 3072; i < left.size(); ++i)
        largestDifference = std::max (largestDifference, (double) std::abs (left[i] - right[i]));
    EXPECT_LT (largestDifference, 1.0e-3);
}

TEST_F (EffectFixture, EnvelopeAttackZeroRisesAtOnce)
{
    // A fully sensitive swell with no attack time lets every note through at once.
    prepareWith (44100.0f, { { Polyvoxeter::envelopeSensitivitySlot, 1.0f },
                             { Polyvoxeter::envelopeAttackSlot, 0.0f },
                             { Polyvoxeter::envelopeDryInSlot, 1.0f } });
    // A step from 0 to 0.5 at sample 4000; at 44100 the envelope dry delay is 128 samples, so the
    // step reaches the last sample well within the buffer.
    std::vector<float> left (8192, 0.0f);
    for (std::size_t i = 4000; i < left.size(); ++i)
        left[i] = 0.5f;
    auto right = left;
    processStereo (left, right);
    EXPECT_TRUE (allFinite (left.data(), left.size()));
    EXPECT_NEAR (left.back(), 0.5f, 1.0e-3f);
}

TEST_F (EffectFixture, DetunedDrySoundsAsLoudAtEveryRate)
{
    // Only the detune voice, fed by the dry signal, 50 cents up: the voices run
    // at the base rate on every k-th sample, so the dry feed is scaled by k
    // like the wet one and the detuned tone keeps its level at every rate.
    const double detunedHz = 440.0 * std::pow (2.0, 50.0 / 1200.0);
    // The rate list starts at 48000, so the first pass sets the reference and compares with
    // itself.
    double levelAt48k = 0.0;
    for (float rate : { 48000.0f, 96000.0f, 192000.0f })
    {
        prepareWith (rate, { { Polyvoxeter::detuneDryInSlot, 1.0f },
                             { Polyvoxeter::detuneP1P2InSlot, 0.0f },
                             { Polyvoxeter::detuneP3P4InSlot, 0.0f },
                             { Polyvoxeter::detuneLevelSlot, 1.0f },
                             { Polyvoxeter::detuneCentSlot, 1.0f } });
        auto left = sine (440.0, rate, (std::size_t) rate);
        auto right = left;
        processStereo (left, right);
        const std::size_t start = left.size() / 2;
        // The detuned tone, 440 * 2^(50/1200) ≈ 452.9 Hz, is measured against the 440 Hz dry tone
        // at its default level, over the second half of a one-second buffer.
        const double detuned = magnitudeAt (left.data() + start, left.size() - start, detunedHz, rate)
                               / magnitudeAt (left.data() + start, left.size() - start, 440.0, rate);
        const double level = decibels (detuned);
        if (rate == 48000.0f)
            levelAt48k = level;
        EXPECT_GT (level, -10.0) << rate;
        EXPECT_NEAR (level, levelAt48k, 1.0) << rate;
    }
}

TEST_F (EffectFixture, AClearKeepsTranspositionsThatArrivedJustBeforeIt)
{
    // The processor clears the effect at the end of a bypass fade-out; a change
    // that arrived during that block must still be heard once it is back on.
    // Each case: the new pitch must stand well above a reference frequency
    // (the old pitch for a voice alone; the dry tone under the detune voice).
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> before, change;
        double expectedHz, referenceHz, leastRatio;
    };
    const double inputHz = 330.0;
    // The first case needs the 660 Hz tone to stand ten times above 82.5 Hz. The detune case goes
    // from 0.5, which maps to 0 cents, up to +50 cents, and needs about 339.7 Hz to reach 0.3 of
    // the 330 Hz dry tone.
    const Case cases[] = {
        { "voice 1 from -24 to +12", voiceAlone (0, -24), { { Polyvoxeter::voiceSemiToneSlot (0), semitoneValue (12) } },
          inputHz * 2.0, inputHz * 0.25, 10.0 },
        { "voice 3 from +12 to -5", voiceAlone (2, 12), { { Polyvoxeter::voiceSemiToneSlot (2), semitoneValue (-5) } },
          inputHz * std::pow (2.0, -5.0 / 12.0), inputHz * 2.0, 10.0 },
        { "detune from 0 to +50 cents",
          { { Polyvoxeter::detuneDryInSlot, 1.0f }, { Polyvoxeter::detuneP1P2InSlot, 0.0f }, { Polyvoxeter::detuneP3P4InSlot, 0.0f },
            { Polyvoxeter::detuneLevelSlot, 1.0f }, { Polyvoxeter::detuneCentSlot, 0.5f } },
          { { Polyvoxeter::detuneCentSlot, 1.0f } }, inputHz * std::pow (2.0, 50.0 / 1200.0), inputHz, 0.3 },
    };

    for (const auto& c : cases)
    {
        prepareWith (48000.0f, c.before);
        auto left = sine (inputHz, 48000.0, 24000);
        auto right = left;
        processStereo (left, right);

        for (const auto& [slot, value] : c.change)
        {
            effect.setParameter (slot, value);
            effect.parameterChanged (slot);
        }
        // The clear comes straight after parameterChanged, with no block processed in between.
        effect.clear();

        left = sine (inputHz, 48000.0, 48000);
        right = left;
        processStereo (left, right);
        // Measured over the second half of the next second, after the voices have had time to
        // refill.
        const std::size_t start = 24000, length = 24000;
        EXPECT_GT (magnitudeAt (left.data() + start, length, c.expectedHz, 48000.0),
                   c.leastRatio * magnitudeAt (left.data() + start, length, c.referenceHz, 48000.0))
            << c.what;
    }
}

TEST_F (EffectFixture, AbsurdInputCostsAtMostItsOwnSample)
{
    // Called directly (the renderer and tests do), the effect holds its own input safe.
    for (float poison : { 1.0e20f, -1.0e30f, std::numeric_limits<float>::max(), NAN, INFINITY })
    {
        SCOPED_TRACE (poison);
        // Each value starts from a fresh effect with voice 1 at +7 semitones, dry at unity and the
        // low-pass Q at its top value of 2.828.
        prepare (48000.0f);
        for (const auto& [slot, value] : voiceAlone (0, 7))
            effect.setParameter (slot, value);
        effect.setParameter (Polyvoxeter::dryLevelSlot, unity);
        effect.setParameter (Polyvoxeter::lowpassQSlot, 1.0f);
        effect.prepare();

        auto left = sine (220.0, 48000.0, 2048, 0.3);
        auto right = left;
        // The bad sample sits at different places on the two sides: 700 on the left and 900 on the
        // right.
        left[700] = right[900] = poison;
        processStereo (left, right);
        EXPECT_TRUE (allFinite (left.data(), left.size()));
        EXPECT_TRUE (allFinite (right.data(), right.size()));

        // The effect comes back by itself: finite, sounding output afterwards.
        auto later = sine (220.0, 48000.0, 48000, 0.3);
        auto laterRight = later;
        processStereo (later, laterRight);
        EXPECT_TRUE (allFinite (later.data(), later.size()));
        EXPECT_TRUE (allFinite (laterRight.data(), laterRight.size()));
        // After a further second the last sample stays under 10, and the 220 Hz tone still sounds
        // with an rms above 0.05.
        EXPECT_LT (std::abs (later.back()), 10.0f);
        EXPECT_GT (rms (later.data() + 40000, 8000), 0.05);

        auto mono = sine (220.0, 48000.0, 2048, 0.3);
        // The mono path gets the same value at sample 100 of a buffer, on top of the state the
        // stereo runs left behind.
        mono[100] = poison;
        processMono (mono);
        EXPECT_TRUE (allFinite (mono.data(), mono.size()));
    }
}
