#pragma once

#include "ParameterTable.h"
#include "Polyvoxeter.h"
#include "PresetPath.h"
#include "Relaxed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** One host program: two switchable channels ("A" and "B") of normalised
    values, one per parameter, each remembering the preset file it came from. */
struct ProgramSlot
{
    static constexpr int numChannels = 2;

    Relaxed<int> activeChannel { 0 };
    std::array<PresetPath, numChannels> presetPath;
    // Written by the parameter listener on whatever thread moved the parameter.
    std::array<std::array<Relaxed<float>, Tavrik::Vexilor::numParameters>, numChannels> values {};
};

/** How a parameter's value is encoded in patch documents. */
struct ParameterInfo
{
    int index = 0;
    juce::String parameterName;
    int maxValue = 0;      // 0 for a switch, 48 for a semitone choice, 1 for a number
    bool isChoice = false;
    float initialValue = 0.0f;

    /** The normalised value a fresh program stores for this parameter. */
    float normalisedDefault() const;
};

/** The plug-in's processor.

    Threads. Hosts call in from three kinds of thread: the audio thread, the
    message thread, and threads of their own (state calls on VST3 workers,
    LV2 state saves, automation on the audio thread). The contract:

    - processBlock: the audio thread only. Never locks (apart from the
      framework's callback lock, which the wrapper takes), allocates, posts or
      calls into the host; a latency change found there is only flagged.
      Outputs silence while processing is suspended.
    - prepareToPlay, releaseResources: whatever thread the host uses, never
      while a block runs (the wrapper's callback lock). prepareToPlay
      rebuilds the effect under stateLock (below), so a state call on another
      thread never meets half-replaced buffers.
    - parameterValueChanged (a parameter moved: editor, host automation on
      any thread, including the audio thread): stores the value in the
      current program's slot and forwards it to the effect with relaxed
      atomics; never locks and never calls the host, because the framework
      holds the parameter's listener lock meanwhile. A switch that moves the
      latency is flagged and published by the next message (moved on the
      message thread) or by the latency timer (moved elsewhere): within
      50 ms while audio plays, within a second while none does.
    - setStateInformation, setCurrentProgramStateInformation,
      setCurrentProgram, selectChannel, loadPatchXml, loadProgramXml: any
      thread, one at a time (stateLock, which the audio thread never takes;
      one of them may call another on the same thread). Each keeps audio
      suspended while it pushes values (ScopedSuspension: suspensions nest
      and overlap, audio resumes when the last ends) and, on the message
      thread, publishes the new latency before audio resumes.
    - getStateInformation, getCurrentProgramStateInformation, getProgramName:
      any thread, at any time; they read relaxed values and copy preset paths
      under their own short lock (a save that overlaps a restore may hold
      values from before and after it, never a torn one).
    - The editor: the message thread only; it polls the three flags below.
      Its A/B switch and copy are state changes too (ScopedStateChange).
    Order of automation and state changes: a change wins. A parameter moved
    on another thread while a change runs (host automation mid-switch)
    reaches the effect but no program slot, and when the change ends that
    parameter is set back to the active slot's value. So the slot being
    left keeps the values it had when the change began, the slot entered
    holds exactly what was stored (or restored), and automation that lands
    after the change goes into the new slot. */
