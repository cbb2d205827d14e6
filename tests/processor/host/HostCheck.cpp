// Loads the built plug-in through JUCE's own VST3 and LV2 hosting code and
// checks what a DAW sees: parameters, programs, MIDI, layouts, and that audio
// runs. Exit code 0 when every check passes.

#include "ReferenceSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <iterator>
#include <vector>

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* defaultText;
};

// What a host must show for a fresh instance.
const ExpectedParameter expectedParameters[] = {
    { "VPxP_000000", "onBypass", "On" },
    { "VPxP_000100", "dryAlignOn", "Off" },
    { "VPxP_000200", "dryLevel", "0.76923" },
    { "VPxP_000300", "dryPanning", "0.5" },
    { "VPxP_000400", "pitch1Level", "0.27692" },
    { "VPxP_000500", "pitch1Panning", "0.5" },
    { "VPxP_000600", "pitch1SemiTone", "-24" },
    { "VPxP_000700", "pitch2Level", "0.81629" },
    { "VPxP_000800", "pitch2Panning", "0.5" },
    { "VPxP_000900", "pitch2SemiTone", "-12" },
    { "VPxP_001000", "pitch3Level", "0.75113" },
    { "VPxP_001100", "pitch3Panning", "0.5" },
    { "VPxP_001200", "pitch3SemiTone", "+12" },
    { "VPxP_001300", "pitch4Level", "0.63167" },
    { "VPxP_001400", "pitch4Panning", "0.5" },
    { "VPxP_001500", "pitch4SemiTone", "+24" },
    { "VPxP_001600", "detuneDryIn", "On" },
    { "VPxP_001700", "detuneP1P2In", "On" },
    { "VPxP_001800", "detuneP3P4In", "On" },
    { "VPxP_001900", "detuneCent", "0.583" },
    { "VPxP_002000", "detuneLevel", "0.596" },
    { "VPxP_002100", "envelopeLinkOn", "Off" },
    { "VPxP_002200", "envelopeDryIn", "On" },
    { "VPxP_002300", "envelopeSensitivity", "0.384" },
    { "VPxP_002400", "envelopeAttack", "0.4168" },
    { "VPxP_002500", "lowpassDryIn", "On" },
    { "VPxP_002600", "lowpassFreq", "0.596" },
    { "VPxP_002700", "lowpassQ", "0" },
    { "VPxP_002800", "level", "0.80888" },
    // Appended after the original 29: hosts keep those where they were.
    { "VPxP_002900", "formantOn", "Off" },
    { "VPxP_003000", "formantShift", "0.5" },
    { "VPxP_003100", "harmonyMode", "Fixed" },
    { "VPxP_003200", "harmonyKey", "C" },
    { "VPxP_003300", "harmonyScale", "Major" },
};
constexpr int numExpected = (int) std::size (expectedParameters);

int failures = 0;

void check (bool condition, const juce::String& what)
{
    std::cout << (condition ? "  ok   " : "  FAIL ") << what << "\n";
    if (! condition)
        ++failures;
}

// The VST3 wrapper turns each string ID into a 31-bit hash; LV2 keeps the string
// inside the parameter's URI.
bool idMatches (const juce::String& hostedId, const juce::String& expectedId, bool isVst3)
{
    if (isVst3)
        return hostedId == juce::String ((juce::uint32) expectedId.hashCode() & 0x7fffffffu);
    return hostedId == expectedId || hostedId.endsWith (":" + expectedId) || hostedId.endsWith ("#" + expectedId)
           || hostedId.endsWith ("/" + expectedId);
}

bool numericTextMatches (const juce::String& shown, const juce::String& expected)
{
    if (shown == expected)
        return true;
    const bool bothNumbers = shown.containsOnly ("0123456789.-+") && expected.containsOnly ("0123456789.-+");
    return bothNumbers && ! expected.startsWithChar ('+') && ! expected.startsWithChar ('-')
           && std::abs (shown.getDoubleValue() - expected.getDoubleValue()) < 1.0e-5;
}

