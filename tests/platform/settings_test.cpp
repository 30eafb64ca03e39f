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
  platform::SettingsStore store_{file_.string()};
  void SetUp() override { std::filesystem::remove_all(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
};

TEST_F(Settings, RoundTripCreatesTheFolders) {
  std::string name = "unchanged";
  EXPECT_FALSE(store_.readSkinName(name));
  EXPECT_EQ(name, "unchanged");
  ASSERT_TRUE(store_.writeSkinName("blues"));
  EXPECT_EQ(readAll(file_), "SkinName=blues\n");
  ASSERT_TRUE(store_.readSkinName(name));
  EXPECT_EQ(name, "blues");
  ASSERT_TRUE(store_.writeSkinName("Metal"));
  ASSERT_TRUE(store_.readSkinName(name));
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
  ASSERT_TRUE(store_.readSkinName(name));
  EXPECT_EQ(name, "old");
  ASSERT_TRUE(store_.writeSkinName("new one"));
  EXPECT_EQ(readAll(file_), "# mine\nWindow=3\nSkinName=new one\nLast=1\n");
}

TEST_F(Settings, RefusesWhatCannotBeStored) {
  EXPECT_FALSE(store_.writeSkinName(std::string(platform::kMaxSkinNameLength + 1, 'x')));
  EXPECT_FALSE(store_.writeSkinName("two\nlines"));
  EXPECT_TRUE(store_.writeSkinName(std::string(platform::kMaxSkinNameLength, 'x')));
  // A value too long for the engine reads as missing.
  std::ofstream(file_, std::ios::binary) << "SkinName=" << std::string(platform::kMaxSkinNameLength + 1, 'y');
  std::string name;
  EXPECT_FALSE(store_.readSkinName(name));
  // A folder where the file should be cannot be written.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(file_);
  EXPECT_FALSE(store_.writeSkinName("blues"));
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
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  const char* oldTest = std::getenv("TONMARK_SETTINGS_FILE");
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "",
                    savedTest = oldTest ? oldTest : "";
  setEnv("TONMARK_SETTINGS_FILE", nullptr);

  setEnv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str());
  ASSERT_TRUE(platform::SettingsStore().writeSkinName("blues"));
  EXPECT_EQ(readAll(dir_ / "xdg" / "Velkora" / "Tonmark" / "settings"), "SkinName=blues\n");

  setEnv("XDG_CONFIG_HOME", nullptr);
  setEnv("HOME", (dir_ / "home").c_str());
  ASSERT_TRUE(platform::SettingsStore().writeSkinName("Metal"));
  EXPECT_EQ(readAll(dir_ / "home" / ".config" / "Velkora" / "Tonmark" / "settings"), "SkinName=Metal\n");

  // The environment variable of tests and tools comes before both, and a
  // store given a file of its own before the variable.
  setEnv("TONMARK_SETTINGS_FILE", (dir_ / "env-settings").c_str());
  ASSERT_TRUE(platform::SettingsStore().writeSkinName("env"));
  EXPECT_EQ(readAll(dir_ / "env-settings"), "SkinName=env\n");
  ASSERT_TRUE(platform::SettingsStore((dir_ / "own-settings").string()).writeSkinName("own"));
  EXPECT_EQ(readAll(dir_ / "own-settings"), "SkinName=own\n");
  EXPECT_EQ(readAll(dir_ / "env-settings"), "SkinName=env\n");

  setEnv("XDG_CONFIG_HOME", oldXdg ? savedXdg.c_str() : nullptr);
  setEnv("HOME", oldHome ? savedHome.c_str() : nullptr);
  setEnv("TONMARK_SETTINGS_FILE", oldTest ? savedTest.c_str() : nullptr);
}
#else
// Under wine: the registry value, in a key of the test's own.
TEST_F(Settings, RegistryValueOnWindows) {
  const platform::SettingsStore store = platform::SettingsStore::inRegistryKey("Software\\Velkora\\TonmarkSettingsTest");
  ASSERT_TRUE(store.writeSkinName("blues"));
  std::string name;
  ASSERT_TRUE(store.readSkinName(name));
  EXPECT_EQ(name, "blues");
  ASSERT_TRUE(store.writeSkinName("Metal"));
  ASSERT_TRUE(store.readSkinName(name));
  EXPECT_EQ(name, "Metal");
  EXPECT_FALSE(platform::SettingsStore::inRegistryKey("Software\\Velkora\\TonmarkSettingsTestMissing").readSkinName(name));
}
#endif

}  // namespace
