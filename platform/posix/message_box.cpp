/*
 * Passes a message to the installed sink, else to the log file, else to standard error.
 * showMessage() first offers it to the thread's folding, which may hold it and call deliver()
 * later.
 */
#include <cstdio>

#include "platform/message_box.h"
#include "platform/message_log.h"

namespace platform {

namespace {

void deliver(const char* title, const char* text, int, void*) {
  if (detail::sinkMessage(title, text)) return;
  if (detail::logMessage(title, text)) return;
  std::fprintf(stderr, "[%s] %s\n", title ? title : "", text ? text : "");
}

}  // namespace

void showMessage(const char* title, const char* text, MessageIcon icon, void* ownerWindow) {
  if (detail::foldMessage(title, text, static_cast<int>(icon), ownerWindow, deliver)) return;
  deliver(title, text, static_cast<int>(icon), ownerWindow);
}

}  // namespace platform
