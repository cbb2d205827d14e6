#pragma once

#include <cstdint>

/** A read-only view of a few channels of audio, and where the block sits on
    the input's time line (output blocks delayed by the latency start later). */
struct SignalBlock
{
    const float* const* channels = nullptr;
    int numChannels = 0;
    int numSamples = 0;
    std::int64_t inputTimePosition = 0;
};
