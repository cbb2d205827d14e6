/*
 * Checks a biquad filter and its gliding variant, BiquadFilterRT, against references built here
 * rather than against the filter's own formulas. The coefficients are compared with a long-double
 * bilinear transform of analog prototypes. Measured responses come from correlating a sine with
 * the filter's output. Pass-through cases, gain clamping, stereo channel independence and corner
 * limits at low sample rates each get their own test. For the gliding filter, the fixture and the
 * tests after it rely on this call order: setParameters or setFrequency, then update() to compute
 * a target, then startGlide() at a block start, then per-sample processing. Processing moves the
 * current coefficients linearly onto the target over the glide length.
 */
#include "BiquadFilter.h"

#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

//==============================================================================
// Reference: the cookbook responses are the bilinear transform (with the
// corner pre-warped) of these analog prototypes, s normalised to the corner:
// H(s) = (B0 s^2 + B1 s + B2) / (A0 s^2 + A1 s + A2). Transforming them here
// in long double is an evaluation independent of the filter's trigonometric
// formulas.
struct AnalogPrototype
{
    // B0..B2 are the numerator's s^2, s and constant terms, and A0..A2 are the denominator's, with
    // s measured in units of the corner frequency.
    long double B0, B1, B2, A0, A1, A2;
};

AnalogPrototype analogPrototype (int type, long double q, long double gainDb)
{
    // A is the square root of the linear amplitude gain, so A squared is the gain itself; 12 dB
    // gives A ≈ 1.995 and A^2 ≈ 3.98.
    const long double A = std::pow (10.0L, gainDb / 40.0L);
    const long double rootA = std::sqrt (A);

    switch (type)
    {
        // At s = j (the corner) this low-pass has magnitude q, which is why a Q of 2 measures
        // 6.021 dB at the corner and 0.707 measures -3.012 dB.
        case BiquadFilter::lowPass: return { 0, 0, 1, 1, 1 / q, 1 };
        case BiquadFilter::highPass: return { 1, 0, 0, 1, 1 / q, 1 };
        case BiquadFilter::bandPass: return { 0, 1 / q, 0, 1, 1 / q, 1 };
        case BiquadFilter::notch: return { 1, 0, 1, 1, 1 / q, 1 };
        // At s = j the s^2 and constant terms cancel and H = (A/q)/(1/(A q)) = A^2, the full gain;
        // far from the centre H tends to 1.
        case BiquadFilter::peaking: return { 1, A / q, 1, 1, 1 / (A * q), 1 };
        // Low shelf: at DC H = A^2/1 (full gain), and as s grows H tends to A/A = 1.
        case BiquadFilter::lowShelf: return { A, A * rootA / q, A * A, A, rootA / q, 1 };
        // High shelf mirrors the low shelf: H tends to A^2 at high s and equals A/A = 1 at DC.
        case BiquadFilter::highShelf: return { A * A, A * rootA / q, A, 1, rootA / q, A };
        // Any other type maps to H(s) = 1.
        default: return { 0, 0, 1, 0, 0, 1 };
    }
}

// Substitutes s = c (1 - z^-1)/(1 + z^-1) and clears the denominator (1 + z^-1)^2. The cotangent c
// places the analog corner s = j exactly on the requested frequency. For example, a corner at a
// quarter of the sample rate gives c = 1/tan(pi/4) = 1.
BiquadCoefficients bilinearReference (int type, float sampleRate, float frequency, float q, float gainDb)
{
    const auto p = analogPrototype (type, (long double) q, (long double) gainDb);
    const long double c = 1.0L / std::tan (pi * (long double) frequency / (long double) sampleRate);
    const long double c2 = c * c;

    // Each coefficient collects one power of z^-1: z^0 gives B0 c^2 + B1 c + B2, z^-1 gives 2(B2 -
    // B0 c^2), and z^-2 flips the sign of the odd term.
    const long double b0 = p.B0 * c2 + p.B1 * c + p.B2;
    const long double b1 = 2 * (p.B2 - p.B0 * c2);
    const long double b2 = p.B0 * c2 - p.B1 * c + p.B2;
    const long double a0 = p.A0 * c2 + p.A1 * c + p.A2;
    const long double a1 = 2 * (p.A2 - p.A0 * c2);
    const long double a2 = p.A0 * c2 - p.A1 * c + p.A2;

    // Dividing every term by a0 leaves the implied leading denominator coefficient at 1, so the
    // five stored values describe the whole filter.
    return { (double) (b0 / a0), (double) (b1 / a0), (double) (b2 / a0), (double) (a1 / a0), (double) (a2 / a0) };
}

