#pragma once
// The one stored setting: the folder name of the chosen skin, SkinName.
//
// On Windows it is the string value SkinName under HKEY_LOCAL_MACHINE, key
// Software\Velkora\Tonmark. Elsewhere it is the line "SkinName=<name>" of the
// per-user file $XDG_CONFIG_HOME/Velkora/Tonmark/settings (~/.config/... when
// the variable is unset or not absolute); other lines of that file are kept
// when it is rewritten, and it is replaced atomically.
//
// Tests and tools keep the store in a file of their own, on every system:
// the environment variable TONMARK_SETTINGS_FILE, or the override below,
// names that file.

#include <cstddef>
#include <string>

namespace platform {

// Longest stored name; longer values read as missing.
constexpr std::size_t kMaxSkinNameLength = 259;

// The stored name. False when nothing is stored or it cannot be read.
bool readSkinName(std::string& name);

// Stores the name. False when the store cannot be written (no rights, no
// home folder) or the name is longer than kMaxSkinNameLength.
bool writeSkinName(const std::string& name);

// The folder that holds the store, ending in the path separator: where
// programs of the system keep their own per-user state beside SkinName
// (on Windows, where the store is the registry, the folder of the test
// file, or %APPDATA%\Velkora\Tonmark). Empty when there is none.
std::string settingsFolder();

// Writes contents to path under a temporary name beside it and renames it
// over path, creating missing folders first: a reader sees the old file or
// the new one, never a part.
bool writeFileAtomically(const std::string& path, const std::string& contents);

// Keeps the store in this file instead; an empty path restores the default.
// Takes precedence over TONMARK_SETTINGS_FILE.
void setSettingsFileOverride(const std::string& path);

#ifdef _WIN32
// Tests under wine: the registry key (under HKEY_LOCAL_MACHINE) to use
// instead of Software\Velkora\Tonmark; empty restores it.
void setSettingsRegistryKeyOverride(const std::string& key);
#endif

}  // namespace platform
