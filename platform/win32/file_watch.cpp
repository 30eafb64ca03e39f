#include "platform/file_watch.h"

#include <windows.h>

namespace platform {

namespace {

class ChangeWatch final : public FolderWatch {
 public:
  explicit ChangeWatch(HANDLE handle) : handle_(handle) {}
  ~ChangeWatch() override { FindCloseChangeNotification(handle_); }

  bool takeChanges(int waitMs) override {
    bool changed = false;
    DWORD wait = waitMs < 0 ? 0 : static_cast<DWORD>(waitMs);
    while (WaitForSingleObject(handle_, wait) == WAIT_OBJECT_0) {
      changed = true;
      wait = 0;
      if (!FindNextChangeNotification(handle_)) break;
    }
    return changed;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::create(const std::string& folder) {
  const HANDLE handle = FindFirstChangeNotificationA(
      folder.c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<ChangeWatch>(handle);
}

}  // namespace platform
