#pragma once
// A watch on the files of one folder (not its subfolders), and on single
// files anywhere else: whether any was made, written, renamed or removed
// since the last look. inotify on Linux, ReadDirectoryChangesW on Windows.
// A file elsewhere is watched through its folder, and only changes to its
// own name count, so it may be made after the watch began.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class FolderWatch {
 public:
  // None when the folder cannot be watched.
  static std::unique_ptr<FolderWatch> create(const std::string& folder);
  virtual ~FolderWatch() = default;

  // Watches these files too (paths with their folders), instead of those of
  // the last call; files of the watched folder itself are watched already.
  // Folders that stay watched lose no change while the set is replaced.
  // Answers the files that cannot be watched (their folder is missing or
  // refuses a watch).
  virtual std::vector<std::string> watchFiles(const std::vector<std::string>& files) = 0;

  // Waits at most waitMs milliseconds (0: only looks) for a change; true
  // when there were changes since the last call, all of which are taken.
  virtual bool takeChanges(int waitMs) = 0;
};

// What the system watches for a folder and a set of files: the folders of
// the files outside it, each with the names of its files that count. The
// same for every system; caseless compares folders and names as Windows
// does. '/' and '\' both separate, and a trailing separator is no part of a
// folder's name.
struct WatchedFolder {
  std::string path;                // as the first file of it was given, without the name
  std::vector<std::string> names;  // each once
  std::vector<std::string> files;  // the files as given, in order
};

std::vector<WatchedFolder> foldersToWatch(const std::string& folder, const std::vector<std::string>& files,
                                          bool caseless);
// Whether a change to name in watched counts.
bool watchedName(const WatchedFolder& watched, const std::string& name, bool caseless);

}  // namespace platform
