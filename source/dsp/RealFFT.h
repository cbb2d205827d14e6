#pragma once

#include <vector>

/** Real-input, single-precision FFT.

    Spectrum layout (N floats, X[k] = sum of x[n] e^(-2 pi i k n / N)):
      [0]            Re X[0]
      [k]            Re X[k], 1 <= k < N/2
      [N/2]          Re X[N/2]
      [N/2 + k]      -Im X[k], 1 <= k < N/2
    The imaginary parts of bins 0 and N/2 are zero and not stored. The
    inverse is not divided by N: inverse (forward (x)) == N * x.

    Both forms build every table in the constructor; forward() and inverse()
    allocate nothing and may run on the audio thread. The spectrum and sample
    arrays passed to one call must be distinct. */
namespace rfft
{
/** What a phase vocoder needs from a transform, whichever form it is. */
class RealTransform
{
public:
    virtual ~RealTransform() = default;

    /** Reads getLength() samples and writes the spectrum in the layout above. */
    virtual void forward (float* spectrum, const float* samples) = 0;
    /** Reads a spectrum in the layout above and writes getLength() samples (scaled by N). */
    virtual void inverse (const float* spectrum, float* samples) = 0;
    virtual int getLength() const = 0;
};

namespace detail
{
    /** Tables and scratch of one transform length.

        N >= 32 runs as a complex FFT of N/2 points on the even/odd sample
        pairs (radix-4 Stockham passes, the last one radix-2 when log2(N/2) is
        odd), four butterflies at a time, followed by the split into the real
        spectrum; eight at a time on AVX2 with FMA where the processor has it
        (N >= 64). Shorter lengths use a direct sum. */
    struct Plan
    {
        explicit Plan (int length);

        int length = 1;
        int half = 0;
        int numPasses = 0;
        bool lastPassIsRadix2 = false;

        std::vector<float> firstPassTwiddles;  // w^p, w^2p, w^3p as six runs of N/8 floats
        std::vector<float> middlePassTwiddles; // per pass and butterfly column, six values repeated 4 times
        std::vector<float> splitCos, splitSin; // cos and sin of 2 pi k / N, k < N/2
        std::vector<float> directCos, directSin; // for the direct sum of short lengths
        std::vector<float> scratch;
    };
} // namespace detail

/** Any power-of-two length chosen at run time. */
class RealFFT final : public RealTransform
{
public:
    /** length must be a power of two (a larger value is rounded down to one). */
    explicit RealFFT (int length);

    void forward (float* spectrum, const float* samples) override;
    void inverse (const float* spectrum, float* samples) override;
    int getLength() const override { return plan.length; }

private:
    detail::Plan plan;
};

/** The same transform with its length fixed at compile time, so that every
    loop bound is a constant. Built for 512, 1024 and 2048 points. */
template <int Size>
class FixedSizeFFT final : public RealTransform
{
    static_assert (Size >= 32 && (Size & (Size - 1)) == 0, "FixedSizeFFT needs a power of two of at least 32");

public:
    static constexpr int size = Size;

    FixedSizeFFT() : plan (Size) {}

    void forward (float* spectrum, const float* samples) override;
    void inverse (const float* spectrum, float* samples) override;
    int getLength() const override { return Size; }

private:
    detail::Plan plan;
};

extern template class FixedSizeFFT<512>;
extern template class FixedSizeFFT<1024>;
extern template class FixedSizeFFT<2048>;

} // namespace rfft
