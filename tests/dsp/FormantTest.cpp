// The input's spectral envelope, and the voices that keep or move it.

#include "PVPitchShifterFixLenFourVoices.h"
#include "ShifterSignals.h"
#include "SpectralEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace shiftertest;

namespace
{
constexpr double rate = 48000.0;

/** Two-pole resonance with unity gain at its centre. */
std::vector<double> resonate (std::vector<double> x, double frequency, double bandwidth)
{
    const double r = std::exp (-M_PI * bandwidth / rate), theta = twoPi * frequency / rate;
    const double a1 = -2.0 * r * std::cos (theta), a2 = r * r;
    const double gain = std::hypot (1.0 + a1 * std::cos (theta) + a2 * std::cos (2.0 * theta),
                                    a1 * std::sin (theta) + a2 * std::sin (2.0 * theta));
    double y1 = 0.0, y2 = 0.0;
    for (auto& s : x)
    {
        const double y = gain * s - a1 * y1 - a2 * y2;
        y2 = y1;
        y1 = y;
        s = y;
    }
    return x;
}

/** A vowel-like source: equal partials below 20 kHz (a flat spectrum, so
    the formant is the envelope's peak) through one formant. */
std::vector<double> vowel (double f0, double formant, int length)
{
    std::vector<double> x ((size_t) length, 0.0);
    for (int k = 1; k * f0 < 20000.0; ++k)
        for (int i = 0; i < length; ++i)
            x[(size_t) i] += 0.02 * std::cos (twoPi * k * f0 * i / rate);
    return resonate (x, formant, 100.0);
}

std::vector<double> whiteNoise (int length, double amplitude)
{
    std::vector<double> x ((size_t) length);
    uint32_t state = 12345u;
    for (auto& s : x)
    {
        state = state * 1664525u + 1013904223u;
        s = amplitude * ((double) (state >> 8) / 8388608.0 - 1.0);
    }
    return x;
}

std::unique_ptr<SpectralEnvelope> envelopeOf (const std::vector<double>& x, size_t end)
{
    auto envelope = std::make_unique<SpectralEnvelope>();
    envelope->setSampleRate ((float) rate);
    envelope->reset();
    envelope->setEnabled (true);
    for (size_t i = 0; i < end; ++i)
        envelope->push ((float) x[i]);
    return envelope;
}

/** Where the envelope is largest between two frequencies. */
double envelopePeakHz (const SpectralEnvelope& envelope, double from, double to)
{
    const double binHz = rate / SpectralEnvelope::frameSize;
    int best = (int) (from / binHz);
    for (int k = best; k <= (int) (to / binHz); ++k)
        if (envelope.logMagnitudes()[k] > envelope.logMagnitudes()[best])
            best = k;
    return best * binHz;
}

/** One voice alone (the others and the detune silent), mono. */
struct OneVoice
{
    explicit OneVoice (double semitones)
    {
        engine->setSampleRate ((float) rate);
        for (int v = 0; v < PVPitchShifterFixLenFourVoices::numVoices; ++v)
            engine->setVoiceLevel (v, v == 0 ? 1.0f : 0.0f);
        engine->setVoiceRatio (0, (float) std::pow (2.0, semitones / 12.0));
        engine->setDetuneInputs (false, false, false);
        engine->setDetuneLevel (0.0f);
        engine->update();
        engine->reset();
    }

    void setFormants (bool on, float shift = 0.0f) { engine->setFormants (on, shift); }

