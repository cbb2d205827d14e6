#pragma once

#include "DspBase.h"

/** Normalised second-order coefficients (already divided by a0). The default
    is a pass-through. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Element-wise arithmetic, so that coefficient glides read like the scalar case.
inline BiquadCoefficients operator+ (const BiquadCoefficients& x, const BiquadCoefficients& y)
{
    return { x.b0 + y.b0, x.b1 + y.b1, x.b2 + y.b2, x.a1 + y.a1, x.a2 + y.a2 };
}

inline BiquadCoefficients operator- (const BiquadCoefficients& x, const BiquadCoefficients& y)
{
    return { x.b0 - y.b0, x.b1 - y.b1, x.b2 - y.b2, x.a1 - y.a1, x.a2 - y.a2 };
}

inline BiquadCoefficients operator* (const BiquadCoefficients& x, double factor)
{
    return { x.b0 * factor, x.b1 * factor, x.b2 * factor, x.a1 * factor, x.a2 * factor };
}

/** Second-order IIR filter with the seven responses of the Audio EQ Cookbook,
    Direct Form I in double precision, one independent state per channel.

    Settings are stored by the setters and take effect at the next update(),
    which recomputes the coefficients. A fresh or initialised filter passes
    audio unchanged until then. Audio thread only: nothing here allocates. */
class BiquadFilter : public ModuleBase
{
public:
    /** Response types; any other value of `type` gives a pass-through. */
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2, // 0 dB peak gain
        notch = 3,
        peaking = 4,
        lowShelf = 5,
        highShelf = 6
    };

    /** Gain range of the peaking and shelving types, in dB. */
    static constexpr float maxGainDb = 20.0f;

    /** Highest corner frequency as a fraction of the sample rate. At or above
        Nyquist the cookbook formulas describe an unstable filter, so a fixed
        20 kHz corner at a 22.05 or 32 kHz session is pulled down to here;
        from 44.1 kHz up it never applies to an audible corner. */
    static constexpr double maxCornerRatio = 0.49;

    BiquadFilter();

    /** Stores all four settings; the gain is clamped to +-maxGainDb. */
    void setParameters (int newType, float newFrequency, float newQ, float newGainDb);
    void setType (int newType) { type = newType; }
    void setFrequency (float newFrequency) { frequency = newFrequency; }
    void setQ (float newQ) { q = newQ; }

    int getType() const { return type; }
    float getFrequency() const { return frequency; }
    float getQ() const { return q; }
    float getGainDb() const { return gainDb; }

    /** The coefficients computed by the last update() (pass-through before). */
    const BiquadCoefficients& getCoefficients() const { return coefficients; }

    /** Cookbook coefficients of one response, with the corner kept below
        maxCornerRatio × sampleRate. */
    static BiquadCoefficients computeCoefficients (int type, double frequency, double q, double gainDb, double sampleRate);

    void reset() override;
    void initialise() override;
    void update() override;

    // Audio thread.
    void processMono (double& sample) override;
    void processStereo (double& left, double& right) override;

protected:
    /** Last two inputs and outputs of one channel. */
    struct ChannelState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        double process (const BiquadCoefficients& c, double x)
        {
            const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    int type = lowPass;
    float frequency = 1000.0f;
    float q = 0.707f;
    float gainDb = 0.0f;

    BiquadCoefficients coefficients;
    ChannelState leftState, rightState; // the left state also serves mono processing
};

/** A BiquadFilter whose coefficients glide linearly to their new values after
    each change, so that a corner or resonance moved while audio runs does not
    click. The glide is of the coefficients, not of frequency or Q.

    Owner sequence per block: settings and update() whenever they change, then
    startGlide() at the start of the block. The first update() after
    initialise() takes effect at once; later ones glide over glideLength
    samples from the next startGlide(). */
class BiquadFilterRT : public BiquadFilter
{
public:
    BiquadFilterRT();

    /** Stores the rate and sets the glide to glideMs (at least one sample). */
    void setSampleRateAndGlide (float newSampleRate, float glideMs);

    void initialise() override;
    /** Freezes a running glide where it stands and computes new target
        coefficients, which wait for startGlide(). */
    void update() override;

    /** Starts gliding to the pending targets, if any. Call once at each block start. */
    void startGlide();

    // Audio thread.
    void processMono (double& sample) override;
    void processStereo (double& left, double& right) override;

    /** Coefficients in use for the next sample. getCoefficients() gives the targets. */
    const BiquadCoefficients& getCurrentCoefficients() const { return current; }
    int getGlideLength() const { return glideLength; }
    bool isPending() const { return pending; }

private:
    void advanceGlide();

    BiquadCoefficients current, start, increment { 0.0, 0.0, 0.0, 0.0, 0.0 };
    int glideCounter = 0;
    bool firstUpdate = true;
    int glideLength = 2205; // 50 ms at 44.1 kHz until the owner sets it
    bool pending = false;
    double glideStep = 1.0 / 2205.0;
};
