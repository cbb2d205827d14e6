#pragma once

#include <cstdint>
#include <memory>

/** The phase-vocoder step on the bins of one frame, in place.

    For every bin k from 1 to half - 1 of a spectrum in the RealFFT layout,
    with magnitude m[k] and analysed phase phi[k]:

    - k is a peak when m[k] > m[k - 1], m[k] > m[k - 2], m[k] >= m[k + 1] and
      m[k] >= m[k + 2], where neighbours outside 1 .. half - 1 count as zero
      (so a zero magnitude is never a peak);
    - a peak's synthesis phase is the classic one: e = k * binPhaseStep,
      d = wrap (phi - lastPhase[k] - e), s = wrap ((d + e) * ratio + phaseSum[k]);
    - every other bin j follows its nearest peak p (halfway between two, the
      upper one): s[j] = wrap (s[p] + phi[j] - phi[p]), so the bins that carry
      one partial keep the phase relation the analysis found and the partial
      cannot cancel itself; a frame without peaks (silence) takes the classic
      phase in every bin;
    - the bin becomes m e^(i s); lastPhase[k] = phi, phaseSum[k] = s.
    DC and Nyquist stay as analysed.

    This is where a shifter spends most of its time, so the audio path works
    on vectors (four bins on SSE2, eight on AVX2 with FMA where the processor
    has them) with polynomial arc tangent and sine/cosine. The reference runs
    the same polynomials one bin at a time; every path carries on the same
    phase bits as the reference (lastPhase, phaseSum), and the same
    rectangular values up to rounding (AVX2 fuses the sine and cosine's
    multiply-adds). wrap is exact on every path (see wrapPhase), so the
    phases never depend on the instruction set. */
namespace phasevocoder
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

/** Principal value in [-pi, pi]: fmod (x + pi, 2 pi) - pi for x >= 0,
    fmod (x - pi, 2 pi) + pi below, in float. */
float wrapPhase (float x);

/** Peaks in bin order from entry 1, as the AVX2 step lists them; upperFrom
    is the first bin that follows the next entry rather than this one. */
struct PeakList
{
    int32_t *bin, *upperFrom;
    float *phase, *lastPhase, *sum;
};

/** Working memory of the step for frames of up to maxHalf bins; allocated
    off the audio thread, contents meaningless between frames. */
class PhaseStepScratch
{
public:
    void allocate (int maxHalf);
    int capacity() const { return maxHalf; }

    /** Magnitudes with two zero bins either side and room for a vector past the end. */
    float* magnitudeOfBin0() const { return magnitudes.get() + 1; }
    /** Per bin, the synthesis and analysed phase of the peak it follows (SSE2). */
    float* followedSum() const { return peakSums.get(); }
    float* followedPhase() const { return peakPhases.get(); }
    /** Per vector of bins, which of them are peaks. */
    int32_t* peakBits() const { return bits.get(); }
    /** The peaks as a list (AVX2). */
    PeakList peakList() const { return { listBins.get(), listUpperFrom.get(), listPhases.get(), listLastPhases.get(), listSums.get() }; }

private:
    std::unique_ptr<float[]> magnitudes, peakSums, peakPhases, listPhases, listLastPhases, listSums;
    std::unique_ptr<int32_t[]> bits, listBins, listUpperFrom;
    int maxHalf = 0;
};

// Audio thread. scratch must hold half bins; lastPhase and phaseSum hold
// phases within [-pi, pi], as the step leaves them.
void advanceBinPhases (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio,
                       const PhaseStepScratch& scratch);

/** The same one bin at a time, with the nearest peak found by searching outwards. */
void advanceBinPhasesReference (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep,
                                float ratio);

/** The reference with the C library's atan2, cos and sin instead of the
    polynomials: what their accuracy is measured against. */
void advanceBinPhasesLibrary (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio);
} // namespace phasevocoder
