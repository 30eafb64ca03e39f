/*
 * Checks the file helpers of the platform layer: which relative names stay inside a folder, how
 * their separators are mapped, how a whole file is read under a size limit, and where the running
 * module lies.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/module_path.h"
#include "tests/support/scratch.h"

namespace {

struct ContainedCase {
  const char* name;
  bool contained;
};

TEST(Files, ContainedRelativePaths) {
  // Both separators count on every system. ".." is refused only as a whole path part, so
  // "a..b.bmp" passes, while "parts\\.." fails although it would not leave the folder.
  const ContainedCase cases[] = {
      {"knob.bmp", true},         {"parts\\knob.bmp", true}, {"parts/knob.bmp", true},
      {"a..b.bmp", true},         {"..", false},             {"..\\skin.xml", false},
      {"parts/../../x", false},   {"/etc/passwd", false},    {"\\windows\\x", false},
      {"C:\\windows\\x", false},  {"c:x", false},            {"", false},
      {"parts\\..", false},
  };
  for (const ContainedCase& c : cases) {
    EXPECT_EQ(platform::isContainedRelativePath(c.name), c.contained) << c.name;
  }
}

TEST(Files, BackslashesBecomeTheSystemSeparator) {
  std::string mapped = platform::nativeRelativePath("parts\\knobs\\big.bmp");
  const char sep = platform::pathSeparator();
  EXPECT_EQ(mapped, std::string("parts") + sep + "knobs" + sep + "big.bmp");
}

TEST(Files, ReadWholeFileHonoursTheLimitAndTextMode) {
  std::string path = testscratch::file("tonmark_read", ".txt");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("a\r\nb\rc\n", f);
  std::fclose(f);

  // The file holds 7 bytes. Text mode turns "\r\n" into "\n" and keeps the lone "\r"; a limit of 6
  // makes the read fail instead of cutting the data short.
  std::vector<char> data;
  ASSERT_TRUE(platform::readWholeFile(path, data, 100, platform::ReadMode::Text));
  EXPECT_EQ(std::string(data.begin(), data.end()), "a\nb\rc\n");
  ASSERT_TRUE(platform::readWholeFile(path, data, 100, platform::ReadMode::Binary));
  EXPECT_EQ(data.size(), 7u);
  EXPECT_FALSE(platform::readWholeFile(path, data, 6));
  EXPECT_FALSE(platform::readWholeFile(path + ".missing", data, 100));
  std::remove(path.c_str());
}

TEST(ModulePath, FolderEndsWithSeparatorAndContainsTheModule) {
  std::string folder = platform::moduleFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '/' || folder.back() == '\\');
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(platform::modulePath().rfind(folder, 0), 0u);
  EXPECT_TRUE(platform::folderExists(folder));
}

}  // namespace