void checkParameters (juce::AudioPluginInstance& plugin, bool isVst3)
{
    // The format wrappers add their own parameters (the host's bypass, a
    // program selector); set those aside and check ours in host order.
    const auto hostedIdOf = [] (juce::AudioProcessorParameter* parameter)
    {
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        return withId != nullptr ? withId->getParameterID() : juce::String();
    };
    const auto isOurs = [&] (juce::AudioProcessorParameter* parameter)
    {
        for (const auto& expected : expectedParameters)
            if (idMatches (hostedIdOf (parameter), expected.id, isVst3))
                return true;
        return false;
    };

    // The VST3 wrapper stands in 16 x 130 parameters for MIDI controllers,
    // which VST3 hosts pass to a plug-in only as parameter changes: counted,
    // not listed.
    juce::Array<juce::AudioProcessorParameter*> ours;
    int midiControllerStandIns = 0;
    for (auto* parameter : plugin.getParameters())
    {
        if (isOurs (parameter))
            ours.add (parameter);
        else if (parameter->getName (64).startsWith ("MIDI CC "))
            ++midiControllerStandIns;
        else
            std::cout << "   parameter added by the wrapper: " << parameter->getName (64) << "\n";
    }
    if (midiControllerStandIns > 0)
        std::cout << "   parameters added by the wrapper for MIDI controllers: " << midiControllerStandIns << "\n";

    check (ours.size() == numExpected, juce::String (numExpected) + " parameters of ours (found " + juce::String (ours.size()) + ")");

    for (int row = 0; row < juce::jmin (numExpected, ours.size()); ++row)
    {
        auto* parameter = ours[row];
        const auto& expected = expectedParameters[row];
        const auto hostedId = hostedIdOf (parameter);
        const auto name = parameter->getName (64);
        const auto text = parameter->getText (parameter->getDefaultValue(), 64);
        std::cout << "   " << row << " " << hostedId << " " << name << " = " << text << "\n";

        if (! idMatches (hostedId, expected.id, isVst3) || name != expected.name || ! numericTextMatches (text, expected.defaultText))
            check (false, juce::String ("parameter ") + expected.name + " (expected " + expected.id + ", " + expected.defaultText + ")");
    }
}

void checkPrograms (juce::AudioPluginInstance& plugin)
{
    check (plugin.getNumPrograms() == 12, "12 programs (found " + juce::String (plugin.getNumPrograms()) + ")");
    bool allNamed = true;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        allNamed = allNamed && plugin.getProgramName (i) == "Better Organ";
    check (allNamed, "every program is named \"Better Organ\" (first: \"" + plugin.getProgramName (0) + "\")");
}

void checkLayouts (juce::AudioPluginInstance& plugin, bool strict)
{
    using Set = juce::AudioChannelSet;
    struct LayoutCase
    {
        Set in, out;
        bool accepted;
        const char* label;
    };
    const LayoutCase cases[] = {
        { Set::mono(), Set::mono(), true, "mono in / mono out" },
        { Set::mono(), Set::stereo(), true, "mono in / stereo out" },
        { Set::stereo(), Set::stereo(), true, "stereo in / stereo out" },
        { Set::stereo(), Set::mono(), false, "stereo in / mono out" },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        const bool accepted = plugin.checkBusesLayoutSupported (layout);
        if (strict)
            check (accepted == c.accepted, juce::String (c.label) + (c.accepted ? " accepted" : " refused"));
        else
            std::cout << "  info " << c.label << (accepted ? " accepted" : " refused") << " (the LV2 client offers its default layout)\n";
    }
}

void checkAudio (juce::AudioPluginInstance& plugin)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    bool finite = true;
    float peak = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = (float) (0.25 * std::sin (phase));
            phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate;
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float s = buffer.getSample (ch, i);
                finite = finite && std::isfinite (s);
                peak = juce::jmax (peak, std::abs (s));
            }
    }
    plugin.releaseResources();

    check (finite, "40 blocks processed, output finite (peak " + juce::String (peak, 4) + ", latency "
                       + juce::String (plugin.getLatencySamples()) + ")");
    check (peak > 0.01f, "the plug-in produces sound");
}

//==============================================================================
// State: what a DAW saves with a project (a program change and a few parameter
// moves in two programs, then getStateInformation) restores into a new
// instance with the same parameters in every program.

std::unique_ptr<juce::AudioPluginInstance> createPreparedInstance (juce::AudioPluginFormat& format, const juce::PluginDescription& description)
{
    juce::String error;
    auto plugin = format.createInstanceFromDescription (description, 48000.0, 512, error);
    if (plugin != nullptr)
    {
        plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
        plugin->prepareToPlay (48000.0, 512);
    }
    return plugin;
}

