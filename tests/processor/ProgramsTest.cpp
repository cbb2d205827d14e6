/*
 * Checks the processor's twelve program slots: their fresh names and paths, how a display name
 * comes from a preset path, switching programs, ignoring out-of-range indices, where a parameter
 * change is stored, and that each bulk change announces every parameter to listeners. The fixture
 * gives each test its own processor. fillProgramFive puts values into program 5, channel index 1,
 * that differ from the fresh ones, so a switch is visible. Listeners are attached only around the
 * call under test, so their counts and records hold that call's announcements alone.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using Tavrik::Vexilor::numParameters;

namespace
{
// Counts per-parameter notifications only; the general changed callback does nothing.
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

    /** row / 48, or for the harmony choices a step of theirs, so the parameter holds it exactly. */
    static float recognisableValue (int row)
    {
        const auto& parameter = Tavrik::Vexilor::parameterTable[(size_t) row];
        if (parameter.kind == Tavrik::Vexilor::ParameterSpec::Kind::choice)
        {
            // For a choice with n texts the result is a step k/(n−1) with k from 1 to n−1, never
            // 0. For example, the 12 keys give last = 11, and row 32 gives (1 + 32 % 11) / 11 = 1.
            const int last = parameter.choiceTexts().size() - 1;
            return (float) (1 + row % last) / (float) last;
        }
        // Every other row gets row/48. Row 19 gives about 0.396, which differs from that row's
        // fresh 0.583 checked further down.
        return (float) row / 48.0f;
    }

    // Gives program 5, channel B a recognisable set of values.
    void fillProgramFive()
    {
        auto& program = processor.programs[5];
        // Index 1 is channel B; making it active means a switch to program 5 loads these values.
        program.activeChannel = 1;
        // The file name without folders or extension becomes the program name, which the switching
        // test expects as Fifths.
        program.presetPath[1] = "C:\\Users\\someone\\Documents\\Tavrik\\Presets\\VexilorPolyvoxeter\\Choir\\Fifths.tvxp";
        // Row 0 is set to 1 rather than recognisableValue(0), which would be 0.
        for (int row = 0; row < numParameters; ++row)
            program.values[1][(size_t) row] = row == 0 ? 1.0f : recognisableValue (row);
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
    // An index one past the last slot gives an empty name.
    EXPECT_EQ (processor.getProgramName (12), "");
}

TEST_F (Programs, PresetDisplayNameTakesTheFileNameWithoutExtension)
{
    // The name is the part after the last backslash or slash with only the final extension
    // dropped. So Fifths.v2.tvxp keeps .v2, and a name without a dot is unchanged.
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
    // One announcement per parameter, no more: the switch announces each row exactly once.
    EXPECT_EQ (counter.parameterChanges, numParameters);
    for (int row = 1; row < numParameters; ++row)
        EXPECT_NEAR (parameterValue (row), processor.programs[5].values[1][(size_t) row], 1.0e-5f) << row;

    // The flags and the suspended state are read right after the switch, with no block processed
    // in between.
    EXPECT_TRUE (processor.programChanged);
    EXPECT_TRUE (processor.valuesChanged);
    EXPECT_TRUE (processor.parameterTouched);
    EXPECT_FALSE (processor.isSuspended());
}

TEST_F (Programs, OutOfRangeIndicesChangeNothing)
{
    fillProgramFive();
    // Covers below zero, one past the last slot and a far index. Each must leave program 0 current
    // and announce nothing.
    for (int index : { -1, 12, 1000 })
    {
        ParameterChangeCounter counter;
        processor.addListener (&counter);
        processor.setCurrentProgram (index);
        processor.removeListener (&counter);
        EXPECT_EQ (processor.getCurrentProgram(), 0) << index;
        EXPECT_EQ (counter.parameterChanges, 0) << index;
    }
    // Reading by an out-of-range row returns 0.
    EXPECT_EQ (processor.getProgramValue (-1), 0.0f);
    EXPECT_EQ (processor.getProgramValue (numParameters), 0.0f);
}

