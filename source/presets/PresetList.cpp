/*
 * Scans a preset folder into a menu tree and a flat file list. scan resets all state and calls
 * fill, which recurses through each folder's sub-folders before its own presets, appending every
 * preset to presetFiles and its index to the current menu. The entriesSeen counter and the depth
 * limit are shared across the whole walk and bound it. indexOf and initIndex then search the
 * finished list.
 */
#include "PresetList.h"

#include "PresetFolders.h"

namespace Tavrik::Vexilor
{
namespace
{
juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& wildcard)
{
    // Not recursive: fill does the descent itself so that it can count entries and limit depth.
    auto children = folder.findChildFiles (whatToFind | juce::File::ignoreHiddenFiles, false, wildcard);

    // Natural order ignoring case, as a musician reads a list. Equal names
    // (differing only in case or extension) fall back to a plain comparison
    // so the order never depends on the file system.
    struct NaturalOrder
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            // Example: "Pad 2" sorts before "Pad 10". "pad.x" and "Pad.y" tie on the name, then
            // fall back to a case-sensitive comparison of the full names.
            const int byName = a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false);
            return byName != 0 ? byName : a.getFileName().compare (b.getFileName());
        }
    } order;
    children.sort (order);
    return children;
}
} // namespace

void PresetList::scan (const juce::File& folder)
{
    presetFolder = folder;
    // Cleared before the directory test, so a missing folder leaves an empty list, and every scan
    // starts with the full entry budget.
    presetFiles.clearQuick();
    root = {};
    entriesSeen = 0;

    if (folder.isDirectory())
        fill (root, folder, 0);
}

void PresetList::fill (Menu& menu, const juce::File& folder, int depth)
{
    for (const auto& subFolder : sortedChildren (folder, juce::File::findDirectories, "*"))
    {
        // Folders and files count alike across the whole scan. Once past the limit, each level
        // returns on its next entry, leaving a partial tree.
        if (++entriesSeen > mostEntries)
            return;

        Menu subMenu;
        subMenu.name = subFolder.getFileName();
        // With deepestFolder 16, a sub-folder found at depth 15 is still listed but not filled, so
        // it shows as an empty sub-menu.
        if (depth + 1 < deepestFolder)
            fill (subMenu, subFolder, depth + 1);
        menu.subMenus.push_back (std::move (subMenu));
    }

    for (const auto& file : sortedChildren (folder, juce::File::findFiles, juce::String ("*.") + PresetFolders::presetExtension))
    {
        if (++entriesSeen > mostEntries)
            return;

        // The index is taken before add, so it equals the file's position in presetFiles.
        menu.items.push_back (presetFiles.size());
        presetFiles.add (file);
    }
}

int PresetList::indexOf (const juce::File& file) const
{
    if (file == juce::File())
        return -1;

    const auto path = file.getFullPathName();
    for (int i = 0; i < presetFiles.size(); ++i)
        if (presetFiles.getReference (i).getFullPathName().equalsIgnoreCase (path))
            return i;
    return -1;
}

int PresetList::initIndex() const
{
    // Only the top folder is checked; an Init preset in a sub-folder does not count.
    return indexOf (presetFolder.getChildFile (juce::String ("Init.") + PresetFolders::presetExtension));
}
} // namespace Tavrik::Vexilor
