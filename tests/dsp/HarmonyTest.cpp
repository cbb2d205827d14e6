// The rules of the harmony modes, the input's pitch, and voices that glide
// from one ratio to the next.

#include "Harmony.h"
#include "PVPitchShifterFixLen.h"
#include "PitchTracker.h"
#include "ShifterSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace shiftertest;

namespace
{
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9;
constexpr int major = 0, naturalMinor = 1, harmonicMinor = 2, majorPentatonic = 6, minorPentatonic = 7;
constexpr int middleC = 60;
} // namespace

TEST (ScaleHarmony, IntervalsFollowTheScale)
{
    struct Case
    {
        float pitch;
        int nominal, key, scale, expected;
    };
    const Case cases[] = {
        // A third: E over C, F over D, G over E (major, minor, minor) in C major.
        { middleC + C, 4, C, major, 4 },
        { middleC + D, 4, C, major, 3 },
        { middleC + E, 4, C, major, 3 },
        // A fifth and an octave stay perfect on the key note, the fifth over B is diminished.
        { middleC + C, 7, C, major, 7 },
        { middleC + 11, 7, C, major, 6 },
        { middleC + C, 12, C, major, 12 },
        { middleC + C, -12, C, major, -12 },
        // Down a third from C is A; a sixth down from E is G.
        { middleC + C, -4, C, major, -3 },
        { middleC + E, -9, C, major, -9 },
        // Other keys and scales: a third over A in A minor is C, over E in A harmonic minor G#.
        { middleC + A, 4, A, naturalMinor, 3 },
        { middleC + E, 4, A, harmonicMinor, 4 },
        // Pentatonic: five notes, +4 is round (4 * 5 / 12) = 2 steps: C -> E.
        { middleC + C, 4, C, majorPentatonic, 4 },
        { middleC + C, 4, C, minorPentatonic, 5 },
        // Halves round away from zero: +6 * 7 / 12 = 3.5 -> 4 steps (a fifth), -6 -> -4.
        { middleC + C, 6, C, major, 7 },
        { middleC + C, -6, C, major, -7 },
        // Unison snaps to the nearest scale note: C# (nearer C when flat) becomes C.
        { middleC + 1.0f, 0, C, major, -1 },
        // A note off the scale starts from its nearest scale note: C#+0.3 is nearer D, a third up is F.
        { middleC + 1.3f, 4, C, major, 4 },
        // Low and high octaves behave alike.
        { 24.0f + D, 4, C, major, 3 },
        { 96.0f + D, 4, C, major, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (harmony::scaleInterval (c.pitch, c.nominal, c.key, c.scale), c.expected)
            << "pitch " << c.pitch << ", nominal " << c.nominal << ", key " << c.key << ", scale " << c.scale;
}

TEST (ScaleHarmony, OutOfRangeSettingsFallBackToCMajor)
{
    EXPECT_EQ (harmony::scaleInterval (middleC + D, 4, 99, -3), harmony::scaleInterval (middleC + D, 4, C, major));
    EXPECT_STREQ (harmony::scaleName (42), "Major");
    EXPECT_STREQ (harmony::keyName (-1), "C");
}

TEST (ScaleHarmony, TheInputsNoteChangesOnlyPastTheHysteresis)
{
    harmony::NoteFollower follower;
    EXPECT_FALSE (follower.hasNote());
    const std::pair<float, int> steps[] = { { 60.2f, 60 }, { 60.55f, 60 }, { 60.45f, 60 }, { 60.7f, 61 }, { 60.45f, 61 }, { 59.9f, 60 } };
    for (const auto& [pitch, note] : steps)
        EXPECT_EQ (follower.follow (pitch), note) << pitch;
}

TEST (MidiHarmony, KeysGoToVoicesLowestFirstAndStayThere)
{
    using harmony::KeyAllocator;
    KeyAllocator keys;
    for (int key : { 60, 64, 67 })
        keys.keyDown (key);
    EXPECT_EQ (keys.keyOf (0), 60);
    EXPECT_EQ (keys.keyOf (1), 64);
    EXPECT_EQ (keys.keyOf (2), 67);
    EXPECT_EQ (keys.keyOf (3), KeyAllocator::none);

    // Releasing the middle key frees its voice only; a repeated key changes nothing.
    keys.keyUp (64);
    keys.keyDown (60);
    EXPECT_EQ (keys.keyOf (0), 60);
    EXPECT_EQ (keys.keyOf (1), KeyAllocator::none);
    EXPECT_EQ (keys.keyOf (2), 67);

    // A fifth key waits for a free voice.
    for (int key : { 62, 72, 76 })
        keys.keyDown (key);
    EXPECT_EQ (keys.keyOf (1), 62);
    EXPECT_EQ (keys.keyOf (3), 72);
    keys.keyUp (67);
    EXPECT_EQ (keys.keyOf (2), 76);

    keys.releaseAll();
    for (int v = 0; v < KeyAllocator::numVoices; ++v)
        EXPECT_EQ (keys.keyOf (v), KeyAllocator::none);
    EXPECT_EQ (keys.keyOf (7), KeyAllocator::none);
}

TEST (PitchTracker, FindsNotesAcrossTheRangeWithin25MillisecondsFromTheLowE)
{
    const double rate = 48000.0;
    PitchTracker tracker;
    tracker.setSampleRate ((float) rate);
    tracker.reset();

    // A sawtooth phrase with jumps both ways, from 55 Hz to 880 Hz.
    int n = 0;
    for (double f : { 110.0, 220.0, 55.0, 880.0, 146.83, 440.0, 82.41 })
    {
        int decidedAt = -1;
        for (int i = 0; i < 6000; ++i, ++n)
        {
            double s = 0.0;
            for (int k = 1; k * f < 8000.0; ++k)
                s += 0.2 * std::sin (twoPi * k * f * n / rate) / k;
            tracker.push ((float) s);
            if (decidedAt < 0 && tracker.isVoiced() && std::abs (12.0 * std::log2 (tracker.getFrequency() / f)) < 0.5)
                decidedAt = i;
        }
        // Below the guitar's low E a period alone takes most of that: 55 Hz
        // needs the window, a period and a hop.
        EXPECT_GE (decidedAt, 0) << f;
        EXPECT_LT (decidedAt, (int) ((f > 80.0 ? 0.025 : 0.035) * rate)) << f;
        EXPECT_NEAR (12.0 * std::log2 (tracker.getFrequency() / f), 0.0, 0.02) << f;
        EXPECT_GT (tracker.getConfidence(), 0.9f) << f;
    }
}

TEST (PitchTracker, UnclearInputKeepsTheLastPitch)
{
    const double rate = 44100.0;
    PitchTracker tracker;
    tracker.setSampleRate ((float) rate);
    tracker.reset();
    for (double s : sawtooth (196.0, rate, 4096))
        tracker.push ((float) s);
    ASSERT_TRUE (tracker.isVoiced());

    struct Case
    {
        const char* name;
        std::vector<double> signal;
    };
    std::vector<double> noise (4096);
    uint32_t state = 7u;
    for (auto& s : noise)
    {
        state = state * 1664525u + 1013904223u;
        s = 0.3 * ((double) (state >> 8) / 8388608.0 - 1.0);
    }
    std::vector<double> broken (4096, 0.1);
    broken[2000] = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = { { "silence", std::vector<double> (4096, 0.0) }, { "noise", noise }, { "non-finite", broken } };

    for (const auto& c : cases)
    {
        for (double s : c.signal)
            tracker.push ((float) s);
        EXPECT_FALSE (tracker.isVoiced()) << c.name;
        EXPECT_NEAR (tracker.getFrequency(), 196.0f, 0.5f) << c.name;
    }
}

TEST (VoiceGlide, ReachesTheNewPitchWithoutAGapOrAClick)
{
    // A steady tone; mid-way the voice glides to a new interval without a new
    // plan or a reset, in each regime and both ways.
    struct Case
    {
        double tone, from, to;
    };
    const Case cases[] = {
        { 440.0, -4.0, -5.0 }, { 220.0, -12.0, -10.0 }, { 2000.0, -3.0, -4.0 }, { 440.0, 4.0, 3.0 },
        { 330.0, 7.0, 9.0 },   { 1500.0, 12.0, 11.0 },  { 440.0, 0.0, 1.0 },     { 110.0, 0.0, -1.0 },
    };
    const double rate = 48000.0;
    const int length = 48000, glideAt = 24000;

    for (const auto& c : cases)
    {
        const auto x = sine (c.tone, rate, length, 0.4);
        PVPitchShifterFixLen voice;
        voice.setRatio ((float) std::pow (2.0, c.from / 12.0));
        voice.update();
        voice.reset();
        auto y = x;
        for (int i = 0; i < length; ++i)
        {
            if (i == glideAt)
                voice.glideRatio ((float) std::pow (2.0, c.to / 12.0));
            voice.processMono (y[(size_t) i]);
        }

        const double after = c.tone * std::pow (2.0, c.to / 12.0);
        const int delay = voice.getFrameSize();
        // Within 20 ms of the glide reaching the output, the new pitch is there.
        const Spectrum settled (y, glideAt + delay + (int) (0.02 * rate), rate);
        EXPECT_NEAR (settled.peakFrequency(), after, 0.005 * after) << c.tone << " Hz from " << c.from << " to " << c.to;

        // The level never dips by more than 3 dB on the way: 256-sample
        // blocks against the steady level before.
        const double steady = rms (y, glideAt - 8192, glideAt);
        double deepest = 0.0;
        for (int start = glideAt; start + 256 <= glideAt + delay + 4096; start += 256)
            deepest = std::min (deepest, 20.0 * std::log10 (rms (y, start, start + 256) / steady));
        EXPECT_GT (deepest, -3.0) << c.tone << " Hz from " << c.from << " to " << c.to;

        // No click: no sample-to-sample step beyond what the tones themselves make.
        double largestStep = 0.0;
        for (int i = glideAt; i < glideAt + delay + 4096; ++i)
            largestStep = std::max (largestStep, std::abs (y[(size_t) i] - y[(size_t) i - 1]));
        const double toneStep = 2.0 * std::sin (twoPi * std::max (c.tone, after) / rate / 2.0) * 0.4 * 1.5;
        EXPECT_LT (largestStep, toneStep) << c.tone << " Hz from " << c.from << " to " << c.to;
    }
}

TEST (VoiceGlide, StaysWithinTheRangeThePlanCanCarry)
{
    PVPitchShifterFixLen voice;
    voice.setRatio (1.5f);
    voice.update();
    voice.reset();
    const auto settle = [&voice] {
        for (int i = 0; i < 8192; ++i)
        {
            double s = 0.0;
            voice.processMono (s);
        }
        return voice.getActiveRatio();
    };
    voice.glideRatio (10.0f);
    EXPECT_FLOAT_EQ (settle(), 3.0f);
    voice.glideRatio (0.1f);
    EXPECT_FLOAT_EQ (settle(), 0.25f);
    voice.glideRatio (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (settle(), 0.25f);
    voice.update();
    EXPECT_FLOAT_EQ (voice.getActiveRatio(), 1.5f);
}
