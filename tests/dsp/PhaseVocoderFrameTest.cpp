// The frame algorithm against a plain transcription of it: window, transform,
// phase step (and the rebuild of close pairs of partials on rotated frames),
// DC dropped outside onsets, inverse, window with 1/N and gain,
// 4-point Lagrange interpolation at i * ratio for floor (N / ratio) samples,
// overlap-add into an accumulator that moves by one hop per frame. The phase
// step here is the one-bin-at-a-time reference, which the engine's vector step
// matches bit for bit, so the phases agree exactly. The engine computes the
// same thing with combined windows, a sliding accumulator, vector
// interpolation and, for octave steps up, a short inverse on the folded
// spectrum; the outputs may differ by float rounding only.

#include "Float4.h"
#include "PhaseAdvance.h"
#include "PhaseVocoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
/** The frame algorithm written out directly, one channel. */
class ReferenceFrames
{
public:
    ReferenceFrames (const FramePlan& p, int capacity)
        : plan (p), accumulator ((size_t) capacity, 0.0f), lastPhase ((size_t) p.halfFrame + 1, 0.0f),
          phaseSum ((size_t) p.halfFrame + 1, 0.0f), lastMagnitude ((size_t) p.halfFrame + 1, 0.0f), fifoCapacity (capacity)
    {
        pairs.allocate (p.halfFrame);
    }

    /** in: frameSize input samples; returns the hop of output samples. */
    std::vector<float> process (const float* in, float ratio)
    {
        const int n = plan.frameSize, half = plan.halfFrame, hop = plan.hop;
        const float* w = plan.window;
        std::vector<float> x ((size_t) n), spectrum ((size_t) n), y ((size_t) n + 1);
        for (int i = 0; i < n; ++i)
        {
            const int j = plan.rotateFrame ? (i + half) % n : i;
            x[(size_t) i] = w[j] * in[j];
        }
        plan.transform->forward (spectrum.data(), x.data());
        const float lastEnergy = lastMagnitude[0];
        if (plan.rotateFrame)
            pairs.find (spectrum.data(), half, phasevocoder::firstAliasingBin (half, ratio), lastMagnitude.data(), lastPhase.data(),
                        phaseSum.data());
        phasevocoder::advanceBinPhasesReference (spectrum.data(), lastPhase.data(), phaseSum.data(), lastMagnitude.data(), half,
                                                 plan.binPhaseStep, ratio);
        if (plan.rotateFrame)
            pairs.rebuild (spectrum.data(), half, plan.binPhaseStep, ratio, lastPhase.data(), phaseSum.data(), lastMagnitude.data());
        // DC cannot be shifted: a shifting frame drops it, except at an onset
        // (the frame's energy, which the step keeps, rose by more than 3 dB).
        if (ratio != 1.0f && ! (lastEnergy < 0.5f * lastMagnitude[0]))
            spectrum[0] = 0.0f;
        if (ratio > 1.0f) // bins that would pass Nyquist once the frame is read faster
            for (int k = (int) std::ceil ((double) half / ratio); k <= half; ++k)
            {
                spectrum[(size_t) k] = 0.0f;
                if (k < half)
                    spectrum[(size_t) (half + k)] = 0.0f;
            }
        plan.transform->inverse (spectrum.data(), x.data());
        for (int i = 0; i < n; ++i)
        {
            const int j = plan.rotateFrame ? (i + half) % n : i;
            y[(size_t) i] = x[(size_t) j] * plan.inverseScale * w[i] * plan.outputGain;
        }
        y[(size_t) n] = 0.0f;

        // The frame read at ratio times its speed: output i is the cubic
        // through the four samples round i * ratio, zeros outside the frame.
        auto sample = [&y, n] (int k) { return k < 0 || k >= n ? 0.0 : (double) y[(size_t) k]; };
        const int length = std::clamp (plan.resampledLength (ratio), 1, fifoCapacity - hop);
        for (int i = 0; i < length; ++i)
        {
            const float position = (float) i * ratio;
            const int j = (int) position;
            const double t = (double) position - j;
            accumulator[(size_t) i] += (float) (-t * (t - 1) * (t - 2) / 6 * sample (j - 1) + (t + 1) * (t - 1) * (t - 2) / 2 * sample (j)
                                                - (t + 1) * t * (t - 2) / 2 * sample (j + 1) + (t + 1) * t * (t - 1) / 6 * sample (j + 2));
        }

        std::vector<float> out (accumulator.begin(), accumulator.begin() + hop);
        accumulator.erase (accumulator.begin(), accumulator.begin() + hop);
        accumulator.resize ((size_t) fifoCapacity, 0.0f);
        return out;
    }

private:
    FramePlan plan;
    phasevocoder::PeakPairs pairs; // the same rebuild as the engine's: tested on its own
    std::vector<float> accumulator, lastPhase, phaseSum, lastMagnitude;
    int fifoCapacity;
};

/** Runs both for a number of frames with the ratio each frame gets; returns the
    largest output difference relative to the largest output. */
