/*
 * Tests the real-input transforms, both the compile-time-length FixedSizeFFT and the run-time
 * RealFFT, through their shared RealTransform interface. A double-precision direct DFT gives the
 * expected packed layout: the real parts of bins 0..N/2, then the negated imaginary parts of bins
 * 1..N/2-1. The parameterised suite builds each form at 512, 1024 and 2048 and checks known
 * spectra, agreement with the direct sum, and that inverse(forward(x)) is N times x, so the
 * inverse is unnormalised. Standalone tests cover every power of two up to 16384, the short closed
 * forms, the SSE2 and AVX2 passes, and rounding down of other lengths.
 */
#include "Float4.h"
#include "RealFFT.h"

#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

std::vector<float> noise (int length, unsigned seed) { return testsignals::noise (length, seed, 1.0f); }

/** The layout computed directly in double precision: re of bins 0..N/2, then -im of bins 1..N/2-1. */
std::vector<double> referenceSpectrum (const std::vector<float>& x)
{
    const int n = (int) x.size(), half = n / 2;
    std::vector<double> f ((size_t) n, 0.0);
    for (int k = 0; k <= half; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j)
        {
            // Reducing k*j modulo n before scaling keeps the angle within one turn, so cos and sin
            // keep full precision even when k*j is large.
            const double angle = -twoPi * (double) ((long long) k * j % n) / n;
            re += x[(size_t) j] * std::cos (angle);
            im += x[(size_t) j] * std::sin (angle);
        }
        // Bins 0 and N/2 of a real input have no imaginary part, so only bins 1..half-1 store -im.
        // For N = 8, indices 5..7 hold -im of bins 1..3, and index 4 holds the real part of bin 4.
        f[(size_t) k] = re;
        if (k > 0 && k < half)
            f[(size_t) (half + k)] = -im;
    }
    return f;
}

/** Float rounding bound for a transform of unit-range samples. */
double tolerance (int length)
{
    // Grows with sqrt(N) for the spectrum's size and with log2(N)+1 for the number of stages. For
    // N = 1024 it is 2e-6 * 32 * 11 + 1e-6, about 7.05e-4.
    return 2e-6 * std::sqrt ((double) length) * (std::log2 ((double) length) + 1.0) + 1e-6;
}

// ---------------------------------------------------------------------------
// Both forms at every length the shifters use.

struct TransformCase
{
    // Prefix of the generated test name, e.g. "Fixed" gives Fixed512.
    const char* form;
    int length;
    // A factory rather than an instance, so each test starts from a freshly built transform.
    std::function<std::unique_ptr<rfft::RealTransform>()> make;
};

std::vector<TransformCase> transformCases()
{
    return {
        { "Fixed", 512, [] { return std::make_unique<rfft::FixedSizeFFT<512>>(); } },
        { "Fixed", 1024, [] { return std::make_unique<rfft::FixedSizeFFT<1024>>(); } },
        { "Fixed", 2048, [] { return std::make_unique<rfft::FixedSizeFFT<2048>>(); } },
        { "RunTime", 512, [] { return std::make_unique<rfft::RealFFT> (512); } },
        { "RunTime", 1024, [] { return std::make_unique<rfft::RealFFT> (1024); } },
        { "RunTime", 2048, [] { return std::make_unique<rfft::RealFFT> (2048); } },
    };
}

class TransformTest : public ::testing::TestWithParam<TransformCase>
{
protected:
    void SetUp() override
    {
        fft = GetParam().make();
        n = GetParam().length;
        half = n / 2;
        // Zeroed here because InverseOfSingleBinIsACosineOfAmplitudeTwo writes only two entries
        // and relies on every other bin being 0.
        spectrum.assign ((size_t) n, 0.0f);
    }

    std::unique_ptr<rfft::RealTransform> fft;
    int n = 0, half = 0;
    std::vector<float> spectrum;
};

TEST_P (TransformTest, ReportsItsLength)
{
    EXPECT_EQ (fft->getLength(), n);
}

TEST_P (TransformTest, ConstantGoesToDcOnly)
{
    const float c = 0.75f;
    const std::vector<float> x ((size_t) n, c);
    fft->forward (spectrum.data(), x.data());

    // The DC bin sums N equal samples. For N = 512 that is 512 * 0.75 = 384.
    EXPECT_NEAR (spectrum[0], n * c, 1e-6 * n);
    for (int i = 1; i < n; ++i)
        ASSERT_NEAR (spectrum[(size_t) i], 0.0f, 1e-4) << "index " << i;
}

TEST_P (TransformTest, AlternatingGoesToNyquistOnly)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (i % 2 == 0) ? 1.0f : -1.0f;
    fft->forward (spectrum.data(), x.data());

    // The ±1 pattern equals the bin-N/2 twiddle (-1)^j, so all N samples add up in that bin.
    EXPECT_NEAR (spectrum[(size_t) half], (float) n, 1e-6 * n);
    for (int i = 0; i < n; ++i)
        if (i != half)
            ASSERT_NEAR (spectrum[(size_t) i], 0.0f, 1e-4) << "index " << i;
}

