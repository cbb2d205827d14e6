#include "Float4.h"
#include "PhaseAdvance.h"
#include "RealFFT.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using phasevocoder::wrapPhase;

namespace
{
struct BinState
{
    std::vector<float> spectrum, lastPhase, phaseSum, lastMagnitude;

    explicit BinState (int half)
        : spectrum ((size_t) (2 * half), 0.0f), lastPhase ((size_t) (half + 1), 0.0f), phaseSum ((size_t) (half + 1), 0.0f),
          lastMagnitude ((size_t) (half + 1), 0.0f)
    {
    }

    /** The phases carried on must be the same bits on every path; the bins'
        rectangular values may round differently (fused multiply-adds in the
        sine and cosine on AVX2), within a few units in the last place of
        the bin's magnitude. */
    bool matches (const BinState& other) const
    {
        auto same = [] (const std::vector<float>& a, const std::vector<float>& b) {
            return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
        };
        if (! same (lastPhase, other.lastPhase) || ! same (phaseSum, other.phaseSum) || ! same (lastMagnitude, other.lastMagnitude)
            || spectrum.size() != other.spectrum.size())
            return false;
        const size_t half = spectrum.size() / 2;
        if (spectrum[0] != other.spectrum[0] || spectrum[half] != other.spectrum[half])
            return false;
        for (size_t k = 1; k < half; ++k)
        {
            const double tolerance = 1e-6 * std::hypot ((double) other.spectrum[k], (double) other.spectrum[half + k]);
            if (std::abs ((double) spectrum[k] - other.spectrum[k]) > tolerance
                || std::abs ((double) spectrum[half + k] - other.spectrum[half + k]) > tolerance)
                return false;
        }
        return true;
    }
};

/** A spectrum with magnitudes over six decades and phases in every quadrant,
    plus the awkward bins: zero, on the axes, signed zeros, exactly pi. */
BinState randomState (int half, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> phase (-3.1415927f, 3.1415927f), decades (-4.0f, 2.0f);
    BinState s (half);
    for (int k = 0; k <= half; ++k)
    {
        const float m = std::pow (10.0f, decades (generator)), p = phase (generator);
        s.spectrum[(size_t) k] = m * std::cos (p);
        if (k > 0 && k < half)
            s.spectrum[(size_t) (half + k)] = m * std::sin (p);
        s.lastPhase[(size_t) k] = phase (generator);
        s.phaseSum[(size_t) k] = phase (generator);
        // Half the bins rose from far below (a note begins), half were as loud before.
        s.lastMagnitude[(size_t) k] = m * (k % 2 == 0 ? 1e-3f : 1.0f);
    }
    const float awkward[][2] = { { 0.0f, 0.0f }, { -0.0f, 0.0f }, { 0.0f, -0.0f }, { -0.0f, -0.0f },
                                 { -1.0f, 0.0f }, { -1.0f, -0.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f },
                                 { 1.0f, 1.0f }, { -2.0f, 2.0f }, { 1e-30f, -1e-30f }, { 3.0f, 0.0f } };
    for (int i = 0; i < 12 && i + 1 < half; ++i)
    {
        s.spectrum[(size_t) (i + 1)] = awkward[i][0];
        s.spectrum[(size_t) (half + i + 1)] = awkward[i][1];
    }
    s.lastPhase[3] = 3.1415927f;
    s.phaseSum[4] = -3.1415927f;
    return s;
}

/** Difference of two angles, folded into [0, pi]. */
double angleDifference (double a, double b)
{
    return std::abs (std::remainder (a - b, 6.283185307179586));
}

enum class Path
{
    reference,
    sse2,
    avx2
};

const char* name (Path path) { return path == Path::reference ? "reference" : (path == Path::sse2 ? "SSE2" : "AVX2"); }

/** The paths this processor runs, reference first. */
std::vector<Path> paths()
{
    std::vector<Path> all { Path::reference, Path::sse2 };
    if (simd::hasAvx2())
        all.push_back (Path::avx2);
    return all;
}

void step (Path path, BinState& s, int half, float binPhaseStep, float ratio)
{
    if (path == Path::reference)
        return phasevocoder::advanceBinPhasesReference (s.spectrum.data(), s.lastPhase.data(), s.phaseSum.data(),
                                                        s.lastMagnitude.data(), half, binPhaseStep, ratio);
    phasevocoder::PhaseStepScratch scratch;
    scratch.allocate (half);
    simd::allowAvx2 (path == Path::avx2);
    phasevocoder::advanceBinPhases (s.spectrum.data(), s.lastPhase.data(), s.phaseSum.data(), s.lastMagnitude.data(), half,
                                    binPhaseStep, ratio, scratch);
    simd::allowAvx2 (true);
}

/** The classic synthesis phase of bin k, written as the rule reads. */
float classicPhase (float phase, float lastPhase, float phaseSum, int k, float binPhaseStep, float ratio)
{
    const float expected = (float) k * binPhaseStep;
    const float deviation = wrapPhase (phase - lastPhase - expected);
    return wrapPhase ((deviation + expected) * ratio + phaseSum);
}
} // namespace

