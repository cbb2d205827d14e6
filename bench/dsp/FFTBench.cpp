// Forward + inverse pairs of our two FFT forms beside FFTW3f (r2c / c2r,
// FFTW_MEASURE plans) at the lengths the shifters use. One iteration is one
// pair, so the reported time is the time of a pair. Our forms run on AVX2
// where the processor has it; the SSE2 rows force the four-lane passes.

#include "Float4.h"
#include "RealFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

namespace
{
std::vector<float> noise (int length)
{
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> x ((size_t) length);
    for (auto& sample : x)
        sample = uniform (generator);
    return x;
}

template <typename Transform>
void runPairs (benchmark::State& state, Transform& fft, int n)
{
    auto x = noise (n);
    std::vector<float> spectrum ((size_t) n), y ((size_t) n);
    for (auto _ : state)
    {
        fft.forward (spectrum.data(), x.data());
        fft.inverse (spectrum.data(), y.data());
        benchmark::DoNotOptimize (y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
}

template <int Size>
void fixedSizePair (benchmark::State& state)
{
    rfft::FixedSizeFFT<Size> fft;
    runPairs (state, fft, Size);
}

template <int Size>
void fixedSizePairSse2 (benchmark::State& state)
{
    simd::allowAvx2 (false);
    rfft::FixedSizeFFT<Size> fft;
    runPairs (state, fft, Size);
    simd::allowAvx2 (true);
}

void realFftPair (benchmark::State& state)
{
    const int n = (int) state.range (0);
    rfft::RealFFT fft (n);
    runPairs (state, fft, n);
}

void fftwPair (benchmark::State& state)
{
    const int n = (int) state.range (0);
    float* x = fftwf_alloc_real ((size_t) n);
    float* y = fftwf_alloc_real ((size_t) n);
    fftwf_complex* bins = fftwf_alloc_complex ((size_t) (n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d (n, x, bins, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d (n, bins, y, FFTW_MEASURE);
    const auto input = noise (n);
    std::copy (input.begin(), input.end(), x);

    for (auto _ : state)
    {
        fftwf_execute (forward);
        fftwf_execute (inverse); // c2r overwrites its input, as a caller that reuses the bins would allow
        benchmark::DoNotOptimize (y);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());

    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (bins);
    fftwf_free (y);
    fftwf_free (x);
}
} // namespace

BENCHMARK (fixedSizePair<512>)->Name ("FFTPair/Fixed/512");
BENCHMARK (fixedSizePairSse2<512>)->Name ("FFTPair/FixedSSE2/512");
BENCHMARK (realFftPair)->Name ("FFTPair/RunTime")->Arg (512);
BENCHMARK (fftwPair)->Name ("FFTPair/FFTW3f")->Arg (512);
BENCHMARK (fixedSizePair<1024>)->Name ("FFTPair/Fixed/1024");
BENCHMARK (fixedSizePairSse2<1024>)->Name ("FFTPair/FixedSSE2/1024");
BENCHMARK (realFftPair)->Name ("FFTPair/RunTime")->Arg (1024);
BENCHMARK (fftwPair)->Name ("FFTPair/FFTW3f")->Arg (1024);
BENCHMARK (fixedSizePair<2048>)->Name ("FFTPair/Fixed/2048");
BENCHMARK (fixedSizePairSse2<2048>)->Name ("FFTPair/FixedSSE2/2048");
BENCHMARK (realFftPair)->Name ("FFTPair/RunTime")->Arg (2048);
BENCHMARK (fftwPair)->Name ("FFTPair/FFTW3f")->Arg (2048);
