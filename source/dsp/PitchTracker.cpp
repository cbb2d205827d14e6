/*
 * Estimates the pitch of a sliding buffer from a normalised difference function d'(T). The caller
 * fills the buffer's last hop samples and then calls finishHop, which analyses the buffer and
 * shifts it one hop to the left. analyse gets the lag correlations from one forward transform of
 * each signal and one inverse transform. It then picks the first clear dip, or failing that the
 * deepest acceptable one, refines it with a parabola, and reports a pitch only once two hops in a
 * row agree on it.
 */
#include "PitchTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float clearDip = 0.15f;
constexpr float acceptableDip = 0.35f;
/** Mean square of the window below which it counts as silence (about -70 dBFS). */
constexpr double silentMeanSquare = 1.0e-7;
} // namespace

PitchTracker::PitchTracker()
{
    setSampleRate (48000.0f);
    reset();
}

void PitchTracker::setSampleRate (float newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48 kHz the shortest period is 48 samples (1000 Hz) and the longest is 960 (50 Hz). The
    // longest is capped so that lag plus window stays inside the buffer and period + 1 still
    // indexes normalised.
    shortestPeriod = std::max (2, (int) std::lround (sampleRate / 1000.0f));
    longestPeriod = std::clamp ((int) std::lround (sampleRate / 50.0f), shortestPeriod + 2, bufferSize - window - 1);
    longestPeriod = std::min (longestPeriod, (int) normalised.size() - 2);
}

void PitchTracker::reset()
{
    buffer.fill (0.0f);
    // The caller writes the next hop into the tail; the zeros before it read as silence.
    writePosition = bufferSize - hop;
    voiced = false;
    frequency = 0.0f;
    confidence = 0.0f;
    candidate = 0.0f;
}

void PitchTracker::finishHop()
{
    analyse();
    ++hops;
    // Runs after analyse, which needs the full buffer; it drops the oldest hop.
    std::memmove (buffer.data(), buffer.data() + hop, sizeof (float) * (size_t) (bufferSize - hop));
    writePosition = bufferSize - hop;
}

void PitchTracker::analyse()
{
    // The last window samples alone, against the whole buffer: their
    // correlation at lag T is the cross term of the difference d(T).
    const int windowStart = bufferSize - window;
    // With zeros before the window, correlation[lag] sums buffer[n] * buffer[n - lag] over the
    // window only. Since lag never exceeds windowStart, no circular wrap enters.
    std::fill (recent.begin(), recent.begin() + windowStart, 0.0f);
    std::copy (buffer.begin() + windowStart, buffer.end(), recent.begin() + windowStart);

    energyPrefix[0] = 0.0;
    for (int i = 0; i < bufferSize; ++i)
        energyPrefix[(size_t) i + 1] = energyPrefix[(size_t) i] + (double) buffer[(size_t) i] * buffer[(size_t) i];
    const double windowEnergy = energyPrefix[bufferSize] - energyPrefix[windowStart];
    // The negated comparison also rejects NaN.
    if (! (windowEnergy > silentMeanSquare * window) || ! std::isfinite (windowEnergy))
    {
        voiced = false;
        candidate = 0.0f;
        return;
    }

    // recent (*) buffer reversed: spectrum R conj(B), in the RealFFT layout.
    transform.forward (recentSpectrum.data(), recent.data());
    transform.forward (bufferSpectrum.data(), buffer.data());
    constexpr int half = bufferSize / 2;
    // DC and Nyquist are purely real, so they are plain products.
    recentSpectrum[0] *= bufferSpectrum[0];
    recentSpectrum[half] *= bufferSpectrum[half];
    for (int k = 1; k < half; ++k)
    {
        // Stored as Re and -Im.
        const float ar = recentSpectrum[(size_t) k], ai = -recentSpectrum[(size_t) (half + k)];
        const float br = bufferSpectrum[(size_t) k], bi = -bufferSpectrum[(size_t) (half + k)];
        // This is (ar + i ai)(br - i bi), whose inverse transform is the correlation.
        recentSpectrum[(size_t) k] = ar * br + ai * bi;
        recentSpectrum[(size_t) (half + k)] = -(ai * br - ar * bi);
    }
    transform.inverse (recentSpectrum.data(), correlation.data());
    // The inverse transform is unscaled.
    const double scale = 1.0 / bufferSize;

    // d'(T) for T = 1 .. longestPeriod.
    double runningSum = 0.0;
    normalised[0] = 1.0f;
    for (int lag = 1; lag <= longestPeriod; ++lag)
    {
        const double delayedEnergy = energyPrefix[(size_t) (bufferSize - lag)] - energyPrefix[(size_t) (windowStart - lag)];
        // d(T) = window energy + delayed energy - 2 * correlation; it is clamped at zero against
        // rounding.
        const double difference = std::max (0.0, windowEnergy + delayedEnergy - 2.0 * scale * correlation[(size_t) lag]);
        runningSum += difference;
        // d(T) * T / sum of d(1..T); this is 1 where that sum is zero.
        normalised[(size_t) lag] = runningSum > 0.0 ? (float) (difference * lag / runningSum) : 1.0f;
    }

    int period = 0;
    for (int lag = shortestPeriod; lag < longestPeriod; ++lag)
        if (normalised[(size_t) lag] < clearDip)
        {
            // Walks to the bottom of the dip rather than stopping at its first sample below the
            // threshold.
            while (lag + 1 < longestPeriod && normalised[(size_t) lag + 1] < normalised[(size_t) lag])
                ++lag;
            period = lag;
            break;
        }
    if (period == 0)
    {
        const auto deepest = std::min_element (normalised.begin() + shortestPeriod, normalised.begin() + longestPeriod);
        if (*deepest < acceptableDip)
            period = (int) (deepest - normalised.begin());
    }
    // The parabola needs a neighbour on each side.
    if (period <= shortestPeriod || period >= longestPeriod)
    {
        voiced = false;
        candidate = 0.0f;
        return;
    }

    const float before = normalised[(size_t) period - 1], at = normalised[(size_t) period], after = normalised[(size_t) period + 1];
    const float curvature = before - 2.0f * at + after;
    // Parabolic vertex: for before 0.2, at 0.1 and after 0.3 the curvature is 0.3 and the offset
    // is -0.167, so period 100 gives 48000 / 99.83 ≈ 480.8 Hz.
    const float offset = curvature > 0.0f ? 0.5f * (before - after) / curvature : 0.0f;
    const float found = sampleRate / ((float) period + std::clamp (offset, -0.5f, 0.5f));

    // A pitch counts once two hops in a row agree on it within a quarter
    // tone: the edges of notes and of silence can fake one for a moment.
    const bool agrees = candidate > 0.0f && std::abs (found / candidate - 1.0f) < 0.03f;
    candidate = found;
    voiced = agrees;
    if (agrees)
    {
        frequency = found;
        // A deeper dip gives higher confidence.
        confidence = 1.0f - at;
    }
}