double compareFramesOnce (const FramePlan& plan, int fifoCapacity, const std::vector<float>& ratios, unsigned seed)
{
    PhaseVocoderFrame frame;
    frame.allocate (plan.frameSize);
    frame.clear();
    frame.prepare (plan);
    PhaseVocoderChannel channel;
    channel.allocate (fifoCapacity, plan.frameSize, plan.halfFrame + 1);
    channel.clear();
    ReferenceFrames reference (plan, fifoCapacity);

    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> input ((size_t) plan.frameSize);
    double worst = 0.0, peak = 0.0;
    for (const float ratio : ratios)
    {
        // Half a sine, half noise, so that strong and weak bins both occur.
        for (auto& s : input)
            s = 0.5f * uniform (generator);
        for (int i = 0; i < plan.frameSize; ++i)
            input[(size_t) i] += 0.4f * std::sin (0.07f * (float) i);
        std::copy (input.begin(), input.end(), channel.inputFifo.get());

        frame.process (plan, channel, ratio);
        const auto expected = reference.process (input.data(), ratio);
        for (int i = 0; i < plan.hop; ++i)
        {
            peak = std::max (peak, (double) std::abs (expected[(size_t) i]));
            worst = std::max (worst, (double) std::abs (channel.outputFifo[(size_t) i] - expected[(size_t) i]));
        }
    }
    return worst / std::max (peak, 1e-30);
}

/** The same on the SSE2 loops and, where the processor has them, the AVX2 ones; the larger difference. */
double compareFrames (const FramePlan& plan, int fifoCapacity, const std::vector<float>& ratios, unsigned seed)
{
    simd::allowAvx2 (false);
    double worst = compareFramesOnce (plan, fifoCapacity, ratios, seed);
    simd::allowAvx2 (true);
    if (simd::hasAvx2())
        worst = std::max (worst, compareFramesOnce (plan, fifoCapacity, ratios, seed));
    return worst;
}

struct FrameCase
{
    const char* name;
    int frameSize;
    float ratio;
    bool rotate;
    bool offerShortTransforms;
};
} // namespace

class PhaseVocoderFrameTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P (PhaseVocoderFrameTest, MatchesTheFrameAlgorithmWrittenOut)
{
    const auto c = GetParam();
    HannWindow window (c.frameSize);
    rfft::RealFFT transform (c.frameSize), half (c.frameSize / 2), quarter (c.frameSize / 4);
    const float overlap = c.rotate ? 4.0f * c.ratio : 4.0f;
    auto plan = FramePlan::make (window, transform, overlap, c.rotate, c.ratio, 1.0f / (float) c.frameSize);
    if (c.offerShortTransforms)
    {
        plan.offerShortTransform (half, c.ratio);
        plan.offerShortTransform (quarter, c.ratio);
    }

    // Long enough for the accumulator window to slide back to the front several times.
    const int capacity = 5 * c.frameSize;
    EXPECT_LT (compareFrames (plan, capacity, std::vector<float> (300, c.ratio), 11), 2e-5) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Plans, PhaseVocoderFrameTest,
                          ::testing::Values (FrameCase { "TwoOctavesDown", 1024, 0.25f, false, false },
                                             FrameCase { "OctaveDown", 1024, 0.5f, false, false },
                                             FrameCase { "FourthDown", 1024, 0.749154f, false, false },
                                             FrameCase { "Unison", 512, 1.0f, false, false },
                                             FrameCase { "NearUnison", 512, 1.0005f, false, false },
                                             FrameCase { "FifthUp", 2048, 1.4983071f, true, true },
                                             FrameCase { "OctaveUpInterpolated", 2048, 2.0f, true, false },
                                             FrameCase { "OctaveUpFolded", 2048, 2.0f, true, true },
                                             FrameCase { "TwoOctavesUpFolded", 2048, 4.0f, true, true },
                                             FrameCase { "OctaveUpFoldedUnrotated", 1024, 2.0f, false, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (PhaseVocoderFrame, OffersAShortTransformOnlyWhereTheFrameResamplesToItsLength)
{
    HannWindow window (2048);
    rfft::RealFFT transform (2048), t1024 (1024), t512 (512);
    auto plan = FramePlan::make (window, transform, 8.0f, true, 2.0f, 1.0f / 2048.0f);
    plan.offerShortTransform (t512, 2.0f);
    EXPECT_EQ (plan.shortTransform, nullptr);
    plan.offerShortTransform (t1024, 2.0f);
    EXPECT_EQ (plan.shortTransform, &t1024);

    auto fifth = FramePlan::make (window, transform, 6.0f, true, 1.5f, 1.0f / 2048.0f);
    fifth.offerShortTransform (t1024, 1.5f);
    EXPECT_EQ (fifth.shortTransform, nullptr);
}

TEST (PhaseVocoderFrame, RatioChangesBetweenFramesDrainTheAccumulatorAlike)
{
    // The detune shifter's ratio may change every frame, and the frame length
    // with it: growing, shrinking by more than a hop, and back.
    HannWindow window (512);
    rfft::RealFFT transform (512);
    const auto plan = FramePlan::make (window, transform, 4.0f, false, 1.0f, 1.0f / 512.0f);
    std::vector<float> ratios;
    for (int i = 0; i < 400; ++i)
        ratios.push_back (i % 37 == 5 ? 2.0f : (i % 11 < 5 ? 1.0f : 0.97f + 0.01f * (float) (i % 7)));
    EXPECT_LT (compareFrames (plan, 5 * 512, ratios, 3), 2e-5);
}
