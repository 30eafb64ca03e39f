/*
 * Turns a list of programs into the contents of a VST bank or program file and back, without
 * touching the disk. Both directions switch on the kind of file: list forms go through listRecord
 * and fromListRecord, chunk forms through encodeRecord and decodeRecord, which share one byte
 * layout and so must change together. toFxFile checks the number of programs before it fills
 * anything. fromFxFile checks the plug-in id first, then chunk sizes, and the values last, once
 * the programs are decoded.
 */
#include "tools/bank/bank_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bank {

namespace {

// Shifting the bits out fixes the order as low byte first, whatever the host's own order is: 1.0f,
// bits 0x3F800000, becomes 00 00 80 3F.
void putFloat(std::uint8_t* p, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float getFloat(const std::uint8_t* p) {
  std::uint32_t bits = 0;
  // Starts at the high byte, p[3], so that after four rounds p[0] is the lowest byte, the reverse
  // of putFloat.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | p[i];
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

bool hasSpareValues(const Program& program) {
  for (int i = kParameterCount; i < kSlotCount; ++i) {
    // -0.0f compares equal to 0.0f, so the sign bit is looked at too; a slot holding it counts as
    // used.
    if (program.values[i] != 0.0f || std::signbit(program.values[i])) return true;
  }
  return false;
}

fxfiles::FxProgram listRecord(const Program& program) {
  fxfiles::FxProgram record;
  record.name = program.name.substr(0, fxfiles::kProgramNameSize - 1);
  record.values.assign(program.values.begin(), program.values.begin() + kParameterCount);
  return record;
}

Program fromListRecord(const fxfiles::FxProgram& record) {
  Program program;
  program.name = record.name.substr(0, kMaxNameLength);
  // Stops at the shorter of the two: surplus values are dropped, and slots without a value keep
  // what a new Program holds.
  for (std::size_t i = 0; i < record.values.size() && i < static_cast<std::size_t>(kParameterCount); ++i) {
    program.values[i] = record.values[i];
  }
  return program;
}

std::string idText(std::uint32_t id) {
  std::string text(1, '\'');
  text += fxfiles::fourCCText(id);
  text += '\'';
  return text;
}

}  // namespace

void encodeRecord(const Program& program, std::uint8_t* record) {
  // Clearing first leaves zeros after a short name, where decodeRecord stops reading it, and in
  // bytes that neither the name nor a slot fills.
  std::memset(record, 0, kRecordSize);
  const std::size_t n = std::min(program.name.size(), kMaxNameLength);
  std::memcpy(record, program.name.data(), n);
  // Slots start at byte 32 and take four bytes each: slot 26, the last, lies in bytes 136 to 139
  // of the 140.
  for (int i = 0; i < kSlotCount; ++i) putFloat(record + 32 + 4 * i, program.values[i]);
}

Program decodeRecord(const std::uint8_t* record) {
  Program program;
  std::size_t n = 0;
  while (n < kMaxNameLength && record[n] != 0) ++n;
  program.name.assign(reinterpret_cast<const char*>(record), n);
  for (int i = 0; i < kSlotCount; ++i) program.values[i] = getFloat(record + 32 + 4 * i);
  return program;
}

bool toFxFile(const std::vector<Program>& programs, fxfiles::Kind kind, fxfiles::FxFile& out,
              std::string& error, std::string& warning) {
  error.clear();
  warning.clear();
  const bool bankFile = fxfiles::isBank(kind);
  const std::size_t wanted = bankFile ? kProgramCount : 1;
  if (programs.size() != wanted) {
    error = bankFile ? std::string("a bank holds ") + std::to_string(kProgramCount) + " programs, not " +
                           std::to_string(programs.size())
                     : std::string("a program file holds one program, not ") + std::to_string(programs.size());
    return false;
  }
  // A new FxFile drops whatever the caller's object held; a wrong program count has returned
  // before this and leaves out as it was.
  out = fxfiles::FxFile{};
  out.kind = kind;
  out.fxID = kTonmarkId;
  out.fxVersion = 1;
  switch (kind) {
    case fxfiles::Kind::BankParams:
      for (const Program& p : programs) out.programs.push_back(listRecord(p));
      out.numPrograms = kProgramCount;
      break;
    case fxfiles::Kind::BankChunk:
      out.numPrograms = kProgramCount;
      out.chunk.resize(static_cast<std::size_t>(kRecordSize) * kProgramCount);
      for (int i = 0; i < kProgramCount; ++i) encodeRecord(programs[i], &out.chunk[i * kRecordSize]);
      break;
    case fxfiles::Kind::ProgramParams:
      out.programs.push_back(listRecord(programs[0]));
      break;
    case fxfiles::Kind::ProgramChunk: {
      fxfiles::FxProgram record;
      record.name = programs[0].name.substr(0, fxfiles::kProgramNameSize - 1);
      record.chunk.resize(kRecordSize);
      encodeRecord(programs[0], record.chunk.data());
      out.programs.push_back(std::move(record));
      break;
    }
  }
  if (!fxfiles::isChunk(kind)) {
    for (const Program& p : programs) {
      // The first program found is enough: the warning names one, even when several hold such
      // values.
      if (hasSpareValues(p)) {
        warning = std::string("program \"") + p.name +
                  "\" holds values in slots 11..26, which only the chunk forms keep";
        break;
      }
    }
  }
  return true;
}

bool fromFxFile(const fxfiles::FxFile& file, std::vector<Program>& out, std::string& error,
                std::string& warning) {
  out.clear();
  error.clear();
  warning.clear();
  if (file.fxID != kTonmarkId) {
    error = std::string("the ") + std::string(fxfiles::kindText(file.kind)) + " is for the plug-in " +
            idText(file.fxID) + ", not Tonmark " + idText(kTonmarkId);
    return false;
  }
  switch (file.kind) {
    case fxfiles::Kind::BankParams: {
      std::size_t n = file.programs.size();
      if (n > static_cast<std::size_t>(kProgramCount)) {
        warning = std::string("the bank lists ") + std::to_string(n) + " programs; the plug-in uses the first " +
                  std::to_string(kProgramCount);
        n = kProgramCount;
      }
      for (std::size_t i = 0; i < n; ++i) out.push_back(fromListRecord(file.programs[i]));
      break;
    }
    case fxfiles::Kind::BankChunk:
      // decodeRecord has no length to check and reads a whole record, so the size must match
      // exactly here: 16 records of 140 bytes, 2240.
      if (file.chunk.size() != static_cast<std::size_t>(kRecordSize) * kProgramCount) {
        error = std::string("the bank chunk has ") + std::to_string(file.chunk.size()) +
                " bytes; the plug-in accepts only " + std::to_string(kRecordSize * kProgramCount);
        return false;
      }
      for (int i = 0; i < kProgramCount; ++i) out.push_back(decodeRecord(&file.chunk[i * kRecordSize]));
      break;
    case fxfiles::Kind::ProgramParams:
      // Leaves out empty, which the check after the switch turns into an error.
      if (file.programs.empty()) break;
      out.push_back(fromListRecord(file.programs[0]));
      break;
    case fxfiles::Kind::ProgramChunk:
      if (file.programs.empty()) break;
      if (file.programs[0].chunk.size() != static_cast<std::size_t>(kRecordSize)) {
        error = std::string("the program chunk has ") + std::to_string(file.programs[0].chunk.size()) +
                " bytes; the plug-in accepts only " + std::to_string(kRecordSize);
        return false;
      }
      out.push_back(decodeRecord(file.programs[0].chunk.data()));
      break;
  }
  if (out.empty()) {
    error = std::string("the ") + fxfiles::kindText(file.kind) + " holds no program";
    return false;
  }
  // Parameter values are normalised; the plug-in does not clamp what a file
  // gives it, so a value outside 0..1 marks a damaged or foreign file.
  for (const Program& p : out) {
    for (int i = 0; i < kParameterCount; ++i) {
      // Written as a negated range test so that NaN, for which both comparisons are false, is
      // refused too. Spare slots are not checked.
      if (!(p.values[i] >= 0.0f && p.values[i] <= 1.0f)) {
        error = std::string("program \"") + p.name + "\": " + parameterName(i) + " = " +
                formatValue(p.values[i]) + " lies outside 0..1";
        out.clear();
        return false;
      }
    }
  }
  return true;
}

}  // namespace bank
