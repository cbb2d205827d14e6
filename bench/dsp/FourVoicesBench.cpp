// Cost of the whole harmony engine per stereo input sample.

#include "PVPitchShifterFixLenFourVoices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockLength = 4096;

/** The whole harmony engine in stereo: four voices (an octave down, a fourth
    down, a fifth up, an octave up) and the detune voice on all inputs; the
    first argument turns formant preservation on, the second Scale mode
    (C major, the input's pitch tracked; the sine's 382 Hz is clear). */
void fourVoicesStereo (benchmark::State& state)
{
    PVPitchShifterFixLenFourVoices voices;
    voices.setSampleRate (48000.0f);
    const float ratios[] = { 0.5f, 0.749154f, 1.4983071f, 2.0f };
    for (int v = 0; v < 4; ++v)
    {
        voices.setVoiceRatio (v, ratios[v]);
        voices.setVoiceLevel (v, 0.5f);
    }
    voices.setDetuneInputs (true, true, true);
    voices.setDetuneCents (12);
    voices.setDetuneLevel (0.5f);
    voices.update();
    voices.reset();
    voices.setFormants (state.range (0) != 0, 0.0f);
    voices.setHarmony (state.range (1) != 0 ? harmony::Mode::scale : harmony::Mode::fixed, 0, 0, { -12, -5, 7, 12 });
    std::vector<double> input (blockLength);
    for (int i = 0; i < blockLength; ++i)
        input[(size_t) i] = 0.5 * std::sin (0.05 * i);
    for (auto _ : state)
    {
        for (double x : input)
        {
            double left = x, right = -x;
            voices.processVoicesStereo (left, right, x, -x, false, 1.0f, 0.5f, 1.2f, 0.8f, 1.0f, 1.3f, 0.7f, 1.1f);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    }
    state.SetItemsProcessed (state.iterations() * blockLength);
    state.counters["per_sample"] = benchmark::Counter ((double) blockLength,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK (fourVoicesStereo)
    ->Name ("Shifter/FourVoicesStereo")
    ->ArgNames ({ "formants", "scale" })
    ->Args ({ 0, 0 })
    ->Args ({ 1, 0 })
    ->Args ({ 0, 1 });
