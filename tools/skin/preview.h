#pragma once
// tonmark-skin preview SKIN_FOLDER: the skin in a window of its own with a
// live plug-in (plugin::Core) behind it, loaded again whenever one of its
// files changes: a file of the folder, or a file the skin reads from
// elsewhere (a wizard preset file beside the folder, a bitmap in a
// subfolder), followed anew after every load. A change is taken once the
// files have been quiet for a moment (an editor saving writes in several
// steps); the new skin is first loaded off screen, and only a load that
// opens replaces the editor, so a half-saved or broken file keeps the last
// good editor on screen and says why. The parameter values live in the
// core and stay across reloads. What each load shows and notes goes to
// standard output and to a strip under the editor, never to message boxes.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "plugin/plugin_core.h"
#include "tools/skin/report_strip.h"

class CFrame;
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
  // The native window the editor is open in (an X11 Window id, an HWND).
  void* editorArea() const { return area_; }
  // The strip under the editor, and its frame.
  const ReportStrip* strip() const { return strip_; }
  CFrame* stripFrame() const { return stripFrame_.get(); }
  TopLevelWindow* window() const { return window_.get(); }
  // The files watched besides the folder's own, as the last load used them.
  const std::vector<std::string>& watchedFiles() const { return watched_; }

 private:
  void reload();
  // Shows what a load said: on out, and in the strip.
  void report(const std::string& status, bool failed, const std::vector<std::string>& lines);
  // Follows the files a load used (after a failed load, together with
  // those of the last good one).
  void watchFiles(const std::vector<std::string>& used, bool loaded);
  // Lays the window out for an editor of width by height: the editor at the
  // top left, the strip under it.
  bool layOut(int32_t width, int32_t height);

  std::string folder_;
  std::string pluginFolder_;
  std::FILE* out_;
  std::unique_ptr<plugin::Core> core_;
  std::unique_ptr<TopLevelWindow> window_;
  std::unique_ptr<platform::FolderWatch> watch_;
  std::unique_ptr<CFrame> stripFrame_;
  ReportStrip* strip_ = nullptr;  // the strip frame's
  ReportModel model_;
  void* area_ = nullptr;
  void* stripArea_ = nullptr;
  std::vector<std::string> watched_;
  std::vector<std::string> lastGoodFiles_;
  bool opened_ = false;
  bool pending_ = false;
  int64_t lastChangeMs_ = 0;
  int reloads_ = 0;
  int failedReloads_ = 0;
};

// The command: runs the preview until its window is closed. 0, or 1 when
// it cannot open.
int preview(const std::string& folder, std::FILE* out, std::FILE* err);

}  // namespace skintool
