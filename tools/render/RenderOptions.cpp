/*
 * Turns the argument list into a RenderOptions. Each argument starting with "--" is looked up in a
 * table whose rows say whether a value follows and how to store it. Everything else is collected
 * as positional arguments. After the loop, the mode decides how many positionals are allowed and
 * whether the output format and bit depth are resolved. Every problem goes through fail, which
 * throws RenderError, so parsing stops at the first bad argument. Options apply in the order
 * given, so a repeated option's last value wins; --set appends instead.
 */
#include "RenderOptions.h"

#include "RenderError.h"

namespace
{
[[noreturn]] void fail (const juce::String& message) { throw RenderError (message.toStdString()); }

// Used for every file option and for both positional files, so all of them share the "-" and
// empty-name checks. Relative names resolve against the working directory at parse time.
juce::File fileFromArgument (const juce::String& option, const juce::String& path)
{
    if (path == "-")
        fail (option + " needs a file name; standard input and output are not supported");
    if (path.isEmpty())
        fail (option + " needs a file name");
    // getChildFile keeps absolute paths and resolves relative ones.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** Plain decimal digits with an optional fraction: no sign, hex or exponent. */
bool isDecimal (const juce::String& text, bool allowFraction)
{
    // Without a point, whole is the entire text and fraction is empty: "12" gives "12" and "",
    // "1.5" gives "1" and "5". A second point, as in "1.2.3", ends up in fraction and fails the
    // digit check below.
    const auto whole = text.upToFirstOccurrenceOf (".", false, false);
    const auto fraction = text.fromFirstOccurrenceOf (".", false, false);
    const bool hasPoint = text.containsChar ('.');
    if (hasPoint && ! allowFraction)
        return false;
    // "." leaves both parts empty and is refused here. Only one part may be empty, so ".5" and
    // "5." are accepted.
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    return whole.containsOnly ("0123456789") && fraction.containsOnly ("0123456789");
}

int parseInteger (const juce::String& option, const juce::String& text, int minimum, int maximum)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.trimCharactersAtStart ("+");
    // Leading '+' signs are stripped, and the length test lets only one through: "+7" gives digits
    // "7" and 1 + 1 >= 2 passes, while "++7" gives 2 < 3 and fails. A minus sign fails isDecimal.
    // At most 9 digits keeps getIntValue below 2^31 before the range check.
    const bool valid = isDecimal (digits, false) && digits.length() <= 9 && digits.length() + 1 >= trimmed.length();
    const int value = valid ? digits.getIntValue() : 0;
    if (! valid || value < minimum || value > maximum)
        fail (option + " expects a whole number from " + juce::String (minimum) + " to " + juce::String (maximum) + ", not '"
              + text + "'");
    return value;
}

double parseSeconds (const juce::String& option, const juce::String& text, double maximum)
{
    const auto trimmed = text.trim();
    const bool valid = isDecimal (trimmed, true) && trimmed.length() <= 20;
    // No minimum test is needed: isDecimal allows no sign, so any valid value is at least 0. The
    // -1.0 never reaches the caller, because invalid text throws. The 20-character limit bounds
    // what getDoubleValue is given.
    const double value = valid ? trimmed.getDoubleValue() : -1.0;
    if (! valid || value > maximum)
        fail (option + " expects seconds from 0 to " + juce::String (maximum) + " as a decimal number, not '" + text + "'");
    return value;
}

ParameterAssignment parseAssignment (const juce::String& text)
{
    // Only the first '=' splits, so "name=a=b" gives value "a=b". Both sides are trimmed, and an
    // empty name or value is passed on without a check here.
    if (! text.containsChar ('='))
        fail ("--set expects NAME=VALUE, not '" + text + "'");
    return { text.upToFirstOccurrenceOf ("=", false, false).trim(), text.fromFirstOccurrenceOf ("=", false, false).trim() };
}

int parseChannel (const juce::String& text)
{
    // Case is ignored but the text is not trimmed, so "a" is accepted and " A" is refused.
    if (text.equalsIgnoreCase ("A"))
        return 0;
    if (text.equalsIgnoreCase ("B"))
        return 1;
    fail ("--channel expects A or B, not '" + text + "'");
}

int parseBitDepth (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Compared after trimming, so " 24 " is accepted while "024" is not.
    if (trimmed == "16" || trimmed == "24" || trimmed == "32")
        return trimmed.getIntValue();
    fail ("--bit-depth expects 16, 24 or 32, not '" + text + "'");
}

//==============================================================================
/** One command-line option. Flags take no value; the others take theirs as
    the next argument or after '='. New options are one more row. */
struct OptionSpec
{
    // Matched exactly against the part of the argument before any '='.
    const char* name;
    bool takesValue;
    // The table's lambdas capture nothing, so each converts to this plain function pointer.
    void (*apply) (RenderOptions&, const juce::String& value);
};

// findOption searches the rows in order and uses the first match, so each name must appear only
// once. usageText is a separate text, so a new row does not add its own help line.
const OptionSpec optionTable[] = {
    { "--help", false, [] (RenderOptions& o, const juce::String&) { o.mode = RenderOptions::Mode::help; } },
    { "--list-parameters", false, [] (RenderOptions& o, const juce::String&) { o.mode = RenderOptions::Mode::listParameters; } },
    { "--generate-demo", true,
      [] (RenderOptions& o, const juce::String& v)
      {
          o.mode = RenderOptions::Mode::generateDemo;
          o.output = fileFromArgument ("--generate-demo", v);
      } },
    { "--generate-scale-demo", true,
      [] (RenderOptions& o, const juce::String& v)
      {
          o.mode = RenderOptions::Mode::generateScaleDemo;
          o.output = fileFromArgument ("--generate-scale-demo", v);
      } },
    { "--midi", true, [] (RenderOptions& o, const juce::String& v) { o.midi = fileFromArgument ("--midi", v); } },
    { "--preset", true,
      [] (RenderOptions& o, const juce::String& v)
      {
          o.presetName = v; // a factory preset's list name when no such file exists
          // fileFromArgument still refuses an empty or "-" value, even when it is meant as a
          // factory preset name.
          o.preset = fileFromArgument ("--preset", v);
      } },
    { "--list-presets", false, [] (RenderOptions& o, const juce::String&) { o.mode = RenderOptions::Mode::listPresets; } },
    { "--set", true, [] (RenderOptions& o, const juce::String& v) { o.assignments.push_back (parseAssignment (v)); } },
    { "--program", true, [] (RenderOptions& o, const juce::String& v) { o.program = parseInteger ("--program", v, 1, 12) - 1; } },
    { "--channel", true, [] (RenderOptions& o, const juce::String& v) { o.channel = parseChannel (v); } },
    { "--block-size", true, [] (RenderOptions& o, const juce::String& v) { o.blockSize = parseInteger ("--block-size", v, 1, 65536); } },
    { "--tail", true, [] (RenderOptions& o, const juce::String& v) { o.tailSeconds = parseSeconds ("--tail", v, 600.0); } },
    { "--bit-depth", true, [] (RenderOptions& o, const juce::String& v) { o.bitDepth = parseBitDepth (v); } },
    { "--spectrogram", true,
      [] (RenderOptions& o, const juce::String& v)
      {
          o.spectrogram = fileFromArgument ("--spectrogram", v);
          // JUCE compares the extension without regard to case, so ".PNG" also passes.
          if (! o.spectrogram.hasFileExtension ("png"))
              fail ("--spectrogram writes a PNG picture: give a file name ending in .png, not '" + v + "'");
      } },
    { "--stereo", false, [] (RenderOptions& o, const juce::String&) { o.stereoOutput = true; } },
    { "--compensate-latency", false, [] (RenderOptions& o, const juce::String&) { o.compensateLatency = true; } },
    { "--quiet", false, [] (RenderOptions& o, const juce::String&) { o.quiet = true; } },
};

const OptionSpec* findOption (const juce::String& name)
{
    for (const auto& option : optionTable)
        if (name == option.name)
            return &option;
    return nullptr;
}

/** Chooses the output format from the extension and checks the bit depth against it. */
void resolveOutputFormat (RenderOptions& options)
{
    // Runs after the whole command line is read, so --bit-depth is checked the same way whether it
    // comes before or after the output name.
    if (options.output.isDirectory())
        fail ("cannot write " + options.output.getFullPathName() + ": it is a folder");
    options.outputFormat = outputFormatForFile (options.output);
    const auto format = options.outputFormat;
    // A depth of 0 means --bit-depth was not given, and the format's default fills it in. A given
    // depth is refused for Ogg outright, and for other formats unless bitDepthsFor lists it.
    if (options.bitDepth == 0)
        options.bitDepth = defaultBitDepth (format);
    else if (format == OutputFormat::ogg)
        fail ("--bit-depth does not apply to Ogg Vorbis output");
    else if (! bitDepthsFor (format).contains (options.bitDepth))
        fail ("--bit-depth " + juce::String (options.bitDepth) + " is not available for " + formatName (format) + " output; "
              + formatName (format) + " takes " + listOfBitDepths (format));
}
} // namespace

