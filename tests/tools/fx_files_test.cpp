/*
 * Checks the reading and writing of banks and programs in their four forms, with parameter values
 * or with an opaque chunk. Hand-built bytes go through parse to test the reader alone, and
 * serialize is then compared with such bytes and fed back into parse. Damaged input must be
 * refused with a text that says what is wrong and where. The last tests take the same sample
 * contents through save and load in a scratch folder, where the errors must also name the file.
 */
#include "tools/common/fx_files.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using fxfiles::FxFile;
using fxfiles::FxProgram;
using fxfiles::Kind;

constexpr uint32_t kId = fxfiles::fourCC("a7f6");

// Builds files byte by byte, independently of the writer under test.
struct Bytes {
  // Open to the tests, which trim bytes off the end where a length is not a multiple of four.
  std::vector<uint8_t> data;
  // Writes the highest byte first, as the format wants on any machine: 0x01020300 becomes 01 02 03
  // 00. Returning the object lets a whole file be written as one chain.
  Bytes& u32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(uint8_t(v >> shift));
    return *this;
  }
  // The array of five takes exactly four characters and the closing zero, so a tag of another
  // length does not compile.
  Bytes& tag(const char (&code)[5]) { return u32(fxfiles::fourCC(code)); }
  // Copies the bit pattern and does not convert the number: 0.25f is 0x3E800000 and is stored as
  // 3E 80 00 00.
  Bytes& f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }
  // Fills exactly the given number of bytes, with zeros after a short text and a cut for a long
  // one. A text as long as the field leaves no closing zero.
  Bytes& text(const std::string& s, std::size_t field) {
    for (std::size_t i = 0; i < field; ++i) data.push_back(i < s.size() ? uint8_t(s[i]) : 0);
    return *this;
  }
  Bytes& zeros(std::size_t n) { return text("", n); }
  // A program record: header, name, then values (FxCk) or nothing yet.
  Bytes& program(const char (&format)[5], int32_t count, const std::string& name) {
    // Seven fields of 4 bytes and a 28 byte name make the 56 byte header that the offsets below
    // count on. The byte size is left at 0, so these tests also need a reader that does not rely
    // on it.
    return tag("CcnK").u32(0).tag(format).u32(1).u32(kId).u32(1).u32(uint32_t(count)).text(name, 28);
  }
  Bytes& bank(const char (&format)[5], int32_t count) {
    // 28 bytes of fields and 128 more make 156, where the first program record or the chunk size
    // begins.
    return tag("CcnK").u32(0).tag(format).u32(1).u32(kId).u32(1).u32(uint32_t(count)).zeros(128);
  }
};

bool parseBytes(const std::vector<uint8_t>& data, FxFile& file, std::string& error) {
  return fxfiles::parse(data.data(), data.size(), file, error);
}

// Leaves the program's fxID alone. The round trip below expects kId in each program read back, so
// the writer has to take it from the file's own fxID.
FxProgram makeProgram(const std::string& name, std::initializer_list<float> values) {
  FxProgram p;
  p.name = name;
  p.values = values;
  return p;
}

