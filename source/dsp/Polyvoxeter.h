#pragma once

#include "Relaxed.h"

#include "BiquadFilter.h"
#include "FxBase.h"
#include "RequestFlag.h"
#include "PVPitchShifterFixLenFourVoices.h"
#include "SmoothVolume.h"
#include "SwellGain.h"

#include <array>
#include <memory>

/** The whole harmonizer effect as one block-processing module: dry path with
    delay and panning, four pitch-shifted voices and a detune voice, the swell
    envelope, a resonant low-pass and the output level, driven by 34
    normalised parameter slots: the first 29 of the original design, then the
    formant switch and shift, then the harmony mode, key and scale.

    Threads: setParameter() / parameterChanged() may run on any thread and only
    write relaxed atomics; everything else runs on the audio thread or while
    the audio thread is stopped (setSampleRate, setBlockSize, prepare). */
class Polyvoxeter : public ModuleModel
{
public:
    static constexpr int numSlots = 34;
    static constexpr int numVoices = 4;

    enum Slot
    {
        onBypassSlot,
        dryAlignOnSlot,
        dryLevelSlot,
        dryPanningSlot,
        pitch1LevelSlot,
        pitch1PanningSlot,
        pitch1SemiToneSlot,
        // voices 2..4 follow in (level, panning, semitone) triples
        detuneDryInSlot = 16,
        detuneP1P2InSlot,
        detuneP3P4InSlot,
        detuneCentSlot,
        detuneLevelSlot,
        envelopeLinkOnSlot,
        envelopeDryInSlot,
        envelopeSensitivitySlot,
        envelopeAttackSlot,
        lowpassDryInSlot,
        lowpassFreqSlot,
        lowpassQSlot,
        levelSlot,
        formantOnSlot,
        formantShiftSlot,
        harmonyModeSlot,
        harmonyKeySlot,
        harmonyScaleSlot
    };

    static constexpr int voiceLevelSlot (int voice) { return pitch1LevelSlot + 3 * voice; }
    static constexpr int voicePanningSlot (int voice) { return pitch1PanningSlot + 3 * voice; }
    static constexpr int voiceSemiToneSlot (int voice) { return pitch1SemiToneSlot + 3 * voice; }

    Polyvoxeter();

    // Parameter side (any thread).
    void setParameter (int slot, float value) override;
    void parameterChanged (int slot) override;
    float getDefaultValue (int slot) const override;
    const char* getParameterName (int slot) const override;

    // Set-up (audio thread stopped).
    void setSampleRate (float newSampleRate) override;
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBlockBuffers (int numSamples, bool reallocate) override;
    void reset() override;
    void initialise() override;
    void update() override;
    void prepare() override;

    // Audio thread.
    void processBlockStereo (float* left, float* right, int numSamples) override;
    void processBlockMono (float* samples, int numSamples) override;
    void processBlockRouted (float* left, float* right, int numSamples) override;

    /** True when a stereo block carries a mono input copied to both channels. */
    void setMonoInput (bool isMonoInput) { monoInput = isMonoInput; }

    /** Delay of the dry path in host samples: what the plug-in reports as latency. */
    int dryDelaySamples() const;

    int getRateFactor() const { return rateFactor; }
    /** k: the host rate over the voices' base rate (44.1 or 48 kHz), 1 at other rates. */
    static int rateFactorForSampleRate (double sampleRate);
    /** The dry delay (and so the latency) for the two switches that set it, at rate factor k. */
    static int dryDelaySamplesFor (bool alignDry, bool envelopeOnDry, int factor);

    // Mapped settings, readable for tests and meters.
    bool isModuleOn() const { return moduleOn; }
    float getDryGain() const { return dryGain; }
    float getVoiceLevel (int voice) const { return voiceLevel[(size_t) voice]; }
    float getVoicePan (int voice) const { return voicePan[(size_t) voice]; }
    float getVoiceRatio (int voice) const { return voiceRatio[(size_t) voice]; }
    int getDetuneCents() const { return detuneCents; }
    float getLowpassFrequency() const { return lowpassFrequency; }
    float getLowpassQ() const { return lowpassQ; }
    float getOutputGain() const { return outputGain; }
    bool isFormantOn() const { return formantOn; }
    float getFormantShift() const { return formantShift; }
    harmony::Mode getHarmonyMode() const { return (harmony::Mode) harmonyMode.load(); }
    int getHarmonyKey() const { return harmonyKey; }
    int getHarmonyScale() const { return harmonyScale; }
    /** The interval a voice sings now (its setting in Fixed mode); any thread. */
    int getSungInterval (int voice) const
    {
        if (voice < 0 || voice >= numVoices)
            return 0;
        // Until a block has run in a following mode, a voice sits its setting.
        const bool following = harmonyMode.load() != (int) harmony::Mode::fixed && intervalsReported.load();
        return following ? sungInterval[(size_t) voice].load() : voiceSemitones[(size_t) voice].load();
    }
    /** False for a MIDI-mode voice without a key; any thread. */
    bool isVoiceSounding (int voice) const { return voice >= 0 && voice < numVoices && voiceSounding[(size_t) voice].load(); }

