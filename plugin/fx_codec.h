#pragma once
// VST 2 bank (.fxb) and program (.fxp) files, read and written in all four
// forms:
//
//   bank    "FxBk"  a list of "FxCk" program records with float parameters
//   bank    "FBCh"  one opaque chunk of the whole bank
//   program "FxCk"  a program record: name and float parameters
//   program "FPCh"  a program name and one opaque chunk
//
// Every number in these files is big-endian. The layout, offsets from the
// start of a file or of a program record:
//
//   0   4    chunk magic "CcnK"
//   4   4    byte size: the bytes that follow this field
//   8   4    format magic ("FxBk", "FBCh", "FxCk" or "FPCh")
//   12  4    format version
//   16  4    fxID, the unique ID of the plug-in
//   20  4    effect version
//   24  4    program count (banks) or parameter count (programs)
//   banks:     28 128 reserved (version 2: the current program in the first 4)
//              156     "FxBk": the program records one after another
//                      "FBCh": chunk size (4), then the chunk
//   programs:  28 28  program name, NUL-padded
//              56      "FxCk": the parameter values, 32-bit floats
//                      "FPCh": chunk size (4), then the chunk
//
// Reading treats the data as untrusted: nothing beyond its end is read, no
// count is believed before the bytes it claims are there, and every refusal
// comes with a message that says what is wrong and where. The byte-size
// fields are written correctly but not required to be right when reading,
// since writers in the wild disagree about them. Bytes after the last record
// are ignored. The records of an "FxBk" bank must be "FxCk" records, unless
// the reader is told to take them by their layout alone (ReadRules).
//
// No exceptions are thrown for bad data; the functions return false and fill
// the error text.
//
// This is the one reader and writer of these files: the effect's default
// bank loader and the tools use it alike. It knows nothing of any plug-in and
// touches no file; tools/common/fx_files.h reads and writes them on disk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fxfiles {

// A four-character code as the 32-bit number the files store.
constexpr uint32_t fourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// The four characters of a code, non-printable bytes as '?': for messages.
std::string fourCCText(uint32_t code);

constexpr uint32_t kChunkMagic = fourCC("CcnK");
constexpr uint32_t kBankParamsMagic = fourCC("FxBk");
constexpr uint32_t kBankChunkMagic = fourCC("FBCh");
constexpr uint32_t kProgramParamsMagic = fourCC("FxCk");
constexpr uint32_t kProgramChunkMagic = fourCC("FPCh");

constexpr std::size_t kBankHeaderSize = 156;    // up to the records or the chunk size
constexpr std::size_t kProgramHeaderSize = 56;  // up to the values or the chunk size
constexpr std::size_t kProgramNameSize = 28;    // bytes of the name field, NUL included
constexpr std::size_t kReservedSize = 128;

enum class Kind {
  BankParams,     // "FxBk"
  BankChunk,      // "FBCh"
  ProgramParams,  // "FxCk"
  ProgramChunk,   // "FPCh"
};

bool isBank(Kind kind);
bool isChunk(Kind kind);
uint32_t formatMagic(Kind kind);
const char* kindText(Kind kind);  // "bank (FxBk)" and so on

// One program record: a name and its parameter values ("FxCk"), or a name and
// a chunk ("FPCh").
struct FxProgram {
  std::string name;  // at most 27 characters are stored
  std::vector<float> values;
  std::vector<uint8_t> chunk;
  int32_t formatVersion = 1;
  uint32_t fxID = 0;
  int32_t fxVersion = 1;
};

// A whole file. Which fields carry the content depends on the kind:
//   BankParams     programs (each an FxCk record)
//   BankChunk      chunk
//   ProgramParams  programs[0] (name and values)
//   ProgramChunk   programs[0] (name and chunk)
// The header fields of a record (versions, fxID) are filled when reading;
// the writer takes fxID and effect version from the file's own fields, so
// every record of a bank carries the bank's, and the format version from the
// record (from the file for a program file).
struct FxFile {
  Kind kind = Kind::BankParams;
  int32_t formatVersion = 1;
  uint32_t fxID = 0;
  int32_t fxVersion = 1;
  // Banks only: the program count field. For "FxBk" it equals
  // programs.size() after reading (unless ReadRules limited the records) and is taken from programs.size() when
  // writing; for "FBCh" it is stored as given.
  int32_t numPrograms = 0;
  std::array<uint8_t, kReservedSize> reserved{};
  std::vector<FxProgram> programs;
  std::vector<uint8_t> chunk;

  // Version 2 banks keep the current program in the first reserved bytes.
  int32_t currentProgram() const;
  void setCurrentProgram(int32_t program);
};

// The kind and the plug-in ID of a file from its header alone, without its
// body: for a caller that checks whose file it is before it reads the rest.
// False when the data is too short for its kind's header (156 bytes for a
// bank, 56 for a program) or has no known magic numbers.
bool readHeader(const uint8_t* data, std::size_t size, Kind& kind, uint32_t& fxID);

// How strictly the records of an "FxBk" bank are read. The tools take the
// defaults. The effect's own default-bank loader takes each record by its
// layout (the record's magic numbers unread, as it has always done, so banks
// that other writers gave odd record headers keep loading) and reads only
// the records it applies.
struct ReadRules {
  bool recordMagicRequired = true;
  std::size_t maxRecords = static_cast<std::size_t>(-1);
};

// Parses a whole file held in memory. On failure out is left in an
// unspecified state: use nothing of it. With rules.maxRecords below a bank's
// program count, programs holds only the first records (numPrograms still
// says what the file declares) and nothing after them is read.
bool parse(const uint8_t* data, std::size_t size, FxFile& out, std::string& error,
           const ReadRules& rules = ReadRules{});

// Serialises a file. Fails (with a message) only when a count does not fit
// the format's 32-bit fields or the file has no program where it needs one.
bool serialize(const FxFile& file, std::vector<uint8_t>& out, std::string& error);

}  // namespace fxfiles
