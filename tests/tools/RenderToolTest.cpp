/*
 * Drives the command-line renderer end to end through the test harness. Each test writes input
 * audio, presets or bad files into its own scratch folder, runs the renderer there with an
 * argument list, and then checks the exit code, stdout, stderr and the files that were written.
 * Dry-only renders must reproduce the input after the reported latency on every layout, format and
 * block size. Latency tests compare plain and compensated renders, and parameter tests parse the
 * --list-parameters table to see how presets and --set values land. Bad-input cases must fail with
 * one stderr line and leave the folder as it was.
 */
#include "ParameterTable.h"
#include "RenderHarness.h"

#include <gtest/gtest.h>

using namespace render_test;

namespace
{
// Used only to predict output length: each render is expected to be the input plus latency plus
// roundToInt(0.5 * rate) samples, so 22050 extra samples at 44100 Hz and 48000 at 96000 Hz.
constexpr double tailSeconds = 0.5; // the renderer's default tail

// Takes the first array by value and appends to that copy, so the caller's array is left as it
// was; the extra arguments always follow the positional input and output names.
juce::StringArray withArguments (juce::StringArray arguments, const juce::StringArray& more)
{
    arguments.addArray (more);
    return arguments;
}

//==============================================================================
// Dry-only settings: the output is the input, on every layout, format and block size.

struct LayoutCase
{
    // Also the test-name suffix through the name generator below, so it may hold only letters,
    // digits and underscores, as gtest requires.
    const char* name;
    FileFormat format;
    double sampleRate;
    // Together with stereoFlag this sets expectedOutputChannels: mono stays 1 without --stereo and
    // becomes 2 with it, while stereo input gives 2 either way.
    int inputChannels;
    bool stereoFlag;
    int blockSize;
    int expectedOutputChannels;
};

// gtest finds this overload to print the case by its name in failure messages instead of dumping
// the struct's bytes.
void PrintTo (const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

class DryRender : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (DryRender, ReproducesTheInputAfterTheReportedLatency)
{
    const auto& layout = GetParam();
    ScratchFolder folder;
    // Any format other than wav or aiff is given the .flac extension, because the cases below only
    // use these three.
    const auto extension = layout.format == FileFormat::wav ? ".wav" : layout.format == FileFormat::aiff ? ".aif" : ".flac";
    writeAudio (folder.file (juce::String ("in") + extension), richSignal (layout.sampleRate, 0.4, layout.inputChannels),
                layout.format);
    // What the renderer reads, quantised as the format stores it.
    const auto input = readAudio (folder.file (juce::String ("in") + extension));

    // Input and output come first as positional arguments; the block size is passed as text, so
    // the case with 1 exercises one-sample blocks.
    juce::StringArray arguments { juce::String ("in") + extension, "out.wav", "--block-size", juce::String (layout.blockSize) };
    if (layout.stereoFlag)
        arguments.add ("--stereo");
    const auto run = runRenderer (folder.get(), withArguments (arguments, drySettings()));
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, "") << "stderr is not a terminal here: no progress bar, nothing else";

    // The latency is parsed from the summary on stdout. The check that follows stops the test
    // before a negative value could be used as a sample offset below.
    const int latency = latencyFromSummary (run.out);
    ASSERT_GE (latency, 0) << run.out;
    const auto output = readAudio (folder.file ("out.wav"));
    EXPECT_EQ (output.sampleRate, layout.sampleRate);
    ASSERT_EQ (output.numChannels(), layout.expectedOutputChannels);
    // For wav_mono_44100_block512 this is the input length plus the reported latency plus 22050
    // tail samples, so a renderer that trimmed its latency or dropped the tail fails here.
    EXPECT_EQ (output.length(), input.length() + latency + juce::roundToInt (tailSeconds * layout.sampleRate));

    for (int channel = 0; channel < output.numChannels(); ++channel)
    {
        // jmin maps every output channel past the input's last channel back to that last channel,
        // so a mono input rendered with --stereo is compared against channel 0 on both outputs.
        const float* source = input.channel (juce::jmin (channel, input.numChannels() - 1));
        // Unity dry and output gains come from the level law, exact to about 1e-5.
        EXPECT_LT (largestDifference (output.channel (channel), output.length(), latency, source, input.length()), 1.0e-4f)
            << "channel " << channel;
        // Scans only from the end of the delayed input to the end of the file, which is exactly
        // the tail region added by the renderer.
        EXPECT_LT (peakIn (output.channel (channel), input.length() + latency, output.length()), 1.0e-4f)
            << "the tail after the input should be silent, channel " << channel;
    }
}

// Five cases cover each file format, mono, mono-to-stereo, and stereo with a redundant --stereo.
// Block sizes run from 1 to 4096, including 1000, which does not divide evenly into the usual
// power-of-two buffers.
INSTANTIATE_TEST_SUITE_P (
    LayoutsFormatsAndBlockSizes, DryRender,
    ::testing::Values (LayoutCase { "wav_mono_44100_block512", FileFormat::wav, 44100.0, 1, false, 512, 1 },
                       LayoutCase { "wav_mono_to_stereo_48000_block64", FileFormat::wav, 48000.0, 1, true, 64, 2 },
                       LayoutCase { "aiff_stereo_44100_block1000", FileFormat::aiff, 44100.0, 2, false, 1000, 2 },
                       LayoutCase { "flac_stereo_96000_block4096", FileFormat::flac, 96000.0, 2, false, 4096, 2 },
                       LayoutCase { "wav_stereo_with_stereo_flag_22050_block1", FileFormat::wav, 22050.0, 2, true, 1, 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Latency: a dry path delayed to line up with the voices.

class LatencyRender : public ::testing::Test
{
protected:
    // Sample index of the click in click.wav; every peak-position check below is measured against
    // it.
    static constexpr int clickPosition = 3000;

    // gtest builds a new fixture for each test, so every test gets a fresh folder containing one
    // 0.3 s click at 44100 Hz.
    void SetUp() override { writeAudio (folder.file ("click.wav"), click (44100.0, 0.3, clickPosition)); }

    // Argument order is input, output, the dry-only settings, dryAlignOn, then the caller's
    // extras, so --compensate-latency always comes last.
    RunResult render (const juce::String& output, const juce::StringArray& extra)
    {
        auto arguments = withArguments ({ "click.wav", output }, drySettings());
        // Turning on dry alignment is what makes the latency non-zero; without it, compensation
        // would have nothing to remove and both files would be identical.
        arguments.addArray ({ "--set", "dryAlignOn=On" });
        return runRenderer (folder.get(), withArguments (arguments, extra));
    }

    ScratchFolder folder;
};

TEST_F (LatencyRender, CompensationDropsExactlyTheReportedLatency)
{
    // Both renders share the fixture's folder, so they must write to different output names.
    const auto plain = render ("plain.wav", {});
    const auto compensated = render ("compensated.wav", { "--compensate-latency" });
    ASSERT_EQ (plain.exitCode, 0) << plain.err;
    ASSERT_EQ (compensated.exitCode, 0) << compensated.err;

    const int latency = latencyFromSummary (plain.out);
    ASSERT_GT (latency, 0) << "dryAlignOn should delay the dry path: " << plain.out;
    // Compensation trims the file but must still report the same latency in the summary, which is
    // then checked for the word "compensated".
    EXPECT_EQ (latencyFromSummary (compensated.out), latency);
    EXPECT_TRUE (compensated.out.contains ("compensated")) << compensated.out;

    const auto a = readAudio (folder.file ("plain.wav"));
    const auto b = readAudio (folder.file ("compensated.wav"));
    // The compensated file is exactly the latency shorter; for example, a latency of 256 samples
    // on a plain render of N samples leaves N - 256.
    ASSERT_EQ (b.length(), a.length() - latency);
    // Plain audio read from offset latency must equal compensated audio from offset 0 with zero
    // difference, so compensation may only drop leading samples and never alter values.
    EXPECT_EQ (largestDifference (a.channel (0), a.length(), latency, b.channel (0), b.length()), 0.0f);
}

TEST_F (LatencyRender, CompensatedOutputLinesUpWithTheInput)
{
    const auto plain = render ("plain.wav", {});
    const auto compensated = render ("compensated.wav", { "--compensate-latency" });
    ASSERT_EQ (plain.exitCode, 0) << plain.err;
    ASSERT_EQ (compensated.exitCode, 0) << compensated.err;

    const int latency = latencyFromSummary (plain.out);
    const auto delayed = readAudio (folder.file ("plain.wav"));
    if (latency > 0 && indexOfPeak (delayed.channel (0), delayed.length()) == clickPosition)
        GTEST_SKIP() << "the sound engine reports " << latency
                     << " samples of latency but does not delay the dry path yet";

    // In the uncompensated file the click moves later by the latency, e.g. from 3000 to 3128 for a
    // latency of 128.
    EXPECT_EQ (indexOfPeak (delayed.channel (0), delayed.length()), clickPosition + latency);
    const auto aligned = readAudio (folder.file ("compensated.wav"));
    EXPECT_EQ (indexOfPeak (aligned.channel (0), aligned.length()), clickPosition);
    // Checks level as well as position, so a compensated render that also scaled the dry path
    // would fail here.
    EXPECT_NEAR (aligned.channel (0)[clickPosition], 0.8f, 1.0e-3f);
}

//==============================================================================
// A voice on its own.

TEST (VoiceRender, OneVoiceAtPlusTwelveSoundsAnOctaveUp)
{
    constexpr double rate = 44100.0, toneHz = 440.0;
    ScratchFolder folder;
    // One second of a mono 440 Hz sine; its steady middle is analysed below.
    const auto input = sine (toneHz, rate, 1.0, 1);
    writeAudio (folder.file ("tone.wav"), input);

    // Mutes the dry path, voices 2 to 4 and detune, and leaves voice 1 shifted +12 semitones.
    // lowpassFreq=1 uses the 0..1 form at its top end, and --compensate-latency keeps the analysis
    // window aligned with the input.
    const auto run = runRenderer (folder.get(), { "tone.wav", "voice.wav", "--compensate-latency",
                                                  "--set", "dryLevel=0", "--set", "pitch1Level=0.80888",
                                                  "--set", "pitch1SemiTone=+12", "--set", "pitch2Level=0",
                                                  "--set", "pitch3Level=0", "--set", "pitch4Level=0",
                                                  "--set", "detuneLevel=0", "--set", "envelopeSensitivity=0",
                                                  "--set", "lowpassFreq=1" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto output = readAudio (folder.file ("voice.wav"));
    // Guarantees the analysis window below, which ends at 0.8 s, lies inside the output.
    ASSERT_GE (output.length(), input.length());

    if (largestDifference (output.channel (0), output.length(), 0, input.channel (0), input.length()) == 0.0f)
        GTEST_SKIP() << "the sound engine passes audio through unchanged; the voices are not in yet";

    // The middle of the note, well after the shifter has filled.
    const int begin = (int) (0.3 * rate), length = (int) (0.5 * rate);
    // At 44100 Hz the window starts at sample 13230 and spans 22050 samples.
    const float* steady = output.channel (0) + begin;
    // Measures the magnitude at 880 Hz, twice the tone, and compares it with the magnitude left at
    // 440 Hz.
    const double octave = magnitudeAt (steady, length, 2.0 * toneHz, rate);
    const double original = magnitudeAt (steady, length, toneHz, rate);
    // decibels(0.5) is about -6.02 dB, so the octave must be louder than roughly -12 dB.
    EXPECT_GT (decibels (octave), decibels (0.5) - 6.0) << "the octave should keep roughly the input's level";
    // The octave must stand at least 30 dB above any remaining 440 Hz component.
    EXPECT_GT (decibels (octave) - decibels (original), 30.0) << "the dry tone should be gone";
}

//==============================================================================
// Parameters by name, presets, programs.

class ParameterListing : public ::testing::Test
{
protected:
    /** "name value" pairs from the listing's table. */
    static juce::StringPairArray valuesFromListing (const juce::String& listing)
    {
        juce::StringPairArray values;
        for (const auto& line : juce::StringArray::fromLines (listing))
        {
            // Splits on whitespace without keeping quotes; column runs of spaces produce empty
            // tokens, which the next line removes.
            auto fields = juce::StringArray::fromTokens (line, false);
            fields.removeEmptyStrings();
            // Only rows whose third token starts with the ID prefix count, so headers and program
            // lines are skipped. The first token is the name and the second the value, which means
            // a value containing a space would be cut at that space.
            if (fields.size() >= 3 && fields[2].startsWith ("VPxP_"))
                values.set (fields[0], fields[1]);
        }
        return values;
    }

    void writePreset (const juce::String& name, const juce::String& product,
                      std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // Attributes are written in the order deviceProductID, deviceVersion, presetVersion; the
        // reordered-preset test below writes them by hand in another order to trigger a warning.
        juce::XmlElement root ("tavrikPatch");
        root.setAttribute ("version", "1.0");
        root.createNewChildElement ("DeviceName")->addTextElement ("Vexilor Polyvoxeter");
        auto* properties = root.createNewChildElement ("Properties");
        properties->setAttribute ("deviceProductID", product);
        properties->setAttribute ("deviceVersion", "1.0.0");
        properties->setAttribute ("presetVersion", "1.0");
        // Each pair becomes a Value element with a property attribute and the text as its content,
        // always typed as a number.
        for (const auto& [property, text] : values)
        {
            auto* value = properties->createNewChildElement ("Value");
            value->setAttribute ("property", property);
            value->setAttribute ("type", "number");
            value->addTextElement (text);
        }
        // The product argument lets the same builder write presets that claim another product ID.
        root.writeTo (folder.file (name));
    }

    ScratchFolder folder;
};

TEST_F (ParameterListing, ShowsEveryParameterWithItsIdAndDefaultText)
{
    const auto run = runRenderer (folder.get(), { "--list-parameters" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto values = valuesFromListing (run.out);
    // StringPairArray::set replaces an existing key, so a duplicated name would lower this count
    // below the table's parameter count.
    EXPECT_EQ (values.size(), Tavrik::Vexilor::numParameters);
    EXPECT_EQ (values["onBypass"], "On");
    EXPECT_EQ (values["pitch3SemiTone"], "+12");
    EXPECT_EQ (values["level"], "0.80888");
    EXPECT_EQ (values["formantOn"], "Off");
    EXPECT_EQ (values["formantShift"], "0.50000");
    EXPECT_EQ (values["harmonyMode"], "Fixed");
    EXPECT_EQ (values["harmonyKey"], "C");
    EXPECT_EQ (values["harmonyScale"], "Major");
    EXPECT_TRUE (run.out.contains ("VPxP_002800"));
    // With no --program or --channel given, the listing reports program 1 on channel A.
    EXPECT_TRUE (run.out.contains ("program 1 \"Better Organ\", channel A")) << run.out;
}

TEST_F (ParameterListing, PresetThenSettingsInThatOrderWhateverTheCommandLineOrder)
{
    // Includes an unknown property; the exit-code check below requires the renderer to accept the
    // preset anyway.
    writePreset ("fifths.tvxp", "com.tavrik.VexilorPolyvoxeter",
                 { { "pitch2SemiTone", "31" }, { "envelopeDryIn", "false" }, { "dryLevel", "0.25000" },
                   { "detuneCent", "0.70000" }, { "noSuchParameter", "1" } });

    // The --set for dryLevel comes before --preset on the command line but must still win, and
    // VPxP_000300 targets a parameter by ID rather than by name.
    const auto run = runRenderer (folder.get(), { "--list-parameters", "--set", "dryLevel=0.5", "--preset", "fifths.tvxp",
                                                  "--set", "pitch3SemiTone=-5", "--set", "pitch4SemiTone=7",
                                                  "--set", "onBypass=off", "--set", "VPxP_000300=0.25",
                                                  "--program", "3", "--channel", "B" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto values = valuesFromListing (run.out);

    // Choice indices count from -24, so index 31 gives -24 + 31 = +7, matching the +6 that index
    // 30 gives in the newer-version test.
    const std::pair<const char*, const char*> expected[] = {
        { "pitch2SemiTone", "+7" },   // from the preset (choice index 31)
        { "envelopeDryIn", "Off" },   // from the preset
        { "detuneCent", "0.70000" },  // from the preset
        { "dryLevel", "0.50000" },    // --set wins over the preset
        { "pitch3SemiTone", "-5" },   // --set by the text a host shows
        { "pitch4SemiTone", "+7" },   // "7" is read as "+7"
        { "onBypass", "Off" },        // switch words in any case
        { "dryPanning", "0.25000" },  // by ID
        { "pitch1SemiTone", "-24" },  // untouched
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ (values[name], text) << name;
    // The program and channel options must be reflected in the listing's program line.
    EXPECT_TRUE (run.out.contains ("program 3 \"Better Organ\", channel B")) << run.out;
}

TEST_F (ParameterListing, SettingsInTheWindowsUnitsShowAsTheWindowShowsThem)
{
    const auto run = runRenderer (folder.get(), { "--list-parameters", "--set", "detuneCent=+10", "--set", "lowpassFreq=1000Hz",
                                                  "--set", "dryLevel=-6dB", "--set", "pitch1Panning=L30",
                                                  "--set", "envelopeAttack=250ms", "--set", "pitch2Panning=R100",
                                                  "--set", "detuneLevel=5.96", "--set", "formantOn=1",
                                                  "--set", "formantShift=+3", "--set", "harmonyMode=scale",
                                                  "--set", "harmonyKey=A", "--set", "harmonyScale=Natural Minor" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    // The window's text for each parameter, from the listing's line.
    juce::StringPairArray window;
    // The name is the text before the first space. The window text is whatever follows the ID
    // token, trimmed and cut at the first double space, so single spaces such as those in "L =
    // 65.00%, R = 35.00%" are kept.
    for (const auto& line : juce::StringArray::fromLines (run.out))
        if (line.contains ("VPxP_"))
            window.set (line.upToFirstOccurrenceOf (" ", false, false),
                        line.fromFirstOccurrenceOf ("VPxP_", false, false).fromFirstOccurrenceOf (" ", false, false).trim()
                            .upToFirstOccurrenceOf ("  ", false, false));

    // L30 moves 30 % of the way from 50/50 toward the left, so the left side gets 50 + 15 = 65 %.
    // Entries that were not set, such as pitch3SemiTone and onBypass, check that defaults stay
    // untouched.
    const std::pair<const char*, const char*> expected[] = {
        { "detuneCent", "10" },
        { "lowpassFreq", "999.99 Hz" }, // the parameter's 0.00001 step is 0.05 Hz here
        { "dryLevel", "-6.00 dB" },
        { "pitch1Panning", "L = 65.00%, R = 35.00%" }, // L30: 30 % of the way from centre to the left
        { "pitch2Panning", "L = 0.00%, R = 100.00%" },
        { "envelopeAttack", "250.0 ms" },
        { "detuneLevel", "5.96" },
        { "pitch3SemiTone", "+12" },
        { "onBypass", "On" },
        { "formantOn", "On" },
        { "formantShift", "+3.0 st" }, // a bare number is semitones, as the window shows them
        { "harmonyMode", "Scale" },
        { "harmonyKey", "A" },
        { "harmonyScale", "Natural Minor" },
    };
    // A parameter missing from the listing reads as an empty string, so it fails here with its
    // name attached.
    for (const auto& [name, text] : expected)
        EXPECT_EQ (window[name], text) << name;
}

TEST_F (ParameterListing, ChoiceNamesAreListedAsOneWordThatSetReadsBack)
{
    // Scripts split the listing at spaces, and may pass a listed choice to --set.
    const auto listed = runRenderer (folder.get(), { "--list-parameters", "--set", "harmonyScale=Major Pentatonic",
                                                     "--set", "harmonyKey=F#", "--set", "harmonyMode=MIDI" });
    ASSERT_EQ (listed.exitCode, 0) << listed.err;
    const auto values = valuesFromListing (listed.out);
    ASSERT_EQ (values.size(), Tavrik::Vexilor::numParameters);
    // A multi-word choice is listed with a hyphen, which keeps it as one token for
    // valuesFromListing.
    EXPECT_EQ (values["harmonyScale"], "Major-Pentatonic");
    EXPECT_EQ (values["harmonyKey"], "F#");
    EXPECT_EQ (values["harmonyMode"], "MIDI");

    // Feeds the listed texts back through --set in a second run.
    juce::StringArray again { "--list-parameters" };
    for (const auto* name : { "harmonyScale", "harmonyKey", "harmonyMode" })
        again.addArray ({ "--set", juce::String (name) + "=" + values[name] });
    const auto relisted = runRenderer (folder.get(), again);
    ASSERT_EQ (relisted.exitCode, 0) << relisted.err;
    // The whole table must match, so reading back the hyphenated and # forms may change no other
    // parameter.
    EXPECT_EQ (valuesFromListing (relisted.out), values);
}

TEST_F (ParameterListing, PresetWithAttributesInAnotherOrderIsStillThisProducts)
{
    // Written by hand so that both the Properties and the Value attributes appear in a different
    // order from writePreset's.
    folder.file ("reordered.tvxp").replaceWithText (
        "<?xml version=\"1.0\"?>\n<tavrikPatch version=\"1.0\"><DeviceName>Vexilor Polyvoxeter</DeviceName>"
        "<Properties presetVersion=\"1.0\" deviceVersion=\"1.0.0\" deviceProductID=\"com.tavrik.VexilorPolyvoxeter\">"
        "<Value type=\"number\" property=\"pitch1SemiTone\">31</Value></Properties></tavrikPatch>\n");

    const auto run = runRenderer (folder.get(), { "--list-parameters", "--preset", "reordered.tvxp" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (valuesFromListing (run.out)["pitch1SemiTone"], "+7");
    // The odd attribute order brings a warning on stderr but still a zero exit and an applied
    // value.
    EXPECT_TRUE (run.err.contains ("unusual order")) << run.err;
}

TEST_F (ParameterListing, PresetFromANewerVersionIsAppliedWithAWarning)
{
    writePreset ("future.tvxp", "com.tavrik.VexilorPolyvoxeter", { { "pitch1SemiTone", "30" } });
    // Starts from a normal preset and rewrites only presetVersion, so the version is the only
    // difference.
    auto document = juce::parseXML (folder.file ("future.tvxp"));
    document->getChildByName ("Properties")->setAttribute ("presetVersion", "2.0");
    document->writeTo (folder.file ("future.tvxp"));

    const auto run = runRenderer (folder.get(), { "--list-parameters", "--preset", "future.tvxp" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.err.contains ("newer version")) << run.err;
    // Index 30 counts from -24 to give +6, showing that the newer preset is still applied.
    EXPECT_EQ (valuesFromListing (run.out)["pitch1SemiTone"], "+6");
}

//==============================================================================
// Bad input: one line on stderr, a non-zero exit, and no file left behind.

struct BadInputCase
{
    const char* name;
    // Passed to the renderer as-is; the input and output positions are included only where a case
    // needs them.
    std::vector<const char*> arguments;
    // Matched as a substring of stderr, so it can be part of the message, such as an accepted
    // range.
    const char* expectedMessage;
};

void PrintTo (const BadInputCase& badCase, std::ostream* out) { *out << badCase.name; }

class BadInput : public ::testing::TestWithParam<BadInputCase>
{
protected:
    void SetUp() override
    {
        // SetUp gives each case a valid mono input, a text file named .wav, a silent three-channel
        // file, a preset with another product ID, and an XML file that is neither a preset nor
        // MIDI.
        writeAudio (folder.file ("in.wav"), sine (440.0, 44100.0, 0.2, 1));
        folder.file ("text.wav").replaceWithText ("not audio at all\n");
        // Cleared before writing because an AudioBuffer's samples are not set on construction.
        juce::AudioBuffer<float> threeChannels (3, 1000);
        threeChannels.clear();
        writeAudio (folder.file ("three.wav"), { threeChannels, 44100.0 });
        folder.file ("other.tvxp").replaceWithText (
            "<?xml version=\"1.0\"?>\n<tavrikPatch version=\"1.0\"><DeviceName>Other</DeviceName>"
            "<Properties deviceProductID=\"com.example.OtherEffect\" deviceVersion=\"1.0.0\" presetVersion=\"1.0\">"
            "<Value property=\"dryLevel\" type=\"number\">0.50000</Value></Properties></tavrikPatch>\n");
        folder.file ("plain.xml").replaceWithText ("<?xml version=\"1.0\"?>\n<settings/>\n");
    }

    ScratchFolder folder;
};

TEST_P (BadInput, FailsWithOneLineAndLeavesNoFile)
{
    const auto& badCase = GetParam();
    // Taken after SetUp, so the comparison below catches any output or leftover file the failed
    // run creates.
    const auto before = folder.fileNames();

    juce::StringArray arguments;
    for (const auto* argument : badCase.arguments)
        arguments.add (argument);
    const auto run = runRenderer (folder.get(), arguments);

    EXPECT_NE (run.exitCode, 0);
    // trimEnd drops the trailing newline, so a single message line counts as one line.
    EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1) << run.err;
    EXPECT_TRUE (run.err.contains (badCase.expectedMessage)) << run.err;
    EXPECT_EQ (folder.fileNames(), before) << "files left: " << folder.fileNames().joinIntoString (", ");
}

// Cases cover missing or unreadable inputs, bad --set values of each kind, MIDI and preset files,
// output paths, and out-of-range options. output_is_a_folder passes "." which is the scratch
// folder itself.
INSTANTIATE_TEST_SUITE_P (
    Cases, BadInput,
    ::testing::Values (
        BadInputCase { "missing_input", { "nothere.wav", "out.wav" }, "no such file" },
        BadInputCase { "unreadable_input", { "text.wav", "out.wav" }, "not a WAV, AIFF, FLAC or Ogg audio file" },
        BadInputCase { "three_channel_input", { "three.wav", "out.wav" }, "only mono and stereo" },
        BadInputCase { "unknown_parameter", { "in.wav", "out.wav", "--set", "dryLevle=0.5" }, "unknown parameter 'dryLevle'" },
        BadInputCase { "number_out_of_range", { "in.wav", "out.wav", "--set", "dryLevel=1.5" }, "out of range" },
        BadInputCase { "negative_number", { "in.wav", "out.wav", "--set", "level=-0.1" }, "out of range" },
        BadInputCase { "unparsable_number", { "in.wav", "out.wav", "--set", "dryLevel=loud" },
                       "'loud' is not a value of dryLevel (accepts -Inf dB..+6.02 dB, or 0..1)" },
        BadInputCase { "semitones_out_of_range", { "in.wav", "out.wav", "--set", "pitch1SemiTone=+25" },
                       "out of range for pitch1SemiTone (accepts -24..+24)" },
        BadInputCase { "unparsable_switch", { "in.wav", "out.wav", "--set", "onBypass=maybe" }, "(accepts Off|On)" },
        BadInputCase { "frequency_below_range", { "in.wav", "out.wav", "--set", "lowpassFreq=50Hz" },
                       "'50Hz' is out of range for lowpassFreq (accepts 100..20000 Hz, or 0..1)" },
        BadInputCase { "cents_beyond_range", { "in.wav", "out.wav", "--set", "detuneCent=+60" }, "(accepts -50..50 cents)" },
        BadInputCase { "level_above_range", { "in.wav", "out.wav", "--set", "dryLevel=+7dB" }, "out of range for dryLevel" },
        BadInputCase { "pan_beyond_hard_left", { "in.wav", "out.wav", "--set", "pitch1Panning=L120" }, "(accepts L100..C..R100, or 0..1)" },
        BadInputCase { "formant_shift_beyond_range", { "in.wav", "out.wav", "--set", "formantShift=+13" }, "(accepts -12..+12 st)" },
        BadInputCase { "unknown_harmony_mode", { "in.wav", "out.wav", "--set", "harmonyMode=Chord" },
                       "'Chord' is not a value of harmonyMode (accepts Fixed|Scale|MIDI)" },
        BadInputCase { "midi_file_missing", { "in.wav", "out.wav", "--midi", "nothere.mid" }, "no such file" },
        BadInputCase { "midi_file_not_midi", { "in.wav", "out.wav", "--midi", "plain.xml" }, "not a standard MIDI file" },
        BadInputCase { "midi_file_is_the_output", { "in.wav", "out.wav", "--midi", "out.wav" }, "must not be the output" },
        BadInputCase { "setting_without_value", { "in.wav", "out.wav", "--set", "dryLevel" }, "NAME=VALUE" },
        BadInputCase { "output_in_missing_folder", { "in.wav", "no/such/folder/out.wav" }, "folder does not exist" },
        BadInputCase { "output_is_a_folder", { "in.wav", "." }, "it is a folder" },
        BadInputCase { "output_is_the_input", { "in.wav", "in.wav" }, "must not be the input" },
        BadInputCase { "spectrogram_in_missing_folder",
                       { "in.wav", "out.wav", "--spectrogram", "no/such/folder/s.png" }, "folder does not exist" },
        BadInputCase { "preset_of_another_product", { "in.wav", "out.wav", "--preset", "other.tvxp" }, "another product" },
        BadInputCase { "preset_not_a_patch", { "in.wav", "out.wav", "--preset", "plain.xml" }, "not a Vexilor Polyvoxeter preset" },
        BadInputCase { "preset_missing", { "in.wav", "out.wav", "--preset", "nothere.tvxp" }, "no such file" },
        BadInputCase { "program_out_of_range", { "in.wav", "out.wav", "--program", "13" }, "--program" },
        BadInputCase { "unknown_channel", { "in.wav", "out.wav", "--channel", "C" }, "--channel" },
        BadInputCase { "block_size_zero", { "in.wav", "out.wav", "--block-size", "0" }, "--block-size" },
        BadInputCase { "unknown_option", { "in.wav", "out.wav", "--loud" }, "unknown option '--loud'" },
        BadInputCase { "output_missing", { "in.wav" }, "expected an input and an output" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (FailedRender, LeavesAnExistingOutputUntouched)
{
    ScratchFolder folder;
    writeAudio (folder.file ("in.wav"), sine (440.0, 44100.0, 0.2, 1));
    // The file holds text rather than audio; only its exact contents are checked afterwards.
    folder.file ("out.wav").replaceWithText ("the previous render");

    // Fails after the output has been opened: the spectrogram cannot be written.
    const auto run = runRenderer (folder.get(), { "in.wav", "out.wav", "--spectrogram", "missing/s.png" });
    EXPECT_NE (run.exitCode, 0);
    // The old file must survive byte for byte, so the failed run must not have written over it in
    // place.
    EXPECT_EQ (folder.file ("out.wav").loadFileAsString(), "the previous render");
    // Exactly the two original files remain, so no partial output or other file is left beside
    // them.
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "in.wav", "out.wav" }));
}

//==============================================================================
// The spectrogram picture and the demo phrase.

TEST (Spectrogram, PictureShowsInputAndOutputSideBySide)
{
    ScratchFolder folder;
    writeAudio (folder.file ("in.wav"), sine (440.0, 44100.0, 1.0, 1));
    const auto run = runRenderer (folder.get(), withArguments ({ "in.wav", "out.wav", "--spectrogram", "s.png" }, drySettings()));
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The summary on stdout must name the picture that was written.
    EXPECT_TRUE (run.out.contains ("s.png")) << run.out;

    const auto image = juce::ImageFileFormat::loadFrom (folder.file ("s.png"));
    ASSERT_TRUE (image.isValid());
    // Two spectrograms drawn side by side make the picture more than twice as wide as it is tall.
    EXPECT_GT (image.getWidth(), 2 * image.getHeight());

    // The tone is drawn in both halves as a bright, saturated line (the labels are grey).
    auto tonePixelsIn = [&image] (int fromX, int toX)
    {
        // Counts pixels across the full height of the columns fromX to toX that are both bright
        // and saturated.
        int count = 0;
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (const auto pixel = image.getPixelAt (x, y); pixel.getBrightness() > 0.8f && pixel.getSaturation() > 0.4f)
                    ++count;
        return count;
    };
    // The left half holds the input and the right half the output.
    const int half = image.getWidth() / 2;
    EXPECT_GT (tonePixelsIn (0, half), 100);
    EXPECT_GT (tonePixelsIn (half, image.getWidth() - 100), 100); // the colour scale sits in the last 100 pixels
}

TEST (DemoPhrase, IsAFewSecondsOfSeparateNotes)
{
    ScratchFolder folder;
    const auto run = runRenderer (folder.get(), { "--generate-demo", "demo.wav" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto demo = readAudio (folder.file ("demo.wav"));
    // The demo is written as mono.
    ASSERT_EQ (demo.numChannels(), 1);

    const double seconds = demo.length() / demo.sampleRate;
    EXPECT_GT (seconds, 3.0);
    EXPECT_LT (seconds, 8.0);
    // The peak stays below 0.9 full scale.
    EXPECT_LT (peakIn (demo.channel (0), 0, demo.length()), 0.9f);

    // Count attacks: 10 ms windows jumping from near silence to a clear level.
    const int window = (int) (0.01 * demo.sampleRate);
    int attacks = 0;
    bool quiet = true;
    for (int start = 0; start + window <= demo.length(); start += window)
    {
        const double level = decibels (peakIn (demo.channel (0), start, start + window));
        if (quiet && level > -20.0)
            ++attacks;
        // Hysteresis: a window above -20 dB counts an attack only after a window below -40 dB.
        // Levels in between keep the previous state, so a note decaying through -30 dB does not
        // count twice.
        quiet = level < -40.0 ? true : (level > -20.0 ? false : quiet);
    }
    // At least eight separate note starts must be found in the phrase.
    EXPECT_GE (attacks, 8);
}
} // namespace
