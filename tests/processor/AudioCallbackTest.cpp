#include "PluginProcessor.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace testsignals;

namespace
{
using Set = juce::AudioChannelSet;

/** A processor on a given layout, prepared, with helpers to set parameters by row. */
class Callback : public ::testing::Test
{
protected:
    VexilorPolyvoxeterAudioProcessor processor;
    juce::MidiBuffer midi;

    void prepare (double rate, int blockSize, Set in = Set::stereo(), Set out = Set::stereo())
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void set (int row, float value) { processor.getParameterObject (row)->setValueNotifyingHost (value); }

    /** Output level 0: the processed share is silent, so output = (1 - mix) x input. */
    void makeEffectSilent() { set (28, 0.0f); }

    juce::AudioBuffer<float> constantBlock (int channels, int length, float value)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, length);
        return buffer;
    }

    void run (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }
};
} // namespace

TEST_F (Callback, BypassCrossfadeIsLinearAndReversesFromWhereItIs)
{
    prepare (48000.0, 512);
    makeEffectSilent();
    // Let the output level ramp settle so the processed share is exactly 0.
    for (int i = 0; i < 8; ++i)
    {
        auto settle = constantBlock (2, 512, 1.0f);
        run (settle);
    }

    set (0, 0.0f); // bypass: the input fades in over 2048 samples
    auto fade = constantBlock (2, 1024, 1.0f);
    run (fade);
    for (int j : { 0, 511, 1023 })
        EXPECT_NEAR (fade.getSample (0, j), (float) (j + 1) / 2048.0f, 1.0e-4f) << j;

    set (0, 1.0f); // back on halfway: from share 0.5 back to 0 over a full ramp
    auto back = constantBlock (2, 2048, 1.0f);
    run (back);
    EXPECT_NEAR (back.getSample (1, 0), 0.5f - 0.5f / 2048.0f, 1.0e-4f);
    EXPECT_NEAR (back.getSample (1, 1023), 0.25f, 1.0e-3f);
    EXPECT_NEAR (back.getSample (1, 2047), 0.0f, 1.0e-4f);
}

TEST_F (Callback, BypassedPassesTheInputExactlyAndCopiesMonoToBothOutputs)
{
    prepare (48000.0, 512, Set::mono(), Set::stereo());
    set (0, 0.0f);
    for (int i = 0; i < 6; ++i) // the 2048-sample fade-out
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        run (buffer);
    }

    juce::AudioBuffer<float> buffer (2, 512);
    const auto input = sine (440.0, 48000.0, 512);
    buffer.copyFrom (0, 0, input.data(), 512);
    buffer.clear (1, 0, 512);
    run (buffer);
    for (int j = 0; j < 512; ++j)
    {
        ASSERT_EQ (buffer.getSample (0, j), input[(size_t) j]);
        ASSERT_EQ (buffer.getSample (1, j), input[(size_t) j]);
    }
    processor.publishPendingLatency(); // what the message loop runs next
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (Callback, FadeInAfterACompletedFadeOutStartsFromAnEmptyEffect)
{
    prepare (48000.0, 512);
    set (1, 1.0f); // dry delay of 512 samples holds audio
    for (int i = 0; i < 10; ++i)
    {
        auto loud = constantBlock (2, 512, 0.5f);
        run (loud);
    }

    set (0, 0.0f);
    for (int i = 0; i < 6; ++i) // fade-out completes within 2048 samples
    {
        auto silence = constantBlock (2, 512, 0.0f);
        run (silence);
    }

    // Back on with silent input: nothing of the earlier audio may come out.
    set (0, 1.0f);
    float peak = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        auto silence = constantBlock (2, 512, 0.0f);
        run (silence);
        peak = std::max (peak, silence.getMagnitude (0, 512));
    }
    EXPECT_LT (peak, 1.0e-6f);
}

