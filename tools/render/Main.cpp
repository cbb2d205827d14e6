// polyvoxeter-render: renders audio files through Vexilor Polyvoxeter offline.

#include "AudioFiles.h"
#include "DemoPhrase.h"
#include "FactoryPresetOption.h"
#include "FileSafety.h"
#include "LevelMeter.h"
#include "MidiInput.h"
#include "OfflineRenderer.h"
#include "ProcessorSetup.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "RenderOptions.h"
#include "RenderSummary.h"
#include "Spectrogram.h"
#include "SpectrogramImage.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <iterator>
#include <limits>
#include <optional>

namespace
{
/** Program, preset and settings; a title has room for a few settings only. */
juce::String describeSound (VexilorPolyvoxeterAudioProcessor& processor, const RenderOptions& options,
                            size_t settingsShown = std::numeric_limits<size_t>::max())
{
    // Starts from the current program and channel, then adds the preset and MIDI file names only
    // when they are set (an empty juce::File means unset). With more settings than settingsShown,
    // only their count is added: settingsShown 2 with three assignments ends in ", 3 parameter
    // settings". The default maximum lists every name=text pair.
    auto text = describeProgram (processor);
    if (options.preset != juce::File())
        text << ", preset " << options.preset.getFileName();
    if (options.midi != juce::File())
        text << ", keys from " << options.midi.getFileName();
    if (options.assignments.size() > settingsShown)
        return text << ", " << (int) options.assignments.size() << " parameter settings";
    for (const auto& assignment : options.assignments)
        text << ", " << assignment.name << "=" << assignment.text;
    return text;
}

juce::String describeLayout (const juce::AudioProcessor& processor)
{
    // Any count other than 1 is named stereo; applyBusLayout only sets mono or stereo buses, so
    // these two names cover the layouts the tool makes.
    auto name = [] (int channels) { return channels == 1 ? "mono" : "stereo"; };
    return juce::String (name (processor.getMainBusNumInputChannels())) + " in, "
           + name (processor.getMainBusNumOutputChannels()) + " out";
}

/** Both panels of the spectrogram picture, fed as the render runs. */
struct SpectrogramRecorder
{
    // Both analysers get the same expected length and plot width, so the two panels share a time
    // axis; each one uses its own side's channel count.
    SpectrogramRecorder (const juce::File& destination, double sampleRate, int inputChannels, int outputChannels,
                         juce::int64 expectedLength)
        : file (destination),
          input (sampleRate, inputChannels, expectedLength, spectrogramPlotWidth),
          output (sampleRate, outputChannels, expectedLength, spectrogramPlotWidth)
    {
    }

    /** Draws the picture into the pending file; commit() moves it into place. */
    void write (const RenderResult& result, const juce::String& inputTitle, const juce::String& outputTitle)
    {
        // Each side finishes with its own length: the input side with every processed sample,
        // including the silence fed after the file, and the output side with the samples actually
        // kept.
        const auto inputSpectrogram = input.finish (result.processedSamples);
        const auto outputSpectrogram = output.finish (result.outputSamples);
        const auto image = drawSpectrogramComparison ({ inputSpectrogram, inputTitle }, { outputSpectrogram, outputTitle });

        // A failed encode and a stream error both throw here, before renderFile reaches any
        // commit.
        auto stream = file.takeStream();
        if (! juce::PNGImageFormat().writeImageToStream (image, *stream) || stream->getStatus().failed())
            throw RenderError (("cannot write " + file.getDestination().getFullPathName()).toStdString());
    }