// The tolerance is absolute for coefficients of magnitude up to 1 and relative beyond that; an a1
// near -1.99 is allowed about 1.99e-12 at a tolerance of 1e-12.
void expectCoefficientsNear (const BiquadCoefficients& actual, const BiquadCoefficients& expected, double tolerance, const std::string& label)
{
    const double actualValues[] = { actual.b0, actual.b1, actual.b2, actual.a1, actual.a2 };
    const double expectedValues[] = { expected.b0, expected.b1, expected.b2, expected.a1, expected.a2 };
    const char* names[] = { "b0", "b1", "b2", "a1", "a2" };

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (actualValues[i], expectedValues[i], tolerance * std::max (1.0, std::abs (expectedValues[i])))
            << label << " " << names[i];
}

// Bit-exact comparison, used where a glide must land on its target exactly rather than nearly.
void expectCoefficientsEqual (const BiquadCoefficients& actual, const BiquadCoefficients& expected)
{
    EXPECT_EQ (actual.b0, expected.b0);
    EXPECT_EQ (actual.b1, expected.b1);
    EXPECT_EQ (actual.b2, expected.b2);
    EXPECT_EQ (actual.a1, expected.a1);
    EXPECT_EQ (actual.a2, expected.a2);
}

bool coefficientsEqual (const BiquadCoefficients& x, const BiquadCoefficients& y)
{
    return x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2;
}

// A fixed seed makes every run repeatable; different seeds give the stereo test uncorrelated
// channels.
std::vector<double> whiteNoise (int numSamples, unsigned seed = 1) { return testsignals::noise (numSamples, seed, 1.0); }

/** Level in dB of a unit sine at probeHz after the filter, measured by
    correlating the settled output with sine and cosine over two seconds. */
double measuredGainDb (BiquadFilter& filter, double sampleRate, double probeHz)
{
    // Clears the signal memory so a previous probe leaves no trace; the half second of settling
    // lets the filter's transient decay before any sums are taken.
    filter.reset();
    const int settle = (int) (0.5 * sampleRate);
    const int window = (int) (2.0 * sampleRate); // a whole number of cycles for probes on 0.5 Hz
    double sinSum = 0.0, cosSum = 0.0;

    for (int n = 0; n < settle + window; ++n)
    {
        const double phase = 2.0 * pi * probeHz * n / sampleRate;
        double x = std::sin (phase);
        // The filter works in place, so from here on x holds the output sample.
        filter.processMono (x);

        if (n >= settle)
        {
            // For an output g sin(phase + φ), over whole cycles these sums approach g cos φ ·
            // window/2 and g sin φ · window/2, so their hypot is g · window/2 whatever the phase
            // shift.
            sinSum += x * std::sin (phase);
            cosSum += x * std::cos (phase);
        }
    }

    // The factor 2/window undoes that; a filter that passes the sine unchanged gives amplitude 1
    // and 0 dB, and a 1/√2 amplitude gives -3.012 dB.
    const double amplitude = 2.0 * std::hypot (sinSum, cosSum) / window;
    return 20.0 * std::log10 (amplitude);
}