TEST_F (Callback, ReportedLatencyFollowsAlignEnvelopeAndBypass)
{
    struct Case
    {
        double rate;
        float dryAlign, envelopeDryIn, onBypass;
        int latency;
    };
    const Case cases[] = {
        { 96000.0, 1.0f, 1.0f, 1.0f, 1024 }, { 96000.0, 0.0f, 1.0f, 1.0f, 256 }, { 96000.0, 0.0f, 0.0f, 1.0f, 0 },
        { 96000.0, 1.0f, 1.0f, 0.0f, 0 },    { 48000.0, 1.0f, 0.0f, 1.0f, 512 }, { 44100.0, 0.0f, 1.0f, 1.0f, 128 },
        { 192000.0, 1.0f, 0.0f, 1.0f, 2048 },
    };
    for (const auto& c : cases)
    {
        prepare (c.rate, 256);
        set (1, c.dryAlign);
        set (22, c.envelopeDryIn);
        set (0, c.onBypass);
        auto buffer = constantBlock (2, 256, 0.0f);
        run (buffer);
        processor.publishPendingLatency(); // what the message loop runs next
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate << " align " << c.dryAlign << " env " << c.envelopeDryIn;
    }
}

TEST_F (Callback, LongBlockMatchesTheSameAudioInPreparedSizedBlocks)
{
    const auto input = sine (330.0, 48000.0, 4096);
    const auto render = [&] (int blockSize)
    {
        VexilorPolyvoxeterAudioProcessor fresh;
        fresh.setRateAndBufferSizeDetails (48000.0, 512);
        fresh.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> out (2, 4096);
        for (int start = 0; start < 4096; start += blockSize)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input.data() + start, blockSize);
            fresh.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, blockSize);
        }
        return out;
    };

    const auto inOneGo = render (4096);
    const auto inChunks = render (512);
    EXPECT_GT (inOneGo.getRMSLevel (0, 2048, 2048), 0.01f);
    for (int j = 0; j < 4096; ++j)
        ASSERT_EQ (inOneGo.getSample (0, j), inChunks.getSample (0, j)) << j;
}

