#pragma once
// Loading a plug-in library into a process, as a host does: used by the test
// host and the tools that drive the built plug-in through its exports.

#include <string>

namespace platform {

// The file name ending of a loadable library on this system (".so", ".dll").
const char* libraryFileSuffix();

// Loads the library at path; null on failure, with the system's reason in
// *error when error is given.
void* loadLibrary(const std::string& path, std::string* error = nullptr);

// The address of an exported symbol, or null.
void* librarySymbol(void* library, const char* name);

void freeLibrary(void* library);

}  // namespace platform
