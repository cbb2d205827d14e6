#pragma once

#include "DspBase.h"
#include "Relaxed.h"

#include <memory>

/** A component that processes whole blocks of float samples in place. */
class FxModuleBase : public DspBase
{
public:
    FxModuleBase() { name = "FxModuleBase"; }

    // Audio thread.
    virtual void processBlockStereo (float* left, float* right, int numSamples) = 0;
    virtual void processBlockMono (float* samples, int numSamples) = 0;
};

/** An effect module with a table of normalised (0..1) parameter slots.

    setParameter() and parameterChanged() may be called from whichever thread
    moves a host parameter; the slots are relaxed atomics so the audio thread
    always reads a whole value. */
class FxBase : public FxModuleBase
{
public:
    /** Stores the normalised value and maps it into the module's DSP settings. */
    virtual void setParameter (int slot, float value) = 0;
    /** Makes the last setParameter() take effect smoothly (ramps, coefficient glides). */
    virtual void parameterChanged (int slot) = 0;
    virtual float getDefaultValue (int slot) const = 0;
    virtual const char* getParameterName (int slot) const = 0;

    virtual float getParameter (int slot) const
    {
        if (parameterSlots == nullptr || slot < 0 || slot >= numParameters)
            return 0.0f;
        return parameterSlots[(size_t) slot];
    }

    virtual int getNumParameters() const { return numParameters; }

    /** Stores the largest block size and (re)allocates the per-block buffers. */
    virtual void setBlockSize (int numSamples, bool reallocate) = 0;
    virtual int getBlockSize() const { return blockSize; }
    virtual void allocateBlockBuffers (int numSamples, bool reallocate) = 0;

    /** Re-primes the module after all slots were pushed: clears the signal
        state and brings every smoother to its target without a ramp. */
    virtual void prepare() = 0;

protected:
    void allocateParameterSlots (int count)
    {
        numParameters = count;
        parameterSlots = std::make_unique<Relaxed<float>[]> ((size_t) count);
    }

    void storeParameter (int slot, float value)
    {
        if (parameterSlots != nullptr && slot >= 0 && slot < numParameters)
            parameterSlots[(size_t) slot] = value;
    }

    std::unique_ptr<Relaxed<float>[]> parameterSlots;
    int numParameters = 0;
    int blockSize = 0;
};

/** An effect module that can also run a block routed by its channel count. */
class ModuleModel : public FxBase
{
public:
    ModuleModel() { name = "ModuleModel"; }

    void processBlockStereo (float*, float*, int) override {}
    void processBlockMono (float*, int) override {}

    /** 1 for mono, 2 for stereo; used by processBlockRouted(). */
    virtual void setNumChannels (int count) { numChannels = count; }
    virtual int getNumChannels() const { return numChannels; }

    /** Mono: processes the left channel and copies it to the right. Stereo:
        processes both. Any other count leaves the buffers alone. */
    virtual void processBlockRouted (float* left, float* right, int numSamples)
    {
        if (getNumChannels() == 1)
        {
            processBlockMono (left, numSamples);
            for (int i = 0; i < numSamples; ++i)
                right[i] = left[i];
        }
        else if (getNumChannels() == 2)
        {
            processBlockStereo (left, right, numSamples);
        }
    }

private:
    int numChannels = 1;
};
