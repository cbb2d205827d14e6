/*
 * Runs the four-voice harmony engine one sample at a time. Each sample advances the level
 * smoothers, band-limits the input, and feeds it to the shared spectral envelope and, outside
 * Fixed mode, to the pitch tracker, whose new hops retarget the voices through followHarmony().
 * Each voice shifts its own gain-scaled copy. The detune shifter then re-shifts a flag-chosen mix
 * of the low-passed dry signal and the voice outputs, and the result is their sum. Setters only
 * store values; update() re-plans the voices and turns the cents into the detune ratio.
 */
#include "PVPitchShifterFixLenFourVoices.h"

#include <algorithm>
#include <cmath>

PVPitchShifterFixLenFourVoices::PVPitchShifterFixLenFourVoices()
    : detune (std::make_unique<PVPitchShifter2> (detuneFrameLength, 4.0f, false))
{
    // Every voice and the detune shifter read the same two envelopes owned here, so the envelopes
    // are pushed once per sample rather than once per shifter.
    for (auto& voice : voices)
        voice.setFormantEnvelopes (&envelopes[0], &envelopes[1]);
    detune->setFormantEnvelopes (&envelopes[0], &envelopes[1]);

    // reset() also seeds each smoother at its level times its gate, so processing starts at full
    // level instead of fading up from zero.
    reset();
    initialise();
}

void PVPitchShifterFixLenFourVoices::setSampleRate (float newSampleRate)
{
    DspBase::setSampleRate (newSampleRate);
    for (auto& voice : voices)
        voice.setSampleRate (newSampleRate);
    detune->setSampleRate (newSampleRate);
    for (auto& envelope : envelopes)
        envelope.setSampleRate (newSampleRate);
    tracker.setSampleRate (newSampleRate);

    // A one-pole low-pass with its corner at 100 Hz: 99% of a level step in 10.3 ms.
    const float coefficient = std::exp (-6.2831855f / (newSampleRate * 0.01f));
    // Keeping complement as 1 - coefficient gives the smoother a gain of 1 at DC, so a steady
    // target is reached; at 48 kHz the coefficient is exp(-6.283 / 480), about 0.987.
    for (auto* smoother : { &voiceSmoothers[0], &voiceSmoothers[1], &voiceSmoothers[2], &voiceSmoothers[3], &detuneSmoother })
    {
        smoother->coefficient = coefficient;
        smoother->complement = 1.0f - coefficient;
    }

    // The filters keep their corners below Nyquist themselves, so the 20 kHz
    // low-passes stay stable at 22.05 and 32 kHz.
    for (auto* filter : { &inputLowPass, &inputHighPass, &dryLowPass })
        filter->setSampleRate (newSampleRate);
    inputLowPass.setParameters (BiquadFilter::lowPass, 20000.0f, 0.707f, 0.0f);
    inputHighPass.setParameters (BiquadFilter::highPass, 20.0f, 0.707f, 0.0f);
    dryLowPass.setParameters (BiquadFilter::lowPass, 20000.0f, 0.707f, 0.0f);
}

void PVPitchShifterFixLenFourVoices::reset()
{
    for (auto& voice : voices)
        voice.reset();
    detune->reset();
    for (auto& envelope : envelopes)
        envelope.reset();
    tracker.reset();

    // A reset jumps the smoothers straight to their targets, so a MIDI voice with no key starts
    // silent rather than fading out.
    for (int v = 0; v < numVoices; ++v)
        voiceSmoothers[(size_t) v].state = voiceLevels[(size_t) v] * voiceGates[(size_t) v];
    detuneSmoother.state = detuneLevel;

    inputLowPass.reset();
    inputHighPass.reset();
    dryLowPass.reset();
}

void PVPitchShifterFixLenFourVoices::initialise()
{
    inputLowPass.initialise();
    inputHighPass.initialise();
    dryLowPass.initialise();
}

void PVPitchShifterFixLenFourVoices::update()
{
    updateVoices();
    updateDetune();
    inputLowPass.update();
    inputHighPass.update();
    dryLowPass.update();
}

void PVPitchShifterFixLenFourVoices::updateVoices()
{
    for (auto& voice : voices)
        voice.update();
}

void PVPitchShifterFixLenFourVoices::updateDetune()
{
    // Cents become a ratio as 2^(cents / 1200); for example, 10 cents gives about 1.0058.
    detune->setRatio (std::pow (2.0f, (0.01f * (float) detuneCents) / 12.0f));
}

