// polyvoxeter-manual-facts: writes the parts of the user manual that must
// match the product (control tables, latency, presets, figures in the text)
// from the processor itself, and the stand-in pictures the manual uses until
// the real ones can be drawn.

#include "ControlFacts.h"
#if POLYVOXETER_MANUAL_FACTORY_PRESETS
 #include "FactoryPresetTable.h"
#endif
#include "PlaceholderPicture.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Polyvoxeter.h"
#include "ValueText.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace Tavrik::Vexilor::Manual;
namespace ValueText = Tavrik::Vexilor::ValueText;

/** Text inside a table cell or a substitution: nothing reStructuredText would read as markup. */
juce::String plain (const juce::String& text)
{
    // Backslashes are doubled first, so the backslashes added before the other characters are not
    // doubled again; "a*b" becomes "a\*b".
    return text.replace ("\\", "\\\\").replace ("*", "\\*").replace ("`", "\\`").replace ("|", "\\|");
}

// Wraps the text as an inline literal without escaping it.
juce::String literal (const juce::String& text) { return "``" + text + "``"; }

struct ListTable
{
    // Writes the list-table directive with one header row and the widths, then the headings as the
    // first row.
    ListTable (juce::String caption, juce::StringArray headings, juce::String columnWidths)
    {
        text << ".. list-table:: " << caption << "\n"
             << "   :header-rows: 1\n"
             << "   :widths: " << columnWidths << "\n\n";
        addRow (headings);
    }

    // Each row is a list item whose first cell starts with "* -" and the rest with "-"; rows
    // should have as many cells as the headings.
    void addRow (const juce::StringArray& cells)
    {
        for (int i = 0; i < cells.size(); ++i)
            text << (i == 0 ? "   * - " : "     - ") << (cells[i].isEmpty() ? juce::String ("\\ ") : cells[i]) << "\n";
    }

    juce::String text;
};

juce::String controlTable (VexilorPolyvoxeterAudioProcessor& processor, bool settingsPanel)
{
    // One table per panel, chosen by the descriptions' settings flag.
    ListTable table (settingsPanel ? "Controls of the settings panel" : "Controls of the front panel",
                     { "Control", "Parameter", "Range", "Default", "Notes" },
                     // The pan knobs' default text is long; the front panel's ranges are.
                     settingsPanel ? "18 21 16 20 25" : "20 25 19 12 24");
    for (const auto& description : controlDescriptions())
    {
        if (description.onSettingsPanel != settingsPanel)
            continue;
        const auto row = describeControl (processor, description);
        table.addRow ({ plain (row.control), literal (row.parameterName), plain (row.range), plain (row.defaultValue),
                        plain (row.effect) });
    }
    return table.text;
}

juce::String samplesAndMilliseconds (int samples, double sampleRate)
{
    // Zero is shown bare, without milliseconds; 480 samples at 48000 Hz gives "480 (10.0 ms)".
    if (samples == 0)
        return "0";
    return juce::String (samples) + " (" + juce::String (1000.0 * samples / sampleRate, 1) + " ms)";
}

