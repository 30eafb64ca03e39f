/*
 * Implements file queries, folder listing and InputFile with POSIX calls. open() does its checks
 * on the descriptor it has just opened, so the file examined is the file that readSome() later
 * reads. Only when all of them pass does it store the handle and the identity; a refused
 * descriptor is closed at once.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <cstdio>

#include "platform/files.h"

namespace platform {

char pathSeparator() { return '/'; }

bool fileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> entries;
  // An empty name means the current folder, here and in realFolderPath().
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return entries;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back(name);
  }
  closedir(dir);
  return entries;
}

namespace {

// The handle is the descriptor plus one, so that descriptor 0 is stored as 1 and null can mean
// "not open".
int descriptorOf(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1; }
void* handleOf(int fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1); }

// The real path of an open descriptor: the kernel's name for it where there
// is one (no second look-up of a name that could change meanwhile), else
// the resolved path.
std::string realPathOf(int fd, const std::string& path) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX + 1];
  // readlink() writes no terminating null; the string is built from the length it returns.
  const ssize_t n = readlink(link, target, PATH_MAX);
  if (n > 0 && target[0] == '/') return std::string(target, static_cast<std::size_t>(n));
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string out = resolved;
  free(resolved);
  return out;
}

}  // namespace

std::string realFolderPath(const std::string& folder) {
  char* resolved = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string out = resolved;
  free(resolved);
  // realpath() resolves plain files as well, so the result must still be checked to be a folder.
  if (!folderExists(out)) return std::string();
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

InputFile::~InputFile() { close(); }

void InputFile::close() {
  if (handle_ != nullptr) ::close(descriptorOf(handle_));
  handle_ = nullptr;
}

ReadStatus InputFile::open(const std::string& path, const std::string& confiningRealFolder) {
  close();
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  // Opening a socket's path fails with ENXIO: something is there, but it is no regular file.
  if (fd < 0) return errno == ENXIO ? ReadStatus::NotRegular : ReadStatus::Missing;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return ReadStatus::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadStatus::NotRegular;
  }
  if (!confiningRealFolder.empty()) {
    const std::string real = realPathOf(fd, path);
    // A prefix test that relies on the confining folder ending in a slash: "/skins/ab/x" does not
    // match "/skins/a/", though it would match "/skins/a". A path no longer than the prefix cannot
    // name a file inside it.
    if (real.size() <= confiningRealFolder.size() || real.compare(0, confiningRealFolder.size(), confiningRealFolder) != 0) {
      ::close(fd);
      return ReadStatus::Outside;
    }
  }
  // Non-blocking mode was needed only for the opening; the reads use the normal mode.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  identity_.volume = static_cast<unsigned long long>(st.st_dev);
  identity_.file = static_cast<unsigned long long>(st.st_ino);
  handle_ = handleOf(fd);
  return ReadStatus::Ok;
}

long long InputFile::readSome(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(descriptorOf(handle_), buffer, size);
    // A signal may interrupt the read before any data arrives; that is no read error, so it is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

}  // namespace platform
