#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/settings.h"
#include "platform/settings_file.h"

namespace platform {

namespace {

std::string& registryKey() {
  static std::string key = "Software\\Velkora\\Tonmark";
  return key;
}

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

bool readSkinName(std::string& name) {
  const std::string file = detail::testStorePath();
  if (!file.empty()) {
    std::string value;
    if (!detail::readSetting(file, "SkinName", value) || value.size() > kMaxSkinNameLength) return false;
    name = value;
    return true;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, registryKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char buffer[kMaxSkinNameLength + 1] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  const LONG result =
      RegQueryValueExA(key, "SkinName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  // The stored string need not end in a zero byte.
  name.assign(buffer, size < sizeof buffer ? size : sizeof buffer);
  const std::string::size_type zero = name.find('\0');
  if (zero != std::string::npos) name.resize(zero);
  return true;
}

bool writeSkinName(const std::string& name) {
  if (name.size() > kMaxSkinNameLength) return false;
  const std::string file = detail::testStorePath();
  if (!file.empty()) return detail::writeSetting(file, "SkinName", name);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, registryKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG result = RegSetValueExA(key, "SkinName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                     static_cast<DWORD>(name.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

void setSettingsFileOverride(const std::string& path) { detail::setOverridePath(path); }

std::string settingsFolder() {
  std::string path = detail::testStorePath();
  if (path.empty()) {
    const char* appData = std::getenv("APPDATA");
    if (appData == nullptr || *appData == '\0') return {};
    return std::string(appData) + "\\Velkora\\Tonmark\\";
  }
  const std::string::size_type slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

bool writeFileAtomically(const std::string& path, const std::string& contents) {
  return detail::replaceFileAtomically(path, contents);
}

void setSettingsRegistryKeyOverride(const std::string& key) {
  registryKey() = key.empty() ? std::string("Software\\Velkora\\Tonmark") : key;
}

namespace detail {

bool replaceFileAtomically(const std::string& path, const std::string& contents) {
  if (!makeFolders(path)) return false;
  const std::string temporary = path + ".tmp." + std::to_string(GetCurrentProcessId());
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  if (std::fflush(f) != 0) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (ok && !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
  }
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace detail

}  // namespace platform
