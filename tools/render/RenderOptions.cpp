#include "RenderOptions.h"

#include "RenderError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
juce::File fileFromArgument (const juce::String& path)
{
    // getChildFile keeps absolute paths and resolves relative ones.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** Strict integer parse: the whole text must be a number within the bounds. */
int parseInteger (const juce::String& option, const juce::String& text, int minimum, int maximum)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol (utf8.c_str(), &end, 10);
    if (utf8.empty() || *end != '\0' || errno != 0 || value < minimum || value > maximum)
        throw RenderError ((option + " expects a whole number from " + juce::String (minimum) + " to "
                            + juce::String (maximum) + ", not '" + text + "'").toStdString());
    return (int) value;
}

double parseSeconds (const juce::String& option, const juce::String& text, double maximum)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    if (utf8.empty() || *end != '\0' || ! std::isfinite (value) || value < 0.0 || value > maximum)
        throw RenderError ((option + " expects seconds from 0 to " + juce::String (maximum) + ", not '" + text + "'")
                               .toStdString());
    return value;
}

ParameterAssignment parseAssignment (const juce::String& text)
{
    if (! text.containsChar ('='))
        throw RenderError (("--set expects NAME=VALUE, not '" + text + "'").toStdString());
    return { text.upToFirstOccurrenceOf ("=", false, false).trim(), text.fromFirstOccurrenceOf ("=", false, false).trim() };
}

int parseChannel (const juce::String& text)
{
    if (text.equalsIgnoreCase ("A"))
        return 0;
    if (text.equalsIgnoreCase ("B"))
        return 1;
    throw RenderError (("--channel expects A or B, not '" + text + "'").toStdString());
}

/** Walks the arguments; options take their value as the next argument or after '='. */
class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& args) : arguments (args) {}

    bool atEnd() const { return position >= arguments.size(); }

    juce::String next() { return arguments[position++]; }

    juce::String valueFor (const juce::String& option, const juce::String& inlineValue, bool hasInlineValue)
    {
        if (hasInlineValue)
            return inlineValue;
        if (atEnd())
            throw RenderError ((option + " needs a value").toStdString());
        return next();
    }

private:
    const juce::StringArray& arguments;
    int position = 0;
};
} // namespace

RenderOptions parseCommandLine (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray positional;
    ArgumentReader reader (arguments);

    while (! reader.atEnd())
    {
        const auto argument = reader.next();

        if (! argument.startsWith ("--") || argument == "--")
        {
            positional.add (argument);
            continue;
        }

        const bool hasInlineValue = argument.containsChar ('=');
        const auto option = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
        auto value = [&] { return reader.valueFor (option, inlineValue, hasInlineValue); };

        if (option == "--help")
            options.mode = RenderOptions::Mode::help;
        else if (option == "--list-parameters")
            options.mode = RenderOptions::Mode::listParameters;
        else if (option == "--generate-demo")
        {
            options.mode = RenderOptions::Mode::generateDemo;
            options.output = fileFromArgument (value());
        }
        else if (option == "--list-presets")
            options.mode = RenderOptions::Mode::listPresets;
        else if (option == "--preset")
        {
            options.presetName = value();
            options.preset = fileFromArgument (options.presetName);
        }
        else if (option == "--set")
            options.assignments.push_back (parseAssignment (value()));
        else if (option == "--program")
            options.program = parseInteger (option, value(), 1, 12) - 1;
        else if (option == "--channel")
            options.channel = parseChannel (value());
        else if (option == "--block-size")
            options.blockSize = parseInteger (option, value(), 1, 65536);
        else if (option == "--tail")
            options.tailSeconds = parseSeconds (option, value(), 600.0);
        else if (option == "--bit-depth")
        {
            options.bitDepth = parseInteger (option, value(), 16, 32);
            if (options.bitDepth != 16 && options.bitDepth != 24 && options.bitDepth != 32)
                throw RenderError ("--bit-depth expects 16, 24 or 32");
        }
        else if (option == "--spectrogram")
            options.spectrogram = fileFromArgument (value());
        else if (option == "--stereo")
            options.stereoOutput = true;
        else if (option == "--compensate-latency")
            options.compensateLatency = true;
        else if (option == "--quiet")
            options.quiet = true;
        else
            throw RenderError (("unknown option '" + option + "' (--help lists the options)").toStdString());
    }

    if (options.mode == RenderOptions::Mode::render)
    {
        if (positional.size() != 2)
            throw RenderError ("expected an input and an output file (--help shows the usage)");
        options.input = fileFromArgument (positional[0]);
        options.output = fileFromArgument (positional[1]);
        if (options.input == options.output)
            throw RenderError ("the output file must not be the input file");
    }
    else if (! positional.isEmpty() && options.mode != RenderOptions::Mode::help)
    {
        throw RenderError (("unexpected argument '" + positional[0] + "'").toStdString());
    }

    return options;
}

juce::String usageText()
{
    return R"(Usage: polyvoxeter-render IN OUT [options]
Renders an audio file (WAV, AIFF, FLAC, Ogg) through Vexilor Polyvoxeter into a
WAV file at the input's sample rate. Mono stays mono unless --stereo is given.

Sound:
  --program N             program 1..12 (default 1)
  --channel A|B           program channel (default A)
  --preset FILE.tvxp      apply a preset file to the program channel
  --preset NAME           or a factory preset by its list name,
                          e.g. --preset "Harmonies/Fifths"
  --list-presets          print the factory presets with a line on each, then exit
  --set NAME=VALUE        set a parameter by name to the text a host shows,
                          e.g. --set pitch1SemiTone=+7 --set envelopeDryIn=Off
                          --set dryLevel=0.5 (repeatable; applied last)
  --list-parameters       print every parameter's name, value and ID, then exit

Rendering:
  --stereo                mono input to stereo output
  --block-size N          samples per processing block (default 512)
  --compensate-latency    trim the reported latency so the output lines up
                          with the input
  --tail SECONDS          silence rendered after the input on top of the
                          latency, so the last notes ring out (default 0.5)
  --bit-depth 16|24|32    output sample format; 32 is float (default 32)
  --spectrogram FILE.png  draw input and output spectrograms side by side
  --quiet                 no progress bar

Other:
  --generate-demo FILE    write a short melodic demo phrase as a WAV file
  --help                  this text
)";
}
