// Sound quality of one harmony voice, in one run: for each interval, at
// 44.1 and 48 kHz,
//   - the output level of steady sines from 100 Hz to 5 kHz (a semitone grid),
//     its spread, and the input frequency where it is lowest; inputs whose
//     shifted tone lies above 10 kHz are left out of the spread;
//   - the strongest spurious component of a steady tone relative to the tone,
//     the worst over a few tones;
//   - the pre-echo before a tone burst: the largest output sample before any
//     frame can legitimately carry the burst, relative to the burst's level;
// and two sines a semitone apart shifted by +7 semitones: the strongest
// component that is neither shifted tone, relative to the stronger.
//
// The voice works in samples; the rate only sets where the tones fall
// between the bins. Spectra are in double precision with a Kaiser window
// (beta 20, side lobes far below anything measured here).
//
//   polyvoxeter_voice_quality [--rate 44100|48000] [--interval N] [--map-only | --no-map]
//                             [--formants-only | --no-formants]
//
// Then the sound map of HarmonicNoise.cpp and the formant figures of Formants.cpp.

#include "Fourier.h"
#include "Formants.h"
#include "HarmonicNoise.h"
#include "PVPitchShifterFixLen.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using quality::transform;
using quality::twoPi;
constexpr int analysisLength = 65536;
constexpr int settleSamples = 8192; // longer than a frame plus its delay at every ratio

struct Voice
{
    explicit Voice (double semitones) : shifter (std::make_unique<PVPitchShifterFixLen>())
    {
        ratio = (float) std::pow (2.0, semitones / 12.0);
        shifter->setRatio (ratio);
        shifter->update();
        shifter->reset();
    }

    std::vector<double> process (std::vector<double> x)
    {
        shifter->reset();
        for (auto& s : x)
            shifter->processMono (s);
        return x;
    }

    std::unique_ptr<PVPitchShifterFixLen> shifter;
    float ratio = 1.0f;
};

std::vector<double> sines (const std::vector<double>& frequencies, double amplitude, double fs, int length, int start = 0)
{
    std::vector<double> x ((size_t) length, 0.0);
    for (int i = start; i < length; ++i)
        for (double f : frequencies)
            x[(size_t) i] += amplitude * std::sin (twoPi * f * (i - start) / fs);
    return x;
}

double rms (const std::vector<double>& x, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / (end - start));
}

double toDb (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-30)); }

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > 1e-17 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

/** Magnitude spectrum of analysisLength samples from start, Kaiser-windowed. */
class Spectrum
{
public:
    static constexpr double beta = 20.0;
    /** Bins either side of a tone that belong to it: the main lobe with room to spare. */
    static constexpr int toneHalfWidth = 12;

    Spectrum (const std::vector<double>& x, int start, double fs_) : fs (fs_)
    {
        std::vector<std::complex<double>> a ((size_t) analysisLength);
        const double norm = besselI0 (beta);
        for (int i = 0; i < analysisLength; ++i)
        {
            const double t = 2.0 * i / (analysisLength - 1) - 1.0;
            a[(size_t) i] = x[(size_t) (start + i)] * besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - t * t))) / norm;
        }
        transform (a);
        magnitude.resize ((size_t) analysisLength / 2);
        for (size_t k = 0; k < magnitude.size(); ++k)
            magnitude[k] = std::abs (a[k]);
    }

    int bin (double frequency) const { return (int) std::lround (frequency * analysisLength / fs); }

    /** Strongest bin within a tone's main lobe. */
    double tone (double frequency) const
    {
        const int k = bin (frequency);
        double best = 0.0;
        for (int i = std::max (0, k - toneHalfWidth); i <= std::min ((int) magnitude.size() - 1, k + toneHalfWidth); ++i)
            best = std::max (best, magnitude[(size_t) i]);
        return best;
    }

    /** Frequency of the strongest bin within a tone's main lobe, refined by
        a parabola through the log magnitudes around it. */
    double peakFrequency (double frequency) const
    {
        const int k = bin (frequency);
        int best = k;
        for (int i = std::max (1, k - toneHalfWidth); i <= std::min ((int) magnitude.size() - 2, k + toneHalfWidth); ++i)
            if (magnitude[(size_t) i] > magnitude[(size_t) best])
                best = i;
        const double a = std::log (magnitude[(size_t) best - 1] + 1e-300), b = std::log (magnitude[(size_t) best] + 1e-300),
                     c = std::log (magnitude[(size_t) best + 1] + 1e-300);
        const double denominator = a - 2.0 * b + c;
        const double offset = denominator < 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        return (best + offset) * fs / analysisLength;
    }

    /** Strongest bin from 20 Hz to below highest that lies in none of the
        tones' main lobes; its frequency in where. */
    double strongestOther (const std::vector<double>& tones, double highest, double& where) const
    {
        double best = 0.0;
        for (int k = bin (20.0); k < std::min ((int) magnitude.size(), bin (highest)); ++k)
        {
            bool inTone = false;
            for (double f : tones)
                inTone = inTone || std::abs (k - bin (f)) <= toneHalfWidth;
            if (! inTone && magnitude[(size_t) k] > best)
            {
                best = magnitude[(size_t) k];
                where = k * fs / analysisLength;
            }
        }
        return best;
    }

