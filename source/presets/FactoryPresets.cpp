#include "FactoryPresets.h"

namespace Tavrik::Vexilor
{
namespace
{
// Far more than any factory set: a source tree this deep or large is damaged
// (a link pointing back up, say), and the copy gives up instead of hanging.
constexpr int deepestFactoryFolder = 16;
constexpr int mostFactoryEntries = 20000;

/** Copies what destination lacks; true when everything source holds is there afterwards. */
bool copyMissingFiles (const juce::File& source, const juce::File& destination, int depth, int& entries)
{
    if (depth > deepestFactoryFolder || ! destination.createDirectory().wasOk())
        return false;

    bool complete = true;
    for (const auto& entry : source.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (++entries > mostFactoryEntries)
            return false;

        const auto target = destination.getChildFile (entry.getFileName());
        if (entry.isDirectory())
            complete = copyMissingFiles (entry, target, depth + 1, entries) && complete;
        else if (target.isDirectory())
            complete = false;
        else if (! target.exists())
            complete = isRegularFile (entry) && entry.copyFileTo (target) && complete;
    }
    return complete;
}

bool copyMissingFiles (const juce::File& source, const juce::File& destination)
{
    int entries = 0;
    return copyMissingFiles (source, destination, 0, entries);
}
} // namespace

bool installFactoryPresets (const PresetFolders& folders, bool v100Copied)
{
    if (v100Copied)
        return true;

    const auto presetFolder = folders.presetFolder();
    if (folders.factorySource().isDirectory())
        v100Copied = copyMissingFiles (folders.factorySource(), presetFolder);

    if (! v100Copied && ! presetFolder.isDirectory() && folders.fallbackFactorySource().isDirectory())
        copyMissingFiles (folders.fallbackFactorySource(), presetFolder);

    return v100Copied;
}
} // namespace Tavrik::Vexilor
