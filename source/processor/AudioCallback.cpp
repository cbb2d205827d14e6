#include "PluginProcessor.h"

#include "SmoothVolume.h"

#include <algorithm>

using namespace Tavrik::Vexilor;

namespace
{
// Below this share the crossfade counts as finished.
constexpr float silenceThreshold = 1.0e-15f;

// The blocks dry buffers hold at least this many samples, so that a host that
// prepares with a tiny block size does not make us process in tiny chunks.
constexpr int minimumChunkSize = 256;

// A NaN or infinity from the host would otherwise live on for ever in the
// shifters' overlap-add buffers and filter memories: such a sample enters the
// effect (and the dry copy it is crossfaded with) as silence instead. Absurd
// finite values (1e20) would overflow the filter states; they are held at a
// limit far above any real signal.
void makeInputSafe (float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        if (! std::isfinite (x))
            samples[i] = 0.0f;
        else
            samples[i] = juce::jlimit (-Polyvoxeter::inputLimit, Polyvoxeter::inputLimit, x);
    }
}

// What a block's MIDI means for the keys, read from the raw bytes (a
// MidiMessage of a long system exclusive message would allocate).
enum class KeyEvent
{
    none,
    down,
    up,
    allUp
};

KeyEvent keyEventOf (const juce::MidiMessageMetadata& event, int& key)
{
    if (event.numBytes < 3)
        return KeyEvent::none;
    const int status = event.data[0] & 0xf0;
    key = event.data[1] & 0x7f;
    const int third = event.data[2];
    if (status == 0x90)
        return third > 0 ? KeyEvent::down : KeyEvent::up; // velocity 0 is a release
    if (status == 0x80)
        return KeyEvent::up;
    // All sound off and all notes off.
    if (status == 0xb0 && (key == 120 || key == 123))
        return KeyEvent::allUp;
    return KeyEvent::none;
}
} // namespace

void VexilorPolyvoxeterAudioProcessor::allocateDryBuffers (int numSamples)
{
    dryCapacity = numSamples;
    dryBufferLeft = std::make_unique<float[]> ((size_t) numSamples);
    dryBufferRight = std::make_unique<float[]> ((size_t) numSamples);
}

void VexilorPolyvoxeterAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host may restore state on a worker while it prepares: the effect is
    // rebuilt (and its buffers perhaps replaced) by one of them at a time.
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        sampleRate = 44100.0;

    preparedBlockSize = juce::jmax (samplesPerBlock, minimumChunkSize);
    const bool reallocate = dryCapacity < preparedBlockSize;
    if (reallocate)
        allocateDryBuffers (preparedBlockSize);
    std::fill_n (dryBufferLeft.get(), dryCapacity, 0.0f);
    std::fill_n (dryBufferRight.get(), dryCapacity, 0.0f);

    // The crossfade lasts as long as the effect's own level ramps.
    bypassRampLength = SmoothVolume::rampLengthForSampleRate ((float) sampleRate);
    bypassRampCounter = bypassRampLength;
    bypassRampStep = 1.0f / (float) bypassRampLength;

    // Keys held before the host stopped us are let go when it starts again.
    heldKeys.fill (false);
    keysOutOfStep = true;
    transportWasPlaying = false;

    module.setSampleRate ((float) sampleRate);
    module.setBlockSize (preparedBlockSize, reallocate);

    pushAllParametersToModule();
    prepared = true;

    // Hosts (and offline renders) can know the latency before the first block.
    publishLatency();

    // An LV2 host learns our values only from the patch:Set messages the
    // wrapper sends for values that change; until then it shows 0 for each.
    // Announce them all once: the wrapper sends them with the first block.
    if (wrapperType == wrapperType_LV2)
        announceAllValuesToTheWrapper();
}