private:
    double fs;
    std::vector<double> magnitude;
};

//==============================================================================
struct LevelFigures
{
    double lowest = 1e9, highest = -1e9, lowestAt = 0.0;
};

LevelFigures steadyLevels (Voice& voice, double fs)
{
    LevelFigures figures;
    const int length = settleSamples + 16384;
    for (int i = 0; i <= 68; ++i)
    {
        const double f = i < 68 ? 100.0 * std::pow (2.0, i / 12.0) : 5000.0;
        if (f * voice.ratio > 10000.0)
            continue;
        const auto x = sines ({ f }, 0.5, fs, length);
        const auto y = voice.process (x);
        const double level = toDb (rms (y, settleSamples, length) / rms (x, settleSamples, length));
        figures.highest = std::max (figures.highest, level);
        if (level < figures.lowest)
        {
            figures.lowest = level;
            figures.lowestAt = f;
        }
    }
    return figures;
}

const double spuriousTones[] = { 220.0, 440.0, 1000.0, 2500.0 };
const double burstTones[] = { 440.0, 1000.0, 2500.0 };
constexpr double notMeasured = 1e9;

/** Strongest spurious component of a steady tone relative to the tone (dB,
    negative), per tone, from 20 Hz to 10 kHz; and the strongest up to Nyquist
    over all tones, which includes the images the frames' linear
    interpolation leaves of the tone near Nyquist. */
struct SpuriousFigures
{
    double perTone[4] = { notMeasured, notMeasured, notMeasured, notMeasured };
    double anywhere = -1e9, anywhereTone = 0.0, anywhereAt = 0.0;
};

SpuriousFigures spurious (Voice& voice, double fs)
{
    SpuriousFigures figures;
    for (int t = 0; t < 4; ++t)
    {
        const double f = spuriousTones[t];
        if (f * voice.ratio > 10000.0)
            continue;
        const auto y = voice.process (sines ({ f }, 0.5, fs, settleSamples + analysisLength));
        const Spectrum spectrum (y, settleSamples, fs);
        const double shifted = f * voice.ratio, tone = spectrum.tone (shifted);
        double inBandAt = 0.0, anywhereAt = 0.0;
        figures.perTone[t] = toDb (spectrum.strongestOther ({ shifted }, 10000.0, inBandAt) / tone);
        const double anywhere = toDb (spectrum.strongestOther ({ shifted }, fs, anywhereAt) / tone);
        if (anywhere > figures.anywhere)
        {
            figures.anywhere = anywhere;
            figures.anywhereTone = f;
            figures.anywhereAt = anywhereAt;
        }
    }
    return figures;
}

/** Per tone: the largest output sample before the burst can legitimately
    arrive, relative to the burst's steady peak level (dB). The burst starts
    at sample start; a frame maps its input onto N / ratio output samples
    that leave N samples after the frame's first sample entered, so burst
    input reaches the output no earlier than start + min (N, N / ratio). */
std::vector<double> preEcho (Voice& voice, double fs)
{
    const int start = 6000;
    const int frameSize = voice.shifter->getFrameSize();
    const int earliest = start + std::min (frameSize, voice.shifter->getResampledLength()) - 2;
    const int length = earliest + settleSamples + 8192;
    std::vector<double> levels;
    for (double f : burstTones)
    {
        if (f * voice.ratio > 10000.0)
        {
            levels.push_back (notMeasured);
            continue;
        }
        const auto y = voice.process (sines ({ f }, 0.5, fs, length, start));
        double early = 0.0;
        for (int i = 0; i < earliest; ++i)
            early = std::max (early, std::abs (y[(size_t) i]));
        const double steady = std::sqrt (2.0) * rms (y, earliest + settleSamples, length);
        levels.push_back (toDb (early / steady));
    }
    return levels;
}

