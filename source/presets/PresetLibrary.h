#pragma once

#include "PresetFolders.h"
#include "PresetList.h"

#include <memory>

class VexilorPolyvoxeterAudioProcessor;

namespace Tavrik::Vexilor
{
/** The preset library as the top bar uses it, with no window: the scanned
    list, which entry is current, loading, saving, the modified check and
    stepping. Works on the processor's current program and its active channel
    through the processor's patch operations. Message thread only. */
class PresetLibrary
{
public:
    enum class LoadResult
    {
        loaded,           // the values were applied
        newerVersion,     // applied, but the preset was saved by a newer version: warn
        notLoaded,        // not a preset of ours (unreadable, not XML, another product): nothing changed
        noSuchPreset      // outside the list, or the file has gone: nothing happened
    };

    PresetLibrary (VexilorPolyvoxeterAudioProcessor& processor, PresetFolders folders = PresetFolders());

    const PresetFolders& getFolders() const { return folders; }
    const PresetList& getList() const { return list; }

    /** Rescans the preset folder (when the list is created, before its menu
        opens, after a save). */
    void refresh();

    /** The stored path of the current program's active channel. */
    juce::String currentPresetPath() const;

    /** The list index of the preset at a stored path (full or relative, either
        separator), else of "Init" at the top of the preset folder, else -1. */
    int findPresetIndex (const juce::String& path) const;
    /** findPresetIndex of the current preset path. */
    int currentIndex() const { return findPresetIndex (currentPresetPath()); }

    /** Applies a listed preset to the current program's active channel and
        makes it the channel's preset, also when the file is not a preset of
        ours, so that stepping moves on past it. The editor flags are set and
        the host is told either way. */
    LoadResult loadPresetAt (int index);

    /** The listed index delta places from the current preset, or -1 when
        that is outside the list (the button for it is disabled). */
    int stepTarget (int delta) const;

    /** Which navigation buttons are enabled with this list index selected:
        each exactly when its step lands on a listed preset. */
    struct NavigationButtons
    {
        bool previousEnabled = false;
        bool nextEnabled = false;
    };
    NavigationButtons navigationButtons (int index) const;

    /** True when the current channel's values differ (by 0.00001 or more)
        from the listed preset file it names. An unlisted, missing or
        unreadable file is never modified. */
    bool isModified();

    /** The text the list shows for the current preset: its name, with "*"
        when modified; empty when the current path is not listed. */
    juce::String currentDisplayText();

    /** The file a save to this path writes: relative paths are taken from the
        preset folder, and the preset extension is added when it is missing.
        Invalid when the path names nothing we may write. */
    juce::File saveTarget (const juce::String& path) const;

    /** True when saving to this path would replace an existing file: the
        caller asks the overwrite question first. */
    bool wouldOverwrite (const juce::String& path) const { return saveTarget (path).exists(); }

    /** Writes the current channel as a preset file at path (replacing the file
        in one step) and, when that worked, makes it the channel's preset and
        rescans. Missing folders are created inside the preset folder only.
        Nothing changes when the write fails; returns whether it worked. */
    bool savePreset (const juce::String& path);

    /** Title and message of the newer-version warning for a preset file. */
    static juce::String newerVersionTitle (const juce::File& file) { return file.getFileName(); }
    static juce::String newerVersionMessage();
    /** Title and message of the overwrite question for a preset name. */
    static juce::String overwriteTitle (const juce::String& presetName) { return presetName + " already exists."; }
    static juce::String overwriteMessage() { return "Do you want to replace it?"; }

private:
    const juce::XmlElement* cachedDocument (const juce::File& file);
    void setCurrentPresetPath (const juce::String& path);

    VexilorPolyvoxeterAudioProcessor& processor;
    PresetFolders folders;
    PresetList list;

    // The current preset's parsed document, read again only when the file changes:
    // the modified check runs whenever a parameter moves.
    struct CachedDocument
    {
        juce::File file;
        juce::Time modified;
        juce::int64 size = -1;
        std::unique_ptr<juce::XmlElement> xml;
    } cache;
};
} // namespace Tavrik::Vexilor
