#pragma once
// Where the plug-in library lives. The plug-in folder (the library's own
// folder) holds default.fxb and the skin folders; it is found from an address
// inside the library, never from the host executable. The effect and its
// editor are given their folder (plugin_places.h): a module's entry passes
// this one, tools and tests a folder of their own.

#include <string>

namespace platform {

// Full path of the library (or executable) this code is linked into.
// Empty when it cannot be determined.
std::string modulePath();

// The folder of modulePath(), ending in the path separator. Empty when the
// module path is unknown.
std::string moduleFolder();

#ifdef _WIN32
// Called by DllMain with the library's module handle for every notification.
void setModuleHandle(void* moduleHandle);
void* moduleHandle();
#endif

}  // namespace platform
