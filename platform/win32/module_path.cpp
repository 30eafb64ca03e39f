#include <windows.h>

#include "platform/module_path.h"

namespace platform {
namespace {

HMODULE g_module = nullptr;


// Any address inside this module, for when DllMain has not run (a test
// program that links the code statically).
void anchor() {}

HMODULE currentModule() {
  if (g_module != nullptr) return g_module;
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&anchor), &module);
  return module;
}

}  // namespace

void setModuleHandle(void* moduleHandle) { g_module = static_cast<HMODULE>(moduleHandle); }
void* moduleHandle() { return currentModule(); }

std::string modulePath() {
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(currentModule(), buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::string(buffer, n);
}

std::string moduleFolder() {
  std::string path = modulePath();
  std::string::size_type slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}


}  // namespace platform
