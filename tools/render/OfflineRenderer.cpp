/*
 * Runs an input file through an audio processor offline, block by block, and passes each block's
 * input samples, output samples and progress to caller-supplied taps. renderThroughProcessor
 * prepares the processor and reads each block of the file into one shared buffer. It fills that
 * block's MIDI, processes the buffer in place and then works out which part of the buffer belongs
 * in the output. After the first block the total length grows by the latency the processor
 * reports. That many output samples are either dropped, so output lines up with input, or kept
 * with their output positions shifted back.
 */
#include "OfflineRenderer.h"

#include "MidiInput.h"
#include "RenderError.h"

#include <ctime>

namespace
{
/** CPU time of the calling thread: the processor's cost, free of disk waits. */
double threadCpuSeconds()
{
    // Thread CPU time rather than wall-clock time, so waits in the reader and in the taps' writers
    // are not counted; if clock_gettime fails, the zeroed timespec yields 0.
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Pointers to every channel of a buffer, starting at an offset. */
struct ChannelPointers
{
    // Only the first numChannels entries are filled, and the array holds two, which matches the
    // render's assertion of at most two channels per side.
    ChannelPointers (const juce::AudioBuffer<float>& buffer, int numChannels, int offset)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            pointers[(size_t) channel] = buffer.getReadPointer (channel, offset);
    }

    std::array<const float*, 2> pointers {};
};
} // namespace

RenderResult renderThroughProcessor (juce::AudioFormatReader& input, juce::AudioProcessor& processor,
                                     const RenderSettings& settings, const RenderTaps& taps)
{
    RenderResult result;
    result.sampleRate = input.sampleRate;
    result.inputSamples = input.lengthInSamples;

    const int inputChannels = processor.getMainBusNumInputChannels();
    const int outputChannels = processor.getMainBusNumOutputChannels();
    jassert (inputChannels <= 2 && outputChannels <= 2);

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (input.sampleRate, settings.blockSize);
    processor.prepareToPlay (input.sampleRate, settings.blockSize);

    // One buffer serves input and output in place, so it has as many channels as the wider side;
    // mono in with stereo out gives two channels, the second cleared each block for the processor
    // to fill.
    juce::AudioBuffer<float> buffer (juce::jmax (inputChannels, outputChannels), settings.blockSize);
    juce::MidiBuffer midi;
    const juce::MidiMessageSequence noEvents;
    // MidiFeed keeps a reference to its sequence, so noEvents has to live in this scope for as
    // long as the feed does.
    MidiFeed midiFeed (settings.midi != nullptr ? *settings.midi : noEvents, input.sampleRate);

    // The latency is known after the first block; the total grows by it then.
    juce::int64 total = result.inputSamples + juce::roundToInt (settings.tailSeconds * input.sampleRate);
    juce::int64 position = 0;
    juce::int64 outputSamplesToDrop = 0;
    juce::int64 outputDelay = 0;

    while (position < total)
    {
        // The last block is short: with a total of 1000 and a block size of 512, the blocks are
        // 512 and 488 samples.
        const int numSamples = (int) juce::jmin ((juce::int64) settings.blockSize, total - position);
        // Resizes while avoiding reallocation and then clears, so tail blocks and any channels
        // beyond the input's carry silence.
        buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
        buffer.clear();

        // Once position reaches the input length nothing more is read, and the cleared buffer
        // feeds silence for the latency and the tail.
        if (position < result.inputSamples)
        {
            if (! input.read (buffer.getArrayOfWritePointers(), inputChannels, position, numSamples))
                throw RenderError ("cannot read the input: the file ends early or is damaged");

            if (taps.input)
            {
                // A block that straddles the end of the file gives the input tap only the file's
                // part: with 1000 input samples, position 512 and a 512-sample block, that is 488.
                const int inputPart = (int) juce::jmin ((juce::int64) numSamples, result.inputSamples - position);
                ChannelPointers channels (buffer, inputChannels, 0);
                taps.input ({ channels.pointers.data(), inputChannels, inputPart, position });
            }
        }

        midiFeed.fillBlock (midi, position, numSamples);
        const double cpuBefore = threadCpuSeconds();
        processor.processBlock (buffer, midi);
        result.processingCpuSeconds += threadCpuSeconds() - cpuBefore;

        // With compensation, the first latency output samples are dropped and output positions
        // start at 0. Without it nothing is dropped, and outputDelay shifts positions back
        // instead: a latency of 64 gives the first output block position -64.
        if (position == 0)
        {
            result.latencySamples = processor.getLatencySamples();
            total += result.latencySamples;
            outputSamplesToDrop = settings.compensateLatency ? result.latencySamples : 0;
            outputDelay = result.latencySamples - outputSamplesToDrop;
        }

        // Dropping can span several blocks: a latency of 1000 with 512-sample blocks drops all of
        // the first block and 488 samples of the second, whose tap then starts at buffer offset
        // 488.
        const int dropped = (int) juce::jmin ((juce::int64) numSamples, outputSamplesToDrop);
        outputSamplesToDrop -= dropped;
        const int kept = numSamples - dropped;

        if (kept > 0 && taps.output)
        {
            ChannelPointers channels (buffer, outputChannels, dropped);
            taps.output ({ channels.pointers.data(), outputChannels, kept, result.outputSamples - outputDelay });
        }

        result.outputSamples += kept;
        position += numSamples;

        // The fraction uses the grown total, so it reaches exactly 1 on the last block.
        if (taps.progress)
            taps.progress ((double) position / (double) total);
    }

    // Equals the final total: input, latency and tail.
    result.processedSamples = position;
    processor.releaseResources();
    return result;
}