    PendingFile file;
    // Fed by the taps in renderFile: input gets the file's samples and output the rendered ones.
    SpectrogramAnalyser input, output;
};

void warn (const juce::String& message) { std::cerr << "polyvoxeter-render: warning: " << message << std::endl; }

/** Input, output, spectrogram and preset must be different files, however they are named. */
void refuseSharedFiles (const RenderOptions& options)
{
    // Optional files that are not given are empty juce::File values and are skipped, so only files
    // actually named are compared.
    const std::pair<const char*, juce::File> files[] = {
        { "the input", options.input }, { "the output", options.output },
        { "the spectrogram", options.spectrogram }, { "the preset", options.preset }, { "the MIDI", options.midi }
    };
    // Each pair is checked once, and the message names the later entry: output and spectrogram on
    // one file read "the spectrogram file must not be the output file (...)".
    for (size_t i = 0; i < std::size (files); ++i)
        for (size_t j = i + 1; j < std::size (files); ++j)
            if (files[i].second != juce::File() && files[j].second != juce::File() && isSameFile (files[i].second, files[j].second))
                throw RenderError ((juce::String (files[j].first) + " file must not be " + files[i].first + " file ("
                                    + files[j].second.getFullPathName() + ")")
                                       .toStdString());
}

int renderFile (const RenderOptions& options)
{
    // Shared files are refused before anything is opened or written. The input reader has to be
    // open before the bus layout is set, and the layout before the writer and spectrogram are
    // sized.
    refuseSharedFiles (options);

    auto processor = std::make_unique<VexilorPolyvoxeterAudioProcessor>();
    // Preset and parameter warnings go to stderr, leaving stdout for the summary.
    applySoundOptions (*processor, options, std::cerr);

    std::optional<juce::MidiMessageSequence> midi;
    if (options.midi != juce::File())
        midi = readMidiFile (options.midi);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto input = openAudioFile (formats, options.input);
    for (const auto& warning : input.warnings)
        warn (warning);
    const auto& reader = input.reader;
    // The layout follows the input: mono in gives mono out unless stereoOutput is set, and stereo
    // in always gives stereo out.
    applyBusLayout (*processor, (int) reader->numChannels, options.stereoOutput);

    // Read back from the processor after the layout is set, so the writer and spectrogram match
    // what processBlock produces.
    const int inputChannels = processor->getMainBusNumInputChannels();
    const int outputChannels = processor->getMainBusNumOutputChannels();
    const auto inputLength = reader->lengthInSamples;

    AudioFileWriter audio (options.output, options.outputFormat, reader->sampleRate, outputChannels, options.bitDepth);
    std::optional<SpectrogramRecorder> spectrogram;
    if (options.spectrogram != juce::File())
        spectrogram.emplace (options.spectrogram, reader->sampleRate, inputChannels, outputChannels,
                             inputLength + juce::roundToInt (options.tailSeconds * reader->sampleRate));

    LevelMeter inputLevels (inputLength), outputLevels (inputLength);
    ProgressBar progress (! options.quiet);

    RenderTaps taps;
    // The taps capture these locals by reference and are called only inside renderThroughProcessor
    // below, while all of them are alive.
    taps.input = [&] (const SignalBlock& block)
    {
        inputLevels.add (block);
        if (spectrogram)
            spectrogram->input.add (block);
    };
    taps.output = [&] (const SignalBlock& block)
    {
        // Output blocks arrive in output-file order with any dropped latency already removed, so
        // they are written straight to the file.
        audio.write (block.channels, block.numSamples);
        outputLevels.add (block);
        if (spectrogram)
            spectrogram->output.add (block);
    };
    taps.progress = [&] (double fraction) { progress.update (fraction); };

    const auto result = renderThroughProcessor (
        *reader, *processor, { options.blockSize, options.compensateLatency, options.tailSeconds, midi ? &*midi : nullptr }, taps);
    progress.finish();

    // The summary gets the full description with every setting; the spectrogram title gets the
    // short form, where more than two settings collapse into a count.
    const auto sound = describeSound (*processor, options);
    if (spectrogram)
        spectrogram->write (result, "Input: " + options.input.getFileName(), "Output: " + describeSound (*processor, options, 2));

    // Commits come last, after the render and the picture have both succeeded, so a throw on the
    // way skips both.
    audio.commit();
    if (spectrogram)
        spectrogram->file.commit();

    RenderSummary summary;
    summary.input = options.input;
    summary.output = options.output;
    summary.spectrogram = options.spectrogram;
    summary.sound = sound;
    summary.layout = describeLayout (*processor);
    summary.format = options.outputFormat;
    summary.bitDepth = options.bitDepth;
    summary.declaredInputSamples = input.declaredLength;
    summary.latencyCompensated = options.compensateLatency;
    summary.result = result;
    // The summary points at meters on this stack frame and prints before they go out of scope.
    summary.inputLevels = &inputLevels;
    summary.outputLevels = &outputLevels;
    summary.print (std::cout);
    return 0;
}

int listParameters (const RenderOptions& options)
{
    // Applies the same program, preset and settings as a render, so the listing shows the values a
    // render would use.
    auto processor = std::make_unique<VexilorPolyvoxeterAudioProcessor>();
    applySoundOptions (*processor, options, std::cerr);
    std::cout << "Vexilor Polyvoxeter, " << describeProgram (*processor) << "\n\n";
    printParameterList (*processor, std::cout);
    return 0;
}

int generateDemo (const RenderOptions& options)
{
    writeDemoPhrase (options.output, options.outputFormat);
    std::cout << "Wrote the demo phrase to " << options.output.getFullPathName() << "\n";
    return 0;
}

int generateScaleDemo (const RenderOptions& options)
{
    writeScaleDemoPhrase (options.output, options.outputFormat);
    std::cout << "Wrote the scale demo melody (A minor) to " << options.output.getFullPathName() << "\n";
    return 0;
}

int run (const RenderOptions& options)
{
    switch (options.mode)
    {
        case RenderOptions::Mode::help:
            std::cout << usageText();
            return 0;
        case RenderOptions::Mode::listParameters:
            return listParameters (options);
        case RenderOptions::Mode::listPresets:
            printFactoryPresetList (std::cout);
            return 0;
        case RenderOptions::Mode::generateDemo:
            return generateDemo (options);
        case RenderOptions::Mode::generateScaleDemo:
            return generateScaleDemo (options);
        case RenderOptions::Mode::render:
        // Any mode not named above falls through to a render, like the render case.
        default:
            return renderFile (options);
    }
}
} // namespace

// Exits with 0 on success, 2 when run with no arguments (usage then goes to stderr) and 1 for any
// error caught below.
int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.isEmpty())
    {
        std::cerr << usageText();
        return 2;
    }

    try
    {
        // A parse failure throws before the signal cleanup or the framework is installed, so it
        // reaches the handlers below with neither set up.
        const auto options = parseCommandLine (arguments);
        // From here on an interrupt removes the files being written.
        installSignalCleanup();
        // Fonts for the spectrogram and the processor's parameters expect an initialised framework.
        juce::ScopedJuceInitialiser_GUI framework;
        // The framework initialiser lives only for the call to run and is torn down on return or
        // on a throw.
        return run (options);
    }
    catch (const RenderError& error)
    {
        // RenderError is caught first, so expected failures print without the "unexpected failure"
        // prefix.
        std::cerr << "polyvoxeter-render: " << error.what() << std::endl;
    }
    catch (const std::exception& error)
    {
        std::cerr << "polyvoxeter-render: unexpected failure: " << error.what() << std::endl;
    }
    return 1;
}
