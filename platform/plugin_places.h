#pragma once
// Where one plug-in instance finds its files: the plug-in folder (default.fxb
// and the skin folders) and the store of its settings. The effect is made
// with them and hands them to its editor; nothing else in the process knows
// them, so two instances, or a test and a tool, may each have their own.

#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/module_path.h"
#include "platform/settings.h"

namespace platform {

struct PluginPlaces {
  // No plug-in folder (no default bank, no skins) and the system's store.
  PluginPlaces() = default;
  // The folder gets a trailing path separator when it has none; an empty
  // folder stays empty.
  explicit PluginPlaces(std::string pluginFolder, SettingsStore store = SettingsStore())
      : folder(std::move(pluginFolder)), settings(std::move(store)) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != pathSeparator()) folder += pathSeparator();
  }

  // What a module a host loaded uses: its own folder and the system's store.
  static PluginPlaces ofThisModule() { return PluginPlaces(moduleFolder()); }

  std::string folder;  // ends in the path separator; empty: none
  SettingsStore settings;
};

}  // namespace platform
