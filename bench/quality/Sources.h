#pragma once

#include <string>
#include <vector>

namespace quality
{
/** Band-limited sawtooth: the sum of sin (2 pi k f0 t) / k for every harmonic
    below 20 kHz, times 0.25. */
std::vector<double> sawtooth (double f0, double fs, double seconds);

/** Mono 32-bit float samples that a shell command writes to its output;
    empty if the command fails. */
std::vector<double> readFloatsFrom (const std::string& command);
} // namespace quality
