#pragma once
// Each test gets its own plug-in folder: a copy of the built module in a
// fresh folder where the test may put a default.fxb, with the message log
// pointed into it. The effect is then loaded and driven as a host does.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/vst_host.h"

namespace plugintest {

constexpr VstInt32 kUniqueId = 0x61376636;

// Bank files of this effect, written by the bank codec (plugin/fx_codec.h).
// A malformed file is one of these with a corruption step applied
// (withNumber, cut, padded), so the tests need no bank writer of their own.
struct ListEntry {
  uint32_t numValues;
  float first;  // values[j] = first + step * j
  float step;
};
std::vector<char> programListBank(const std::vector<ListEntry>& entries, VstInt32 fxId = kUniqueId);
std::vector<char> chunkBank(const std::vector<char>& chunk, VstInt32 fxId = kUniqueId);
// A program file ("FxCk") of numValues values, each value.
std::vector<char> programFile(uint32_t numValues, float value);

// The file with the big-endian number at offset replaced.
std::vector<char> withNumber(std::vector<char> file, size_t offset, uint32_t v);
// The file's first size bytes.
std::vector<char> cut(std::vector<char> file, size_t size);
// The file with count zero bytes after its end.
std::vector<char> padded(std::vector<char> file, size_t count);

// A bank chunk of 16 records whose every name and every one of the 27 slots
// differs: name "Program <i>", slot j of record i = (i * 27 + j + 1) / 1000.
std::vector<char> patternBankChunk();
float patternValue(int program, int slot);

std::string slurp(const std::filesystem::path& path);

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void writeDefaultBank(const std::vector<char>& bytes);
  // Loads the module copy and calls main; the effect is closed by TearDown.
  testhost::Effect& open();

  // The lines of the message log with the given title, text only.
  std::vector<std::string> messages(const std::string& title = "Preset loader") const;

  std::filesystem::path folder_;
  testhost::PluginLibrary library_;
  std::unique_ptr<testhost::Effect> effect_;
};

}  // namespace plugintest
