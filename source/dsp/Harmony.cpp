/*
 * Maps pitches and settings to notes of a chosen scale and key, and hands held MIDI keys to
 * voices. Each scale is an offset table; degrees count along it across octaves, so noteOfDegree
 * turns a degree into a MIDI note and nearestDegree finds the degree nearest a pitch. Scale mode's
 * interval is built from those two. Out-of-range key or scale settings fall back to 0.
 * NoteFollower and KeyAllocator each keep their own small state between calls.
 */
#include "Harmony.h"

#include <cmath>
#include <cstdlib>

namespace harmony
{
namespace
{
    struct ScaleShape
    {
        const char* name;
        int size;
        int offsets[7];
    };

    constexpr ScaleShape scales[numScales] = {
        { "Major", 7, { 0, 2, 4, 5, 7, 9, 11 } },
        { "Natural Minor", 7, { 0, 2, 3, 5, 7, 8, 10 } },
        { "Harmonic Minor", 7, { 0, 2, 3, 5, 7, 8, 11 } },
        { "Melodic Minor", 7, { 0, 2, 3, 5, 7, 9, 11 } },
        { "Dorian", 7, { 0, 2, 3, 5, 7, 9, 10 } },
        { "Mixolydian", 7, { 0, 2, 4, 5, 7, 9, 10 } },
        { "Major Pentatonic", 5, { 0, 2, 4, 7, 9 } },
        { "Minor Pentatonic", 5, { 0, 3, 5, 7, 10 } },
    };

    const ScaleShape& shapeOf (int scale) { return scales[scale >= 0 && scale < numScales ? scale : 0]; }
    int keyOf (int key) { return key >= 0 && key < numKeys ? key : 0; }

    // Rounds toward minus infinity for positive b, unlike plain division: floorDivide(-1, 7) gives
    // -1, not 0.
    int floorDivide (int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    /** The MIDI note of scale degree d (degree 0: the key in octave 0). */
    int noteOfDegree (int degree, int key, const ScaleShape& shape)
    {
        // Negative degrees wrap downward: degree -1 in C major gives octave -1 and offset 11, so
        // note -1.
        const int octave = floorDivide (degree, shape.size);
        return key + 12 * octave + shape.offsets[degree - octave * shape.size];
    }

    /** The degree whose note is nearest the pitch; ties to the lower. */
    int nearestDegree (float pitch, int key, const ScaleShape& shape)
    {
        // Starts from the octave holding the pitch and scans one octave below to two above, which
        // brackets the nearest note. Notes rise with the degree and the test is a strict
        // less-than, so a tie keeps the lower note.
        const int around = floorDivide ((int) std::floor (pitch) - key, 12) * shape.size;
        int best = around;
        float bestDistance = 1.0e9f;
        for (int degree = around - shape.size; degree <= around + 2 * shape.size; ++degree)
        {
            const float distance = std::abs ((float) noteOfDegree (degree, key, shape) - pitch);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = degree;
            }
        }
        return best;
    }
} // namespace

const char* scaleName (int scale) { return shapeOf (scale).name; }

const char* keyName (int key)
{
    static const char* const names[numKeys] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[keyOf (key)];
}

const char* modeName (Mode mode)
{
    switch (mode)
    {
        case Mode::scale: return "Scale";
        case Mode::midi: return "MIDI";
        case Mode::fixed:
        default: return "Fixed";
    }
}

int nearestScaleNote (float pitch, int key, int scale)
{
    const auto& shape = shapeOf (scale);
    return noteOfDegree (nearestDegree (pitch, keyOf (key), shape), keyOf (key), shape);
}

int scaleInterval (float pitch, int nominalSemitones, int key, int scale)
{
    const auto& shape = shapeOf (scale);
    const int k = keyOf (key);
    // round (n s / 12), halves away from zero, in whole numbers.
    const int scaled = nominalSemitones * shape.size;
    // Nominal +4 in a 7-note scale: 28 rounds to 2 steps; -4 gives -2.
    const int steps = scaled >= 0 ? (scaled + 6) / 12 : -((-scaled + 6) / 12);
    const int target = noteOfDegree (nearestDegree (pitch, k, shape) + steps, k, shape);
    // Subtracts the input's rounded note, not its scale note, so an off-scale input still lands on
    // a scale note.
    return target - (int) std::lround (pitch);
}

int NoteFollower::follow (float pitch)
{
    // The first call, or a move past 0.6 semitone, snaps to the rounded pitch.
    if (note < 0 || std::abs (pitch - (float) note) > 0.6f)
        note = (int) std::lround (pitch);
    return note;
}

void KeyAllocator::keyDown (int key)
{
    for (int v : voiceKeys)
        if (v == key)
            return;
    for (int i = 0; i < numWaiting; ++i)
        if (waiting[(size_t) i] == key)
            return;

    for (auto& v : voiceKeys)
        if (v == none)
        {
            v = key;
            return;
        }
    // With every voice taken and all 16 waiting slots full, the key is dropped.
    if (numWaiting < (int) waiting.size())
        waiting[(size_t) numWaiting++] = key;
}

void KeyAllocator::keyUp (int key)
{
    for (int i = 0; i < numWaiting; ++i)
        if (waiting[(size_t) i] == key)
        {
            for (int j = i + 1; j < numWaiting; ++j)
                waiting[(size_t) j - 1] = waiting[(size_t) j];
            --numWaiting;
            return;
        }

    for (auto& v : voiceKeys)
        if (v == key)
        {
            v = none;
            // The freed voice goes at once to the longest-waiting key.
            if (numWaiting > 0)
            {
                v = waiting[0];
                for (int j = 1; j < numWaiting; ++j)
                    waiting[(size_t) j - 1] = waiting[(size_t) j];
                --numWaiting;
            }
            return;
        }
}

void KeyAllocator::releaseAll()
{
    voiceKeys.fill (none);
    numWaiting = 0;
}
} // namespace harmony
