// polyvoxeter_stress: plays blocks through the processor on an audio thread
// that behaves as the plug-in wrappers do, while the message thread moves
// parameters, changes programs and saves and restores state, for a given
// time. Meant to run under ThreadSanitizer and AddressSanitizer
// (scripts/sanitize.sh); a plain build runs it too.
//
// Fails (exit status 1) when an output sample is not finite (unless the host
// gave a non-finite sample there and the effect is bypassed: bypass passes the
// input on untouched) or when, at the end, a parameter disagrees with the
// current program's slot.

#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace Tavrik::Vexilor;

namespace
{
using Clock = std::chrono::steady_clock;
using Processor = VexilorPolyvoxeterAudioProcessor;

enum class Layout
{
    mono,       // mono in, mono out
    monoStereo, // mono in, stereo out
    stereo      // stereo in, stereo out
};

struct Options
{
    double sampleRate = 48000.0;
    int minBlock = 512, maxBlock = 512; // equal for a fixed block size
    Layout layout = Layout::stereo;
    double seconds = 10.0;
    unsigned seed = 1;
    bool hostileInput = true;
    int workers = 0; // host threads making state calls beside the message thread
};

const char* layoutName (Layout layout)
{
    switch (layout)
    {
        case Layout::mono: return "mono";
        case Layout::monoStereo: return "mono-stereo";
        case Layout::stereo: return "stereo";
    }
    return "";
}

void printUsage()
{
    std::puts ("usage: polyvoxeter_stress [--rate HZ] [--block N | --block MIN-MAX] [--layout mono|mono-stereo|stereo]\n"
               "                          [--seconds S] [--seed N] [--no-hostile-input] [--workers N]\n"
               "  --block MIN-MAX   every block takes a random length in the range (the host prepares\n"
               "                    with lengths in it too, so some blocks are longer than prepared)\n"
               "  --no-hostile-input  no NaN, infinite, huge or denormal input samples\n"
               "  --workers N       N host threads besides: they save and restore bank and program\n"
               "                    state, change programs and ask for program names at once");
}

bool parseOptions (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (arg == "--rate")
            options.sampleRate = next().getDoubleValue();
        else if (arg == "--block")
        {
            const auto text = next();
            options.minBlock = text.upToFirstOccurrenceOf ("-", false, false).getIntValue();
            options.maxBlock = text.containsChar ('-') ? text.fromFirstOccurrenceOf ("-", false, false).getIntValue() : options.minBlock;
        }
        else if (arg == "--layout")
        {
            const auto text = next();
            if (text == "mono")
                options.layout = Layout::mono;
            else if (text == "mono-stereo")
                options.layout = Layout::monoStereo;
            else if (text == "stereo")
                options.layout = Layout::stereo;
            else
                return false;
        }
        else if (arg == "--seconds")
            options.seconds = next().getDoubleValue();
        else if (arg == "--seed")
            options.seed = (unsigned) next().getLargeIntValue();
        else if (arg == "--no-hostile-input")
            options.hostileInput = false;
        else if (arg == "--workers")
            options.workers = next().getIntValue();
        else
            return false;
    }
    return options.sampleRate >= 8000.0 && options.sampleRate <= 384000.0 && options.minBlock >= 1
           && options.maxBlock >= options.minBlock && options.maxBlock <= 16384 && options.seconds > 0.0
           && options.workers >= 0 && options.workers <= 8;
}

/** A value the parameter of a row holds exactly: a switch is 0 or 1, a semitone a whole step. */
float randomValueFor (const ParameterInfo& info, std::mt19937& rng)
{
    if (info.maxValue == 0)
        return (float) (rng() % 2);
    if (info.isChoice)
        return (float) (rng() % (unsigned) (info.maxValue + 1)) / (float) info.maxValue;
    return std::uniform_real_distribution<float> (0.0f, 1.0f) (rng);
}

/** Whether a parameter's value and a slot value are the same setting. */
bool sameSetting (const ParameterInfo& info, float parameterValue, float slotValue)
{
    if (info.maxValue == 0)
        return (parameterValue >= 0.5f) == (slotValue >= 0.5f);
    if (info.isChoice)
        return std::lround (parameterValue * (float) info.maxValue) == std::lround (slotValue * (float) info.maxValue);
    return std::abs (parameterValue - slotValue) <= 0.00002f;
}

