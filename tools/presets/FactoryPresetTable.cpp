/*
 * Lists every factory preset once. Each row gives the sub-folder, the name, a one-line
 * description, the start and the settings text that FactoryPresetBuilder parses and applies in
 * order. Units decide the conversion: "-4 dB" on a level goes through the decibel curve, while a
 * bare number such as "0.6" is used as the normalised value itself. So "dryLevel=0 dB" in Init is
 * unity, but "dryLevel=0" in Deep Voice is the bottom of the range. Names must equal a parameter
 * name exactly, or writing the presets throws.
 */
#include "FactoryPresetTable.h"

// The factory set. Each row starts from the fresh program or from "Init" and
// lists what differs from there. Levels: 0 dB is unity; voices sit a few dB
// under the dry signal so the melody stays in front, and the output level
// comes down as voices are added, so every preset peaks near the input.
// After an edit, regenerate the files: cmake --build build --target factory-presets

using Start = FactoryPresetRow::Start;

// Rows that start from Init list only what differs once the defaults and Init's own settings are
// applied. Init and Better Organ start from the defaults, and Better Organ's empty settings leave
// the fresh program unchanged.
const std::vector<FactoryPresetRow>& factoryPresetTable()
{
    // Built once on the first call and kept for the program's life, so the row pointers returned
    // by findFactoryPreset stay valid; the const char* fields point at string literals. Init is
    // found by its list name "Init" and must start from the defaults, which the builder asserts.
    // Example for Fifths: "+7" must equal a semitone choice text as written, "0.6" is used as it
    // is, and "-1 dB" passes through ValueText::valueForDecibels and five-decimal rounding. Cents
    // must be whole numbers, as in "detuneCent=0 cents".
    static const std::vector<FactoryPresetRow> table {
        { "", "Init", "The dry signal alone: voices silent at unison, no detune, swell or filter.", Start::defaults,
          "pitch1Level=0, pitch1SemiTone=0, pitch2Level=0, pitch2SemiTone=0, pitch3Level=0, pitch3SemiTone=0, "
          "pitch4Level=0, pitch4SemiTone=0, detuneLevel=0, detuneCent=0 cents, envelopeSensitivity=0, "
          "envelopeDryIn=Off, lowpassFreq=1, lowpassDryIn=Off, dryLevel=0 dB" },

        // Harmonies: fixed intervals, lined up with the dry signal.
        { "Harmonies", "Fifths", "A fifth above, just right of centre: the classic power harmony.", Start::init,
          "dryAlignOn=On, pitch3SemiTone=+7, pitch3Level=-4 dB, pitch3Panning=0.6, level=-1 dB" },
        { "Harmonies", "Fourths", "A fourth above: open, modal, at home in folk and rock.", Start::init,
          "dryAlignOn=On, pitch3SemiTone=+5, pitch3Level=-4 dB, pitch3Panning=0.6, level=-1 dB" },
        { "Harmonies", "Major Thirds", "A major third above, for parallel lines in major keys.", Start::init,
          "dryAlignOn=On, pitch3SemiTone=+4, pitch3Level=-5 dB, pitch3Panning=0.6, level=-1 dB" },
        { "Harmonies", "Minor Thirds", "A minor third above, for parallel lines in minor keys.", Start::init,
          "dryAlignOn=On, pitch3SemiTone=+3, pitch3Level=-5 dB, pitch3Panning=0.6, level=-1 dB" },
        { "Harmonies", "Major Triad", "Third and fifth above, spread left and right: a major chord from one note.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=+4, pitch2Level=-6 dB, pitch2Panning=0.3, "
          "pitch3SemiTone=+7, pitch3Level=-6 dB, pitch3Panning=0.7, level=-3 dB" },
        { "Harmonies", "Minor Triad", "Minor third and fifth above, spread left and right: a minor chord from one note.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=+3, pitch2Level=-6 dB, pitch2Panning=0.3, "
          "pitch3SemiTone=+7, pitch3Level=-6 dB, pitch3Panning=0.7, level=-3 dB" },
        { "Harmonies", "Sus Four", "Fourth and fifth above: an open suspended chord that fits major and minor.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=+5, pitch2Level=-7 dB, pitch2Panning=0.3, "
          "pitch3SemiTone=+7, pitch3Level=-6 dB, pitch3Panning=0.7, level=-3 dB" },
        { "Harmonies", "Sixths Below", "A major sixth below: the low partner of a duet line.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=-9, pitch2Level=-4 dB, pitch2Panning=0.4, level=-1 dB" },

        // Octaves.
        { "Octaves", "Octave Up", "One octave above, bright and clear.", Start::init,
          "dryAlignOn=On, pitch3SemiTone=+12, pitch3Level=-5 dB, level=-1 dB" },
        { "Octaves", "Octave Down", "One octave below, for weight under a melody.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=-12, pitch2Level=-3 dB, level=-2 dB" },
        { "Octaves", "Octave Spread", "An octave below on the left, an octave above on the right.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=-12, pitch2Level=-5 dB, pitch2Panning=0.25, "
          "pitch3SemiTone=+12, pitch3Level=-7 dB, pitch3Panning=0.75, level=-2 dB" },
        { "Octaves", "Sub Octaves", "One and two octaves below, filtered: a sub layer for bass and synth lines.", Start::init,
          "dryAlignOn=On, pitch1SemiTone=-24, pitch1Level=-4 dB, pitch2SemiTone=-12, pitch2Level=-6 dB, "
          "lowpassFreq=900 Hz, level=-3 dB" },
        { "Octaves", "Octave Stack", "Octaves below and above with no swell or filter: an even organ stack.", Start::init,
          "dryAlignOn=On, pitch1SemiTone=-24, pitch1Level=-12 dB, pitch2SemiTone=-12, pitch2Level=-5 dB, "
          "pitch3SemiTone=+12, pitch3Level=-6 dB, pitch4SemiTone=+24, pitch4Level=-12 dB, level=-4 dB" },

        // Chorus and detune: the delay of an unaligned voice is part of the doubling.
        { "Chorus and Detune", "Subtle Detune", "The dry signal copied 7 cents sharp: a gentle thickening.", Start::init,
          "detuneCent=+7 cents, detuneLevel=0.35, level=-1 dB" },
        { "Chorus and Detune", "Flat Unison", "A copy 12 cents flat at half level: the thick unison of a doubled synth.", Start::init,
          "detuneCent=-12 cents, detuneLevel=0.5, level=-2 dB" },
        { "Chorus and Detune", "Wide Doubler", "Two unison copies panned wide and a detuned one: instant double tracking.", Start::init,
          "pitch1SemiTone=0, pitch1Level=-7 dB, pitch1Panning=0.05, pitch4SemiTone=0, pitch4Level=-7 dB, "
          "pitch4Panning=0.95, detuneCent=+9 cents, detuneLevel=0.3, detuneP1P2In=Off, detuneP3P4In=Off, level=-3 dB" },
        { "Chorus and Detune", "Octave Chorus", "An octave above with detuned copies: the shimmer of a chorused twelve-string.",
          Start::init,
          "pitch3SemiTone=+12, pitch3Level=-8 dB, pitch3Panning=0.7, detuneCent=+10 cents, detuneLevel=0.4, "
          "level=-2 dB" },

        // Swells and pads: the swell fades voices in after every attack.
        { "Swells and Pads", "Slow Swell", "Every note fades in, dry included, with an octave above: a volume-pedal swell.",
          Start::init,
          "pitch3SemiTone=+12, pitch3Level=-9 dB, envelopeSensitivity=0.5, envelopeAttack=700 ms, "
          "envelopeDryIn=On, level=-1 dB" },
        { "Swells and Pads", "Fifth Pad", "The dry note stays put while a fifth-and-octave pad swells in behind it.", Start::init,
          "pitch2SemiTone=-12, pitch2Level=-6 dB, pitch2Panning=0.3, pitch3SemiTone=+7, pitch3Level=-7 dB, "
          "pitch3Panning=0.7, pitch4SemiTone=+12, pitch4Level=-10 dB, envelopeSensitivity=0.45, "
          "envelopeAttack=600 ms, lowpassFreq=5000 Hz, level=-4 dB" },
        { "Swells and Pads", "Ambient Shimmer", "High octaves and a twelfth bloom slowly above each note.", Start::init,
          "pitch2SemiTone=+12, pitch2Level=-8 dB, pitch2Panning=0.35, pitch3SemiTone=+19, pitch3Level=-12 dB, "
          "pitch3Panning=0.65, pitch4SemiTone=+24, pitch4Level=-14 dB, detuneCent=+6 cents, detuneLevel=0.25, "
          "detuneDryIn=Off, envelopeSensitivity=0.5, envelopeAttack=1500 ms, lowpassFreq=8000 Hz, level=-2 dB" },
        { "Swells and Pads", "Dark Pad", "Octaves and a fourth below swell in through a dark resonant filter.", Start::init,
          "pitch1SemiTone=-24, pitch1Level=-9 dB, pitch2SemiTone=-12, pitch2Level=-5 dB, pitch2Panning=0.35, "
          "pitch3SemiTone=-5, pitch3Level=-8 dB, pitch3Panning=0.65, envelopeSensitivity=0.45, "
          "envelopeAttack=800 ms, lowpassFreq=1200 Hz, lowpassQ=0.68, level=-3 dB" },
        { "Swells and Pads", "Choir Swell", "Octaves and a fifth with detune, fading in like a choir behind the note.",
          Start::init,
          "pitch2SemiTone=-12, pitch2Level=-7 dB, pitch2Panning=0.3, pitch3SemiTone=+7, pitch3Level=-9 dB, "
          "pitch3Panning=0.7, pitch4SemiTone=+12, pitch4Level=-10 dB, detuneCent=+8 cents, detuneLevel=0.35, "
          "envelopeSensitivity=0.45, envelopeAttack=400 ms, lowpassFreq=6000 Hz, level=-4 dB" },

        // Specials.
        { "Specials", "Better Organ", "The fresh program: octaves around the note, detuned, with an organ-like swell and soft filter.",
          Start::defaults, "" },
        { "Specials", "Glass Harmonica", "Two octaves and a twelfth above, swelling in: a glassy halo.", Start::init,
          "pitch3SemiTone=+19, pitch3Level=-12 dB, pitch3Panning=0.35, pitch4SemiTone=+24, pitch4Level=-8 dB, "
          "pitch4Panning=0.65, envelopeSensitivity=0.4, envelopeAttack=300 ms, level=-1 dB" },
        { "Specials", "Radio Chord", "A major chord squeezed through a narrow resonant filter, like an old radio.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=+4, pitch2Level=-6 dB, pitch3SemiTone=+7, pitch3Level=-6 dB, "
          "pitch4SemiTone=+12, pitch4Level=-9 dB, lowpassFreq=1500 Hz, lowpassQ=0.89, lowpassDryIn=On, level=-4 dB" },
        { "Specials", "Monster", "The dry voice buried under one and two octaves down, detuned: a cartoon giant.", Start::init,
          "dryLevel=-9 dB, pitch1SemiTone=-24, pitch1Level=-8 dB, pitch2SemiTone=-12, pitch2Level=-6 dB, "
          "detuneCent=-20 cents, detuneLevel=0.3, detuneDryIn=Off, level=-3 dB" },
        { "Specials", "Robot Stack", "Octave below, fifth, octave and twelfth at hard, equal levels: a synthetic chord.",
          Start::init,
          "dryAlignOn=On, dryLevel=-4 dB, pitch1SemiTone=-12, pitch1Level=-6 dB, pitch2SemiTone=+7, pitch2Level=-6 dB, "
          "pitch2Panning=0.3, pitch3SemiTone=+12, pitch3Level=-6 dB, pitch3Panning=0.7, pitch4SemiTone=+19, "
          "pitch4Level=-6 dB, level=-6 dB" },

        // Guitar: dry unaligned, so a player hears no extra delay.
        { "Guitar", "Power Chord", "An octave below and a fifth above: a power chord from single notes.", Start::init,
          "pitch1SemiTone=-12, pitch1Level=-4 dB, pitch3SemiTone=+7, pitch3Level=-5 dB, level=-3 dB" },
        { "Guitar", "Twelve String", "An octave above and a slightly detuned copy: the ring of a twelve-string.", Start::init,
          "pitch3SemiTone=+12, pitch3Level=-6 dB, detuneCent=+5 cents, detuneLevel=0.3, level=-2 dB" },
        { "Guitar", "Baritone Double", "An octave below, panned against the dry guitar.", Start::init,
          "dryPanning=0.7, pitch2SemiTone=-12, pitch2Level=-4 dB, pitch2Panning=0.3, level=-2 dB" },
        { "Guitar", "Nashville Strung", "High-strung tuning: the octave above carries the part over a quieter dry.",
          Start::init, "dryLevel=-4 dB, pitch3SemiTone=+12, pitch3Level=-2 dB, level=-1 dB" },
        { "Guitar", "Twin Lead", "A major third above on the right, the dry line on the left: twin-guitar leads.",
          Start::init, "dryPanning=0.25, pitch3SemiTone=+4, pitch3Level=-2 dB, pitch3Panning=0.75, level=-2 dB" },

        // Vocals: lined up with the dry voice; the voices' highs are softened.
        { "Vocals", "Thirds Above", "A soft major third above, for a quick backing harmony.", Start::init,
          "dryAlignOn=On, pitch3SemiTone=+4, pitch3Level=-8 dB, pitch3Panning=0.65, lowpassFreq=8000 Hz" },
        { "Vocals", "Double Track", "A unison double, slightly detuned and delayed, as if sung twice.", Start::init,
          "pitch2SemiTone=0, pitch2Level=-5 dB, pitch2Panning=0.3, dryPanning=0.6, detuneCent=-9 cents, "
          "detuneLevel=0.3, detuneDryIn=Off, detuneP1P2In=On, level=-2 dB" },
        { "Vocals", "Octave Choir", "Octaves above and below with detune: a small choir behind a lead voice.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=-12, pitch2Level=-8 dB, pitch2Panning=0.3, pitch3SemiTone=+12, "
          "pitch3Level=-10 dB, pitch3Panning=0.7, detuneCent=+8 cents, detuneLevel=0.3, detuneDryIn=Off, "
          "lowpassFreq=6000 Hz, level=-2 dB" },
        { "Vocals", "Harmony Stack", "Third, fifth and octaves around the lead: a full backing stack.", Start::init,
          "dryAlignOn=On, pitch1SemiTone=-12, pitch1Level=-12 dB, pitch2SemiTone=+4, pitch2Level=-8 dB, "
          "pitch2Panning=0.3, pitch3SemiTone=+7, pitch3Level=-8 dB, pitch3Panning=0.7, pitch4SemiTone=+12, "
          "pitch4Level=-12 dB, lowpassFreq=7000 Hz, level=-4 dB" },
        { "Vocals", "Deep Voice", "The voice alone, an octave lower (dry muted).", Start::init,
          "dryLevel=0, pitch2SemiTone=-12, pitch2Level=-3 dB" },
        // With the formant kept, the voices sound like the same singer at another pitch.
        { "Vocals", "Natural Thirds", "A third and a fifth above that keep the singer's own timbre.", Start::init,
          "dryAlignOn=On, formantOn=On, pitch2SemiTone=+4, pitch2Level=-8 dB, pitch2Panning=0.35, "
          "pitch3SemiTone=+7, pitch3Level=-10 dB, pitch3Panning=0.65, lowpassFreq=9000 Hz, level=-2 dB" },
        { "Vocals", "Deep Double", "An octave below with the formant a little lower: a bigger voice that still sounds human.",
          Start::init,
          "dryAlignOn=On, formantOn=On, formantShift=-2.5 st, pitch2SemiTone=-12, pitch2Level=-6 dB, "
          "pitch2Panning=0.4, detuneCent=+6 cents, detuneLevel=0.25, detuneDryIn=Off, detuneP1P2In=On, level=-3 dB" },

        // Bass.
        { "Bass", "Sub Octave", "An octave below, filtered to a round sub under the bass.", Start::init,
          "dryAlignOn=On, pitch2SemiTone=-12, pitch2Level=-3 dB, lowpassFreq=400 Hz, level=-2 dB" },
        { "Bass", "Octave Up Bass", "An octave above, for bass lines that must cut through a mix.", Start::init,
          "dryAlignOn=On, pitch3SemiTone=+12, pitch3Level=-8 dB, lowpassFreq=3000 Hz, level=-1 dB" },
    };
    // Callers get a reference to this one vector, and its order is the order in which the files
    // are written.
    return table;
}
