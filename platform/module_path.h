#pragma once
// Where the plug-in library lives. The plug-in folder (the library's own
// folder) holds default.fxb and the skin folders; it is found from an address
// inside the library, never from the host executable.

#include <string>

namespace platform {

// Full path of the library (or executable) this code is linked into.
// Empty when it cannot be determined.
std::string modulePath();

// The folder of modulePath(), ending in the path separator. Empty when the
// module path is unknown.
std::string moduleFolder();

// Tools and tests can point the plug-in folder elsewhere (a skin preview tool
// loading a skin from any folder). An empty string restores the default.
void setModuleFolderOverride(const std::string& folder);

#ifdef _WIN32
// Called by DllMain with the library's module handle for every notification.
void setModuleHandle(void* moduleHandle);
void* moduleHandle();
#endif

}  // namespace platform
