#pragma once

// Roots of the DSP engine. Everything here is plain C++: the engine knows
// nothing about plug-in wrappers, hosts or editors.

/** Common vocabulary of every signal-processing class: a sample rate, a name,
    and the reset / initialise / update life cycle. */
class DspBase
{
public:
    virtual ~DspBase() = default;

    virtual void setSampleRate (float newSampleRate) { sampleRate = newSampleRate; }
    virtual float getSampleRate() const { return sampleRate; }
    virtual const char* getName() const { return name != nullptr ? name : ""; }

    virtual void resetAndInitialise()
    {
        reset();
        initialise();
    }

    /** Clears signal state: delay lines, filter memories, envelopes, counters. */
    virtual void reset() {}
    /** Same as reset(); what an owner calls when it wants the component silent and empty. */
    virtual void clear() { reset(); }
    /** Returns settings and ramps to their starting values. */
    virtual void initialise() {}
    /** Recomputes derived values (coefficients, increments) from the current settings. */
    virtual void update() {}

protected:
    float sampleRate = 44100.0f;
    const char* name = nullptr;
};

/** A component that processes one sample (or one stereo pair) per call, in double precision. */
class ModuleBase : public DspBase
{
public:
    ModuleBase() { name = "ModuleBase"; }

    // Audio thread.
    virtual void processStereo (double& left, double& right) = 0;
    virtual void processMono (double& sample) = 0;
};

/** Root of the small per-sample helpers that live outside the module tree (gain smoothing). */
class CommonBase
{
public:
    virtual ~CommonBase() = default;

    virtual void setSampleRate (float newSampleRate) { sampleRate = newSampleRate; }
    virtual void initialise() {}

    // Audio thread.
    virtual void processStereo (double& left, double& right) = 0;
    virtual void processMono (double& sample) = 0;

protected:
    float sampleRate = 44100.0f;
};