//==============================================================================
TEST (BiquadFilter, CoefficientsMatchBilinearTransformOfAnalogPrototypes)
{
    struct Case
    {
        int type;
        float sampleRate, frequency, q, gainDb;
    };
    // Sixteen cases cover all seven named types at rates from 44.1 to 192 kHz. They include a 20
    // kHz corner at 44.1 kHz, where pre-warping moves the response furthest from an unwarped
    // design. The gain is non-zero only for peaking and shelves.
    const Case cases[] = {
        { BiquadFilter::lowPass, 44100, 20000, 0.707f, 0 },
        { BiquadFilter::lowPass, 48000, 1000, 0.707f, 0 },
        { BiquadFilter::lowPass, 96000, 100, 2.828f, 0 },
        { BiquadFilter::highPass, 44100, 150, 0.707f, 0 },
        { BiquadFilter::highPass, 48000, 5000, 1.5f, 0 },
        { BiquadFilter::bandPass, 44100, 1000, 0.5f, 0 },
        { BiquadFilter::bandPass, 88200, 3000, 4.0f, 0 },
        { BiquadFilter::notch, 48000, 60, 10.0f, 0 },
        { BiquadFilter::notch, 44100, 8000, 0.707f, 0 },
        { BiquadFilter::peaking, 44100, 1000, 1.0f, 12 },
        { BiquadFilter::peaking, 48000, 3000, 2.0f, -9 },
        { BiquadFilter::peaking, 96000, 250, 0.5f, 20 },
        { BiquadFilter::lowShelf, 44100, 200, 0.707f, 6 },
        { BiquadFilter::lowShelf, 48000, 1000, 1.0f, -15 },
        { BiquadFilter::highShelf, 44100, 8000, 0.707f, 9 },
        { BiquadFilter::highShelf, 192000, 4000, 0.6f, -20 },
    };

    for (const auto& c : cases)
    {
        BiquadFilter filter;
        filter.setSampleRate (c.sampleRate);
        filter.setParameters (c.type, c.frequency, c.q, c.gainDb);
        // update() turns the stored parameters into the coefficients that getCoefficients()
        // reports.
        filter.update();

        const auto label = "type " + std::to_string (c.type) + " at " + std::to_string (c.frequency) + " Hz, fs "
                         + std::to_string (c.sampleRate);
        expectCoefficientsNear (filter.getCoefficients(), bilinearReference (c.type, c.sampleRate, c.frequency, c.q, c.gainDb), 1e-12, label);
    }
}

TEST (BiquadFilter, MeasuredResponseOfSines)
{
    // Expected levels from the analog prototypes at the pre-warped probe frequency.
    struct Case
    {
        int type;
        float frequency, q, gainDb;
        double probeHz, expectedDb;
    };
    // Each expected level is the analog prototype's magnitude at s = j tan(pi probe/fs)/tan(pi
    // corner/fs), which is what the bilinear transform maps the probe to.
    const Case cases[] = {
        { BiquadFilter::lowPass, 1000, 0.707f, 0, 1000, -3.012 },
        { BiquadFilter::lowPass, 1000, 0.707f, 0, 100, 0.0 },
        { BiquadFilter::lowPass, 1000, 0.707f, 0, 8000, -37.797 },
        { BiquadFilter::lowPass, 1000, 2.0f, 0, 1000, 6.021 }, // resonance: Q in dB at the corner
        { BiquadFilter::lowPass, 1000, 2.0f, 0, 500, 2.037 },
        { BiquadFilter::highPass, 1000, 0.707f, 0, 1000, -3.012 },
        { BiquadFilter::highPass, 1000, 0.707f, 0, 100, -40.025 },
        { BiquadFilter::highPass, 1000, 0.707f, 0, 10000, 0.0 },
        { BiquadFilter::highPass, 200, 1.5f, 0, 200, 3.522 },
        { BiquadFilter::peaking, 1000, 1.0f, 12, 1000, 12.0 },
        { BiquadFilter::peaking, 1000, 1.0f, 12, 1500, 6.917 },
        { BiquadFilter::peaking, 1000, 1.0f, 12, 100, 0.161 },
        { BiquadFilter::peaking, 1000, 1.0f, 12, 10000, 0.118 },
        { BiquadFilter::peaking, 3000, 2.0f, -9, 3000, -9.0 },
        { BiquadFilter::peaking, 3000, 2.0f, -9, 2000, -2.457 },
        { BiquadFilter::bandPass, 1000, 0.707f, 0, 1000, 0.0 },
        { BiquadFilter::lowShelf, 200, 0.707f, 6, 20, 5.999 },
        { BiquadFilter::highShelf, 8000, 0.707f, 9, 20000, 8.994 },
    };
    // All probes sit on whole hertz, so the two-second window holds whole cycles and the
    // correlation has no leakage.
    constexpr double sampleRate = 48000.0;

    for (const auto& c : cases)
    {
        BiquadFilter filter;
        filter.setSampleRate ((float) sampleRate);
        filter.setParameters (c.type, c.frequency, c.q, c.gainDb);
        filter.update();

        EXPECT_NEAR (measuredGainDb (filter, sampleRate, c.probeHz), c.expectedDb, 0.01)
            << "type " << c.type << ", " << c.frequency << " Hz, probe " << c.probeHz << " Hz";
    }
}

