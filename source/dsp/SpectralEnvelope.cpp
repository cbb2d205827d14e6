#include "SpectralEnvelope.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/** A frame whose strongest bin has less power than this (a sine of about
    -100 dBFS) carries nothing to take an envelope from. */
constexpr float silentPower = 1.0e-4f;
/** Bins more than 110 dB below the frame's peak are held there, so that the
    gaps between partials do not drag the envelope down without limit. Deep
    enough for a dark voice taken down a fourth, whose upper formants are
    made from partials some 90 dB under its loudest. */
constexpr float powerFloor = 1.0e-11f;
/** A normalised autocorrelation above this marks a clear period. */
constexpr float clearPeriodScore = 0.5f;
/** Partials within 105 dB (in nepers) of the strongest bound the envelope: just
    above the floor, so a steep voice keeps its upper formants. */
constexpr float outerPartialRange = 12.088572f;
/** Of several peaks, the shortest period that scores this close to the best wins. */
constexpr float nearlyAsClear = 0.9f;
} // namespace

SpectralEnvelope::SpectralEnvelope()
{
    // The Hann window's autocorrelation, relative to lag zero: the inverse of
    // its power spectrum, circular like the frames' own, which it divides.
    const float* w = window.data();
    for (int i = 0; i < frameSize; ++i)
        work[(size_t) i] = w[i];
    transform.forward (spectrum.data(), work.data());
    for (int k = 0; k <= half; ++k)
    {
        const float re = spectrum[(size_t) k];
        const float im = (k > 0 && k < half) ? spectrum[(size_t) (half + k)] : 0.0f;
        spectrum[(size_t) k] = re * re + im * im;
    }
    std::fill (spectrum.begin() + half + 1, spectrum.end(), 0.0f);
    transform.inverse (spectrum.data(), work.data());
    for (int n = 0; n <= half; ++n)
        windowCorrelation[(size_t) n] = work[(size_t) n] / work[0];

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
    linear.fill (1.0f);
    ++version;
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

void SpectralEnvelope::raiseToLocalMaximum (const float* in, float* out, int reach)
{
    // The largest value in every window of 2 reach + 1 bins, in linear time:
    // running maxima from the left and from the right within blocks of the
    // window's length, so any window spans the end of one block and the
    // start of the next (van Herk, Gil and Werman).
    const int width = 2 * reach + 1, length = half + 1;
    float* fromLeft = blockMaxima.data();
    float* fromRight = blockMaxima.data() + length;
    for (int start = 0; start < length; start += width)
    {
        const int end = std::min (length, start + width);
        fromLeft[start] = in[start];
        for (int i = start + 1; i < end; ++i)
            fromLeft[i] = std::max (fromLeft[i - 1], in[i]);
        fromRight[end - 1] = in[end - 1];
        for (int i = end - 2; i >= start; --i)
            fromRight[i] = std::max (fromRight[i + 1], in[i]);
    }
    for (int k = 0; k < length; ++k)
    {
        const int first = std::max (0, k - reach), last = std::min (length - 1, k + reach);
        out[k] = std::max (fromRight[first], fromLeft[last]);
    }
}

void SpectralEnvelope::holdBeyondOuterPartials (float peakLog)
{
    // Below the lowest partial and above the highest there is nothing to take
    // a formant from: the envelope stays at their level instead of falling to
    // the floor, so a lone tone leaves a flat envelope, and a voice moved down
    // does not raise the quiet top of its input by the whole fall. A partial
    // is the largest bin within its reach (so no side lobe of the window
    // counts), within 105 dB of the peak.
    const float significant = peakLog - outerPartialRange;
    const float* raised = spectrum.data();
    const auto isPartial = [&] (int k) { return peaks[(size_t) k] >= significant && peaks[(size_t) k] == raised[k]; };
    int lowest = 0;
    while (lowest < half && ! isPartial (lowest))
        ++lowest;
    int highest = half;
    while (highest > lowest && ! isPartial (highest))
        --highest;
    std::fill (spectrum.begin(), spectrum.begin() + lowest, raised[lowest]);
    std::fill (spectrum.begin() + highest + 1, spectrum.begin() + half + 1, raised[highest]);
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
    ++version;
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
        linear.fill (1.0f);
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
        peaks[(size_t) k] = 0.5f * fastmath::log (std::max (peaks[(size_t) k], floor));
    const int reach = period > 0 ? std::max (1, (int) std::lround (0.5f * (float) frameSize / (float) period)) : 1;
    raiseToLocalMaximum (peaks.data(), spectrum.data(), reach);
    holdBeyondOuterPartials (0.5f * fastmath::log (peak));

    // As a real, even spectrum, its inverse is the cepstrum (times N).
    std::fill (spectrum.begin() + half + 1, spectrum.end(), 0.0f);
    transform.inverse (spectrum.data(), work.data());

    // Raised-cosine lifter, symmetric, then back to log magnitudes. The
    // cosine turns by a rotation from one quefrency to the next.
    spectrum.fill (0.0f);
    spectrum[0] = work[0] * inverseLength;
    const double step = 3.141592653589793 / (double) lifterLength;
    const double stepCos = std::cos (step), stepSin = std::sin (step);
    double c = stepCos, s = stepSin;
    for (int n = 1; n < lifterLength; ++n)
    {
        const float gain = inverseLength * (0.5f + 0.5f * (float) c);
        spectrum[(size_t) n] = work[(size_t) n] * gain;
        spectrum[(size_t) (frameSize - n)] = work[(size_t) (frameSize - n)] * gain;
        const double next = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = next;
    }
    transform.forward (work.data(), spectrum.data());

    for (int k = 0; k <= half; ++k)
    {
        table[(size_t) k] = work[(size_t) k];
        linear[(size_t) k] = fastmath::exp (work[(size_t) k]);
    }
}