struct AdvanceCase
{
    int frameSize;
    int hop;
    float ratio;
};

class PhaseAdvanceTest : public ::testing::TestWithParam<AdvanceCase>
{
protected:
    int half() const { return GetParam().frameSize / 2; }
    float binPhaseStep() const { return (float) (GetParam().hop * 6.2831855 / GetParam().frameSize); }
};

TEST_P (PhaseAdvanceTest, EveryInstructionSetCarriesTheReferencePhaseBits)
{
    // Consecutive random frames, so that each path also carries its own phases on.
    const auto c = GetParam();
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        std::vector<BinState> states (paths().size(), BinState (half()));
        for (int frame = 0; frame < 6; ++frame)
        {
            const auto input = randomState (half(), seed * 100 + (unsigned) frame);
            for (size_t i = 0; i < states.size(); ++i)
            {
                states[i].spectrum = input.spectrum;
                if (frame == 0)
                    states[i] = input;
                step (paths()[i], states[i], half(), binPhaseStep(), c.ratio);
            }
            for (size_t i = 1; i < states.size(); ++i)
                ASSERT_TRUE (states[i].matches (states[0])) << name (paths()[i]) << ", seed " << seed << " frame " << frame;
        }
    }
}

TEST_P (PhaseAdvanceTest, SilentFramesAdvanceEveryBinByTheClassicStepExactly)
{
    // After silence every analysed phase is 0, so the deviation is wrap (-k *
    // step), which for many bins lies on an odd multiple of pi: there the
    // wrap must round as written, or the bin's phase sum is off by 2 pi.
    // Bins that an upward ratio would fold past Nyquist are silenced and keep
    // their sum.
    const auto c = GetParam();
    const int audible = phasevocoder::firstAliasingBin (half(), c.ratio);
    for (const Path path : paths())
    {
        BinState s (half());
        std::vector<float> expected ((size_t) half() + 1, 0.0f);
        for (int frame = 0; frame < 5; ++frame)
        {
            std::fill (s.spectrum.begin(), s.spectrum.end(), 0.0f);
            step (path, s, half(), binPhaseStep(), c.ratio);
            for (int k = 1; k < half(); ++k)
            {
                if (k < audible)
                    expected[(size_t) k] = classicPhase (0.0f, 0.0f, expected[(size_t) k], k, binPhaseStep(), c.ratio);
                ASSERT_EQ (s.phaseSum[(size_t) k], expected[(size_t) k]) << name (path) << ", frame " << frame << " bin " << k;
                ASSERT_EQ (s.lastPhase[(size_t) k], 0.0f);
                ASSERT_EQ (s.spectrum[(size_t) k], 0.0f);
            }
        }
    }
}

TEST_P (PhaseAdvanceTest, ALongSteadySinusoidCarriesTheReferencePhaseBitsOnEveryInstructionSet)
{
    // Frames of a windowed sinusoid a hop apart, for long enough that every
    // bin's phase sum goes round many times.
    const auto c = GetParam();
    const int n = c.frameSize;
    rfft::RealFFT transform (n);
    std::vector<float> frame ((size_t) n), spectrum ((size_t) n);
    std::vector<BinState> states (paths().size(), BinState (half()));
    const double cyclesPerSample = 0.0123456;
    for (int f = 0; f < 1500; ++f)
    {
        for (int i = 0; i < n; ++i)
        {
            const double window = 0.5 * (1.0 - std::cos (6.283185307179586 * i / (n - 1)));
            frame[(size_t) i] = (float) (window * 0.5 * std::sin (6.283185307179586 * cyclesPerSample * ((double) f * c.hop + i)));
        }
        transform.forward (spectrum.data(), frame.data());
        for (size_t p = 0; p < states.size(); ++p)
        {
            states[p].spectrum = spectrum;
            step (paths()[p], states[p], half(), binPhaseStep(), c.ratio);
        }
        for (size_t p = 1; p < states.size(); ++p)
            ASSERT_TRUE (states[p].matches (states[0])) << name (paths()[p]) << ", frame " << f;
    }
    for (int k = 1; k < half(); ++k)
        ASSERT_LE (std::abs (states[0].phaseSum[(size_t) k]), 3.1415927f) << k;
}

