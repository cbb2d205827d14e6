#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Tavrik::Vexilor
{
/** The preset folder scanned into the list the top bar shows: a tree of
    sub-menus (one per sub-folder, any depth) and preset items. Items are
    numbered depth first, every sub-folder's presets before the presets of
    its parent, so item id i + 1 is files()[i]. Folders and files are each
    sorted by name, ignoring case, with digit runs compared by value ("Pad 2"
    before "Pad 10"). Hidden files and folders are skipped; empty sub-folders
    stay as empty sub-menus. A missing preset folder gives an empty list. */
class PresetList
{
public:
    /** One sub-menu: a folder's sub-folders first, then its presets. */
    struct Menu
    {
        juce::String name; // the folder's name; empty for the top
        std::vector<Menu> subMenus;
        std::vector<int> items; // indices into files(), in menu order
    };

    // A folder tree this deep or this large is not a preset library (a link
    // that points back up the tree, say); the scan stops there rather than
    // hang the window.
    static constexpr int deepestFolder = 16;
    static constexpr int mostEntries = 20000;

    PresetList() = default;

    /** Rescans presetFolder. */
    void scan (const juce::File& presetFolder);

    const juce::Array<juce::File>& files() const { return presetFiles; }
    int size() const { return presetFiles.size(); }
    const Menu& menu() const { return root; }
    juce::File folder() const { return presetFolder; }

    static int itemIdForIndex (int index) { return index + 1; }
    /** The name shown for a preset: its file name without extension. */
    static juce::String displayName (const juce::File& file) { return file.getFileNameWithoutExtension(); }

    /** The listed index of a file, comparing full paths without regard to
        case as the list does everywhere; -1 when not listed. */
    int indexOf (const juce::File& file) const;

    /** The index of the preset "Init" at the top of the preset folder, or -1. */
    int initIndex() const;

private:
    void fill (Menu& menu, const juce::File& folder, int depth);

    juce::File presetFolder;
    juce::Array<juce::File> presetFiles;
    Menu root;
    int entriesSeen = 0;
};
} // namespace Tavrik::Vexilor