/** As the VST3 wrapper applies a host's parameter change: only when it differs. */
void setFromHost (juce::RangedAudioParameter& parameter, float value)
{
    if (parameter.getValue() != value)
        parameter.setValueNotifyingHost (value);
}

//==============================================================================
/** Test signal: tones with note attacks, noise bursts and silence, and now and
    then a hostile block (NaN, infinities, huge and denormal numbers). */
class InputSignal
{
public:
    InputSignal (double rate, unsigned seed, bool hostile) : sampleRate (rate), rng (seed), hostileInput (hostile) {}

    // Audio thread.
    void fill (float* const* channels, int numChannels, int numSamples)
    {
        const int kind = (int) (rng() % 64);
        for (int i = 0; i < numSamples; ++i)
        {
            if (--samplesToNextNote <= 0)
            {
                samplesToNextNote = (int) (sampleRate * (0.05 + 0.4 * unit (rng)));
                frequency = 80.0 * std::pow (2.0, 5.0 * unit (rng));
                envelope = 0.9f;
            }
            envelope *= 0.99995f;
            phase += 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
            if (phase > 2.0 * juce::MathConstants<double>::pi)
                phase -= 2.0 * juce::MathConstants<double>::pi;

            float x = envelope * (float) std::sin (phase);
            if (kind == 1)
                x = 0.0f;
            else if (kind == 2)
                x = 2.0f * unit (rng) - 1.0f;

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] = ch == 0 ? x : 0.7f * x;
        }

        if (hostileInput && kind >= 60)
        {
            static constexpr float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                                 -std::numeric_limits<float>::infinity(), 1.0e30f, -3.0e38f, 1.0e-40f, 1.0e6f };
            for (int n = 0; n < 4; ++n)
                channels[rng() % (unsigned) numChannels][rng() % (unsigned) numSamples] = hostile[rng() % std::size (hostile)];
        }
    }

private:
    double sampleRate;
    std::mt19937 rng;
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    bool hostileInput;
    int samplesToNextNote = 0;
    double frequency = 220.0, phase = 0.0;
    float envelope = 0.0f;
};

//==============================================================================
/** The host's audio thread: automation delivered with each block, then the
    callback lock, silence while suspended, the block, and a check of what came out. */
class AudioThread
{
public:
    AudioThread (Processor& p, const Options& o) : processor (p), options (o), input (o.sampleRate, o.seed * 7919u + 1u, o.hostileInput), rng (o.seed)
    {
        numChannels = options.layout == Layout::mono ? 1 : 2;
        for (auto* channels : { &storage, &inputCopy })
            for (auto& channel : *channels)
                channel.assign ((size_t) options.maxBlock, 0.0f);
    }

    void start() { thread = std::thread ([this] { run(); }); }

    void stop()
    {
        running = false;
        thread.join();
    }

    /** Stops calling the processor (as a host does before preparing again) until resume(). */
    void pause()
    {
        pauseRequested = true;
        while (! paused)
            std::this_thread::yield();
    }

    void resume()
    {
        pauseRequested = false;
        while (paused)
            std::this_thread::yield();
    }

    std::atomic<long long> blocks { 0 }, samples { 0 }, suspendedBlocks { 0 }, automationMoves { 0 }, nonFiniteSamples { 0 };
    std::atomic<float> peak { 0.0f };

private:
    Processor& processor;
    const Options& options;
    InputSignal input;
    std::mt19937 rng;
    std::thread thread;
    std::atomic<bool> running { true }, pauseRequested { false }, paused { false };
    int numChannels = 2;
    std::array<std::vector<float>, 2> storage, inputCopy;

