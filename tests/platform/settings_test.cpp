#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings.h"
#include "tests/support/scratch.h"
#include "tests/support/file_text.h"

namespace {

const auto& readAll = testfiles::readFile;

class Settings : public testing::Test {
 protected:
  // One folder per test: ctest runs the tests in parallel.
  std::filesystem::path dir_ = testscratch::path("tonmark_settings");
  std::filesystem::path file_ = dir_ / "Velkora" / "Tonmark" / "settings";
  void SetUp() override {
    std::filesystem::remove_all(dir_);
    platform::setSettingsFileOverride(file_.string());
  }
  void TearDown() override {
    platform::setSettingsFileOverride("");
    std::filesystem::remove_all(dir_);
  }
};

TEST_F(Settings, RoundTripCreatesTheFolders) {
  std::string name = "unchanged";
  EXPECT_FALSE(platform::readSkinName(name));
  EXPECT_EQ(name, "unchanged");
  ASSERT_TRUE(platform::writeSkinName("blues"));
  EXPECT_EQ(readAll(file_), "SkinName=blues\n");
  ASSERT_TRUE(platform::readSkinName(name));
  EXPECT_EQ(name, "blues");
  ASSERT_TRUE(platform::writeSkinName("Metal"));
  ASSERT_TRUE(platform::readSkinName(name));
  EXPECT_EQ(name, "Metal");
  // Only the settings file is left: the temporary one was renamed over it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(Settings, OtherLinesAreKept) {
  std::filesystem::create_directories(file_.parent_path());
  std::ofstream(file_, std::ios::binary) << "# mine\r\nWindow=3\nSkinName=old\nSkinName=older\nLast=1";
  std::string name;
  ASSERT_TRUE(platform::readSkinName(name));
  EXPECT_EQ(name, "old");
  ASSERT_TRUE(platform::writeSkinName("new one"));
  EXPECT_EQ(readAll(file_), "# mine\nWindow=3\nSkinName=new one\nLast=1\n");
}

TEST_F(Settings, RefusesWhatCannotBeStored) {
  EXPECT_FALSE(platform::writeSkinName(std::string(platform::kMaxSkinNameLength + 1, 'x')));
  EXPECT_FALSE(platform::writeSkinName("two\nlines"));
  EXPECT_TRUE(platform::writeSkinName(std::string(platform::kMaxSkinNameLength, 'x')));
  // A value too long for the engine reads as missing.
  std::ofstream(file_, std::ios::binary) << "SkinName=" << std::string(platform::kMaxSkinNameLength + 1, 'y');
  std::string name;
  EXPECT_FALSE(platform::readSkinName(name));
  // A folder where the file should be cannot be written.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(file_);
  EXPECT_FALSE(platform::writeSkinName("blues"));
}

#ifndef _WIN32
void setEnv(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// The store outside tests: the per-user file under XDG_CONFIG_HOME, or
// ~/.config. Both point into the test's own folder here.
TEST_F(Settings, PerUserFileOutsideTests) {
  platform::setSettingsFileOverride("");
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  const char* oldTest = std::getenv("TONMARK_SETTINGS_FILE");
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "",
                    savedTest = oldTest ? oldTest : "";
  setEnv("TONMARK_SETTINGS_FILE", nullptr);

  setEnv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str());
  ASSERT_TRUE(platform::writeSkinName("blues"));
  EXPECT_EQ(readAll(dir_ / "xdg" / "Velkora" / "Tonmark" / "settings"), "SkinName=blues\n");

  setEnv("XDG_CONFIG_HOME", nullptr);
  setEnv("HOME", (dir_ / "home").c_str());
  ASSERT_TRUE(platform::writeSkinName("Metal"));
  EXPECT_EQ(readAll(dir_ / "home" / ".config" / "Velkora" / "Tonmark" / "settings"), "SkinName=Metal\n");

  // The environment variable of tests and tools comes before both.
  setEnv("TONMARK_SETTINGS_FILE", (dir_ / "env-settings").c_str());
  ASSERT_TRUE(platform::writeSkinName("env"));
  EXPECT_EQ(readAll(dir_ / "env-settings"), "SkinName=env\n");

  setEnv("XDG_CONFIG_HOME", oldXdg ? savedXdg.c_str() : nullptr);
  setEnv("HOME", oldHome ? savedHome.c_str() : nullptr);
  setEnv("TONMARK_SETTINGS_FILE", oldTest ? savedTest.c_str() : nullptr);
}
#else
// Under wine: the registry value, in a key of the test's own.
TEST_F(Settings, RegistryValueOnWindows) {
  platform::setSettingsFileOverride("");
  platform::setSettingsRegistryKeyOverride("Software\\Velkora\\TonmarkSettingsTest");
  ASSERT_TRUE(platform::writeSkinName("blues"));
  std::string name;
  ASSERT_TRUE(platform::readSkinName(name));
  EXPECT_EQ(name, "blues");
  ASSERT_TRUE(platform::writeSkinName("Metal"));
  ASSERT_TRUE(platform::readSkinName(name));
  EXPECT_EQ(name, "Metal");
  platform::setSettingsRegistryKeyOverride("Software\\Velkora\\TonmarkSettingsTestMissing");
  EXPECT_FALSE(platform::readSkinName(name));
  platform::setSettingsRegistryKeyOverride("");
}
#endif

}  // namespace