TEST_P (TransformTest, ImpulseAtOneStoresPlusSineInTheUpperHalf)
{
    std::vector<float> x ((size_t) n, 0.0f);
    x[1] = 1.0f;
    fft->forward (spectrum.data(), x.data());

    // An impulse at sample 1 gives X[k] = e^(-2πik/N), so re = cos and im = -sin, and the stored
    // -im is +sin. Bin 0 is 1, and bin N/2 is cos π = -1.
    EXPECT_NEAR (spectrum[0], 1.0f, 1e-6);
    EXPECT_NEAR (spectrum[(size_t) half], -1.0f, 1e-6);
    for (int k = 1; k < half; ++k)
    {
        ASSERT_NEAR (spectrum[(size_t) k], std::cos (twoPi * k / n), 1e-6) << "bin " << k;
        ASSERT_NEAR (spectrum[(size_t) (half + k)], std::sin (twoPi * k / n), 1e-6) << "bin " << k;
    }
}

TEST_P (TransformTest, MatchesDirectSumAndLeavesInputAlone)
{
    const auto x = noise (n, 7);
    const auto original = x;
    fft->forward (spectrum.data(), x.data());

    // forward must not use its input buffer as scratch.
    EXPECT_EQ (x, original);
    const auto expected = referenceSpectrum (x);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (spectrum[(size_t) i], expected[(size_t) i], tolerance (n)) << "index " << i;
}

TEST_P (TransformTest, InverseOfForwardIsNTimesInput)
{
    const auto x = noise (n, 11);
    fft->forward (spectrum.data(), x.data());
    const auto spectrumBefore = spectrum;

    std::vector<float> y ((size_t) n, 0.0f);
    fft->inverse (spectrum.data(), y.data());

    // inverse must read the spectrum without overwriting it.
    EXPECT_EQ (spectrum, spectrumBefore);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (y[(size_t) i], n * x[(size_t) i], tolerance (n) * std::sqrt ((double) n)) << "sample " << i;
}

TEST_P (TransformTest, InverseOfSingleBinIsACosineOfAmplitudeTwo)
{
    // Bin k with Re = 1 and the implied conjugate bin N - k give 2 cos(2 pi k n / N);
    // a stored -Im of 1 gives 2 sin(2 pi k n / N).
    const int k = 5;
    // With k = 5, Re = 1 and its implied conjugate give 2cos. The stored 0.5 gives 2 * 0.5 * sin =
    // sin, which matches the expected sum.
    spectrum[(size_t) k] = 1.0f;
    spectrum[(size_t) (half + k)] = 0.5f;
    std::vector<float> y ((size_t) n, 0.0f);
    fft->inverse (spectrum.data(), y.data());

    for (int i = 0; i < n; ++i)
    {
        const double angle = twoPi * k * i / n;
        ASSERT_NEAR (y[(size_t) i], 2.0 * std::cos (angle) + std::sin (angle), 1e-5) << "sample " << i;
    }
}

// Names each instance by form and length, e.g. RunTime2048, so failures show which transform
// broke.
INSTANTIATE_TEST_SUITE_P (ShifterLengths, TransformTest, ::testing::ValuesIn (transformCases()),
                          [] (const auto& info) { return std::string (info.param.form) + std::to_string (info.param.length); });

// ---------------------------------------------------------------------------

TEST (FixedSizeFFT, AgreesWithRunTimeForm)
{
    // The inverse tolerance is looser than the spectrum's because the unnormalised outputs are N
    // times the input.
    auto check = [] (rfft::RealTransform& fixed, int n) {
        rfft::RealFFT runTime (n);
        const auto x = noise (n, 3);
        std::vector<float> a ((size_t) n), b ((size_t) n), ya ((size_t) n), yb ((size_t) n);
        fixed.forward (a.data(), x.data());
        runTime.forward (b.data(), x.data());
        fixed.inverse (a.data(), ya.data());
        runTime.inverse (b.data(), yb.data());
        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (a[(size_t) i], b[(size_t) i], 1e-5) << n << " index " << i;
            ASSERT_NEAR (ya[(size_t) i], yb[(size_t) i], 1e-3) << n << " sample " << i;
        }
    };
    rfft::FixedSizeFFT<512> f512;
    rfft::FixedSizeFFT<1024> f1024;
    rfft::FixedSizeFFT<2048> f2048;
    check (f512, 512);
    check (f1024, 1024);
    check (f2048, 2048);
}

