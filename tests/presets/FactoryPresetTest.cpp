// The committed factory presets: they are what the table builds, each loads
// into a fresh processor, and each sounds at a sensible level.

#include "FactoryPresetBuilder.h"
#include "PluginProcessor.h"
#include "SignalAnalysis.h"
#include "XmlFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <unistd.h>

namespace
{
// Root of the committed factory presets, taken from the build definition
// POLYVOXETER_FACTORY_PRESETS; every test here resolves preset names and table paths against it.
const juce::File factoryFolder { POLYVOXETER_FACTORY_PRESETS };

// Finds every .tvxp file at any depth below the factory folder and sorts the list, so the
// parameterised suite registers its cases in the same order on every run.
juce::Array<juce::File> committedPresets()
{
    auto files = factoryFolder.findChildFiles (juce::File::findFiles, true, "*.tvxp");
    files.sort();
    return files;
}

/** The demo phrase the README's demo renders, written by the renderer. */
const juce::AudioBuffer<float>& demoPhrase()
{
    // Rendered once per process, on the first call, and then shared through this function-local
    // static. If rendering or reading fails, the buffer stays empty with no channels; the sound
    // test then rejects it through its 44100-sample minimum.
    static const juce::AudioBuffer<float> phrase = []
    {
        // A name of its own: test processes run side by side.
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("polyvoxeter-demo-phrase-" + juce::String ((int) getpid()) + "-" + juce::Uuid().toString() + ".wav");
        juce::ChildProcess renderer;
        juce::AudioBuffer<float> buffer;
        // Runs the build's renderer command with --generate-demo and the target path and waits up
        // to 60 seconds. Only a process that finishes with exit code 0 is read, so a crash or
        // timeout leaves the buffer empty rather than half-filled.
        if (renderer.start (juce::StringArray { POLYVOXETER_RENDER_COMMAND, "--generate-demo", file.getFullPathName() })
            && renderer.waitForProcessToFinish (60000) && renderer.getExitCode() == 0)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            // A null reader, for a missing or unreadable file, skips the read. The unique_ptr
            // closes the reader before the file is deleted below.
            if (std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (file) })
            {
                // Keeps one channel of lengthInSamples samples; the read flags take the left
                // channel only, so a stereo file still yields a mono buffer.
                buffer.setSize (1, (int) reader->lengthInSamples);
                reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
            }
        }
        // The temporary file is removed whether or not the render and read succeeded.
        file.deleteFile();
        return buffer;
    }();
    return phrase;
}

juce::AudioBuffer<float> noiseSecond()
{
    // 44100 samples, which is one second at the rate render and the Init test use.
    const auto samples = testsignals::noise<float> (44100, 7, 0.25f); // -12 dBFS peak
    juce::AudioBuffer<float> buffer (1, (int) samples.size());
    buffer.copyFrom (0, 0, samples.data(), (int) samples.size());
    return buffer;
}

// Measurements from one render. finite stays true only while every output sample is finite. peak
// is the largest absolute sample on either channel, and peakAt is its index counted from the start
// of the render. rms is taken over both channels and the full rendered length, tail included.
struct Levels
{
    bool finite = true;
    double peak = 0.0, rms = 0.0;
    int peakAt = 0;
};

