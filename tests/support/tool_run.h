#pragma once
// Runs the entry of a command-line tool (int entry(args, out, err)) in the
// test process with its two outputs caught in files of the test case's own.
// Not std::tmpfile: the Windows C library picks its names by deleting a
// fresh temporary file and opening the name again, so two test programs
// running at once can end up writing into the same file.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace testtool {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads the whole file from its start and closes it.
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
  const std::string outPath = testscratch::file("tool", ".out");
  const std::string errPath = testscratch::file("tool", ".err");
  std::FILE* out = std::fopen(outPath.c_str(), "w+b");
  std::FILE* err = std::fopen(errPath.c_str(), "w+b");
  ToolRun r;
  if (out != nullptr && err != nullptr) r.status = entry(args, out, err);
  r.out = readBack(out);
  r.err = readBack(err);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return r;
}

}  // namespace testtool
