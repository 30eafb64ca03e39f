/*
 * Wraps the Win32 loader calls behind untyped pointers. The pointer from loadLibrary is the
 * HMODULE itself; librarySymbol looks names up in it and freeLibrary gives it back, after which
 * addresses taken from it must no longer be used.
 */
#include <windows.h>

#include "platform/dynamic_library.h"

namespace platform {

const char* libraryFileSuffix() { return ".dll"; }

void* loadLibrary(const std::string& path, std::string* error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr && error != nullptr) {
    *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  }
  return reinterpret_cast<void*>(library);
}

void* librarySymbol(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void freeLibrary(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace platform
