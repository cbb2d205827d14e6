#pragma once

#include "BiquadFilter.h"
#include "PVPitchShifter2.h"
#include "PVPitchShifterFixLen.h"
#include "Harmony.h"
#include "PitchTracker.h"
#include "SpectralEnvelope.h"

#include <array>
#include <memory>

/** The harmony engine: four pitch-shifted voices of one input plus a detune
    voice that re-shifts a chosen mix of the dry signal and the voices by a
    few cents. Returns the sum of the voices and the detuned mix; the caller
    adds the dry signal.

    The voice input is band-limited (20 Hz to 20 kHz, the corner kept below
    Nyquist at low rates), each voice shifts its own level-scaled copy, and
    the four voice levels and the detune level are smoothed by one-pole
    low-passes at 100 Hz so that level moves do not click.

    Use: setSampleRate(), levels / ratios / detune settings, update(),
    reset(), then one processVoicesMono() or processVoicesStereo() per sample.
    New ratios or cents take effect through updateVoices() / updateDetune()
    (or update()), followed by reset(); levels and detune inputs act at the
    next sample. Everything runs on the audio thread. */
class PVPitchShifterFixLenFourVoices : public ModuleBase
{
public:
    static constexpr int numVoices = 4;
    /** The detune shifter's frame length at 44.1 / 48 kHz (it doubles at higher rates). */
    static constexpr int detuneFrameLength = 512;

    PVPitchShifterFixLenFourVoices();

    /** Passes the rate to every shifter (the detune shifter reallocates: set-up
        only) and configures the smoothers and band-limiting filters. */
    void setSampleRate (float newSampleRate) override;
    /** Silences every shifter and filter; the smoothed levels jump to their targets. */
    void reset() override;
    void initialise() override;
    /** Re-plans the voices for their ratios and the detune shifter for the cents. */
    void update() override;

    void updateVoices();
    void updateDetune();
    /** See PhaseVocoderShifter::copyLeftToRight; the detune shifter always runs in stereo. */
    void copyLeftToRight();

    // Settings. Voice indices run 0..3; others are ignored.
    void setVoiceRatio (int voice, float ratio);
    void setVoiceLevel (int voice, float linearGain);
    void setDetuneInputs (bool fromDry, bool fromVoices12, bool fromVoices34);
    void setDetuneCents (int cents) { detuneCents = cents; }
    void setDetuneLevel (float linearGain) { detuneLevel = linearGain; }
    /** Formant preservation for every voice and the detune voice, with the
        kept envelope moved by shiftSemitones (-12..12). The detune voice
        takes the shift only while it shifts the dry signal alone: the
        voices it may take carry the shift already. Acts from each shifter's
        next frame, fading in or out; call after setDetuneInputs(). */
    void setFormants (bool on, float shiftSemitones);

    /** How the voices choose their intervals (see harmony::Mode). In Scale
        and MIDI modes the input's pitch is tracked and each voice glides to
        its interval within about 15 ms of a new note; the ratios set by
        setVoiceRatio() are then the plans the voices glide within (nominal
        intervals for Scale; for MIDI, 2 for every voice, which carries any
        key within two octaves of the input). nominalSemitones: the voices'
        semitone settings. While the input has no clear pitch, each voice
        holds its last interval. */
    void setHarmony (harmony::Mode mode, int key, int scale, const std::array<int, numVoices>& nominalSemitones);
    /** MIDI mode's keys (MIDI note numbers); audio thread. */
    void keyDown (int key) { keys.keyDown (key); }
    void keyUp (int key) { keys.keyUp (key); }
    void releaseAllKeys() { keys.releaseAll(); }
    /** The interval a voice sings now in Scale and MIDI modes, in semitones
        (its setting in Fixed mode); a MIDI voice without a key reports 0. */
    int getSungInterval (int voice) const { return isVoice (voice) ? sungIntervals[(size_t) voice] : 0; }
    /** Whether a voice sounds: always, except a MIDI voice without a key. */
    bool isVoiceGated (int voice) const { return isVoice (voice) && voiceGates[(size_t) voice] == 0.0f; }
    const PitchTracker& getPitchTracker() const { return tracker; }

