#include "Polyvoxeter.h"

#include <cmath>

namespace
{
struct SlotDescription
{
    const char* name;
    float defaultValue;
};

// log(16.5) / log(32): the level position that gives a gain of exactly 1.0.
constexpr float unityLevel = 0.80888003f;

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
};

bool isValidSlot (int slot) { return slot >= 0 && slot < Polyvoxeter::numSlots; }

// Values come from hosts and saved documents: keep them inside 0..1 and turn
// NaN into 0 so no mapping below can produce a non-finite setting.
float sanitise (float x)
{
    if (! (x >= 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

bool isOn (float x) { return x > 0.5f; }

// (81^x - 1) / 80: the curve of the low-pass and attack controls, 0..1.
float eightyOneCurve (float x) { return (std::pow (81.0f, x) - 1.0f) * 0.0125f; }
} // namespace

Polyvoxeter::Polyvoxeter()
{
    name = "Polyvoxeter";
    allocateParameterSlots (numSlots);

    for (int slot = 0; slot < numSlots; ++slot)
        setParameter (slot, getDefaultValue (slot));

    reset();
    initialise();
}

float Polyvoxeter::gainFromNormalised (float x)
{
    return (std::pow (32.0f, x) - 1.0f) / 31.0f * 2.0f;
}

float Polyvoxeter::ratioFromNormalised (float x)
{
    return std::pow (2.0f, (48.0f * x - 24.0f) / 12.0f);
}

int Polyvoxeter::centsFromNormalised (float x)
{
    return (int) std::lround (100.0f * x) - 50;
}

float Polyvoxeter::lowpassFrequencyFromNormalised (float x)
{
    return eightyOneCurve (x) * 19900.0f + 100.0f;
}

float Polyvoxeter::lowpassQFromNormalised (float x)
{
    return (float) ((double) eightyOneCurve (x) * 2.121 + 0.707);
}

void Polyvoxeter::setParameter (int slot, float value)
{
    if (! isValidSlot (slot))
        return;

    const float x = sanitise (value);
    storeParameter (slot, x);

    if (slot >= pitch1LevelSlot && slot < detuneDryInSlot)
    {
        const auto voice = (size_t) ((slot - pitch1LevelSlot) / 3);
        switch ((slot - pitch1LevelSlot) % 3)
        {
            case 0: voiceLevel[voice] = gainFromNormalised (x); break;
            case 1: voicePan[voice] = x; break;
            default: voiceRatio[voice] = ratioFromNormalised (x); break;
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
        default: break;
    }
}

void Polyvoxeter::parameterChanged (int) {}

float Polyvoxeter::getDefaultValue (int slot) const
{
    return isValidSlot (slot) ? slotTable[slot].defaultValue : 0.0f;
}

const char* Polyvoxeter::getParameterName (int slot) const
{
    return isValidSlot (slot) ? slotTable[slot].name : "";
}

void Polyvoxeter::setSampleRate (float newSampleRate)
{
    DspBase::setSampleRate (newSampleRate);

    const long rounded = std::lround (newSampleRate);
    rateFactor = 1;
    if (rounded > 0 && rounded % 44100 == 0)
        rateFactor = (int) (rounded / 44100);
    else if (rounded > 0 && rounded % 48000 == 0)
        rateFactor = (int) (rounded / 48000);
    rateMask = rateFactor - 1;
}

void Polyvoxeter::setBlockSize (int numSamples, bool reallocate)
{
    blockSize = numSamples;
    allocateBlockBuffers (numSamples, reallocate);
}

void Polyvoxeter::allocateBlockBuffers (int, bool) {}

void Polyvoxeter::reset() {}

void Polyvoxeter::initialise() {}

void Polyvoxeter::update() {}

void Polyvoxeter::prepare()
{
    reset();
    previousMonoInput = monoInput;
    update();
}

int Polyvoxeter::dryDelaySamples() const
{
    if (dryAlign)
        return 512 * rateFactor;
    if (envelopeDryIn)
        return 128 * rateFactor;
    return 0;
}

void Polyvoxeter::processBlockStereo (float*, float*, int numSamples)
{
    if (numSamples > blockSize)
        setBlockSize (numSamples, true);
}

void Polyvoxeter::processBlockMono (float*, int numSamples)
{
    if (numSamples > blockSize)
        setBlockSize (numSamples, true);
}

void Polyvoxeter::processBlockRouted (float* left, float* right, int numSamples)
{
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
