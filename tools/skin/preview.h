#pragma once
// tonmark-skin preview SKIN_FOLDER: the skin in a window of its own with a
// live plug-in (plugin::Core) behind it, loaded again whenever a file of the
// folder changes. A change is taken once the folder has been quiet for a
// moment (an editor saving writes in several steps); the new skin is first
// loaded off screen, and only a load that opens replaces the editor, so a
// half-saved or broken file keeps the last good editor on screen and says
// why. The parameter values live in the core and stay across reloads. What
// each load shows and notes goes to standard output, never to message boxes.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "plugin/plugin_core.h"

class TopLevelWindow;
namespace platform {
class FolderWatch;
}

namespace skintool {

class Preview {
 public:
  // The quiet time after the last change before a reload.
  static constexpr int kQuietMs = 150;

  Preview(const std::string& folder, std::FILE* out);
  ~Preview();
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;

  // False when the window or the first load failed (said on out).
  bool opened() const { return opened_; }
  // One turn of the loop, waiting at most waitMs for a file change: the
  // window's events, the editor's idle, a due reload. False once the user
  // has closed the window.
  bool step(int waitMs);

  int reloads() const { return reloads_; }
  int failedReloads() const { return failedReloads_; }
  plugin::Core& core() { return *core_; }
  // The native window the editor is open in (an X11 Window id).
  void* editorArea() const { return area_; }

 private:
  void reload();

  std::string folder_;
  std::string pluginFolder_;
  std::FILE* out_;
  std::unique_ptr<plugin::Core> core_;
  std::unique_ptr<TopLevelWindow> window_;
  std::unique_ptr<platform::FolderWatch> watch_;
  void* area_ = nullptr;
  bool opened_ = false;
  bool pending_ = false;
  int64_t lastChangeMs_ = 0;
  int reloads_ = 0;
  int failedReloads_ = 0;
};

// The command: runs the preview until its window is closed. 0, or 2 when
// it cannot open.
int preview(const std::string& folder, std::FILE* out, std::FILE* err);

}  // namespace skintool