/** Runs a mono signal through the processor in stereo, with a tail for the latency. */
Levels render (VexilorPolyvoxeterAudioProcessor& processor, const juce::AudioBuffer<float>& input)
{
    // All blocks are 512 samples at 44100 Hz; only the last one may be shorter.
    constexpr int blockSize = 512;
    processor.prepareToPlay (44100.0, blockSize);

    // Appends half a second (22050 samples) of silence so output delayed by the processor's
    // latency still falls in the measured range. For example, a 44100-sample input renders 66150
    // samples: 129 full blocks and a last block of 102.
    const int length = input.getNumSamples() + 44100 / 2;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    Levels levels;
    double sum = 0.0;

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        // Clearing makes the unused end of a short final block zero; only the first n samples are
        // filled and viewed.
        block.clear();
        for (int i = 0; i < n; ++i)
        {
            // Past the end of the input the feed is silence, which makes the tail. The mono sample
            // goes to both channels.
            const float x = start + i < input.getNumSamples() ? input.getSample (0, start + i) : 0.0f;
            block.setSample (0, i, x);
            block.setSample (1, i, x);
        }
        // Wraps the first n samples of each channel of block without copying. The processor
        // therefore sees exactly n samples and writes its output into block's memory.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
        processor.processBlock (view, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float y = view.getSample (c, i);
                levels.finite = levels.finite && std::isfinite (y);
                // The strict comparison keeps the first index at which the largest magnitude
                // occurs.
                if (std::abs (y) > levels.peak) { levels.peak = std::abs (y); levels.peakAt = start + i; }
                sum += (double) y * y;
            }
    }
    // The sum is divided by 2 × length because both channels are summed; for a 66150-sample render
    // that is 132300 values.
    levels.rms = std::sqrt (sum / (2.0 * length));
    return levels;
}

juce::String presetName (const juce::File& file)
{
    // Relative path without its extension, e.g. "Specials/Better Organ.tvxp" becomes
    // "Specials/Better Organ". Only the last dot is cut, so "Mix v1.2.tvxp" becomes "Mix v1.2".
    // The sound test appends ".tvxp" to get back to the file.
    return file.getRelativePathFrom (factoryFolder).upToLastOccurrenceOf (".", false, false);
}

// Parameterised fixture whose parameter is a preset name as presetName returns it.
class FactoryPresetSound : public ::testing::TestWithParam<juce::String>
{
};
} // namespace

TEST (FactoryPresets, CommittedFilesAreWhatTheTableBuilds)
{
    const auto files = committedPresets();
    // Compares the count first, so a stale extra file fails even when every table row matches.
    // ASSERT stops the test before the per-row loop.
    ASSERT_EQ ((size_t) files.size(), factoryPresetTable().size()) << "stale or missing files under " << factoryFolder.getFullPathName();

    for (const auto& row : factoryPresetTable())
    {
        const auto file = factoryFolder.getChildFile (factoryRelativePath (row));
        juce::MemoryOutputStream expected;
        // Each row's document is written out and compared as text with the committed file, so any
        // difference in formatting fails as well as a difference in values.
        createFactoryPresetDocument (row).writeTo (expected);
        EXPECT_EQ (file.loadFileAsString(), expected.toString())
            << factoryListName (row) << " differs from the table: run `cmake --build build --target factory-presets`";
    }
}

TEST (FactoryPresets, FolderHasInitAtTheTopBetterOrganAndCategories)
{
    EXPECT_GE (factoryPresetTable().size(), 24u);
    EXPECT_TRUE (factoryFolder.getChildFile ("Init.tvxp").existsAsFile());
    EXPECT_TRUE (factoryFolder.getChildFile ("Specials/Better Organ.tvxp").existsAsFile());
    // getNumberOfChildFiles does not recurse, so each category needs at least three presets
    // directly inside its own folder.
    for (auto* category : { "Harmonies", "Octaves", "Chorus and Detune", "Swells and Pads", "Specials", "Guitar", "Vocals" })
        EXPECT_GE (factoryFolder.getChildFile (category).getNumberOfChildFiles (juce::File::findFiles, "*.tvxp"), 3) << category;

    for (const auto& row : factoryPresetTable())
        EXPECT_TRUE (juce::String (row.description).isNotEmpty()) << row.name;
}

TEST (FactoryPresets, BetterOrganIsTheFreshProgram)
{
    VexilorPolyvoxeterAudioProcessor fresh;
    const auto document = Tavrik::Vexilor::readXmlFile (factoryFolder.getChildFile ("Specials/Better Organ.tvxp"));
    ASSERT_NE (document, nullptr);
    // A default-constructed processor must not count as different from this file, i.e. its fresh
    // program matches Better Organ.
    EXPECT_FALSE (fresh.isDifferentFromPatch (document.get()));
}

