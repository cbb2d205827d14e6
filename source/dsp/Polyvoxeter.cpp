/*
 * Turns 34 normalised slots into the settings of a harmonizer, then runs the audio blocks with
 * them. setParameter() sanitises each value and maps it into relaxed atomics, and
 * parameterChanged() only raises request flags. At each block start, beginBlock() reads both: it
 * re-plans the shifters when a ratio, the cents or the harmony mode changed, and refreshes levels,
 * ramps, low-pass, envelope and pan gains. Each sample then goes through the envelope, the dry
 * delay, decimation to the voices' rate, reconstruction, the envelope gain, the low-pass and the
 * output volume, with a guard against non-finite output. Processing indexes the dry delay, which
 * only setSampleRate() allocates, so it must run first.
 */
#include "Polyvoxeter.h"

#include <algorithm>
#include <cmath>

namespace
{
// One row of slotTable: the slot's name and its default as a normalised value.
struct SlotDescription
{
    const char* name;
    float defaultValue;
};

// log(16.5) / log(32): the level position that gives a gain of 1.0.
constexpr float unityLevel = 0.80887882f;

// Indexed by the Slot enum, so entry i must describe slot i. Semitone defaults map by 48x - 24: 0
// gives -24, 0.25 gives -12, 0.75 gives +12 and 1.0 gives +24. DetuneCent 0.5 gives 0 cents.
constexpr SlotDescription slotTable[Polyvoxeter::numSlots] = {
    { "OnBypass", 1.0f },
    { "DryAlignOn", 0.0f },
    { "DryLevel", unityLevel },
    { "DryPanning", 0.5f },
    { "Pitch1Level", 0.0f },
    { "Pitch1Panning", 0.5f },
    { "Pitch1SemiTone", 0.0f },
    { "Pitch2Level", 0.0f },
    { "Pitch2Panning", 0.5f },
    { "Pitch2SemiTone", 0.25f },
    { "Pitch3Level", 0.0f },
    { "Pitch3Panning", 0.5f },
    { "Pitch3SemiTone", 0.75f },
    { "Pitch4Level", 0.0f },
    { "Pitch4Panning", 0.5f },
    { "Pitch4SemiTone", 1.0f },
    { "DetuneDryIn", 0.0f },
    { "DetuneP1P2In", 0.0f },
    { "DetuneP3P4In", 1.0f },
    { "DetuneCent", 0.5f },
    { "DetuneLevel", 0.0f },
    { "EnvelopeLinkOn", 1.0f },
    { "EnvelopeDryIn", 0.0f },
    { "EnvelopeSensitivity", 0.0f },
    { "EnvelopeAttack", 0.5f },
    { "LowpassDryIn", 0.0f },
    { "LowpassFreq", 1.0f },
    { "LowpassQ", 0.0f },
    { "Level", unityLevel },
    { "FormantOn", 0.0f },
    { "FormantShift", 0.5f },
    { "HarmonyMode", 0.0f },
    { "HarmonyKey", 0.0f },
    { "HarmonyScale", 0.0f },
};

bool isValidSlot (int slot) { return slot >= 0 && slot < Polyvoxeter::numSlots; }

// Values come from hosts and saved documents: keep them inside 0..1 and turn
// NaN into 0 so no mapping below can produce a non-finite setting.
float sanitise (float x)
{
    // Written as a negated >= because NaN fails every comparison, so NaN also takes this branch
    // and becomes 0.
    if (! (x >= 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

// Uses the plug-in's single switch threshold, so a value of 0.5 counts as on.
bool isOn (float x) { return Polyvoxeter::switchFromNormalised (x); }

// (81^x - 1) / 80: the curve of the low-pass and attack controls, 0..1.
float eightyOneCurve (float x) { return (std::pow (81.0f, x) - 1.0f) * 0.0125f; }

// NaN and infinities become silence and absurd finite values are held at the
// limit, so one bad input sample cannot drive the filter states to infinity.
double safeInput (float x)
{
    if (! std::isfinite (x))
        return 0.0;
    return std::clamp ((double) x, -(double) Polyvoxeter::inputLimit, (double) Polyvoxeter::inputLimit);
}
} // namespace

// Every slot goes through setParameter, so the mapped atomics start from the table defaults rather
// than the field initialisers. No change flags are raised here; prepare() reads the values
// directly.
Polyvoxeter::Polyvoxeter()
{
    name = "Polyvoxeter";
    allocateParameterSlots (numSlots);

    for (int slot = 0; slot < numSlots; ++slot)
        setParameter (slot, getDefaultValue (slot));

    reset();
    initialise();
}

// The curve gives 0 at x = 0 and (32 - 1) / 31 * 2 = 2.0 at x = 1.
float Polyvoxeter::gainFromNormalised (float x)
{
    // Double precision, so that the unity position gives exactly 1.0.
    return (float) ((std::pow (32.0, (double) x) - 1.0) / 31.0 * 2.0);
}

float Polyvoxeter::ratioFromNormalised (float x)
{
    // Examples: x = 0.25 gives 2^(-12/12) = 0.5, an octave down; x = 0.5 gives 1.0.
    return std::pow (2.0f, (48.0f * x - 24.0f) / 12.0f);
}

int Polyvoxeter::centsFromNormalised (float x)
{
    // The result runs from -50 to +50 cents; 0.5 gives 0 and 0.004 rounds to 0, which gives -50.
    // invalidCents (-1000) is outside this range.
    return (int) std::lround (100.0f * x) - 50;
}

float Polyvoxeter::lowpassFrequencyFromNormalised (float x)
{
    // Runs from 100 Hz at 0 to 20 kHz at 1. At 0.5 the curve gives (9 - 1) / 80 = 0.1, which is
    // 2090 Hz.
    return eightyOneCurve (x) * 19900.0f + 100.0f;
}

float Polyvoxeter::lowpassQFromNormalised (float x)
{
    // Q runs from 0.707 at 0 to 2.828 at 1; x = 0.5 gives 0.1 * 2.121 + 0.707 = 0.919.
    return (float) ((double) eightyOneCurve (x) * 2.121 + 0.707);
}

float Polyvoxeter::formantShiftFromNormalised (float x)
{
    return 24.0f * x - 12.0f;
}

int Polyvoxeter::choiceFromNormalised (float x, int numChoices)
{
    // Rounds to the nearest choice: with 3 choices, x = 0.3 gives 0.6, which is choice 1. The
    // clamp keeps the index in range, and numChoices = 1 always gives 0.
    return std::clamp ((int) std::lround (x * (float) (numChoices - 1)), 0, numChoices - 1);
}

// Only stores the sanitised value and writes relaxed fields; no audio-thread object is touched, so
// any thread may call it.
void Polyvoxeter::setParameter (int slot, float value)
{
    if (! isValidSlot (slot))
        return;

    const float x = sanitise (value);
    storeParameter (slot, x);

    // Slots 4..15 hold the four voices' (level, pan, semitone) triples. For example, slot 9 gives
    // (9 - 4) / 3 = 1, the second voice, and (9 - 4) % 3 = 2, its semitone.
    if (slot >= pitch1LevelSlot && slot < detuneDryInSlot)
    {
        const auto voice = (size_t) ((slot - pitch1LevelSlot) / 3);
        switch ((slot - pitch1LevelSlot) % 3)
        {
            case 0: voiceLevel[voice] = gainFromNormalised (x); break;
            case 1: voicePan[voice] = x; break;
            default:
                voiceRatio[voice] = ratioFromNormalised (x);
                // Uses the same i - 24 rounding as the ratio, so x = 0.25 stores -12 beside a
                // ratio of 0.5.
                voiceSemitones[voice] = (int) std::lround (48.0f * x) - 24;
                break;
        }
        return;
    }

    switch (slot)
    {
        case onBypassSlot: moduleOn = isOn (x); break;
        case dryAlignOnSlot: dryAlign = isOn (x); break;
        case dryLevelSlot: dryGain = gainFromNormalised (x); break;
        case dryPanningSlot: dryPan = x; break;
        case detuneDryInSlot: detuneDryIn = isOn (x); break;
        case detuneP1P2InSlot: detuneVoices12In = isOn (x); break;
        case detuneP3P4InSlot: detuneVoices34In = isOn (x); break;
        case detuneCentSlot: detuneCents = centsFromNormalised (x); break;
        case detuneLevelSlot: detuneLevel = x; break;
        case envelopeLinkOnSlot: envelopeLink = isOn (x); break;
        case envelopeDryInSlot: envelopeDryIn = isOn (x); break;
        case envelopeSensitivitySlot: envelopeSensitivity = x; break;
        case envelopeAttackSlot: envelopeAttack = x; break;
        case lowpassDryInSlot: lowpassDryIn = isOn (x); break;
        case lowpassFreqSlot: lowpassFrequency = lowpassFrequencyFromNormalised (x); break;
        case lowpassQSlot: lowpassQ = lowpassQFromNormalised (x); break;
        case levelSlot: outputGain = gainFromNormalised (x); break;
        case formantOnSlot: formantOn = isOn (x); break;
        case formantShiftSlot: formantShift = formantShiftFromNormalised (x); break;
        case harmonyModeSlot: harmonyMode = choiceFromNormalised (x, harmony::numModes); break;
        case harmonyKeySlot: harmonyKey = choiceFromNormalised (x, harmony::numKeys); break;
        case harmonyScaleSlot: harmonyScale = choiceFromNormalised (x, harmony::numScales); break;
        default: break;
    }
}

// Only the two levels and the low-pass need a flag. Every other setting is re-read at each block
// start by beginBlock.
void Polyvoxeter::parameterChanged (int slot)
{
    // Only flags here: this may run on any thread, and the smoothers and the
    // filter belong to the audio thread, which acts on them at its next block.
    switch (slot)
    {
        case dryLevelSlot: dryRampRequested.raise(); break;
        case lowpassFreqSlot:
        case lowpassQSlot: lowpassUpdateRequested.raise(); break;
        case levelSlot: outputRampRequested.raise(); break;
        default: break;
    }
}

float Polyvoxeter::getDefaultValue (int slot) const
{
    // Out-of-range slots get a default of 0 and an empty name.
    return isValidSlot (slot) ? slotTable[slot].defaultValue : 0.0f;
}

const char* Polyvoxeter::getParameterName (int slot) const
{
    return isValidSlot (slot) ? slotTable[slot].name : "";
}

// Allocates memory, so it must not run alongside processing. The voices run at host rate / k: at
// 96 kHz, k = 2 and the voices run at 48 kHz.
void Polyvoxeter::setSampleRate (float newSampleRate)
{
    DspBase::setSampleRate (newSampleRate);
    dryVolume.setSampleRate (newSampleRate);
    envelope.setSampleRate (newSampleRate);

    rateFactor = rateFactorForSampleRate (newSampleRate);
    voices.setSampleRate (rateFactor > 1 ? newSampleRate / (float) rateFactor : newSampleRate);

    // Both resampling filters run at the host rate with a 20 kHz cutoff and Q 0.707.
    for (auto* filter : { &antiAliasFilter, &reconstructionFilter })
    {
        filter->setSampleRate (newSampleRate);
        filter->setParameters (BiquadFilter::lowPass, 20000.0f, 0.707f, 0.0f);
    }

    lowpass.setSampleRateAndGlide (newSampleRate, 10.0f);
    lowpass.setType (BiquadFilter::lowPass);
    outputVolume.setSampleRate (newSampleRate);

    // 1024 * k is longer than the longest delay of 512 * k, so delayedIndex stays inside the
    // buffer.
    dryDelaySize = 1024 * rateFactor;
    dryDelayLeft = std::make_unique<double[]> ((size_t) dryDelaySize);
    dryDelayRight = std::make_unique<double[]> ((size_t) dryDelaySize);
    clearDryDelay();
}

void Polyvoxeter::setBlockSize (int numSamples, bool reallocate)
{
    // allocateBlockBuffers does nothing, so a larger block only updates blockSize.
    blockSize = numSamples;
    allocateBlockBuffers (numSamples, reallocate);
}

// Everything runs sample by sample inside: no per-block buffers to keep.
void Polyvoxeter::allocateBlockBuffers (int, bool) {}

void Polyvoxeter::clearDryDelay()
{
    // Before setSampleRate has allocated the buffers, only the write index is reset.
    if (dryDelayLeft != nullptr)
    {
        std::fill_n (dryDelayLeft.get(), dryDelaySize, 0.0);
        std::fill_n (dryDelayRight.get(), dryDelaySize, 0.0);
    }
    dryDelayWriteIndex = 0;
}

void Polyvoxeter::reset()
{
    envelope.reset();
    voices.reset();
    decimationCounter = 0;
    antiAliasFilter.reset();
    reconstructionFilter.reset();
    lowpass.reset();
    clearDryDelay();
    // The transposition caches are left alone: they describe what the shifters
    // are planned for, so a ratio that changed since is still applied at the
    // next block start.
}

void Polyvoxeter::initialise()
{
    voices.initialise();
    antiAliasFilter.initialise();
    reconstructionFilter.initialise();
    lowpass.initialise();
    dryVolume.initialise();
    outputVolume.initialise();
    envelope.initialise();
}

void Polyvoxeter::update()
{
    // Pushes pending settings into the sub-components (voice and detune plans, filter
    // coefficients) and starts the level ramps.
    voices.updateVoices();
    voices.updateDetune();
    voices.update();
    antiAliasFilter.update();
    reconstructionFilter.update();
    lowpass.update();
    dryVolume.startRamp();
    outputVolume.startRamp();
}

// A full resync. It clears the signal state, takes down every pending flag, pushes every setting,
// and ends by emptying the shifter under the new plans.
void Polyvoxeter::prepare()
{
    reset();

    // Requests made before now are covered by the snap below. They are taken
    // down before the values are read, so a change landing meanwhile either
    // shows in what is read here or raises its flag again for the next block.
    dryRampRequested.take();
    outputRampRequested.take();
    lowpassUpdateRequested.take();

    dryVolume.setTarget (dryGain);
    cachedHarmonyMode = harmonyMode;
    for (int v = 0; v < numVoices; ++v)
    {
        const float ratio = plannedRatio (v, cachedHarmonyMode);
        cachedRatio[(size_t) v] = ratio;
        voices.setVoiceRatio (v, ratio);
    }
    cachedCents = detuneCents;
    voices.setDetuneCents (cachedCents);
    applyLevelsAndDetune();
    lowpass.setFrequency (lowpassFrequency);
    lowpass.setQ (lowpassQ);
    outputVolume.setTarget (outputGain);
    // Matching the current flag stops the first stereo block from calling copyLeftToRight.
    previousMonoInput = monoInput;

    // initialise() ran just before, so the smoothers snap to their targets and
    // the low-pass takes its coefficients without a glide.
    update();
    voices.reset();
}

bool Polyvoxeter::isSwitchOn (int slot) const
{
    switch (slot)
    {
        case onBypassSlot: return moduleOn;
        case dryAlignOnSlot: return dryAlign;
        case detuneDryInSlot: return detuneDryIn;
        case detuneP1P2InSlot: return detuneVoices12In;
        case detuneP3P4InSlot: return detuneVoices34In;
        case envelopeLinkOnSlot: return envelopeLink;
        case envelopeDryInSlot: return envelopeDryIn;
        case lowpassDryInSlot: return lowpassDryIn;
        case formantOnSlot: return formantOn;
        default: return false;
    }
}

int Polyvoxeter::rateFactorForSampleRate (double sampleRate)
{
    // The voices run at 44.1 or 48 kHz when the host runs at a whole multiple
    // of either; other rates run them at the host rate.
    const long rounded = std::isfinite (sampleRate) ? std::lround (sampleRate) : 0;
    if (rounded > 0 && rounded % 44100 == 0)
        return (int) (rounded / 44100);
    if (rounded > 0 && rounded % 48000 == 0)
        return (int) (rounded / 48000);
    return 1;
}

int Polyvoxeter::dryDelaySamplesFor (bool alignDry, bool envelopeOnDry, int factor)
{
    // Align takes priority: 512 * k; otherwise the envelope on the dry path gives 128 * k.
    // beginBlock repeats this rule inline, so the two must change together.
    if (alignDry)
        return 512 * factor;
    if (envelopeOnDry)
        return 128 * factor;
    return 0;
}

int Polyvoxeter::dryDelaySamples() const
{
    return dryDelaySamplesFor (dryAlign, envelopeDryIn, rateFactor);
}

Polyvoxeter::PanGains Polyvoxeter::panGains (float position)
{
    // The law flattens near both ends: the outer 1/12 steps move by 0.05.
    static constexpr float table[14] = { 0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f,
                                         0.6f, 0.7f, 0.8f, 0.9f, 0.95f, 1.0f, 1.0f };
    // At the centre, y = 6, i = 6, f = 0 and share = 0.5, giving 1.0 on each side. At 0, share is
    // 0, giving left sqrt 2 and right 0.
    const float y = 12.0f * sanitise (position);
    // Capping i at 12 keeps i + 1 inside the table; the repeated 1.0 at index 13 makes position 1
    // give share 1.
    const int i = std::min ((int) y, 12);
    const float f = y - (float) i;
    const double share = (1.0f - f) * table[i] + f * table[i + 1];
    // sqrt(2 (1 - share)) rather than sqrt(1 - share) * 1.4142135: the same
    // law, but exactly 1.0 at the centre, so a centred signal is untouched.
    return { std::sqrt (2.0 * (1.0 - share)), std::sqrt (2.0 * share) };
}

// Runs at every block start. It pushes levels, detune, formants and harmony, then reads back each
// voice's sung interval and gating for readers on other threads.
void Polyvoxeter::applyLevelsAndDetune()
{
    for (int v = 0; v < numVoices; ++v)
        voices.setVoiceLevel (v, voiceLevel[(size_t) v]);
    voices.setDetuneInputs (detuneDryIn, detuneVoices12In, detuneVoices34In);
    voices.setDetuneLevel (detuneLevel);
    voices.setFormants (formantOn, formantShift);

    std::array<int, numVoices> semitones;
    for (int v = 0; v < numVoices; ++v)
        semitones[(size_t) v] = voiceSemitones[(size_t) v];
    voices.setHarmony ((harmony::Mode) harmonyMode.load(), harmonyKey, harmonyScale, semitones);
    for (int v = 0; v < numVoices; ++v)
    {
        sungInterval[(size_t) v] = voices.getSungInterval (v);
        voiceSounding[(size_t) v] = ! voices.isVoiceGated (v);
    }
    // Set only after a block has run in a following mode, so getSungInterval reports the setting
    // until then.
    intervalsReported = harmonyMode.load() != (int) harmony::Mode::fixed;
}

void Polyvoxeter::keyDown (int key) { voices.keyDown (key); }
void Polyvoxeter::keyUp (int key) { voices.keyUp (key); }
void Polyvoxeter::releaseAllKeys() { voices.releaseAllKeys(); }

float Polyvoxeter::plannedRatio (int voice, int mode) const
{
    // In MIDI mode every voice is planned at 2.0, whatever its semitone slot says.
    return (harmony::Mode) mode == harmony::Mode::midi ? 2.0f : voiceRatio[(size_t) voice].load();
}

bool Polyvoxeter::applyTranspositions()
{
    // A new harmony mode re-plans the voices: MIDI mode plans every voice for
    // an octave up, which carries any key two octaves either side.
    const int mode = harmonyMode;
    // A mode change zeroes the cache. Ratios from ratioFromNormalised are positive, so every voice
    // is then pushed again even if its ratio is unchanged.
    bool changed = mode != cachedHarmonyMode;
    if (changed)
    {
        cachedHarmonyMode = mode;
        cachedRatio.fill (0.0f);
    }

    for (int v = 0; v < numVoices; ++v)
    {
        const float ratio = plannedRatio (v, mode);
        if (ratio != cachedRatio[(size_t) v])
        {
            cachedRatio[(size_t) v] = ratio;
            voices.setVoiceRatio (v, ratio);
            changed = true;
        }
    }

    const int cents = detuneCents;
    if (cents != cachedCents)
    {
        cachedCents = cents;
        voices.setDetuneCents (cents);
        changed = true;
    }

    // True means the shifter's plans changed, and beginBlock then restarts the shifter and both
    // resampling filters.
    return changed;
}

Polyvoxeter::BlockSettings Polyvoxeter::beginBlock (bool stereo)
{
    // A new transposition restarts the shifter from silence at the block
    // boundary: its frames would otherwise mix two ratios.
    if (applyTranspositions())
    {
        voices.updateVoices();
        voices.updateDetune();
        voices.reset();
        antiAliasFilter.reset();
        reconstructionFilter.reset();
        decimationCounter = 0;
    }
    applyLevelsAndDetune();

    // take() clears the flag and reports whether it was raised, so each request starts only one
    // ramp.
    if (dryRampRequested.take())
    {
        dryVolume.setTarget (dryGain);
        dryVolume.startRamp();
    }
    if (outputRampRequested.take())
    {
        outputVolume.setTarget (outputGain);
        outputVolume.startRamp();
    }
    if (lowpassUpdateRequested.take())
    {
        lowpass.setFrequency (lowpassFrequency);
        lowpass.setQ (lowpassQ);
        lowpass.update();
    }
    lowpass.startGlide();

    BlockSettings settings {};
    settings.envelopeOnDry = envelopeDryIn;
    settings.lowpassOnDry = lowpassDryIn;
    settings.link = envelopeLink;
    const bool align = dryAlign;
    settings.useDelay = align || settings.envelopeOnDry;
    // The same rule as dryDelaySamplesFor; this value must equal the reported latency.
    settings.delay = align ? 512 * rateFactor : settings.envelopeOnDry ? 128 * rateFactor : 0;

    // Attack time constant: 0..4000 ms along the 81^x curve.
    const float attack = envelopeAttack;
    // Example: x = 0.5 gives 0.1 * 4000 = 400 ms, and at 48 kHz a coefficient of exp(-1 / 19200).
    // At x = 0 the coefficient is 0.
    const double attackMs = (double) eightyOneCurve (attack) * 4000.0;
    const double riseCoefficient = attack > 0.0f && attackMs > 0.0
                                       ? std::exp (-1000.0 / ((double) getSampleRate() * attackMs))
                                       : 0.0;
    // The envelope's span of 512 * k or 128 * k follows align alone, even when the dry path has no
    // delay.
    envelope.setParameters (envelopeSensitivity, riseCoefficient, (align ? 512 : 128) * rateFactor);

    if (stereo)
    {
        // The voices' copyLeftToRight runs once each time the mono-input flag changes between
        // stereo blocks.
        if (monoInput != previousMonoInput)
        {
            voices.copyLeftToRight();
            previousMonoInput = monoInput;
        }
        // Pan gains are only computed for stereo; in mono they stay zero and are not read.
        settings.dry = panGains (dryPan);
        for (size_t v = 0; v < numVoices; ++v)
            settings.voice[v] = panGains (voicePan[v]);
    }
    return settings;
}

// Audio thread.
void Polyvoxeter::processBlockStereo (float* left, float* right, int numSamples)
{
    if (numSamples > blockSize)
        setBlockSize (numSamples, true);

    const auto settings = beginBlock (true);
    const bool monoVoices = monoInput;
    bool poisoned = false;
    const double k = rateFactor;
    const auto& pan = settings.voice;

    for (int j = 0; j < numSamples; ++j)
    {
        double dryL = safeInput (left[j]), dryR = safeInput (right[j]);
        double wetL = dryL, wetR = dryR;

        // The envelope listens to the undelayed input.
        double gainL = 1.0, gainR = 1.0;
        envelope.processStereo (gainL, gainR, dryL, dryR, settings.link);

        // The sample is written before the read, and useDelay is false when the delay is 0.
        // Example with size 1024 and w = 10: a delay of 512 reads index 522.
        const int w = dryDelayWriteIndex;
        dryDelayLeft[(size_t) w] = dryL;
        dryDelayRight[(size_t) w] = dryR;
        if (settings.useDelay)
        {
            const int r = delayedIndex (w, settings.delay);
            dryL = dryDelayLeft[(size_t) r];
            dryR = dryDelayRight[(size_t) r];
        }
        dryDelayWriteIndex = w + 1 < dryDelaySize ? w + 1 : 0;

        // The dry signal is panned and volume-scaled here, so the dry input passed to the voices
        // below already carries delay, pan and dry level.
        dryL *= settings.dry.left;
        dryR *= settings.dry.right;
        dryVolume.processStereo (dryL, dryR);

        // Down to the voices' rate: every k-th band-limited sample, scaled by
        // k so the zero-filled result keeps its level after reconstruction.
        antiAliasFilter.processStereo (wetL, wetR);
        // At k = 2, samples 0, 2, 4 and so on feed the voices and the odd samples are zero. At k =
        // 1 the counter stays 0.
        if (decimationCounter == 0)
        {
            wetL *= k;
            wetR *= k;
            voices.processVoicesStereo (wetL, wetR, dryL * k, dryR * k, monoVoices,
                                        (float) pan[0].right, (float) pan[1].right, (float) pan[2].right, (float) pan[3].right,
                                        (float) pan[0].left, (float) pan[1].left, (float) pan[2].left, (float) pan[3].left);
        }
        else
        {
            wetL = wetR = 0.0;
        }
        reconstructionFilter.processStereo (wetL, wetR);
        if (++decimationCounter >= rateFactor)
            decimationCounter = 0;

        // The envelope gain always scales the wet signal; it scales the dry signal only when its
        // switch is on.
        if (settings.envelopeOnDry)
        {
            dryL *= gainL;
            dryR *= gainR;
        }
        wetL *= gainL;
        wetR *= gainR;

        double outL, outR;
        // The switch chooses whether the low-pass filters the whole mix or only the wet signal
        // before the dry signal is added.
        if (settings.lowpassOnDry)
        {
            outL = wetL + dryL;
            outR = wetR + dryR;
            lowpass.processStereo (outL, outR);
        }
        else
        {
            lowpass.processStereo (wetL, wetR);
            outL = wetL + dryL;
            outR = wetR + dryR;
        }

        outputVolume.processStereo (outL, outR);
        // Summing the two sides tests both at once. The bad sample is silenced and the loop goes
        // on; recovery waits until the block ends.
        if (! std::isfinite (outL + outR))
        {
            outL = outR = 0.0;
            poisoned = true;
        }
        left[j] = (float) outL;
        right[j] = (float) outR;
    }

    if (poisoned)
        recoverFromNonFiniteOutput();
}

// Audio thread.
void Polyvoxeter::processBlockMono (float* samples, int numSamples)
{
    if (numSamples > blockSize)
        setBlockSize (numSamples, true);

    const auto settings = beginBlock (false);
    const double k = rateFactor;
    bool poisoned = false;

    for (int j = 0; j < numSamples; ++j)
    {
        double dry = safeInput (samples[j]);
        double wet = dry;

        double gain = 1.0;
        // The mono path has no panning; the dry signal only gets the delay and the dry volume.
        envelope.processSample (gain, dry, 0);

        const int w = dryDelayWriteIndex;
        dryDelayLeft[(size_t) w] = dry;
        if (settings.useDelay)
        {
            const int r = delayedIndex (w, settings.delay);
            dry = dryDelayLeft[(size_t) r];
        }
        dryDelayWriteIndex = w + 1 < dryDelaySize ? w + 1 : 0;

        dryVolume.processMono (dry);

        antiAliasFilter.processMono (wet);
        if (decimationCounter == 0)
        {
            wet *= k;
            voices.processVoicesMono (wet, dry * k);
        }
        else
        {
            wet = 0.0;
        }
        reconstructionFilter.processMono (wet);
        if (++decimationCounter >= rateFactor)
            decimationCounter = 0;

        if (settings.envelopeOnDry)
            dry *= gain;
        wet *= gain;

        double out;
        if (settings.lowpassOnDry)
        {
            out = wet + dry;
            lowpass.processMono (out);
        }
        else
        {
            lowpass.processMono (wet);
            out = wet + dry;
        }

        outputVolume.processMono (out);
        if (! std::isfinite (out))
        {
            out = 0.0;
            poisoned = true;
        }
        samples[j] = (float) out;
    }

    if (poisoned)
        recoverFromNonFiniteOutput();
}

// reset() clears the signal states. Zeroed ratios and invalidCents make applyTranspositions report
// a change, so the next beginBlock re-plans and restarts the shifter.
void Polyvoxeter::recoverFromNonFiniteOutput()
{
    // Whatever went wrong lives on in some filter or shifter memory: start
    // again from silence, as after a bypass, with the shifters re-planned.
    reset();
    for (auto& ratio : cachedRatio)
        ratio = 0.0f;
    cachedCents = invalidCents;
}

void Polyvoxeter::processBlockRouted (float* left, float* right, int numSamples)
{
    // One channel is copied to both sides and marked mono, then runs as stereo. Two channels run
    // stereo unchanged, and any other count leaves the buffers untouched.
    if (getNumChannels() == 1)
    {
        for (int i = 0; i < numSamples; ++i)
            right[i] = left[i];
        setMonoInput (true);
        processBlockStereo (left, right, numSamples);
    }
    else if (getNumChannels() == 2)
    {
        processBlockStereo (left, right, numSamples);
    }
}
