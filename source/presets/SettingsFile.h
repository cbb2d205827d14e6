#pragma once

#include <juce_core/juce_core.h>

namespace Tavrik::Vexilor
{
/** What the editor keeps between openings, for every instance on the machine. */
struct EditorSettings
{
    static constexpr int baseSize = 650;
    // The window's own limits; a size read from the file is held to them.
    static constexpr int smallestSize = 460;
    static constexpr int largestSize = 1300;

    int defaultWidth = baseSize;
    int defaultHeight = baseSize;
    bool v100Copied = false; // the versioned factory presets have been copied

    bool operator== (const EditorSettings& other) const
    {
        return defaultWidth == other.defaultWidth && defaultHeight == other.defaultHeight && v100Copied == other.v100Copied;
    }
};

/** "VexilorPolyvoxeter.setting" in documents / "Tavrik" / "Settings".
    The editor reads it when it opens and writes it when it closes (and on
    "Set current as default"); the last editor to close wins. Message thread. */
class SettingsFile
{
public:
    explicit SettingsFile (juce::File documentsRoot = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    juce::File getFile() const { return file; }

    /** The stored settings. A missing, unreadable or oversized file, one that
        is not XML, and missing elements or attributes give the defaults
        (650, 650, not copied) for what they lack. The root's name is not
        checked. Sizes are held to the window's limits; one that is not a
        number reads as the base size. */
    EditorSettings read() const;

    /** Writes the settings, creating the folders; the file is replaced in one
        step, so a failed write leaves the old one. Returns false on failure
        (the editor carries on; a clear v100Copied only repeats the copy). */
    bool write (const EditorSettings& settings) const;

private:
    juce::File file;
};
} // namespace Tavrik::Vexilor
