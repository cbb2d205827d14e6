#pragma once

#include "PhaseVocoder.h"
#include "RealFFT.h"

#include <array>
#include <cstdint>

/** The smoothed spectral envelope of one channel of the voices' input: the
    formants that a voice keeps when formant preservation is on.

    Every hop samples, the last frame of 2048 samples is Hann-windowed and
    transformed, and:
    1. The period T is the lag between 1 ms and 1/60 s (within the frame)
       where the frame's autocorrelation, over the lag-zero value and over
       the window's own autocorrelation, is largest and above 0.5; of several
       lags scoring at least 0.9 of that, the shortest. Otherwise there is no
       clear period (noise, chords, silence).
    2. The log magnitudes, floored 110 dB below the frame's peak, are raised to
       their largest value within half a partial spacing (N / 2T bins; one
       bin without a period), so the envelope runs along the partials' peaks
       rather than halfway down to the gaps between them. Below the lowest
       partial (a bin that is the largest within that reach, within 105 dB of
       the peak) and above the highest, they are held at that partial's
       level: a lone tone leaves a flat envelope.
    3. Their real cepstrum is liftered by a raised-cosine half window of
       length L and transformed back. L = T, so the lifter's first zero falls
       on the partials' ripple: a high voice's partials are not taken for
       formants, and a low voice keeps the finer detail its dense partials
       show. Without a period, L is 1 ms: a broad envelope.
    A frame with no signal at all (below about -100 dBFS) leaves a flat one.

    The envelope is a table of natural-log magnitudes at the 1025 bin
    frequencies of the frame, and the same in linear magnitudes, read by any
    frame length through logMagnitudeAt() and magnitudeAt(); only ratios
    between two points of it matter.

    Use: setSampleRate(), reset(), then push() every input sample. The
    analysis runs inside push() only while enabled; the table holds the last
    result. Everything allocates at construction; push() runs on the audio
    thread. */
class SpectralEnvelope
{
public:
    static constexpr int frameSize = 2048;
    static constexpr int half = frameSize / 2;
    static constexpr int hop = 512;

    SpectralEnvelope();

    /** Fixes the pitch search range in samples (1 ms up to 1/60 s, within the frame). */
    void setSampleRate (float sampleRate);
    /** Empties the frame and flattens the envelope. */
    void reset();

    /** While disabled, samples are still collected but not analysed. */
    void setEnabled (bool shouldAnalyse) { enabled = shouldAnalyse; }

    // Audio thread.
    void push (float x)
    {
        fifo[(size_t) writePosition] = x;
        if (++writePosition == frameSize)
            finishHop();
    }

    /** ln |envelope| at a position in bins of the 2048-point frame, linearly
        interpolated and held at the ends. */
    float logMagnitudeAt (float bin) const { return interpolate (table, bin); }

    /** |envelope| at a position in bins, as logMagnitudeAt() but linear. */
    float magnitudeAt (float bin) const { return interpolate (linear, bin); }

    const float* logMagnitudes() const { return table.data(); }
    /** e^logMagnitudes(): always positive and finite. */
    const float* magnitudes() const { return linear.data(); }
    /** Changes whenever the envelope does. */
    uint32_t getVersion() const { return version; }
    /** The lifter length the last analysis used (0 when the frame was silent). */
    int getLifterLength() const { return lifterLength; }

private:
    using Table = std::array<float, half + 1>;
    /** A table's value at a fractional bin, linear between bins and held at the ends. */
    static float interpolate (const Table& values, float bin)
    {
        if (! (bin > 0.0f))
            return values[0];
        if (bin >= (float) half)
            return values[(size_t) half];
        const int i = (int) bin;
        const float t = bin - (float) i;
        return values[(size_t) i] + t * (values[(size_t) i + 1] - values[(size_t) i]);
    }

    void finishHop();
    void analyse();
    /** In the raised log magnitudes (in spectrum), holds the bins below the
        lowest partial and above the highest at that partial's level. */
    void holdBeyondOuterPartials (float peakLog);
    /** out[k] = the largest of in[k - reach .. k + reach] within bins 0 .. half. */
    void raiseToLocalMaximum (const float* in, float* out, int reach);
    /** The period in samples where the frame's autocorrelation (times N,
        lags 0 .. half) shows a clear one, or 0. */
    int findPeriod (const float* autocorrelation) const;

    rfft::FixedSizeFFT<frameSize> transform;
    HannWindow window { frameSize };

    std::array<float, frameSize> fifo {}, work {}, spectrum {};
    Table table {}, linear {}, peaks {}, windowCorrelation {};
    std::array<float, 2 * (half + 1)> blockMaxima {};
    int writePosition = 0;
    bool enabled = false;
    uint32_t version = 0;

    int shortestPeriod = 48;
    int longestPeriod = 800;
    int unvoicedLifter = 48;
    int lifterLength = 0;
};
