#pragma once

// Small signal helpers shared by the test suites: test tones and measurements
// of what comes out (pitch, level, where a click lands).

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <random>
#include <vector>

namespace testsignals
{
constexpr double twoPi = 6.283185307179586;

inline std::vector<float> sine (double frequency, double sampleRate, std::size_t length, double amplitude = 0.5)
{
    std::vector<float> out (length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = (float) (amplitude * std::sin (twoPi * frequency * (double) i / sampleRate));
    return out;
}

/** Uniform white noise in -amplitude..amplitude, the same for the same seed. */
template <typename Sample = double>
std::vector<Sample> noise (int length, unsigned seed, Sample amplitude)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<Sample> uniform (-amplitude, amplitude);
    std::vector<Sample> x ((std::size_t) length);
    for (auto& sample : x)
        sample = uniform (generator);
    return x;
}

inline double rms (const float* samples, std::size_t length)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < length; ++i)
        sum += (double) samples[i] * samples[i];
    return length > 0 ? std::sqrt (sum / (double) length) : 0.0;
}

inline double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

/** Magnitude of the signal at one frequency (Hann-windowed DFT, Goertzel style). */
inline double magnitudeAt (const float* samples, std::size_t length, double frequency, double sampleRate)
{
    std::complex<double> sum {};
    for (std::size_t i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (twoPi * (double) i / (double) length);
        sum += window * samples[i] * std::polar (1.0, -twoPi * frequency * (double) i / sampleRate);
    }
    return std::abs (sum);
}

/** The strongest frequency between lowHz and highHz, found by a fine scan of
    the windowed spectrum (resolution stepHz). */
inline double dominantFrequency (const float* samples, std::size_t length, double sampleRate,
                                 double lowHz = 20.0, double highHz = 20000.0, double stepHz = 1.0)
{
    double best = lowHz, bestMagnitude = -1.0;
    // Coarse scan on the DFT bin grid, then a fine one around the winner.
    const double binWidth = sampleRate / (double) length;
    for (double f = lowHz; f <= highHz; f += binWidth / 2.0)
    {
        const double m = magnitudeAt (samples, length, f, sampleRate);
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    }
    const double centre = best;
    for (double f = centre - binWidth; f <= centre + binWidth; f += stepHz)
    {
        const double m = magnitudeAt (samples, length, f, sampleRate);
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    }
    return best;
}

inline std::size_t indexOfPeak (const float* samples, std::size_t length)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < length; ++i)
        if (std::abs (samples[i]) > std::abs (samples[best]))
            best = i;
    return best;
}

inline bool allFinite (const float* samples, std::size_t length)
{
    return std::all_of (samples, samples + length, [] (float s) { return std::isfinite (s); });
}
} // namespace testsignals
