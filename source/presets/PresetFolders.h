#pragma once

#include <juce_core/juce_core.h>

namespace Tavrik::Vexilor
{
/** Where the plug-in's files live. The user's files sit under the documents
    folder, what the installer delivers under the machine-wide application
    data folder (/opt on Linux). Both roots are arguments so that tests and
    tools can work on scratch folders. */
class PresetFolders
{
public:
    static constexpr const char* presetExtension = "tvxp";

    explicit PresetFolders (juce::File documentsRoot = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                            juce::File sharedDataRoot = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory));

    juce::File makerFolder() const { return documents.getChildFile ("Tavrik"); }
    juce::File presetsRoot() const { return makerFolder().getChildFile ("Presets"); }
    juce::File presetFolder() const { return presetsRoot().getChildFile ("VexilorPolyvoxeter"); }
    juce::File settingsFolder() const { return makerFolder().getChildFile ("Settings"); }

    juce::File sharedMakerFolder() const { return shared.getChildFile ("Tavrik"); }
    juce::File factorySource() const { return factoryRoot().getChildFile ("Ver.1.0.0"); }
    juce::File fallbackFactorySource() const { return factoryRoot().getChildFile ("All"); }
    juce::File manualsFolder() const { return sharedMakerFolder().getChildFile ("User Manuals"); }

    /** The file a stored preset path names, or an invalid File when it names
        none we may use.

        A full path stays as it is. A relative path is taken from the preset
        folder. Paths are stored with the backslash separator of the systems
        the plug-in was first made for ("Specials\Better Organ.tvxp"); on a
        system whose separator is '/', a backslash in a relative path is read
        as a separator, so such a path finds the same preset on every system.
        A Windows full path (a drive letter or a UNC share) from a session
        moved between machines finds the same preset when it lies under a
        "Presets\VexilorPolyvoxeter" folder. A relative path that climbs out
        of the preset folder ("..\..\x") comes from a damaged or hostile
        session and names nothing. */
    juce::File resolvePresetPath (const juce::String& path) const;

private:
    juce::File factoryRoot() const { return sharedMakerFolder().getChildFile ("Default Presets").getChildFile ("VexilorPolyvoxeter"); }

    juce::File documents, shared;
};

/** True for an existing regular file: not a folder, device or pipe (reading
    a pipe named like a preset would block forever). */
bool isRegularFile (const juce::File& file);
} // namespace Tavrik::Vexilor