TEST_F (Callback, SuspendedProcessingIsSilent)
{
    prepare (48000.0, 512);
    processor.suspendProcessing (true);
    auto buffer = constantBlock (2, 512, 0.5f);
    run (buffer);
    processor.suspendProcessing (false);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

TEST_F (Callback, UnpreparedProcessorOnlyClearsSurplusOutputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (Set::mono());
    layout.outputBuses.add (Set::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    auto buffer = constantBlock (2, 64, 0.5f);
    run (buffer);
    EXPECT_EQ (buffer.getSample (0, 10), 0.5f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

TEST_F (Callback, OneNonFiniteOrAbsurdInputSampleDoesNotPoisonTheOutput)
{
    prepare (48000.0, 512);
    // Huge finite samples would overflow the filter states if they got in unchanged.
    for (float poison : { NAN, INFINITY, -INFINITY, 1.0e20f, -1.0e30f, std::numeric_limits<float>::max() })
    {
        SCOPED_TRACE (poison);
        auto buffer = constantBlock (2, 512, 0.1f);
        buffer.setSample (0, 100, poison);
        buffer.setSample (1, 200, poison);
        run (buffer);
        EXPECT_TRUE (allFinite (buffer.getReadPointer (0), 512));
        EXPECT_TRUE (allFinite (buffer.getReadPointer (1), 512));

        bool laterFinite = true;
        float laterPeak = 0.0f;
        for (int i = 0; i < 40; ++i)
        {
            auto later = constantBlock (2, 512, 0.0f);
            const auto tone = sine (220.0, 48000.0, 512, 0.3);
            later.copyFrom (0, 0, tone.data(), 512);
            later.copyFrom (1, 0, tone.data(), 512);
            run (later);
            laterFinite = laterFinite && allFinite (later.getReadPointer (0), 512) && allFinite (later.getReadPointer (1), 512);
            laterPeak = std::max (laterPeak, later.getMagnitude (0, 512));
        }
        EXPECT_TRUE (laterFinite);
        EXPECT_GT (laterPeak, 0.05f);
    }
}

TEST_F (Callback, EveryRateLayoutAndBlockSizeProducesFiniteSoundAtTheRightPitch)
{
    // The default program: dry plus voices at -24, -12, +12, +24 and the detune voice.
    struct Layout
    {
        Set in, out;
    };
    const Layout layouts[] = { { Set::mono(), Set::mono() }, { Set::mono(), Set::stereo() }, { Set::stereo(), Set::stereo() } };
    const double rates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 50000.0, 88200.0, 96000.0, 132300.0, 144000.0, 176400.0, 192000.0 };
    const int blockSizes[] = { 1, 37, 512, 8192 };

    for (const auto& layout : layouts)
        for (double rate : rates)
            for (int blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize) + ", "
                              + layout.in.getDescription() + " -> " + layout.out.getDescription());
                VexilorPolyvoxeterAudioProcessor fresh;
                juce::AudioProcessor::BusesLayout busLayout;
                busLayout.inputBuses.add (layout.in);
                busLayout.outputBuses.add (layout.out);
                ASSERT_TRUE (fresh.setBusesLayout (busLayout));
                // Hosts may send longer blocks than they prepared for.
                fresh.setRateAndBufferSizeDetails (rate, std::min (blockSize, 512));
                fresh.prepareToPlay (rate, std::min (blockSize, 512));

                const int channels = layout.out.size();
                const auto length = (int) (rate * 0.4);
                const auto input = sine (440.0, rate, (size_t) length, 0.25);
                juce::AudioBuffer<float> out (channels, length);
                for (int start = 0; start < length; start += blockSize)
                {
                    const int n = std::min (blockSize, length - start);
                    juce::AudioBuffer<float> block (channels, n);
                    block.clear();
                    for (int ch = 0; ch < layout.in.size(); ++ch)
                        block.copyFrom (ch, 0, input.data() + start, n);
                    fresh.processBlock (block, midi);
                    for (int ch = 0; ch < channels; ++ch)
                        out.copyFrom (ch, start, block, ch, 0, n);
                }

                for (int ch = 0; ch < channels; ++ch)
                    ASSERT_TRUE (allFinite (out.getReadPointer (ch), (size_t) length));
                const auto tail = (size_t) (rate * 0.2);
                const float* lastPart = out.getReadPointer (channels - 1) + length - (int) tail;
                EXPECT_GT (rms (lastPart, tail), 0.02);
                EXPECT_LT (out.getMagnitude (0, length), 4.0f);
                // The voice an octave up is there (880 Hz), well above the noise floor.
                EXPECT_GT (magnitudeAt (lastPart, tail, 880.0, rate), 20.0 * magnitudeAt (lastPart, tail, 1234.0, rate));
            }
}

TEST_F (Callback, BypassCrossfadeEndsExactlyOnItsTarget)
{
    // Switch changes at block starts (100-sample blocks) that reverse a running
    // fade: the mix must still end at exactly 0, so the bypassed output is the
    // input itself.
    struct Case
    {
        double rate;
        int offAt, onAt, offAgainAt;
    };
    const Case cases[] = {
        { 48000.0, 2, 5, 9 },   { 48000.0, 2, 12, 19 },  { 96000.0, 2, 7, 12 },
        { 176400.0, 2, 12, 16 }, { 192000.0, 2, 12, 16 }, { 192000.0, 2, 19, 20 },
    };
    constexpr int blockSize = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, off at " + juce::String (c.offAt) + ", on at "
                      + juce::String (c.onAt) + ", off at " + juce::String (c.offAgainAt));
        VexilorPolyvoxeterAudioProcessor fresh;
        fresh.setRateAndBufferSizeDetails (c.rate, blockSize);
        fresh.prepareToPlay (c.rate, blockSize);
        auto* onBypass = fresh.getParameterObject (0);

        const auto input = sine (440.0, c.rate, blockSize, 0.5);
        const int lastBlock = c.offAgainAt + (int) (c.rate / 10.0) / blockSize + 100; // well past two ramps
        for (int block = 0; block <= lastBlock; ++block)
        {
            if (block == c.offAt || block == c.offAgainAt)
                onBypass->setValueNotifyingHost (0.0f);
            if (block == c.onAt)
                onBypass->setValueNotifyingHost (1.0f);

            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data(), blockSize);
            fresh.processBlock (buffer, midi);

            if (block == lastBlock)
                for (int ch = 0; ch < 2; ++ch)
                    for (int j = 0; j < blockSize; ++j)
                        ASSERT_EQ (buffer.getSample (ch, j), input[(size_t) j]) << "channel " << ch << " sample " << j;
        }
    }
}

namespace
{
/** Records the latency changes the processor announces, and whether one came during a block. */
struct LatencyWatcher : juce::AudioProcessorListener
{
    std::atomic<bool> insideBlock { false };
    int announcements = 0;
    int announcementsInsideBlock = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;
        ++announcements;
        if (insideBlock)
            ++announcementsInsideBlock;
    }
};
} // namespace

