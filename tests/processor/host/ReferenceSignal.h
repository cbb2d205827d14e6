#pragma once

// The signal both the in-process reference render and the hosted plug-ins
// process, so their outputs can be compared sample by sample.

#include <cmath>
#include <cstdio>
#include <vector>

namespace referencesignal
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 60;
constexpr int numChannels = 2;

/** Two different plucked tones, one per channel, with attacks the swell reacts to. */
inline float inputSample (int channel, int index)
{
    const double t = (double) (index % 9600) / sampleRate;
    const double f = channel == 0 ? 220.0 : 330.0;
    return (float) (0.3 * std::exp (-4.0 * t) * (std::sin (2.0 * M_PI * f * t) + 0.3 * std::sin (4.0 * M_PI * f * t)));
}

/** Writes channel-interleaved float samples; false when the file cannot be written. */
inline bool save (const char* path, const std::vector<float>& interleaved)
{
    std::FILE* file = std::fopen (path, "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite (interleaved.data(), sizeof (float), interleaved.size(), file) == interleaved.size();
    return std::fclose (file) == 0 && ok;
}

inline std::vector<float> load (const char* path)
{
    std::vector<float> samples;
    if (std::FILE* file = std::fopen (path, "rb"))
    {
        float buffer[1024];
        size_t n;
        while ((n = std::fread (buffer, sizeof (float), 1024, file)) > 0)
            samples.insert (samples.end(), buffer, buffer + n);
        std::fclose (file);
    }
    return samples;
}
} // namespace referencesignal
