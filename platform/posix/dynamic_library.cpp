#include <dlfcn.h>

#include "platform/dynamic_library.h"

namespace platform {

const char* libraryFileSuffix() { return ".so"; }

void* loadLibrary(const std::string& path, std::string* error) {
  // RTLD_LOCAL: several copies of the same plug-in stay apart, as in a host.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && error != nullptr) {
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : "dlopen failed";
  }
  return library;
}

void* librarySymbol(void* library, const char* name) {
  return library != nullptr ? dlsym(library, name) : nullptr;
}

void freeLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace platform
