/*
 * Builds bank and program files in memory and runs the plug-in from a scratch folder of its own.
 * The builders fill an FxFile and serialize it; withNumber, cut and padded take such bytes by
 * value and return a changed copy, so one good file can yield many damaged ones. SetUp copies the
 * module into the folder and points the message log there, open() loads that copy and creates the
 * effect, and messages() reads the log back.
 */
#include "tests/plugin/plugin_fixture.h"

#include "plugin/fx_codec.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plugintest {

namespace fs = std::filesystem;

namespace {

// A failed serialize marks the test as failed but does not stop it; the caller still gets whatever
// bytes were written.
std::vector<char> written(const fxfiles::FxFile& file) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(fxfiles::serialize(file, bytes, error)) << error;
  return std::vector<char>(bytes.begin(), bytes.end());
}

}  // namespace

// Value j of a record is first + step * j: first 0.25 and step 0.5 give 0.25, 0.75, 1.25. The
// number of records and of values in each is up to the caller.
std::vector<char> programListBank(const std::vector<ListEntry>& entries, VstInt32 fxId) {
  fxfiles::FxFile file;
  file.kind = fxfiles::Kind::BankParams;
  file.fxID = static_cast<uint32_t>(fxId);
  for (const ListEntry& entry : entries) {
    fxfiles::FxProgram record;
    record.name = "Named in file";
    for (uint32_t j = 0; j < entry.numValues; ++j) record.values.push_back(entry.first + entry.step * static_cast<float>(j));
    file.programs.push_back(record);
  }
  return written(file);
}

std::vector<char> chunkBank(const std::vector<char>& chunk, VstInt32 fxId) {
  fxfiles::FxFile file;
  file.kind = fxfiles::Kind::BankChunk;
  file.fxID = static_cast<uint32_t>(fxId);
  file.numPrograms = 16;
  file.chunk.assign(chunk.begin(), chunk.end());
  return written(file);
}

std::vector<char> programFile(uint32_t numValues, float value) {
  fxfiles::FxFile file;
  file.kind = fxfiles::Kind::ProgramParams;
  file.fxID = static_cast<uint32_t>(kUniqueId);
  file.programs.resize(1);
  file.programs[0].name = "one program";
  file.programs[0].values.assign(numValues, value);
  return written(file);
}

// Writes v with its highest byte first: 2240 (0x8C0) becomes 00 00 08 C0. An offset too near the
// end makes at() throw.
std::vector<char> withNumber(std::vector<char> file, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) file.at(offset + static_cast<size_t>(i)) = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return file;
}

std::vector<char> cut(std::vector<char> file, size_t size) {
  file.resize(size);
  return file;
}

std::vector<char> padded(std::vector<char> file, size_t count) {
  file.insert(file.end(), count, 0);
  return file;
}

// Differs for each of the 16 programs and 27 slots, from 0.001 to 0.432 (15 * 27 + 26 + 1 = 432),
// so a value read from the wrong place shows.
float patternValue(int program, int slot) { return static_cast<float>(program * 27 + slot + 1) / 1000.0f; }

// 16 records of 140 bytes: 32 for the name, then 27 floats of 4 bytes in the machine's own byte
// order.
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
  // On Windows an empty value removes the variable, which matches the unsetenv branch.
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

// The effect's code lives in the module, so the effect must go before the unload, and Windows will
// not delete a module file that is still loaded.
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

// A second call reuses the loaded module. The new effect is created before the old one is
// destroyed, and references returned earlier then dangle.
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
    // The tab is compared too, so a title does not match a longer one that begins with it.
    if (line.compare(0, title.size() + 1, title + "\t") == 0) out.push_back(line.substr(title.size() + 1));
  }
  return out;
}

}  // namespace plugintest
