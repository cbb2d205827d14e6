// The spectral code runs on the audio thread: after set-up, transforms and
// shifters must not allocate.

#include "AllocationCounter.h"
#include "PVPitchShifterFixLenFourVoices.h"
#include "RealFFT.h"

#include <gtest/gtest.h>

#include <vector>

using testsupport::AllocationCounter;

TEST (AudioThreadAllocation, CounterSeesAllocations)
{
    const AllocationCounter counter;
    std::vector<float> buffer (64);
    buffer[3] = 1.0f;
    // The volatile read keeps the vector, and so its allocation, from being optimised away.
    volatile float keep = buffer[3];
    (void) keep;
    // Shows the counter registers allocations made after its construction, so the zero counts
    // below mean something.
    EXPECT_GE (counter.count(), 1);
}

TEST (AudioThreadAllocation, TransformsAllocateNothing)
{
    rfft::FixedSizeFFT<512> f512;
    rfft::FixedSizeFFT<2048> f2048;
    rfft::RealFFT runTime (1024);
    // The buffers are allocated before the counter starts and sized for the longest transform, so
    // only the transform calls are counted.
    std::vector<float> x (2048, 0.25f), spectrum (2048), y (2048);

    const AllocationCounter counter;
    f512.forward (spectrum.data(), x.data());
    f512.inverse (spectrum.data(), y.data());
    f2048.forward (spectrum.data(), x.data());
    f2048.inverse (spectrum.data(), y.data());
    runTime.forward (spectrum.data(), x.data());
    runTime.inverse (spectrum.data(), y.data());
    EXPECT_EQ (counter.count(), 0);
}

TEST (AudioThreadAllocation, ShiftersAllocateNothingWhileProcessingOrReplanning)
{
    // Construction and set-up come before the counter and may allocate.
    PVPitchShifterFixLenFourVoices voices;
    voices.setSampleRate (48000.0f);
    for (int v = 0; v < 4; ++v)
    {
        voices.setVoiceLevel (v, 0.5f);
        voices.setVoiceRatio (v, 0.5f);
    }
    voices.setDetuneInputs (true, true, true);
    voices.setDetuneLevel (0.5f);
    voices.update();
    voices.reset();

    const AllocationCounter counter;
    // Every regime, mono and stereo, with and without formant preservation,
    // and the re-planning the effect does at block starts.
    for (const float ratio : { 0.5f, 1.0f, 2.0f, 4.0f })
    {
        // Formant preservation is on for every ratio but 1, with the shift sign depending on the
        // ratio.
        voices.setFormants (ratio != 1.0f, ratio > 1.0f ? -5.0f : 3.0f);
        for (int v = 0; v < 4; ++v)
            voices.setVoiceRatio (v, ratio);
        voices.setDetuneCents (ratio > 1.0f ? 30 : -30);
        // Re-planning runs inside the counted region because the effect does it at block starts on
        // the audio thread.
        voices.updateVoices();
        voices.updateDetune();
        voices.reset();
        for (int i = 0; i < 5000; ++i)
        {
            double left = 0.1 * (i % 50), right = -left;
            voices.processVoicesStereo (left, right, 0.3, -0.3, false, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
            double mono = 0.2;
            voices.processVoicesMono (mono, 0.1);
        }
        voices.copyLeftToRight();
    }
    EXPECT_EQ (counter.count(), 0);
}
