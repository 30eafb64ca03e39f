#pragma once

// Scratch files and folders of the running test case. ctest runs every case
// as its own process, all at once, so a constant name (or one counted within
// the process) is shared by sibling cases; a name taken from the suite and
// the case is not. Scratch places live under testing::TempDir(), which the
// test rules point into the build tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace testscratch {

// "<prefix>_<suite>_<case>", with the '/' of parameterised names made '_'.
inline std::string caseName(std::string_view prefix) {
  std::string name(prefix);
  if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info()) {
    name += std::string("_") + info->test_suite_name() + "_" + info->name();
  }
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return name;
}

// A path of the running case's own under the test scratch folder:
// "<prefix>_<suite>_<case><suffix>" (the suffix keeps a file's extension).
inline std::filesystem::path path(std::string_view prefix, std::string_view suffix = {}) {
  return std::filesystem::path(testing::TempDir()) / (caseName(prefix) + std::string(suffix));
}

// The same as a string, for the C file functions.
inline std::string file(std::string_view prefix, std::string_view suffix = {}) {
  return path(prefix, suffix).string();
}

}  // namespace testscratch

namespace testscratch {

// A fresh, empty folder of the running case's own (testscratch::path(prefix)),
// removed with what it holds when the test is done.
class Folder {
 public:
  explicit Folder(std::string_view prefix) : dir_(testscratch::path(prefix)) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::create_directories(dir_);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // A file in the folder.
  std::string file(std::string_view name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace testscratch
