/*
 * Moves bank and program files between disk and FxFile. load checks the kind and size of the file,
 * reads it whole and hands the bytes to parse; save serializes first and touches the disk only if
 * that worked. Both report failure as false with a message that starts with the path.
 */
#include "tools/common/fx_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace fxfiles {

namespace {

std::string num(std::size_t v) { return std::to_string(v); }

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

}  // namespace

bool load(const std::string& path, FxFile& out, std::string& error, std::vector<uint8_t>* bytes) {
  std::error_code kindError;
  // On some systems a folder opens like a file and fails only when read, so it is caught here. A
  // missing path is not a folder and gets its message from the open below.
  if (std::filesystem::is_directory(path, kindError)) return fail(error, path + ": is a folder, not a bank or program file");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Saved at once, because building the message may change errno.
    const int why = errno;
    return fail(error, path + ": cannot open the file" + (why != 0 ? std::string(" (") + std::strerror(why) + ")" : ""));
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < 0) return fail(error, path + ": cannot read the file");
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (std::uintmax_t(length) > kMaxFileBytes) {
    return fail(error, path + ": " + num(std::size_t(length)) + " bytes, larger than the " +
                           num(kMaxFileBytes) + " bytes a bank may have");
  }
  std::vector<uint8_t> data(static_cast<std::size_t>(length));
  in.seekg(0, std::ios::beg);
  if (!data.empty() &&
      !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
    return fail(error, path + ": cannot read the file");
  }
  if (!parse(data.data(), data.size(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  // Moved only after parse has finished reading from data.
  if (bytes != nullptr) *bytes = std::move(data);
  return true;
}

bool save(const std::string& path, const FxFile& file, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!serialize(file, bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail(error, path + ": cannot create " + temp);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close, since buffered bytes may reach the disk only then and a full disk would
    // show up here.
    if (!out) {
      std::remove(temp.c_str());
      return fail(error, path + ": cannot write " + temp);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    return fail(error, path + ": cannot rename " + temp + ": " + ec.message());
  }
  return true;
}

}  // namespace fxfiles
