// Replays the fuzz targets' seed corpus through the same checks the fuzzers
// make, so every seed stays a regression test in the ordinary suite.

#include "../fuzz/PatchFuzzHarness.h"

#include <gtest/gtest.h>

namespace
{
/** tests/fuzz/corpus/<name>, found from this source file or above the test executable. */
juce::File findCorpus (const juce::String& name)
{
    const auto relative = juce::String ("tests/fuzz/corpus/") + name;
    const juce::File thisFile (juce::File::isAbsolutePath (__FILE__) ? juce::String (__FILE__) : juce::String());
    if (thisFile != juce::File() && thisFile.getSiblingFile ("../fuzz/corpus").getChildFile (name).isDirectory())
        return thisFile.getSiblingFile ("../fuzz/corpus").getChildFile (name);

    for (auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
         folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
        if (folder.getChildFile (relative).isDirectory())
            return folder.getChildFile (relative);
    return {};
}

using Run = juce::String (*) (VexilorPolyvoxeterAudioProcessor&, VexilorPolyvoxeterAudioProcessor&, const uint8_t*, size_t, PatchFuzz::Checks);

void replayCorpus (const juce::String& name, Run run)
{
    const auto corpus = findCorpus (name);
    ASSERT_TRUE (corpus.isDirectory()) << "no seed corpus tests/fuzz/corpus/" << name;

    const auto seeds = corpus.findChildFiles (juce::File::findFiles, false);
    EXPECT_FALSE (seeds.isEmpty());
    for (const auto& seed : seeds)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.loadFileAsData (bytes)) << seed.getFileName();
        // A prepared processor, so every restore also rebuilds the effect.
        VexilorPolyvoxeterAudioProcessor processor, other;
        processor.prepareToPlay (48000.0, 64);
        EXPECT_EQ (run (processor, other, static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), PatchFuzz::Checks::all), "")
            << seed.getFileName();
    }
}
} // namespace

TEST (PatchCorpus, EveryStateSeedRestoresIntoAConsistentBank)
{
    replayCorpus ("state", PatchFuzz::runStateInput);
}

TEST (PatchCorpus, EveryPresetSeedLoadsIntoAConsistentChannel)
{
    replayCorpus ("preset", PatchFuzz::runPresetInput);
}
