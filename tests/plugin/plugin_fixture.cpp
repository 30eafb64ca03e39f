#include "tests/plugin/plugin_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plugintest {

namespace fs = std::filesystem;

BankWriter& BankWriter::number(uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<char>((v >> shift) & 0xFF));
  return *this;
}

BankWriter& BankWriter::value(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return number(bits);
}

BankWriter& BankWriter::text(const char* s, size_t size) {
  size_t n = std::strlen(s);
  for (size_t i = 0; i < size; ++i) data.push_back(i < n ? s[i] : 0);
  return *this;
}

BankWriter& BankWriter::bytes(const std::vector<char>& more) {
  data.insert(data.end(), more.begin(), more.end());
  return *this;
}

BankWriter& BankWriter::bankHeader(const char* format, VstInt32 fxId, uint32_t programs) {
  text("CcnK", 4).number(0).text(format, 4).number(1).number(static_cast<uint32_t>(fxId)).number(1);
  number(programs);
  return text("", 128);
}

BankWriter& BankWriter::programEntry(uint32_t numValues, float first, float step, const char* name) {
  text("CcnK", 4).number(48 + 4 * numValues).text("FxCk", 4).number(1).number(kUniqueId).number(1);
  number(numValues).text(name, 28);
  for (uint32_t i = 0; i < numValues; ++i) value(first + step * static_cast<float>(i));
  return *this;
}

float patternValue(int program, int slot) { return static_cast<float>(program * 27 + slot + 1) / 1000.0f; }

std::vector<char> patternBankChunk() {
  std::vector<char> chunk(2240, 0);
  for (int i = 0; i < 16; ++i) {
    char* record = chunk.data() + 140 * i;
    std::string name = "Program " + std::to_string(i);
    std::memcpy(record, name.c_str(), name.size() + 1);
    for (int j = 0; j < 27; ++j) {
      float v = patternValue(i, j);
      std::memcpy(record + 32 + 4 * j, &v, 4);
    }
  }
  return chunk;
}

std::string slurp(const fs::path& path) { return testfiles::readFile(path); }

namespace {

void setMessageLog(const std::string& path) {
#ifdef _WIN32
  _putenv_s("TONMARK_MESSAGE_LOG", path.c_str());
#else
  if (path.empty()) {
    unsetenv("TONMARK_MESSAGE_LOG");
  } else {
    setenv("TONMARK_MESSAGE_LOG", path.c_str(), 1);
  }
#endif
}

}  // namespace

void PluginTest::SetUp() {
  folder_ = testscratch::path("tonmark");
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  fs::copy_file(testhost::pluginFileIn(TONMARK_PLUGIN_DIR), testhost::pluginFileIn(folder_.string()));
  setMessageLog((folder_ / "messages.log").string());
  testhost::hostState() = testhost::HostState{};
}

void PluginTest::TearDown() {
  effect_.reset();
  library_.unload();
  setMessageLog("");
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void PluginTest::writeDefaultBank(const std::vector<char>& bytes) {
  std::ofstream out(folder_ / "default.fxb", std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

testhost::Effect& PluginTest::open() {
  if (!library_.loaded()) {
    EXPECT_TRUE(library_.load(testhost::pluginFileIn(folder_.string()))) << library_.error();
  }
  effect_ = std::make_unique<testhost::Effect>(library_.callMain());
  EXPECT_TRUE(*effect_) << "main gave no effect";
  return *effect_;
}

std::vector<std::string> PluginTest::messages(const std::string& title) const {
  std::vector<std::string> out;
  std::istringstream log(slurp(folder_ / "messages.log"));
  std::string line;
  while (std::getline(log, line)) {
    if (line.compare(0, title.size() + 1, title + "\t") == 0) out.push_back(line.substr(title.size() + 1));
  }
  return out;
}

}  // namespace plugintest
