/*
 * Reports changes in one main folder and to chosen files in other folders, all through a single
 * non-blocking inotify descriptor. create() opens the descriptor and watches the main folder;
 * watchFiles() replaces the set of other folders, kept by watch number. takeChanges() drains the
 * queued events: any event from the main folder counts, but one from another folder counts only if
 * it carries a watched name.
 */
#include "platform/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace platform {

namespace {

constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

class InotifyWatch final : public FolderWatch {
 public:
  InotifyWatch(int fd, int folderWatch, std::string folder) : fd_(fd), folderWatch_(folderWatch), folder_(std::move(folder)) {}
  // Closing the descriptor also ends its watches, so none is removed singly here.
  ~InotifyWatch() override { close(fd_); }

  std::vector<std::string> watchFiles(const std::vector<std::string>& files) override {
    std::vector<std::string> refused;
    std::map<int, WatchedFolder> next;
    for (WatchedFolder& f : foldersToWatch(folder_, files, false)) {
      // Adding a folder watched already answers its watch again, so the
      // folders that stay watched lose nothing meanwhile.
      const int wd = inotify_add_watch(fd_, f.path.c_str(), kMask);
      // A folder that cannot be watched puts its files on the refused list; the others are still
      // watched.
      if (wd < 0) {
        refused.insert(refused.end(), f.files.begin(), f.files.end());
        continue;
      }
      // Kept out of others_, because the clean-up below would otherwise remove the main folder's
      // own watch on a later call.
      if (wd == folderWatch_) continue;  // the watched folder under another name
      // Two paths to the same folder yield the same watch number, so their names are merged into
      // one entry, without duplicates.
      auto [at, added] = next.emplace(wd, f);
      if (!added) {
        for (const std::string& name : f.names) {
          if (!watchedName(at->second, name, false)) at->second.names.push_back(name);
        }
      }
    }
    for (const auto& [wd, f] : others_) {
      if (next.count(wd) == 0) inotify_rm_watch(fd_, wd);
    }
    others_ = std::move(next);
    return refused;
  }

  bool takeChanges(int waitMs) override {
    pollfd p{fd_, POLLIN, 0};
    // Waits at most once; a negative waitMs means no wait. The reads below then go on until the
    // queue is empty.
    if (poll(&p, 1, waitMs < 0 ? 0 : waitMs) <= 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
        inotify_event e;
        std::memcpy(&e, buffer + at, sizeof e);
        const char* name = buffer + at + sizeof e;
        at += sizeof e + e.len;
        // An overflow means events were lost, so it has to count as a change.
        if ((e.mask & IN_Q_OVERFLOW) != 0 || e.wd == folderWatch_) {
          changed = true;
          continue;
        }
        const auto other = others_.find(e.wd);
        if (other == others_.end() || e.len == 0) continue;  // a watch given up, or the folder itself
        // The kernel pads the name with null bytes up to e.len, so the length is taken from the
        // first null.
        if (watchedName(other->second, std::string(name, strnlen(name, e.len)), false)) changed = true;
      }
    }
    return changed;
  }

 private:
  int fd_;
  int folderWatch_;
  std::string folder_;
  std::map<int, WatchedFolder> others_;  // by watch
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::create(const std::string& folder) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  const int wd = inotify_add_watch(fd, folder.c_str(), kMask);
  if (wd < 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(fd, wd, folder);
}

}  // namespace platform