    void run()
    {
        juce::MidiBuffer midi;
        std::uniform_int_distribution<int> blockLength (options.minBlock, options.maxBlock);

        while (running)
        {
            if (pauseRequested)
            {
                paused = true;
                while (pauseRequested && running)
                    std::this_thread::yield();
                paused = false;
                continue;
            }

            const int n = blockLength (rng);
            float* channels[] = { storage[0].data(), storage[1].data() };
            input.fill (channels, numChannels, n);
            for (int ch = 0; ch < numChannels; ++ch)
                std::copy_n (channels[ch], n, inputCopy[(size_t) ch].data());
            juce::AudioBuffer<float> buffer (channels, numChannels, n);

            // The VST3 and LV2 wrappers apply the host's parameter changes on
            // this thread before they take the callback lock.
            if (rng() % 4 == 0)
            {
                for (int moves = 1 + (int) (rng() % 3); moves > 0; --moves)
                {
                    const int row = (int) (rng() % (unsigned) numParameters);
                    // "onBypass" rarely, so that most blocks run the effect.
                    if (row == 0 && rng() % 8 != 0)
                        continue;
                    setFromHost (*processor.getParameterObject (row), randomValueFor (processor.parameterInfos[(size_t) row], rng));
                    ++automationMoves;
                }
            }

            // Keys now and then, for the MIDI harmony mode the automation may choose.
            midi.clear();
            if (rng() % 8 == 0)
            {
                const int key = 48 + (int) (rng() % 24);
                midi.addEvent (rng() % 2 == 0 ? juce::MidiMessage::noteOn (1, key, 0.8f) : juce::MidiMessage::noteOff (1, key), 0);
                if (rng() % 16 == 0)
                    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            }

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                if (processor.isSuspended())
                {
                    buffer.clear();
                    ++suspendedBlocks;
                }
                else
                {
                    processor.processBlock (buffer, midi);
                }
            }

            check (buffer);
            ++blocks;
            samples += n;
            std::this_thread::yield();
        }
    }

    /** Counts output samples that are not finite, except where a bypassed
        processor passes on a sample the host gave it that was not finite either. */
    void check (const juce::AudioBuffer<float>& buffer)
    {
        const bool monoInput = options.layout != Layout::stereo;
        float blockPeak = peak.load();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float* x = buffer.getReadPointer (ch);
            const float* in = inputCopy[monoInput ? 0 : (size_t) ch].data();
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (! std::isfinite (x[i]))
                    nonFiniteSamples += std::isfinite (in[i]) ? 1 : 0;
                else
                    blockPeak = std::max (blockPeak, std::abs (x[i]));
            }
        }
        peak = blockPeak;
    }
};

//==============================================================================
/** What the message thread did, for the summary. */
struct MessageCounts
{
    int gestures = 0, programChanges = 0, bankSaves = 0, bankRestores = 0, programSaves = 0, programRestores = 0;
    int presetLoads = 0, channelSwitches = 0, editorPolls = 0, hostQueries = 0, prepares = 0;
};

/** The message thread: the editor, the host's own controls and its state calls. */
class MessageThreadActions
{
public:
    MessageThreadActions (Processor& p, AudioThread& a, const Options& o) : processor (p), audio (a), options (o), rng (o.seed * 31u + 7u) {}

    MessageCounts counts;

    void runOne()
    {
        switch (rng() % 10)
        {
            case 0: moveInGesture(); break;
            case 1: changeProgram(); break;
            case 2: saveOrRestoreBank(); break;
            case 3: saveOrRestoreProgram(); break;
            case 4: loadPreset(); break;
            case 5: switchChannel(); break;
            case 6: pollEditorFlags(); break;
            case 7: queryAsHost(); break;
            case 8: if (rng() % 16 == 0) prepareAgain(); break;
            default: moveInGesture(); break;
        }
    }

private:
    Processor& processor;
    AudioThread& audio;
    const Options& options;
    std::mt19937 rng;
    std::vector<juce::MemoryBlock> savedBanks, savedPrograms;
    std::vector<juce::XmlElement> savedPresets;

    /** A knob turned in the editor: a gesture with a few steps. */
    void moveInGesture()
    {
        const int row = (int) (rng() % (unsigned) numParameters);
        auto& parameter = *processor.getParameterObject (row);
        parameter.beginChangeGesture();
        for (int steps = 1 + (int) (rng() % 4); steps > 0; --steps)
            parameter.setValueNotifyingHost (randomValueFor (processor.parameterInfos[(size_t) row], rng));
        parameter.endChangeGesture();
        ++counts.gestures;
    }

