/*
 * Keeps the skin name in one of two places, chosen by file_: a settings file when it is not empty,
 * otherwise the registry. The constructors settle this, so a later change of the environment
 * variable does not move an existing store. File writes end in replaceFileAtomically, which makes
 * the folders, fills a temporary file and moves it over the old one.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/settings.h"
#include "platform/settings_file.h"

namespace platform {

namespace {

constexpr const char* kRegistryKey = "Software\\Velkora\\Tonmark";

// Creates the parents from the outermost inwards: for "C:\a\b\f" first "C:\a", then "C:\a\b". The
// last part is the file and is left alone. A separator at the start or after a drive's colon names
// a root, which cannot be created.
bool makeFolders(const std::string& file) {
  for (std::string::size_type i = 0; i < file.size(); ++i) {
    if ((file[i] == '\\' || file[i] == '/') && i > 0 && file[i - 1] != ':') {
      const std::string folder = file.substr(0, i);
      if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore() : file_(detail::environmentStorePath()), registryKey_(kRegistryKey) {}

SettingsStore::SettingsStore(std::string file) : file_(std::move(file)), registryKey_(kRegistryKey) {
  if (file_.empty()) file_ = detail::environmentStorePath();
}

SettingsStore SettingsStore::inRegistryKey(std::string key) {
  SettingsStore store;
  // The default constructor may have taken a file from the environment, and a file goes before the
  // key.
  store.file_.clear();
  store.registryKey_ = std::move(key);
  return store;
}

bool SettingsStore::readSkinName(std::string& name) const {
  const std::string& file = file_;
  if (!file.empty()) {
    std::string value;
    // name is assigned only after both tests, so a failed read leaves the caller's text as it was.
    if (!detail::readSetting(file, "SkinName", value) || value.size() > kMaxSkinNameLength) return false;
    name = value;
    return true;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, registryKey_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Room for 259 characters and a zero byte, 260 in all. A value that does not fit makes the query
  // fail and so reads as missing.
  char buffer[kMaxSkinNameLength + 1] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  const LONG result =
      RegQueryValueExA(key, "SkinName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  // The stored string need not end in a zero byte.
  name.assign(buffer, size < sizeof buffer ? size : sizeof buffer);
  // The size normally includes the terminator: "Dark" arrives as 5 bytes and is cut to 4 here.
  // Left in, the zero byte would make the name differ from a plain "Dark".
  const std::string::size_type zero = name.find('\0');
  if (zero != std::string::npos) name.resize(zero);
  return true;
}

bool SettingsStore::writeSkinName(const std::string& name) const {
  if (name.size() > kMaxSkinNameLength) return false;
  const std::string& file = file_;
  if (!file.empty()) return detail::writeSetting(file, "SkinName", name);
  HKEY key = nullptr;
  // Opens the key if it exists and otherwise creates it along with missing parents.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, registryKey_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size of a REG_SZ value has to include its terminator, hence the + 1.
  const LONG result = RegSetValueExA(key, "SkinName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                     static_cast<DWORD>(name.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

std::string SettingsStore::folder() const {
  const std::string& path = file_;
  if (path.empty()) {
    const char* appData = std::getenv("APPDATA");
    if (appData == nullptr || *appData == '\0') return {};
    return std::string(appData) + "\\Velkora\\Tonmark\\";
  }
  // "D:\t\s.ini" gives "D:\t\"; a bare file name has no folder part and gives an empty string.
  const std::string::size_type slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

bool writeFileAtomically(const std::string& path, const std::string& contents) {
  return detail::replaceFileAtomically(path, contents);
}

namespace detail {

bool replaceFileAtomically(const std::string& path, const std::string& contents) {
  if (!makeFolders(path)) return false;
  // Beside the target, so the move stays on one volume and is a rename, not a copy. The process id
  // keeps two processes from filling the same temporary file.
  const std::string temporary = path + ".tmp." + std::to_string(GetCurrentProcessId());
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  // Buffered bytes may fail to be written only at the flush or the close, so both results count
  // before the old file is replaced. The close runs in either case, as an open file would block
  // the move or the removal.
  if (std::fflush(f) != 0) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (ok && !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
  }
  // After a failure the target still has its old contents and only the temporary file is removed.
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace detail

}  // namespace platform
