// Cost of the pitch shifters per input sample, and of the per-bin phase step
// that dominates it (the vectorised step beside the C library version).

#include "PVPitchShifter2.h"
#include "PVPitchShifterFixLen.h"
#include "PhaseAdvance.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Each timed iteration feeds this many samples, and the per-sample figures divide by it.
constexpr int blockLength = 4096;

// The fixed seed gives every run and every benchmark the same input: a sine of 0.05 rad per sample
// (about 382 Hz at 48 kHz) with ±0.1 of uniform noise on top.
std::vector<double> testSignal()
{
    std::mt19937 generator (2);
    std::uniform_real_distribution<double> uniform (-0.1, 0.1);
    std::vector<double> x (blockLength);
    for (int i = 0; i < blockLength; ++i)
        x[(size_t) i] = 0.5 * std::sin (0.05 * i) + uniform (generator);
    return x;
}

/** Reports time per input sample: "per_sample" is in seconds (shown with an n prefix for ns). */
void reportPerSample (benchmark::State& state)
{
    // Items processed become samples per second. The counter is multiplied by the iterations and
    // divided by the elapsed time, and kInvert turns that rate into seconds per sample. For
    // example, 4096 samples in 0.4 ms per iteration shows as about 98 ns.
    state.SetItemsProcessed (state.iterations() * blockLength);
    state.counters["per_sample"] = benchmark::Counter ((double) blockLength,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** One channel of a harmony voice; the argument is the ratio in hundredths. */
void voiceChannel (benchmark::State& state)
{
    PVPitchShifterFixLen shifter;
    // The argument is in hundredths, so 50 gives a ratio of 0.5 and 400 gives 4.0.
    shifter.setRatio ((float) state.range (0) / 100.0f);
    shifter.update();
    // Settings are applied and the state is cleared before the timed loop, so setup cost does not
    // land in the measurement.
    shifter.reset();
    const auto input = testSignal();
    for (auto _ : state)
    {
        for (double x : input)
        {
            shifter.processMono (x);
            // Keeps the compiler from dropping the call's effect on the sample, since nothing else
            // reads it.
            benchmark::DoNotOptimize (x);
        }
    }
    reportPerSample (state);
}

void detuneChannel (benchmark::State& state)
{
    PVPitchShifter2 shifter (512, 4.0f, false);
    shifter.setSampleRate (48000.0f);
    // Sets a ratio 25 cents up: 2^(25/1200) ≈ 1.01455.
    shifter.setRatio (std::pow (2.0f, 25.0f / 1200.0f));
    shifter.reset();
    const auto input = testSignal();
    for (auto _ : state)
    {
        for (double x : input)
        {
            shifter.processMono (x);
            benchmark::DoNotOptimize (x);
        }
    }
    reportPerSample (state);
}

/** One frame's phase step; the argument is the frame length. */
template <bool fast>
void phaseStep (benchmark::State& state)
{
    // The phase arrays hold bins 0 .. half, hence half + 1 entries each.
    const int n = (int) state.range (0), half = n / 2;
    std::mt19937 generator (3);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> spectrum ((size_t) n), lastPhase ((size_t) half + 1), phaseSum ((size_t) half + 1),
        lastMagnitude ((size_t) half + 1);
    for (auto& x : spectrum)
        x = uniform (generator);
    // This works out to (n/4)·2π/n, which is π/2 for all three lengths because each is a multiple
    // of 4. For n = 512: 128 · 6.2831855 / 512 ≈ 1.5708.
    const float step = (float) (n / 4 * 6.2831855 / n);
    phasevocoder::PhaseStepScratch scratch;
    // The scratch is allocated once, outside the loop, so only the step itself is timed.
    scratch.allocate (half);
    for (auto _ : state)
    {
        // The form is chosen at compile time, so each instantiation holds only one of the two
        // calls.
        if constexpr (fast)
            phasevocoder::advanceBinPhases (spectrum.data(), lastPhase.data(), phaseSum.data(), lastMagnitude.data(), half, step,
                                            1.4983071f, scratch);
        else
            phasevocoder::advanceBinPhasesLibrary (spectrum.data(), lastPhase.data(), phaseSum.data(), lastMagnitude.data(), half,
                                                   step, 1.4983071f);
        // Forces the writes to the phase and magnitude arrays to count as observed, so the work is
        // not elided.
        benchmark::ClobberMemory();
    }
    // Counts half − 1 bins per frame, for example 511 for a 1024-sample frame.
    state.SetItemsProcessed (state.iterations() * (half - 1));
    state.counters["per_bin"] = benchmark::Counter ((double) (half - 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (voiceChannel)->Name ("Shifter/Voice/OctaveDown")->Arg (50);
BENCHMARK (voiceChannel)->Name ("Shifter/Voice/Unison")->Arg (100);
BENCHMARK (voiceChannel)->Name ("Shifter/Voice/OctaveUp")->Arg (200);
BENCHMARK (voiceChannel)->Name ("Shifter/Voice/TwoOctavesUp")->Arg (400);
BENCHMARK (detuneChannel)->Name ("Shifter/Detune");
// Both forms run at the same three lengths, so their rows compare like for like.
BENCHMARK (phaseStep<true>)->Name ("PhaseStep/Fast")->Arg (512)->Arg (1024)->Arg (2048);
BENCHMARK (phaseStep<false>)->Name ("PhaseStep/LibraryFunctions")->Arg (512)->Arg (1024)->Arg (2048);
