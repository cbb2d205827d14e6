/*
 * Keeps the editor settings in a small XML file under the settings folder. read parses the file
 * through readXmlFile and falls back to the EditorSettings defaults for anything absent or
 * malformed. write rebuilds the whole document from an EditorSettings. Both use the names below,
 * so renaming one stops existing files from being read.
 */
#include "SettingsFile.h"

#include "PresetFolders.h"
#include "XmlFiles.h"

namespace Tavrik::Vexilor
{
namespace
{
constexpr auto rootName = "tavrikPluginProperty";
constexpr auto pluginProperties = "PluginProperties";
constexpr auto presetProperties = "PresetProperties";
constexpr auto widthName = "defaultWidth";
constexpr auto heightName = "defaultHeight";
constexpr auto copiedName = "v100Copied";

/** A size attribute held to the window's limits; a missing or non-numeric one gives the base size. */
int readSize (const juce::XmlElement& element, const char* name)
{
    const auto text = element.getStringAttribute (name).trim();
    // Only signs and digits pass, so "650px" or "6.5e2" give the base size rather than a partial
    // parse.
    if (text.isEmpty() || ! text.containsOnly ("+-0123456789"))
        return EditorSettings::baseSize;
    // Read as a 64-bit number, so that a huge one is held to the limit instead of wrapping.
    return (int) juce::jlimit ((juce::int64) EditorSettings::smallestSize, (juce::int64) EditorSettings::largestSize, text.getLargeIntValue());
}
} // namespace

SettingsFile::SettingsFile (juce::File documentsRoot)
    : file (PresetFolders (std::move (documentsRoot)).settingsFolder().getChildFile ("VexilorPolyvoxeter.setting"))
{
}

EditorSettings SettingsFile::read() const
{
    EditorSettings settings;
    const auto xml = readXmlFile (file);
    // No file, or text the markup check rejects, gives all defaults.
    if (xml == nullptr)
        return settings;

    // Each child is optional; a missing one leaves its fields at their defaults.
    if (const auto* plugin = xml->getChildByName (pluginProperties))
    {
        settings.defaultWidth = readSize (*plugin, widthName);
        settings.defaultHeight = readSize (*plugin, heightName);
    }
    if (const auto* presets = xml->getChildByName (presetProperties))
        settings.v100Copied = presets->getBoolAttribute (copiedName, false);
    return settings;
}

bool SettingsFile::write (const EditorSettings& settings) const
{
    juce::XmlElement root (rootName);
    auto* plugin = root.createNewChildElement (pluginProperties);
    plugin->setAttribute (widthName, settings.defaultWidth);
    plugin->setAttribute (heightName, settings.defaultHeight);
    // Written as the words true or false, which getBoolAttribute reads back.
    root.createNewChildElement (presetProperties)->setAttribute (copiedName, settings.v100Copied ? "true" : "false");

    // The && means writeTo is not tried when the folder could not be created.
    return file.getParentDirectory().createDirectory().wasOk() && root.writeTo (file);
}
} // namespace Tavrik::Vexilor