RenderOptions parseCommandLine (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray positional;
    bool optionsEnded = false;

    // position advances inside the loop: once for the argument, and once more when an option's
    // value is the next argument.
    for (int position = 0; position < arguments.size();)
    {
        const auto argument = arguments[position++];

        // "-" and "-x" count as positional, as does every argument after "--". A bare "-" is later
        // refused by fileFromArgument in render mode.
        if (optionsEnded || ! argument.startsWith ("--"))
        {
            positional.add (argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true; // what follows are file names, even when they start with "--"
            continue;
        }

        // For "--tail=2" the name is "--tail" and the value "2". For "--quiet=yes" the name is
        // found, but the flag refuses the value below.
        const bool hasInlineValue = argument.containsChar ('=');
        const auto name = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto* option = findOption (name);
        if (option == nullptr)
            fail ("unknown option '" + name + "' (--help lists the options)");

        juce::String value;
        if (! option->takesValue)
        {
            if (hasInlineValue)
                fail (name + " takes no value, not '" + argument.fromFirstOccurrenceOf ("=", false, false) + "'");
        }
        else if (hasInlineValue)
            value = argument.fromFirstOccurrenceOf ("=", false, false);
        else if (position < arguments.size())
            value = arguments[position++];
        else
            fail (name + " needs a value");

        option->apply (options, value);
    }

    // Render mode needs exactly two positionals. The other modes accept none, except help, which
    // ignores any it is given.
    if (options.mode == RenderOptions::Mode::render)
    {
        if (positional.size() != 2)
            fail ("expected an input and an output file (--help shows the usage)");
        options.input = fileFromArgument ("the input", positional[0]);
        options.output = fileFromArgument ("the output", positional[1]);
    }
    else if (! positional.isEmpty() && options.mode != RenderOptions::Mode::help)
    {
        fail ("unexpected argument '" + positional[0] + "'");
    }

    // Only the modes that write an audio file resolve the format; the list and help modes never
    // check --bit-depth. In the demo modes the output comes from the option's own file.
    if (options.mode == RenderOptions::Mode::render || options.mode == RenderOptions::Mode::generateDemo
        || options.mode == RenderOptions::Mode::generateScaleDemo)
        resolveOutputFormat (options);

    return options;
}

// The help text is returned as one raw string, so its line breaks are printed exactly as written.
juce::String usageText()
{
    return R"(Usage: polyvoxeter-render IN OUT [options]
Renders an audio file (WAV, AIFF, FLAC, Ogg Vorbis) through Vexilor Polyvoxeter
at the input's sample rate. OUT's extension chooses the format: .wav, .aif or
.aiff, .flac, .ogg. Mono stays mono unless --stereo is given.

Sound:
  --program N             program 1..12 (default 1)
  --channel A|B           program channel (default A)
  --preset FILE.tvxp      apply a preset file to the program channel
  --preset NAME           or a factory preset by its list name,
                          e.g. --preset "Harmonies/Fifths"
  --list-presets          print the factory presets, one line each, then exit
  --set NAME=VALUE        set a parameter by name or ID, in the window's units:
                          --set pitch3SemiTone=+7 --set dryLevel=-6dB
                          --set lowpassFreq=1000Hz --set pitch1Panning=L30
                          --set detuneCent=+10 --set envelopeDryIn=Off
                          --set formantOn=On --set formantShift=-2.5
                          --set harmonyMode=Scale --set harmonyKey=A
                          --set harmonyScale="Natural Minor"
                          (a bare number is the 0..1 value for levels, pans,
                          frequency and attack; repeatable; applied last)
  --list-parameters       print every parameter's name, value, window text,
                          ID and accepted texts, then exit
  --midi FILE.mid         play a standard MIDI file's keys along with the
                          input (all tracks, times from its tempo map), for
                          --set harmonyMode=MIDI; events land on the block
                          they fall in

Rendering:
  --stereo                mono input to stereo output
  --block-size N          samples per processing block (default 512)
  --compensate-latency    trim the reported latency so the output lines up
                          with the input
  --tail SECONDS          silence rendered after the input on top of the
                          latency, so the last notes ring out (default 0.5)
  --bit-depth 16|24|32    WAV: 16, 24 or 32 (float, the default);
                          AIFF and FLAC: 16 or 24 (default 24); not for Ogg
  --spectrogram FILE.png  draw input and output spectrograms side by side
  --quiet                 no progress bar

Other:
  --generate-demo FILE    write a short melodic demo phrase (format by its
                          extension)
  --generate-scale-demo FILE
                          write a short sung-like melody in A minor, for
                          --set harmonyMode=Scale --set harmonyKey=A
                          --set harmonyScale="Natural Minor"
  --help                  this text
  --                      the arguments after it are file names

Files are never read from standard input or written to standard output. IN,
OUT and FILE.png must be three different files; OUT replaces an existing file
only when that is a regular file you may write.
)";
}
