// Formants of one voice, with formant preservation off and on, at 48 kHz.
//
// Vowels: band-limited sawtooths at 110 and 220 Hz through three resonances
// (2-pole, bandwidths 80, 100 and 120 Hz), 2.5 s. Formants come from LPC of
// 0.7 .. 2.2 s of the signal, low-passed and taken down to 8 kHz,
// pre-emphasised (0.97), order 10 (autocorrelation method); a formant is a
// root above 90 Hz with a bandwidth under 400 Hz. For each of the input's
// lowest three, the output formant nearest to it counts; each cell is the
// worst of |F_out / F_in - 1| over the three, in percent. Beside it, in
// brackets, the same for the vowel made at the output's pitch: what LPC gives
// for perfectly kept formants, since partials far apart pull its poles.
// A second table compares the output's partials (200 Hz .. 5 kHz) with those
// of that vowel: the RMS difference of their levels in dB, after removing the
// mean, over the partials within 60 dB of its loudest; and it gives the gain
// that keeping F3 asks for, the vowel's own envelope at F3 over that at
// F3 / ratio, where its source lies.
//
// Speech: espeak-ng's male and female voices, taken to 48 kHz. In 1024-sample
// frames (hop 256) where the input is voiced (normalised autocorrelation
// above 0.6 between 70 and 400 Hz, within 35 dB of the loudest frame), the
// smoothed envelope of the output is compared with the input's from 200 Hz
// to 5 kHz, after removing the mean level difference: the RMS difference in
// dB, averaged over the voiced frames. Smoothed two ways: the cepstrum of
// the log magnitudes liftered with a 2 ms raised cosine, which lies halfway
// between partials and gaps and so moves with the pitch; and the true
// envelope (the same lifter, iterated until no partial stands more than 1 dB
// above it), which runs along the partials' tops. The output is aligned to
// the input by the delay that best matches their frame energies. The voice
// at unison shows what the measure gives for an unchanged envelope, and
// espeak-ng speaking the phrase at two pitches what it gives for a change of
// pitch that keeps the formants exactly.
//
// Formant shift: the vowels at 0 semitones with the shift at +3: the
// ratio of the output formant nearest to 2^(3/12) F_in over F_in, for each
// of the input's three, the same for the vowel made with its formants moved,
// the partials' difference from that vowel, and the pitch change in cents.

#include "Formants.h"

#include "Fourier.h"
#include "PVPitchShifterFixLenFourVoices.h"
#include "Sources.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <tuple>

namespace quality
{
namespace
{
    constexpr double fs = 48000.0;
    constexpr double vowelSeconds = 2.5;
    constexpr double spanStart = 0.7, spanEnd = 2.2;

    struct Vowel
    {
        const char* name;
        double formants[3];
    };

    const Vowel vowels[] = {
        { "a", { 730.0, 1090.0, 2440.0 } },
        { "i", { 270.0, 2290.0, 3010.0 } },
        { "u", { 300.0, 870.0, 2240.0 } },
    };
    const double bandwidths[] = { 80.0, 100.0, 120.0 };

    /** Two-pole resonance with unity gain at its centre. */
    struct Resonance
    {
        Resonance (double frequency, double bandwidth)
            : a1 (-2.0 * std::exp (-M_PI * bandwidth / fs) * std::cos (twoPi * frequency / fs)),
              a2 (std::exp (-2.0 * M_PI * bandwidth / fs)), gain (denominatorAt (frequency))
        {
        }

        /** |1 + a1 z^-1 + a2 z^-2| on the unit circle at this frequency. */
        double denominatorAt (double frequency) const
        {
            const auto z = std::polar (1.0, -twoPi * frequency / fs);
            return std::abs (1.0 + a1 * z + a2 * z * z);
        }

        double gainAt (double frequency) const { return gain / denominatorAt (frequency); }

        void apply (std::vector<double>& x) const
        {
            double y1 = 0.0, y2 = 0.0;
            for (auto& s : x)
            {
                const double y = gain * s - a1 * y1 - a2 * y2;
                y2 = y1;
                y1 = y;
                s = y;
            }
        }

