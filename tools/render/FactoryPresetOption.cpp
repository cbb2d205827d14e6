#include "FactoryPresetOption.h"

#include "FactoryPresetBuilder.h"
#include "PresetDocument.h"
#include "RenderError.h"

juce::String applyPresetOption (VexilorPolyvoxeterAudioProcessor& processor, const RenderOptions& options)
{
    if (options.preset.exists())
        return applyPresetFile (processor, options.preset);

    // The factory set is built into the renderer from the same table as the
    // installed files, so a name works wherever the renderer runs.
    const auto* row = findFactoryPreset (options.presetName);
    if (row == nullptr)
        throw RenderError (("cannot open preset " + options.preset.getFullPathName() + ": no such file, and no factory preset is named '"
                            + options.presetName + "' (--list-presets lists them)")
                               .toStdString());

    const auto document = createFactoryPresetDocument (*row);
    processor.loadPatchXml (&document, true);
    // The program takes the preset's name, as it does in the plug-in.
    auto& program = processor.programs[(size_t) processor.getCurrentProgram()];
    program.presetPath[(size_t) program.activeChannel] = factoryRelativePath (*row);
    return {};
}

void printFactoryPresetList (std::ostream& out)
{
    int width = 0;
    for (const auto& row : factoryPresetTable())
        width = std::max (width, factoryListName (row).length());

    for (const auto& row : factoryPresetTable())
        out << factoryListName (row).paddedRight (' ', width + 2) << row.description << "\n";
}