// Both wrappers queue parameter changes and hand them to the plug-in with the
// next audio block, as a host's engine would; the VST3 host hands them to the
// plug-in's controller (where program changes are made) from a timer, and the
// plug-in publishes latency changes from one: let the message loop run too.
void deliverChanges (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int round = 0; round < 2; ++round)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}

juce::AudioProcessorParameter* findOurParameter (juce::AudioPluginInstance& plugin, const juce::String& id, bool isVst3)
{
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (idMatches (hosted->getParameterID(), id, isVst3))
                return parameter;
    return nullptr;
}

struct ParameterMove
{
    int program;
    const char* id;
    float value;
};

// What the check changes before saving: parameters in two programs, ending on program 7.
const ParameterMove parameterMoves[] = {
    { 3, "VPxP_000200", 0.25f },         // dryLevel
    { 3, "VPxP_000900", 31.0f / 48.0f }, // pitch2SemiTone +7
    { 3, "VPxP_000100", 1.0f },          // dryAlignOn
    { 7, "VPxP_002800", 0.5f },          // level
    { 7, "VPxP_002700", 0.75f },         // lowpassQ
    { 7, "VPxP_001600", 0.0f },          // detuneDryIn
};

/** Empty when the instance shows program's moved values and the defaults elsewhere, else the differences. */
juce::String findUnexpectedValue (juce::AudioPluginInstance& plugin, int program, bool isVst3)
{
    juce::StringArray differences;
    for (const auto& expected : expectedParameters)
    {
        auto* parameter = findOurParameter (plugin, expected.id, isVst3);
        if (parameter == nullptr)
            return juce::String (expected.name) + " missing";

        float value = parameter->getDefaultValue();
        for (const auto& move : parameterMoves)
            if (move.program == program && juce::String (move.id) == expected.id)
                value = move.value;

        if (std::abs (parameter->getValue() - value) > 1.0e-4f)
            differences.add (juce::String (expected.name) + " is " + juce::String (parameter->getValue()) + ", expected " + juce::String (value));
    }
    return differences.joinIntoString ("; ");
}

juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

/** Restores state into the instance as a host does when it opens a project. */
void restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    deliverChanges (plugin);
}

void checkStateRoundTrip (juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool isVst3)
{
    std::cout << "  state saved by the " << format.getName() << " wrapper:\n";
    auto original = createPreparedInstance (format, description);
    auto restored = createPreparedInstance (format, description);
    check (original != nullptr && restored != nullptr, "two instances for the state check");
    if (original == nullptr || restored == nullptr)
        return;

    for (const auto& move : parameterMoves)
    {
        if (original->getCurrentProgram() != move.program)
        {
            original->setCurrentProgram (move.program);
            deliverChanges (*original);
        }
        if (auto* parameter = findOurParameter (*original, move.id, isVst3))
            parameter->setValueNotifyingHost (move.value);
        deliverChanges (*original);
    }

    // Saved on program 7: the fresh instance comes up on program 7 with its moved values.
    const auto saved = savedState (*original);
    restoreState (*restored, saved);
    const auto onSeven = findUnexpectedValue (*restored, 7, isVst3);
    check (onSeven.isEmpty(), "a fresh instance restores program 7 with the values moved in it" + (onSeven.isEmpty() ? juce::String() : ": " + onSeven));

    // The whole bank (12 programs, both channels, editor settings) comes back: the
    // restored instance saves exactly what it was given.
    check (savedState (*restored) == saved, "the restored instance saves the same " + juce::String ((int) saved.getSize()) + " bytes");

    juce::String otherName;
    for (int program = 0; program < 12; ++program)
        if (restored->getProgramName (program) != original->getProgramName (program))
            otherName = "program " + juce::String (program) + " is \"" + restored->getProgramName (program) + "\"";
    check (otherName.isEmpty(), "the 12 program names match" + (otherName.isEmpty() ? juce::String() : ": " + otherName));

    // A project opens: the host creates the instance, restores the state before
    // it activates it, then runs audio. Its own view of our parameters must
    // show the restored values, not the defaults.
    {
        juce::String error;
        auto unprepared = format.createInstanceFromDescription (description, 48000.0, 512, error);
        check (unprepared != nullptr, "an instance restored before activation" + (error.isEmpty() ? juce::String() : ": " + error));
        if (unprepared != nullptr)
        {
            unprepared->setStateInformation (saved.getData(), (int) saved.getSize());
            unprepared->setPlayConfigDetails (2, 2, 48000.0, 512);
            unprepared->prepareToPlay (48000.0, 512);
            deliverChanges (*unprepared);
            const auto beforeActivation = findUnexpectedValue (*unprepared, 7, isVst3);
            check (beforeActivation.isEmpty(), "restored before activation, the host shows program 7's values"
                                                   + (beforeActivation.isEmpty() ? juce::String() : ": " + beforeActivation));
        }
    }

    // The host's own program control on the restored instance: the values of
    // the chosen program reach the host's view too. JUCE's LV2 host numbers the
    // plug-in's presets in the text order of their URIs ("preset1", "preset10",
    // ...), so its program 3 is not the plug-in's: VST3 only.
    if (isVst3)
    {
        restored->setCurrentProgram (3);
        deliverChanges (*restored);
        const auto chosenThree = findUnexpectedValue (*restored, 3, isVst3);
        check (chosenThree.isEmpty(), "the host's program change to 3 shows program 3's values"
                                          + (chosenThree.isEmpty() ? juce::String() : ": " + chosenThree));
    }

    // Switched to program 3 through the host's program control, then saved again.
    original->setCurrentProgram (3);
    deliverChanges (*original);
    restoreState (*restored, savedState (*original));
    const auto onThree = findUnexpectedValue (*restored, 3, isVst3);
    check (onThree.isEmpty(), "after a program change the state restores program 3 with its moved values" + (onThree.isEmpty() ? juce::String() : ": " + onThree));
}

