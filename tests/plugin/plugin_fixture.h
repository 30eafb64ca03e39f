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

// Bank files as the VST bank format lays them out, numbers big-endian.
class BankWriter {
 public:
  BankWriter& number(uint32_t v);
  BankWriter& value(float v);
  BankWriter& text(const char* s, size_t size);  // a fixed field, NUL-padded
  BankWriter& bytes(const std::vector<char>& data);
  BankWriter& bankHeader(const char* format, VstInt32 fxId, uint32_t programs);
  // One "FxBk" entry with values[i] = first + step * i.
  BankWriter& programEntry(uint32_t numValues, float first, float step, const char* name = "ignored");
  std::vector<char> data;
};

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