void PVPitchShifterFixLenFourVoices::copyLeftToRight()
{
    for (auto& voice : voices)
        voice.copyLeftToRight();
}

void PVPitchShifterFixLenFourVoices::setVoiceRatio (int voice, float ratio)
{
    if (isVoice (voice))
        voices[(size_t) voice].setRatio (ratio);
}

void PVPitchShifterFixLenFourVoices::setVoiceLevel (int voice, float linearGain)
{
    if (isVoice (voice))
        voiceLevels[(size_t) voice] = linearGain;
}

void PVPitchShifterFixLenFourVoices::setDetuneInputs (bool fromDry, bool fromVoices12, bool fromVoices34)
{
    detuneFromDry = fromDry;
    detuneFromVoices12 = fromVoices12;
    detuneFromVoices34 = fromVoices34;
}

void PVPitchShifterFixLenFourVoices::setFormants (bool on, float shiftSemitones)
{
    // The clamp keeps the envelope shift between 0.5 and 2; for example, 3 semitones gives
    // 2^(1/4), about 1.189.
    const float shift = std::pow (2.0f, std::clamp (shiftSemitones, -12.0f, 12.0f) / 12.0f);
    bool active = on;
    for (auto& voice : voices)
    {
        voice.setFormantCorrection (on, shift);
        // The envelopes stay enabled while any shifter still reports correction active, which
        // covers a fade-out after on is false.
        active = active || voice.isFormantCorrectionActive();
    }

    // Any voice in the detune mix already carries the shift, so applying it again would move those
    // formants twice.
    const bool dryAlone = detuneFromDry && ! detuneFromVoices12 && ! detuneFromVoices34;
    detune->setFormantCorrection (on, dryAlone ? shift : 1.0f);
    active = active || detune->isFormantCorrectionActive();

    for (auto& envelope : envelopes)
        envelope.setEnabled (active);
}

void PVPitchShifterFixLenFourVoices::setHarmony (harmony::Mode mode, int key, int scale,
                                                 const std::array<int, numVoices>& nominalSemitones)
{
    // Changing mode forgets the followed note, so the new mode waits for the next tracked note,
    // and switching to any non-MIDI mode releases every held key.
    if (mode != harmonyMode)
    {
        inputNote.reset();
        if (mode != harmony::Mode::midi)
            keys.releaseAll();
    }
    harmonyMode = mode;
    harmonyKey = key;
    harmonyScale = scale;
    nominalIntervals = nominalSemitones;
    // Before the input's first note, Scale voices sit their plans: the settings.
    if (mode == harmony::Mode::fixed || (mode == harmony::Mode::scale && ! inputNote.hasNote()))
        sungIntervals = nominalSemitones;
    // Fixed mode opens every gate, undoing any voice that MIDI mode had silenced.
    if (mode == harmony::Mode::fixed)
        voiceGates.fill (1.0f);
}

void PVPitchShifterFixLenFourVoices::followHarmony()
{
    // Unvoiced hops leave inputPitch and the note untouched, which is how the voices hold their
    // last interval.
    if (tracker.isVoiced())
    {
        // Hertz become a fractional MIDI pitch here: 440 Hz gives 69 and 220 Hz gives 57.
        inputPitch = 69.0f + 12.0f * std::log2 (tracker.getFrequency() / 440.0f);
        inputNote.follow (inputPitch);
    }

    for (int v = 0; v < numVoices; ++v)
    {
        const auto i = (size_t) v;
        if (harmonyMode == harmony::Mode::midi)
        {
            const int key = keys.keyOf (v);
            // A zero gate does not cut the voice; its smoother fades it out over about 10 ms.
            voiceGates[i] = key == harmony::KeyAllocator::none ? 0.0f : 1.0f;
            if (key == harmony::KeyAllocator::none || ! inputNote.hasNote())
                continue;
            // The key itself, whatever the singer's intonation.
            voices[i].glideRatio (std::pow (2.0f, ((float) key - inputPitch) / 12.0f));
            sungIntervals[i] = key - inputNote.getNote();
        }
        else if (inputNote.hasNote())
        {
            const int interval = harmony::scaleInterval ((float) inputNote.getNote(), nominalIntervals[i], harmonyKey, harmonyScale);
            voices[i].glideRatio (std::pow (2.0f, (float) interval / 12.0f));
            sungIntervals[i] = interval;
        }
    }
}

