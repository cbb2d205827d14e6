#pragma once

#include "PhaseVocoder.h"

#include <memory>

/** The detune shifter: the same frame algorithm as PVPitchShifterFixLen, with
    a frame plan fixed at construction and scaled by the sample rate instead of
    chosen by the ratio. The frame length is the base length up to 68.1 kHz,
    twice that up to 136.2 kHz, four times above, so a frame spans about the
    same time at every rate.

    The ratio acts from the next frame on, without update(); the output gain is
    fixed by setSampleRate() for the ratio held at that moment. Ratios must
    stay positive and keep N / ratio + hop within 5 N (above about 0.21 at
    overlap 4); the detune range of +-50 cents is far inside that.

    Use: construct, setSampleRate(), reset(), then per-sample calls. */
class PVPitchShifter2 final : public PhaseVocoderShifter
{
public:
    PVPitchShifter2 (int baseFrameLength, float overlapFactor, bool rotateFrame);

    /** Sizes the frame for the rate, rebuilds the transform, window and
        buffers (set-up only: allocates) and fixes the output gain. */
    void setSampleRate (float newSampleRate) override;
    /** Zeroes every buffer and rewinds the write position. */
    void reset() override;

    // Audio thread: a plain store, read when the next frame starts.
    void setRatio (float newRatio) { frameRatio = newRatio; }
    float getRatio() const { return frameRatio; }

private:
    int baseFrameLength;
    float overlapFactor;
    bool rotateFrame;

    std::unique_ptr<rfft::RealFFT> transform;
    std::unique_ptr<HannWindow> window;
};