        double a1, a2, gain;
    };

    /** The vowel's own envelope (sawtooth slope and resonances) at f over at g, in dB. */
    double envelopeGainDb (const Vowel& v, double f, double g)
    {
        const auto level = [&] (double frequency)
        {
            double db = -20.0 * std::log10 (frequency); // the sawtooth's partials fall as 1 / k
            for (int i = 0; i < 3; ++i)
                db += 20.0 * std::log10 (Resonance (v.formants[i], bandwidths[i]).gainAt (frequency));
            return db;
        };
        return level (f) - level (g);
    }

    /** The vowel at f0, its formants moved by formantFactor. */
    std::vector<double> vowel (const Vowel& v, double f0, double formantFactor = 1.0)
    {
        auto x = sawtooth (f0, fs, vowelSeconds);
        for (int i = 0; i < 3; ++i)
            Resonance (v.formants[i] * formantFactor, bandwidths[i]).apply (x);
        double peak = 0.0;
        for (double s : x)
            peak = std::max (peak, std::abs (s));
        for (auto& s : x)
            s *= 0.5 / peak;
        return x;
    }

    /** One voice alone through the harmony engine, the others silent. */
    std::vector<double> shift (const std::vector<double>& x, double semitones, bool preserve, float formantShift = 0.0f)
    {
        auto engine = std::make_unique<PVPitchShifterFixLenFourVoices>();
        engine->setSampleRate ((float) fs);
        for (int v = 0; v < PVPitchShifterFixLenFourVoices::numVoices; ++v)
            engine->setVoiceLevel (v, v == 0 ? 1.0f : 0.0f);
        engine->setVoiceRatio (0, (float) std::pow (2.0, semitones / 12.0));
        engine->setDetuneInputs (false, false, false);
        engine->setDetuneLevel (0.0f);
        engine->update();
        engine->reset();
        engine->setFormants (preserve, formantShift);

        auto y = x;
        for (auto& s : y)
            engine->processVoicesMono (s, 0.0);
        return y;
    }

    /** Low-pass at 3.7 kHz (Blackman-windowed sinc) and keep every D-th sample. */
    std::vector<double> downTo8k (const std::vector<double>& x, double& rate)
    {
        const int factor = (int) std::lround (fs / 8000.0), taps = 255, centre = taps / 2;
        rate = fs / factor;
        std::vector<double> h ((size_t) taps);
        const double cutoff = 3700.0 / fs;
        for (int i = 0; i < taps; ++i)
        {
            const double n = i - centre;
            const double sinc = n == 0 ? 2.0 * cutoff : std::sin (twoPi * cutoff * n) / (M_PI * n);
            const double w = 0.42 - 0.5 * std::cos (twoPi * i / (taps - 1)) + 0.08 * std::cos (2.0 * twoPi * i / (taps - 1));
            h[(size_t) i] = sinc * w;
        }
        std::vector<double> y;
        for (size_t i = (size_t) centre; i + (size_t) centre < x.size(); i += (size_t) factor)
        {
            double s = 0.0;
            for (int j = 0; j < taps; ++j)
                s += h[(size_t) j] * x[i + (size_t) j - (size_t) centre];
            y.push_back (s);
        }
        return y;
    }