TEST (BiquadFilter, NotchRemovesItsCentre)
{
    BiquadFilter filter;
    filter.setSampleRate (48000.0f);
    filter.setParameters (BiquadFilter::notch, 1000.0f, 0.707f, 0.0f);
    filter.update();

    // At the notch centre the numerator vanishes, so only residual rounding should remain.
    EXPECT_LT (measuredGainDb (filter, 48000.0, 1000.0), -80.0);
    // 50 Hz is far enough below a 1 kHz notch with Q 0.707 to pass within 0.05 dB.
    EXPECT_NEAR (measuredGainDb (filter, 48000.0, 50.0), 0.0, 0.05);
}

TEST (BiquadFilter, UnknownTypesAndFreshFiltersPassAudioUnchanged)
{
    struct Case
    {
        bool gliding;
        bool updated;
        int type;
    };
    // 7, -1 and 1000 are outside the named types. The last two cases skip update() to check a
    // filter that has never computed coefficients, both plain and gliding.
    const Case cases[] = {
        { false, true, 7 },
        { false, true, -1 },
        { false, true, 1000 },
        { true, true, 7 },
        { false, false, BiquadFilter::lowPass }, // before its first update()
        { true, false, BiquadFilter::lowPass },
    };
    const auto input = whiteNoise (1000);

    for (const auto& c : cases)
    {
        std::unique_ptr<BiquadFilter> filter;
        if (c.gliding)
            filter = std::make_unique<BiquadFilterRT>();
        else
            filter = std::make_unique<BiquadFilter>();

        filter->setSampleRate (44100.0f);
        filter->setParameters (c.type, 500.0f, 2.0f, 10.0f);
        if (c.updated)
            filter->update();
        // Only the gliding variant has startGlide(); for the plain filter the cast yields null and
        // the call is skipped.
        if (auto* rt = dynamic_cast<BiquadFilterRT*> (filter.get()))
            rt->startGlide();

        // Pass-through is checked bit for bit. The right channel carries the negated input, so a
        // swap of channels would also fail.
        for (size_t i = 0; i < input.size(); ++i)
        {
            double left = input[i], right = -input[i], mono = input[i];
            filter->processStereo (left, right);
            filter->processMono (mono);
            ASSERT_EQ (left, input[i]) << "type " << c.type << " gliding " << c.gliding;
            ASSERT_EQ (right, -input[i]);
            ASSERT_EQ (mono, input[i]);
        }
    }
}

