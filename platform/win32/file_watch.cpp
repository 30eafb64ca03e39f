/*
 * Reports changes in folders by keeping an overlapped directory read pending on each.
 * FolderWatch::create opens the main folder, where every name counts; watchFiles sets the readers
 * of further folders, where only the given names count. takeChanges waits on their events
 * together, and the reader whose event is set judges its records and starts the next read. While a
 * read is pending the system writes into the reader's buffer and OVERLAPPED, so a reader stays at
 * one heap address and ends its read before it is freed.
 */
#include "platform/file_watch.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_CREATION;

// One folder under ReadDirectoryChangesW, a read always pending on it; all
// names count, or only those of watched.
class FolderReader {
 public:
  FolderReader() = default;
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;
  ~FolderReader() {
    if (folder_ != INVALID_HANDLE_VALUE) {
      if (reading_) {
        CancelIo(folder_);
        // The cancelled read still writes its result: wait for it before
        // the buffer goes.
        DWORD bytes = 0;
        GetOverlappedResult(folder_, &overlapped_, &bytes, TRUE);
      }
      CloseHandle(folder_);
    }
    if (overlapped_.hEvent != nullptr) CloseHandle(overlapped_.hEvent);
  }

  bool open(const std::string& path, bool allNames, WatchedFolder watched) {
    allNames_ = allNames;
    watched_ = std::move(watched);
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a folder, and FILE_FLAG_OVERLAPPED
    // lets the read wait in the background. The share modes let others go on writing, renaming and
    // deleting meanwhile. After a failure further down, the destructor closes what was opened.
    folder_ = CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder_ == INVALID_HANDLE_VALUE) return false;
    // A manual-reset event: it stays set after the wait that saw it, until take() resets it.
    overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return overlapped_.hEvent != nullptr && startRead();
  }

  HANDLE event() const { return overlapped_.hEvent; }
  WatchedFolder& watched() { return watched_; }

  // The read has finished (its event is set): whether a change that counts
  // came, with the next read started.
  bool take() {
    DWORD bytes = 0;
    const bool done = GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE) != 0;
    reading_ = false;
    bool counts = false;
    // Without records there are no names to test, so this is reported as a change rather than risk
    // missing one.
    if (!done || bytes == 0) {
      counts = true;  // more changes than the buffer holds, or the read failed
    } else {
      // NextEntryOffset counts bytes from the start of the current record and is 0 in the last
      // one. FileNameLength is in bytes and the name has no terminator, so 16 bytes are 8
      // characters.
      for (std::size_t at = 0; at + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
        FILE_NOTIFY_INFORMATION info;
        std::memcpy(&info, buffer_ + at, sizeof info);
        const auto* name = reinterpret_cast<const wchar_t*>(buffer_ + at + offsetof(FILE_NOTIFY_INFORMATION, FileName));
        if (allNames_ || watchedName(watched_, narrow(name, info.FileNameLength / sizeof(wchar_t)), true)) counts = true;
        if (info.NextEntryOffset == 0) break;
        at += info.NextEntryOffset;
      }
    }
    // The records must be read before this point, since the next read reuses the buffer. The reset
    // comes before the new read: done after it, it could wipe the signal of a read that has
    // already finished, and those changes would go unnoticed.
    ResetEvent(overlapped_.hEvent);
    startRead();
    return counts;
  }

 private:
  // The first call only measures and the second converts, into the ANSI code page that the path
  // calls ending in A use by default.
  static std::string narrow(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
    return out;
  }

  bool startRead() {
    reading_ =
        ReadDirectoryChangesW(folder_, buffer_, sizeof buffer_, FALSE, kFilter, nullptr, &overlapped_, nullptr) != 0;
    return reading_;
  }

  HANDLE folder_ = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped_{};
  bool allNames_ = true;
  bool reading_ = false;  // a read is pending
  WatchedFolder watched_;
  // ReadDirectoryChangesW needs a buffer aligned to a DWORD.
  alignas(DWORD) unsigned char buffer_[16384];
};

// A form for comparing paths: "C:/Skins/" and "c:\skins" both give "c:\skins". Only ASCII letters
// are folded, and a lone "\" is kept.
std::string folderKey(const std::string& path) {
  std::string key;
  for (char c : path) key += c == '/' ? '\\' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

class ChangeWatch final : public FolderWatch {
 public:
  ChangeWatch(std::string folder, std::unique_ptr<FolderReader> own) : folder_(std::move(folder)), own_(std::move(own)) {}

  // Builds the new set beside the old one. Readers not carried over are closed when others_ is
  // replaced; the result lists the files whose folder could not be opened.
  std::vector<std::string> watchFiles(const std::vector<std::string>& files) override {
    std::vector<std::string> refused;
    std::vector<std::unique_ptr<FolderReader>> next;
    for (WatchedFolder& f : foldersToWatch(folder_, files, true)) {
      // A folder watched already keeps its reader (and the changes it has
      // seen), with the new names.
      std::unique_ptr<FolderReader> reader;
      for (auto& old : others_) {
        // A reader already carried over has left a null pointer behind, hence the test.
        if (old != nullptr && folderKey(old->watched().path) == folderKey(f.path)) reader = std::move(old);
      }
      if (reader != nullptr) {
        reader->watched() = std::move(f);
      } else {
        reader = std::make_unique<FolderReader>();
        const std::string path = f.path;
        // The reader gets a copy of f, so the file names are still here to be reported when
        // opening fails.
        if (!reader->open(path, false, f)) {
          refused.insert(refused.end(), f.files.begin(), f.files.end());
          continue;
        }
      }
      next.push_back(std::move(reader));
    }
    others_ = std::move(next);
    return refused;
  }

  bool takeChanges(int waitMs) override {
    std::vector<HANDLE> events;
    std::vector<FolderReader*> readers;
    events.push_back(own_->event());
    readers.push_back(own_.get());
    for (auto& r : others_) {
      // WaitForMultipleObjects fails outright when given more handles than this.
      if (events.size() == MAXIMUM_WAIT_OBJECTS) break;
      events.push_back(r->event());
      readers.push_back(r.get());
    }
    bool changed = false;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMs < 0 ? 0 : waitMs);
    for (;;) {
      // After a change only what has come meanwhile; changes that do not
      // count wait no longer than waitMs in all.
      const ULONGLONG now = GetTickCount64();
      // With waitMs 100, a change that does not count at 30 ms leaves a wait of 70 ms. Once one
      // has counted, the wait is 0 and the loop only empties what is already signalled.
      const DWORD wait = changed || now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
      const DWORD got = WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, wait);
      // A timeout and a failed wait both end the loop here.
      if (got < WAIT_OBJECT_0 || got >= WAIT_OBJECT_0 + events.size()) break;
      if (readers[got - WAIT_OBJECT_0]->take()) changed = true;
    }
    return changed;
  }

 private:
  std::string folder_;
  std::unique_ptr<FolderReader> own_;
  std::vector<std::unique_ptr<FolderReader>> others_;
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::create(const std::string& folder) {
  auto own = std::make_unique<FolderReader>();
  if (!own->open(folder, true, {})) return nullptr;
  return std::make_unique<ChangeWatch>(folder, std::move(own));
}

}  // namespace platform