juce::String rateText (double sampleRate)
{
    // One decimal, then the trailing zero and point go: 44100 gives "44.1 kHz", 48000 gives "48
    // kHz".
    return juce::String (sampleRate / 1000.0, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " kHz";
}

juce::String latencyTable()
{
    ListTable table ("Latency reported to the host, in samples (and milliseconds)",
                     { "Sample rate", "DRY SIGNAL ALIGN on", "ALIGN off, envelope on the dry signal", "Both off" },
                     "19 27 31 23");
    // Three measurements per rate, each with its own fresh processor, one for each column after
    // the rate.
    for (auto rate : latencyTableRates())
        table.addRow ({ rateText (rate), samplesAndMilliseconds (measureLatency (rate, true, true), rate),
                        samplesAndMilliseconds (measureLatency (rate, false, true), rate),
                        samplesAndMilliseconds (measureLatency (rate, false, false), rate) });
    return table.text;
}

juce::String substitution (const juce::String& name, const juce::String& text)
{
    // A reStructuredText substitution definition, so the prose can write |name| and get the text.
    return ".. |" + name + "| replace:: " + text + "\n";
}

/** Figures the prose quotes, defined once here so that the text cannot disagree with the product. */
juce::String factSubstitutions (VexilorPolyvoxeterAudioProcessor& processor)
{
    juce::String text;
    // Each figure comes from the processor, the build's plug-in definitions or the editor's sizes,
    // never from typed text.
    text << substitution ("product", processor.getName())
         << substitution ("version", JucePlugin_VersionString)
         << substitution ("lv2-uri", literal (JucePlugin_LV2URI))
         << substitution ("programs", juce::String (processor.getNumPrograms()))
         << substitution ("parameters", juce::String (processor.getParameters().size()))
         << substitution ("default-program", processor.getProgramName (0))
         << substitution ("level-max", ValueText::levelText (1.0))
         << substitution ("attack-max", ValueText::attackText (1.0))
         << substitution ("window-smallest", juce::String (VexilorPolyvoxeterAudioProcessorEditor::smallestSize))
         << substitution ("window-base", juce::String (VexilorPolyvoxeterAudioProcessorEditor::baseSize))
         << substitution ("window-largest", juce::String (VexilorPolyvoxeterAudioProcessorEditor::largestSize));

    for (auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // Truncated to whole kilohertz, so 44100 gives the suffix "44k".
        const auto suffix = juce::String ((int) (rate / 1000.0)) + "k";
        // Each value is measured twice, once for samples and once for milliseconds, each time on a
        // fresh processor; alignment is measured with the envelope off the dry signal, the
        // envelope with alignment off.
        text << substitution ("align-latency-" + suffix,
                              juce::String (measureLatency (rate, true, false)) + " samples ("
                                  + juce::String (1000.0 * measureLatency (rate, true, false) / rate, 1) + " ms)")
             << substitution ("envelope-latency-" + suffix,
                              juce::String (measureLatency (rate, false, true)) + " samples ("
                                  + juce::String (1000.0 * measureLatency (rate, false, true) / rate, 1) + " ms)");
    }
    return text;
}

/** The factory presets, from the preset library's table when the build has it,
    otherwise the programs a fresh instance holds. */
juce::String presetTable (VexilorPolyvoxeterAudioProcessor& processor)
{
    ListTable table ("Factory presets", { "Preset", "What it does" }, "30 70");
#if POLYVOXETER_MANUAL_FACTORY_PRESETS
    juce::ignoreUnused (processor);
    for (const auto& preset : factoryPresetTable())
    {
        const juce::String category (preset.category);
        // A preset with a category is listed as "category / name", one without just by its name.
        table.addRow ({ plain ((category.isEmpty() ? juce::String() : category + " / ") + preset.name),
                        plain (preset.description) });
    }
#else
    juce::StringArray names;
    // Repeated program names are listed only once, each with the same description.
    for (int program = 0; program < processor.getNumPrograms(); ++program)
        names.addIfNotAlreadyThere (processor.getProgramName (program));
    for (const auto& name : names)
        table.addRow ({ plain (name), "The sound of a fresh instance: octaves one and two octaves around the "
                                      "note, a light detune, the swell and a warm low-pass." });
#endif
    return table.text;
}

bool writeText (const juce::File& file, const juce::String& text)
{
    // Writes without a Unicode header and with line-feed line endings, replacing any existing
    // file.
    if (file.replaceWithText (text, false, false, "\n"))
        return true;
    std::cerr << "polyvoxeter-manual-facts: cannot write " << file.getFullPathName() << "\n";
    return false;
}

int writeFacts (const juce::File& folder)
{
    // Also passes when the folder already exists.
    if (! folder.createDirectory())
    {
        std::cerr << "polyvoxeter-manual-facts: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    VexilorPolyvoxeterAudioProcessor processor;
    // The && chain stops at the first file that fails, so later files are not written.
    const bool written = writeText (folder.getChildFile ("controls-front.rst"), controlTable (processor, false))
                         && writeText (folder.getChildFile ("controls-settings.rst"), controlTable (processor, true))
                         && writeText (folder.getChildFile ("latency.rst"), latencyTable())
                         && writeText (folder.getChildFile ("facts.rst"), factSubstitutions (processor))
                         && writeText (folder.getChildFile ("presets.rst"), presetTable (processor));
    return written ? 0 : 1;
}

/** What the manual's text must contain, one item a line: every control and parameter
    name, and the figures of every table row, as the processor gives them today. */
int printExpectedText()
{
    VexilorPolyvoxeterAudioProcessor processor;
    for (const auto& description : controlDescriptions())
    {
        const auto row = describeControl (processor, description);
        // Four lines per control: parameter name, control name, range and default; the notes are
        // not printed.
        std::cout << row.parameterName << "\n" << row.control << "\n" << row.range << "\n" << row.defaultValue << "\n";
    }
    // Every host parameter, so one the control tables leave out is missed.
    for (const auto& parameter : Tavrik::Vexilor::parameterTable)
        std::cout << parameter.name << "\n";
    for (auto rate : latencyTableRates())
    {
        std::cout << rateText (rate) << "\n";
        // Only the alignment-on and alignment-off columns with the envelope on the dry signal are
        // printed, not the column with both off.
        for (auto align : { true, false })
            std::cout << samplesAndMilliseconds (measureLatency (rate, align, true), rate) << "\n";
    }
    return 0;
}

int usage()
{
    std::cerr << "usage: polyvoxeter-manual-facts --facts FOLDER\n"
                 "       polyvoxeter-manual-facts --placeholder FILE.png WIDTH HEIGHT TITLE\n"
                 "       polyvoxeter-manual-facts --expected-text\n";
    // Exit code 2 marks wrong usage, kept apart from the 1 that a failed write returns.
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    // Starts JUCE's GUI subsystems for the whole run, since the processor and the image code use
    // them.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Each mode is picked by its flag and an exact argument count; any other combination prints
    // the usage.
    if (args.size() == 2 && args[0] == "--facts")
        return writeFacts (cwd.getChildFile (args[1]));
    if (args.size() == 5 && args[0] == "--placeholder")
    {
        // Text that is not a number reads as 0 and so fails the size check below.
        const auto width = args[2].getIntValue(), height = args[3].getIntValue();
        // Both sides must be between 16 and 4000 pixels.
        if (width < 16 || width > 4000 || height < 16 || height > 4000)
            return usage();
        return writePlaceholderPicture (cwd.getChildFile (args[1]), width, height, args[4]) ? 0 : 1;
    }
    if (args.size() == 1 && args[0] == "--expected-text")
        return printExpectedText();
    return usage();
}