TEST (BiquadFilter, GainIsClampedToTwentyDecibels)
{
    struct Case
    {
        float requestedDb, storedDb;
    };
    // Requests beyond either limit, exactly at the limit, and inside it; the last two must be
    // stored unchanged.
    const Case cases[] = { { 30.0f, 20.0f }, { -35.0f, -20.0f }, { 20.0f, 20.0f }, { -7.5f, -7.5f } };

    for (const auto& c : cases)
    {
        BiquadFilter filter;
        filter.setSampleRate (48000.0f);
        filter.setParameters (BiquadFilter::peaking, 1000.0f, 1.0f, c.requestedDb);
        filter.update();

        EXPECT_EQ (filter.getGainDb(), c.storedDb);
        // Because the peaking filter reaches its full gain at its centre, the clamped value is
        // also what the audio shows.
        EXPECT_NEAR (measuredGainDb (filter, 48000.0, 1000.0), c.storedDb, 0.01) << c.requestedDb;
    }
}

TEST (BiquadFilter, StereoChannelsKeepSeparateState)
{
    // Three identically set filters. If processStereo shared state between channels, its outputs
    // would drift from the two mono-only filters.
    BiquadFilter stereo, leftOnly, rightOnly;
    for (auto* filter : { &stereo, &leftOnly, &rightOnly })
    {
        filter->setSampleRate (44100.0f);
        filter->setParameters (BiquadFilter::lowPass, 800.0f, 2.0f, 0.0f);
        filter->update();
    }

    const auto leftInput = whiteNoise (2000, 1);
    const auto rightInput = whiteNoise (2000, 2);

    for (size_t i = 0; i < leftInput.size(); ++i)
    {
        double left = leftInput[i], right = rightInput[i];
        double expectedLeft = leftInput[i], expectedRight = rightInput[i];
        stereo.processStereo (left, right);
        leftOnly.processMono (expectedLeft);
        rightOnly.processMono (expectedRight);

        ASSERT_EQ (left, expectedLeft) << i;
        ASSERT_EQ (right, expectedRight) << i;
    }
}

TEST (BiquadFilter, CornerStaysBelowNyquistAtLowSampleRates)
{
    // A fixed 20 kHz low-pass at every session rate, plain and gliding: it must
    // stay stable, pass DC, and only move its corner where 20 kHz is out of reach.
    struct Case
    {
        float sampleRate;
        double expectedCornerHz;
    };
    // The corner is expected to move to 0.49 of the sample rate only where 20 kHz lies above that.
    // At 22.05 kHz it becomes 10804.5 Hz and at 32 kHz 15680 Hz. At 44.1 kHz, 0.49 × 44100 = 21609
    // Hz, so 20 kHz stands.
    const Case cases[] = {
        { 22050.0f, 0.49 * 22050.0 },
        { 32000.0f, 0.49 * 32000.0 },
        { 44100.0f, 20000.0 },
        { 48000.0f, 20000.0 },
        { 96000.0f, 20000.0 },
    };

    for (const auto& c : cases)
    {
        for (bool gliding : { false, true })
        {
            std::unique_ptr<BiquadFilter> filter;
            if (gliding)
                filter = std::make_unique<BiquadFilterRT>();
            else
                filter = std::make_unique<BiquadFilter>();

            filter->setSampleRate (c.sampleRate);
            filter->setParameters (BiquadFilter::lowPass, 20000.0f, 0.707f, 0.0f);
            filter->update();

            const auto label = std::to_string (c.sampleRate) + (gliding ? " gliding" : " plain");

            // Noise on top of DC: the output stays finite and settles on the DC level.
            const auto noise = whiteNoise ((int) c.sampleRate);
            double left = 0.0, right = 0.0;
            bool finite = true;
            for (double x : noise)
            {
                left = x;
                // A constant 0.5 on the right is DC, which a low-pass passes at unity; after a
                // second it must equal 0.5 to within 1e-9.
                right = 0.5;
                filter->processStereo (left, right);
                finite = finite && std::isfinite (left) && std::isfinite (right);
            }
            EXPECT_TRUE (finite) << label;
            EXPECT_NEAR (right, 0.5, 1e-9) << label;

            // -3.012 dB is the level at the corner for Q 0.707, so this confirms where the corner
            // actually sits.
            EXPECT_NEAR (measuredGainDb (*filter, c.sampleRate, c.expectedCornerHz), -3.012, 0.01) << label;
        }
    }
}

