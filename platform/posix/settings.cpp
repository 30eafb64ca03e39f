/*
 * Keeps the skin name in a settings file and replaces files in one step. A store uses its own path
 * if it has one, otherwise the per-user path, which is worked out anew on each call. Writing goes
 * to a temporary file that is renamed over the target, so a reader sees either the old contents or
 * the new.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/settings.h"
#include "platform/settings_file.h"

namespace platform {

namespace {

// A variable that is unset or not an absolute path is passed over. When neither serves, the result
// is empty and reading and writing the skin name fail.
std::string systemStorePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/Velkora/Tonmark/settings";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.config/Velkora/Tonmark/settings";
}

// Creates the parent folders from the top down: "/a/b/settings" makes "/a", then "/a/b". The
// search starts at 1 to skip the root slash, and a folder that exists already is no failure.
bool makeFolders(const std::string& file) {
  for (std::string::size_type slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    const std::string folder = file.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore() : file_(detail::environmentStorePath()) {}

SettingsStore::SettingsStore(std::string file) : file_(std::move(file)) {
  if (file_.empty()) file_ = detail::environmentStorePath();
}

bool SettingsStore::readSkinName(std::string& name) const {
  const std::string path = file_.empty() ? systemStorePath() : file_;
  std::string value;
  if (path.empty() || !detail::readSetting(path, "SkinName", value)) return false;
  // On failure the caller's name stays untouched.
  if (value.size() > kMaxSkinNameLength) return false;
  name = value;
  return true;
}

bool SettingsStore::writeSkinName(const std::string& name) const {
  const std::string path = file_.empty() ? systemStorePath() : file_;
  if (path.empty() || name.size() > kMaxSkinNameLength) return false;
  return detail::writeSetting(path, "SkinName", name);
}

std::string SettingsStore::folder() const {
  const std::string path = file_.empty() ? systemStorePath() : file_;
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

bool writeFileAtomically(const std::string& path, const std::string& contents) {
  return detail::replaceFileAtomically(path, contents);
}

namespace detail {

bool replaceFileAtomically(const std::string& path, const std::string& contents) {
  if (!makeFolders(path)) return false;
  // Lies in the target's folder because rename() cannot cross file systems; the process id keeps
  // two processes from sharing one temporary file.
  const std::string temporary = path + ".tmp." + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  // write() may take only part of the data, so each round goes on from the bytes done.
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name with
  // incomplete contents.
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace detail

}  // namespace platform