    /** The formants of 0.7 .. 2.2 s of x by LPC, lowest first. */
    std::vector<double> lpcFormants (const std::vector<double>& x)
    {
        double rate = 0.0;
        const auto y = downTo8k (x, rate);
        const int start = (int) (spanStart * rate), end = std::min ((int) (spanEnd * rate), (int) y.size());
        std::vector<double> s;
        for (int i = start; i < end; ++i)
        {
            const double w = 0.5 * (1.0 - std::cos (twoPi * (i - start) / (end - start - 1)));
            s.push_back (w * (y[(size_t) i] - 0.97 * y[(size_t) i - 1]));
        }

        constexpr int order = 10;
        double r[order + 1];
        for (int lag = 0; lag <= order; ++lag)
        {
            r[lag] = 0.0;
            for (size_t i = (size_t) lag; i < s.size(); ++i)
                r[lag] += s[i] * s[i - (size_t) lag];
        }
        r[0] *= 1.0 + 1e-9;

        // Levinson-Durbin: a[0] = 1, a[1..order].
        double a[order + 1] = { 1.0 }, error = r[0];
        for (int i = 1; i <= order; ++i)
        {
            double k = -r[i];
            for (int j = 1; j < i; ++j)
                k -= a[j] * r[i - j];
            k /= error;
            double next[order + 1];
            std::copy (a, a + order + 1, next);
            for (int j = 1; j < i; ++j)
                next[j] = a[j] + k * a[i - j];
            next[i] = k;
            std::copy (next, next + order + 1, a);
            error *= 1.0 - k * k;
        }

        // Roots of z^order + a1 z^(order-1) + ... by Durand-Kerner.
        using Complex = std::complex<double>;
        Complex roots[order];
        for (int i = 0; i < order; ++i)
            roots[i] = std::pow (Complex (0.4, 0.9), i);
        for (int iteration = 0; iteration < 500; ++iteration)
            for (int i = 0; i < order; ++i)
            {
                Complex value (1.0), denominator (1.0);
                for (int j = 1; j <= order; ++j)
                    value = value * roots[i] + a[j];
                for (int j = 0; j < order; ++j)
                    if (j != i)
                        denominator *= roots[i] - roots[j];
                roots[i] -= value / denominator;
            }

        std::vector<double> found;
        for (const auto& z : roots)
        {
            if (z.imag() <= 0.0)
                continue;
            const double frequency = std::arg (z) * rate / twoPi, bandwidth = -std::log (std::abs (z)) * rate / M_PI;
            if (frequency > 90.0 && bandwidth < 400.0)
                found.push_back (frequency);
        }
        std::sort (found.begin(), found.end());
        return found;
    }

    /** The output formant nearest to f (0 if there is none). */
    double nearest (const std::vector<double>& formants, double f)
    {
        double best = 0.0;
        for (double g : formants)
            if (best == 0.0 || std::abs (g - f) < std::abs (best - f))
                best = g;
        return best;
    }

    /** The worst, over the input's first three formants, of the distance to the nearest output formant, in %. */
    double worstDeviationPercent (const std::vector<double>& in, const std::vector<double>& out)
    {
        if (in.size() < 3)
            return 999.0;
        double worst = 0.0;
        for (size_t i = 0; i < 3; ++i)
        {
            const double match = nearest (out, in[i]);
            worst = std::max (worst, match > 0.0 ? 100.0 * std::abs (match / in[i] - 1.0) : 999.0);
        }
        return worst;
    }

    /** Frequency of the strongest component near f over the span, to a small fraction of a bin. */
    double peakFrequency (const std::vector<double>& x, double f)
    {
        const int start = (int) (spanStart * fs), span = (int) ((spanEnd - spanStart) * fs);
        const auto a = hannSpectrum (x, start, span, 4 * (size_t) span);
        const double binHz = fs / (double) a.size();
        const auto from = (size_t) ((f * 0.9) / binHz), to = (size_t) ((f * 1.1) / binHz);
        size_t best = from;
        for (size_t k = from; k <= to; ++k)
            if (std::abs (a[k]) > std::abs (a[best]))
                best = k;
        const double l = std::log (std::abs (a[best - 1])), c = std::log (std::abs (a[best])), r = std::log (std::abs (a[best + 1]));
        return (best + 0.5 * (l - r) / (l - 2.0 * c + r)) * binHz;
    }