TEST (FactoryPresets, InitIsTheDrySignalAlone)
{
    VexilorPolyvoxeterAudioProcessor processor;
    const auto document = Tavrik::Vexilor::readXmlFile (factoryFolder.getChildFile ("Init.tvxp"));
    ASSERT_EQ (processor.loadPatchXml (document.get(), true), VexilorPolyvoxeterAudioProcessor::PatchLoadResult::presetApplied);

    // Through the processor: the output is the input, delayed by nothing.
    const auto input = noiseSecond();
    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    double worst = 0.0;
    // Only whole 512-sample blocks are processed: 86 of them (44032 samples), leaving the last 68
    // input samples unused. The same input goes to both channels.
    for (int start = 0; start + 512 <= input.getNumSamples(); start += 512)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, 0, start, 512);
        processor.processBlock (block, midi);
        // Checking starts at sample 4096, the ninth block. With zero latency, output sample i is
        // compared with input sample start + i directly.
        if (start >= 4096) // after the level smoothers have settled
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    worst = std::max (worst, (double) std::abs (block.getSample (c, i) - input.getSample (0, start + i)));
    }
    EXPECT_LT (worst, 1.0e-4);
}

// A new processor is made for each of the two signals, so the first render's state cannot carry
// into the second. The preset must apply and match. Every sample must be finite, and the peak must
// lie strictly between -60 and +3 dBFS.
TEST_P (FactoryPresetSound, LoadsAndStaysBetweenMinus60AndPlus3DecibelsPeak)
{
    const auto file = factoryFolder.getChildFile (GetParam() + ".tvxp");
    const auto document = Tavrik::Vexilor::readXmlFile (file);
    ASSERT_NE (document, nullptr);

    for (const auto* signal : { "noise", "demo phrase" })
    {
        VexilorPolyvoxeterAudioProcessor processor;
        ASSERT_EQ (processor.loadPatchXml (document.get(), true), VexilorPolyvoxeterAudioProcessor::PatchLoadResult::presetApplied);
        EXPECT_FALSE (processor.isDifferentFromPatch (document.get()));

        const bool isNoise = juce::String (signal) == "noise";
        // noiseSecond returns a temporary, so the conditional yields a temporary that input keeps
        // alive until the end of this iteration.
        const auto& input = isNoise ? noiseSecond() : demoPhrase();
        // Only the demo phrase can fall short, when the renderer failed; the noise is always 44100
        // samples.
        ASSERT_GE (input.getNumSamples(), 44100) << "the demo phrase could not be generated";

        const auto levels = render (processor, input);
        const auto peak = testsignals::decibels (levels.peak);
        // Levels are printed to stdout for reading alongside the result, with the peak position in
        // samples.
        std::cout << GetParam() << ", " << signal << ": peak " << juce::String (peak, 1) << " dBFS, rms "
                  << juce::String (testsignals::decibels (levels.rms), 1) << " dBFS at " << levels.peakAt << "\n";
        EXPECT_TRUE (levels.finite) << signal;
        EXPECT_GT (peak, -60.0) << signal;
        EXPECT_LT (peak, 3.0) << signal;
    }
}

// One case per committed file, collected when the suite registers. Test names keep only ASCII
// letters and digits, e.g. "Specials/Better Organ" becomes "SpecialsBetterOrgan".
INSTANTIATE_TEST_SUITE_P (EveryFactoryPreset, FactoryPresetSound,
                          ::testing::ValuesIn ([]
                                               {
                                                   std::vector<juce::String> names;
                                                   for (const auto& file : committedPresets())
                                                       names.push_back (presetName (file));
                                                   return names;
                                               }()),
                          [] (const auto& info)
                          {
                              return info.param.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                  .toStdString();
                          });

