#pragma once

#include <cstdint>
#include <memory>

/** The phase-vocoder step on the bins of one frame, in place.

    For every bin k from 1 to half - 1 of a spectrum in the RealFFT layout,
    with magnitude m[k] and analysed phase phi[k], and lastPhase, lastMagnitude
    the previous frame's (zero after a reset):

    1. Every bin gets the classic phase: e = k * binPhaseStep,
       d = wrap (phi - lastPhase[k] - e), s = wrap ((d + e) * ratio + phaseSum[k]).
    2. k is a peak when m[k] > m[k - 1], m[k] > m[k - 2], m[k] >= m[k + 1] and
       m[k] >= m[k + 2], where neighbours outside 1 .. half - 1 count as zero.
    3. A peak p leads the bins around it when
       - it has just begun: lastMagnitude[p] < 0.6 m[p], in a frame whose
         energy rose by more than 3 dB: lastMagnitude[0], the last frame's
         energy, is below 0.5 E, with E the sum of m[k]^2 over bins
         1 .. half - 1 (in float: bin k into running sum (k - 1) mod 8 in bin
         order, then ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7)));
         lastMagnitude[0] = E afterwards; or
       - it is a resolved, steady partial: m[p - 2] <= 0.22 m[p] and
         m[p + 2] <= 0.22 m[p], and for each of p - 1, p + 1 within range,
         the angle between phi[j] - phi[p] and lastPhase[j] - lastPhase[p]
         is at most 0.5.
    4. A peak that has just begun restarts: s[p] = phi[p]. Its bins reach
       halfway to the neighbouring peaks (any peak, leading or not; a bin
       exactly halfway belongs to the upper peak; the first and last bins
       where there is no neighbour). A resolved peak's bins reach from p
       outwards on each side while the next bin is quieter than 0.05 m[p],
       or is no louder than the one before it and turned with the peak since
       the last frame (the angle between phi[j] - phi[p] and lastPhase[j] -
       lastPhase[p] is at most 1.0), and never past those halfway marks. Each of them takes s[j] = wrap (s[p] + phi[j] - phi[p]), so the
       bins of one partial keep the phase relation the analysis found and the
       partial cannot cancel itself. Every other bin keeps its classic phase:
       where partials lie closer than the frame resolves, or where a partial
       was not found as a peak, no bin is pulled to another partial's
       frequency; and an attack, whose bins all keep their analysed phases,
       is only resampled, not smeared ahead of itself.
    5. The bin becomes m e^(i s); lastPhase[k] = phi, phaseSum[k] = s,
       lastMagnitude[k] = m. DC and Nyquist stay as analysed.
    6. For a ratio above 1, the bins from firstAliasingBin (half, ratio) up
       would pass Nyquist once the frame is squeezed, and the shifter
       silences them: they become zero and keep their phaseSum (steps 1 and
       4 are not taken for them), while lastPhase and lastMagnitude are kept
       as for every bin. Steps 2 and 3 still see every bin, but a peak from
       that bin up leads only when it has just begun.
    lastMagnitude holds half entries: the frame's energy, then bins 1 .. half - 1.

    This is where a shifter spends most of its time, so the audio path works
    on vectors (four bins on SSE2, eight on AVX2 with FMA where the processor
    has them) with polynomial arc tangent and sine/cosine; the peaks and their
    bins are found one at a time, alike on every path. The reference runs
    the same polynomials one bin at a time; every path carries on the same
    phase bits as the reference (lastPhase, phaseSum, lastMagnitude), and the
    same rectangular values up to rounding (AVX2 fuses the sine and cosine's
    multiply-adds). wrap is exact on every path (see wrapPhase), so the
    phases never depend on the instruction set. */
namespace phasevocoder
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

/** ceil (half / ratio) for ratios above 1 (at least 1), half otherwise:
    the first bin that a frame squeezed by the ratio would fold back. */
int firstAliasingBin (int half, float ratio);

/** Principal value in [-pi, pi]: fmod (x + pi, 2 pi) - pi for x >= 0,
    fmod (x - pi, 2 pi) + pi below, in float. */
float wrapPhase (float x);

/** A peak that leads bins from .. to - 1 (itself among them), with its
    synthesis phase; begun: it restarts from its analysed phase. */
struct LockedPeak
{
    int32_t bin, from, to;
    bool begun;
    float sum;
};

/** Working memory of the step for frames of up to maxHalf bins; allocated
    off the audio thread, contents meaningless between frames. */
class PhaseStepScratch
{
public:
    void allocate (int maxHalf);
    int capacity() const { return maxHalf; }

    /** Magnitudes with two zero bins either side and room for a vector past the end. */
    float* magnitudeOfBin0() const { return magnitudes.get() + 2; }
    /** Per vector of bins, which of them are peaks. */
    int32_t* peakBits() const { return bits.get(); }
    /** Per bin: 1 where it follows a peak, with that peak's synthesis and analysed phase. */
    float* follows() const { return followFlags.get(); }
    float* followedSum() const { return peakSums.get(); }
    float* followedPhase() const { return peakPhases.get(); }
    /** Room for every peak of a frame (peaks are at least three bins apart). */
    LockedPeak* lockedPeaks() const { return peaks.get(); }

private:
    std::unique_ptr<float[]> magnitudes, followFlags, peakSums, peakPhases;
    std::unique_ptr<int32_t[]> bits;
    std::unique_ptr<LockedPeak[]> peaks;
    int maxHalf = 0;
};

// Audio thread. scratch must hold half bins; lastPhase and phaseSum hold
// phases within [-pi, pi], as the step leaves them.
void advanceBinPhases (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude, int half,
                       float binPhaseStep, float ratio, const PhaseStepScratch& scratch);

/** The same one bin at a time. */
void advanceBinPhasesReference (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude, int half,
                                float binPhaseStep, float ratio);

/** The reference with the C library's atan2, cos and sin instead of the
    polynomials: what their accuracy is measured against. */
void advanceBinPhasesLibrary (float* spectrum, float* lastPhase, float* phaseSum, float* lastMagnitude, int half,
                              float binPhaseStep, float ratio);
} // namespace phasevocoder