//==============================================================================
/** A gliding low-pass at 44.1 kHz with a 10 ms (441-sample) glide, already
    settled on 1 kHz by its first update. */
class GlidingLowPass : public ::testing::Test
{
protected:
    // The first update after initialise() applies at once, as the first fixture test shows. The
    // glide-length run then leaves the filter's memory filled with signal before each test starts.
    void SetUp() override
    {
        filter.setSampleRateAndGlide (44100.0f, 10.0f);
        filter.initialise();
        filter.setParameters (BiquadFilter::lowPass, 1000.0f, 0.707f, 0.0f);
        filter.update();
        filter.startGlide();
        run (glideLength);
    }

    void run (int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The noise repeats every 4096 samples; the right channel is the negated left, so both
            // channels carry signal.
            double left = noise[(size_t) (position % noise.size())], right = -left;
            ++position;
            filter.processStereo (left, right);
        }
    }

    /** Moves the corner and returns the coefficients it will glide to. */
    BiquadCoefficients retune (float frequency)
    {
        // Only the corner moves. update() sets a new target, but the running coefficients stay put
        // until the next startGlide().
        filter.setFrequency (frequency);
        filter.update();
        return filter.getCoefficients();
    }

    // 10 ms at 44.1 kHz is 441 samples.
    static constexpr int glideLength = 441;
    BiquadFilterRT filter;
    std::vector<double> noise = whiteNoise (4096);
    // Carried across run() calls, so the noise continues rather than restarting each time.
    size_t position = 0;
};

TEST_F (GlidingLowPass, FirstUpdateAfterInitialiseTakesEffectAtOnce)
{
    BiquadFilterRT fresh;
    fresh.setSampleRateAndGlide (44100.0f, 10.0f);
    fresh.setParameters (BiquadFilter::lowPass, 3000.0f, 1.0f, 0.0f);
    fresh.update();
    // A fresh filter applies its first update at once too, even without initialise().
    expectCoefficientsEqual (fresh.getCurrentCoefficients(), fresh.getCoefficients());

    // initialise() returns to pass-through and re-arms the immediate first update.
    filter.initialise();
    expectCoefficientsEqual (filter.getCurrentCoefficients(), BiquadCoefficients {});
    const auto target = retune (5000.0f);
    expectCoefficientsEqual (filter.getCurrentCoefficients(), target);
}

TEST_F (GlidingLowPass, GlideArrivesExactlyAfterGlideLength)
{
    const auto from = filter.getCurrentCoefficients();
    const auto to = retune (5000.0f);

    // New targets wait for the block start.
    run (100);
    expectCoefficientsEqual (filter.getCurrentCoefficients(), from);
    EXPECT_TRUE (filter.isPending());

    filter.startGlide();
    EXPECT_FALSE (filter.isPending());

    // After n samples each coefficient should be from + n/441 · (to - from); at n = 100 that is
    // about 22.7 % of the way, and it never equals the target early.
    for (int n = 1; n < glideLength; ++n)
    {
        run (1);
        const double fraction = (double) n / glideLength;
        const auto& now = filter.getCurrentCoefficients();
        ASSERT_FALSE (coefficientsEqual (now, to)) << n;
        ASSERT_NEAR (now.b0, from.b0 + fraction * (to.b0 - from.b0), 1e-12) << n;
        ASSERT_NEAR (now.a1, from.a1 + fraction * (to.a1 - from.a1), 1e-12) << n;
    }

    // The 441st sample lands exactly on the target, with no rounding residue from the
    // interpolation.
    run (1);
    expectCoefficientsEqual (filter.getCurrentCoefficients(), to);

    // Nothing pending: another block start changes nothing.
    filter.startGlide();
    run (1000);
    expectCoefficientsEqual (filter.getCurrentCoefficients(), to);
}

