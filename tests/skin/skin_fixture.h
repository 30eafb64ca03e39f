#pragma once
// A plug-in folder made by the test: skin folders, files and a settings
// store of its own, removed again at the end. Messages are collected
// instead of shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/plugin_places.h"
#include "platform/settings.h"
#include "tests/support/scratch.h"

class PluginFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = testscratch::path("tonmark");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    std::filesystem::create_directories(root_ / "plugin");
    settingsFile_ = (root_ / "config" / "settings").string();
    platform::setMessageSink(
        [](void* user, const char* title, const char* text) {
          static_cast<PluginFolderTest*>(user)->messages.push_back(std::string(title) + "|" + text);
        },
        this);
  }

  void TearDown() override {
    platform::setMessageSink(nullptr, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // The store of the test's settings, and the places an effect or an
  // editor of the test is given: the plug-in folder and that store.
  platform::SettingsStore store() const { return platform::SettingsStore(settingsFile_); }
  platform::PluginPlaces places() const { return platform::PluginPlaces(pluginFolder(), store()); }

  // The plug-in folder, ending in the separator.
  std::string pluginFolder() const { return (root_ / "plugin").string() + platform_separator(); }

  // Writes a file below the plug-in folder ("skin/skin.xml").
  void write(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p = root_ / "plugin" / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  void makeSkin(const std::string& folder, const std::string& xml = "<GUI/>") { write(folder + "/skin.xml", xml); }

  std::filesystem::path root_;
  std::string settingsFile_;
  std::vector<std::string> messages;

 private:
  static std::string platform_separator() {
#ifdef _WIN32
    return "\\";
#else
    return "/";
#endif
  }
};
