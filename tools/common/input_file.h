#pragma once
// Our own words for an input file that cannot be opened, before a library
// (libsndfile, the bank reader) gives its own: "cannot open input 'x.wav':
// No such file or directory".

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace toolfiles {

// True when path can be opened for reading; otherwise false with
// "cannot open WHAT 'PATH': REASON" in error (what: "input", "the bank", ...).
inline bool inputOpens(const std::string& path, const char* what, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = std::string("cannot open ") + what + " '" + path + "': it is a folder";
    return false;
  }
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    const int why = errno != 0 ? errno : ENOENT;
    error = std::string("cannot open ") + what + " '" + path + "': " + std::strerror(why);
    return false;
  }
  std::fclose(f);
  return true;
}

}  // namespace toolfiles
