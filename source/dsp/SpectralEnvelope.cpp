#include "SpectralEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/** A frame whose strongest bin has less power than this (a sine of about
    -100 dBFS) carries nothing to take an envelope from. */
constexpr float silentPower = 1.0e-4f;
/** Bins more than 80 dB below the frame's peak are held there, so that the
    gaps between partials do not drag the envelope down without limit. */
constexpr float powerFloor = 1.0e-8f;
/** A normalised autocorrelation above this marks a clear period. */
constexpr float clearPeriodScore = 0.5f;
/** Of several peaks, the shortest period that scores this close to the best wins. */
constexpr float nearlyAsClear = 0.9f;
} // namespace

SpectralEnvelope::SpectralEnvelope()
{
    // The Hann window's autocorrelation, relative to lag zero.
    const float* w = window.data();
    double zeroLag = 0.0;
    for (int i = 0; i < frameSize; ++i)
        zeroLag += (double) w[i] * w[i];
    for (int n = 0; n <= half; ++n)
    {
        double sum = 0.0;
        for (int i = 0; i + n < frameSize; ++i)
            sum += (double) w[i] * w[i + n];
        windowCorrelation[(size_t) n] = (float) (sum / zeroLag);
    }

    setSampleRate (48000.0f);
    reset();
}

void SpectralEnvelope::setSampleRate (float sampleRate)
{
    shortestPeriod = std::max (8, (int) std::lround (sampleRate / 1000.0f));
    longestPeriod = std::clamp ((int) std::lround (sampleRate / 60.0f), shortestPeriod + 1, half - 1);
    unvoicedLifter = shortestPeriod;
}

void SpectralEnvelope::reset()
{
    fifo.fill (0.0f);
    table.fill (0.0f);
    writePosition = frameSize - hop;
    lifterLength = 0;
}

void SpectralEnvelope::finishHop()
{
    if (enabled)
        analyse();
    std::memmove (fifo.data(), fifo.data() + hop, sizeof (float) * (size_t) (frameSize - hop));
    writePosition = frameSize - hop;
}

int SpectralEnvelope::findPeriod (const float* autocorrelation) const
{
    // Normalised by the lag-zero value and by the window's own autocorrelation,
    // so that a steady periodic signal scores near 1 at its period.
    const float energy = autocorrelation[0];
    const auto score = [&] (int n) { return autocorrelation[n] / (energy * windowCorrelation[(size_t) n]); };

    int strongest = 0;
    float strongestScore = clearPeriodScore;
    for (int n = shortestPeriod; n <= longestPeriod; ++n)
        if (score (n) > strongestScore)
        {
            strongestScore = score (n);
            strongest = n;
        }

    if (strongest == 0)
        return 0;

    // A period twice too long scores as well as the right one: take the
    // shortest that comes close.
    for (int n = shortestPeriod; n < strongest; ++n)
        if (score (n) >= nearlyAsClear * strongestScore && score (n) >= score (n - 1) && score (n) >= score (n + 1))
            return n;
    return strongest;
}

void SpectralEnvelope::analyse()
{
    constexpr float inverseLength = 1.0f / (float) frameSize;
    const float* w = window.data();
    for (int i = 0; i < frameSize; ++i)
        work[(size_t) i] = fifo[(size_t) i] * w[i];
    transform.forward (spectrum.data(), work.data());

    // Power of bins 0 .. half, kept in peaks for now.
    float peak = 0.0f;
    for (int k = 0; k <= half; ++k)
    {
        const float re = spectrum[(size_t) k];
        const float im = (k > 0 && k < half) ? spectrum[(size_t) (half + k)] : 0.0f;
        const float power = re * re + im * im;
        peaks[(size_t) k] = power;
        peak = std::max (peak, power);
    }

    if (! (peak > silentPower) || ! std::isfinite (peak))
    {
        table.fill (0.0f);
        lifterLength = 0;
        return;
    }

    // The inverse of the power spectrum is the frame's autocorrelation.
    std::copy (peaks.begin(), peaks.end(), spectrum.begin());
    std::fill (spectrum.begin() + half + 1, spectrum.end(), 0.0f);
    transform.inverse (spectrum.data(), work.data());
    const int period = findPeriod (work.data());
    lifterLength = period > 0 ? period : unvoicedLifter;

    // Log magnitudes with the dips between partials filled up to the partials'
    // level, so that the smoothing below runs along the peaks, where the
    // formants are, and not halfway down to the gaps: each bin takes the
    // largest log magnitude within half a partial spacing.
    const float floor = peak * powerFloor;
    for (int k = 0; k <= half; ++k)
        peaks[(size_t) k] = 0.5f * std::log (std::max (peaks[(size_t) k], floor));
    const int reach = period > 0 ? std::max (1, (int) std::lround (0.5f * (float) frameSize / (float) period)) : 1;
    for (int k = 0; k <= half; ++k)
    {
        float largest = peaks[(size_t) k];
        for (int j = std::max (0, k - reach); j <= std::min (half, k + reach); ++j)
            largest = std::max (largest, peaks[(size_t) j]);
        spectrum[(size_t) k] = largest;
    }

    // As a real, even spectrum, its inverse is the cepstrum (times N).
    std::fill (spectrum.begin() + half + 1, spectrum.end(), 0.0f);
    transform.inverse (spectrum.data(), work.data());

    // Raised-cosine lifter, symmetric, then back to log magnitudes.
    spectrum.fill (0.0f);
    spectrum[0] = work[0] * inverseLength;
    const float step = 3.1415927f / (float) lifterLength;
    for (int n = 1; n < lifterLength; ++n)
    {
        const float gain = inverseLength * (0.5f + 0.5f * std::cos (step * (float) n));
        spectrum[(size_t) n] = work[(size_t) n] * gain;
        spectrum[(size_t) (frameSize - n)] = work[(size_t) (frameSize - n)] * gain;
    }
    transform.forward (work.data(), spectrum.data());

    for (int k = 0; k <= half; ++k)
        table[(size_t) k] = work[(size_t) k];
}
