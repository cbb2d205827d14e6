// Noise-to-harmonic ratio (NHR) of one voice: the energy from 20 Hz to 10 kHz
// lying more than 4 Hz from every harmonic of the shifted fundamental, over
// the energy within 4 Hz of them, in dB, from one Hann window over 0.7 s ..
// 2.2 s of the output. Sources are 2.5 s long: band-limited sawtooths
// (sum of sin (2 pi k f0 t) / k below 20 kHz, times 0.25) and plucked strings
// from sox ("synth 2.5 pluck F0 vol 0.4"). Intervals whose target
// fundamental lies below 40 Hz are left out.

#include "HarmonicNoise.h"

#include "Fourier.h"
#include "Sources.h"
#include "PVPitchShifterFixLen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace quality
{
namespace
{
    constexpr double sourceSeconds = 2.5;
    constexpr double spanStart = 0.7, spanEnd = 2.2;
    constexpr double lowestTarget = 40.0;
    constexpr double harmonicWidthHz = 4.0;
    constexpr double cleanDb = -25.0, acceptableDb = -20.0;

    struct Source
    {
        std::string name;
        double f0;
        bool plucked;
    };

    const Source sources[] = {
        { "saw", 82.41, false }, { "saw", 110.0, false }, { "saw", 146.83, false }, { "saw", 220.0, false },
        { "saw", 440.0, false }, { "pluck", 82.41, true }, { "pluck", 110.0, true },
    };

    /** sox's plucked string, repeatable (-R), as floats through a pipe; empty if sox fails. */
    std::vector<double> pluck (double f0, double fs)
    {
        char command[256];
        std::snprintf (command, sizeof (command),
                       "sox -R -n -r %.0f -c 1 -t raw -e floating-point -b 32 - synth %.1f pluck %.2f vol 0.4 2>/dev/null",
                       fs, sourceSeconds, f0);
        return readFloatsFrom (command);
    }

    std::vector<double> shift (const std::vector<double>& x, float ratio)
    {
        auto voice = std::make_unique<PVPitchShifterFixLen>();
        voice->setRatio (ratio);
        voice->update();
        voice->reset();
        auto y = x;
        for (auto& s : y)
            voice->processMono (s);
        return y;
    }

    double noiseToHarmonicDb (const std::vector<double>& y, double fs, double fundamental)
    {
        const int start = (int) std::lround (spanStart * fs), end = (int) std::lround (spanEnd * fs);
        const int span = end - start;
        const auto a = hannSpectrum (y, start, span, 2 * (size_t) span);

        double harmonic = 0.0, noise = 0.0;
        const double binHz = fs / (double) a.size();
        for (auto k = (size_t) std::ceil (20.0 / binHz); k * binHz <= 10000.0; ++k)
        {
            const double f = k * binHz;
            const double nearest = std::max (1.0, std::round (f / fundamental)) * fundamental;
            (std::abs (f - nearest) <= harmonicWidthHz ? harmonic : noise) += std::norm (a[k]);
        }
        return 10.0 * std::log10 (std::max (noise, 1e-30) / std::max (harmonic, 1e-30));
    }
} // namespace

void printSoundMap (const std::vector<double>& rates, const std::vector<int>& intervals)
{
    std::printf ("\nSound map: noise-to-harmonic ratio of one voice (dB, lower is cleaner), 0.7 .. 2.2 s of 2.5 s sources;\n"
                 "'dry' is the source itself; '.' marks a target fundamental below 40 Hz.\n");
    double worst = -1e9;
    std::string worstCell;
    int cells = 0, clean = 0, acceptable = 0;
    for (double fs : rates)
    {
        std::printf ("\n%.0f Hz\n  source          dry |", fs);
        for (int semitones : intervals)
            std::printf (" %+6d", semitones);
        std::printf ("\n");
        for (const auto& source : sources)
        {
            const auto x = source.plucked ? pluck (source.f0, fs) : sawtooth (source.f0, fs, sourceSeconds);
            std::printf ("  %-5s %6.2f Hz", source.name.c_str(), source.f0);
            if (x.size() < (size_t) (sourceSeconds * fs) - 1)
            {
                std::printf ("  (sox did not run)\n");
                continue;
            }
            std::printf (" %6.1f |", noiseToHarmonicDb (x, fs, source.f0));
            for (int semitones : intervals)
            {
                const double target = source.f0 * std::pow (2.0, semitones / 12.0);
                if (target < lowestTarget)
                {
                    std::printf ("      .");
                    continue;
                }
                const double nhr = noiseToHarmonicDb (shift (x, (float) std::pow (2.0, semitones / 12.0)), fs, target);
                std::printf (" %6.1f", nhr);
                ++cells;
                clean += nhr <= cleanDb ? 1 : 0;
                acceptable += nhr <= acceptableDb ? 1 : 0;
                if (nhr > worst)
                {
                    worst = nhr;
                    char cell[96];
                    std::snprintf (cell, sizeof (cell), "%s %.2f Hz at %+d, %.0f Hz", source.name.c_str(), source.f0,
                                   semitones, fs);
                    worstCell = cell;
                }
            }
            std::printf ("\n");
            std::fflush (stdout);
        }
    }
    if (cells > 0)
        std::printf ("\n  worst cell %.1f dB (%s); %d of %d cells at %.0f dB or lower (%.0f %%), %d at %.0f dB or lower\n",
                     worst, worstCell.c_str(), clean, cells, cleanDb, 100.0 * clean / cells, acceptable, acceptableDb);
}
} // namespace quality
