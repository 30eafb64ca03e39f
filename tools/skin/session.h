#pragma once
// The plug-in and its editor on one skin folder, headless, for the tool's
// commands: the folder's parent is the plug-in folder (so wizard files and
// the skin list resolve as in the plug-in), every message is collected and
// every load reports to the session's diagnostics. Everything is undone at
// destruction.

#include <cstddef>
#include <string>

#include "platform/settings.h"
#include "tools/skin/diagnostics.h"

class AmpEffect;
class CFrame;
class SkinEditor;

namespace skintool {

class Session {
 public:
  // settings: where a skin chosen in a skin selector is stored (the
  // system's store unless given).
  explicit Session(const std::string& folder, platform::SettingsStore settings = platform::SettingsStore());
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  CFrame* frame() const;
  // The effect's name for a parameter index, "#N (ignored)" beyond them.
  std::string parameterName(int index) const;
  // The skin folder and the plug-in folder (its parent), each ending in
  // the separator.
  const std::string& skinFolder() const { return skinFolder_; }
  const std::string& pluginFolder() const { return pluginFolder_; }

  Diagnostics diagnostics;
  // How many of the diagnostics' messages the editor's size pass showed
  // (when it was made, before the build pass of its opening).
  std::size_t sizePassMessages = 0;
  AmpEffect* effect = nullptr;
  SkinEditor* editor = nullptr;
  bool opened = false;  // the build pass made a frame

 private:
  // The folder given is no skin folder: a file, or a plug-in folder that
  // holds skin folders.
  void noteSkinFolders(const std::string& given);
  // A knob's strip of frames that does not fit its rectangle: it draws cut
  // off or out of step, and the load says nothing.
  void noteFrameStrips();

  std::string skinFolder_;
  std::string pluginFolder_;
};

}  // namespace skintool
