#pragma once
// Shared by the settings implementations: the settings file itself.
#include <string>

namespace platform::detail {

// The file TONMARK_SETTINGS_FILE names, or empty.
std::string environmentStorePath();

bool readSetting(const std::string& file, const std::string& key, std::string& value);
// Rewrites the file with key=value, keeping every other line.
bool writeSetting(const std::string& file, const std::string& key, const std::string& value);

// Writes contents to a temporary file beside path and renames it over path,
// creating the missing folders first. Implemented per system.
bool replaceFileAtomically(const std::string& path, const std::string& contents);

}  // namespace platform::detail
