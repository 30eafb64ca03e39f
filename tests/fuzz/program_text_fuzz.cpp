// Input is either program text or, when it starts with the chunk magic of a
// bank or program file, such a file. Whatever is accepted is written in the
// readable form, which must parse back to the same values.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/bank/bank_convert.h"
#include "tools/bank/program_text.h"
#include "tools/common/fx_files.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool sameBits(float a, float b) {
  if (a != a && b != b) return true;  // NaN payloads are not kept by the text
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void roundTrip(const std::vector<bank::Program>& programs) {
  std::vector<bank::Program> back;
  std::string error;
  check(bank::parsePrograms(bank::formatPrograms(programs), back, error));
  check(back.size() == programs.size());
  for (std::size_t p = 0; p < programs.size(); ++p) {
    for (int i = 0; i < bank::kSlotCount; ++i) check(sameBits(back[p].values[i], programs[p].values[i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<bank::Program> programs;
  std::string error, warning;
  if (size >= 4 && std::memcmp(data, "CcnK", 4) == 0) {
    fxfiles::FxFile file;
    if (fxfiles::parse(data, size, file, error) && bank::fromFxFile(file, programs, error, warning)) {
      roundTrip(programs);
    }
    return 0;
  }
  if (bank::parsePrograms(std::string(reinterpret_cast<const char*>(data), size), programs, error)) {
    roundTrip(programs);
    // Names and values also survive the chunk form exactly.
    if (programs.size() == 1 || programs.size() == 16) {
      fxfiles::FxFile file;
      const fxfiles::Kind kind = programs.size() == 1 ? fxfiles::Kind::ProgramChunk : fxfiles::Kind::BankChunk;
      check(bank::toFxFile(programs, kind, file, error, warning));
      std::vector<bank::Program> back;
      check(bank::fromFxFile(file, back, error, warning));
      check(back.size() == programs.size());
      for (std::size_t p = 0; p < programs.size(); ++p) {
        check(back[p].name == programs[p].name.substr(0, bank::kMaxNameLength));
        for (int i = 0; i < bank::kSlotCount; ++i) check(sameBits(back[p].values[i], programs[p].values[i]));
      }
    }
  } else {
    check(programs.empty() && !error.empty());
  }
  return 0;
}
