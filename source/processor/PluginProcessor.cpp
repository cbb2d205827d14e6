#include "PluginProcessor.h"

#include "PluginEditor.h"
#include <algorithm>
#include <vector>

using namespace Tavrik::Vexilor;

// Row i of the table drives the effect's slot i.
static_assert (numParameters == Polyvoxeter::numSlots);

float ParameterInfo::normalisedDefault() const
{
    if (maxValue == 0)
        return initialValue;
    if (isChoice)
        return initialValue / ((float) maxValue + 0.000001f);
    return initialValue / (float) maxValue;
}

namespace
{
/** Carries latency changes the audio thread found (it may not post messages)
    to the host: one timer for every instance in the process, 20 ticks a
    second while any of them plays audio, one a second while none does (then
    only a state call on a host's worker can have left news). A project full
    of idle instances costs next to nothing. */
class LatencyCourier : private juce::Timer
{
public:
    ~LatencyCourier() override { stopTimer(); }

    void add (VexilorPolyvoxeterAudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> lock (listLock);
        processors.push_back (&processor);
        if (processors.size() == 1)
            startTimer (idleInterval);
    }

    void remove (VexilorPolyvoxeterAudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> lock (listLock);
        processors.erase (std::remove (processors.begin(), processors.end(), &processor), processors.end());
        if (processors.empty())
            stopTimer();
    }

private:
    static constexpr int playingInterval = 50, idleInterval = 1000;

    // An instance leaving on another thread waits here until its last
    // publication has finished.
    void timerCallback() override
    {
        const std::lock_guard<std::mutex> lock (listLock);
        bool playing = false;
        for (auto* processor : processors)
        {
            processor->publishPendingLatency();
            playing = processor->takeAudioRanFlag() || playing;
        }
        const int interval = playing ? playingInterval : idleInterval;
        if (interval != getTimerInterval())
            startTimer (interval);
    }

    std::mutex listLock;
    std::vector<VexilorPolyvoxeterAudioProcessor*> processors;
};
} // namespace

struct VexilorPolyvoxeterAudioProcessor::LatencyCourierLink
{
    explicit LatencyCourierLink (VexilorPolyvoxeterAudioProcessor& p) : processor (p) { courier->add (processor); }
    ~LatencyCourierLink() { courier->remove (processor); }

    VexilorPolyvoxeterAudioProcessor& processor;
    juce::SharedResourcePointer<LatencyCourier> courier;
};

VexilorPolyvoxeterAudioProcessor::VexilorPolyvoxeterAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (int row = 0; row < numParameters; ++row)
    {
        auto parameter = createParameter (parameterTable[(size_t) row]);
        auto* raw = parameter.get();
        parameters[(size_t) row] = raw;
        addParameter (parameter.release());

        ParameterInfo info;
        info.index = row;
        info.parameterName = raw->getName (1024);
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (raw))
        {
            info.maxValue = choice->choices.size() - 1;
            info.isChoice = true;
            info.initialValue = (float) choice->getIndex();
        }
        else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (raw))
        {
            info.maxValue = 0;
            info.initialValue = toggle->get() ? 1.0f : 0.0f;
        }
        else
        {
            const auto& range = raw->getNormalisableRange();
            info.maxValue = (int) range.end;
            info.initialValue = range.convertFrom0to1 (raw->getValue());
        }
        parameterInfos.push_back (info);

        raw->addListener (this);
    }

    initialisePrograms();
    publishLatency();

    // Without a message manager nobody could be told anyway (a console tool).
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        latencyCourier = std::make_unique<LatencyCourierLink> (*this);
}

VexilorPolyvoxeterAudioProcessor::~VexilorPolyvoxeterAudioProcessor()
{
    latencyCourier.reset();
    cancelPendingUpdate();
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

const juce::String VexilorPolyvoxeterAudioProcessor::getName() const
{
    return "Vexilor Polyvoxeter";
}

juce::AudioProcessorEditor* VexilorPolyvoxeterAudioProcessor::createEditor()
{
    return new VexilorPolyvoxeterAudioProcessorEditor (*this);
}

juce::RangedAudioParameter* VexilorPolyvoxeterAudioProcessor::getParameterObject (int index) const
{
    return juce::isPositiveAndBelow (index, numParameters) ? parameters[(size_t) index] : nullptr;
}

//==============================================================================
void VexilorPolyvoxeterAudioProcessor::initialisePrograms()
{
    currentProgram = 0;

    for (auto& program : programs)
    {
        program.activeChannel = 0;
        for (int channel = 0; channel < ProgramSlot::numChannels; ++channel)
        {
            program.presetPath[(size_t) channel] = defaultPresetPath;
            for (int row = 0; row < numParameters; ++row)
                program.values[(size_t) channel][(size_t) row] = parameterInfos[(size_t) row].normalisedDefault();
        }
    }

    // The host is not told: this is the state it finds on creation.
    for (int row = 0; row < numParameters; ++row)
        parameters[(size_t) row]->setValue (programs[0].values[0][(size_t) row]);
}

void VexilorPolyvoxeterAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, numPrograms))
        return;

    const ScopedStateChange change (*this);
    currentProgram = index;
    applyActiveChannel();
    programChanged = true;
}

