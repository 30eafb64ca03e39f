#include <cstdio>

#include "platform/files.h"

namespace platform {

std::string nativeRelativePath(const std::string& name) {
  std::string out = name;
  const char sep = pathSeparator();
  for (char& c : out) {
    if (c == '\\' || c == '/') c = sep;
  }
  return out;
}

bool isContainedRelativePath(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  std::string::size_type start = 0;
  while (start <= name.size()) {
    std::string::size_type end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

bool readWholeFile(const std::string& path, std::vector<char>& out, std::size_t maxBytes,
                   ReadMode mode) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    if (n == 0) break;
    if (out.size() + n > maxBytes) {
      ok = false;
      break;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  if (!ok) {
    out.clear();
    return false;
  }
  if (mode == ReadMode::Text) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < out.size(); ++r) {
      if (out[r] == '\r' && r + 1 < out.size() && out[r + 1] == '\n') continue;
      out[w++] = out[r];
    }
    out.resize(w);
  }
  return true;
}

}  // namespace platform