    /** Levels in dB of the partials k f0 of x over the span, from 200 Hz to 5 kHz. */
    std::vector<double> partialLevels (const std::vector<double>& x, double f0)
    {
        const int start = (int) (spanStart * fs), span = (int) ((spanEnd - spanStart) * fs);
        const auto a = hannSpectrum (x, start, span, 2 * (size_t) span);
        const double binHz = fs / (double) a.size();
        std::vector<double> levels;
        for (int k = (int) std::ceil (200.0 / f0); k * f0 <= 5000.0; ++k)
        {
            // The largest bin within 2 Hz of the partial.
            const auto centre = (size_t) std::lround (k * f0 / binHz), reach = (size_t) std::ceil (2.0 / binHz);
            double largest = 0.0;
            for (size_t b = centre - reach; b <= centre + reach; ++b)
                largest = std::max (largest, std::abs (a[b]));
            levels.push_back (20.0 * std::log10 (largest + 1e-30));
        }
        return levels;
    }

    /** RMS difference in dB between the partials of y and of the reference
        (both at f0), after removing the mean difference, over the reference's
        partials within 60 dB of its loudest: how far y's envelope is from it. */
    double partialDifferenceDb (const std::vector<double>& y, const std::vector<double>& reference, double f0)
    {
        const auto a = partialLevels (y, f0), b = partialLevels (reference, f0);
        const double loudest = *std::max_element (b.begin(), b.end());
        std::vector<double> differences;
        for (size_t k = 0; k < b.size(); ++k)
            if (b[k] > loudest - 60.0)
                differences.push_back (a[k] - b[k]);
        double mean = 0.0, sum = 0.0;
        for (double d : differences)
            mean += d / (double) differences.size();
        for (double d : differences)
            sum += (d - mean) * (d - mean);
        return std::sqrt (sum / (double) differences.size());
    }

    //==============================================================================
    // Speech.

    constexpr int frameLength = 1024, frameHop = 256;

    /** The phrase in an espeak-ng voice, at 48 kHz; pitch 0 .. 99 (espeak's
        -p) where given, else the voice's own. */
    std::vector<double> speech (const char* voice, int pitch = -1)
    {
        const std::string command = std::string ("espeak-ng -v ") + voice + (pitch >= 0 ? " -p " + std::to_string (pitch) : std::string())
                                    + " --stdout \"Every evening, a singer hums along; "
                                      "low voices and high voices, a choir in harmony.\" 2>/dev/null"
                                      " | sox -t wav - -r 48000 -c 1 -t raw -e floating-point -b 32 - 2>/dev/null";
        return readFloatsFrom (command);
    }

    std::vector<double> frameEnergies (const std::vector<double>& x, int block)
    {
        std::vector<double> e;
        for (size_t i = 0; i + (size_t) block <= x.size(); i += (size_t) block)
        {
            double sum = 0.0;
            for (int j = 0; j < block; ++j)
                sum += x[i + (size_t) j] * x[i + (size_t) j];
            e.push_back (std::sqrt (sum));
        }
        return e;
    }

    /** The output's delay in samples (a multiple of 32) that best lines its energy up with the input's. */
    int delayOf (const std::vector<double>& in, const std::vector<double>& out)
    {
        constexpr int block = 32;
        const auto a = frameEnergies (in, block), b = frameEnergies (out, block);
        int best = 0;
        double bestScore = -1.0;
        for (int lag = 0; lag < 8192 / block; ++lag)
        {
            double score = 0.0;
            for (size_t i = 0; i + (size_t) lag < b.size() && i < a.size(); ++i)
                score += a[i] * b[i + (size_t) lag];
            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }
        return best * block;
    }

    enum class Smoothing
    {
        meanOfLog,   // the liftered cepstrum: halfway between partials and gaps
        trueEnvelope // the same lifter, iterated until it runs along the partials' tops
    };

    /** The real, even log spectrum a (natural log of magnitudes, all N bins)
        liftered with a 2 ms raised cosine, in place. */
    void lifter (std::vector<std::complex<double>>& a)
    {
        transform (a); // real and even: the cepstrum (times N, mirrored)
        const int length = (int) (0.002 * fs);
        for (int n = 0; n < frameLength; ++n)
        {
            const int q = std::min (n, frameLength - n);
            a[(size_t) n] *= q < length ? (0.5 + 0.5 * std::cos (M_PI * q / length)) / frameLength : 0.0;
        }
        transform (a);
    }