TEST(FxFilesRead, HandMadeFilesOfAllFourForms) {
  // FxBk with two programs of different lengths.
  Bytes bank;
  bank.bank("FxBk", 2);
  // Records stand back to back with no table of offsets. This one takes 56 + 2 * 4 = 64 bytes, so
  // the next starts at 156 + 64 = 220 and is found only by counting the values.
  bank.program("FxCk", 2, "Clean").f32(0.25f).f32(1.0f);
  bank.program("FxCk", 1, "Lead").f32(0.5f);
  // The same object takes the result of all four parses, so parse must replace what an earlier
  // call left, such as the two programs of this bank.
  FxFile file;
  std::string error;
  ASSERT_TRUE(parseBytes(bank.data, file, error)) << error;
  EXPECT_EQ(file.kind, Kind::BankParams);
  EXPECT_EQ(file.fxID, kId);
  ASSERT_EQ(file.programs.size(), 2u);
  EXPECT_EQ(file.programs[0].name, "Clean");
  EXPECT_EQ(file.programs[0].values, (std::vector<float>{0.25f, 1.0f}));
  EXPECT_EQ(file.programs[1].name, "Lead");
  EXPECT_EQ(file.programs[1].values, (std::vector<float>{0.5f}));

  // FBCh: the chunk bytes come back untouched.
  Bytes chunkBank;
  // Declares 3 bytes but writes 4, since u32 can do no less. The pop_back then drops the last 00
  // and leaves 01 02 03.
  chunkBank.bank("FBCh", 16).u32(3).u32(0x01020300u);
  chunkBank.data.pop_back();
  ASSERT_TRUE(parseBytes(chunkBank.data, file, error)) << error;
  EXPECT_EQ(file.kind, Kind::BankChunk);
  EXPECT_EQ(file.numPrograms, 16);
  EXPECT_EQ(file.chunk, (std::vector<uint8_t>{1, 2, 3}));

  // FxCk program file.
  Bytes program;
  // The -1.5 shows that the reader hands values on as stored, without limiting them to 0..1.
  program.program("FxCk", 3, "Crunch").f32(0.0f).f32(-1.5f).f32(0.75f);
  ASSERT_TRUE(parseBytes(program.data, file, error)) << error;
  EXPECT_EQ(file.kind, Kind::ProgramParams);
  ASSERT_EQ(file.programs.size(), 1u);
  EXPECT_EQ(file.programs[0].name, "Crunch");
  EXPECT_EQ(file.programs[0].values, (std::vector<float>{0.0f, -1.5f, 0.75f}));

  // FPCh program file.
  Bytes chunkProgram;
  chunkProgram.program("FPCh", 0, "Opaque").u32(2).u32(0xAABB0000u);
  chunkProgram.data.resize(chunkProgram.data.size() - 2);
  ASSERT_TRUE(parseBytes(chunkProgram.data, file, error)) << error;
  EXPECT_EQ(file.kind, Kind::ProgramChunk);
  EXPECT_EQ(file.programs[0].name, "Opaque");
  EXPECT_EQ(file.programs[0].chunk, (std::vector<uint8_t>{0xAA, 0xBB}));
}

TEST(FxFilesRead, NameFieldWithoutTerminatorAndTrailingBytes) {
  Bytes b;
  // The stray bytes would hold one more float, but the declared count of 1 decides how many values
  // are read.
  b.program("FxCk", 1, std::string(28, 'x')).f32(0.5f).zeros(7);  // 7 stray bytes
  FxFile file;
  std::string error;
  ASSERT_TRUE(parseBytes(b.data, file, error)) << error;
  EXPECT_EQ(file.programs[0].name, std::string(28, 'x'));
  EXPECT_EQ(file.programs[0].values.size(), 1u);
}

struct BadFile {
  const char* label;
  std::vector<uint8_t> data;
  const char* message;  // a part of the expected error text
};

std::vector<BadFile> badFiles() {
  std::vector<BadFile> cases;
  cases.push_back({"empty", {}, "too short"});
  cases.push_back({"wave file", Bytes().tag("RIFF").u32(0).tag("WAVE").data, "chunk magic is 'RIFF'"});
  // The unprintable byte must appear as a question mark in the message. The file ends right after
  // the format, so that has to be judged before the rest of the header is asked for.
  cases.push_back({"unknown format", Bytes().tag("CcnK").u32(0).tag("Fx\x01k").data,
                   "format is 'Fx?k'"});
  // 12 bytes of tags and size and 40 zeros give the 52 in the message.
  cases.push_back({"short bank header", Bytes().tag("CcnK").u32(0).tag("FxBk").zeros(40).data,
                   "bank header needs 156 bytes, the file has 52"});
  cases.push_back({"negative program count", Bytes().bank("FxBk", -1).data, "negative program count -1"});
  // After the 156 byte header 56 bytes remain, room for one record even if it holds no values. The
  // count is thus refused before any record is read.
  cases.push_back({"more programs than fit", Bytes().bank("FxBk", 1000).program("FxCk", 0, "a").data,
                   "1000 programs declared, the file has room for at most 1"});
  cases.push_back({"bank record of another kind",
                   Bytes().bank("FxBk", 1).program("FPCh", 0, "a").u32(0).data,
                   "bank program 0 at byte 156: format is 'FPCh', 'FxCk' expected"});
  // The first record ends at 156 + 56 = 212. The tag and 52 zeros make a second header of full
  // length, so the magic is the only thing wrong with it.
  cases.push_back({"bank record with bad magic",
                   Bytes().bank("FxBk", 2).program("FxCk", 0, "a").tag("XXXX").zeros(52).data,
                   "bank program 1 at byte 212: chunk magic is 'XXXX'"});
  cases.push_back({"bank record values cut short",
                   Bytes().bank("FxBk", 2).program("FxCk", 0, "a").program("FxCk", 3, "b").f32(1).data,
                   "bank program 1 at byte 212: 3 parameter values need 12 bytes, only 4 left"});
  // Four bytes for each value come to 8589934588, more than 32 bits hold. A size worked out in 32
  // bits would wrap and could seem to fit.
  cases.push_back({"huge parameter count", Bytes().program("FxCk", 0x7fffffff, "a").data,
                   "2147483647 parameter values"});
  cases.push_back({"negative parameter count", Bytes().program("FxCk", -4, "a").data,
                   "negative parameter count -4"});
  cases.push_back({"short program header", Bytes().tag("CcnK").u32(0).tag("FxCk").zeros(20).data,
                   "program: 56 header bytes needed, only 32 left"});
  cases.push_back({"bank chunk size missing", Bytes().bank("FBCh", 16).data,
                   "file ends before the chunk size at byte 156"});
  cases.push_back({"bank chunk beyond the end", Bytes().bank("FBCh", 16).u32(2240).zeros(100).data,
                   "chunk of 2240 bytes declared, only 100 left"});
  // With the top bit set the size is negative as a signed number, and has to be caught before it
  // is used as a length.
  cases.push_back({"negative chunk size", Bytes().program("FPCh", 0, "a").u32(0x80000000u).data,
                   "negative chunk size"});
  return cases;
}

