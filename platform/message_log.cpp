#include "platform/message_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "platform/message_box.h"

namespace platform {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
MessageSink g_sink = nullptr;
void* g_sinkUser = nullptr;

}  // namespace

void setMessageSink(MessageSink sink, void* user) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  g_sink = sink;
  g_sinkUser = user;
}

namespace {

// The run of identical messages a folding holds.
struct HeldRun {
  std::string title;
  std::string text;
  int icon = 0;
  void* owner = nullptr;
  int count = 0;
  void (*deliver)(const char*, const char*, int, void*) = nullptr;
};

struct Folding {
  int depth = 0;
  HeldRun run;
};

thread_local Folding t_folding;

void showRun(HeldRun& run) {
  if (run.count == 0) return;
  HeldRun shown = std::move(run);
  run = HeldRun{};
  std::string text = shown.text;
  if (shown.count > 1) text += "\n\n(" + std::to_string(shown.count) + " times in a row)";
  shown.deliver(shown.title.c_str(), text.c_str(), shown.icon, shown.owner);
}

}  // namespace

MessageFolding::MessageFolding() { ++t_folding.depth; }

MessageFolding::~MessageFolding() {
  if (--t_folding.depth == 0) showRun(t_folding.run);
}


namespace detail {

bool foldMessage(const char* title, const char* text, int icon, void* ownerWindow,
                 void (*deliver)(const char*, const char*, int, void*)) {
  if (t_folding.depth == 0) return false;
  HeldRun& run = t_folding.run;
  const char* t = title ? title : "";
  const char* x = text ? text : "";
  if (run.count > 0 && run.title == t && run.text == x && run.icon == icon && run.owner == ownerWindow) {
    ++run.count;
    return true;
  }
  // A different message ends the run; showing it must not fold into itself.
  const int depth = t_folding.depth;
  t_folding.depth = 0;
  showRun(run);
  t_folding.depth = depth;
  run.title = t;
  run.text = x;
  run.icon = icon;
  run.owner = ownerWindow;
  run.deliver = deliver;
  run.count = 1;
  return true;
}

std::string escapeLineBreaks(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\r' && p[1] == '\n') continue;
    if (*p == '\n' || *p == '\r') {
      out += "\\n";
    } else {
      out += *p;
    }
  }
  return out;
}

bool sinkMessage(const char* title, const char* text) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (g_sink == nullptr) return false;
  g_sink(g_sinkUser, title ? title : "", text ? text : "");
  return true;
}

bool logMessage(const char* title, const char* text) {
  const char* logPath = std::getenv("TONMARK_MESSAGE_LOG");
  if (logPath == nullptr || *logPath == '\0') return false;
  std::string line = escapeLineBreaks(title) + "\t" + escapeLineBreaks(text) + "\n";
  if (FILE* f = std::fopen(logPath, "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
  return true;
}

}  // namespace detail
}  // namespace platform