    /** Smoothed log envelope (dB) of one frame, bins 0 .. frameLength / 2. */
    std::vector<double> smoothedEnvelope (const std::vector<double>& x, int start, Smoothing smoothing)
    {
        std::vector<std::complex<double>> a ((size_t) frameLength);
        for (int i = 0; i < frameLength; ++i)
        {
            const double s = start + i >= 0 && (size_t) (start + i) < x.size() ? x[(size_t) (start + i)] : 0.0;
            a[(size_t) i] = s * 0.5 * (1.0 - std::cos (twoPi * i / (frameLength - 1)));
        }
        transform (a);
        double peak = 0.0;
        for (auto& v : a)
            peak = std::max (peak, std::norm (v));
        std::vector<double> logSpectrum ((size_t) frameLength);
        for (size_t k = 0; k < a.size(); ++k)
            logSpectrum[k] = 0.5 * std::log (std::max (std::norm (a[k]), peak * 1e-8 + 1e-30));

        for (size_t k = 0; k < a.size(); ++k)
            a[k] = logSpectrum[k];
        lifter (a);

        // True envelope (Roebel and Rodet): raise the log spectrum to the
        // smoothed curve wherever that lies above it and smooth again, until
        // no partial stands more than 1 dB above the curve.
        for (int iteration = 0; smoothing == Smoothing::trueEnvelope && iteration < 100; ++iteration)
        {
            double above = 0.0;
            for (size_t k = 0; k <= (size_t) frameLength / 2; ++k)
                above = std::max (above, logSpectrum[k] - a[k].real());
            if (above < std::log (10.0) / 20.0)
                break;
            for (size_t k = 0; k < a.size(); ++k)
                a[k] = std::max (logSpectrum[k], a[k].real());
            lifter (a);
        }

        std::vector<double> envelope ((size_t) frameLength / 2 + 1);
        for (size_t k = 0; k < envelope.size(); ++k)
            envelope[k] = 20.0 / std::log (10.0) * a[k].real();
        return envelope;
    }

    bool isVoiced (const std::vector<double>& x, int start, double loudest)
    {
        double energy = 0.0;
        for (int i = 0; i < frameLength; ++i)
            energy += x[(size_t) (start + i)] * x[(size_t) (start + i)];
        if (energy < loudest * std::pow (10.0, -3.5))
            return false;
        double best = 0.0;
        for (int lag = (int) (fs / 400.0); lag <= (int) (fs / 70.0); ++lag)
        {
            double c = 0.0, e1 = 0.0, e2 = 0.0;
            for (int i = 0; i + lag < frameLength; ++i)
            {
                const double u = x[(size_t) (start + i)], v = x[(size_t) (start + i + lag)];
                c += u * v;
                e1 += u * u;
                e2 += v * v;
            }
            best = std::max (best, c / std::sqrt (e1 * e2 + 1e-30));
        }
        return best > 0.6;
    }

    /** Where the voiced frames of x start. */
    std::vector<int> voicedFrames (const std::vector<double>& in)
    {
        double loudest = 0.0;
        for (int start = 0; start + frameLength <= (int) in.size(); start += frameHop)
        {
            double e = 0.0;
            for (int i = 0; i < frameLength; ++i)
                e += in[(size_t) (start + i)] * in[(size_t) (start + i)];
            loudest = std::max (loudest, e);
        }

        std::vector<int> starts;
        for (int start = 0; start + frameLength <= (int) in.size(); start += frameHop)
            if (isVoiced (in, start, loudest))
                starts.push_back (start);
        return starts;
    }

    using Envelopes = std::vector<std::vector<double>>;

    /** The smoothed envelopes of x's frames at these starts, delay samples later. */
    Envelopes envelopesAt (const std::vector<double>& x, const std::vector<int>& starts, int delay, Smoothing smoothing)
    {
        Envelopes envelopes;
        for (int start : starts)
            envelopes.push_back (smoothedEnvelope (x, start + delay, smoothing));
        return envelopes;
    }

