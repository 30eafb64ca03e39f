#pragma once
// Files and folders as the plug-in sees them. Paths are in the system's own
// form; skin files write subfolders with backslashes, which
// nativeRelativePath() maps to the system's separator.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The path separator of this system: '\\' on Windows, '/' elsewhere.
char pathSeparator();

bool fileExists(const std::string& path);     // a regular file
bool folderExists(const std::string& path);

// Entries of a folder (files and folders) in the order the system lists
// them, without "." and "..". Empty when the folder cannot be read.
std::vector<std::string> listFolder(const std::string& folder);

// Maps the backslashes of a name from a skin or wizard file to the system's
// separator.
std::string nativeRelativePath(const std::string& name);

// True when a relative name from an untrusted file stays inside its folder:
// not absolute, no drive letter, no ".." component, no empty name.
bool isContainedRelativePath(const std::string& name);

enum class ReadMode { Binary, Text };

// Reads a whole file. Text mode turns each CR LF pair into LF. Fails (false)
// when the file cannot be opened or is larger than maxBytes.
bool readWholeFile(const std::string& path, std::vector<char>& out, std::size_t maxBytes,
                   ReadMode mode = ReadMode::Binary);

}  // namespace platform
