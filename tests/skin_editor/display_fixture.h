#pragma once
// Skins for the display, menu, meter, about and wizard objects: a plug-in
// folder of its own with a fresh settings store (tests/support/skin_fixture.h),
// an effect whose display texts the test chooses, and an editor that
// records its meters and opens headless.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/cframe.h"
#include "gui/headless_backend.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "skin/skin_editor.h"
#include "tests/support/skin_fixture.h"

namespace displaytest {

// The effect of the skin tests, with display texts of the test's choice.
class DisplayEffect : public skintest::TestEffect {
 public:
  void getParameterDisplay(VstInt32 index, char* text) override {
    const std::string& s = index >= 0 && index < kParams ? displays[index] : empty_;
    std::memcpy(text, s.c_str(), s.size() + 1);
  }
  std::string displays[kParams] = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};

 private:
  std::string empty_;
};

class MeterEditor : public SkinEditor {
 public:
  using SkinEditor::SkinEditor;
  void registerMeter(int32_t id, CVuMeter* meter) override { meters.emplace_back(id, meter); }
  std::vector<std::pair<int32_t, CVuMeter*>> meters;
};

class DisplayFixture : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<skintest::PluginFolder>("displays");
    effect_ = new DisplayEffect();
  }
  void TearDown() override {
    messages_.reset();
    delete effect_;  // deletes the editor
    effect_ = nullptr;
    editor_ = nullptr;
    folder_.reset();
  }

  // The full path of a file of the plug-in folder (its folders created).
  std::string file(const std::string& relative) const {
    const std::string path = folder_->path() + platform::nativeRelativePath(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return path;
  }
  void writeSkin(const std::string& skin, const std::string& xml) { folder_->writeSkin(xml, skin); }
  void writeFile(const std::string& relative, const std::string& text) { skintest::writeText(file(relative), text); }

  // Constructs the editor (the size pass runs) at the first call, with
  // the effect's parameters at initialValues, then opens it headless;
  // messages are collected afresh.
  bool openEditor() {
    if (editor_ == nullptr) {
      for (int i = 0; i < DisplayEffect::kParams; ++i) effect_->values[i] = initialValues[i];
      const platform::PluginPlaces places = folder_->places();
      editor_ = new MeterEditor(effect_, settingsFile.empty() ? places : platform::PluginPlaces(places.folder, store()));
    }
    messages_ = std::make_unique<skintest::MessageCollector>();
    return editor_->open(nullptr);
  }
  void reopen() {
    editor_->close();
    openEditor();
  }

  DisplayEffect& effect() { return *effect_; }
  MeterEditor& editor() { return *editor_; }
  CFrame* frame() { return editor_->getFrame(); }
  HeadlessBackend& backend() { return *static_cast<HeadlessBackend*>(frame()->getBackend()); }
  // The messages since the last opening, as "title|text".
  std::vector<std::string> seen() const {
    std::vector<std::string> out;
    for (const auto& m : messages_->messages) out.push_back(m.title + "|" + m.text);
    return out;
  }
  // The automation the host heard: (parameter, value).
  std::vector<std::pair<int32_t, float>> automated() const {
    std::vector<std::pair<int32_t, float>> out;
    for (const skintest::HostEvent& e : effect_->heard) {
      if (e.opcode == audioMasterAutomate) out.emplace_back(e.index, e.value);
    }
    return out;
  }

  // The views of the frame of a given type, in view order.
  template <typename View>
  std::vector<View*> viewsOf() {
    std::vector<View*> out;
    for (int32_t i = 0; frame() != nullptr && i < frame()->getNbViews(); ++i) {
      if (auto* v = dynamic_cast<View*>(frame()->getView(i))) out.push_back(v);
    }
    return out;
  }

  // A left click in the middle of a view.
  void click(const CView* view) {
    const CRect& r = view->getViewSize();
    const CPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    backend().mouseDown(at);
    backend().mouseUp(at);
  }

  // The editor's settings store: the folder's own, or settingsFile when one
  // is set before the editor is made.
  platform::SettingsStore store() const {
    return settingsFile.empty() ? folder_->places().settings : platform::SettingsStore(settingsFile);
  }

  float initialValues[DisplayEffect::kParams] = {};
  std::string settingsFile;

 private:
  std::unique_ptr<skintest::PluginFolder> folder_;
  DisplayEffect* effect_ = nullptr;
  MeterEditor* editor_ = nullptr;
  std::unique_ptr<skintest::MessageCollector> messages_;
};

}  // namespace displaytest