    void changeProgram()
    {
        // Out-of-range numbers now and then: they must change nothing.
        const int program = (int) (rng() % (unsigned) (numPrograms + 2)) - 1;
        processor.setCurrentProgram (program);
        ++counts.programChanges;
    }

    static juce::MemoryBlock damaged (juce::MemoryBlock blob, std::mt19937& random)
    {
        if (blob.getSize() > 0)
            blob[(int) (random() % blob.getSize())] ^= (char) (1 << (random() % 8));
        return blob;
    }

    void saveOrRestoreBank()
    {
        if (savedBanks.empty() || rng() % 2 == 0)
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            if (savedBanks.size() < 8)
                savedBanks.push_back (blob);
            else
                savedBanks[rng() % savedBanks.size()] = blob;
            ++counts.bankSaves;
            return;
        }

        auto blob = savedBanks[rng() % savedBanks.size()];
        if (rng() % 8 == 0)
            blob = damaged (blob, rng);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        ++counts.bankRestores;
    }

    void saveOrRestoreProgram()
    {
        if (savedPrograms.empty() || rng() % 2 == 0)
        {
            juce::MemoryBlock blob;
            processor.getCurrentProgramStateInformation (blob);
            if (savedPrograms.size() < 8)
                savedPrograms.push_back (blob);
            else
                savedPrograms[rng() % savedPrograms.size()] = blob;
            ++counts.programSaves;
            return;
        }

        auto blob = savedPrograms[rng() % savedPrograms.size()];
        if (rng() % 8 == 0)
            blob = damaged (blob, rng);
        processor.setCurrentProgramStateInformation (blob.getData(), (int) blob.getSize());
        ++counts.programRestores;
    }

    /** The processor's part of loading a preset file: a preset document
        applied to the current channel. (The preset library's file handling
        can join here once it exists.) */
    void loadPreset()
    {
        if (savedPresets.empty() || rng() % 3 == 0)
        {
            savedPresets.push_back (processor.createPatchXml (true));
            if (savedPresets.size() > 8)
                savedPresets.erase (savedPresets.begin());
            return;
        }

        const auto& preset = savedPresets[rng() % savedPresets.size()];
        processor.loadPatchXml (&preset, true);
        processor.isDifferentFromPatch (&preset);
        ++counts.presetLoads;
    }

    /** The editor's A/B switch; now and then a channel number out of range, which changes nothing. */
    void switchChannel()
    {
        processor.selectChannel ((int) (rng() % (unsigned) (ProgramSlot::numChannels + 2)) - 1);
        ++counts.channelSwitches;
    }

    /** The editor's timer: take the three flags and re-read what they announce. */
    void pollEditorFlags()
    {
        volatile float sink = 0.0f;
        if (processor.valuesChanged.exchange (false))
            for (int row = 0; row < numParameters; ++row)
                sink = sink + processor.getProgramValue (row) + processor.getParameterObject (row)->getValue();
        if (processor.programChanged.exchange (false))
        {
            const auto& program = processor.programs[(size_t) processor.getCurrentProgram()];
            sink = sink + (float) processor.getProgramName (processor.getCurrentProgram()).length()
                   + (float) program.presetPath[(size_t) program.activeChannel].get().length();
        }
        if (processor.parameterTouched.exchange (false) && ! savedPresets.empty())
            sink = sink + (processor.isDifferentFromPatch (&savedPresets.back()) ? 1.0f : 0.0f);
        sink = sink + processor.editorScale + (processor.editorView ? 1.0f : 0.0f);
        ++counts.editorPolls;
    }

    /** What a host asks on its own thread: latency, program names, parameter texts. */
    void queryAsHost()
    {
        volatile int sink = processor.getLatencySamples();
        for (int program = 0; program < numPrograms; ++program)
            sink = sink + processor.getProgramName (program).length();
        for (int row = 0; row < numParameters; ++row)
            sink = sink + processor.getParameterObject (row)->getCurrentValueAsText().length();
        ++counts.hostQueries;
    }

    /** The host stops processing and prepares again, with another block size. */
    void prepareAgain()
    {
        audio.pause();
        const int blockSize = std::uniform_int_distribution<int> (options.minBlock, options.maxBlock) (rng);
        processor.releaseResources();
        processor.setRateAndBufferSizeDetails (options.sampleRate, blockSize);
        processor.prepareToPlay (options.sampleRate, blockSize);
        audio.resume();
        ++counts.prepares;
    }
};

