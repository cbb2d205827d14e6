/*
 * Computes second-order filter coefficients from the cookbook formulas and runs them per sample in
 * Direct Form I. BiquadFilter keeps settings apart from coefficients: setters only store values,
 * and update() turns them into normalised coefficients through computeCoefficients().
 * BiquadFilterRT splits those into targets (coefficients) and the set in use (current). update()
 * sets targets and marks them pending, startGlide() turns the gap into a per-sample increment, and
 * each processed sample moves current one step until it lands on the targets.
 */
#include "BiquadFilter.h"

#include <algorithm>
#include <cmath>

BiquadFilter::BiquadFilter()
{
    name = "Biquad Filter";
    BiquadFilter::reset();
    BiquadFilter::initialise();
}

void BiquadFilter::setParameters (int newType, float newFrequency, float newQ, float newGainDb)
{
    type = newType;
    frequency = newFrequency;
    q = newQ;
    // Only the gain is limited here, so 30 dB is stored as 20; frequency and q are stored as
    // given.
    gainDb = std::clamp (newGainDb, -maxGainDb, maxGainDb);
}

BiquadCoefficients BiquadFilter::computeCoefficients (int type, double frequency, double q, double gainDb, double sampleRate)
{
    // At 32 kHz the limit is 0.49 × 32000 = 15680 Hz, so a 20 kHz request is computed at 15680 Hz.
    const double corner = std::min (frequency, maxCornerRatio * sampleRate);

    // Amplitude from half the dB value: 6 dB gives A = 10^0.15 ≈ 1.41. Only the peaking and
    // shelving cases use A, so the gain does not affect the other types.
    const double A = std::pow (10.0, gainDb / 40.0);
    // 2π × corner / rate: 1000 Hz at 48 kHz gives w0 ≈ 0.1309 rad.
    const double w0 = corner * 6.283185307179586 / sampleRate;
    const double cs = std::cos (w0);
    const double sn = std::sin (w0);
    // With that w0 and q = 0.707, alpha ≈ 0.1305 / 1.414 ≈ 0.092. A smaller q gives a larger
    // alpha.
    const double alpha = sn / (2.0 * q);
    // Used only by the two shelves.
    const double beta = std::sqrt (A) / q * sn;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    switch (type)
    {
        case lowPass:
            b0 = (1.0 - cs) / 2.0;
            b1 = 1.0 - cs;
            b2 = (1.0 - cs) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
            break;

        case highPass:
            b0 = (1.0 + cs) / 2.0;
            b1 = -(1.0 + cs);
            b2 = (1.0 + cs) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
            break;

        case bandPass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
            break;

        case notch:
            b0 = 1.0;
            b1 = -2.0 * cs;
            b2 = 1.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
            break;

        case peaking:
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * cs;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha / A;
            break;

        case lowShelf:
            b0 = A * ((A + 1.0) - (A - 1.0) * cs + beta);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
            b2 = A * ((A + 1.0) - (A - 1.0) * cs - beta);
            a0 = (A + 1.0) + (A - 1.0) * cs + beta;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
            a2 = (A + 1.0) + (A - 1.0) * cs - beta;
            break;

        case highShelf:
            b0 = A * ((A + 1.0) + (A - 1.0) * cs + beta);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
            b2 = A * ((A + 1.0) + (A - 1.0) * cs - beta);
            a0 = (A + 1.0) - (A - 1.0) * cs + beta;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
            a2 = (A + 1.0) - (A - 1.0) * cs - beta;
            break;

        default:
            break; // pass-through
    }

    // Dividing by a0 lets ChannelState::process skip it. The default case keeps b0 = a0 = 1, so it
    // passes audio unchanged.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

void BiquadFilter::reset()
{
    // Clears only the sample history, so the coefficients survive.
    leftState = {};
    rightState = {};
}

void BiquadFilter::initialise()
{
    coefficients = {};
}

void BiquadFilter::update()
{
    coefficients = computeCoefficients (type, frequency, q, gainDb, sampleRate);
}

void BiquadFilter::processMono (double& sample)
{
    // Mono shares leftState with the left channel of stereo, so mixing both calls on one instance
    // shares its history.
    sample = leftState.process (coefficients, sample);
}

void BiquadFilter::processStereo (double& left, double& right)
{
    left = leftState.process (coefficients, left);
    right = rightState.process (coefficients, right);
}

//==============================================================================
BiquadFilterRT::BiquadFilterRT()
{
    BiquadFilterRT::initialise();
}

void BiquadFilterRT::setSampleRateAndGlide (float newSampleRate, float glideMs)
{
    sampleRate = newSampleRate;
    // A zero-length glide would never arrive at its targets.
    glideLength = std::max (1, (int) std::lround ((double) newSampleRate * 0.001 * (double) glideMs));
    glideStep = 1.0 / (double) glideLength;
}

void BiquadFilterRT::initialise()
{
    BiquadFilter::initialise();
    firstUpdate = true;
    glideCounter = 0;
    pending = false;
    current = {};
    start = {};
    // glideCounter is 0 here, so samples before the first update still advance a glide. A zero
    // increment keeps current equal to the pass-through start.
    increment = { 0.0, 0.0, 0.0, 0.0, 0.0 };
}

void BiquadFilterRT::update()
{
    // Setting the counter to its end makes advanceGlide() return without changes, leaving current
    // where it was.
    glideCounter = glideLength; // a glide in progress stops where it stands
    BiquadFilter::update();
    pending = true;

    if (firstUpdate)
    {
        // The jump leaves pending set, so the next startGlide() glides from current to identical
        // targets with a zero increment.
        current = coefficients;
        firstUpdate = false;
    }
}

void BiquadFilterRT::startGlide()
{
    if (! pending)
        return;

    glideCounter = 0;
    start = current;
    // The increment is spread over glideLength samples: b0 going from 0.2 to 0.3 over 4 samples
    // moves 0.025 per sample.
    increment = (coefficients - current) * glideStep;
    pending = false;
}

void BiquadFilterRT::advanceGlide()
{
    if (glideCounter >= glideLength)
        return;

    ++glideCounter;

    // Land exactly on the targets rather than on the rounded sum of increments.
    if (glideCounter == glideLength)
        current = coefficients;
    else
        current = start + increment * (double) glideCounter;
}

void BiquadFilterRT::processMono (double& sample)
{
    // Advancing first means the first sample after startGlide() already uses step 1.
    advanceGlide();
    sample = leftState.process (current, sample);
}

void BiquadFilterRT::processStereo (double& left, double& right)
{
    advanceGlide();
    left = leftState.process (current, left);
    right = rightState.process (current, right);
}