    /** Mean over the frames of the RMS difference in dB, 200 Hz .. 5 kHz, after removing the mean level difference. */
    double envelopeDifferenceDb (const Envelopes& in, const Envelopes& out)
    {
        const int from = (int) std::ceil (200.0 * frameLength / fs), to = (int) (5000.0 * frameLength / fs);
        double total = 0.0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            const auto& a = in[i];
            const auto& b = out[i];
            double mean = 0.0;
            for (int k = from; k <= to; ++k)
                mean += b[(size_t) k] - a[(size_t) k];
            mean /= (to - from + 1);
            double sum = 0.0;
            for (int k = from; k <= to; ++k)
                sum += std::pow (b[(size_t) k] - a[(size_t) k] - mean, 2.0);
            total += std::sqrt (sum / (to - from + 1));
        }
        return in.empty() ? 0.0 : total / (double) in.size();
    }

    /** The same for the whole of the output, aligned to the input. */
    double envelopeDifferenceDb (const std::vector<double>& in, const std::vector<int>& voiced, const std::vector<double>& out,
                                 Smoothing smoothing)
    {
        return envelopeDifferenceDb (envelopesAt (in, voiced, 0, smoothing), envelopesAt (out, voiced, delayOf (in, out), smoothing));
    }
} // namespace