/** A host thread of its own (some VST3 hosts save and restore state on
    workers, LV2 hosts save from one): state calls, program changes and
    program names, while the message thread and the audio thread carry on. */
class HostWorker
{
public:
    HostWorker (Processor& p, unsigned seed) : processor (p), rng (seed) {}

    void start() { thread = std::thread ([this] { run(); }); }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> calls { 0 }, oddNames { 0 };

private:
    Processor& processor;
    std::mt19937 rng;
    std::thread thread;
    std::atomic<bool> running { true };
    std::vector<juce::MemoryBlock> banks, programs;

    void run()
    {
        while (running)
        {
            switch (rng() % 5)
            {
                case 0: keepOrRestore (banks, true); break;
                case 1: keepOrRestore (programs, false); break;
                case 2: processor.setCurrentProgram ((int) (rng() % (unsigned) numPrograms)); break;
                default:
                    for (int program = 0; program < numPrograms; ++program)
                        if (processor.getProgramName (program).containsChar ('\\'))
                            ++oddNames; // a display name never keeps a folder
                    break;
            }
            ++calls;
            std::this_thread::sleep_for (std::chrono::microseconds (200 + rng() % 800));
        }
    }

    void keepOrRestore (std::vector<juce::MemoryBlock>& kept, bool bank)
    {
        if (kept.empty() || rng() % 2 == 0)
        {
            juce::MemoryBlock blob;
            bank ? processor.getStateInformation (blob) : processor.getCurrentProgramStateInformation (blob);
            if (kept.size() < 4)
                kept.push_back (blob);
            else
                kept[rng() % kept.size()] = blob;
            return;
        }
        const auto& blob = kept[rng() % kept.size()];
        if (bank)
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        else
            processor.setCurrentProgramStateInformation (blob.getData(), (int) blob.getSize());
    }
};

/** A wrapper's listener: re-reads the latency when the processor announces a change. */
struct HostListener : juce::AudioProcessorListener
{
    int latencyChanges = 0;
    int lastLatency = 0;

    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
        {
            ++latencyChanges;
            lastLatency = processor->getLatencySamples();
        }
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
};

bool setLayout (Processor& processor, Layout layout)
{
    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout == Layout::stereo ? Set::stereo() : Set::mono());
    buses.outputBuses.add (layout == Layout::mono ? Set::mono() : Set::stereo());
    return processor.setBusesLayout (buses);
}

