#pragma once
// Whole files as strings of bytes, for tests that compare what a program
// wrote or hand it a file.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// The bytes of the file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes exactly these bytes; false when the file cannot be written.
inline bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace testfiles
