#pragma once

#include "PhaseVocoder.h"

/** One harmony voice: shifts the pitch by a ratio from 0.25 to 4 (two octaves
    either way) and keeps the duration.

    The frame plan depends on the ratio, in three regimes:
      ratio < 0.999          1024-sample frames, overlap 4
      0.999 <= ratio < 1.001  512-sample frames, overlap 4 (delay exactly 512)
      ratio >= 1.001         2048-sample frames, overlap 4 * ratio, rotated
    Transforms, windows and buffers for all three exist from construction, so
    a new ratio never allocates. Sizes are in samples; the sample rate does
    not enter.

    Use: setRatio(), update(), reset(), then one processMono() or
    processStereo() per sample. setRatio() takes effect at the next update();
    after an update() that may change the regime, reset() before processing. */
class PVPitchShifterFixLen final : public PhaseVocoderShifter
{
public:
    /** Buffers are sized for 4096-sample frames: a frame of FIFO, 5 frames of accumulator. */
    static constexpr int fifoCapacity = 20480;
    static constexpr int binCapacity = 2049;
    static constexpr int maxFrameSize = 4096;

    /** Plans for ratio 1 and clears every buffer. */
    PVPitchShifterFixLen();

    /** Stores the ratio for the next update(); plain store, any thread. */
    void setRatio (float newRatio) { ratio = newRatio; }
    float getRatio() const { return ratio; }
    /** The ratio the frames use: the one the last update() planned for, or
        the last glideRatio(). */
    float getActiveRatio() const { return frameRatio; }

    /** Moves the ratio the frames use, without a new plan or a reset, so a
        harmony can follow the notes: in small steps over the next frames
        (about 720 samples), so the pitch moves without a gap or a click. The
        level follows the ratio as a plan made for it would set it. The ratio
        is held within 0.25 .. 2 r (r the planned ratio, or 1 below it), where
        the frames still overlap; update() returns to the planned ratio.
        Audio thread. */
    void glideRatio (float newRatio);
    /** Where the frames' ratio is heading (the active ratio when no glide runs). */
    float getGlideTarget() const { return glideTargetRatio; }

    /** Zeroes every buffer and rewinds the write position; keeps the plan. */
    void reset() override;
    /** Plans the regime for the stored ratio and rewinds the write position;
        the buffers are left as they are. */
    void update() override;

private:
    rfft::FixedSizeFFT<512> fft512;
    rfft::FixedSizeFFT<1024> fft1024;
    rfft::FixedSizeFFT<2048> fft2048;
    HannWindow window512 { 512 }, window1024 { 1024 }, window2048 { 2048 };

    float ratio = 1.0f;
    float glideTargetRatio = 1.0f;
};