//==============================================================================
// Sound: the plug-in loaded through the format renders what the processor
// renders in-process (the reference file written by polyvoxeter_reference_render).

juce::File referenceRender;

void checkRenderMatchesReference (juce::AudioPluginFormat& format, const juce::PluginDescription& description)
{
    if (referenceRender == juce::File())
        return;

    using namespace referencesignal;
    const auto expected = load (referenceRender.getFullPathName().toRawUTF8());
    const auto expectedLength = (size_t) (numBlocks * blockSize * numChannels);
    check (expected.size() == expectedLength, "reference render " + referenceRender.getFullPathName() + " read");
    if (expected.size() != expectedLength)
        return;

    auto plugin = createPreparedInstance (format, description);
    if (plugin == nullptr)
        return;

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    double largestDifference = 0.0, peak = 0.0;
    for (int b = 0; b < numBlocks; ++b)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, inputSample (ch, b * blockSize + i));
        plugin->processBlock (block, midi);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const double want = expected[(size_t) ((b * blockSize + i) * numChannels + ch)];
                                largestDifference = std::max (largestDifference, std::abs ((double) block.getSample (ch, i) - want));
                peak = std::max (peak, std::abs (want));
            }
    }
    plugin->releaseResources();

    check (peak > 0.01 && largestDifference <= 1.0e-5 * peak,
           "renders the in-process reference (" + juce::String (numBlocks * blockSize) + " samples, peak "
               + juce::String (peak, 4) + ", largest difference " + juce::String (largestDifference, 8) + ")");
}

//==============================================================================
// Keys: MIDI reaches the plug-in through the format's event input (the VST3
// event bus, the LV2 MIDI port) and, in MIDI harmony mode, gives a voice its note.

/** Magnitude of one frequency in a stretch of samples (Hann-windowed DFT). */
double magnitudeAt (const std::vector<float>& samples, double frequency, double sampleRate)
{
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double w = (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) samples.size())) * samples[i];
        re += w * std::cos (twoPi * frequency * (double) i / sampleRate);
        im -= w * std::sin (twoPi * frequency * (double) i / sampleRate);
    }
    return std::sqrt (re * re + im * im) / (double) samples.size();
}