void printFormantFigures()
{
    const int intervals[] = { -12, -5, 7, 12 };
    std::printf ("\nFormants of one voice, 48 kHz: vowels (LPC, worst of F1..F3 in %% from the input's), off -> on (ideal)\n");
    std::printf ("  vowel  f0   input F1    F2    F3 |");
    for (int semitones : intervals)
        std::printf ("          %+3d      ", semitones);
    std::printf ("\n");
    double worstOn = 0.0;
    for (const auto& v : vowels)
        for (double f0 : { 110.0, 220.0 })
        {
            const auto x = vowel (v, f0);
            const auto in = lpcFormants (x);
            std::printf ("  %-5s %4.0f  %6.0f %5.0f %5.0f |", v.name, f0, in.size() > 0 ? in[0] : 0.0, in.size() > 1 ? in[1] : 0.0,
                         in.size() > 2 ? in[2] : 0.0);
            for (int semitones : intervals)
            {
                const double off = worstDeviationPercent (in, lpcFormants (shift (x, semitones, false)));
                const double on = worstDeviationPercent (in, lpcFormants (shift (x, semitones, true)));
                const double ideal = worstDeviationPercent (in, lpcFormants (vowel (v, f0 * std::pow (2.0, semitones / 12.0))));
                worstOn = std::max (worstOn, on);
                std::printf ("  %5.1f %5.1f (%4.1f)", off, on, ideal);
            }
            std::printf ("\n");
            std::fflush (stdout);
        }
    std::printf ("  worst with preservation on: %.1f %% (target 5 %%)\n", worstOn);

    std::printf ("\nThe same voices' partials against the vowel made at the output's pitch (200 Hz .. 5 kHz, within 60 dB\n"
                 "of its loudest, dB RMS), off -> on; and the gain the input's F3 needs there, E(F3) / E(F3 / ratio)\n");
    for (const auto& v : vowels)
        for (double f0 : { 110.0, 220.0 })
        {
            const auto x = vowel (v, f0);
            std::printf ("  %-5s %4.0f  |", v.name, f0);
            for (int semitones : intervals)
            {
                const double ratio = std::pow (2.0, semitones / 12.0);
                const auto ideal = vowel (v, f0 * ratio);
                std::printf ("  %+3d: %4.1f -> %4.1f  %+5.1f dB", semitones, partialDifferenceDb (shift (x, semitones, false), ideal, f0 * ratio),
                             partialDifferenceDb (shift (x, semitones, true), ideal, f0 * ratio),
                             envelopeGainDb (v, v.formants[2], v.formants[2] / ratio));
            }
            std::printf ("\n");
            std::fflush (stdout);
        }

    std::printf ("\nSpeech (espeak-ng), smoothed envelope of voiced frames against the input's, 200 Hz .. 5 kHz, dB RMS, off -> on\n");
    const std::pair<Smoothing, const char*> smoothings[] = { { Smoothing::meanOfLog, "cepstrum" }, { Smoothing::trueEnvelope, "true env." } };
    for (const char* voice : { "en-us+m3", "en-us+f3" })
    {
        const auto x = speech (voice);
        if (x.empty())
        {
            std::printf ("  %-9s (espeak-ng or sox did not run)\n", voice);
            continue;
        }
        const auto voiced = voicedFrames (x);
        const int intervals[] = { 0, 7, -12 };
        std::vector<double> shifted[2][3];
        for (int i = 0; i < 3; ++i)
            for (int on = 0; on < 2; ++on)
                shifted[on][i] = shift (x, intervals[i], on == 1);
        for (const auto& [smoothing, name] : smoothings)
        {
            const auto input = envelopesAt (x, voiced, 0, smoothing);
            const auto difference = [&] (const std::vector<double>& y)
            { return envelopeDifferenceDb (input, envelopesAt (y, voiced, delayOf (x, y), smoothing)); };
            // The true envelope takes a while: the outputs are measured side by side.
            std::future<double> differences[2][3];
            for (int i = 0; i < 3; ++i)
                for (int on = 0; on < 2; ++on)
                    differences[on][i] = std::async (std::launch::async, difference, std::cref (shifted[on][i]));
            std::printf ("  %-9s %-9s %4zu voiced frames", voice, name, voiced.size());
            for (int i = 0; i < 3; ++i)
                std::printf ("  %+3d: %4.1f -> %4.1f", intervals[i], differences[0][i].get(), differences[1][i].get());
            std::printf ("\n");
            std::fflush (stdout);
        }
    }

    // What the measure gives for a change of pitch that keeps the formants
    // exactly: espeak-ng speaking the phrase at two pitches (its timing
    // drifts a little between them, which adds to the figure).
    const std::tuple<const char*, int, int> repitched[] = { { "en-us+m3", 40, 70 }, { "en-us+f3", 40, 90 } };
    for (const auto& [smoothing, name] : smoothings)
    {
        std::printf ("  espeak-ng's own change of pitch, formants kept, %-9s:", name);
        for (const auto& [voice, from, to] : repitched)
        {
            const auto low = speech (voice, from), high = speech (voice, to);
            if (low.empty() || high.empty())
                continue;
            std::printf ("  %s -p %d -> -p %d: %4.1f", voice, from, to, envelopeDifferenceDb (low, voicedFrames (low), high, smoothing));
        }
        std::printf ("\n");
    }

    std::printf ("\nFormant shift +3 at 0 semitones: formant ratio (target 1.189 +- 0.03) and pitch change;\n"
                 "(ideal): the same for the vowel made with its formants moved; partials: the output's against that vowel's\n");
    const double factor = std::pow (2.0, 3.0 / 12.0);
    for (const auto& v : vowels)
        for (double f0 : { 110.0, 220.0 })
        {
            const auto x = vowel (v, f0);
            const auto in = lpcFormants (x);
            const auto y = shift (x, 0, true, 3.0f);
            const auto moved = vowel (v, f0, factor);
            const auto out = lpcFormants (y), ideal = lpcFormants (moved);
            std::printf ("  %-5s %4.0f  ratios", v.name, f0);
            for (size_t i = 0; i < 3 && i < in.size(); ++i)
                std::printf (" %5.3f", nearest (out, in[i] * factor) / in[i]);
            std::printf ("  (ideal");
            for (size_t i = 0; i < 3 && i < in.size(); ++i)
                std::printf (" %5.3f", nearest (ideal, in[i] * factor) / in[i]);
            std::printf (")");
            std::printf ("   partials %4.1f dB", partialDifferenceDb (y, moved, f0));
            const double cents = 1200.0 * std::log2 (peakFrequency (y, f0) / peakFrequency (x, f0));
            std::printf ("   pitch %+5.2f ct\n", cents);
            std::fflush (stdout);
        }
}
} // namespace quality
