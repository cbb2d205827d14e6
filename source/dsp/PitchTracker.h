#pragma once

#include "RealFFT.h"

#include <array>
#include <cstddef>
#include <cstdint>

/** The pitch of a monophonic input, for harmony that follows the notes.

    Every hop samples, the last window samples are compared with the input
    one period earlier, for every period from 1 ms to 20 ms (50 to 1000 Hz):
    the squared difference d(T), normalised by its running mean (d'(T) =
    d(T) T / sum of d(1 .. T)). The period is the first T where d' falls
    below 0.15, refined to its local minimum and by a parabola; if d' never
    gets that low, the deepest minimum counts when it is below 0.35. The
    pitch counts once two hops in a row agree on it within 3 %. A decision
    needs the window plus one period of the new note and a hop: 18 ms at
    200 Hz, 34 ms at 50 Hz. Anything else, or a window quieter than about
    -70 dBFS, is unvoiced and leaves the last pitch in place.

    Use: setSampleRate(), reset(), then push() every input sample.
    Everything allocates at construction; push() runs on the audio thread. */
class PitchTracker
{
public:
    static constexpr int bufferSize = 2048;
    static constexpr int window = 512;
    static constexpr int hop = 128;

    PitchTracker();

    void setSampleRate (float newSampleRate);
    /** Forgets the input and the last pitch. */
    void reset();

    // Audio thread.
    void push (float x)
    {
        buffer[(size_t) writePosition] = x;
        if (++writePosition == bufferSize)
            finishHop();
    }

    /** True when the last hop found a clear pitch. */
    bool isVoiced() const { return voiced; }
    /** The last clear pitch in Hz (0 before the first one). */
    float getFrequency() const { return frequency; }
    /** 1 - d' at the chosen period: near 1 for a clean note. */
    float getConfidence() const { return confidence; }
    /** Counts the hops analysed, so that a reader can tell a new decision. */
    uint32_t getHopCount() const { return hops; }

private:
    void finishHop();
    void analyse();

    rfft::FixedSizeFFT<bufferSize> transform;
    std::array<float, bufferSize> buffer {}, recent {}, bufferSpectrum {}, recentSpectrum {}, correlation {};
    std::array<double, bufferSize + 1> energyPrefix {};
    std::array<float, bufferSize / 2> normalised {};
    int writePosition = 0;

    float sampleRate = 48000.0f;
    int shortestPeriod = 48;
    int longestPeriod = 960;

    bool voiced = false;
    /** The last hop's pitch, clear or not yet confirmed (0: none). */
    float candidate = 0.0f;
    float frequency = 0.0f;
    float confidence = 0.0f;
    uint32_t hops = 0;
};