TEST_P (PhaseAdvanceTest, PolynomialsStayWithinFloatToleranceOfTheLibraryFunctions)
{
    // The magnitudes are computed alike, so both find the same peaks; the
    // phases differ by the polynomials' few ulps.
    const auto c = GetParam();
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        auto polynomial = randomState (half(), seed);
        auto library = polynomial;
        phasevocoder::advanceBinPhasesReference (polynomial.spectrum.data(), polynomial.lastPhase.data(),
                                                 polynomial.phaseSum.data(), polynomial.lastMagnitude.data(), half(),
                                                 binPhaseStep(), c.ratio);
        phasevocoder::advanceBinPhasesLibrary (library.spectrum.data(), library.lastPhase.data(), library.phaseSum.data(),
                                               library.lastMagnitude.data(), half(), binPhaseStep(), c.ratio);
        for (int k = 1; k < half(); ++k)
        {
            // Sums as large as k * step * ratio round alike in both, a few ulps of that size.
            const double largest = (k * (double) binPhaseStep() + 7.0) * std::max (1.0f, c.ratio) + 7.0;
            const double phaseTolerance = 2e-6 + 8.0 * FLT_EPSILON * largest;
            const double re = library.spectrum[(size_t) k], negIm = library.spectrum[(size_t) (half() + k)];
            const double valueTolerance = std::hypot (re, negIm) * (phaseTolerance + 1e-6) + 1e-30;
            ASSERT_LE (angleDifference (polynomial.lastPhase[(size_t) k], library.lastPhase[(size_t) k]), 1e-6) << seed << " bin " << k;
            ASSERT_LE (angleDifference (polynomial.phaseSum[(size_t) k], library.phaseSum[(size_t) k]), phaseTolerance) << seed << " bin " << k;
            ASSERT_NEAR (polynomial.spectrum[(size_t) k], re, valueTolerance) << seed << " bin " << k;
            ASSERT_NEAR (polynomial.spectrum[(size_t) (half() + k)], negIm, valueTolerance) << seed << " bin " << k;
        }
    }
}

TEST_P (PhaseAdvanceTest, DcAndNyquistKeepTheirAnalysedValues)
{
    for (const Path path : paths())
    {
        auto state = randomState (half(), 99);
        const float dc = state.spectrum[0], nyquist = state.spectrum[(size_t) half()];
        step (path, state, half(), 0.7f, GetParam().ratio);
        EXPECT_EQ (state.spectrum[0], dc) << name (path);
        EXPECT_EQ (state.spectrum[(size_t) half()], nyquist) << name (path);
    }
}

INSTANTIATE_TEST_SUITE_P (Regimes, PhaseAdvanceTest,
                          ::testing::Values (AdvanceCase { 512, 128, 1.0f },
                                             AdvanceCase { 1024, 256, 0.25f },
                                             AdvanceCase { 1024, 256, 0.749154f },
                                             AdvanceCase { 2048, 341, 1.4983071f },
                                             AdvanceCase { 2048, 256, 2.0f },
                                             AdvanceCase { 2048, 128, 4.0f },
                                             AdvanceCase { 2048, 511, 1.001f },
                                             AdvanceCase { 16, 4, 1.5f },
                                             AdvanceCase { 26, 6, 1.5f },
                                             // Phases beyond the fast wrap's range: lane by lane.
                                             AdvanceCase { 2048, 1024, 3.0f }));

//==============================================================================

TEST (PhaseAdvance, UnisonReproducesTheAnalysedPhaseOfASteadySinusoid)
{
    // Bin 5 of a sinusoid advancing 5 * step per hop: after any number of hops
    // at ratio 1 the synthesis phase is the analysed phase.
    const int half = 256;
    const float step = (float) (128 * 6.2831855 / 512);
    phasevocoder::PhaseStepScratch scratch;
    scratch.allocate (half);
    std::vector<float> spectrum (512), lastPhase (257), phaseSum (257), lastMagnitude (257);
    for (int frame = 0; frame < 50; ++frame)
    {
        const double phase = std::remainder (0.3 + frame * 5 * (double) step, 6.283185307179586);
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
        spectrum[5] = (float) std::cos (phase);
        spectrum[half + 5] = (float) -std::sin (phase);
        phasevocoder::advanceBinPhases (spectrum.data(), lastPhase.data(), phaseSum.data(), lastMagnitude.data(), half, step, 1.0f,
                                        scratch);
        ASSERT_NEAR (angleDifference (phaseSum[5], phase), 0.0, 1e-4) << frame; // rounding of 50 sums, no drift
        ASSERT_NEAR (spectrum[5], std::cos (phase), 1e-4) << frame;
    }
}

TEST (PhaseAdvance, WrapGivesThePrincipalValueRoundingAsWritten)
{
    for (float x : { 0.0f, 1.0f, -1.0f, 3.0f, 3.2f, -3.2f, 7.0f, -7.0f, 100.0f, -100.0f, 1607.5f, -2000.25f })
    {
        const float wrapped = wrapPhase (x);
        EXPECT_LE (std::abs (wrapped), 3.1415927f) << x;
        EXPECT_NEAR (angleDifference (wrapped, x), 0.0, 1e-4) << x;
    }
    // At an odd multiple of pi the end of the range depends on how x + pi rounds.
    EXPECT_EQ (wrapPhase (-3.1415927f), 3.1415927f);
    EXPECT_EQ (wrapPhase (3.1415927f), -3.1415927f);
    EXPECT_EQ (wrapPhase (-3.0f * 3.1415927f), 3.1415927f);
}