class VexilorPolyvoxeterAudioProcessor : public juce::AudioProcessor,
                                         public juce::AudioProcessorParameter::Listener,
                                         private juce::AsyncUpdater
{
public:
    static constexpr const char* defaultPresetPath = "Specials\\Better Organ.tvxp";

    VexilorPolyvoxeterAudioProcessor();
    ~VexilorPolyvoxeterAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** A host that stops processing (VST3) lets go of every key; any thread. */
    void reset() override { keyReleaseRequested = true; }

    double getTailLengthSeconds() const override { return 0.0; }
    /** Keys steer the voices in MIDI harmony mode. */
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return Tavrik::Vexilor::numPrograms; }
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** Stores one value in the current program and forwards it to the effect. */
    void handleParameterChange (int index, float value);
    /** Snaps the on/bypass crossfade to its end state and rebuilds the effect from all parameters. */
    void pushAllParametersToModule();
    /** pushAllParametersToModule() once the audio side has been prepared, with
        processing suspended meanwhile: safe while audio runs. */
    void refreshModule();

    /** Keeps the audio callback silent while it lives. Suspensions nest and
        may overlap from several threads (a host restoring state on a worker
        while the window switches A/B): audio resumes when the last ends. */
    class ScopedSuspension
    {
    public:
        explicit ScopedSuspension (VexilorPolyvoxeterAudioProcessor& p) : processor (p) { processor.beginSuspension(); }
        ~ScopedSuspension() { processor.endSuspension(); }
        ScopedSuspension (const ScopedSuspension&) = delete;
        ScopedSuspension& operator= (const ScopedSuspension&) = delete;

    private:
        VexilorPolyvoxeterAudioProcessor& processor;
    };
    /** One change that replaces values in the program slots: a restore, a
        program change, an A/B switch or copy, a preset load. Holds stateLock,
        so such changes never interleave; while the outermost one lives,
        parameters moved on other threads leave the slots alone, and when it
        ends they are set back to the active slot's values (see the class
        comment). Nests on one thread. */
    class ScopedStateChange
    {
    public:
        explicit ScopedStateChange (VexilorPolyvoxeterAudioProcessor& p);
        ~ScopedStateChange();
        ScopedStateChange (const ScopedStateChange&) = delete;
        ScopedStateChange& operator= (const ScopedStateChange&) = delete;

    private:
        VexilorPolyvoxeterAudioProcessor& processor;
        std::lock_guard<std::recursive_mutex> lock;
    };
    /** Message thread: tells the host the latency of the current settings when
        the audio thread has found it changed. One timer for all instances in
        the process calls it; a host without a message loop may call it itself. */
    void publishPendingLatency();
    /** Whether a block ran since the last call (for the latency timer's pace). */
    bool takeAudioRanFlag() { return audioRan.exchange (false); }
    void initialisePrograms();
    /** The A/B switch: makes a channel of the current program active and applies
        its values the way a program change does (host told of every value,
        processing suspended meanwhile). Message thread. */
    void selectChannel (int channel);
    /** The current program's active-channel value of a row, 0 outside the table. */
    float getProgramValue (int index) const;

    /** The display name of a preset path: the file name without its extension. */
    static juce::String presetDisplayName (const juce::String& presetPath);

    //==============================================================================
    // Patch documents: the bank (host state), the program (per-program host
    // state) and the preset (one channel; the content of a preset file).
    enum class PatchLoadResult
    {
        notAPatch = 0,
        presetApplied = 1,
        otherProduct = 2,
        newerPresetVersion = 4,
        stateRestored = 5
    };

    /** The bank document, or with presetOnly the current channel as a preset document. */
    juce::XmlElement createPatchXml (bool presetOnly) const;
    /** The current program with both channels. */
    juce::XmlElement createProgramXml() const;
    /** Restores the bank, or with presetOnly applies a preset document to the current channel. */
    PatchLoadResult loadPatchXml (const juce::XmlElement* xml, bool presetOnly);
    /** Restores the current program from a program document. */
    void loadProgramXml (const juce::XmlElement* xml);
    /** True when a preset document's values differ from the current channel's. */
    bool isDifferentFromPatch (const juce::XmlElement* xml) const;

    /** Parses patch-document text, refusing markup the XML reader cannot take safely
        (document type declarations, nesting far deeper than any patch). */
    static std::unique_ptr<juce::XmlElement> parsePatchText (const juce::String& text);
    /** The text of patch-document bytes (a file's or a host's): UTF-8, with each
        byte that starts no UTF-8 sequence read as U+FFFD. */
    static juce::String patchTextOfBytes (const void* data, size_t numBytes);

    juce::RangedAudioParameter* getParameterObject (int index) const;
    const Polyvoxeter& getModule() const { return module; }
    bool isModuleLinked() const { return moduleLinked; }
    bool isPrepared() const { return prepared; }

    //==============================================================================
    // Shared with the patch documents, the preset library and the editor.
    std::unique_ptr<juce::XmlElement> restoredPatch;
    // Written on the message thread, read by the parameter listener on any thread.
    Relaxed<int> currentProgram { 0 };
    std::array<ProgramSlot, Tavrik::Vexilor::numPrograms> programs;
    std::vector<ParameterInfo> parameterInfos;

    Relaxed<float> editorScale { 1.0f };
    Relaxed<bool> editorView { false };
    // Editor flags: set on any thread, read and cleared by the editor's timer.
    Relaxed<bool> parameterTouched { false };
    Relaxed<bool> valuesChanged { false };
    Relaxed<bool> programChanged { false };
    juce::String presetExtension { "tvxp" };