TEST_F (GlidingLowPass, SecondUpdateFreezesTheGlideAndTheNextStartsFromThere)
{
    retune (5000.0f);
    filter.startGlide();
    // 200 of the 441 glide samples have run, so the coefficients are partway between the 1 kHz and
    // 5 kHz targets.
    run (200);
    const auto frozen = filter.getCurrentCoefficients();

    // An update in mid-glide halts it; the coefficients stay frozen until the next startGlide().
    const auto to = retune (300.0f);
    run (50);
    expectCoefficientsEqual (filter.getCurrentCoefficients(), frozen);

    filter.startGlide();
    run (1);
    // The new glide starts from the frozen point, not from the earlier origin, and takes a full
    // glideLength: the first step covers 1/441 of the gap.
    EXPECT_NEAR (filter.getCurrentCoefficients().b0, frozen.b0 + (to.b0 - frozen.b0) / glideLength, 1e-15);
    EXPECT_NEAR (filter.getCurrentCoefficients().a2, frozen.a2 + (to.a2 - frozen.a2) / glideLength, 1e-15);

    // 1 + 439 = 440 samples are one short of arrival.
    run (glideLength - 2);
    EXPECT_FALSE (coefficientsEqual (filter.getCurrentCoefficients(), to));
    run (1);
    expectCoefficientsEqual (filter.getCurrentCoefficients(), to);
}

TEST_F (GlidingLowPass, ResetClearsSignalButKeepsCoefficientsAndGlide)
{
    const auto to = retune (5000.0f);
    filter.startGlide();
    run (200);
    const auto before = filter.getCurrentCoefficients();

    // reset() clears only the signal memory; the coefficients and the glide position survive.
    filter.reset();
    expectCoefficientsEqual (filter.getCurrentCoefficients(), before);

    // The filter memories are empty: silence in gives silence out at once.
    for (int i = 0; i < 10; ++i)
    {
        double left = 0.0, right = 0.0;
        filter.processStereo (left, right);
        EXPECT_EQ (left, 0.0);
        EXPECT_EQ (right, 0.0);
    }

    // The glide carries on and still arrives on schedule.
    run (glideLength - 200 - 10 - 1);
    EXPECT_FALSE (coefficientsEqual (filter.getCurrentCoefficients(), to));
    run (1);
    expectCoefficientsEqual (filter.getCurrentCoefficients(), to);
}

TEST (BiquadFilterRT, GlideLengthFollowsSampleRate)
{
    struct Case
    {
        float sampleRate, glideMs;
        int expectedLength;
    };
    // 10 ms gives 441, 480 and 960 samples at the three rates, and 50 ms at 44.1 kHz gives 2205. A
    // zero glide still takes one sample.
    const Case cases[] = {
        { 44100.0f, 10.0f, 441 },
        { 48000.0f, 10.0f, 480 },
        { 96000.0f, 10.0f, 960 },
        { 44100.0f, 50.0f, 2205 },
        { 44100.0f, 0.0f, 1 }, // a glide always ends
    };

    for (const auto& c : cases)
    {
        BiquadFilterRT filter;
        filter.setSampleRateAndGlide (c.sampleRate, c.glideMs);
        EXPECT_EQ (filter.getSampleRate(), c.sampleRate);
        EXPECT_EQ (filter.getGlideLength(), c.expectedLength);

        filter.setParameters (BiquadFilter::lowPass, 1000.0f, 0.707f, 0.0f);
        filter.update();
        // The first update applied at once; this second one sets a new target that must be glided
        // to.
        filter.setFrequency (4000.0f);
        filter.update();
        filter.startGlide();

        // Count the samples until the filter runs on its new coefficients.
        int samples = 0;
        // The 100000 cap stops the loop if the target is never reached; the count should match the
        // reported glide length exactly.
        while (! coefficientsEqual (filter.getCurrentCoefficients(), filter.getCoefficients()) && samples < 100000)
        {
            double x = 0.0;
            filter.processMono (x);
            ++samples;
        }
        EXPECT_EQ (samples, c.expectedLength) << c.sampleRate << " Hz, " << c.glideMs << " ms";
    }
}
} // namespace