    // MIDI mode's keys, in the order they arrive; audio thread, before the block they belong to.
    void keyDown (int key);
    void keyUp (int key);
    void releaseAllKeys();
    /** The mapped state of a switch slot (false for any other slot). */
    bool isSwitchOn (int slot) const;
    /** The gains the level smoothers are heading for. */
    double getDryGainTarget() const { return dryVolume.getTargetGain(); }
    double getOutputGainTarget() const { return outputVolume.getTargetGain(); }

    /** The one switch rule of the plug-in: on from 0.5, as a host shows and a patch stores it. */
    static bool switchFromNormalised (float x) { return x >= 0.5f; }
    /** Input samples are held within +-inputLimit (+60 dBFS): nothing real comes
        near it, and larger finite values could overflow the filter states. */
    static constexpr float inputLimit = 1000.0f;

    /** Level map shared by the dry, voice and output levels: 0 at 0, 1.0 at
        log(16.5)/log(32), 2.0 (+6 dB) at 1. */
    static float gainFromNormalised (float x);
    /** Transposition ratio of a semitone slot: x = i/48 means i - 24 semitones. */
    static float ratioFromNormalised (float x);
    static int centsFromNormalised (float x);
    static float lowpassFrequencyFromNormalised (float x);
    static float lowpassQFromNormalised (float x);
    /** Formant shift in semitones: -12 at 0, none at 0.5, +12 at 1. */
    static float formantShiftFromNormalised (float x);
    /** Choice i of n sits at i / (n - 1), as hosts see a choice parameter. */
    static int choiceFromNormalised (float x, int numChoices);

    /** Left and right gains of the pan law at position 0..1 (1.0 each at the centre). */
    struct PanGains
    {
        double left, right;
    };
    static PanGains panGains (float position);

private:
    struct BlockSettings
    {
        PanGains dry;
        std::array<PanGains, numVoices> voice;
        bool useDelay, envelopeOnDry, lowpassOnDry, link;
        int delay;
    };

    /** Brings the sub-components up to the latest parameter values; audio thread. */
    BlockSettings beginBlock (bool stereo);
    void applyLevelsAndDetune();
    bool applyTranspositions();
    /** The ratio a voice's frames are planned for in a harmony mode. */
    float plannedRatio (int voice, int mode) const;
    void clearDryDelay();
    /** After a non-finite result: empties every signal state so the next block starts clean. */
    void recoverFromNonFiniteOutput();
    /** The circular dry delay's position `delay` samples behind `writeIndex`. */
    int delayedIndex (int writeIndex, int delay) const
    {
        return writeIndex >= delay ? writeIndex - delay : writeIndex - delay + dryDelaySize;
    }

    // Sub-components (audio thread, or while the host has stopped processing).
    PVPitchShifterFixLenFourVoices voices;
    int decimationCounter = 0;
    BiquadFilter antiAliasFilter;
    BiquadFilter reconstructionFilter;
    SmoothVolume dryVolume;
    SmoothVolume outputVolume;
    BiquadFilterRT lowpass;
    SwellGain envelope;

    Relaxed<int> rateFactor { 1 }; // written by prepare on the audio side, read by latency queries anywhere

    std::unique_ptr<double[]> dryDelayLeft, dryDelayRight;
    int dryDelaySize = 0;
    int dryDelayWriteIndex = 0;

    // What the shifters are planned for; a value no slot maps to forces a re-plan.
    static constexpr int invalidCents = -1000;
    std::array<float, numVoices> cachedRatio {};
    int cachedHarmonyMode = 0;
    int cachedCents = invalidCents;

    // Requests from parameterChanged(), picked up at the next block start.
    RequestFlag dryRampRequested;
    RequestFlag outputRampRequested;
    RequestFlag lowpassUpdateRequested;

    Relaxed<bool> moduleOn { false };
    Relaxed<bool> monoInput { false };
    bool previousMonoInput = true;

    Relaxed<bool> dryAlign { false };
    Relaxed<float> dryGain { 1.0f };
    Relaxed<float> dryPan { 0.5f };

    std::array<Relaxed<float>, numVoices> voiceLevel {};
    std::array<Relaxed<float>, numVoices> voicePan {};
    std::array<Relaxed<float>, numVoices> voiceRatio {};

    Relaxed<bool> detuneDryIn { false };
    Relaxed<bool> detuneVoices12In { false };
    Relaxed<bool> detuneVoices34In { false };
    Relaxed<int> detuneCents { 0 };
    Relaxed<float> detuneLevel { 0.0f };

    Relaxed<bool> envelopeLink { false };
    Relaxed<bool> envelopeDryIn { false };
    Relaxed<float> envelopeSensitivity { 0.0f };
    Relaxed<float> envelopeAttack { 0.0f };

    Relaxed<bool> lowpassDryIn { false };
    Relaxed<float> lowpassFrequency { 20000.0f };
    Relaxed<float> lowpassQ { 0.707f };
    Relaxed<float> outputGain { 1.0f };

    Relaxed<bool> formantOn { false };
    Relaxed<float> formantShift { 0.0f };

    Relaxed<int> harmonyMode { 0 };
    Relaxed<int> harmonyKey { 0 };
    Relaxed<int> harmonyScale { 0 };
    std::array<Relaxed<int>, numVoices> voiceSemitones {};
    std::array<Relaxed<int>, numVoices> sungInterval {};
    std::array<Relaxed<bool>, numVoices> voiceSounding { true, true, true, true };
    Relaxed<bool> intervalsReported { false };
};
