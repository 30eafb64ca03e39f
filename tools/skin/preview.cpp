#include "tools/skin/preview.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <utility>

#include "ampeditor/amp_editor.h"
#include "gui/cframe.h"
#include "gui/native_frame_backend.h"
#include "gui/top_level_window.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/message_box.h"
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

std::string clockTime() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  char text[16] = "--:--:--";
  if (local != nullptr) std::strftime(text, sizeof text, "%H:%M:%S", local);
  return text;
}

// Why a load did not open, in a few words: the skin file's own complaint
// if there is one, else the first message shown.
std::string whyNot(const Diagnostics& d) {
  for (const Note& n : d.notes) {
    if (n.kind == SkinNoteKind::SkinFile) return n.text;
  }
  if (!d.messages.empty()) return d.messages.front().title + ": " + d.messages.front().text;
  return "the skin does not open";
}

// The off-screen load's messages with each fault once: a skin file that
// does not read (or whose root is no <GUI>) shows its message both in the
// editor's size pass and in the build pass of its opening, as the plug-in
// does; the preview keeps the build pass's.
void dropSizePassRepeats(Session& s) {
  std::vector<Message>& messages = s.diagnostics.messages;
  const std::size_t sizePass = std::min(s.sizePassMessages, messages.size());
  std::vector<Message> kept;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto repeats = [&](const Message& later) {
      return later.title == messages[i].title && later.text == messages[i].text;
    };
    if (i < sizePass && std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(sizePass), messages.end(), repeats)) {
      continue;
    }
    kept.push_back(messages[i]);
  }
  messages = std::move(kept);
}

// What one off-screen load of a skin said; its messages went to out as well.
struct TrialLoad {
  bool loads = false;
  std::vector<std::string> lines;  // the messages and notes, for the strip
  std::string why;                 // why it does not load
  std::vector<std::string> used;   // the files it read or looked for
  std::string skinFolder;
  std::string pluginFolder;
};

TrialLoad tryLoad(const std::string& folder, std::FILE* out) {
  TrialLoad result;
  Session trial(folder);
  dropSizePassRepeats(trial);
  result.lines = diagnosticLines(trial.diagnostics);
  printDiagnostics(trial.diagnostics, out);
  result.loads = trial.opened;
  result.why = whyNot(trial.diagnostics);
  result.used = trial.diagnostics.filesUsed;
  result.skinFolder = trial.skinFolder();
  result.pluginFolder = trial.pluginFolder();
  return result;
}

// While one lives, messages are dropped: the editor's own loads show what
// the off-screen load before them has reported already.
class SilentLoad {
 public:
  SilentLoad() : sink_([](void*, const char*, const char*) {}, nullptr) {}

 private:
  platform::ScopedMessageSink sink_;
};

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
  const TrialLoad trial = tryLoad(folder, out_);
  folder_ = trial.skinFolder;
  pluginFolder_ = trial.pluginFolder;
  const bool loads = trial.loads;
  const std::string& why = trial.why;
  const std::vector<std::string>& used = trial.used;
  const std::vector<std::string>& lines = trial.lines;
  if (!loads) {
    std::fprintf(out_, "tonmark-skin: the skin in %s cannot be loaded: %s\n", folder.c_str(), why.c_str());
    return;
  }
  SilentLoad silent;
  core_ = plugin::Core::create(&quietListener, EditorFactory(previewEditor, &folder_),
                               platform::PluginPlaces(pluginFolder_));
  int32_t w = 0;
  int32_t h = 0;
  if (core_ == nullptr || !core_->editorSize(w, h) || w <= 0 || h <= 0) {
    std::fprintf(out_, "tonmark-skin: the skin in %s has no size\n", folder.c_str());
    return;
  }
  window_ = TopLevelWindow::create("tonmark-skin preview - " + folder_, "tonmark-skin", std::max(w, ReportStrip::kMinWidth),
                                   h + ReportStrip::kHeight);
  if (window_ == nullptr) {
    std::fprintf(out_, "tonmark-skin: cannot open a window (is there a display?)\n");
    return;
  }
  area_ = window_->createArea({0, 0, w, h});
  if (area_ == nullptr || !core_->openEditor(area_)) {
    std::fprintf(out_, "tonmark-skin: the editor does not open\n");
    return;
  }
  if (!layOut(w, h)) {
    std::fprintf(out_, "tonmark-skin: the strip under the editor does not open\n");
    return;
  }
  watch_ = platform::FolderWatch::create(folder_);
  if (watch_ == nullptr) std::fprintf(out_, "tonmark-skin: %s cannot be watched: no reloads\n", folder_.c_str());
  watchFiles(used, true);
  std::fprintf(out_, "preview of %s: saving any of its files reloads it\n", folder_.c_str());
  report("loaded at " + clockTime(), false, lines);
  opened_ = true;
}

