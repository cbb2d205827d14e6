#pragma once

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace quality
{
constexpr double twoPi = 6.283185307179586;

/** In-place radix-2 transform of a power-of-two length, double precision. */
inline void transform (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> unit = std::polar (1.0, -twoPi / (double) len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= unit;
            }
        }
    }
}
/** x[start .. start + span) under a Hann window, zero-padded to the power of
    two at or above minimumLength, transformed. */
inline std::vector<std::complex<double>> hannSpectrum (const std::vector<double>& x, int start, int span, size_t minimumLength)
{
    size_t n = 1;
    while (n < minimumLength)
        n <<= 1;
    std::vector<std::complex<double>> a (n);
    for (int i = 0; i < span; ++i)
        a[(size_t) i] = x[(size_t) (start + i)] * 0.5 * (1.0 - std::cos (twoPi * i / (span - 1)));
    transform (a);
    return a;
}
} // namespace quality
