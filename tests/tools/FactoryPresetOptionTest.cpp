// --preset with a factory preset's list name, and --list-presets.

#include "RenderHarness.h"

#include <gtest/gtest.h>

using namespace render_test;

TEST (RendererFactoryPresets, ListPresetsPrintsEveryNameWithItsDescription)
{
    ScratchFolder folder;
    const auto result = runRenderer (folder.get(), { "--list-presets" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.out.contains ("Init "));
    EXPECT_TRUE (result.out.contains ("Specials/Better Organ "));
    EXPECT_TRUE (result.out.contains ("Harmonies/Fifths "));
    EXPECT_GE (juce::StringArray::fromLines (result.out.trim()).size(), 24);
}

TEST (RendererFactoryPresets, PresetByListNameSoundsLikeThePresetFile)
{
    ScratchFolder folder;
    writeAudio (folder.file ("in.wav"), richSignal (44100.0, 1.0, 1));
    const juce::File presetFile { juce::String (POLYVOXETER_FACTORY_PRESETS) + "/Harmonies/Fifths.tvxp" };

    // The README's own example, and the same preset given by file, by the other separator and with its extension.
    for (const auto& preset : { juce::String ("Harmonies/Fifths"), presetFile.getFullPathName(), juce::String ("harmonies\\fifths.tvxp") })
    {
        const auto result = runRenderer (folder.get(), { "in.wav", "out.wav", "--preset", preset, "--set", "envelopeSensitivity=0", "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << preset << ": " << result.err;
        ASSERT_TRUE (folder.file ("out.wav").moveFileTo (folder.file (juce::String (preset.hash()) + ".wav")));
    }
    const auto byName = readAudio (folder.file (juce::String (juce::String ("Harmonies/Fifths").hash()) + ".wav"));
    for (const auto& other : { presetFile.getFullPathName(), juce::String ("harmonies\\fifths.tvxp") })
    {
        const auto audio = readAudio (folder.file (juce::String (other.hash()) + ".wav"));
        ASSERT_EQ (audio.length(), byName.length());
        EXPECT_EQ (largestDifference (audio.channel (0), audio.length(), 0, byName.channel (0), byName.length()), 0.0f) << other;
    }
}

TEST (RendererFactoryPresets, UnknownNameFailsWithAHint)
{
    ScratchFolder folder;
    writeAudio (folder.file ("in.wav"), richSignal (44100.0, 0.2, 1));
    const auto result = runRenderer (folder.get(), { "in.wav", "out.wav", "--preset", "Harmonies/Nope", "--quiet" });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.err.contains ("--list-presets")) << result.err;
    EXPECT_FALSE (folder.file ("out.wav").exists());
}