private:
    /** Hands a block's keys to the effect before the block; audio thread. With
        the effect not ready (unprepared, or suspended while another thread
        rebuilds it) only the held keys are noted, and the effect is told them
        with the next block it plays. */
    void passKeysToModule (const juce::MidiBuffer& midi, bool effectReady);
    /** Runs the effect and the on/bypass crossfade over a block no longer than the prepared size. */
    void processChunk (float* left, float* right, bool monoToStereo, int numSamples);
    /** Sets every parameter, host notified, from the current program's active channel and rebuilds the effect. */
    void applyActiveChannel();
    bool isEffectOn() const;
    /** Every parameter's listeners (the format wrapper among them) told its
        current value, as if it had just been set. */
    void announceAllValuesToTheWrapper();
    int latencyForCurrentSettings() const;
    void publishLatency();
    void handleAsyncUpdate() override;
    void allocateDryBuffers (int numSamples);
    void beginSuspension();
    void endSuspension();

    void addValueElements (juce::XmlElement& parent, int program, int channel) const;
    /** Stores a run of "Value" elements into one channel of a slot that is being restored. */
    void storeValueElements (const juce::XmlElement* first, ProgramSlot& slot, int channel) const;
    /** Sets the parameters (and so the current channel) from a run of "Value" elements. */
    void applyValueElements (const juce::XmlElement* first);
    PatchLoadResult restoreBank (const juce::XmlElement& xml);
    PatchLoadResult applyPreset (const juce::XmlElement& xml);

    int preparedBlockSize = 512;
    int dryCapacity = 0;
    std::array<juce::RangedAudioParameter*, Tavrik::Vexilor::numParameters> parameters {};
    Relaxed<bool> prepared { false };
    Relaxed<bool> moduleLinked { false };
    Polyvoxeter module;

    // On/bypass crossfade (audio thread, or while processing is suspended).
    int bypassRampLength = 2048;
    float bypassRampStep = 1.0f / 2048.0f;
    std::unique_ptr<float[]> dryBufferLeft, dryBufferRight;
    bool bypassOn = true;
    int bypassRampCounter = 2048;
    float bypassIncrement = 0.0f;
    float bypassMix = 1.0f;
    float bypassTarget = 1.0f;

    // MIDI keys (audio thread): the keys held, whether the effect has yet to
    // be told of them, and the transport's last state (its stop lets go of them).
    std::array<bool, 128> heldKeys {};
    bool keysOutOfStep = false;
    bool transportWasPlaying = false;
    Relaxed<bool> keyReleaseRequested { false };
    /** Whether a block (and so its keys) reached us during the current suspension. */
    Relaxed<bool> keysSeenWhileSuspended { false };

    // The audio thread only flags a latency change: telling the host takes a
    // lock and posts messages, which the message thread does.
    Relaxed<int> publishedLatency { 0 };
    Relaxed<bool> latencyChangePending { false };
    Relaxed<bool> audioRan { false };

    // Registers this instance with the process's one latency timer.
    struct LatencyCourierLink;
    std::unique_ptr<LatencyCourierLink> latencyCourier;

    // Neither is ever taken on the audio thread.
    std::mutex suspensionLock;
    int suspensions = 0;
    // One host call that replaces the current values at a time (state
    // restores, program changes, A/B switches, preset loads), from whatever
    // threads they come: their pushes never interleave.
    std::recursive_mutex stateLock;
    // The thread running a state change (none: a default id), and its nesting
    // depth, which only that thread touches.
    std::atomic<std::thread::id> stateChangeOwner {};
    static_assert (std::atomic<std::thread::id>::is_always_lock_free, "read on the audio thread");
    int stateChangeDepth = 0;
    // Rows moved on another thread during a state change, set back when it ends.
    std::array<Relaxed<bool>, Tavrik::Vexilor::numParameters> heldBack {};
    void setHeldBackRowsToSlot();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexilorPolyvoxeterAudioProcessor)
};
