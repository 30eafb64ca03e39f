#pragma once
// The one stored setting: the folder name of the chosen skin, SkinName.
//
// On Windows it is the string value SkinName under HKEY_LOCAL_MACHINE, key
// Software\Velkora\Tonmark. Elsewhere it is the line "SkinName=<name>" of the
// per-user file $XDG_CONFIG_HOME/Velkora/Tonmark/settings (~/.config/... when
// the variable is unset or not absolute); other lines of that file are kept
// when it is rewritten, and it is replaced atomically.
//
// Each object that reads or writes the setting is given its store (a
// SettingsStore): the system's, or a file of its own (tests and tools, on
// every system). The environment variable TONMARK_SETTINGS_FILE, when set,
// names the file of the system's store (so a test can give one to a plug-in
// a host loads).

#include <cstddef>
#include <string>

namespace platform {

// Longest stored name; longer values read as missing.
constexpr std::size_t kMaxSkinNameLength = 259;

class SettingsStore {
 public:
  // The system's store, or the file TONMARK_SETTINGS_FILE names when the
  // store is made.
  SettingsStore();
  // The store kept in this file, on every system; an empty path gives the
  // system's store.
  explicit SettingsStore(std::string file);
#ifdef _WIN32
  // The registry key (under HKEY_LOCAL_MACHINE) instead of
  // Software\Velkora\Tonmark: for tests under wine.
  static SettingsStore inRegistryKey(std::string key);
#endif

  // The stored name. False when nothing is stored or it cannot be read.
  bool readSkinName(std::string& name) const;

  // Stores the name. False when the store cannot be written (no rights, no
  // home folder) or the name is longer than kMaxSkinNameLength.
  bool writeSkinName(const std::string& name) const;

  // The folder that holds the store, ending in the path separator: where
  // programs of the system keep their own per-user state beside SkinName
  // (on Windows, where the store is the registry, the folder of the store's
  // file, or %APPDATA%\Velkora\Tonmark). Empty when there is none.
  std::string folder() const;

 private:
  std::string file_;  // empty: the system's own store
#ifdef _WIN32
  std::string registryKey_;
#endif
};

// Writes contents to path under a temporary name beside it and renames it
// over path, creating missing folders first: a reader sees the old file or
// the new one, never a part.
bool writeFileAtomically(const std::string& path, const std::string& contents);

}  // namespace platform
