#include "platform/message_log.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/message_box.h"

namespace platform {
namespace {

// The process's sink. The lock guards the fields only; a message is
// delivered without it (a sink may show a modal dialog, show a message of
// its own or replace the sink meanwhile), and deliveries counts the
// messages being delivered, so that a replacement waits for those of other
// threads to end.
struct SinkState {
  std::mutex mutex;
  std::condition_variable delivered;
  MessageSink sink = nullptr;
  void* user = nullptr;
  int deliveries = 0;
};

SinkState& sinkState() {
  static SinkState state;
  return state;
}

// Messages this thread is delivering now (a sink that shows a message).
thread_local int t_deliveries = 0;

}  // namespace

namespace {

// Installs sink and user; answers the sink and user they replace.
std::pair<MessageSink, void*> exchangeMessageSink(MessageSink sink, void* user) {
  SinkState& s = sinkState();
  std::unique_lock<std::mutex> lock(s.mutex);
  s.delivered.wait(lock, [&s] { return s.deliveries == t_deliveries; });
  std::pair<MessageSink, void*> previous{s.sink, s.user};
  s.sink = sink;
  s.user = user;
  return previous;
}

}  // namespace

void setMessageSink(MessageSink sink, void* user) { exchangeMessageSink(sink, user); }

ScopedMessageSink::ScopedMessageSink(MessageSink sink, void* user) {
  std::tie(previous_, previousUser_) = exchangeMessageSink(sink, user);
}

ScopedMessageSink::~ScopedMessageSink() { exchangeMessageSink(previous_, previousUser_); }

namespace {

// The folding in force on this thread: whoever made it (a skin load) owns
// it, and no other thread's messages reach it. A plain pointer, so the
// thread-local needs no destructor (one would pin the module).
thread_local MessageFolding* t_folding = nullptr;

void showRun(MessageFolding::Run& run) {
  if (run.count == 0 || run.deliver == nullptr) return;
  std::string text = run.text;
  if (run.count > 1) text += "\n\n(" + std::to_string(run.count) + " times in a row)";
  run.deliver(run.title.c_str(), text.c_str(), run.icon, run.owner);
}

}  // namespace

MessageFolding::MessageFolding() {
  if (t_folding != nullptr) return;
  t_folding = this;
  inForce_ = true;
}

MessageFolding::~MessageFolding() {
  if (!inForce_) return;
  Run held = std::move(run);
  t_folding = nullptr;
  showRun(held);
}

namespace detail {

bool foldMessage(const char* title, const char* text, int icon, void* ownerWindow,
                 void (*deliver)(const char*, const char*, int, void*)) {
  const char* t = title ? title : "";
  const char* x = text ? text : "";
  if (t_folding == nullptr) return false;
  MessageFolding::Run& run = t_folding->run;
  if (run.count > 0 && run.title == t && run.text == x && run.icon == icon && run.owner == ownerWindow) {
    ++run.count;
    return true;
  }
  // A different message ends the run. The new one is held before the ended
  // one is shown, so a message shown while it is (by a sink) joins the
  // folding as any other.
  MessageFolding::Run ended = std::move(run);
  run = MessageFolding::Run{t, x, icon, ownerWindow, 1, deliver};
  showRun(ended);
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
  SinkState& s = sinkState();
  MessageSink sink = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink == nullptr) return false;
    sink = s.sink;
    user = s.user;
    ++s.deliveries;
  }
  struct Delivery {
    SinkState& s;
    explicit Delivery(SinkState& state) : s(state) { ++t_deliveries; }
    ~Delivery() {
      --t_deliveries;
      {
        std::lock_guard<std::mutex> lock(s.mutex);
        --s.deliveries;
      }
      s.delivered.notify_all();
    }
  } delivery(s);
  sink(user, title ? title : "", text ? text : "");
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
