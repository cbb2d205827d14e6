// The whole effect in Scale and MIDI modes: voices that follow the notes.

#include "Polyvoxeter.h"
#include "ShifterSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace shiftertest;

namespace
{
constexpr double rate = 48000.0;
constexpr int noteLength = 28800; // 0.6 s
const float unity = std::log (16.5f) / std::log (32.0f);

double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

/** Sawtooth notes one after another, phase-continuous. */
std::vector<float> melody (const std::vector<int>& notes)
{
    std::vector<float> x;
    double phase = 0.0;
    for (int note : notes)
    {
        const double f = noteFrequency (note);
        for (int i = 0; i < noteLength; ++i)
        {
            double s = 0.0;
            for (int k = 1; k * f < 8000.0; ++k)
                s += 0.2 * std::sin (k * phase) / k;
            x.push_back ((float) s);
            phase += twoPi * f / rate;
        }
    }
    return x;
}

/** Frequency of the strongest component of a 16384-sample stretch, refined. */
double pitchAt (const std::vector<float>& y, int start)
{
    const std::vector<double> segment (y.begin() + start, y.begin() + start + Spectrum::length);
    return Spectrum (segment, 0, rate).peakFrequency();
}

class HarmonyModes : public ::testing::Test
{
protected:
    Polyvoxeter effect;

    /** One voice at its nominal interval, or all four for MIDI; no dry, no detune. */
    void prepare (float mode, std::vector<std::pair<int, int>> voices, float key = 0.0f, float scale = 0.0f)
    {
        effect.setSampleRate ((float) rate);
        effect.setBlockSize (512, true);
        effect.resetAndInitialise();
        for (int slot = 0; slot < Polyvoxeter::numSlots; ++slot)
            effect.setParameter (slot, effect.getDefaultValue (slot));
        effect.setParameter (Polyvoxeter::dryLevelSlot, 0.0f);
        effect.setParameter (Polyvoxeter::detuneLevelSlot, 0.0f);
        for (int v = 0; v < Polyvoxeter::numVoices; ++v)
            effect.setParameter (Polyvoxeter::voiceLevelSlot (v), 0.0f);
        for (const auto& [voice, semitones] : voices)
        {
            effect.setParameter (Polyvoxeter::voiceLevelSlot (voice), unity);
            effect.setParameter (Polyvoxeter::voiceSemiToneSlot (voice), (float) (semitones + 24) / 48.0f);
        }
        effect.setParameter (Polyvoxeter::harmonyModeSlot, mode);
        effect.setParameter (Polyvoxeter::harmonyKeySlot, key);
        effect.setParameter (Polyvoxeter::harmonyScaleSlot, scale);
        effect.prepare();
    }

    void process (std::vector<float>& x, int from = 0, int to = -1)
    {
        const int end = to < 0 ? (int) x.size() : to;
        for (int start = from; start < end; start += 512)
            effect.processBlockMono (x.data() + start, std::min (512, end - start));
    }
};

constexpr float scaleMode = 0.5f, midiMode = 1.0f;
} // namespace

TEST_F (HarmonyModes, SlotsChooseModeKeyAndScale)
{
    prepare (scaleMode, {}, 9.0f / 11.0f, 1.0f / 7.0f);
    EXPECT_EQ (effect.getHarmonyMode(), harmony::Mode::scale);
    EXPECT_EQ (effect.getHarmonyKey(), 9);
    EXPECT_EQ (effect.getHarmonyScale(), 1);
    effect.setParameter (Polyvoxeter::harmonyModeSlot, 0.8f);
    EXPECT_EQ (effect.getHarmonyMode(), harmony::Mode::midi);
    effect.setParameter (Polyvoxeter::harmonyModeSlot, 0.2f);
    EXPECT_EQ (effect.getHarmonyMode(), harmony::Mode::fixed);
}

TEST_F (HarmonyModes, ScaleModeSingsDiatonicThirds)
{
    // C D E F in C major, a voice at +4: E F G A.
    prepare (scaleMode, { { 0, 4 } });
    auto y = melody ({ 60, 62, 64, 65 });
    process (y);

    const int expected[] = { 64, 65, 67, 69 };
    for (int n = 0; n < 4; ++n)
    {
        // The steady part of each note, after the voice's delay.
        const int start = n * noteLength + 8192;
        EXPECT_NEAR (12.0 * std::log2 (pitchAt (y, start) / noteFrequency (expected[n])), 0.0, 0.05) << "note " << n;
    }
    EXPECT_EQ (effect.getSungInterval (0), 4); // the last: A over F
}

