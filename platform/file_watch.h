#pragma once
// A watch on the files of one folder (not its subfolders): whether any was
// made, written, renamed or removed since the last look. inotify on Linux,
// change notifications on Windows.

#include <memory>
#include <string>

namespace platform {

class FolderWatch {
 public:
  // None when the folder cannot be watched.
  static std::unique_ptr<FolderWatch> create(const std::string& folder);
  virtual ~FolderWatch() = default;

  // Waits at most waitMs milliseconds (0: only looks) for a change; true
  // when there were changes since the last call, all of which are taken.
  virtual bool takeChanges(int waitMs) = 0;
};

}  // namespace platform