    std::vector<double> process (std::vector<double> x, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
    {
        for (size_t i = from; i < std::min (to, x.size()); ++i)
            engine->processVoicesMono (x[i], 0.0);
        return x;
    }

    std::unique_ptr<PVPitchShifterFixLenFourVoices> engine = std::make_unique<PVPitchShifterFixLenFourVoices>();
};
} // namespace

TEST (SpectralEnvelope, FollowsThePitchOfTheInput)
{
    struct Case
    {
        const char* source;
        std::vector<double> signal;
        int lifter;
        int tolerance;
    };
    const int length = 8192;
    const Case cases[] = {
        { "silence", std::vector<double> ((size_t) length, 0.0), 0, 0 },
        // No period: the broad 1 ms lifter.
        { "noise", whiteNoise (length, 0.3), 48, 0 },
        // The lifter is the period itself.
        { "sawtooth 110 Hz", sawtooth (110.0, rate, length), 436, 2 },
        { "sawtooth 220 Hz", sawtooth (220.0, rate, length), 218, 1 },
        { "vowel 150 Hz", vowel (150.0, 700.0, length), 320, 2 },
    };

    for (const auto& c : cases)
    {
        const auto envelope = envelopeOf (c.signal, c.signal.size());
        EXPECT_NEAR (envelope->getLifterLength(), c.lifter, c.tolerance) << c.source;
    }
}

TEST (SpectralEnvelope, SilenceAndNonFiniteInputLeaveAFlatEnvelope)
{
    auto envelope = envelopeOf (vowel (110.0, 1000.0, 8192), 8192);
    ASSERT_GT (envelope->getLifterLength(), 0);

    for (int i = 0; i < 4096; ++i)
        envelope->push (i == 100 ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
    for (int k = 0; k <= SpectralEnvelope::half; ++k)
        ASSERT_EQ (envelope->logMagnitudes()[k], 0.0f) << "bin " << k;

    // Once the bad sample has left the frame, the envelope comes back.
    const auto again = vowel (110.0, 1000.0, 8192);
    for (double s : again)
        envelope->push ((float) s);
    EXPECT_NEAR (envelopePeakHz (*envelope, 300.0, 3000.0), 1000.0, 50.0);
}

TEST (SpectralEnvelope, FindsTheFormantAndNotThePartials)
{
    // A low voice's formant, between its dense partials.
    const auto low = envelopeOf (vowel (110.0, 1000.0, 16384), 16384);
    EXPECT_NEAR (envelopePeakHz (*low, 300.0, 3000.0), 1000.0, 50.0);

    // A high voice without formants: its partials, 440 Hz apart, must not show
    // as bumps. The envelope only falls with the sawtooth's slope there.
    const auto high = envelopeOf (sawtooth (440.0, rate, 16384), 16384);
    const double binHz = rate / SpectralEnvelope::frameSize;
    int rises = 0;
    for (int k = (int) (1000.0 / binHz); k < (int) (5000.0 / binHz); ++k)
        rises += high->logMagnitudes()[k + 1] > high->logMagnitudes()[k] + 0.01f ? 1 : 0;
    EXPECT_EQ (rises, 0);
}

TEST (SpectralEnvelope, AnalysesOnlyWhileEnabled)
{
    SpectralEnvelope envelope;
    envelope.setSampleRate ((float) rate);
    envelope.reset();
    for (double s : vowel (110.0, 1000.0, 8192))
        envelope.push ((float) s);
    EXPECT_EQ (envelope.getLifterLength(), 0);
    EXPECT_EQ (envelope.logMagnitudes()[100], 0.0f);
}

TEST (FormantPreservation, KeepsOrMovesTheFormantOfAShiftedVowel)
{
    struct Case
    {
        double semitones;
        bool on;
        float shift;
        double expectedHz;
    };
    // The formant at 1 kHz moves with the pitch when off, stays when on, and
    // moves by the shift alone.
    const Case cases[] = {
        { -12.0, false, 0.0f, 500.0 },   { -12.0, true, 0.0f, 1000.0 }, { 7.0, false, 0.0f, 1498.0 },
        { 7.0, true, 0.0f, 1000.0 },     { 0.0, true, 3.0f, 1189.0 },   { 0.0, true, -3.0f, 841.0 },
    };

    // 220 Hz, so that even an octave down the partials show the envelope.
    const int length = 48000;
    const auto x = vowel (220.0, 1000.0, length);
    for (const auto& c : cases)
    {
        OneVoice voice (c.semitones);
        voice.setFormants (c.on, c.shift);
        const auto y = voice.process (x);
        const auto envelope = envelopeOf (y, y.size());
        // 6 %, or two bins of the envelope where that is finer.
        EXPECT_NEAR (envelopePeakHz (*envelope, 300.0, 3000.0), c.expectedHz, std::max (0.06 * c.expectedHz, 47.0))
            << c.semitones << " semitones, " << (c.on ? "on" : "off") << ", shift " << c.shift;
    }
}

TEST (FormantPreservation, KeepsAFormantMadeFromPartialsFarUnderTheLoudest)
{
    // A dark vowel: partials falling 6 dB per octave through formants at 300,
    // 870 and 2240 Hz. A fourth down, its third formant is made from partials
    // about 90 dB under the loudest; the voice's partials round it must stand
    // as those of the same vowel sung at the output's pitch.
    const int length = 96000;
    const auto darkVowel = [&] (double f0)
    { return resonate (resonate (resonate (sawtooth (f0, rate, length), 300.0, 80.0), 870.0, 100.0), 2240.0, 120.0); };
    // The level of one partial over a second.
    const auto levelDb = [&] (const std::vector<double>& x, double frequency) { return componentLevelDb (x, 36000, 48000, frequency, rate); };

    const double semitones = -5.0, f0 = 110.0, sung = f0 * std::pow (2.0, semitones / 12.0);
    OneVoice voice (semitones);
    voice.setFormants (true);
    const auto y = voice.process (darkVowel (f0)), expected = darkVowel (sung);

    // Matched in level over the partials below 1 kHz ...
    double offset = 0.0;
    int below = 0;
    for (int k = 3; k * sung < 1000.0; ++k, ++below)
        offset += levelDb (y, k * sung) - levelDb (expected, k * sung);
    offset /= below;
    // ... the partials round the third formant follow.
    for (int k = (int) std::ceil (2000.0 / sung); k * sung < 2600.0; ++k)
        EXPECT_NEAR (levelDb (y, k * sung) - levelDb (expected, k * sung), offset, 4.0) << k * sung << " Hz";
}

TEST (FormantPreservation, ALoneToneKeepsItsLevel)
{
    // A pure tone has no formant to keep: its harmony must not vanish.
    const int length = 32768;
    for (double tone : { 220.0, 1000.0 })
        for (double semitones : { -12.0, 7.0, 12.0 })
        {
            const auto x = sine (tone, rate, length, 0.3);
            OneVoice off (semitones), on (semitones);
            on.setFormants (true);
            const auto plain = off.process (x), kept = on.process (x);
            EXPECT_NEAR (20.0 * std::log10 (rms (kept, 16384, length) / rms (plain, 16384, length)), 0.0, 1.0)
                << tone << " Hz at " << semitones;
        }
}

TEST (FormantPreservation, SwitchingOffReturnsToTheUncorrectedOutputExactly)
{
    const int length = 24000;
    const auto x = vowel (110.0, 1000.0, length);

    OneVoice plain (-12.0), toggled (-12.0);
    const auto expected = plain.process (x);

    toggled.setFormants (true, 2.0f);
    auto y = toggled.process (x, 0, 8000);
    toggled.setFormants (false, 2.0f);
    y = toggled.process (y, 8000);

    // The fade takes about 1024 samples; a frame later nothing of it is left.
    for (int i = 8000 + 1024 + 2048; i < length; ++i)
        ASSERT_EQ (y[(size_t) i], expected[(size_t) i]) << "sample " << i;
}

TEST (FormantPreservation, SwitchingFadesWithoutAJump)
{
    // Levels over four periods of the 110 Hz output, every 256 samples.
    const int length = 24000, window = 1745, hop = 256, switchAt = 12032;
    const auto x = vowel (220.0, 1000.0, length);
    for (bool turningOn : { true, false })
    {
        OneVoice voice (-12.0);
        voice.setFormants (! turningOn);
        auto y = voice.process (x, 0, switchAt);
        voice.setFormants (turningOn);
        y = voice.process (y, switchAt);

        // The level moves in small steps from one steady value to the other.
        double largestStep = 0.0;
        for (int start = 6000; start + hop + window <= length; start += hop)
            largestStep = std::max (largestStep, std::abs (20.0 * std::log10 (rms (y, start + hop, start + hop + window)
                                                                               / rms (y, start, start + window))));
        EXPECT_LT (largestStep, 1.5) << (turningOn ? "on" : "off");
    }
}

TEST (FormantPreservation, OddInputStaysFiniteAndBounded)
{
    struct Case
    {
        const char* source;
        std::vector<double> signal;
    };
    const int length = 16384;
    const Case cases[] = {
        { "silence", std::vector<double> ((size_t) length, 0.0) },
        { "pure tone", sine (1000.0, rate, length) },
        { "noise", whiteNoise (length, 0.5) },
        { "very loud noise", whiteNoise (length, 1000.0) },
        { "very quiet vowel", [] { auto v = vowel (110.0, 1000.0, 16384); for (auto& s : v) s *= 1.0e-6; return v; }() },
    };

    for (const auto& c : cases)
        for (double semitones : { -24.0, -7.0, 12.0, 24.0 })
            for (float shift : { -12.0f, 12.0f })
            {
                OneVoice off (semitones), on (semitones);
                on.setFormants (true, shift);
                const auto plain = off.process (c.signal), corrected = on.process (c.signal);
                for (double s : corrected)
                    ASSERT_TRUE (std::isfinite (s)) << c.source;

                // No bin gains or loses more than 36 dB, so neither can the whole.
                const double before = rms (plain, 8192, length), after = rms (corrected, 8192, length);
                if (before > 0.0)
                    EXPECT_LT (std::abs (20.0 * std::log10 (std::max (after, 1e-300) / before)), 36.0)
                        << c.source << " at " << semitones << ", shift " << shift;
                else
                    EXPECT_EQ (after, 0.0) << c.source;
            }
}
