#pragma once

#include "SignalBlock.h"

#include "RealFFT.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Levels in dBFS on a time-frequency grid: column c is centred on sample
    c * hopSize; bin k is k * sampleRate / fftSize Hz. A full-scale sine reads
    0 dBFS in its bin. */
struct Spectrogram
{
    double sampleRate = 44100.0;
    int fftSize = 4096;
    int hopSize = 512;
    int numColumns = 0;
    std::vector<float> decibels; // column after column, numBins() values each

    int numBins() const { return fftSize / 2 + 1; }
    float level (int column, int bin) const { return decibels[(size_t) column * (size_t) numBins() + (size_t) bin]; }
    double secondsPerColumn() const { return hopSize / sampleRate; }
    double durationSeconds() const { return numColumns * secondsPerColumn(); }
    float loudestLevel() const;
};

/** Builds a spectrogram block by block, so long files need no more memory
    than their columns. Stereo channels are averaged in power, so opposite
    channels do not cancel. */
class SpectrogramAnalyser
{
public:
    /** Chooses the hop so that a signal of expectedLength samples gives about
        targetColumns columns, and never less than an eighth of the window. */
    SpectrogramAnalyser (double sampleRate, int numChannels, juce::int64 expectedLength, int targetColumns);

    void add (const SignalBlock& block);

    /** Pads with silence until the columns cover `length` samples and hands the result over. */
    Spectrogram finish (juce::int64 length);

    /** About 90 ms: fine enough in frequency to separate the low voices' harmonics. */
    static int fftSizeFor (double sampleRate);

private:
    void pushFrame (const float* frameSamples);
    void addColumn();

    Spectrogram result;
    int numChannels;
    rfft::RealFFT fft;
    std::vector<float> window;
    std::vector<std::vector<float>> history; // per channel, the last fftSize samples (ring)
    std::vector<float> frame, spectrum, power;
    juce::int64 samplesSeen = 0;
    juce::int64 nextColumnEnd = 0;
};
