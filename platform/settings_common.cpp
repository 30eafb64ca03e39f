// The settings file: lines of "key=value"; unknown lines are kept as they
// are. Shared by every system; the file is found and replaced by the
// system's own code.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/settings_file.h"

namespace platform::detail {

namespace {

// Cuts at '\n' and drops one '\r' before it: "a=1\r\n\r\nb=2" gives "a=1", "" and "b=2". Blank
// lines are kept, so a rewrite keeps them too.
std::vector<std::string> splitLines(const std::vector<char>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a line break still counts; a file that ends in '\n' gets no extra empty
  // line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

}  // namespace

std::string environmentStorePath() {
  const char* env = std::getenv("TONMARK_SETTINGS_FILE");
  if (env != nullptr && *env != '\0') return env;
  return {};
}

// The first line that starts with the key wins; value is left alone when there is none. The '=' in
// the prefix keeps SkinName from matching "SkinName2=x".
bool readSetting(const std::string& file, const std::string& key, std::string& value) {
  std::vector<char> bytes;
  if (!readWholeFile(file, bytes, kMaxSettingsFileBytes)) return false;
  const std::string prefix = key + "=";
  for (const std::string& line : splitLines(bytes)) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      value = line.substr(prefix.size());
      return true;
    }
  }
  return false;
}

bool writeSetting(const std::string& file, const std::string& key, const std::string& value) {
  // A line break in the value would end its line early, and the rest would be read back as a line
  // of its own.
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  std::vector<char> bytes;
  std::vector<std::string> lines;
  if (readWholeFile(file, bytes, kMaxSettingsFileBytes)) lines = splitLines(bytes);
  const std::string prefix = key + "=";
  std::string out;
  bool written = false;
  // The key keeps its place: a=1, k=2, b=3, k=4 written with k=5 becomes a=1, k=5, b=3. Lines go
  // out with a plain '\n', whatever they ended in before.
  for (const std::string& line : lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      if (written) continue;  // one line per key
      out += prefix + value + "\n";
      written = true;
    } else {
      out += line + "\n";
    }
  }
  if (!written) out += prefix + value + "\n";
  return replaceFileAtomically(file, out);
}

}  // namespace platform::detail
