#pragma once

/** The phase-vocoder step on the bins of one frame, in place.

    For every bin k from 1 to half - 1 of a spectrum in the RealFFT layout:
    magnitude m and phase phi of the bin; expected advance e = k * binPhaseStep;
    deviation d = wrap (phi - lastPhase[k] - e); synthesis phase
    s = wrap ((d + e) * ratio + phaseSum[k]); the bin becomes m e^(i s);
    lastPhase[k] = phi, phaseSum[k] = s. DC and Nyquist stay as analysed.

    This loop is where a shifter spends most of its time (a square root, an
    arc tangent, a sine, a cosine and two wraps per bin), so the audio path
    uses a vector version with polynomial arc tangent and sine/cosine (a few
    float ulps from the C library): four bins at a time on SSE2, eight on
    AVX2 with FMA where the processor has them. The C library version is
    kept as the reference the fast one is measured against. */
namespace phasevocoder
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

/** Principal value in [-pi, pi]: fmod (x + pi, 2 pi) - pi for x >= 0,
    fmod (x - pi, 2 pi) + pi below. */
float wrapPhase (float x);

// Audio thread.
void advanceBinPhases (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio);

/** Bin by bin with std::sqrt, std::atan2, std::cos, std::sin and wrapPhase. */
void advanceBinPhasesReference (float* spectrum, float* lastPhase, float* phaseSum, int half, float binPhaseStep, float ratio);
} // namespace phasevocoder