void checkKeys (juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool isVst3)
{
    auto plugin = createPreparedInstance (format, description);
    auto* mode = plugin != nullptr ? findOurParameter (*plugin, "VPxP_003100", isVst3) : nullptr;
    check (mode != nullptr, "an instance with the harmony mode for the key check");
    if (mode == nullptr)
        return;
    mode->setValueNotifyingHost (1.0f); // MIDI
    deliverChanges (*plugin);

    // A sawtooth at A3 (220 Hz) in; C5 (523.25 Hz) lies between its harmonics.
    constexpr double sampleRate = 48000.0, input = 220.0, key = 523.25;
    juce::AudioBuffer<float> buffer (2, 512);
    double phase = 0.0;
    const auto play = [&] (const juce::MidiBuffer& events, int blocks)
    {
        std::vector<float> output;
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                double sample = 0.0;
                for (int k = 1; k * input < 8000.0; ++k)
                    sample += 0.2 * std::sin (k * phase) / k;
                phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * input / sampleRate, 1000.0 * juce::MathConstants<double>::pi);
                buffer.setSample (0, i, (float) sample);
                buffer.setSample (1, i, (float) sample);
            }
            juce::MidiBuffer midi (block == 0 ? events : juce::MidiBuffer());
            plugin->processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples());
        }
        // The last 8192 samples, once the voices have settled.
        return std::vector<float> (output.end() - 8192, output.end());
    };

    juce::MidiBuffer press, release;
    press.addEvent (juce::MidiMessage::noteOn (1, 72, 0.8f), 0);
    release.addEvent (juce::MidiMessage::noteOff (1, 72), 0);

    const auto before = magnitudeAt (play ({}, 40), key, sampleRate);
    const auto held = magnitudeAt (play (press, 40), key, sampleRate);
    const auto after = magnitudeAt (play (release, 40), key, sampleRate);
    plugin->releaseResources();

    const auto dB = [] (double ratio) { return juce::String (20.0 * std::log10 (juce::jmax (ratio, 1.0e-12)), 1); };
    check (held > 30.0 * before && held > 30.0 * after,
           "a held key sounds through the MIDI input (C5 at " + dB (held / before) + " dB over no key, "
               + dB (held / after) + " dB over after its release)");
}

void checkInstance (juce::AudioPluginFormat& format, const juce::PluginDescription& description, bool isVst3)
{
    std::cout << format.getName() << ": " << description.name << " by " << description.manufacturerName
              << ", version " << description.version << ", category " << description.category << "\n";

    juce::String error;
    auto plugin = format.createInstanceFromDescription (description, 48000.0, 512, error);
    check (plugin != nullptr, "instance created" + (error.isEmpty() ? juce::String() : ": " + error));
    if (plugin == nullptr)
        return;

    check (plugin->getName() == "Vexilor Polyvoxeter", "name \"" + plugin->getName() + "\"");
    check (! description.isInstrument, "an effect, not an instrument");
    check (plugin->acceptsMidi() && ! plugin->producesMidi(), "MIDI in, no MIDI out");
    checkParameters (*plugin, isVst3);
    checkPrograms (*plugin);
    checkLayouts (*plugin, isVst3);
    checkAudio (*plugin);
    checkKeys (format, description, isVst3);
    checkRenderMatchesReference (format, description);
    checkStateRoundTrip (format, description, isVst3);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringPairArray options;
    for (int i = 1; i + 1 < argc; i += 2)
        options.set (argv[i], argv[i + 1]);

    const auto vst3Bundle = juce::File::getCurrentWorkingDirectory().getChildFile (options["--vst3"]);
    const auto lv2Folder = juce::File::getCurrentWorkingDirectory().getChildFile (options["--lv2-path"]);
    const auto lv2Uri = options["--lv2-uri"];
    if (options["--reference"].isNotEmpty())
        referenceRender = juce::File::getCurrentWorkingDirectory().getChildFile (options["--reference"]);

    if (options["--vst3"].isNotEmpty())
    {
        juce::VST3PluginFormat vst3;
        juce::OwnedArray<juce::PluginDescription> found;
        vst3.findAllTypesForFile (found, vst3Bundle.getFullPathName());
        check (found.size() == 1, "VST3 bundle " + vst3Bundle.getFullPathName() + " holds one plug-in");
        if (! found.isEmpty())
            checkInstance (vst3, *found[0], true);
    }

    if (options["--lv2-path"].isNotEmpty())
    {
        juce::LV2PluginFormat lv2;
        const auto uris = lv2.searchPathsForPlugins (juce::FileSearchPath (lv2Folder.getFullPathName()), true, false);
        check (uris.contains (lv2Uri), "LV2 plug-in " + lv2Uri + " found in " + lv2Folder.getFullPathName());
        juce::OwnedArray<juce::PluginDescription> found;
        lv2.findAllTypesForFile (found, lv2Uri);
        if (! found.isEmpty())
            checkInstance (lv2, *found[0], false);
        else
            check (false, "LV2 description for " + lv2Uri);
    }

    std::cout << (failures == 0 ? "host check passed" : juce::String (failures) + " host check(s) failed") << "\n";
    return failures == 0 ? 0 : 1;
}
