#pragma once

// Test signals and measurements for the pitch shifters.

#include "DspBase.h"
#include "RealFFT.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace shiftertest
{
constexpr double twoPi = 6.283185307179586;

inline std::vector<double> sine (double frequency, double sampleRate, int length, double amplitude = 0.5)
{
    std::vector<double> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = amplitude * std::sin (twoPi * frequency * i / sampleRate);
    return x;
}

/** A band-limited sawtooth: sin (2 pi k f0 t) / k for every harmonic below 20 kHz, times 0.25. */
inline std::vector<double> sawtooth (double f0, double sampleRate, int length)
{
    std::vector<double> x ((size_t) length, 0.0);
    for (int k = 1; k * f0 < 20000.0; ++k)
        for (int i = 0; i < length; ++i)
            x[(size_t) i] += 0.25 * std::sin (twoPi * k * f0 * i / sampleRate) / k;
    return x;
}

/** Runs the signal through processMono and returns the output. */
inline std::vector<double> processMono (ModuleBase& shifter, std::vector<double> x)
{
    for (auto& sample : x)
        shifter.processMono (sample);
    return x;
}

inline double rms (const std::vector<double>& x, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / std::max (1, end - start));
}

/** Magnitude spectrum of a Hann-windowed stretch of 16384 samples. */
class Spectrum
{
public:
    static constexpr int length = 16384;

    Spectrum (const std::vector<double>& x, int start, double sampleRate_) : sampleRate (sampleRate_)
    {
        std::vector<float> frame ((size_t) length), bins ((size_t) length);
        for (int i = 0; i < length; ++i)
            frame[(size_t) i] = (float) (x[(size_t) (start + i)] * 0.5 * (1.0 - std::cos (twoPi * i / length)));
        rfft::RealFFT fft (length);
        fft.forward (bins.data(), frame.data());
        magnitude.assign ((size_t) length / 2, 0.0);
        for (int k = 1; k < length / 2; ++k)
            magnitude[(size_t) k] = std::hypot (bins[(size_t) k], bins[(size_t) (length / 2 + k)]);
    }

    /** Frequency of the strongest bin, refined by a parabola through the log magnitudes around it. */
    double peakFrequency() const
    {
        const int k = (int) (std::max_element (magnitude.begin() + 2, magnitude.end() - 2) - magnitude.begin());
        const double a = std::log (magnitude[(size_t) k - 1]), b = std::log (magnitude[(size_t) k]), c = std::log (magnitude[(size_t) k + 1]);
        const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
        return (k + offset) * sampleRate / length;
    }

    /** Level near a frequency (largest of the three nearest bins) relative to the peak, in dB. */
    double levelBelowPeakDb (double frequency) const
    {
        const int k = (int) std::lround (frequency * length / sampleRate);
        const double near = std::max ({ magnitude[(size_t) k - 1], magnitude[(size_t) k], magnitude[(size_t) k + 1] });
        return 20.0 * std::log10 (near / *std::max_element (magnitude.begin(), magnitude.end()));
    }

private:
    double sampleRate;
    std::vector<double> magnitude;
};

/** The strongest component from 20 Hz to highest Hz other than some tones
    (their main lobes), relative to the strongest tone, in dB: 16384 samples
    from start under a four-term Blackman-Harris window, whose side lobes lie
    92 dB down. With frequencies, each tone's frequency from a parabola
    through the log magnitudes round its strongest bin. */
inline double strongestBesideTonesDb (const std::vector<double>& x, int start, double sampleRate, const std::vector<double>& tones,
                                      double highest, std::vector<double>* frequencies = nullptr)
{
    constexpr int length = Spectrum::length;
    std::vector<float> frame ((size_t) length), bins ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double t = twoPi * i / length;
        const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2.0 * t) - 0.01168 * std::cos (3.0 * t);
        frame[(size_t) i] = (float) (x[(size_t) (start + i)] * w);
    }
    rfft::RealFFT fft (length);
    fft.forward (bins.data(), frame.data());
    auto magnitudeAt = [&] (int k) { return std::hypot ((double) bins[(size_t) k], (double) bins[(size_t) (length / 2 + k)]); };

    constexpr int lobe = 8;
    double toneLevel = 0.0, other = 0.0;
    for (int k = (int) (20.0 * length / sampleRate); k < std::min (length / 2, (int) (highest * length / sampleRate)); ++k)
    {
        const bool inTone = std::any_of (tones.begin(), tones.end(),
                                         [&] (double tone) { return std::abs (k - (int) std::lround (tone * length / sampleRate)) <= lobe; });
        double& level = inTone ? toneLevel : other;
        level = std::max (level, magnitudeAt (k));
    }
    if (frequencies != nullptr)
    {
        frequencies->clear();
        for (double tone : tones)
        {
            int k = (int) std::lround (tone * length / sampleRate);
            for (int j = k - lobe; j <= k + lobe; ++j)
                if (magnitudeAt (j) > magnitudeAt (k))
                    k = j;
            const double a = std::log (magnitudeAt (k - 1)), b = std::log (magnitudeAt (k)), c = std::log (magnitudeAt (k + 1));
            frequencies->push_back ((k + 0.5 * (a - c) / (a - 2.0 * b + c)) * sampleRate / length);
        }
    }
    return 20.0 * std::log10 (std::max (other, 1e-30) / toneLevel);
}

/** The level in dB of the component of x at frequency, over span samples
    from start under a Hann window (a single bin of an exact-frequency DFT). */
inline double componentLevelDb (const std::vector<double>& x, int start, int span, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < span; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * i / span), phase = twoPi * frequency * (start + i) / sampleRate;
        re += w * x[(size_t) (start + i)] * std::cos (phase);
        im += w * x[(size_t) (start + i)] * std::sin (phase);
    }
    return 10.0 * std::log10 (re * re + im * im + 1e-300);
}

/** The same beside one tone. */
inline double strongestSpuriousDb (const std::vector<double>& x, int start, double sampleRate, double tone, double highest)
{
    return strongestBesideTonesDb (x, start, sampleRate, { tone }, highest);
}

/** Noise-to-harmonic ratio in dB: the energy from 20 Hz to 10 kHz lying more
    than 4 Hz from every harmonic of fundamental, over the energy within 4 Hz
    of them, from 65536 samples at start under one Hann window (its main lobe
    is 1.5 Hz wide at 48 kHz). */
inline double noiseToHarmonicDb (const std::vector<double>& x, int start, double sampleRate, double fundamental)
{
    constexpr int length = 65536;
    std::vector<float> frame ((size_t) length), bins ((size_t) length);
    for (int i = 0; i < length; ++i)
        frame[(size_t) i] = (float) (x[(size_t) (start + i)] * 0.5 * (1.0 - std::cos (twoPi * i / length)));
    rfft::RealFFT fft (length);
    fft.forward (bins.data(), frame.data());
    double harmonic = 0.0, noise = 0.0;
    const double binHz = sampleRate / length;
    for (int k = (int) std::ceil (20.0 / binHz); k * binHz <= 10000.0; ++k)
    {
        const double f = k * binHz, nearest = std::max (1.0, std::round (f / fundamental)) * fundamental;
        const double energy = (double) bins[(size_t) k] * bins[(size_t) k] + (double) bins[(size_t) (length / 2 + k)] * bins[(size_t) (length / 2 + k)];
        (std::abs (f - nearest) <= 4.0 ? harmonic : noise) += energy;
    }
    return 10.0 * std::log10 (std::max (noise, 1e-30) / std::max (harmonic, 1e-30));
}
} // namespace shiftertest
