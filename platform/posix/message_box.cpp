#include <cstdio>

#include "platform/message_box.h"
#include "platform/message_log.h"

namespace platform {

void showMessage(const char* title, const char* text, MessageIcon, void*) {
  if (detail::sinkMessage(title, text)) return;
  if (detail::logMessage(title, text)) return;
  std::fprintf(stderr, "[%s] %s\n", title ? title : "", text ? text : "");
}

}  // namespace platform