TEST_F (Callback, LatencyChangesReachTheHostFromTheMessageThreadNotFromTheBlock)
{
    prepare (48000.0, 256);
    set (22, 0.0f);
    set (1, 0.0f);
    processor.refreshModule();
    ASSERT_EQ (processor.getLatencySamples(), 0);

    LatencyWatcher watcher;
    processor.addListener (&watcher);

    // Each switch that moves the latency, automated by the host from a thread
    // of its own between blocks.
    struct Step
    {
        int row;
        float value;
        int latency;
    };
    const Step steps[] = { { 1, 1.0f, 512 }, { 0, 0.0f, 0 }, { 0, 1.0f, 512 }, { 1, 0.0f, 0 }, { 22, 1.0f, 128 } };
    int expectedAnnouncements = 0;
    for (const auto& step : steps)
    {
        std::thread ([&] { set (step.row, step.value); }).join();
        EXPECT_EQ (watcher.announcements, expectedAnnouncements) << "row " << step.row;
        auto buffer = constantBlock (2, 256, 0.1f);
        watcher.insideBlock = true;
        run (buffer);
        watcher.insideBlock = false;
        EXPECT_EQ (watcher.announcementsInsideBlock, 0) << "row " << step.row;

        // What the processor's timer does on the message thread.
        processor.publishPendingLatency();
        EXPECT_EQ (processor.getLatencySamples(), step.latency) << "row " << step.row;
        EXPECT_EQ (watcher.announcements, ++expectedAnnouncements) << "row " << step.row;
    }

    // Nothing changed: nothing more to announce.
    auto buffer = constantBlock (2, 256, 0.1f);
    run (buffer);
    processor.publishPendingLatency();
    EXPECT_EQ (watcher.announcements, expectedAnnouncements);
    processor.removeListener (&watcher);
}

TEST_F (Callback, LatencyIsKnownRightAfterPreparingAndAfterChangesOnTheMessageThread)
{
    // A host may ask as soon as the instance exists, or once it knows the rate
    // but before it activates the plug-in: the defaults delay the dry path for
    // the envelope.
    EXPECT_EQ (processor.getLatencySamples(), 128);
    processor.setRateAndBufferSizeDetails (96000.0, 512);
    set (1, 1.0f);
    processor.publishPendingLatency(); // the next message, not the parameter listener
    EXPECT_EQ (processor.getLatencySamples(), 1024);
    prepare (96000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 1024);

    // The settings a saved project brings, restored before or after activation,
    // without running a block.

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    VexilorPolyvoxeterAudioProcessor notYetActive;
    notYetActive.setRateAndBufferSizeDetails (192000.0, 512);
    notYetActive.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (notYetActive.getLatencySamples(), 2048);

    VexilorPolyvoxeterAudioProcessor restored;
    restored.setRateAndBufferSizeDetails (48000.0, 512);
    restored.prepareToPlay (48000.0, 512);
    EXPECT_EQ (restored.getLatencySamples(), 128); // the defaults: envelope on the dry path
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.getLatencySamples(), 512);

    // The editor or the host's own controls move a switch: no block needed
    // either, only the next message.
    restored.getParameterObject (0)->setValueNotifyingHost (0.0f);
    restored.publishPendingLatency();
    EXPECT_EQ (restored.getLatencySamples(), 0);
}

TEST_F (Callback, RefreshModuleWaitsForARunningBlockAndLeavesTheEffectWorking)
{
    prepare (48000.0, 512);

    // A wrapper holds the callback lock for the whole block; a refresh from the
    // message thread must wait for the block to end rather than reset the
    // effect under it.
    std::atomic<bool> blockRunning { false }, blockDone { false };
    std::thread audio ([&]
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        blockRunning = true;
        auto buffer = constantBlock (2, 512, 0.1f);
        run (buffer);
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        blockDone = true;
    });
    while (! blockRunning)
        std::this_thread::yield();
    processor.refreshModule();
    EXPECT_TRUE (blockDone.load());
    audio.join();
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_TRUE (processor.isModuleLinked());

    // Refreshes racing a running audio thread leave finite, sounding output.
    std::atomic<bool> stop { false };
    std::atomic<bool> allFiniteOutput { true };
    std::thread audioThread ([&]
    {
        const auto tone = sine (220.0, 48000.0, 512, 0.3);
        while (! stop)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, tone.data(), 512);
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                run (buffer);
            }
            if (! allFinite (buffer.getReadPointer (0), 512) || ! allFinite (buffer.getReadPointer (1), 512))
                allFiniteOutput = false;
        }
    });
    for (int i = 0; i < 50; ++i)
    {
        processor.refreshModule();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    stop = true;
    audioThread.join();
    EXPECT_TRUE (allFiniteOutput.load());

    // Once the refreshes stop the effect sounds again, however few blocks a
    // slow build managed to play between them.
    const auto tone = sine (220.0, 48000.0, 512, 0.3);
    float peakAfter = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, tone.data(), 512);
        run (buffer);
        peakAfter = std::max (peakAfter, buffer.getMagnitude (0, 512));
    }
    EXPECT_GT (peakAfter, 0.05f);
}