    float getVoiceLevel (int voice) const { return isVoice (voice) ? voiceLevels[(size_t) voice] : 0.0f; }
    int getDetuneCents() const { return detuneCents; }
    float getDetuneLevel() const { return detuneLevel; }
    bool isDetuneFromDry() const { return detuneFromDry; }
    bool isDetuneFromVoices12() const { return detuneFromVoices12; }
    bool isDetuneFromVoices34() const { return detuneFromVoices34; }
    const PVPitchShifterFixLen& getVoice (int voice) const { return voices[(size_t) (isVoice (voice) ? voice : 0)]; }
    const PVPitchShifter2& getDetuneShifter() const { return *detune; }

    // Audio thread.
    /** io: the signal to shift, replaced by the voices plus the detuned mix;
        dry: the dry sample for the detune path. */
    void processVoicesMono (double& io, double dry);
    /** monoVoices: the voices shift the left input only and both sides carry
        them, each with its own pan gains. The pan gains come as the right
        gains of voices 1..4, then the left gains of voices 1..4. */
    void processVoicesStereo (double& left, double& right, double dryLeft, double dryRight, bool monoVoices,
                              float rightGain1, float rightGain2, float rightGain3, float rightGain4,
                              float leftGain1, float leftGain2, float leftGain3, float leftGain4);

    /** Driven through processVoicesMono / processVoicesStereo instead. */
    void processStereo (double&, double&) override {}
    void processMono (double&) override {}

private:
    /** One-pole smoothing of a level towards its target. */
    struct LevelSmoother
    {
        float coefficient = 0.0f;
        float complement = 1.0f;
        float state = 0.0f;

        float next (float target)
        {
            state = target * complement + state * coefficient;
            return state;
        }
    };

    static bool isVoice (int voice) { return voice >= 0 && voice < numVoices; }
    /** Advances the five smoothers; returns the detune level, voice levels into gains. */
    double advanceLevels (std::array<double, numVoices>& gains);
    /** The detune input for the flags, from the dry sample and the four voice outputs. */
    double detuneInput (double dry, const std::array<double, numVoices>& voiceOut) const;

    std::array<PVPitchShifterFixLen, numVoices> voices;
    std::unique_ptr<PVPitchShifter2> detune;

    std::array<float, numVoices> voiceLevels { 0.5f, 0.5f, 0.5f, 0.5f };
    bool detuneFromDry = false;
    bool detuneFromVoices12 = false;
    bool detuneFromVoices34 = false;
    int detuneCents = 0;
    float detuneLevel = 0.0f;

    /** After each hop of the pitch tracker: the voices' new ratios. */
    void followHarmony();
    void trackPitch (double input)
    {
        if (harmonyMode == harmony::Mode::fixed)
            return;
        const uint32_t hops = tracker.getHopCount();
        tracker.push ((float) input);
        if (tracker.getHopCount() != hops)
            followHarmony();
    }

    PitchTracker tracker;
    harmony::NoteFollower inputNote;
    harmony::KeyAllocator keys;
    harmony::Mode harmonyMode = harmony::Mode::fixed;
    int harmonyKey = 0;
    int harmonyScale = 0;
    float inputPitch = 0.0f;
    std::array<int, numVoices> nominalIntervals {};
    std::array<int, numVoices> sungIntervals {};
    std::array<float, numVoices> voiceGates { 1.0f, 1.0f, 1.0f, 1.0f };

    /** The input's envelope per channel, shared by every shifter. */
    std::array<SpectralEnvelope, 2> envelopes;
    /** True while the right side's shifters read the left envelope. */
    bool envelopesShared = false;

    BiquadFilter inputLowPass, inputHighPass, dryLowPass;
    std::array<LevelSmoother, numVoices> voiceSmoothers;
    LevelSmoother detuneSmoother;
};