double PVPitchShifterFixLenFourVoices::advanceLevels (std::array<double, numVoices>& gains)
{
    for (int v = 0; v < numVoices; ++v)
        gains[(size_t) v] = (double) voiceSmoothers[(size_t) v].next (voiceLevels[(size_t) v] * voiceGates[(size_t) v]);
    return (double) detuneSmoother.next (detuneLevel);
}

double PVPitchShifterFixLenFourVoices::detuneInput (double dry, const std::array<double, numVoices>& voiceOut) const
{
    double s = 0.0;
    // The flags add up, so with none set the detune shifter is fed silence.
    if (detuneFromDry)
        s = dry;
    if (detuneFromVoices12)
        s = s + voiceOut[0] + voiceOut[1];
    if (detuneFromVoices34)
        s = s + voiceOut[2] + voiceOut[3];
    return s;
}

void PVPitchShifterFixLenFourVoices::processVoicesMono (double& io, double dry)
{
    std::array<double, numVoices> gains;
    const double detuneGain = advanceLevels (gains);

    // The voices, the envelope and the tracker all see the band-limited input, while the dry
    // signal for the detune path gets only its own low-pass.
    inputLowPass.processMono (io);
    inputHighPass.processMono (io);
    dryLowPass.processMono (dry);
    envelopes[0].push ((float) io);
    trackPitch (io);

    std::array<double, numVoices> voiceOut;
    for (int v = 0; v < numVoices; ++v)
    {
        voiceOut[(size_t) v] = gains[(size_t) v] * io;
        voices[(size_t) v].processMono (voiceOut[(size_t) v]);
    }

    double detuned = detuneInput (dry, voiceOut);
    detune->processMono (detuned);

    io = voiceOut[0] + voiceOut[1] + voiceOut[2] + voiceOut[3] + detuneGain * detuned;
}

void PVPitchShifterFixLenFourVoices::processVoicesStereo (double& left, double& right, double dryLeft, double dryRight, bool monoVoices,
                                                          float rightGain1, float rightGain2, float rightGain3, float rightGain4,
                                                          float leftGain1, float leftGain2, float leftGain3, float leftGain4)
{
    std::array<double, numVoices> gains;
    const double detuneGain = advanceLevels (gains);

    inputLowPass.processStereo (left, right);
    inputHighPass.processStereo (left, right);
    dryLowPass.processStereo (dryLeft, dryRight);
    // Voices that shift the left input alone need only its envelope; the
    // detune voice's right side then reads it too.
    envelopes[0].push ((float) left);
    // In stereo the tracker follows the average of the two sides, unless the voices take the left
    // side alone.
    trackPitch (monoVoices ? left : 0.5 * (left + right));
    if (! monoVoices)
        envelopes[1].push ((float) right);
    // The detune shifter is repointed only when monoVoices changes, not on every sample.
    if (monoVoices != envelopesShared)
    {
        envelopesShared = monoVoices;
        detune->setFormantEnvelopes (&envelopes[0], &envelopes[monoVoices ? 0 : 1]);
    }

    const std::array<float, numVoices> leftPan { leftGain1, leftGain2, leftGain3, leftGain4 };
    const std::array<float, numVoices> rightPan { rightGain1, rightGain2, rightGain3, rightGain4 };
    std::array<double, numVoices> leftOut, rightOut;
    for (int v = 0; v < numVoices; ++v)
    {
        const auto i = (size_t) v;
        double l = gains[i] * left;
        double r;
        if (monoVoices)
        {
            voices[i].processMono (l);
            // With mono voices both sides carry the same shifted sample, and only the pan gains
            // set them apart.
            r = l;
        }
        else
        {
            r = gains[i] * right;
            voices[i].processStereo (l, r);
        }
        leftOut[i] = (double) leftPan[i] * l;
        rightOut[i] = (double) rightPan[i] * r;
    }

    // The detune path takes the voices after panning, and runs in stereo even
    // when the voices do not.
    double detunedLeft = detuneInput (dryLeft, leftOut);
    // Each side's detune input mixes that side's dry sample with that side's panned voices.
    double detunedRight = detuneInput (dryRight, rightOut);
    detune->processStereo (detunedLeft, detunedRight);

    // Each output side is the four panned voices plus the smoothed detune level times that side's
    // detuned signal; the dry signal is not added here.
    left = leftOut[0] + leftOut[1] + leftOut[2] + leftOut[3] + detuneGain * detunedLeft;
    right = rightOut[0] + rightOut[1] + rightOut[2] + rightOut[3] + detuneGain * detunedRight;
}
