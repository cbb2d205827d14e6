#pragma once

// A scratch folder per test, removed afterwards: the preset tests never touch
// the user's documents or the machine's factory folder.

#include "PluginProcessor.h"
#include "PresetFolders.h"

#include <gtest/gtest.h>

#include <unistd.h>

class ScratchFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("polyvoxeter-presets-" + juce::String ((int) getpid()) + "-" + juce::Uuid().toString());
        ASSERT_FALSE (root.exists());
        ASSERT_TRUE (root.createDirectory().wasOk());
    }

    void TearDown() override { root.deleteRecursively(); }

    juce::File documents() const { return root.getChildFile ("Documents"); }
    juce::File shared() const { return root.getChildFile ("opt"); }
    Tavrik::Vexilor::PresetFolders folders() const { return Tavrik::Vexilor::PresetFolders (documents(), shared()); }
    juce::File presetFolder() const { return folders().presetFolder(); }

    /** Writes text to a file under the preset folder, creating its folders. */
    juce::File writePresetFile (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = presetFolder().getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** A preset document for a processor whose current channel has these values. */
    static juce::String presetText (float dryLevel, int pitch2Index = 12)
    {
        VexilorPolyvoxeterAudioProcessor processor;
        processor.getParameterObject (2)->setValueNotifyingHost (dryLevel);
        processor.getParameterObject (9)->setValueNotifyingHost ((float) pitch2Index / 48.0f);
        return processor.createPatchXml (true).toString();
    }

    juce::File root;
};
