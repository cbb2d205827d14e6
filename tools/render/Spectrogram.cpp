/*
 * Builds a spectrogram one sample frame at a time. Each frame goes into a per-channel ring of
 * fftSize samples. When the count of samples seen reaches nextColumnEnd, a column is computed from
 * the whole ring under a Hann window, and nextColumnEnd moves on by one hop. finish feeds silence
 * until the columns cover the asked length, then moves the result out, so the analyser is spent
 * afterwards.
 */
#include "Spectrogram.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below any level a 32-bit float signal can carry: what silence reads as.
constexpr float silenceDecibels = -200.0f;
} // namespace

float Spectrogram::loudestLevel() const
{
    return decibels.empty() ? silenceDecibels : *std::max_element (decibels.begin(), decibels.end());
}

int SpectrogramAnalyser::fftSizeFor (double sampleRate)
{
    // At 44100 Hz, 0.08 * 44100 rounds to 3528 and the next power of two is 4096, about 93 ms. The
    // size is never below 64.
    return juce::nextPowerOfTwo (juce::jmax (64, juce::roundToInt (sampleRate * 0.08)));
}

SpectrogramAnalyser::SpectrogramAnalyser (double sampleRate, int channels, juce::int64 expectedLength, int targetColumns)
    : numChannels (juce::jlimit (1, 2, channels)), fft (fftSizeFor (sampleRate))
{
    result.sampleRate = sampleRate;
    result.fftSize = fft.getLength();
    // Ceiling division: 441000 samples for 800 columns gives a hop of 552. The floor of fftSize /
    // 8 (512 for 4096) keeps short files from getting tiny hops.
    const auto hopForWidth = (expectedLength + targetColumns - 1) / juce::jmax (1, targetColumns);
    result.hopSize = (int) juce::jmax ((juce::int64) result.fftSize / 8, hopForWidth);

    const int size = result.fftSize;
    window.resize ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);

    // The rings start as zeros, so the first column sees silence before sample 0.
    history.assign ((size_t) numChannels, std::vector<float> ((size_t) size, 0.0f));
    frame.resize ((size_t) size);
    spectrum.resize ((size_t) size);
    power.resize ((size_t) result.numBins());

    // Column 0 is centred on sample 0: it is complete once half a window has arrived.
    nextColumnEnd = size / 2;
}

void SpectrogramAnalyser::pushFrame (const float* frameSamples)
{
    const auto writeIndex = (size_t) (samplesSeen % result.fftSize);
    for (int channel = 0; channel < numChannels; ++channel)
        history[(size_t) channel][writeIndex] = frameSamples[channel];

    if (++samplesSeen == nextColumnEnd)
    {
        addColumn();
        nextColumnEnd += result.hopSize;
    }
}

void SpectrogramAnalyser::add (const SignalBlock& block)
{
    float frameSamples[2] {};
    for (int i = 0; i < block.numSamples; ++i)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            frameSamples[channel] = block.channels[juce::jmin (channel, block.numChannels - 1)][i];
        pushFrame (frameSamples);
    }
}

void SpectrogramAnalyser::addColumn()
{
    const int size = result.fftSize;
    const int half = size / 2;
    std::fill (power.begin(), power.end(), 0.0f);

    for (const auto& ring : history)
    {
        // The oldest sample sits where the next one will be written.
        const auto oldest = (size_t) (samplesSeen % size);
        for (size_t i = 0; i < (size_t) size; ++i)
            frame[i] = window[i] * ring[(oldest + i) % (size_t) size];

        fft.forward (spectrum.data(), frame.data());

        // The spectrum is read as packed: DC at 0, Nyquist at half, and for each k the real part
        // at k and the imaginary part at half + k.
        power[0] += spectrum[0] * spectrum[0];
        power[(size_t) half] += spectrum[(size_t) half] * spectrum[(size_t) half];
        for (int k = 1; k < half; ++k)
        {
            const float re = spectrum[(size_t) k], im = spectrum[(size_t) (half + k)];
            power[(size_t) k] += re * re + im * im;
        }
    }

    // A Hann-windowed sine of amplitude A peaks at A * size / 4.
    const float amplitudeScale = 4.0f / (float) size;
    for (auto p : power)
    {
        // Dividing by numChannels averages the channels' power before the square root.
        const float amplitude = std::sqrt (p / (float) numChannels) * amplitudeScale;
        result.decibels.push_back (amplitude > 0.0f ? juce::jmax (silenceDecibels, 20.0f * std::log10 (amplitude))
                                                    : silenceDecibels);
    }
    ++result.numColumns;
}

Spectrogram SpectrogramAnalyser::finish (juce::int64 length)
{
    const float silence[2] {};
    // Ceiling: a length of 1000 with a hop of 512 needs 2 columns. Columns still come only from
    // pushFrame reaching nextColumnEnd, so each column keeps its one-hop spacing. When enough
    // columns already exist, no silence is added.
    const auto columnsNeeded = (length + result.hopSize - 1) / result.hopSize;
    while (result.numColumns < columnsNeeded)
        pushFrame (silence);
    return std::move (result);
}
