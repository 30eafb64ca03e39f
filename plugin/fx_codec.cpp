/*
 * Turns bank and program files held in memory into FxFile values and back. Parsing goes from the
 * first twelve bytes to the kind, then to parseBank or straight to readProgram, with readChunk
 * taking the opaque bodies; the bank loop and the single-program path share readProgram, so both
 * obey the same bounds checks. Reader's number and pointer accessors do no checking themselves, so
 * a has() call must come before them. Writing appends through Writer with a zero in each byte-size
 * field, which is patched once the length is known. Failures go through fail(), which sets the
 * message and yields false.
 */
#include "plugin/fx_codec.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fxfiles {

namespace {

// Reads big-endian numbers from an untrusted block. Every read names the
// field it wants so a refusal can say what was missing.
class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }

  // Subtracts rather than adding offset and count, because the sum could wrap round. With size
  // 100, offset 60 and a count near the top of size_t, 60 + count would come out small and pass,
  // while count <= 40 is false.
  bool has(std::size_t offset, std::size_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }

  // Does no bounds check: the caller must have had has() confirm these four bytes. Each byte is
  // widened to uint32_t before the shift, since a byte of 0x80 or more promoted to int would be
  // shifted into the sign bit.
  uint32_t u32(std::size_t offset) const {
    const uint8_t* p = data_ + offset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
           uint32_t(p[3]);
  }
  int32_t i32(std::size_t offset) const { return static_cast<int32_t>(u32(offset)); }
  // Copies the bit pattern instead of converting the number, so NaN and infinity in a file come
  // through unchanged; values are not range-checked in this codec.
  float f32(std::size_t offset) const {
    const uint32_t bits = u32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  const uint8_t* at(std::size_t offset) const { return data_ + offset; }

 private:
  const uint8_t* data_;
  std::size_t size_;
};

// Appends big-endian fields to a vector owned by the caller, which must outlive the writer.
// Positions count from the start of that vector.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

  std::size_t position() const { return out_.size(); }
  void u32(uint32_t v) {
    out_.push_back(uint8_t(v >> 24));
    out_.push_back(uint8_t(v >> 16));
    out_.push_back(uint8_t(v >> 8));
    out_.push_back(uint8_t(v));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
  }
  void bytes(const uint8_t* p, std::size_t n) { out_.insert(out_.end(), p, p + n); }
  void zeros(std::size_t n) { out_.insert(out_.end(), n, uint8_t(0)); }
  // Overwrites four bytes already written, so offset + 4 must not exceed position(); nothing is
  // appended.
  void patchU32(std::size_t offset, uint32_t v) {
    out_[offset] = uint8_t(v >> 24);
    out_[offset + 1] = uint8_t(v >> 16);
    out_[offset + 2] = uint8_t(v >> 8);
    out_[offset + 3] = uint8_t(v);
  }

 private:
  std::vector<uint8_t>& out_;
};

std::string num(std::size_t v) { return std::to_string(v); }

std::string quoted(uint32_t code) {
  std::string text = fourCCText(code);
  text.push_back('\'');
  text.insert(text.begin(), '\'');
  return text;
}

// The constant false lets a caller set the message and leave in one return statement.
bool fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// The name field: up to the first NUL, or all of it when it has none.
std::string readName(const Reader& in, std::size_t offset) {
  const char* p = reinterpret_cast<const char*>(in.at(offset));
  std::size_t n = 0;
  while (n < kProgramNameSize && p[n] != '\0') ++n;
  return std::string(p, n);
}

// Reads a four-byte size at offset and then that many bytes. A size of zero is accepted and gives
// an empty chunk.
bool readChunk(const Reader& in, std::size_t offset, const std::string& where,
               std::vector<uint8_t>& chunk, std::string& error) {
  if (!in.has(offset, 4)) {
    return fail(error, where + ": file ends before the chunk size at byte " + num(offset));
  }
  const int32_t size = in.i32(offset);
  // The sign is tested before the cast to size_t below, where -1 would turn into a huge count.
  if (size < 0) {
    return fail(error, where + ": negative chunk size " + std::to_string(size));
  }
  const std::size_t start = offset + 4;
  if (!in.has(start, std::size_t(size))) {
    return fail(error, where + ": chunk of " + num(std::size_t(size)) + " bytes declared, only " +
                           num(in.size() - start) + " left in the file");
  }
  chunk.assign(in.at(start), in.at(start) + size);
  return true;
}

