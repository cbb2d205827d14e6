/*
 * Turns a stored preset path into a file under this machine's preset folder. Windows full paths
 * are remapped through their "Presets/VexilorPolyvoxeter" part, other absolute paths are used as
 * they are, and relative paths are read with either separator.
 */
#include "PresetFolders.h"

#include <filesystem>

namespace Tavrik::Vexilor
{
namespace
{
bool isWindowsFullPath (const juce::String& path)
{
    // "C:\x" and "d:/x" both count; the UNC form needs a leading double backslash.
    const bool driveLetter = path.length() >= 3 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'
                             && (path[2] == '\\' || path[2] == '/');
    return driveLetter || path.startsWith ("\\\\");
}

/** The part of a Windows full path below its "Presets\VexilorPolyvoxeter"
    folder, with '/' separators; empty when it has none. */
juce::String relativeToWindowsPresetFolder (const juce::String& path)
{
    const auto slashed = path.replaceCharacter ('\\', '/');
    const juce::String marker ("/Presets/VexilorPolyvoxeter/");
    // The last marker wins, and the match ignores case, but the substring comes from the original
    // text so the file name keeps its case. For example,
    // "E:\Presets\VexilorPolyvoxeter\Specials\Organ.tvxp" gives "Specials/Organ.tvxp".
    const int at = slashed.toLowerCase().lastIndexOf (marker.toLowerCase());
    return at < 0 ? juce::String() : slashed.substring (at + marker.length());
}
} // namespace

PresetFolders::PresetFolders (juce::File documentsRoot, juce::File sharedDataRoot)
    : documents (std::move (documentsRoot)), shared (std::move (sharedDataRoot))
{
}

juce::File PresetFolders::resolvePresetPath (const juce::String& path) const
{
    if (path.trim().isEmpty())
        return {};

    juce::String relative;
    // This is tested first on every system, so a Windows full path is always remapped rather than
    // used as it stands.
    if (isWindowsFullPath (path))
        relative = relativeToWindowsPresetFolder (path);
    else if (juce::File::isAbsolutePath (path))
        return juce::File (path);
    else
        relative = path.replaceCharacter ('\\', '/');

    if (relative.isEmpty())
        return {};

    const auto folder = presetFolder();
    const auto file = folder.getChildFile (relative);
    // This rejects any relative path that climbs out of the folder through "..".
    return file.isAChildOf (folder) ? file : juce::File();
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    // The error_code overload reports failure as false instead of throwing.
    return file != juce::File() && std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}
} // namespace Tavrik::Vexilor