TEST_F (Programs, ParameterChangesAreStoredInTheCurrentSlotAndChannel)
{
    processor.setCurrentProgram (3);
    // Making channel B active by writing the slot directly announces nothing.
    processor.programs[3].activeChannel = 1;
    // The flags are cleared so that only the parameter change below can set them again.
    processor.valuesChanged = false;
    processor.parameterTouched = false;

    // Row 19 holds cents as value·100 − 50, so 0.25 is −25 cents.
    processor.getParameterObject (19)->setValueNotifyingHost (0.25f);

    EXPECT_FLOAT_EQ (processor.programs[3].values[1][19], 0.25f);
    // Channel A of slot 3 and slot 0 keep the fresh 0.583 (8.3 cents), so the change reached only
    // the current slot's active channel.
    EXPECT_NEAR (processor.programs[3].values[0][19], 0.583f, 1.0e-6f);
    EXPECT_NEAR (processor.programs[0].values[0][19], 0.583f, 1.0e-6f);
    // getProgramValue reads the current slot's active channel.
    EXPECT_FLOAT_EQ (processor.getProgramValue (19), 0.25f);
    EXPECT_TRUE (processor.valuesChanged);
    EXPECT_TRUE (processor.parameterTouched);
}

namespace
{
/** What a host's wrapper hears: the last value announced for each parameter. */
struct AnnouncedValues : juce::AudioProcessorListener
{
    std::array<float, numParameters> last {};
    std::array<bool, numParameters> heard {};
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Indices outside the table are dropped, so the arrays are never indexed out of range.
        if (juce::isPositiveAndBelow (index, numParameters))
        {
            last[(size_t) index] = value;
            // heard starts all false, so a row no announcement reached fails the check below.
            heard[(size_t) index] = true;
        }
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST_F (Programs, EveryBulkChangeAnnouncesAllValuesToTheHost)
{
    // An LV2 host learns values changed inside the plug-in only from what the
    // wrapper sends for these announcements: a restore, a program change and
    // the A/B switch must each announce every value they set.
    const auto valueOf = [] (int row)
    {
        // Switches alternate on and off by row parity, so both states must be loaded and
        // announced.
        if (Tavrik::Vexilor::parameterTable[(size_t) row].kind == Tavrik::Vexilor::ParameterSpec::Kind::boolean)
            return row % 2 == 0 ? 1.0f : 0.0f;
        return recognisableValue (row);
    };
    auto& source = processor.programs[5];
    // Program 5 channel B is filled before either state is saved, so both blobs carry these
    // values.
    for (int row = 0; row < numParameters; ++row)
        source.values[1][(size_t) row] = valueOf (row);

    juce::MemoryBlock onFiveChannelB, onZero;
    // Saved with program 0 current and program 5's active channel still 0; each case starts from
    // this state.
    processor.getStateInformation (onZero);
    // Set directly, without switching, so the second blob records program 5 on channel B as
    // current and nothing is announced.
    processor.currentProgram = 5;
    source.activeChannel = 1;
    processor.getStateInformation (onFiveChannelB);

    struct Case
    {
        const char* what;
        std::function<void (VexilorPolyvoxeterAudioProcessor&)> change;
    };
    // After onZero, program 5 is on channel A. So the program change makes channel B active before
    // switching, and the channel switch loads A first and then B, whose announcements come last.
    const Case cases[] = {
        { "restore", [&] (auto& p) { p.setStateInformation (onFiveChannelB.getData(), (int) onFiveChannelB.getSize()); } },
        { "program change", [&] (auto& p) { p.programs[5].activeChannel = 1; p.setCurrentProgram (5); } },
        { "channel switch", [&] (auto& p) { p.setCurrentProgram (5); p.selectChannel (1); } },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh, prepared processor restored to onZero before the listener is
        // added, so the restore's own announcements are not counted.
        VexilorPolyvoxeterAudioProcessor fresh;
        fresh.setRateAndBufferSizeDetails (48000.0, 512);
        fresh.prepareToPlay (48000.0, 512);
        fresh.setStateInformation (onZero.getData(), (int) onZero.getSize());
        AnnouncedValues host;
        fresh.addListener (&host);
        c.change (fresh);
        fresh.removeListener (&host);

        EXPECT_EQ (fresh.getCurrentProgram(), 5) << c.what;
        EXPECT_EQ (fresh.programs[5].activeChannel, 1) << c.what;
        for (int row = 0; row < numParameters; ++row)
        {
            // Every row must be heard. The last announced value must equal what the parameter
            // holds, and that must be the filled value.
            EXPECT_TRUE (host.heard[(size_t) row]) << c.what << ", row " << row;
            EXPECT_NEAR (host.last[(size_t) row], fresh.getParameterObject (row)->getValue(), 1.0e-6f) << c.what << ", row " << row;
            EXPECT_NEAR (fresh.getParameterObject (row)->getValue(), valueOf (row), 1.0e-4f) << c.what << ", row " << row;
        }
        EXPECT_TRUE (fresh.isModuleLinked()) << c.what;
        EXPECT_FALSE (fresh.isSuspended()) << c.what;
    }
}