// One program record starting at offset, either as a whole file ("program")
// or as an entry of an "FxBk" bank ("program N at byte M"). Returns the
// offset just past the record in end.
// With magicRequired false the record is taken as an "FxCk" record whatever
// its magic numbers say.
bool readProgram(const Reader& in, std::size_t offset, const std::string& where, bool asFile,
                 bool magicRequired, Kind& kind, FxProgram& out, std::size_t& end, std::string& error) {
  // Covers all the fixed fields up to byte 55 of the record, the name included, so the reads below
  // need no further check until the body.
  if (!in.has(offset, kProgramHeaderSize)) {
    return fail(error, where + ": " + num(kProgramHeaderSize) + " header bytes needed, only " +
                           num(offset <= in.size() ? in.size() - offset : 0) + " left");
  }
  const uint32_t chunkMagic = in.u32(offset);
  if (magicRequired && chunkMagic != kChunkMagic) {
    return fail(error, where + ": chunk magic is " + quoted(chunkMagic) + ", 'CcnK' expected");
  }
  const uint32_t format = in.u32(offset + 8);
  // Without the magic requirement this branch is taken for whatever the format field holds, so
  // such a record is always read as a list of floats, never as a chunk.
  if (format == kProgramParamsMagic || !magicRequired) {
    kind = Kind::ProgramParams;
  } else if (format == kProgramChunkMagic && asFile) {
    // A chunk record is accepted only as a file of its own; inside a bank it falls through to the
    // refusal.
    kind = Kind::ProgramChunk;
  } else {
    return fail(error, where + ": format is " + quoted(format) +
                           (asFile ? ", 'FxCk' or 'FPCh' expected" : ", 'FxCk' expected"));
  }
  out.formatVersion = in.i32(offset + 12);
  out.fxID = in.u32(offset + 16);
  out.fxVersion = in.i32(offset + 20);
  out.name = readName(in, offset + 28);
  out.values.clear();
  out.chunk.clear();
  const std::size_t body = offset + kProgramHeaderSize;
  if (kind == Kind::ProgramChunk) {
    if (!readChunk(in, body, where, out.chunk, error)) return false;
    end = body + 4 + out.chunk.size();
    return true;
  }
  const int32_t count = in.i32(offset + 24);
  if (count < 0) {
    return fail(error, where + ": negative parameter count " + std::to_string(count));
  }
  // Computed in 64 bits because a count of 2147483647 needs 8589934588 bytes, which 32 bits cannot
  // hold. The comparison with the file size comes before the cast, so a 32-bit size_t cannot cut
  // the number down to one that fits.
  const uint64_t bytes = uint64_t(count) * 4u;
  if (bytes > in.size() || !in.has(body, std::size_t(bytes))) {
    return fail(error, where + ": " + std::to_string(count) + " parameter values need " +
                           std::to_string(bytes) + " bytes, only " + num(in.size() - body) +
                           " left");
  }
  // Allocates only after the bytes are known to be present, so a false count cannot ask for more
  // memory than the file justifies.
  out.values.resize(std::size_t(count));
  for (std::size_t i = 0; i < out.values.size(); ++i) out.values[i] = in.f32(body + 4 * i);
  // A record at byte 156 with 11 values has its body at 212 and ends at 256, where the next record
  // of a bank starts.
  end = body + std::size_t(bytes);
  return true;
}

// Expects out.kind to be set already by parse, since it decides between the chunk and the record
// list.
bool parseBank(const Reader& in, FxFile& out, std::string& error, const ReadRules& rules) {
  if (!in.has(0, kBankHeaderSize)) {
    return fail(error, "bank header needs " + num(kBankHeaderSize) + " bytes, the file has " +
                           num(in.size()));
  }
  out.formatVersion = in.i32(12);
  out.fxID = in.u32(16);
  out.fxVersion = in.i32(20);
  out.numPrograms = in.i32(24);
  std::memcpy(out.reserved.data(), in.at(28), kReservedSize);
  out.programs.clear();
  out.chunk.clear();
  // The program count of a chunk bank is kept as read, even if negative, because nothing here is
  // sized by it.
  if (out.kind == Kind::BankChunk) return readChunk(in, kBankHeaderSize, "bank chunk", out.chunk, error);

  if (out.numPrograms < 0) {
    return fail(error, "bank: negative program count " + std::to_string(out.numPrograms));
  }
  // Each record takes at least a header, so the file bounds what a count may
  // claim before anything is allocated for it.
  const std::size_t count = std::min(std::size_t(out.numPrograms), rules.maxRecords);
  // Only an upper bound, as if no record had any values: a 1756-byte file gives 1600 / 56 = 28.
  // Each record is still checked in full by readProgram.
  const std::size_t room = (in.size() - kBankHeaderSize) / kProgramHeaderSize;
  if (count > room) {
    return fail(error, "bank: " + num(std::size_t(out.numPrograms)) +
                           " programs declared, the file has room for at most " +
                           num(room));
  }
  out.programs.resize(count);
  std::size_t offset = kBankHeaderSize;
  for (std::size_t i = 0; i < count; ++i) {
    Kind kind;
    std::size_t end = 0;
    const std::string where = "bank program " + num(i) + " at byte " + num(offset);
    if (!readProgram(in, offset, where, false, rules.recordMagicRequired, kind, out.programs[i], end, error)) {
      out.programs.clear();
      return false;
    }
    // Records vary in length with their value count, so the start of one is known only once the
    // one before it has been read.
    offset = end;
  }
  return true;
}

}  // namespace

