/*
 * Builds what skin tests need: bitmaps and skin files on disk, a scratch plug-in folder, a message
 * recorder and a small effect with a recording host. The host callback receives only an AEffect
 * record, so a process-wide map leads from that record to the TestEffect whose list takes the
 * event. Constructors register in the map or as the message sink, and destructors undo it, so each
 * object must outlive the calls that reach it.
 */
#include "tests/support/skin_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/plugin_places.h"
#include "platform/settings.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch.h"

namespace skintest {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 0x11223344 is stored as 44 33 22 11, the byte order bitmap headers use.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::map<AEffect*, TestEffect*>& effects() {
  static std::map<AEffect*, TestEffect*> map;
  return map;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect* aeffect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
  (void)value;
  (void)ptr;
  // Answered before the lookup, so the version is available even while the base constructor runs
  // and the effect is not yet in the map.
  if (opcode == audioMasterVersion) return 2400;
  auto it = effects().find(aeffect);
  if (it == effects().end()) return 0;
  if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) {
    // Only automation carries a value; edit events store 0 so that comparing whole events does not
    // depend on a meaningless opt.
    it->second->heard.push_back({opcode, index, opcode == audioMasterAutomate ? opt : 0.0f});
  }
  return 0;
}

void sink(void* user, const char* title, const char* text) {
  static_cast<MessageCollector*>(user)->messages.push_back({title, text});
}

}  // namespace

void writeBmp(const std::string& path, int32_t width, int32_t height,
              const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const uint32_t row = static_cast<uint32_t>((width * 3 + 3) & ~3);
  const uint32_t imageBytes = row * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + imageBytes);
  put32(out, 0);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(height));
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, imageBytes);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int32_t y = height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      // Blue goes first, then green and red: 0x00112233 becomes 33 22 11.
      out.push_back(static_cast<uint8_t>(p));
      out.push_back(static_cast<uint8_t>(p >> 8));
      out.push_back(static_cast<uint8_t>(p >> 16));
    }
    while (out.size() - start < row) out.push_back(0);
  }
  // Binary mode keeps Windows from expanding pixel bytes of value 10 into two bytes.
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

void writeSolidBmp(const std::string& path, int32_t width, int32_t height, uint32_t rgb) {
  writeBmp(path, width, height, [rgb](int32_t, int32_t) { return rgb; });
}

void writeText(const std::string& path, const std::string& text) { testfiles::writeFile(path, text); }

PluginFolder::PluginFolder(const std::string& name) {
  std::filesystem::path p = testscratch::path(name);
  // Clears leftovers of an earlier run. Two folders with the same name in one test case would
  // share this path, and the second would empty the first.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  // The other methods append names directly to path_, so it must end in the separator.
  path_ = p.string() + platform::pathSeparator();
}

platform::PluginPlaces PluginFolder::places() const {
  return platform::PluginPlaces(path_, platform::SettingsStore(path_ + "settings"));
}

PluginFolder::~PluginFolder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string PluginFolder::skinFolder(const std::string& skin) const {
  std::filesystem::create_directories(path_ + skin);
  return path_ + skin + platform::pathSeparator();
}

void PluginFolder::writeSkin(const std::string& xml, const std::string& skin) const {
  writeText(skinFolder(skin) + "skin.xml", xml);
}

MessageCollector::MessageCollector() { platform::setMessageSink(sink, this); }
// Sets no sink rather than an earlier one, so collectors should not overlap.
MessageCollector::~MessageCollector() { platform::setMessageSink(nullptr, nullptr); }

std::vector<std::string> MessageCollector::texts() const {
  std::vector<std::string> out;
  for (const Message& m : messages) out.push_back(m.text);
  return out;
}

// The record exists only once the base is built, so host calls made during base construction are
// not recorded.
TestEffect::TestEffect() : AudioEffectX(hostCallback, 1, kParams) { effects()[getAeffect()] = this; }

// Without this, a later record at the same address could lead to a destroyed effect.
TestEffect::~TestEffect() { effects().erase(getAeffect()); }

void TestEffect::setParameter(VstInt32 index, float value) {
  setCalls.emplace_back(index, value);
  // Out-of-range indexes are logged above but not stored. Storing comes before telling the editor,
  // so an editor that reads the value back gets the new one.
  if (index >= 0 && index < kParams) values[index] = value;
  if (editor != nullptr) editor->setParameter(index, value);
}

float TestEffect::getParameter(VstInt32 index) { return index >= 0 && index < kParams ? values[index] : 0.0f; }

// The texts are cut to 7 characters and a terminator, so the caller's buffer needs 8 bytes.
void TestEffect::getParameterName(VstInt32 index, char* text) { std::snprintf(text, 8, "P%d", static_cast<int>(index)); }

void TestEffect::getParameterDisplay(VstInt32 index, char* text) {
  std::snprintf(text, 8, "%.2f", static_cast<double>(getParameter(index)));
}

void TestEffect::getParameterLabel(VstInt32 index, char* text) {
  (void)index;
  std::snprintf(text, 8, "u");
}

}  // namespace skintest
