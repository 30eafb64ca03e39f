#include "tools/skin/preview.h"

#include <chrono>

#include "ampeditor/amp_editor.h"
#include "gui/cframe.h"
#include "gui/top_level_window.h"
#include "platform/file_watch.h"
#include "platform/module_path.h"
#include "plugin/amp_effect.h"
#include "plugin/editor_factory.h"
#include "plugin/exit_status.h"
#include "skin/skin_editor.h"
#include "tools/skin/output.h"
#include "tools/skin/session.h"

namespace skintool {

namespace {

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The values the user sets in the editor are the core's; nothing else to do.
class QuietListener final : public plugin::CoreListener {};

QuietListener quietListener;

// The preview's editor: the amplifier editor on the folder previewed (user,
// the preview's folder string), in the effect's places.
AEffEditor* previewEditor(AudioEffectX* effect, void* user) {
  return new AmpEditor(effect, static_cast<AmpEffect*>(effect)->places(), static_cast<const std::string*>(user)->c_str());
}

}  // namespace

Preview::Preview(const std::string& folder, std::FILE* out) : out_(out) {
  // The off-screen load says what the skin shows and works out the
  // folders the plug-in uses; its messages go to out.
  bool loads = false;
  {
    Session trial(folder);
    printDiagnostics(trial.diagnostics, out_);
    loads = trial.opened;
    folder_ = trial.skinFolder();
    pluginFolder_ = trial.pluginFolder();
  }
  if (!loads) {
    std::fprintf(out_, "tonmark-skin: the skin in %s cannot be loaded\n", folder.c_str());
    return;
  }
  core_ = plugin::Core::create(&quietListener, EditorFactory(previewEditor, &folder_),
                               platform::PluginPlaces(pluginFolder_));
  int32_t w = 0;
  int32_t h = 0;
  if (core_ == nullptr || !core_->editorSize(w, h) || w <= 0 || h <= 0) {
    std::fprintf(out_, "tonmark-skin: the skin in %s has no size\n", folder.c_str());
    return;
  }
  window_ = TopLevelWindow::create("tonmark-skin preview - " + folder_, "tonmark-skin", w, h);
  if (window_ == nullptr) {
    std::fprintf(out_, "tonmark-skin: cannot open a window (is DISPLAY set?)\n");
    return;
  }
  area_ = window_->createArea({0, 0, w, h});
  if (area_ == nullptr || !core_->openEditor(area_)) {
    std::fprintf(out_, "tonmark-skin: the editor does not open\n");
    return;
  }
  watch_ = platform::FolderWatch::create(folder_);
  if (watch_ == nullptr) std::fprintf(out_, "tonmark-skin: %s cannot be watched: no reloads\n", folder_.c_str());
  std::fprintf(out_, "preview of %s: saving any of its files reloads it\n", folder_.c_str());
  std::fflush(out_);
  opened_ = true;
}

Preview::~Preview() {
  if (core_ != nullptr) core_->closeEditor();
  window_.reset();
  core_.reset();
}

bool Preview::step(int waitMs) {
  if (!opened_) return false;
  if (!window_->handleEvents()) return false;
  core_->idleEditor();
  const int wait = pending_ ? (waitMs < kQuietMs ? waitMs : kQuietMs) : waitMs;
  if (watch_ != nullptr && watch_->takeChanges(wait)) {
    pending_ = true;
    lastChangeMs_ = nowMs();
  }
  if (pending_ && nowMs() - lastChangeMs_ >= kQuietMs) {
    pending_ = false;
    reload();
  }
  return true;
}

void Preview::reload() {
  std::fprintf(out_, "reload of %s\n", folder_.c_str());
  bool loads = false;
  {
    Session trial(folder_);
    printDiagnostics(trial.diagnostics, out_);
    loads = trial.opened;
  }
  if (!loads) {
    ++failedReloads_;
    std::fprintf(out_, "reload failed: the skin does not load as saved; the last good editor stays\n");
    std::fflush(out_);
    return;
  }
  core_->closeEditor();
  // The editor sizes itself from the skin it loads when it opens.
  auto* editor = dynamic_cast<SkinEditor*>(core_->effect().getEditor());
  if (editor != nullptr) editor->loadSkin(nullptr, true);
  int32_t w = 0;
  int32_t h = 0;
  if (core_->editorSize(w, h) && w > 0 && h > 0 && (w != window_->width() || h != window_->height())) {
    window_->setSize(w, h);
    window_->moveArea(area_, {0, 0, w, h});
  }
  core_->openEditor(area_);
  ++reloads_;
  std::fprintf(out_, "reloaded\n");
  std::fflush(out_);
}

int preview(const std::string& folder, std::FILE* out, std::FILE* err) {
  Preview p(folder, out);
  if (!p.opened()) {
    std::fprintf(err, "tonmark-skin: no preview of %s\n", folder.c_str());
    return plugin::kExitFailed;
  }
  while (p.step(20)) {
  }
  return 0;
}

}  // namespace skintool