namespace
{
/** Level in dB of each listed frequency relative to the input tone, from a
    steady stretch of a 220 Hz sine rendered through a factory preset (left
    and right averaged). */
std::vector<double> levelsAt (const juce::String& preset, std::initializer_list<double> frequencies)
{
    constexpr double sampleRate = 44100.0;
    // Two seconds at 44100 Hz. Only 172 whole blocks (88064 samples) are processed; the last 136
    // samples are dropped.
    constexpr int length = 88200;
    juce::AudioBuffer<float> input (1, length);
    for (int i = 0; i < length; ++i)
    {
        input.setSample (0, i, (float) (0.3 * std::sin (testsignals::twoPi * 220.0 * i / sampleRate)));
    }

    VexilorPolyvoxeterAudioProcessor processor;
    const auto document = Tavrik::Vexilor::readXmlFile (factoryFolder.getChildFile (preset + ".tvxp"));
    // The load result is not checked here; the callers judge only the spectrum.
    processor.loadPatchXml (document.get(), true);
    processor.prepareToPlay (sampleRate, 512);

    std::vector<float> mono;
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start + 512 <= length; start += 512)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, 0, start, 512);
        processor.processBlock (block, midi);
        for (int i = 0; i < 512; ++i)
            mono.push_back (0.5f * (block.getSample (0, i) + block.getSample (1, i)));
    }

    // The analysis window starts halfway through the processed output (44032) and spans 16384
    // samples, ending at 60416. The reference is the input's 220 Hz magnitude over the same sample
    // range, so each level is output at f relative to the input tone. Because both signals are
    // steady tones, latency does not shift a magnitude.
    const size_t from = mono.size() / 2, count = 16384;
    const double reference = testsignals::magnitudeAt (input.getReadPointer (0, (int) from), count, 220.0, sampleRate);
    std::vector<double> levels;
    for (const double f : frequencies)
        levels.push_back (testsignals::decibels (testsignals::magnitudeAt (mono.data() + from, count, f, sampleRate) / reference));
    return levels;
}

// Equal-tempered frequency n semitones from 220 Hz: 7 gives about 329.6 Hz, and -12 gives 110 Hz.
double semitonesAbove220 (int semitones) { return 220.0 * std::pow (2.0, semitones / 12.0); }
} // namespace

// Each preset sounds the intervals its name promises, clearly above the
// spectral leakage of the tone, and does not sound the ones it leaves out.
TEST (FactoryPresets, HarmonyPresetsSoundTheirIntervals)
{
    // A preset's relative name, the intervals that must show above -30 dB, and those that must
    // stay below -45 dB. The 15 dB gap keeps the two sides apart.
    struct Case
    {
        const char* preset;
        std::vector<int> present;
        std::vector<int> absent;
    };
    const Case cases[] = {
        { "Init", {}, { -12, 4, 7, 12 } },
        { "Harmonies/Fifths", { 7 }, { 4, 5 } },
        { "Harmonies/Major Thirds", { 4 }, { 3, 7 } },
        { "Harmonies/Minor Triad", { 3, 7 }, { 4 } },
        { "Octaves/Octave Down", { -12 }, { 7 } },
        { "Guitar/Power Chord", { -12, 7 }, { 4 } },
        { "Vocals/Harmony Stack", { -12, 4, 7 }, { 3 } },
        // With the formant kept. Voices shifted up are left out: a sine's
        // envelope is its one peak, which pulls them far down.
        { "Vocals/Deep Double", { -12 }, { 7, 12 } },
    };

    for (const auto& c : cases)
    {
        for (const int interval : c.present)
        {
            // Each interval renders the preset again through levelsAt, with a new processor and a
            // two-second render.
            const auto level = levelsAt (c.preset, { semitonesAbove220 (interval) })[0];
            std::cout << c.preset << ": " << interval << " semitones at " << juce::String (level, 1) << " dB\n";
            EXPECT_GT (level, -30.0) << c.preset << ", " << interval << " semitones";
        }
        for (const int interval : c.absent)
            EXPECT_LT (levelsAt (c.preset, { semitonesAbove220 (interval) })[0], -45.0) << c.preset << ", " << interval << " semitones";
    }

    // Deep Voice mutes the dry voice: the octave below stands alone.
    const auto deep = levelsAt ("Vocals/Deep Voice", { 110.0, 220.0 * std::pow (2.0, 1.0 / 12.0) });
    // Only the 110 Hz level, the octave below the tone, is asserted.
    EXPECT_GT (deep[0], -20.0);
}