TEST(FxFilesRead, RefusesDamagedFilesWithAMessage) {
  for (const BadFile& c : badFiles()) {
    SCOPED_TRACE(c.label);
    FxFile file;
    std::string error;
    EXPECT_FALSE(parseBytes(c.data, file, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << "error was: " << error;
  }
}

// Format version 2 matters here: the bank then stores the current program, which the layout and
// disk tests look for. The parameter bank leaves numPrograms unset, and the round trip expects 3
// from its list. Its second program has neither name nor values, to cover the empty record.
FxFile sampleFile(Kind kind) {
  FxFile f;
  f.kind = kind;
  f.fxID = kId;
  f.fxVersion = 1000;
  f.formatVersion = 2;
  switch (kind) {
    case Kind::BankParams:
      f.programs = {makeProgram("One", {0.f, 0.5f, 1.f}), makeProgram("", {}),
                    makeProgram("Three", {0.125f})};
      f.setCurrentProgram(2);
      break;
    case Kind::BankChunk:
      f.numPrograms = 16;
      f.chunk = {9, 8, 7, 6, 5};
      break;
    case Kind::ProgramParams:
      f.programs = {makeProgram("Solo", {0.1f, 0.2f})};
      break;
    case Kind::ProgramChunk:
      f.programs = {makeProgram("Chunked", {})};
      f.programs[0].chunk = {1, 2, 3, 4};
      break;
  }
  return f;
}

constexpr Kind kAllKinds[] = {Kind::BankParams, Kind::BankChunk, Kind::ProgramParams,
                              Kind::ProgramChunk};

TEST(FxFilesWrite, RoundTripOfAllFourFormsWithCorrectByteSize) {
  for (Kind kind : kAllKinds) {
    SCOPED_TRACE(fxfiles::kindText(kind));
    const FxFile original = sampleFile(kind);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(fxfiles::serialize(original, bytes, error)) << error;
    // The byte size field counts what follows it.
    const uint32_t byteSize = (uint32_t(bytes[4]) << 24) | (uint32_t(bytes[5]) << 16) |
                              (uint32_t(bytes[6]) << 8) | bytes[7];
    // The 8 bytes left out are the magic and the size field itself.
    EXPECT_EQ(byteSize, bytes.size() - 8);

    FxFile back;
    ASSERT_TRUE(parseBytes(bytes, back, error)) << error;
    EXPECT_EQ(back.kind, kind);
    EXPECT_EQ(back.fxID, kId);
    EXPECT_EQ(back.fxVersion, 1000);
    EXPECT_EQ(back.formatVersion, 2);
    EXPECT_EQ(back.chunk, original.chunk);
    if (fxfiles::isBank(kind)) {
      EXPECT_EQ(back.reserved, original.reserved);
      EXPECT_EQ(back.numPrograms, kind == Kind::BankParams ? 3 : 16);
    }
    ASSERT_EQ(back.programs.size(), original.programs.size());
    for (std::size_t i = 0; i < back.programs.size(); ++i) {
      EXPECT_EQ(back.programs[i].name, original.programs[i].name);
      EXPECT_EQ(back.programs[i].values, original.programs[i].values);
      EXPECT_EQ(back.programs[i].chunk, original.programs[i].chunk);
      EXPECT_EQ(back.programs[i].fxID, kId);
    }
  }
}

TEST(FxFilesWrite, BankLayoutMatchesTheFormat) {
  // Only the list of programs is replaced. The current program stays 2 although one program is
  // left, and the expected bytes hold that 2 as it was set.
  FxFile f = sampleFile(Kind::BankParams);
  f.programs = {makeProgram("Clean", {0.25f, 1.0f})};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(fxfiles::serialize(f, bytes, error)) << error;
  Bytes expected;
  // The header's 156 bytes and one record of 56 + 2 * 4 = 64 make 220, less the 8 not counted:
  // 212.
  expected.tag("CcnK").u32(156 + 64 - 8).tag("FxBk").u32(2).u32(kId).u32(1000).u32(1);
  expected.u32(2).zeros(124);  // current program 2 in a version 2 bank
  // The record has format version 1 even inside a version 2 bank, while id and plug-in version are
  // those of the file. The 2 before the name is the number of values.
  expected.tag("CcnK").u32(56 + 8 - 8).tag("FxCk").u32(1).u32(kId).u32(1000).u32(2).text("Clean", 28);
  expected.f32(0.25f).f32(1.0f);
  EXPECT_EQ(bytes, expected.data);
}

TEST(FxFilesWrite, LongNamesAreCutTo27Characters) {
  FxFile f = sampleFile(Kind::ProgramParams);
  f.programs[0].name = std::string(40, 'n');
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(fxfiles::serialize(f, bytes, error));
  // The name field of a program file starts at byte 28. Its 27th byte still holds a letter and the
  // 28th must be zero, so the writer always ends a name, though the reader also accepts one that
  // fills the field.
  EXPECT_EQ(bytes[28 + 26], 'n');
  EXPECT_EQ(bytes[28 + 27], 0);
  FxFile back;
  ASSERT_TRUE(parseBytes(bytes, back, error));
  EXPECT_EQ(back.programs[0].name, std::string(27, 'n'));
}

TEST(FxFilesWrite, ProgramFileWithoutProgramIsRefused) {
  for (Kind kind : {Kind::ProgramParams, Kind::ProgramChunk}) {
    FxFile f;
    f.kind = kind;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(fxfiles::serialize(f, bytes, error));
    EXPECT_EQ(error, "program file without a program");
  }
}

TEST(FxFilesRead, EveryTruncationOfAValidFileIsRefused) {
  for (Kind kind : kAllKinds) {
    SCOPED_TRACE(fxfiles::kindText(kind));
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(fxfiles::serialize(sampleFile(kind), bytes, error));
    // Stops one byte short of the whole file, which is valid. For the sample with two values that
    // means lengths 0 to 63 of 64.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
      FxFile file;
      EXPECT_FALSE(parseBytes(cut, file, error)) << n << " bytes";
      EXPECT_FALSE(error.empty());
    }
  }
}

// GoogleTest builds a new fixture for each test, so each gets its own Folder object.
class FxFilesDisk : public ::testing::Test {
 protected:
  testscratch::Folder scratch_{"tonmark_fx_files"};
  std::string path(const char* name) const { return scratch_.file(name); }
};

TEST_F(FxFilesDisk, SaveReplacesAtomicallyAndLoadReadsItBack) {
  // The old file is written by a temporary stream that closes at the end of its statement, so save
  // finds a finished file to replace.
  const std::string target = path("bank.fxb");
  { std::ofstream(target) << "old contents"; }
  std::string error;
  ASSERT_TRUE(fxfiles::save(target, sampleFile(Kind::BankParams), error)) << error;
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  FxFile back;
  ASSERT_TRUE(fxfiles::load(target, back, error)) << error;
  EXPECT_EQ(back.programs.size(), 3u);
  EXPECT_EQ(back.currentProgram(), 2);
}

TEST_F(FxFilesDisk, LoadAndSaveFailuresNameTheFile) {
  FxFile file;
  std::string error;
  EXPECT_FALSE(fxfiles::load(path("missing.fxb"), file, error));
  EXPECT_NE(error.find("missing.fxb: cannot open the file ("), std::string::npos) << error;  // and why

  // The name ends like a bank's, so only a look at the file itself can tell. On Linux a folder can
  // be opened for reading and fails only at the read, which would give a less helpful message.
  const std::string folder = path("folder.fxb");
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(fxfiles::load(folder, file, error));
  EXPECT_NE(error.find("folder.fxb: is a folder, not a bank or program file"), std::string::npos) << error;

  const std::string junk = path("junk.fxp");
  { std::ofstream(junk, std::ios::binary) << "RIFF....WAVEfmt "; }
  EXPECT_FALSE(fxfiles::load(junk, file, error));
  EXPECT_NE(error.find("junk.fxp: not a VST bank or program file"), std::string::npos) << error;

  // The parent folders do not exist, and save has to report that instead of creating them.
  const std::string nowhere = path("no/such/folder/x.fxb");
  EXPECT_FALSE(fxfiles::save(nowhere, sampleFile(Kind::BankChunk), error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
