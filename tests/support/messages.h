#pragma once
// Collects every message box shown while it lives, as "title|text", instead
// of showing it.

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace testsupport {

class Messages {
 public:
  Messages() {
    platform::setMessageSink(
        [](void* user, const char* title, const char* text) {
          static_cast<Messages*>(user)->seen.push_back(std::string(title) + "|" + text);
        },
        this);
  }
  ~Messages() { platform::setMessageSink(nullptr, nullptr); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  std::vector<std::string> seen;
};

}  // namespace testsupport
