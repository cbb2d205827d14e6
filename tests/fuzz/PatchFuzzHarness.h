#pragma once

// What the fuzz targets run on one input, shared with the unit test that
// replays their seed corpus. Each run returns an empty string when the
// processor came through in a state a host could save and restore, otherwise
// a description of what is wrong. Runs take their processors from the caller:
// the fuzzers reuse two (making processors dominates the time of a run), the
// replay makes new ones.

#include "PluginProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace PatchFuzz
{
inline juce::String describeRow (int program, int channel, int row)
{
    return "program " + juce::String (program) + ", channel " + juce::String (channel) + ", row " + juce::String (row);
}

inline bool isUnit (float x) { return std::isfinite (x) && x >= 0.0f && x <= 1.0f; }

/** The bank holds only what parameters and the effect can take, and the
    parameters show the current channel. */
inline juce::String findInconsistency (VexilorPolyvoxeterAudioProcessor& processor)
{
    using namespace Tavrik::Vexilor;

    if (! juce::isPositiveAndBelow (processor.currentProgram, numPrograms))
        return "current program " + juce::String (processor.currentProgram);
    if (processor.isSuspended())
        return "processing left suspended";
    if (! (processor.editorScale >= 0.0f && processor.editorScale <= 2.0f))
        return "editor scale " + juce::String (processor.editorScale);

    for (int program = 0; program < numPrograms; ++program)
    {
        const auto& slot = processor.programs[(size_t) program];
        if (slot.activeChannel != 0 && slot.activeChannel != 1)
            return "program " + juce::String (program) + " has active channel " + juce::String (slot.activeChannel);

        for (int channel = 0; channel < ProgramSlot::numChannels; ++channel)
            for (int row = 0; row < numParameters; ++row)
                if (! isUnit (slot.values[(size_t) channel][(size_t) row]))
                    return describeRow (program, channel, row) + " holds " + juce::String (slot.values[(size_t) channel][(size_t) row]);
    }

    for (int row = 0; row < numParameters; ++row)
    {
        const auto& info = processor.parameterInfos[(size_t) row];
        const float stored = processor.getProgramValue (row);
        const float shown = processor.getParameterObject (row)->getValue();
        // A choice shows the index the stored value rounds to; a number its
        // value on the parameter's 0.00001 grid; a switch the value itself.
        const bool agrees = info.isChoice ? std::nearbyint ((float) info.maxValue * stored) == std::nearbyint ((float) info.maxValue * shown)
                                          : std::abs (stored - shown) <= 0.00001f;
        if (! agrees)
            return "parameter " + info.parameterName + " shows " + juce::String (shown) + " for " + juce::String (stored);
        if (! isUnit (processor.getModule().getParameter (row)))
            return "effect slot " + juce::String (row) + " holds " + juce::String (processor.getModule().getParameter (row));
    }
    return {};
}

/** Empty when two program slots hold the same channels, as far as the
    document's five decimals tell. */
inline juce::String findSlotDifference (const ProgramSlot& x, const ProgramSlot& y, const std::vector<ParameterInfo>& infos)
{
    if (x.activeChannel != y.activeChannel)
        return "active channel " + juce::String (x.activeChannel) + " became " + juce::String (y.activeChannel);

    for (int channel = 0; channel < ProgramSlot::numChannels; ++channel)
    {
        if (x.presetPath[(size_t) channel] != y.presetPath[(size_t) channel])
            return "path \"" + x.presetPath[(size_t) channel].get() + "\" became \"" + y.presetPath[(size_t) channel].get() + "\"";

        for (const auto& info : infos)
        {
            const float before = x.values[(size_t) channel][(size_t) info.index];
            const float after = y.values[(size_t) channel][(size_t) info.index];
            const bool same = info.maxValue == 0 ? (before >= 0.5f) == (after >= 0.5f)
                            : info.isChoice      ? std::nearbyint ((float) info.maxValue * before) == std::nearbyint ((float) info.maxValue * after)
                                                 : std::abs (before - after) <= 0.000006f;
            if (! same)
                return "channel " + juce::String (channel) + " " + info.parameterName + ": " + juce::String (before) + " became "
                       + juce::String (after);
        }
    }
    return {};
}

inline juce::String findBankDifference (VexilorPolyvoxeterAudioProcessor& a, VexilorPolyvoxeterAudioProcessor& b)
{
    if (a.currentProgram != b.currentProgram)
        return "current program " + juce::String (a.currentProgram) + " became " + juce::String (b.currentProgram);
    if (a.editorView != b.editorView || a.editorScale != b.editorScale)
        return "editor settings changed";

    for (int program = 0; program < Tavrik::Vexilor::numPrograms; ++program)
        if (auto problem = findSlotDifference (a.programs[(size_t) program], b.programs[(size_t) program], a.parameterInfos);
            problem.isNotEmpty())
            return "program " + juce::String (program) + ": " + problem;
    return {};
}

/** Back to the state of a new instance, without the cost of making one. */
inline void makeFresh (VexilorPolyvoxeterAudioProcessor& processor)
{
    processor.restoredPatch.reset();
    processor.editorView = false;
    processor.editorScale = 1.0f;
    processor.initialisePrograms();
    processor.setCurrentProgram (0);
}

/** Whatever the processor now holds survives a save and a restore into
    another instance. */
inline juce::String checkSavedStateRestores (VexilorPolyvoxeterAudioProcessor& processor, VexilorPolyvoxeterAudioProcessor& other)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    makeFresh (other);
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    if (auto problem = findBankDifference (processor, other); problem.isNotEmpty())
        return "a saved state restores differently: " + problem;
    return findInconsistency (other);
}