//==============================================================================
// Host calls that overlap.

TEST_F (Callback, OverlappingSuspensionsKeepAudioSilentUntilTheLastEnds)
{
    // A host restoring state on a worker thread suspends audio; the window
    // switches A/B and the module is rebuilt meanwhile. Neither may resume
    // audio while the restore is still pushing values.
    prepare (48000.0, 512);
    {
        VexilorPolyvoxeterAudioProcessor::ScopedSuspension restoring (processor);
        processor.selectChannel (1);
        EXPECT_TRUE (processor.isSuspended());
        processor.refreshModule();
        EXPECT_TRUE (processor.isSuspended());
    }
    EXPECT_FALSE (processor.isSuspended());
}

namespace
{
/** Notes whether audio was still held when the host heard of a new latency. */
struct SuspensionAtLatencyNews : juce::AudioProcessorListener
{
    explicit SuspensionAtLatencyNews (juce::AudioProcessor& p) : processor (p) {}
    juce::AudioProcessor& processor;
    std::vector<bool> suspended;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            suspended.push_back (processor.isSuspended());
    }
};
} // namespace

TEST_F (Callback, ANewLatencyReachesTheHostBeforeAudioResumes)
{
    // Channel B delays the dry path (align on), A does not: the switch must
    // tell the host before it hears a block made with the new delay.
    prepare (48000.0, 512);
    auto& program = processor.programs[0];
    program.values[1] = program.values[0];
    program.values[0][1] = 0.0f;
    program.values[1][1] = 1.0f;
    processor.selectChannel (0);
    processor.publishPendingLatency();

    SuspensionAtLatencyNews news (processor);
    processor.addListener (&news);
    processor.selectChannel (1);
    processor.publishPendingLatency();
    processor.removeListener (&news);

    ASSERT_FALSE (news.suspended.empty());
    EXPECT_TRUE (news.suspended.front());
    EXPECT_EQ (processor.getLatencySamples(), 512);
}

TEST_F (Callback, ASwitchMovedOnTheMessageThreadIsPublishedByTheNextMessageNotInsideItsListener)
{
    // The framework holds the parameter's listener lock while the listener
    // runs, and automation on the audio thread takes the same lock: the host
    // must not be called from there.
    prepare (48000.0, 512);
    set (1, 0.0f);
    processor.publishPendingLatency();
    LatencyWatcher watcher;
    processor.addListener (&watcher);
    set (1, 1.0f);
    EXPECT_EQ (watcher.announcements, 0);
    processor.publishPendingLatency(); // what the message loop runs next
    EXPECT_EQ (watcher.announcements, 1);
    EXPECT_EQ (processor.getLatencySamples(), 512);
    processor.removeListener (&watcher);
}

