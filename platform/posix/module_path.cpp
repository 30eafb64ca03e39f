/*
 * Finds the file this code is linked into by asking the dynamic linker which module contains a
 * local function, then resolves links in that path. moduleFolder() cuts the result after its last
 * slash.
 */
#include "platform/module_path.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform {
namespace {


// Any address inside this module: the library that links this file.
void anchor() {}

}  // namespace

std::string modulePath() {
  Dl_info info{};
  std::string path;
  if (dladdr(reinterpret_cast<void*>(&anchor), &info) != 0 && info.dli_fname != nullptr) {
    path = info.dli_fname;
  }
  // A bare name has no folder to resolve against, so the running executable's path is used
  // instead.
  if (path.empty() || path.find('/') == std::string::npos) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    path.assign(buffer, static_cast<size_t>(n));
  }
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) path = resolved;
  return path;
}

std::string moduleFolder() {
  std::string path = modulePath();
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}


}  // namespace platform