/** The same for the current program alone: a twelfth of the work. */
inline juce::String checkSavedProgramRestores (VexilorPolyvoxeterAudioProcessor& processor, VexilorPolyvoxeterAudioProcessor& other)
{
    juce::MemoryBlock saved;
    processor.getCurrentProgramStateInformation (saved);

    makeFresh (other);
    other.setCurrentProgramStateInformation (saved.getData(), (int) saved.getSize());
    const auto& slot = processor.programs[(size_t) processor.currentProgram];
    if (auto problem = findSlotDifference (slot, other.programs[0], processor.parameterInfos); problem.isNotEmpty())
        return "a saved program restores differently: " + problem;
    return findInconsistency (other);
}

/** How thoroughly a run checks the processor it leaves: a save and restore
    of the whole bank costs many times the run itself, so the fuzzers check
    the current program every time and the bank for one input in sixteen
    (chosen by the input, so a finding always reproduces). The replay checks
    everything. */
enum class Checks
{
    all,
    sampled
};

inline bool checksBank (Checks checks, const uint8_t* data, size_t size)
{
    if (checks == Checks::all)
        return true;

    juce::uint32 hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash % 16 == 0;
}

inline juce::String checkSavesRestore (VexilorPolyvoxeterAudioProcessor& processor, VexilorPolyvoxeterAudioProcessor& other,
                                       Checks checks, const uint8_t* data, size_t size)
{
    if (auto problem = checkSavedProgramRestores (processor, other); problem.isNotEmpty())
        return problem;
    return checksBank (checks, data, size) ? checkSavedStateRestores (processor, other) : juce::String();
}

/** Inputs that already carry the host blob's header are used as they are;
    anything else (the XML seeds, for a start) is wrapped as a host would store it. */
inline juce::MemoryBlock asStateBlob (const uint8_t* data, size_t size)
{
    juce::MemoryBlock header;
    VexilorPolyvoxeterAudioProcessor::copyXmlToBinary (juce::XmlElement ("x"), header);
    if (size >= 4 && std::memcmp (data, header.getData(), 4) == 0)
        return juce::MemoryBlock (data, size);

    juce::MemoryBlock blob (header.getData(), 4);
    const auto length = (juce::uint32) size;
    const uint8_t lengthBytes[] = { (uint8_t) length, (uint8_t) (length >> 8), (uint8_t) (length >> 16), (uint8_t) (length >> 24) };
    blob.append (lengthBytes, sizeof (lengthBytes));
    blob.append (data, size);
    return blob;
}

/** Input bytes as the text of a file, read as UTF-8. */
inline juce::String asText (const uint8_t* data, size_t size)
{
    return VexilorPolyvoxeterAudioProcessor::patchTextOfBytes (data, size);
}

/** The host restores a project, then a program, from the same bytes. */
inline juce::String runStateInput (VexilorPolyvoxeterAudioProcessor& processor, VexilorPolyvoxeterAudioProcessor& other,
                                   const uint8_t* data, size_t size, Checks checks = Checks::all)
{
    makeFresh (processor);
    const auto blob = asStateBlob (data, size);

    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    if (auto problem = findInconsistency (processor); problem.isNotEmpty())
        return "after setStateInformation: " + problem;

    processor.setCurrentProgramStateInformation (blob.getData(), (int) blob.getSize());
    if (auto problem = findInconsistency (processor); problem.isNotEmpty())
        return "after setCurrentProgramStateInformation: " + problem;
    return checkSavesRestore (processor, other, checks, data, size);
}

/** The preset library loads a file into the current channel, then checks
    whether the channel still matches it. */
inline juce::String runPresetInput (VexilorPolyvoxeterAudioProcessor& processor, VexilorPolyvoxeterAudioProcessor& other,
                                    const uint8_t* data, size_t size, Checks checks = Checks::all)
{
    using Result = VexilorPolyvoxeterAudioProcessor::PatchLoadResult;

    makeFresh (processor);
    const auto before = processor.createPatchXml (true);

    const auto document = VexilorPolyvoxeterAudioProcessor::parsePatchText (asText (data, size));
    const auto result = processor.loadPatchXml (document.get(), true);
    processor.isDifferentFromPatch (document.get());

    if (auto problem = findInconsistency (processor); problem.isNotEmpty())
        return problem;

    const bool applied = result == Result::presetApplied || result == Result::newerPresetVersion;
    if (! applied && ! processor.createPatchXml (true).isEquivalentTo (&before, false))
        return "a refused preset changed the channel";

    const auto written = processor.createPatchXml (true);
    if (processor.isDifferentFromPatch (&written))
        return "the channel differs from its own preset document";
    return checkSavesRestore (processor, other, checks, data, size);
}
} // namespace PatchFuzz