void VexilorPolyvoxeterAudioProcessor::selectChannel (int channel)
{
    if (! juce::isPositiveAndBelow (channel, ProgramSlot::numChannels))
        return;

    const ScopedStateChange change (*this);
    programs[(size_t) currentProgram].activeChannel = channel;
    applyActiveChannel();
}

VexilorPolyvoxeterAudioProcessor::ScopedStateChange::ScopedStateChange (VexilorPolyvoxeterAudioProcessor& p)
    : processor (p), lock (p.stateLock)
{
    if (processor.stateChangeDepth++ == 0)
        processor.stateChangeOwner = std::this_thread::get_id();
}

VexilorPolyvoxeterAudioProcessor::ScopedStateChange::~ScopedStateChange()
{
    if (--processor.stateChangeDepth == 0)
    {
        processor.stateChangeOwner = std::thread::id();
        processor.setHeldBackRowsToSlot();
    }
}

void VexilorPolyvoxeterAudioProcessor::setHeldBackRowsToSlot()
{
    const auto& program = programs[(size_t) currentProgram];
    const auto& values = program.values[(size_t) program.activeChannel];
    for (int row = 0; row < numParameters; ++row)
        if (heldBack[(size_t) row].exchange (false))
            parameters[(size_t) row]->setValueNotifyingHost (values[(size_t) row]);
}

void VexilorPolyvoxeterAudioProcessor::beginSuspension()
{
    const std::lock_guard<std::mutex> lock (suspensionLock);
    if (suspensions++ == 0)
    {
        keysSeenWhileSuspended = false;
        suspendProcessing (true);
    }
}

void VexilorPolyvoxeterAudioProcessor::endSuspension()
{
    const std::lock_guard<std::mutex> lock (suspensionLock);
    if (--suspensions == 0)
    {
        // Most hosts do not call us while we are suspended, and a key
        // released meanwhile never arrives: unless a block came through to
        // tell us, let every key go rather than leave a voice singing a key
        // nobody holds.
        if (! keysSeenWhileSuspended.load())
            keyReleaseRequested = true;
        suspendProcessing (false);
    }
}

void VexilorPolyvoxeterAudioProcessor::applyActiveChannel()
{
    ScopedSuspension suspension (*this);
    moduleLinked = false;

    // Every value goes through the parameter with the host notified: that is
    // how a host learns values changed inside the plug-in (an LV2 host only
    // from the messages the wrapper sends for these notifications).
    const auto& program = programs[(size_t) currentProgram];
    const auto& values = program.values[(size_t) program.activeChannel];
    for (int row = 0; row < numParameters; ++row)
        parameters[(size_t) row]->setValueNotifyingHost (values[(size_t) row]);

    if (prepared)
        pushAllParametersToModule();

    // The host learns the new latency before it hears audio made with it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        publishLatency();
    else
        latencyChangePending = true;
    valuesChanged = true;
    parameterTouched = true;

    // A host may drop the notifications above while it is itself setting a
    // value (a VST3 host changing the program): told that the program changed,
    // it reads every value back.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

juce::String VexilorPolyvoxeterAudioProcessor::presetDisplayName (const juce::String& presetPath)
{
    // Stored paths may come from Windows sessions: accept either separator.
    const auto fileName = presetPath.fromLastOccurrenceOf ("\\", false, false)
                              .fromLastOccurrenceOf ("/", false, false);
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}

const juce::String VexilorPolyvoxeterAudioProcessor::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, numPrograms))
        return {};

    const auto& program = programs[(size_t) index];
    return presetDisplayName (program.presetPath[(size_t) program.activeChannel]);
}

float VexilorPolyvoxeterAudioProcessor::getProgramValue (int index) const
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return 0.0f;

    const auto& program = programs[(size_t) currentProgram];
    return program.values[(size_t) program.activeChannel][(size_t) index];
}

