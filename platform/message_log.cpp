#include "platform/message_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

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

namespace detail {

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