TEST_F (Callback, StateCallsFromSeveralThreadsAtOnceLeaveEveryProgramWhole)
{
    // Hosts save and restore on worker threads: two restores, a save and
    // program-name queries overlap while audio runs.
    prepare (48000.0, 512);
    processor.programs[0].presetPath[0] = "Harmonies/Fifths.tvxp";
    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.programs[0].presetPath[0] = "Octaves/Octave Up and a rather longer name.tvxp";
    processor.getParameterObject (2)->setValueNotifyingHost (0.25f);
    processor.getStateInformation (second);

    std::atomic<bool> stop { false };
    std::atomic<int> oddNames { 0 };
    auto restore = [&] (const juce::MemoryBlock& state) {
        while (! stop)
            processor.setStateInformation (state.getData(), (int) state.getSize());
    };
    std::thread a (restore, std::cref (first)), b (restore, std::cref (second));
    std::thread reader ([&] {
        while (! stop)
        {
            const auto name = processor.getProgramName (0);
            if (name != "Fifths" && name != "Octave Up and a rather longer name")
                ++oddNames;
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
        }
    });
    for (int block = 0; block < 200; ++block)
    {
        // As the wrappers play a block: under the callback lock, silence while suspended.
        auto buffer = constantBlock (2, 512, 0.1f);
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (processor.isSuspended())
                buffer.clear();
            else
                run (buffer);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    stop = true;
    a.join();
    b.join();
    reader.join();
    EXPECT_EQ (oddNames.load(), 0);
    EXPECT_FALSE (processor.isSuspended());
}

namespace
{
/** When one row is pushed during a state change, moves another row from a
    second thread, as host automation on the audio thread would, and waits
    for it: the automation lands inside the change, at a known moment. */
struct AutomationMidChange : juce::AudioProcessorParameter::Listener
{
    juce::AudioProcessorParameter& automated;
    float automationValue;
    bool armed = true;

    AutomationMidChange (juce::AudioProcessorParameter& a, float value) : automated (a), automationValue (value) {}

    void parameterValueChanged (int, float) override
    {
        if (! std::exchange (armed, false))
            return;
        std::thread host ([this] { automated.setValueNotifyingHost (automationValue); });
        host.join();
    }
    void parameterGestureChanged (int, bool) override {}
};
} // namespace

TEST_F (Callback, AutomationLandingDuringAStateChangeNeitherEntersNorAltersAStoredSlot)
{
    // Every change pushes each row in order: automation of row 13 (pitch 4's
    // level) arrives from another thread while row 19 (detune cents) is
    // pushed, after row 13 already took the slot's value.
    prepare (48000.0, 512);
    constexpr int automatedRow = 13, triggerRow = 19;
    constexpr float automation = 0.123f;
    struct Case
    {
        const char* change;
        std::function<void (VexilorPolyvoxeterAudioProcessor&)> run;
        int program, channel;
    };
    const std::vector<Case> cases {
        { "program change", [] (auto& p) { p.setCurrentProgram (1); }, 1, 0 },
        { "A/B switch", [] (auto& p) { p.selectChannel (1); }, 0, 1 },
        { "state restore", [] (auto& p) {
              juce::MemoryBlock state;
              p.getStateInformation (state);
              p.setStateInformation (state.getData(), (int) state.getSize());
          }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        processor.setCurrentProgram (0);
        processor.selectChannel (0);
        for (int program = 0; program < 2; ++program)
            for (int channel = 0; channel < 2; ++channel)
            {
                processor.programs[(size_t) program].values[(size_t) channel][automatedRow] = 0.2f + 0.1f * (float) (2 * program + channel);
                processor.programs[(size_t) program].values[(size_t) channel][triggerRow] = 0.3f + 0.1f * (float) (2 * program + channel);
            }
        processor.setCurrentProgram (0);
        const float leftBehind = processor.programs[0].values[0][automatedRow];
        const float entered = processor.programs[(size_t) c.program].values[(size_t) c.channel][automatedRow];

        auto& trigger = *processor.getParameterObject (triggerRow);
        AutomationMidChange host (*processor.getParameterObject (automatedRow), automation);
        trigger.addListener (&host);
        c.run (processor);
        trigger.removeListener (&host);
        ASSERT_FALSE (host.armed);

        EXPECT_FLOAT_EQ (processor.programs[(size_t) c.program].values[(size_t) c.channel][automatedRow], entered);
        EXPECT_FLOAT_EQ (processor.getParameterObject (automatedRow)->getValue(), entered);
        if (c.program != 0 || c.channel != 0)
            EXPECT_FLOAT_EQ (processor.programs[0].values[0][automatedRow], leftBehind);

        // After the change, automation lands in the slot now active.
        processor.getParameterObject (automatedRow)->setValueNotifyingHost (0.77f);
        EXPECT_FLOAT_EQ (processor.programs[(size_t) c.program].values[(size_t) c.channel][automatedRow], 0.77f);
    }
}

namespace
{
/** What a format wrapper hears of parameter values: every change, by row. */
struct WrapperEar : juce::AudioProcessorListener
{
    std::vector<std::pair<int, float>> heard;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard.emplace_back (index, value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST_F (Callback, AnLv2HostIsToldEveryValueWhenThePlugInIsPreparedOtherFormatsNothing)
{
    // The LV2 wrapper passes values to its host only as they change: without
    // an announcement the host shows 0 for every value from insertion on.
    // Other formats read the values themselves, and an announcement would
    // reach their hosts as edits.
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool announces;
    };
    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_LV2, true }, Case { juce::AudioProcessor::wrapperType_VST3, false },
                           Case { juce::AudioProcessor::wrapperType_Standalone, false } })
    {
        SCOPED_TRACE ((int) c.wrapper);
        // As a wrapper creates its instance.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        VexilorPolyvoxeterAudioProcessor plugIn;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (plugIn.wrapperType, c.wrapper);
        WrapperEar wrapper;
        plugIn.addListener (&wrapper);
        plugIn.prepareToPlay (48000.0, 512);
        plugIn.removeListener (&wrapper);

        if (! c.announces)
        {
            EXPECT_TRUE (wrapper.heard.empty());
            continue;
        }
        ASSERT_EQ (wrapper.heard.size(), (size_t) Tavrik::Vexilor::numParameters);
        for (int row = 0; row < Tavrik::Vexilor::numParameters; ++row)
        {
            EXPECT_EQ (wrapper.heard[(size_t) row].first, row);
            EXPECT_EQ (wrapper.heard[(size_t) row].second, plugIn.getParameterObject (row)->getValue());
        }
    }
}

//==============================================================================
// MIDI keys: in MIDI harmony mode they choose the voices' notes.

namespace
{
/** A host transport that is playing or stopped. */
struct Transport : juce::AudioPlayHead
{
    bool playing = true;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }
};

using Sounding = std::array<bool, 4>;

/** A processor in MIDI mode over a sung-like A3 (a phase-continuous
    sawtooth, which the pitch tracker follows), played block by block. */
struct KeyRig
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr int inputNote = 57; // A3
    static constexpr int harmonyModeRow = 31;

    VexilorPolyvoxeterAudioProcessor processor;
    juce::MidiBuffer midi;
    double phase = 0.0;

    KeyRig()
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        set (harmonyModeRow, 1.0f); // MIDI
    }

    void set (int row, float value) { processor.getParameterObject (row)->setValueNotifyingHost (value); }

    /** One block of the input with the events at its start; returns the left output. */
    std::vector<float> play (std::initializer_list<juce::MidiMessage> events = {})
    {
        const double frequency = 440.0 * std::pow (2.0, (inputNote - 69) / 12.0);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            double s = 0.0;
            for (int k = 1; k * frequency < 8000.0; ++k)
                s += 0.2 * std::sin (k * phase) / k;
            phase = std::fmod (phase + twoPi * frequency / rate, twoPi);
            buffer.setSample (0, i, (float) s);
            buffer.setSample (1, i, (float) s);
        }
        midi.clear();
        for (const auto& event : events)
            midi.addEvent (event, 0);
        processor.processBlock (buffer, midi);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize };
    }

    std::vector<float> playFor (double seconds)
    {
        std::vector<float> output;
        for (int block = 0; block < (int) (seconds * rate / blockSize); ++block)
        {
            const auto out = play();
            output.insert (output.end(), out.begin(), out.end());
        }
        return output;
    }

    Sounding sounding() const
    {
        const auto& module = processor.getModule();
        return { module.isVoiceSounding (0), module.isVoiceSounding (1), module.isVoiceSounding (2), module.isVoiceSounding (3) };
    }

    int sungNote (int voice) const { return inputNote + processor.getModule().getSungInterval (voice); }
};
} // namespace

