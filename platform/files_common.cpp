
/*
 * Checks and converts relative names, and reads whole files through an InputFile whose open() and
 * readSome() depend on the system. readFile() opens the file and passes it to readAll(), which
 * gathers blocks up to a byte limit; the local InputFile closes it on return. Whatever the
 * failure, the output buffer ends up empty.
 */
#include "platform/files.h"

namespace platform {

std::string nativeRelativePath(const std::string& name) {
  std::string out = name;
  const char sep = pathSeparator();
  for (char& c : out) {
    if (c == '\\' || c == '/') c = sep;
  }
  return out;
}

bool isContainedRelativePath(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  std::string::size_type start = 0;
  // Takes the components one by one, either slash ending one: "a\..\b" gives "a", then "..", and
  // is refused. A component such as "..." passes, since only exactly two dots count.
  while (start <= name.size()) {
    std::string::size_type end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

const char* readStatusText(ReadStatus status) {
  switch (status) {
    case ReadStatus::Ok:
      return "was read";
    case ReadStatus::Missing:
      return "is missing";
    case ReadStatus::NotRegular:
      return "is not a regular file";
    case ReadStatus::Outside:
      return "leads outside its folder (through a link)";
    case ReadStatus::TooLarge:
      return "is larger than the limit";
    case ReadStatus::Failed:
      break;
  }
  return "cannot be read";
}

ReadStatus InputFile::readAll(std::vector<char>& out, std::size_t maxBytes, ReadMode mode) {
  out.clear();
  if (handle_ == nullptr) return ReadStatus::Missing;
  char buffer[65536];
  for (;;) {
    const long long n = readSome(buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      out.clear();
      return ReadStatus::Failed;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    // out never holds more than maxBytes, so the subtraction cannot wrap. With a limit of 10 and 8
    // bytes held, a block of 2 fits and one of 3 is refused.
    if (got > maxBytes - out.size()) {
      out.clear();
      return ReadStatus::TooLarge;
    }
    out.insert(out.end(), buffer, buffer + got);
  }
  // Compacts in place, as w never overtakes r. A CR without an LF after it stays. The limit has
  // already been applied to the unconverted bytes.
  if (mode == ReadMode::Text) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < out.size(); ++r) {
      if (out[r] == '\r' && r + 1 < out.size() && out[r + 1] == '\n') continue;
      out[w++] = out[r];
    }
    out.resize(w);
  }
  return ReadStatus::Ok;
}

ReadStatus readFile(const std::string& path, std::vector<char>& out, std::size_t maxBytes, ReadMode mode,
                    const std::string& confiningRealFolder) {
  out.clear();
  InputFile file;
  const ReadStatus opened = file.open(path, confiningRealFolder);
  if (opened != ReadStatus::Ok) return opened;
  return file.readAll(out, maxBytes, mode);
}

bool readWholeFile(const std::string& path, std::vector<char>& out, std::size_t maxBytes, ReadMode mode) {
  return readFile(path, out, maxBytes, mode) == ReadStatus::Ok;
}

}  // namespace platform
