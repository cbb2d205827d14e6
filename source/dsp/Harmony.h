#pragma once

#include <array>
#include <cstddef>

/** How the voices choose their intervals: the rules of the three harmony
    modes, apart from any signal.

    Fixed: each voice sits its semitone setting from the input, always.
    Scale: the setting n is a nominal interval. The voice moves
      round (n s / 12) steps (halves away from zero) along the scale of s
      notes, starting from the scale note nearest the input's pitch; its
      interval is that note minus the input's note. In C major, +4 (a
      third) gives E over C and F over D.
    MIDI: held keys are handed to the voices, lowest first, each voice keeping
      its key while it is held; the voice's ratio is its key's frequency over
      the input's. */
namespace harmony
{
enum class Mode
{
    fixed,
    scale,
    midi
};

constexpr int numModes = 3;
constexpr int numKeys = 12;
constexpr int numScales = 8;

/** "Major", "Natural Minor", ... in the order of the scale setting. */
const char* scaleName (int scale);
/** "C", "C#", ... "B". */
const char* keyName (int key);
/** "Fixed", "Scale", "MIDI". */
const char* modeName (Mode mode);

/** The nearest note of the scale (key 0..11 for C..B) to a pitch in MIDI
    note numbers; an exact tie goes to the lower note. */
int nearestScaleNote (float pitch, int key, int scale);

/** Scale mode's interval in semitones for a voice set to nominalSemitones,
    over an input at pitch (MIDI note number; the note is its rounding). */
int scaleInterval (float pitch, int nominalSemitones, int key, int scale);

/** The input's note, with hysteresis: the note changes only once the pitch
    has moved more than 0.6 semitone from it, so a wavering or gliding
    voice does not flip between neighbours at the half-way point. */
class NoteFollower
{
public:
    /** Feeds a clear pitch; returns the note now held. */
    int follow (float pitch);
    bool hasNote() const { return note >= 0; }
    int getNote() const { return note; }
    void reset() { note = -1; }

private:
    int note = -1;
};

/** MIDI mode's keys for the voices. */
class KeyAllocator
{
public:
    static constexpr int numVoices = 4;
    static constexpr int none = -1;

    /** Keys pressed together should arrive lowest first. A key that finds
        every voice taken waits, and takes the first voice to come free. */
    void keyDown (int key);
    void keyUp (int key);
    void releaseAll();

    /** The key a voice sings, or none. */
    int keyOf (int voice) const { return voice >= 0 && voice < numVoices ? voiceKeys[(size_t) voice] : none; }

private:
    std::array<int, numVoices> voiceKeys { none, none, none, none };
    /** Held keys without a voice, in the order pressed. */
    std::array<int, 16> waiting {};
    int numWaiting = 0;
};
} // namespace harmony