TEST_F (HarmonyModes, ANewNoteTakesTheVoiceAlongWithoutAGap)
{
    prepare (scaleMode, { { 0, 7 } });
    auto y = melody ({ 60, 62 }); // C then D: G then A
    process (y);

    // Level in 256-sample blocks around the change never dips 3 dB below
    // the steady level of the first note (the voice delays by a 2048 frame).
    const int change = noteLength + 2048;
    const double steady = [&] {
        double sum = 0.0;
        for (int i = change - 12288; i < change - 2048; ++i)
            sum += (double) y[(size_t) i] * y[(size_t) i];
        return std::sqrt (sum / 10240.0);
    }();
    for (int start = change - 2048; start < change + 4096; start += 256)
    {
        double sum = 0.0;
        for (int i = start; i < start + 256; ++i)
            sum += (double) y[(size_t) i] * y[(size_t) i];
        EXPECT_GT (20.0 * std::log10 (std::sqrt (sum / 256.0) / steady), -3.0) << "block at " << start - change;
    }
}

TEST_F (HarmonyModes, MidiModeSingsTheHeldKeys)
{
    prepare (midiMode, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } });
    effect.keyDown (72); // C5
    effect.keyDown (76); // E5
    auto y = melody ({ 57, 57 }); // A3 in
    process (y, 0, noteLength);

    // Two voices: the spectrum's strongest peak is one of the keys.
    const double peak = pitchAt (y, 8192);
    const double toC = std::abs (12.0 * std::log2 (peak / noteFrequency (72)));
    const double toE = std::abs (12.0 * std::log2 (peak / noteFrequency (76)));
    EXPECT_LT (std::min (toC, toE), 0.05);
    EXPECT_EQ (effect.getSungInterval (0), 15);
    EXPECT_EQ (effect.getSungInterval (1), 19);
    EXPECT_TRUE (effect.isVoiceSounding (1));
    EXPECT_FALSE (effect.isVoiceSounding (2));

    // Releasing both keys fades the voices out.
    effect.keyUp (72);
    effect.keyUp (76);
    process (y, noteLength);
    double sum = 0.0;
    for (int i = 2 * noteLength - 4096; i < 2 * noteLength; ++i)
        sum += (double) y[(size_t) i] * y[(size_t) i];
    EXPECT_LT (std::sqrt (sum / 4096.0), 1.0e-4);
}

TEST_F (HarmonyModes, UnclearInputHoldsTheIntervalsAndStaysFinite)
{
    prepare (scaleMode, { { 0, 4 }, { 1, -5 } });
    auto y = melody ({ 62 });
    std::vector<float> noise (24000);
    uint32_t state = 3u;
    for (auto& s : noise)
    {
        state = state * 1664525u + 1013904223u;
        s = 0.3f * ((float) (state >> 8) / 8388608.0f - 1.0f);
    }
    y.insert (y.end(), noise.begin(), noise.end());
    y.insert (y.end(), 24000, 0.0f);
    process (y);

    for (float s : y)
        ASSERT_TRUE (std::isfinite (s));
    EXPECT_EQ (effect.getSungInterval (0), 3); // F over D, held
    EXPECT_EQ (effect.getSungInterval (1), -5); // A under D, held
}

TEST_F (HarmonyModes, BackToFixedModeTheVoicesSitTheirSettingsAgain)
{
    prepare (scaleMode, { { 0, 4 } });
    auto y = melody ({ 62, 62 });
    process (y, 0, noteLength);
    EXPECT_EQ (effect.getSungInterval (0), 3);

    effect.setParameter (Polyvoxeter::harmonyModeSlot, 0.0f);
    process (y, noteLength);
    EXPECT_EQ (effect.getSungInterval (0), 4);
    EXPECT_NEAR (12.0 * std::log2 (pitchAt (y, noteLength + 8192) / noteFrequency (66)), 0.0, 0.05);
}

TEST_F (HarmonyModes, BeforeTheFirstNoteTheVoicesShowTheirSettings)
{
    // A window opened on an instance that has not heard a note yet.
    Polyvoxeter fresh;
    fresh.setParameter (Polyvoxeter::voiceSemiToneSlot (1), (float) (4 + 24) / 48.0f);
    fresh.setParameter (Polyvoxeter::harmonyModeSlot, scaleMode);
    EXPECT_EQ (fresh.getSungInterval (1), 4);

    prepare (scaleMode, { { 0, 7 } });
    EXPECT_EQ (effect.getSungInterval (0), 7);
    std::vector<float> silence (4096, 0.0f);
    process (silence);
    EXPECT_EQ (effect.getSungInterval (0), 7);
}
