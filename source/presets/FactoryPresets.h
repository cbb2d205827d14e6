#pragma once

#include "PresetFolders.h"

namespace Tavrik::Vexilor
{
/** Copies the factory presets the installer delivered into the user's preset
    folder, once: the editor calls it right after reading the settings file
    and keeps v100Copied for the settings file it writes on closing.

    - With v100Copied set, nothing happens.
    - Otherwise the versioned factory folder ("Ver.1.0.0") is copied with
      its sub-folders, and v100Copied becomes whether every file got there.
    - When that folder is absent and the user has no preset folder yet, the
      unversioned fallback ("All") is copied, leaving v100Copied clear so
      that the versioned set is tried again next time.

    A copy never replaces a file that is already in the preset folder: a
    factory preset the user has edited and saved keeps the user's version
    when the copy runs again (after the settings file was deleted, say), and
    a missing factory preset comes back. Hidden files are copied too.
    Returns the new v100Copied. Message thread. */
bool installFactoryPresets (const PresetFolders& folders, bool v100Copied);
} // namespace Tavrik::Vexilor