TEST (Keys, KeysPressedInOneBlockGoToTheVoicesLowestFirst)
{
    KeyRig rig;
    rig.playFor (0.3);
    EXPECT_EQ (rig.sounding(), (Sounding { false, false, false, false }));

    // E5 arrives before C5 in the block; C5 still takes the first voice.
    rig.play ({ juce::MidiMessage::noteOn (1, 76, 0.8f), juce::MidiMessage::noteOn (2, 72, 0.8f) });
    rig.playFor (0.3);
    EXPECT_EQ (rig.sounding(), (Sounding { true, true, false, false }));
    EXPECT_EQ (rig.sungNote (0), 72);
    EXPECT_EQ (rig.sungNote (1), 76);

    // A key pressed in a later block takes the next free voice, even below the others.
    rig.play ({ juce::MidiMessage::noteOn (1, 60, 0.8f) });
    rig.playFor (0.1);
    EXPECT_EQ (rig.sounding(), (Sounding { true, true, true, false }));
    EXPECT_EQ (rig.sungNote (2), 60);
}

TEST (Keys, TheVoiceSingsTheKeysPitch)
{
    KeyRig rig;
    rig.set (2, 0.0f);  // dry level
    rig.set (20, 0.0f); // detune level
    rig.set (4, 1.0f);  // voice 1 level
    rig.playFor (0.3);
    const auto before = rig.playFor (0.2);
    rig.play ({ juce::MidiMessage::noteOn (1, 69, 1.0f) }); // A4, an octave above the input
    rig.playFor (0.3);
    const auto held = rig.playFor (0.2);

    EXPECT_LT (rms (before.data(), before.size()), 1.0e-4);
    EXPECT_NEAR (dominantFrequency (held.data(), held.size(), KeyRig::rate, 100.0, 2000.0), 440.0, 2.0);
}