TEST (RealFFT, EveryPowerOfTwoMatchesDirectSumAndRoundTrips)
{
    // Runs 15 lengths, from the one-point transform up to 16384.
    for (int n = 1; n <= 16384; n *= 2)
    {
        rfft::RealFFT fft (n);
        ASSERT_EQ (fft.getLength(), n);
        const auto x = noise (n, (unsigned) n);
        std::vector<float> spectrum ((size_t) n), y ((size_t) n);
        fft.forward (spectrum.data(), x.data());

        // The direct sum costs O(N²), so the longest lengths check only the round trip.
        if (n <= 4096)
        {
            const auto expected = referenceSpectrum (x);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (spectrum[(size_t) i], expected[(size_t) i], tolerance (n)) << "length " << n << " index " << i;
        }

        fft.inverse (spectrum.data(), y.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (y[(size_t) i], n * x[(size_t) i], tolerance (n) * std::sqrt ((double) n)) << "length " << n << " sample " << i;
    }
}

TEST (RealFFT, ShortLengthsUseTheirClosedForms)
{
    // Worked example for N = 4: (1+3)+(2+5) = 11, 1-3 = -2, 4-7 = -3, and 2-5 = -3. The last
    // equals -im of bin 1, because X1 = -2+3i.
    const std::vector<float> x { 1.0f, 2.0f, 3.0f, 5.0f };
    std::vector<float> f (4);
    rfft::RealFFT four (4);
    four.forward (f.data(), x.data());
    // (x0 + x2) + (x1 + x3), x0 - x2, (x0 + x2) - (x1 + x3), x1 - x3
    EXPECT_FLOAT_EQ (f[0], 11.0f);
    EXPECT_FLOAT_EQ (f[1], -2.0f);
    EXPECT_FLOAT_EQ (f[2], -3.0f);
    EXPECT_FLOAT_EQ (f[3], -3.0f);

    rfft::RealFFT two (2);
    // N = 2 reads only x0 and x1: the sum 3 and the Nyquist difference -1.
    two.forward (f.data(), x.data());
    EXPECT_FLOAT_EQ (f[0], 3.0f);
    EXPECT_FLOAT_EQ (f[1], -1.0f);

    rfft::RealFFT one (1);
    one.forward (f.data(), x.data());
    // A one-point transform is the identity.
    EXPECT_FLOAT_EQ (f[0], 1.0f);
}

TEST (RealFFT, EachInstructionSetMatchesDirectSumAndRoundTrips)
{
    // The transforms run on the widest vectors the processor has; here the
    // SSE2 passes run as well, and the AVX2 ones where the processor has
    // them, at every length from the shortest vector one to beyond the
    // shifters' (both forms where they exist), and the two agree closely.
    for (int n = 32; n <= 4096; n *= 2)
    {
        const auto x = noise (n, (unsigned) n + 1);
        const auto expected = referenceSpectrum (x);
        std::vector<std::vector<float>> spectra;
        for (const bool avx2 : { false, true })
        {
            // The AVX2 pass is skipped where the processor lacks it, so spectra may hold only the
            // SSE2 results.
            if (avx2 && ! simd::hasAvx2())
                continue;
            // The transforms are built and run after this switch, so each set of results comes
            // from one instruction set.
            simd::allowAvx2 (avx2);
            std::vector<std::unique_ptr<rfft::RealTransform>> forms;
            forms.push_back (std::make_unique<rfft::RealFFT> (n));
            if (n == 512)
                forms.push_back (std::make_unique<rfft::FixedSizeFFT<512>>());
            if (n == 1024)
                forms.push_back (std::make_unique<rfft::FixedSizeFFT<1024>>());
            if (n == 2048)
                forms.push_back (std::make_unique<rfft::FixedSizeFFT<2048>>());

            for (auto& fft : forms)
            {
                std::vector<float> spectrum ((size_t) n), y ((size_t) n);
                fft->forward (spectrum.data(), x.data());
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR (spectrum[(size_t) i], expected[(size_t) i], tolerance (n)) << "avx2 " << avx2 << " length " << n << " index " << i;
                fft->inverse (spectrum.data(), y.data());
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR (y[(size_t) i], n * x[(size_t) i], tolerance (n) * std::sqrt ((double) n)) << "avx2 " << avx2 << " length " << n << " sample " << i;
                spectra.push_back (spectrum);
            }
        }
        // Restores the AVX2 permission so later tests do not stay on the SSE2 path.
        simd::allowAvx2 (true);
        // Every result is compared with the first, the SSE2 RealFFT, with a tolerance growing as
        // sqrt(N).
        for (const auto& spectrum : spectra)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (spectrum[(size_t) i], spectra.front()[(size_t) i], 1e-5 * std::sqrt ((double) n)) << "length " << n << " index " << i;
    }
}

TEST (RealFFT, LengthThatIsNoPowerOfTwoRoundsDown)
{
    // A length of 1000 falls to the power of two below it, 512, and a length of 0 becomes 1.
    EXPECT_EQ (rfft::RealFFT (1000).getLength(), 512);
    EXPECT_EQ (rfft::RealFFT (0).getLength(), 1);
}
} // namespace