void VexilorPolyvoxeterAudioProcessor::announceAllValuesToTheWrapper()
{
    for (auto* parameter : parameters)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

// Audio thread.
void VexilorPolyvoxeterAudioProcessor::passKeysToModule (const juce::MidiBuffer& midi, bool effectReady)
{
    bool releaseAll = keyReleaseRequested.exchange (false);
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            releaseAll = releaseAll || (transportWasPlaying && ! position->getIsPlaying());
            transportWasPlaying = position->getIsPlaying();
        }
    if (releaseAll)
    {
        heldKeys.fill (false);
        keysOutOfStep = true;
    }

    if (! effectReady)
    {
        for (const auto event : midi)
        {
            int key = 0;
            switch (keyEventOf (event, key))
            {
                case KeyEvent::down: heldKeys[(size_t) key] = true; keysOutOfStep = true; break;
                case KeyEvent::up: heldKeys[(size_t) key] = false; keysOutOfStep = true; break;
                case KeyEvent::allUp: heldKeys.fill (false); keysOutOfStep = true; break;
                case KeyEvent::none: break;
            }
        }
        return;
    }

    if (keysOutOfStep)
    {
        module.releaseAllKeys();
        for (int key = 0; key < (int) heldKeys.size(); ++key)
            if (heldKeys[(size_t) key])
                module.keyDown (key);
        keysOutOfStep = false;
    }

    // The block is the effect's unit of time: keys pressed in it without a
    // release between them count as pressed together and go lowest first, so
    // the voices take them in pitch order.
    std::array<int, 128> pressed; // a key enters once until released: 128 always suffice
    size_t numPressed = 0;
    const auto pressTogether = [&]
    {
        std::sort (pressed.begin(), pressed.begin() + (std::ptrdiff_t) numPressed);
        for (size_t i = 0; i < numPressed; ++i)
            module.keyDown (pressed[i]);
        numPressed = 0;
    };

    for (const auto event : midi)
    {
        int key = 0;
        switch (keyEventOf (event, key))
        {
            case KeyEvent::down:
                // A key already held (from another channel, say) is not pressed twice.
                if (! heldKeys[(size_t) key])
                {
                    heldKeys[(size_t) key] = true;
                    pressed[numPressed++] = key;
                }
                break;

            case KeyEvent::up:
                pressTogether();
                if (heldKeys[(size_t) key])
                {
                    heldKeys[(size_t) key] = false;
                    module.keyUp (key);
                }
                break;

            case KeyEvent::allUp:
                numPressed = 0;
                heldKeys.fill (false);
                module.releaseAllKeys();
                break;

            case KeyEvent::none:
                break;
        }
    }
    pressTogether();
}

// Audio thread.
void VexilorPolyvoxeterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Keys first: they belong to this block's sound, and a suspended or
    // silent block must not lose a release.
    const bool onHold = isSuspended();
    if (onHold)
        keysSeenWhileSuspended = true;
    passKeysToModule (midi, prepared && ! onHold);

    const bool on = isEffectOn();
    if (latencyForCurrentSettings() != publishedLatency)
        latencyChangePending = true;
    audioRan = true;

    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int inCount = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int outCount = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = inCount; channel < outCount; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (! prepared || numSamples <= 0 || inCount <= 0 || outCount <= 0)
        return;

    if (isSuspended())
    {
        for (int channel = 0; channel < outCount; ++channel)
            buffer.clear (channel, 0, numSamples);
        return;
    }

    float* left = buffer.getWritePointer (0);
    float* right = nullptr;
    bool monoToStereo = false;
    if (inCount > 1 || outCount > 1)
    {
        right = buffer.getWritePointer (1);
        if (inCount <= 1)
        {
            std::copy_n (left, numSamples, right);
            monoToStereo = true;
        }
    }

    bypassOn = on;

    if (! on && bypassMix < silenceThreshold)
    {
        if (inCount == 1)
            for (int channel = 1; channel < outCount; ++channel)
                buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
        return;
    }

    // A block longer than any prepared one is processed in prepared-size
    // chunks, so nothing is ever allocated here.
    for (int offset = 0; offset < numSamples; offset += dryCapacity)
    {
        const int chunk = juce::jmin (dryCapacity, numSamples - offset);
        processChunk (left + offset, right != nullptr ? right + offset : nullptr, monoToStereo, chunk);
    }

    if (! bypassOn && bypassMix < silenceThreshold)
        module.clear();
}

// Audio thread.
void VexilorPolyvoxeterAudioProcessor::processChunk (float* left, float* right, bool monoToStereo, int numSamples)
{
    float* dryLeft = dryBufferLeft.get();
    float* dryRight = dryBufferRight.get();

    makeInputSafe (left, numSamples);
    std::copy_n (left, numSamples, dryLeft);
    if (right != nullptr)
    {
        makeInputSafe (right, numSamples);
        std::copy_n (right, numSamples, dryRight);
        module.setMonoInput (monoToStereo);
        module.processBlockStereo (left, right, numSamples);
    }
    else
    {
        module.setMonoInput (false);
        module.processBlockMono (left, numSamples);
    }

    const float target = bypassOn ? 1.0f : 0.0f;
    if (target != bypassTarget)
    {
        // Reverses a running fade from where it is, over the full ramp length.
        bypassIncrement = (target - bypassMix) * bypassRampStep;
        bypassRampCounter = 0;
        bypassTarget = target;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (bypassRampCounter < bypassRampLength)
        {
            // The last step lands on the target exactly: summed float steps
            // would stop a rounding error short of it.
            if (++bypassRampCounter == bypassRampLength)
                bypassMix = bypassTarget;
            else
                bypassMix = juce::jlimit (0.0f, 1.0f, bypassMix + bypassIncrement);
        }

        left[i] = (1.0f - bypassMix) * dryLeft[i] + bypassMix * left[i];
        if (right != nullptr)
            right[i] = (1.0f - bypassMix) * dryRight[i] + bypassMix * right[i];
    }
}