TEST (Keys, EveryWayOfLettingGoReleasesTheVoices)
{
    struct Case
    {
        const char* what;
        std::function<void (KeyRig&)> release;
        Sounding afterwards;
    };
    using Message = juce::MidiMessage;
    const Case cases[] = {
        { "note-off", [] (KeyRig& k) { k.play ({ Message::noteOff (1, 72) }); }, { false, true, false, false } },
        { "note-on at velocity 0", [] (KeyRig& k) { k.play ({ Message::noteOn (1, 72, (juce::uint8) 0) }); }, { false, true, false, false } },
        { "note-off on another channel", [] (KeyRig& k) { k.play ({ Message::noteOff (16, 76) }); }, { true, false, false, false } },
        { "all notes off", [] (KeyRig& k) { k.play ({ Message::allNotesOff (1) }); }, { false, false, false, false } },
        { "all sound off", [] (KeyRig& k) { k.play ({ Message::allSoundOff (3) }); }, { false, false, false, false } },
        { "a key pressed and let go in one block",
          [] (KeyRig& k) { k.play ({ Message::noteOn (1, 60, 0.5f), Message::noteOff (1, 60) }); },
          { true, true, false, false } },
        { "the host's reset", [] (KeyRig& k) { k.processor.reset(); }, { false, false, false, false } },
        { "the transport stopping",
          [] (KeyRig& k)
          {
              Transport transport;
              k.processor.setPlayHead (&transport);
              k.play();
              transport.playing = false;
              k.play();
              k.processor.setPlayHead (nullptr);
          },
          { false, false, false, false } },
        { "released while processing was held",
          [] (KeyRig& k)
          {
              const VexilorPolyvoxeterAudioProcessor::ScopedSuspension suspension (k.processor);
              k.play ({ Message::noteOff (1, 76) });
          },
          { true, false, false, false } },
        { "the host preparing again", [] (KeyRig& k) { k.processor.prepareToPlay (KeyRig::rate, KeyRig::blockSize); },
          { false, false, false, false } },
        // A host that does not call us while suspended loses any release
        // meanwhile: the keys are let go rather than left sounding.
        { "a restore without a block",
          [] (KeyRig& k)
          {
              juce::MemoryBlock state;
              k.processor.getStateInformation (state);
              k.processor.setStateInformation (state.getData(), (int) state.getSize());
          },
          { false, false, false, false } },
        { "other MIDI", [] (KeyRig& k) { k.play ({ Message::controllerEvent (1, 64, 127), Message::pitchWheel (1, 0) }); },
          { true, true, false, false } },
    };
    for (const auto& c : cases)
    {
        KeyRig rig;
        rig.play ({ Message::noteOn (1, 72, 0.8f), Message::noteOn (1, 76, 0.8f) });
        rig.play();
        ASSERT_EQ (rig.sounding(), (Sounding { true, true, false, false })) << c.what;

        // The effect reports a block's gates as the next one starts.
        c.release (rig);
        rig.play();
        rig.play();
        EXPECT_EQ (rig.sounding(), c.afterwards) << c.what;
    }
}

TEST (Keys, AKeyPressedWhileProcessingWasHeldSoundsWhenItPlaysAgain)
{
    KeyRig rig;
    {
        const VexilorPolyvoxeterAudioProcessor::ScopedSuspension suspension (rig.processor);
        rig.play ({ juce::MidiMessage::noteOn (1, 64, 0.8f) });
    }
    rig.play();
    rig.play();
    EXPECT_EQ (rig.sounding(), (Sounding { true, false, false, false }));
}
