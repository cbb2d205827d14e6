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

int limitSize (int size) { return juce::jlimit (EditorSettings::smallestSize, EditorSettings::largestSize, size); }
} // namespace

SettingsFile::SettingsFile (juce::File documentsRoot)
    : file (PresetFolders (std::move (documentsRoot)).settingsFolder().getChildFile ("VexilorPolyvoxeter.setting"))
{
}

EditorSettings SettingsFile::read() const
{
    EditorSettings settings;
    const auto xml = readXmlFile (file);
    if (xml == nullptr)
        return settings;

    if (const auto* plugin = xml->getChildByName (pluginProperties))
    {
        settings.defaultWidth = limitSize (plugin->getIntAttribute (widthName, EditorSettings::baseSize));
        settings.defaultHeight = limitSize (plugin->getIntAttribute (heightName, EditorSettings::baseSize));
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
    root.createNewChildElement (presetProperties)->setAttribute (copiedName, settings.v100Copied ? "true" : "false");

    return file.getParentDirectory().createDirectory().wasOk() && root.writeTo (file);
}
} // namespace Tavrik::Vexilor
