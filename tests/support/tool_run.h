#pragma once
// Runs the entry of a command-line tool (int entry(args, out, err)) in the
// test process with its two outputs caught in temporary files.

#include <cstdio>
#include <string>
#include <vector>

namespace testtool {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string readBack(std::FILE* file) {
  std::string text;
  if (file == nullptr) return text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

template <class Entry>
ToolRun run(Entry entry, const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ToolRun r;
  r.status = entry(args, out, err);
  r.out = readBack(out);
  r.err = readBack(err);
  return r;
}

}  // namespace testtool
