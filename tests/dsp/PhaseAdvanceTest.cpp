#include "Float4.h"
#include "PhaseAdvance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

using phasevocoder::advanceBinPhases;
using phasevocoder::advanceBinPhasesReference;

namespace
{
struct BinState
{
    std::vector<float> spectrum, lastPhase, phaseSum;
};

/** A spectrum with magnitudes over six decades and phases in every quadrant,
    plus the awkward bins: zero, on the axes, signed zeros, exactly pi. */
BinState randomState (int half, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> phase (-3.1415927f, 3.1415927f), decades (-4.0f, 2.0f);
    BinState s;
    s.spectrum.resize ((size_t) (2 * half));
    s.lastPhase.resize ((size_t) (half + 1));
    s.phaseSum.resize ((size_t) (half + 1));
    for (int k = 0; k <= half; ++k)
    {
        const float m = std::pow (10.0f, decades (generator)), p = phase (generator);
        s.spectrum[(size_t) k] = m * std::cos (p);
        if (k > 0 && k < half)
            s.spectrum[(size_t) (half + k)] = m * std::sin (p);
        s.lastPhase[(size_t) k] = phase (generator);
        s.phaseSum[(size_t) k] = phase (generator);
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
} // namespace

struct AdvanceCase
{
    int frameSize;
    int hop;
    float ratio;
};

class PhaseAdvanceTest : public ::testing::TestWithParam<AdvanceCase>
{
};

namespace
{
/** Runs the fast step and the library one on the same random frame and
    compares every bin within float tolerance. */
::testing::AssertionResult fastStepMatchesLibrary (const AdvanceCase& c, unsigned seed)
{
    const int half = c.frameSize / 2;
    const float binPhaseStep = (float) (c.hop * 6.2831855 / c.frameSize);
    auto fast = randomState (half, seed);
    auto reference = fast;
    advanceBinPhases (fast.spectrum.data(), fast.lastPhase.data(), fast.phaseSum.data(), half, binPhaseStep, c.ratio);
    advanceBinPhasesReference (reference.spectrum.data(), reference.lastPhase.data(), reference.phaseSum.data(), half, binPhaseStep, c.ratio);

    for (int k = 1; k < half; ++k)
    {
        // The synthesis phase passes through sums as large as k * step * ratio,
        // whose rounding (a few ulps of that size) both versions share.
        const double largest = (k * (double) binPhaseStep + 7.0) * std::max (1.0f, c.ratio) + 7.0;
        const double phaseTolerance = 2e-6 + 8.0 * FLT_EPSILON * largest;
        const double re = reference.spectrum[(size_t) k], negIm = reference.spectrum[(size_t) (half + k)];
        const double valueTolerance = std::hypot (re, negIm) * (phaseTolerance + 1e-6) + 1e-30;
        const auto fail = [&] (const char* what) { return ::testing::AssertionFailure() << what << ", seed " << seed << " bin " << k; };

        if (angleDifference (fast.lastPhase[(size_t) k], reference.lastPhase[(size_t) k]) > 1e-6)
            return fail ("analysed phase");
        if (angleDifference (fast.phaseSum[(size_t) k], reference.phaseSum[(size_t) k]) > phaseTolerance)
            return fail ("synthesis phase");
        if (std::abs (fast.phaseSum[(size_t) k]) > 3.1415930f)
            return fail ("synthesis phase not wrapped");
        if (std::abs (fast.spectrum[(size_t) k] - re) > valueTolerance)
            return fail ("real part");
        if (std::abs (fast.spectrum[(size_t) (half + k)] - negIm) > valueTolerance)
            return fail ("imaginary part");
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_P (PhaseAdvanceTest, FastStepStaysWithinFloatToleranceOfTheLibraryFunctions)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
        ASSERT_TRUE (fastStepMatchesLibrary (GetParam(), seed));
}

TEST_P (PhaseAdvanceTest, DcAndNyquistKeepTheirAnalysedValues)
{
    const auto c = GetParam();
    const int half = c.frameSize / 2;
    auto state = randomState (half, 99);
    const float dc = state.spectrum[0], nyquist = state.spectrum[(size_t) half];
    advanceBinPhases (state.spectrum.data(), state.lastPhase.data(), state.phaseSum.data(), half, 0.7f, c.ratio);
    EXPECT_EQ (state.spectrum[0], dc);
    EXPECT_EQ (state.spectrum[(size_t) half], nyquist);
}

TEST_P (PhaseAdvanceTest, EachInstructionSetStaysWithinFloatToleranceOfTheLibraryFunctions)
{
    // The step above runs on the widest vectors the processor has; here the
    // SSE2 path runs as well, and the AVX2 one where the processor has it.
    for (const bool avx2 : { false, true })
    {
        if (avx2 && ! simd::hasAvx2())
            continue;
        simd::allowAvx2 (avx2);
        for (unsigned seed = 21; seed <= 30; ++seed)
            EXPECT_TRUE (fastStepMatchesLibrary (GetParam(), seed)) << "avx2 " << avx2;
    }
    simd::allowAvx2 (true);
}

INSTANTIATE_TEST_SUITE_P (Regimes, PhaseAdvanceTest,
                          ::testing::Values (AdvanceCase { 512, 128, 1.0f },
                                             AdvanceCase { 1024, 256, 0.25f },
                                             AdvanceCase { 1024, 256, 0.749154f },
                                             AdvanceCase { 2048, 256, 2.0f },
                                             AdvanceCase { 2048, 128, 4.0f },
                                             AdvanceCase { 2048, 511, 1.001f },
                                             AdvanceCase { 16, 4, 1.5f }));

TEST (PhaseAdvance, UnisonReproducesTheAnalysedPhaseOfASteadySinusoid)
{
    // Bin 5 of a sinusoid advancing 5 * step per hop: after any number of hops
    // at ratio 1 the synthesis phase is the analysed phase.
    const int half = 256;
    const float step = (float) (128 * 6.2831855 / 512);
    std::vector<float> spectrum (512), lastPhase (257), phaseSum (257);
    for (int frame = 0; frame < 50; ++frame)
    {
        const double phase = std::remainder (0.3 + frame * 5 * (double) step, 6.283185307179586);
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
        spectrum[5] = (float) std::cos (phase);
        spectrum[half + 5] = (float) -std::sin (phase);
        advanceBinPhases (spectrum.data(), lastPhase.data(), phaseSum.data(), half, step, 1.0f);
        ASSERT_NEAR (angleDifference (phaseSum[5], phase), 0.0, 1e-4) << frame; // rounding of 50 sums, no drift
        ASSERT_NEAR (spectrum[5], std::cos (phase), 1e-4) << frame;
    }
}

TEST (PhaseAdvance, WrapGivesThePrincipalValue)
{
    for (float x : { 0.0f, 1.0f, -1.0f, 3.0f, 3.2f, -3.2f, 7.0f, -7.0f, 100.0f, -100.0f, 1607.5f, -2000.25f })
    {
        const float wrapped = phasevocoder::wrapPhase (x);
        EXPECT_LE (std::abs (wrapped), 3.1415927f) << x;
        EXPECT_NEAR (angleDifference (wrapped, x), 0.0, 1e-4) << x;
    }
}
