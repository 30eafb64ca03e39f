#pragma once
// Skins that tests write for themselves: a plug-in folder in the test's
// temporary directory with skin folders, skin.xml files and bitmaps drawn
// by the test; an effect with eleven parameters whose host records what it
// hears; and the messages the skin engine shows.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/plugin_places.h"
#include "vst/audio_effect_x.h"

namespace skintest {

// 24-bit bottom-up Windows bitmap; pixel(x, y) gives 0x00RRGGBB.
void writeBmp(const std::string& path, int32_t width, int32_t height,
              const std::function<uint32_t(int32_t, int32_t)>& pixel);
// A bitmap of one colour.
void writeSolidBmp(const std::string& path, int32_t width, int32_t height, uint32_t rgb);
void writeText(const std::string& path, const std::string& text);

// A plug-in folder of its own (removed at destruction) that the module
// folder points at while the object lives. Skins go into subfolders.
class PluginFolder {
 public:
  explicit PluginFolder(const std::string& name);
  ~PluginFolder();
  PluginFolder(const PluginFolder&) = delete;
  PluginFolder& operator=(const PluginFolder&) = delete;

  // The folder of skin `skin` (created), ending in the separator.
  std::string skinFolder(const std::string& skin = "skin") const;
  // Writes skin.xml of skin `skin`.
  void writeSkin(const std::string& xml, const std::string& skin = "skin") const;
  const std::string& path() const { return path_; }
  // The folder as an effect's or an editor's places, with a settings store
  // in it ("settings").
  platform::PluginPlaces places() const;

 private:
  std::string path_;
};

// Collects every message box while it lives.
class MessageCollector {
 public:
  struct Message {
    std::string title;
    std::string text;
    bool operator==(const Message&) const = default;
  };
  MessageCollector();
  ~MessageCollector();
  MessageCollector(const MessageCollector&) = delete;
  MessageCollector& operator=(const MessageCollector&) = delete;

  std::vector<Message> messages;
  // The texts only, in order.
  std::vector<std::string> texts() const;
};

// What the host heard from the effect.
struct HostEvent {
  int32_t opcode;  // audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit
  int32_t index;
  float value;
  bool operator==(const HostEvent&) const = default;
};

// An effect with eleven parameters named "P0".."P10", label "u" and
// display "%.2f" of the value. setParameter stores the value and tells the
// editor, as the amplifier does.
class TestEffect : public AudioEffectX {
 public:
  static constexpr int32_t kParams = 11;
  TestEffect();
  ~TestEffect() override;

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterName(VstInt32 index, char* text) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterLabel(VstInt32 index, char* text) override;

  // Every automate, begin-edit and end-edit the host heard, in order.
  std::vector<HostEvent> heard;
  // Every setParameter call, in order.
  std::vector<std::pair<int32_t, float>> setCalls;
  float values[kParams] = {};
};

}  // namespace skintest
