/*
 * Builds test signals: a band-limited sawtooth summed harmonic by harmonic, and samples read as
 * raw floats from a shell command's output.
 */
#include "Sources.h"

#include "Fourier.h"

#include <cmath>
#include <cstdio>

namespace quality
{
std::vector<double> sawtooth (double f0, double fs, double seconds)
{
    const int length = (int) std::lround (seconds * fs);
    std::vector<double> x ((size_t) length, 0.0);
    // Harmonics strictly below 20 kHz; at f0 = 440 that is k = 1 .. 45, since 45 * 440 = 19800.
    for (int k = 1; k * f0 < 20000.0; ++k)
    {
        // sin (n w) by the rotation recurrence, re-anchored now and then.
        const double w = twoPi * k * f0 / fs;
        const double c = std::cos (w), s = std::sin (w);
        double re = 1.0, im = 0.0;
        for (int i = 0; i < length; ++i)
        {
            // Exact cos and sin every 4096 samples stop rounding drift in the rotation's amplitude
            // and phase.
            if (i % 4096 == 0)
            {
                re = std::cos (w * i);
                im = std::sin (w * i);
            }
            x[(size_t) i] += 0.25 * im / k;
            // next holds the new real part so that im is updated from the old re.
            const double next = re * c - im * s;
            im = re * s + im * c;
            re = next;
        }
    }
    return x;
}

std::vector<double> readFloatsFrom (const std::string& command)
{
    std::vector<double> x;
    if (FILE* pipe = popen (command.c_str(), "r"))
    {
        float block[4096];
        size_t n = 0;
        while ((n = std::fread (block, sizeof (float), 4096, pipe)) > 0)
            x.insert (x.end(), block, block + n);
        // A nonzero exit status discards everything read, so callers get an empty vector.
        if (pclose (pipe) != 0)
            x.clear();
    }
    return x;
}
} // namespace quality