// The first character comes from the top byte, matching fourCC and the order in the file. Bytes
// from 0x20 to 0x7e are kept as they are.
std::string fourCCText(uint32_t code) {
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(code >> (24 - 8 * i));
    if (c >= 0x20 && c < 0x7f) text[std::size_t(i)] = static_cast<char>(c);
  }
  return text;
}

bool isBank(Kind kind) { return kind == Kind::BankParams || kind == Kind::BankChunk; }
bool isChunk(Kind kind) { return kind == Kind::BankChunk || kind == Kind::ProgramChunk; }

uint32_t formatMagic(Kind kind) {
  switch (kind) {
    case Kind::BankParams: return kBankParamsMagic;
    case Kind::BankChunk: return kBankChunkMagic;
    case Kind::ProgramParams: return kProgramParamsMagic;
    case Kind::ProgramChunk: return kProgramChunkMagic;
  }
  // Reached only by a value outside the enumeration.
  return 0;
}

const char* kindText(Kind kind) {
  switch (kind) {
    case Kind::BankParams: return "bank (FxBk)";
    case Kind::BankChunk: return "bank chunk (FBCh)";
    case Kind::ProgramParams: return "program (FxCk)";
    case Kind::ProgramChunk: return "program chunk (FPCh)";
  }
  return "?";
}

// Decodes the bytes as they stand, without looking at the format version or comparing the result
// with the program count; a caller using it as an index must check both.
int32_t FxFile::currentProgram() const {
  return static_cast<int32_t>((uint32_t(reserved[0]) << 24) | (uint32_t(reserved[1]) << 16) |
                              (uint32_t(reserved[2]) << 8) | uint32_t(reserved[3]));
}

void FxFile::setCurrentProgram(int32_t program) {
  const uint32_t v = static_cast<uint32_t>(program);
  reserved[0] = uint8_t(v >> 24);
  reserved[1] = uint8_t(v >> 16);
  reserved[2] = uint8_t(v >> 8);
  reserved[3] = uint8_t(v);
}

// Null data counts as empty. The ID is written only on success, but kind may already have changed
// when the header proves too short, so neither should be used after false.
bool readHeader(const uint8_t* data, std::size_t size, Kind& kind, uint32_t& fxID) {
  if (data == nullptr) size = 0;
  const Reader in(data, size);
  // Twelve bytes are just enough for the two magic numbers at 0 and 8.
  if (!in.has(0, 12) || in.u32(0) != kChunkMagic) return false;
  switch (in.u32(8)) {
    case kBankParamsMagic: kind = Kind::BankParams; break;
    case kBankChunkMagic: kind = Kind::BankChunk; break;
    case kProgramParamsMagic: kind = Kind::ProgramParams; break;
    case kProgramChunkMagic: kind = Kind::ProgramChunk; break;
    default: return false;
  }
  if (!in.has(0, isBank(kind) ? kBankHeaderSize : kProgramHeaderSize)) return false;
  fxID = in.u32(16);
  return true;
}

bool parse(const uint8_t* data, std::size_t size, FxFile& out, std::string& error, const ReadRules& rules) {
  // Cleared first so that text left from an earlier call does not remain after a success.
  error.clear();
  if (data == nullptr) size = 0;
  const Reader in(data, size);
  if (!in.has(0, 12)) {
    return fail(error, "not a VST bank or program file: " + num(size) +
                           " bytes, too short for the file's magic numbers");
  }
  const uint32_t chunkMagic = in.u32(0);
  if (chunkMagic != kChunkMagic) {
    return fail(error, "not a VST bank or program file: chunk magic is " + quoted(chunkMagic) +
                           ", 'CcnK' expected");
  }
  const uint32_t format = in.u32(8);
  if (format == kBankParamsMagic || format == kBankChunkMagic) {
    out.kind = format == kBankParamsMagic ? Kind::BankParams : Kind::BankChunk;
    return parseBank(in, out, error, rules);
  }
  if (format != kProgramParamsMagic && format != kProgramChunkMagic) {
    return fail(error, "not a VST bank or program file: format is " + quoted(format) +
                           ", 'FxBk', 'FBCh', 'FxCk' or 'FPCh' expected");
  }
  FxProgram program;
  Kind kind;
  std::size_t end = 0;
  // The rules apply to bank records only: a program file must always carry correct magic numbers.
  if (!readProgram(in, 0, "program", true, true, kind, program, end, error)) return false;
  out.kind = kind;
  out.formatVersion = program.formatVersion;
  out.fxID = program.fxID;
  out.fxVersion = program.fxVersion;
  // A program file has no program count or reserved block, so these are filled in to leave nothing
  // from an earlier use of out. Its chunk, if it has one, stays in programs[0], not in out.chunk.
  out.numPrograms = 1;
  out.reserved.fill(0);
  out.chunk.clear();
  out.programs.assign(1, std::move(program));
  return true;
}

