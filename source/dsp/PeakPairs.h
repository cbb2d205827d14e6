#pragma once

#include <memory>

namespace phasevocoder
{
/** Two partials a little more than two bins apart, such as two notes a
    semitone apart around 900 Hz in a 2048-sample frame, share their bins:
    every bin between them swells and fades with their beat. The phase step
    keeps each bin's magnitude, so the voice would keep the input's beat rate
    and leave sidebands at it (-13 dB for 880 + 932 Hz a fifth up), though
    the shifted partials should beat faster.

    This step takes such a pair apart and builds it again. On a rotated frame
    (window centre at time zero) each partial j shows in bin k as
    a_j W (k - f_j), W the window's transform; a_j is its complex amplitude at
    the window centre and f_j its frequency in bins. A pair is two peaks
    2 or 3 bins apart (a peak here: a bin louder than the one below it, no
    quieter than the one above, within 20 dB of the loudest bin within 3 of
    it, not 60 dB below the last frame's energy and within 30 dB of the
    loudest bin the frame keeps), with no other peak
    within 3 bins of either, in a frame that is not an onset (the phase
    step's frame energy rose by at most 3 dB) and wholly below the bins a
    squeezed frame silences, whose two bins were peaks in the last frame
    too, each within 3 dB of its level there. For its bins K = p1 - 1 .. p2 + 1:
      1. f_j is first the peak's parabola through the log magnitudes of
         bins p_j - 1 .. p_j + 1, and the amplitudes the least-squares fit of
         the two window shapes to K. Then each f_j is taken from the
         advance of arg a_j since the last frame (from lastPhase[p_j]; kept only if
         both lie within 1.5 bins of their peaks, in order), and the fit is
         made again.
      2. The pair is rebuilt only if the fit leaves at most 1 % of the
         energy in K.
      3. Each partial's synthesis phase moves on from phaseSum[p_j] by ratio
         times its advance, and the bins K become the sum of the two window
         shapes with the partials' magnitudes and those phases. So each
         partial keeps a steady level, and their beat comes out at the
         shifted rate.
      4. lastPhase[p_j] keeps arg a_j and phaseSum[p_j] the synthesis
         phase, for the next frame; the other bins of K keep the phase they
         now carry as their phaseSum.
    W is the transform of a Hann window centred at zero, over its length:
    W (x) = s (x) / 2 + (s (x - 1) + s (x + 1)) / 4, s (x) = sin (pi x) / (pi x),
    in float from a table of 1/256-bin steps over -8 .. 8 bins, linearly
    interpolated (the frame's finite length changes it by under 1e-5).

    Use: find() before the phase step (it reads what the last frame left),
    rebuild() after it. Frames of other kinds call neither. */
class PeakPairs
{
public:
    /** Scratch for frames of up to maxHalf bins; off the audio thread. */
    void allocate (int maxHalf);

    /** Finds the pairs in the analysed spectrum (RealFFT layout, half =
        N / 2), from bins below end only, and keeps their bins; reads the
        last frame's magnitudes (lastMagnitude[0] its energy), phases and
        synthesis phases. */
    void find (const float* spectrum, int half, int end, const float* lastMagnitude, const float* lastPhase, const float* phaseSum);

    /** After the phase step: unless the frame is an onset (lastMagnitude[0]
        now holds its energy), rebuilds the pairs' bins of spectrum (the
        step's output) and sets their lastPhase and phaseSum. */
    void rebuild (float* spectrum, int half, float binPhaseStep, float ratio, float* lastPhase, float* phaseSum,
                  const float* lastMagnitude) const;

    int count() const { return pairs; }

private:
    struct Pair
    {
        int low, high;
        float lastArg[2], lastSum[2];
        /** Bins low - 1 .. high + 1 as analysed: real and imaginary parts. */
        float analysed[6][2];
    };

    static constexpr int shapeSteps = 256, shapeSize = 16 * shapeSteps + 1;

    /** W at shapeSteps points per bin over -8 .. 8 bins, shared by all. */
    static const float* shapeTable();

    std::unique_ptr<float[]> power;
    const float* shape = nullptr;
    float lastEnergy = 0.0f;
    std::unique_ptr<Pair[]> found;
    int capacity = 0;
    int pairs = 0;
};
} // namespace phasevocoder
