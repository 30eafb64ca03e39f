// Bank and program files from untrusted sources: parsing never reads out of
// bounds, and whatever parses is written back to a file that parses to the
// same content.
#include "plugin/fx_codec.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fxfiles::FxFile file;
  std::string error;
  if (!fxfiles::parse(data, size, file, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (!fxfiles::serialize(file, bytes, error)) std::abort();
  fxfiles::FxFile back;
  if (!fxfiles::parse(bytes.data(), bytes.size(), back, error)) std::abort();
  if (back.kind != file.kind || back.chunk != file.chunk || back.programs.size() != file.programs.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < back.programs.size(); ++i) {
    const auto& a = file.programs[i];
    const auto& b = back.programs[i];
    if (a.values.size() != b.values.size() || a.chunk != b.chunk ||
        b.name != a.name.substr(0, fxfiles::kProgramNameSize - 1) ||
        (!a.values.empty() && std::memcmp(a.values.data(), b.values.data(), 4 * a.values.size()) != 0)) {
      std::abort();
    }
  }
  return 0;
}
