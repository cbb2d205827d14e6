#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterChangeCounter : juce::AudioProcessorListener
{
    int parameterChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

class Programs : public ::testing::Test
{
protected:
    VexilorPolyvoxeterAudioProcessor processor;

    float parameterValue (int row) const { return processor.getParameterObject (row)->getValue(); }

    // Gives program 5, channel B a recognisable set of values.
    void fillProgramFive()
    {
        auto& program = processor.programs[5];
        program.activeChannel = 1;
        program.presetPath[1] = "C:\\Users\\someone\\Documents\\Tavrik\\Presets\\VexilorPolyvoxeter\\Choir\\Fifths.tvxp";
        for (int row = 0; row < 29; ++row)
            program.values[1][(size_t) row] = row == 0 ? 1.0f : (float) row / 48.0f;
    }
};
} // namespace

TEST_F (Programs, FreshProgramsAreNamedAfterTheDefaultPreset)
{
    EXPECT_EQ (processor.getNumPrograms(), 12);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (processor.getProgramName (i), "Better Organ");
        EXPECT_EQ (processor.programs[(size_t) i].activeChannel, 0);
        EXPECT_EQ (processor.programs[(size_t) i].presetPath[1], "Specials\\Better Organ.tvxp");
    }
    EXPECT_EQ (processor.getProgramName (12), "");
}

TEST_F (Programs, PresetDisplayNameTakesTheFileNameWithoutExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Specials\\Better Organ.tvxp", "Better Organ" },
        { "C:\\Presets\\Choir\\Fifths.v2.tvxp", "Fifths.v2" },
        { "/home/someone/Documents/Tavrik/Presets/VexilorPolyvoxeter/Bright.tvxp", "Bright" },
        { "NoExtension", "NoExtension" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ (VexilorPolyvoxeterAudioProcessor::presetDisplayName (path), name) << path;
}

TEST_F (Programs, SwitchingLoadsTheSlotsActiveChannelAndNotifiesTheHost)
{
    fillProgramFive();
    ParameterChangeCounter counter;
    processor.addListener (&counter);
    processor.setCurrentProgram (5);
    processor.removeListener (&counter);

    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (processor.getProgramName (5), "Fifths");
    EXPECT_EQ (counter.parameterChanges, 29);
    for (int row = 1; row < 29; ++row)
        EXPECT_NEAR (parameterValue (row), processor.programs[5].values[1][(size_t) row], 1.0e-5f) << row;

    EXPECT_TRUE (processor.programChanged);
    EXPECT_TRUE (processor.valuesChanged);
    EXPECT_TRUE (processor.parameterTouched);
    EXPECT_FALSE (processor.isSuspended());
}

TEST_F (Programs, OutOfRangeIndicesChangeNothing)
{
    fillProgramFive();
    for (int index : { -1, 12, 1000 })
    {
        ParameterChangeCounter counter;
        processor.addListener (&counter);
        processor.setCurrentProgram (index);
        processor.removeListener (&counter);
        EXPECT_EQ (processor.getCurrentProgram(), 0) << index;
        EXPECT_EQ (counter.parameterChanges, 0) << index;
    }
    EXPECT_EQ (processor.getProgramValue (-1), 0.0f);
    EXPECT_EQ (processor.getProgramValue (29), 0.0f);
}

TEST_F (Programs, ParameterChangesAreStoredInTheCurrentSlotAndChannel)
{
    processor.setCurrentProgram (3);
    processor.programs[3].activeChannel = 1;
    processor.valuesChanged = false;
    processor.parameterTouched = false;

    processor.getParameterObject (19)->setValueNotifyingHost (0.25f);

    EXPECT_FLOAT_EQ (processor.programs[3].values[1][19], 0.25f);
    EXPECT_NEAR (processor.programs[3].values[0][19], 0.583f, 1.0e-6f);
    EXPECT_NEAR (processor.programs[0].values[0][19], 0.583f, 1.0e-6f);
    EXPECT_FLOAT_EQ (processor.getProgramValue (19), 0.25f);
    EXPECT_TRUE (processor.valuesChanged);
    EXPECT_TRUE (processor.parameterTouched);
}