void printFigure (double value, const char* format)
{
    if (value == notMeasured)
        std::printf ("%*s", std::snprintf (nullptr, 0, format, 0.0), "-");
    else
        std::printf (format, value);
}

/** Two sines a semitone apart at +7: strongest component up to 10 kHz that
    is neither shifted tone, relative to the stronger of them, and how far
    each shifted tone lies from its target. */
void semitonePairs (double fs)
{
    Voice voice (7.0);
    std::printf ("  two sines a semitone apart, +7: spurious to 10 kHz (at), each tone's error in cents:");
    for (double f : { 220.0, 440.0, 880.0, 1760.0 })
    {
        const double g = f * std::pow (2.0, 1.0 / 12.0);
        const auto y = voice.process (sines ({ f, g }, 0.25, fs, settleSamples + analysisLength));
        const Spectrum spectrum (y, settleSamples, fs);
        const double a = f * voice.ratio, b = g * voice.ratio;
        double where = 0.0;
        const double other = spectrum.strongestOther ({ a, b }, 10000.0, where);
        const auto cents = [&] (double target) { return 1200.0 * std::log2 (spectrum.peakFrequency (target) / target); };
        std::printf ("\n    %4.0f + %4.0f Hz  %6.1f dB (%5.0f Hz)  %+6.1f %+6.1f ct", f, g,
                     toDb (other / std::max (spectrum.tone (a), spectrum.tone (b))), where, cents (a), cents (b));
    }
    std::printf ("\n");
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<double> rates { 44100.0, 48000.0 };
    std::vector<int> intervals { -24, -12, -5, 3, 4, 5, 7, 12, 24 };
    std::vector<int> mapIntervals { -24, -12, -7, -5, -3, 3, 4, 7, 12, 24 };
    bool voiceFigures = true, soundMap = true, formantFigures = true;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--rate") == 0 && i + 1 < argc)
            rates = { std::atof (argv[++i]) };
        else if (std::strcmp (argv[i], "--interval") == 0 && i + 1 < argc)
            intervals = mapIntervals = { std::atoi (argv[++i]) };
        else if (std::strcmp (argv[i], "--map-only") == 0)
            voiceFigures = formantFigures = false;
        else if (std::strcmp (argv[i], "--no-map") == 0)
            soundMap = false;
        else if (std::strcmp (argv[i], "--formants-only") == 0)
            voiceFigures = soundMap = false;
        else if (std::strcmp (argv[i], "--no-formants") == 0)
            formantFigures = false;
    }

    if (voiceFigures)
    {
        std::printf ("One harmony voice, all figures in dB.\n"
                     "level: output over input for steady sines 100 Hz .. 5 kHz (a semitone grid; shifted tone up to 10 kHz);\n"
                     "spurious: strongest other component up to 10 kHz relative to a steady tone, per input tone, and up to\n"
                     "  Nyquist (worst tone; includes the images the frames' interpolation leaves near Nyquist);\n"
                     "pre-echo: largest output before a tone burst can arrive, relative to the burst, per burst tone.\n");
        for (double fs : rates)
        {
            std::printf ("\n%.0f Hz\n", fs);
            std::printf ("  interval   level min .. max  spread (lowest at) | spurious  220    440   1000   2500 Hz | to Nyquist (at)   |"
                         " pre-echo  440   1000   2500 Hz\n");
            for (int semitones : intervals)
            {
                Voice voice (semitones);
                const auto levels = steadyLevels (voice, fs);
                const auto spur = spurious (voice, fs);
                const auto echo = preEcho (voice, fs);
                std::printf ("  %+4d      %7.2f .. %6.2f  %6.2f (%5.0f Hz) |        ", semitones, levels.lowest, levels.highest,
                             levels.highest - levels.lowest, levels.lowestAt);
                for (double v : spur.perTone)
                    printFigure (v, " %6.1f");
                std::printf ("    | %6.1f (%5.0f Hz) |        ", spur.anywhere, spur.anywhereAt);
                for (double v : echo)
                    printFigure (v, " %6.1f");
                std::printf ("\n");
                std::fflush (stdout);
            }
            semitonePairs (fs);
        }
    }
    if (soundMap)
        quality::printSoundMap (rates, mapIntervals);
    if (formantFigures)
        quality::printFormantFigures();
    return 0;
}