// The size checks for a kind all come before its first byte is written, so out is empty after a
// failure.
bool serialize(const FxFile& file, std::vector<uint8_t>& out, std::string& error) {
  error.clear();
  out.clear();
  constexpr std::size_t kMaxCount = std::size_t(std::numeric_limits<int32_t>::max());
  // Returns true when n fits and false, with the message set, when it does not, which is why the
  // callers negate it. The limit is a quarter of the 32-bit maximum so that n four-byte values
  // still have a representable byte length.
  auto tooBig = [&](std::size_t n, const char* what) {
    return n > kMaxCount / 4u ? fail(error, std::string(what) + " too large for the format") : true;
  };

  Writer w(out);
  // Writes the 28 bytes that banks and programs have in common; what follows differs, the reserved
  // block or the name.
  auto header = [&](uint32_t format, int32_t formatVersion, int32_t count) {
    w.u32(kChunkMagic);
    w.u32(0);  // byte size, patched at the end
    w.u32(format);
    w.i32(formatVersion);
    w.u32(file.fxID);
    w.i32(file.fxVersion);
    w.i32(count);
  };
  auto name = [&](const std::string& text) {
    uint8_t field[kProgramNameSize] = {};
    // Copies at most 27 bytes into a zeroed field, so the last byte stays NUL. A 28-character name
    // read from an unterminated field therefore loses its last character when written back.
    std::memcpy(field, text.data(), std::min(text.size(), kProgramNameSize - 1));
    w.bytes(field, kProgramNameSize);
  };
  auto chunk = [&](const std::vector<uint8_t>& data) {
    w.i32(static_cast<int32_t>(data.size()));
    w.bytes(data.data(), data.size());
  };
  auto program = [&](const FxProgram& p, bool asChunk, int32_t formatVersion) {
    const std::size_t start = w.position();
    header(asChunk ? kProgramChunkMagic : kProgramParamsMagic, formatVersion,
           static_cast<int32_t>(asChunk ? 0 : p.values.size()));
    name(p.name);
    if (asChunk) {
      chunk(p.chunk);
    } else {
      for (float v : p.values) w.f32(v);
    }
    // The size leaves out the magic and the size field itself. A record with 11 values takes 56 +
    // 44 = 100 bytes and stores 92. Counting from start makes this right inside a bank too.
    w.patchU32(start + 4, static_cast<uint32_t>(w.position() - start - 8));
  };

  switch (file.kind) {
    case Kind::BankParams: {
      if (!tooBig(file.programs.size(), "program count")) return false;
      std::size_t total = kBankHeaderSize;
      for (const FxProgram& p : file.programs) {
        if (!tooBig(p.values.size(), "parameter count")) return false;
        total += kProgramHeaderSize + 4 * p.values.size();
      }
      // Records that pass one by one can still be too much together: two with 300000000 values
      // each come to about 2.4 billion bytes, above the limit of 2147483647.
      if (total > kMaxCount) return fail(error, "bank too large for the format");
      header(kBankParamsMagic, file.formatVersion, static_cast<int32_t>(file.programs.size()));
      w.bytes(file.reserved.data(), kReservedSize);
      for (const FxProgram& p : file.programs) program(p, false, p.formatVersion);
      break;
    }
    case Kind::BankChunk:
      if (!tooBig(file.chunk.size(), "chunk")) return false;
      header(kBankChunkMagic, file.formatVersion, file.numPrograms);
      w.bytes(file.reserved.data(), kReservedSize);
      chunk(file.chunk);
      break;
    case Kind::ProgramParams:
    case Kind::ProgramChunk: {
      if (file.programs.empty()) return fail(error, "program file without a program");
      const FxProgram& p = file.programs[0];
      const bool asChunk = file.kind == Kind::ProgramChunk;
      if (!tooBig(asChunk ? p.chunk.size() : p.values.size(), "program")) return false;
      program(p, asChunk, file.formatVersion);
      break;
    }
  }
  // A bank's size covers its records, so it is known only now: sixteen records of 100 bytes give
  // 1756 bytes and a field of 1748. A program file was already patched by the program lambda.
  if (isBank(file.kind)) w.patchU32(4, static_cast<uint32_t>(out.size() - 8));
  return true;
}

}  // namespace fxfiles
