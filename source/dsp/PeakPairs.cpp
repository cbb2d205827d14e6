#include "PeakPairs.h"

#include "Float4.h"
#include "PhaseAdvance.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace phasevocoder
{
namespace
{
    using Complex = std::complex<double>;

    /** The transform of a Hann window centred at zero, x bins from a
        partial, over the window's length (see PeakPairs). */
    double windowShapeExact (double x)
    {
        auto sinc = [] (double y) { return std::abs (y) < 1.0e-9 ? 1.0 : std::sin (M_PI * y) / (M_PI * y); };
        return 0.5 * sinc (x) + 0.25 * (sinc (x - 1.0) + sinc (x + 1.0));
    }

    /** The least-squares amplitudes of two partials at f[0], f[1] (in bins)
        over bins first .. first + count - 1; false when the shapes cannot
        be told apart. residual: the energy the fit leaves. */
    template <typename Shape>
    bool fitPair (const Complex* x, int first, int count, const double* f, Shape windowShape, Complex* a, double& residual)
    {
        double w[2][6];
        double g11 = 0.0, g12 = 0.0, g22 = 0.0;
        Complex r1 = 0.0, r2 = 0.0;
        for (int i = 0; i < count; ++i)
        {
            w[0][i] = windowShape (first + i - f[0]);
            w[1][i] = windowShape (first + i - f[1]);
            g11 += w[0][i] * w[0][i];
            g12 += w[0][i] * w[1][i];
            g22 += w[1][i] * w[1][i];
            r1 += w[0][i] * x[i];
            r2 += w[1][i] * x[i];
        }
        const double det = g11 * g22 - g12 * g12;
        if (! (det > 1.0e-6 * g11 * g22))
            return false;
        a[0] = (g22 * r1 - g12 * r2) / det;
        a[1] = (g11 * r2 - g12 * r1) / det;
        residual = 0.0;
        for (int i = 0; i < count; ++i)
            residual += std::norm (x[i] - a[0] * w[0][i] - a[1] * w[1][i]);
        return true;
    }

    double wrap (double x) { return std::remainder (x, 2.0 * M_PI); }
} // namespace

const float* PeakPairs::shapeTable()
{
    static const auto table = [] {
        std::vector<float> values ((size_t) shapeSize);
        for (int i = 0; i < shapeSize; ++i)
            values[(size_t) i] = (float) windowShapeExact ((double) (i - shapeSize / 2) / shapeSteps);
        return values;
    }();
    return table.data();
}

void PeakPairs::allocate (int maxHalf)
{
    capacity = maxHalf;
    power = std::make_unique<float[]> ((size_t) (maxHalf + 16));
    shape = shapeTable(); // made on the first call, here and never on the audio thread
    // A pair and the room it keeps clear take at least six bins.
    found = std::make_unique<Pair[]> ((size_t) (maxHalf / 6 + 2));
}

void PeakPairs::find (const float* spectrum, int half, int end, const float* lastMagnitude, const float* lastPhase,
                      const float* phaseSum)
{
    pairs = 0;
    lastEnergy = lastMagnitude[0];
    // Pairs and the bins that decide them lie below the cut; the whole
    // frame's energy only matters for the onset test, which rebuild() makes
    // with the step's own figure.
    const int top = std::min (std::min (end, half) + 3, half); // bins 1 .. top - 1 are looked at
    if (half > capacity || top < 8 || ! (lastEnergy > 0.0f))
        return;

    // power[k + 3] for bin k, zero outside 1 .. top - 1 (and for the
    // vectors' reach past top).
    using simd::Float4;
    float* p = power.get() + 3;
    std::fill_n (p - 3, 4, 0.0f);
    int k = 1;
    Float4 loudestV = Float4::broadcast (0.0f);
    for (; k + 4 <= top; k += 4)
    {
        const Float4 re = Float4::load (spectrum + k), im = Float4::load (spectrum + half + k);
        const Float4 binPower = re * re + im * im;
        simd::store (p + k, binPower);
        loudestV = simd::max (loudestV, binPower);
    }
    float loudest = 0.0f;
    for (; k < top; ++k)
    {
        p[k] = spectrum[k] * spectrum[k] + spectrum[half + k] * spectrum[half + k];
        loudest = std::max (loudest, p[k]);
    }
    alignas (16) float lanes[4];
    simd::store (lanes, loudestV);
    loudest = std::max ({ loudest, lanes[0], lanes[1], lanes[2], lanes[3] });
    std::fill_n (p + top, 8, 0.0f);

    // A partial here is a bin louder than the one below it and no quieter
    // than the one above (the phase step's own peaks need two bins either
    // side, which two partials 2 bins apart never both have), within 20 dB
    // of the loudest bin within 3 of it (the window's side lobes lie 31 dB
    // down), not 60 dB under the last frame's energy, and within 30 dB of
    // the loudest bin below the cut. Quieter pairs are left to the step:
    // their sidebands lie far under that bin, and the noise floor's chance
    // peaks, which the frames' overlap keeps in place from one frame to the
    // next, stay out of the search.
    const double floor = std::max (1.0e-6 * lastEnergy, 1.0e-3 * (double) loudest);
    auto isPartial = [floor] (auto m, int k) {
        const double here = m (k);
        if (! (here > m (k - 1) && here >= m (k + 1) && here >= floor))
            return false;
        double around = 0.0;
        for (int j = k - 3; j <= k + 3; ++j)
            around = std::max (around, (double) m (j));
        return here >= 0.01 * around;
    };
    auto now = [p] (int k) { return p[k]; };
    auto before = [lastMagnitude, half] (int k) {
        const double m = k >= 1 && k < half ? lastMagnitude[k] : 0.0;
        return m * m;
    };

    const int last = std::min (end, half) - 2; // a pair's bins stay below end
    auto consider = [&] (int below, int first, int second, int above) {
        if (first < 2 || second > last || second - first < 2 || second - first > 3 || first - below <= 3 || above - second <= 3)
            return;
        // Only a pair that was there in the last frame too: its partials'
        // advance since then gives their frequencies, and noise, whose peaks
        // rarely stay put, is left to the step.
        if (! (isPartial (before, first) && isPartial (before, second)))
            return;
        // Steady partials keep their level within 3 dB from frame to frame
        // (the beat moves a peak by far less); noise rarely does.
        for (const int bin : { first, second })
            if (! (p[bin] < 2.0 * before (bin) && before (bin) < 2.0 * p[bin]))
                return;
        auto& pair = found[(size_t) pairs++];
        pair.low = first;
        pair.high = second;
        for (int c = 0; c < second - first + 3; ++c)
        {
            pair.analysed[c][0] = spectrum[first - 1 + c];
            pair.analysed[c][1] = -spectrum[half + first - 1 + c];
        }
        for (int j = 0; j < 2; ++j)
        {
            const int bin = j == 0 ? first : second;
            pair.lastArg[j] = lastPhase[bin];
            pair.lastSum[j] = phaseSum[bin];
        }
    };

    // Four bins at a time, the cheap part of the partial test first: louder
    // than the bin below, no quieter than the one above, above the floor. Of
    // the last three partials (oldest first), the newer two are a pair if the
    // oldest and the next partial keep their distance.
    int partials[3] = { -100, -100, -100 };
    const Float4 floorV = Float4::broadcast ((float) floor);
    for (int first = 1; first < top; first += 4)
    {
        const Float4 here = Float4::load (p + first);
        const Float4 candidates = simd::bitAnd (simd::bitAnd (simd::greaterThan (here, Float4::load (p + first - 1)),
                                                              simd::greaterOrEqual (here, Float4::load (p + first + 1))),
                                                simd::greaterOrEqual (here, floorV));
        for (int bits = simd::laneBits (candidates); bits != 0; bits &= bits - 1)
        {
            const int bin = first + __builtin_ctz ((unsigned) bits);
            if (bin >= top)
                break;
            if (! isPartial (now, bin)) // a side lobe of something louder
                continue;
            consider (partials[0], partials[1], partials[2], bin);
            partials[0] = partials[1];
            partials[1] = partials[2];
            partials[2] = bin;
        }
    }
    consider (partials[0], partials[1], partials[2], top < half ? top + 3 : 1 << 20);
}

void PeakPairs::rebuild (float* spectrum, int half, float binPhaseStep, float ratio, float* lastPhase, float* phaseSum,
                         const float* lastMagnitude) const
{
    if (lastEnergy < 0.5f * lastMagnitude[0])
        return; // an onset: the step lets its bins start afresh

    // The window's shape from the table, linearly interpolated.
    auto windowShape = [table = shape] (double x) {
        const double position = std::clamp (x * shapeSteps + shapeSize / 2, 0.0, (double) (shapeSize - 2));
        const int i = (int) position;
        return table[i] + (position - i) * (table[i + 1] - table[i]);
    };
    for (int i = 0; i < pairs; ++i)
    {
        const Pair& pair = found[(size_t) i];
        const int first = pair.low - 1, count = pair.high - pair.low + 3;
        Complex x[6];
        for (int c = 0; c < count; ++c)
            x[c] = Complex (pair.analysed[c][0], pair.analysed[c][1]);

        const int bins[2] = { pair.low, pair.high };
        double f[2];
        for (int j = 0; j < 2; ++j)
        {
            const int k = bins[j] - first; // its place in x
            const double a = std::log (std::norm (x[k - 1]) + 1.0e-30), b = std::log (std::norm (x[k]) + 1.0e-30),
                         c = std::log (std::norm (x[k + 1]) + 1.0e-30);
            const double curve = a - 2.0 * b + c;
            f[j] = bins[j] + (curve < 0.0 ? std::clamp (0.5 * (a - c) / curve, -0.5, 0.5) : 0.0);
        }

        Complex amplitude[2];
        double residual = 0.0;
        if (! fitPair (x, first, count, f, windowShape, amplitude, residual))
            continue;

        double advance[2] = { 0.0, 0.0 };
        auto advances = [&] {
            for (int j = 0; j < 2; ++j)
            {
                const double expected = f[j] * binPhaseStep;
                advance[j] = wrap (std::arg (amplitude[j]) - pair.lastArg[j] - expected) + expected;
            }
        };
        advances();
        const double refined[2] = { advance[0] / binPhaseStep, advance[1] / binPhaseStep };
        if (std::abs (refined[0] - bins[0]) < 1.5 && std::abs (refined[1] - bins[1]) < 1.5 && refined[0] < refined[1])
        {
            f[0] = refined[0];
            f[1] = refined[1];
            if (! fitPair (x, first, count, f, windowShape, amplitude, residual))
                continue;
            advances();
        }

        double energy = 0.0;
        for (int c = 0; c < count; ++c)
            energy += std::norm (x[c]);
        if (! (residual <= 0.01 * energy))
            continue;

        // Each partial goes on from the synthesis phase its bin had, whether
        // the last frame rebuilt the pair or left it to the step.
        double synthesis[2];
        for (int j = 0; j < 2; ++j)
            synthesis[j] = wrap (pair.lastSum[j] + ratio * advance[j]);

        for (int c = 0; c < count; ++c)
        {
            const int k = first + c;
            Complex y = 0.0;
            for (int j = 0; j < 2; ++j)
                y += std::polar (std::abs (amplitude[j]), synthesis[j]) * windowShape (k - f[j]);
            spectrum[k] = (float) y.real();
            spectrum[half + k] = (float) -y.imag();
            phaseSum[k] = (float) std::arg (y);
        }
        for (int j = 0; j < 2; ++j)
        {
            lastPhase[bins[j]] = (float) std::arg (amplitude[j]);
            phaseSum[bins[j]] = (float) synthesis[j];
        }
    }
}
} // namespace phasevocoder