//==============================================================================
void VexilorPolyvoxeterAudioProcessor::parameterValueChanged (int index, float newValue)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    handleParameterChange (index, newValue);
    parameterTouched = true;
}

void VexilorPolyvoxeterAudioProcessor::handleParameterChange (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    // While another thread replaces the slots, a change from here (host
    // automation, mostly) is held back from them; see ScopedStateChange.
    const auto owner = stateChangeOwner.load();
    if (owner == std::thread::id() || owner == std::this_thread::get_id())
    {
        auto& program = programs[(size_t) currentProgram];
        program.values[(size_t) program.activeChannel][(size_t) index] = value;
    }
    else
    {
        heldBack[(size_t) index] = true;
    }
    valuesChanged = true;

    // "onBypass" never reaches the effect: the audio callback crossfades itself.
    if (index != Polyvoxeter::onBypassSlot)
    {
        module.setParameter (index, parameters[(size_t) index]->getValue());

        if (moduleLinked)
            module.parameterChanged (index);
    }

    // A switch that moves the latency. The framework calls this listener with
    // the parameter's listener lock held, which automation on the audio thread
    // takes too: telling the host from here could hold up the audio thread for
    // as long as the host takes, or deadlock a host that stops processing to
    // take the news. Changed on the message thread (the editor, a host's own
    // controls), it is published by the next message; from any other thread
    // the next block flags it for the timer.
    const bool movesLatency = index == Polyvoxeter::onBypassSlot || index == Polyvoxeter::dryAlignOnSlot
                              || index == Polyvoxeter::envelopeDryInSlot;
    if (movesLatency && juce::MessageManager::existsAndIsCurrentThread())
    {
        latencyChangePending = true;
        triggerAsyncUpdate();
    }
}

void VexilorPolyvoxeterAudioProcessor::handleAsyncUpdate()
{
    publishPendingLatency();
}

void VexilorPolyvoxeterAudioProcessor::pushAllParametersToModule()
{
    const bool on = isEffectOn();
    bypassRampCounter = bypassRampLength;
    bypassOn = on;
    bypassIncrement = 0.0f;
    bypassTarget = bypassMix = on ? 1.0f : 0.0f;

    module.resetAndInitialise();
    module.setParameter (Polyvoxeter::onBypassSlot, 1.0f);
    for (int row = 1; row < numParameters; ++row)
        module.setParameter (row, parameters[(size_t) row]->getValue());

    // Linked before the module reads its settings: a change landing while it
    // does so raises its request again instead of being read too early and lost.
    moduleLinked = true;
    module.prepare();
}

void VexilorPolyvoxeterAudioProcessor::refreshModule()
{
    if (! prepared)
        return;

    // The module's reset and the crossfade state belong to the audio thread:
    // keep it out (it outputs silence) while they are rebuilt.
    ScopedSuspension suspension (*this);
    moduleLinked = false;
    pushAllParametersToModule();

    if (juce::MessageManager::existsAndIsCurrentThread())
        publishLatency();
    else
        latencyChangePending = true;
}

bool VexilorPolyvoxeterAudioProcessor::isEffectOn() const
{
    return Polyvoxeter::switchFromNormalised (parameters[Polyvoxeter::onBypassSlot]->getValue());
}

int VexilorPolyvoxeterAudioProcessor::latencyForCurrentSettings() const
{
    if (! isEffectOn())
        return 0;

    // From the parameters, so it is right before the effect has been prepared
    // (a host may ask between learning the rate and activating the plug-in).
    const int factor = prepared ? module.getRateFactor() : Polyvoxeter::rateFactorForSampleRate (getSampleRate());
    const auto isOn = [this] (int row) { return Polyvoxeter::switchFromNormalised (parameters[(size_t) row]->getValue()); };
    return Polyvoxeter::dryDelaySamplesFor (isOn (Polyvoxeter::dryAlignOnSlot), isOn (Polyvoxeter::envelopeDryInSlot), factor);
}

void VexilorPolyvoxeterAudioProcessor::publishLatency()
{
    const int latency = latencyForCurrentSettings();
    publishedLatency = latency;
    setLatencySamples (latency);
}

void VexilorPolyvoxeterAudioProcessor::publishPendingLatency()
{
    // Cleared before the settings are read: a change found meanwhile flags again.
    if (latencyChangePending.exchange (false))
        publishLatency();
}


//==============================================================================
bool VexilorPolyvoxeterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VexilorPolyvoxeterAudioProcessor();
}