Preview::~Preview() {
  if (core_ != nullptr) core_->closeEditor();
  stripFrame_.reset();
  window_.reset();
  core_.reset();
}

bool Preview::layOut(int32_t width, int32_t height) {
  const int32_t total = std::max(width, ReportStrip::kMinWidth);
  if (window_->width() != total || window_->height() != height + ReportStrip::kHeight) {
    window_->setSize(total, height + ReportStrip::kHeight);
  }
  window_->moveArea(area_, {0, 0, width, height});
  const CRect stripRect{0, height, total, height + ReportStrip::kHeight};
  if (stripArea_ == nullptr) {
    stripArea_ = window_->createArea(stripRect);
  } else {
    window_->moveArea(stripArea_, stripRect);
  }
  if (stripArea_ == nullptr) return false;
  // The strip's frame has the strip's width; a new width, a new frame.
  if (stripFrame_ == nullptr || stripFrame_->getViewSize().width() != total) {
    stripFrame_.reset();
    strip_ = nullptr;
    stripFrame_ = std::make_unique<CFrame>(CRect{0, 0, total, ReportStrip::kHeight}, stripArea_, nullptr,
                                           createNativeFrameBackend);
    auto* strip = new ReportStrip(total);
    strip->setModel(model_);
    if (!stripFrame_->addView(strip)) return false;
    strip_ = strip;
    stripFrame_->invalidate();
  }
  return true;
}

void Preview::report(const std::string& status, bool failed, const std::vector<std::string>& lines) {
  std::fprintf(out_, "%s\n", status.c_str());
  std::fflush(out_);
  model_ = ReportModel{status, failed, lines};
  if (strip_ != nullptr) strip_->setModel(model_);
}

void Preview::watchFiles(const std::vector<std::string>& used, bool loaded) {
  if (watch_ == nullptr) return;
  std::vector<std::string> files = used;
  if (loaded) {
    lastGoodFiles_ = used;
  } else {
    // A broken save may hide what the skin reads: keep watching what the
    // last good one did.
    for (const std::string& f : lastGoodFiles_) {
      if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
    }
  }
  std::vector<std::string> outside;
  for (const platform::WatchedFolder& f : platform::foldersToWatch(folder_, files, platform::pathSeparator() == '\\')) {
    outside.insert(outside.end(), f.files.begin(), f.files.end());
  }
  const std::vector<std::string> refused = watch_->watchFiles(outside);
  for (const std::string& f : outside) {
    const bool isRefused = std::find(refused.begin(), refused.end(), f) != refused.end();
    const bool known = std::find(watched_.begin(), watched_.end(), f) != watched_.end();
    if (!isRefused && !known) std::fprintf(out_, "watching %s as well\n", f.c_str());
  }
  for (const std::string& f : refused) std::fprintf(out_, "tonmark-skin: %s cannot be watched: its folder is missing\n", f.c_str());
  watched_.clear();
  for (const std::string& f : outside) {
    if (std::find(refused.begin(), refused.end(), f) == refused.end()) watched_.push_back(f);
  }
}

bool Preview::step(int waitMs) {
  if (!opened_) return false;
  if (!window_->handleEvents()) return false;
  core_->idleEditor();
  if (stripFrame_ != nullptr) stripFrame_->idle();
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
  const TrialLoad trial = tryLoad(folder_, out_);
  const bool loads = trial.loads;
  const std::string& why = trial.why;
  const std::vector<std::string>& lines = trial.lines;
  watchFiles(trial.used, loads);
  if (!loads) {
    ++failedReloads_;
    report("reload failed: " + why + ", keeping the last good skin", true, lines);
    return;
  }
  SilentLoad silent;
  core_->closeEditor();
  // The editor sizes itself from the skin it loads when it opens.
  auto* editor = dynamic_cast<SkinEditor*>(core_->effect().getEditor());
  if (editor != nullptr) editor->loadSkin(nullptr, true);
  int32_t w = 0;
  int32_t h = 0;
  if (core_->editorSize(w, h) && w > 0 && h > 0) layOut(w, h);
  core_->openEditor(area_);
  ++reloads_;
  report("reloaded at " + clockTime(), false, lines);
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