/** The rows whose parameter differs from the current program's active channel. */
juce::String parametersDifferingFromSlot (Processor& processor)
{
    juce::String differing;
    const auto& program = processor.programs[(size_t) processor.getCurrentProgram()];
    const auto& values = program.values[(size_t) program.activeChannel];
    for (int row = 0; row < numParameters; ++row)
    {
        const float parameterValue = processor.getParameterObject (row)->getValue();
        const float slotValue = values[(size_t) row];
        if (! sameSetting (processor.parameterInfos[(size_t) row], parameterValue, slotValue))
            differing << " " << processor.parameterInfos[(size_t) row].parameterName << " (" << parameterValue << " vs " << slotValue << ")";
    }
    return differing;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser; // this thread is the message thread

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.contains ("--help"))
    {
        printUsage();
        return 0;
    }

    Options options;
    if (! parseOptions (args, options))
    {
        printUsage();
        return 2;
    }

    Processor processor;
    if (! setLayout (processor, options.layout))
    {
        std::fprintf (stderr, "polyvoxeter_stress: the processor refused the %s layout\n", layoutName (options.layout));
        return 1;
    }
    processor.setNonRealtime (false);
    processor.setRateAndBufferSizeDetails (options.sampleRate, options.maxBlock);
    processor.prepareToPlay (options.sampleRate, options.maxBlock);

    AudioThread audio (processor, options);
    MessageThreadActions actions (processor, audio, options);

    const auto started = Clock::now();
    const auto deadline = started + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (options.seconds));
    HostListener host;
    processor.addListener (&host);

    // The actions run as messages, so the processor's own timer and the
    // framework's messages interleave with them as they do in a host.
    auto* messageManager = juce::MessageManager::getInstance();
    std::function<void()> step = [&]
    {
        if (Clock::now() >= deadline)
        {
            messageManager->stopDispatchLoop();
            return;
        }
        // Rest as long as the action took, so that the audio thread also gets
        // unsuspended time when a slow build makes every action slow.
        const auto actionStarted = Clock::now();
        actions.runOne();
        std::this_thread::sleep_for (std::max<Clock::duration> (Clock::now() - actionStarted, std::chrono::microseconds (200)));
        juce::MessageManager::callAsync (step);
    };

    std::vector<std::unique_ptr<HostWorker>> workers;
    for (int i = 0; i < options.workers; ++i)
        workers.push_back (std::make_unique<HostWorker> (processor, options.seed * 101u + (unsigned) i));

    audio.start();
    for (auto& worker : workers)
        worker->start();
    juce::MessageManager::callAsync (step);
    messageManager->runDispatchLoop();
    for (auto& worker : workers)
        worker->stop();
    audio.stop();
    processor.removeListener (&host);
    const double elapsed = std::chrono::duration<double> (Clock::now() - started).count();

    const auto& c = actions.counts;
    std::printf ("polyvoxeter_stress: %s, %.0f Hz, blocks %d-%d, seed %u, %.1f s\n", layoutName (options.layout), options.sampleRate,
                 options.minBlock, options.maxBlock, options.seed, elapsed);
    std::printf ("  audio thread: %lld blocks (%.1f s of audio, %lld while suspended), %lld parameter moves, output peak %.3g\n",
                 audio.blocks.load(), (double) audio.samples.load() / options.sampleRate, audio.suspendedBlocks.load(),
                 audio.automationMoves.load(), (double) audio.peak.load());
    std::printf ("  message thread: %d gestures, %d program changes, %d/%d bank saves/restores, %d/%d program saves/restores,\n"
                 "                  %d preset loads, %d A/B switches, %d editor polls, %d host queries, %d re-prepares\n",
                 c.gestures, c.programChanges, c.bankSaves, c.bankRestores, c.programSaves, c.programRestores, c.presetLoads,
                 c.channelSwitches, c.editorPolls, c.hostQueries, c.prepares);

    std::printf ("  host: %d latency changes announced, last latency %d samples\n", host.latencyChanges, host.lastLatency);
    int workerCalls = 0, oddNames = 0;
    for (auto& worker : workers)
    {
        workerCalls += worker->calls;
        oddNames += worker->oddNames;
    }
    if (! workers.empty())
        std::printf ("  %d host worker threads: %d state calls, program changes and name queries\n", (int) workers.size(), workerCalls);

    bool clean = true;
    if (audio.nonFiniteSamples > 0)
    {
        std::printf ("  FAILED: %lld output samples were not finite\n", audio.nonFiniteSamples.load());
        clean = false;
    }
    if (const auto differing = parametersDifferingFromSlot (processor); differing.isNotEmpty())
    {
        std::printf ("  FAILED: parameters differ from program %d's slot:%s\n", processor.getCurrentProgram() + 1, differing.toRawUTF8());
        clean = false;
    }
    if (oddNames > 0)
    {
        std::printf ("  FAILED: %d program names read from a half-replaced preset path\n", oddNames);
        clean = false;
    }
    if (audio.blocks == 0)
    {
        std::printf ("  FAILED: no block was processed\n");
        clean = false;
    }

    std::printf ("  %s\n", clean ? "clean: output finite, parameters equal their program slot" : "NOT CLEAN");
    return clean ? 0 : 1;
}
