/*
 * Checks that programs keep their names and values between the factory text, the four fx file
 * forms and the records of AmpEffect. Most tests start from factoryPrograms; throughFile runs
 * toFxFile, serialize, parse and fromFxFile in that order, as writing and reading a real file
 * would. Other tests hand chunks to the effect itself, so that the tool and the plug-in must agree
 * on the record layout. The last ones cover what is refused, and need the error texts word for
 * word.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/plugin_places.h"
#include "plugin/amp_effect.h"
#include "tools/bank/bank_convert.h"
#include "tools/bank/program_text.h"
#include "tools/common/fx_files.h"
#include "tests/support/file_text.h"

namespace {

using testfiles::readFile;

std::vector<bank::Program> factoryPrograms() {
  std::vector<bank::Program> programs;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a failure
  // the tests go on with whatever was parsed.
  EXPECT_TRUE(bank::parsePrograms(readFile(TONMARK_RESOURCES_DIR "/presets/factory.txt"), programs, error))
      << error;
  return programs;
}

// Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0 and lets a NaN match itself.
std::uint32_t bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Compares only the first slots values, so that forms which drop the spare slots can be checked
// too.
void expectSamePrograms(const bank::Program& actual, const bank::Program& expected, int slots,
                        const std::string& where) {
  EXPECT_EQ(actual.name, expected.name) << where;
  for (int i = 0; i < slots; ++i) {
    EXPECT_EQ(bits(actual.values[i]), bits(expected.values[i])) << where << " slot " << i;
  }
}

// Writes, reads back and converts again, as two runs of the tool would.
bool throughFile(const std::vector<bank::Program>& in, fxfiles::Kind kind, std::vector<bank::Program>& out) {
  fxfiles::FxFile file;
  std::string error, warning;
  // A warning does not count as failure here: the list forms may warn about a spare slot they
  // drop.
  if (!bank::toFxFile(in, kind, file, error, warning)) return false;
  std::vector<std::uint8_t> bytes;
  if (!fxfiles::serialize(file, bytes, error)) return false;
  fxfiles::FxFile back;
  if (!fxfiles::parse(bytes.data(), bytes.size(), back, error)) return false;
  // The form is not passed to parse, so it must be recognised from the bytes alone.
  if (back.kind != kind) return false;
  return bank::fromFxFile(back, out, error, warning);
}

struct FormCase {
  fxfiles::Kind kind;
  int slotsKept;
};

// The parameter lists carry only the parameters, the chunks whole records with their spare slots.
const FormCase kForms[] = {
    {fxfiles::Kind::BankParams, bank::kParameterCount},
    {fxfiles::Kind::BankChunk, bank::kSlotCount},
    {fxfiles::Kind::ProgramParams, bank::kParameterCount},
    {fxfiles::Kind::ProgramChunk, bank::kSlotCount},
};

TEST(BankConvert, EveryFactoryProgramRoundTripsThroughEveryForm) {
  std::vector<bank::Program> programs = factoryPrograms();
  // ASSERT, since the indexing below needs the programs to be there.
  ASSERT_EQ(programs.size(), 16u);
  programs[3].values[20] = 0.25f;  // a spare slot: kept by the chunk forms only
  for (const FormCase& form : kForms) {
    const std::string name = fxfiles::kindText(form.kind);
    if (fxfiles::isBank(form.kind)) {
      std::vector<bank::Program> back;
      ASSERT_TRUE(throughFile(programs, form.kind, back)) << name;
      ASSERT_EQ(back.size(), programs.size()) << name;
      for (std::size_t p = 0; p < programs.size(); ++p) {
        expectSamePrograms(back[p], programs[p], form.slotsKept, name + " program " + std::to_string(p));
      }
    } else {
      // A program file holds one program, so each one makes the trip alone.
      for (const bank::Program& program : programs) {
        std::vector<bank::Program> back;
        ASSERT_TRUE(throughFile({program}, form.kind, back)) << name;
        ASSERT_EQ(back.size(), 1u);
        expectSamePrograms(back[0], program, form.slotsKept, name + " " + program.name);
      }
    }
  }
}

TEST(BankConvert, ListFormsWarnAboutSpareSlotsTheyDrop) {
  std::vector<bank::Program> programs = factoryPrograms();
  // Slot 11 is the first one behind the parameters, which take slots 0 to 10.
  programs[5].values[11] = 1.0f;
  fxfiles::FxFile file;
  std::string error, warning;
  ASSERT_TRUE(bank::toFxFile(programs, fxfiles::Kind::BankParams, file, error, warning));
  EXPECT_NE(warning.find(programs[5].name), std::string::npos) << warning;
  // The same warning string is used again, so toFxFile has to clear it and not merely leave the
  // old text.
  ASSERT_TRUE(bank::toFxFile(programs, fxfiles::Kind::BankChunk, file, error, warning));
  EXPECT_TRUE(warning.empty()) << warning;
}

TEST(BankConvert, ChunkRecordsAreThePluginsProgramRecords) {
  // The bank chunk the tool writes, given to the effect as a host would,
  // must land as the same names and values in the effect's records.
  const std::vector<bank::Program> programs = factoryPrograms();
  fxfiles::FxFile file;
  std::string error, warning;
  ASSERT_TRUE(bank::toFxFile(programs, fxfiles::Kind::BankChunk, file, error, warning));
  // ASSERT, because setChunk is given this size below and must get a full bank.
  ASSERT_EQ(file.chunk.size(), static_cast<std::size_t>(AmpEffect::kBankChunkSize));

  std::unique_ptr<AmpEffect> effect(new AmpEffect(nullptr, nullptr, {}));
  // false selects the whole bank rather than a single program.
  effect->setChunk(file.chunk.data(), static_cast<VstInt32>(file.chunk.size()), false);
  for (int p = 0; p < 16; ++p) {
    const ProgramRecord& record = effect->programRecord(p);
    EXPECT_EQ(std::string(record.name), programs[p].name);
    for (int i = 0; i < ProgramRecord::kNumSlots; ++i) {
      EXPECT_EQ(bits(record.values[i]), bits(programs[p].values[i])) << p << " " << i;
    }
  }
  // And the effect's own chunk reads back as the same programs.
  void* data = nullptr;
  // The effect hands out a pointer to its data; nothing here frees it, and it is read while the
  // effect is alive.
  const VstInt32 size = effect->getChunk(&data, false);
  ASSERT_EQ(size, AmpEffect::kBankChunkSize);
  for (int p = 0; p < 16; ++p) {
    // Records lie back to back without a header: 2240 bytes for 16 programs is 140 each, so record
    // 2 starts at byte 280.
    expectSamePrograms(bank::decodeRecord(static_cast<const std::uint8_t*>(data) + p * bank::kRecordSize),
                       programs[p], bank::kSlotCount, std::string("record ") + std::to_string(p));
  }
}

TEST(BankConvert, RefusesWhatThePluginWouldNotTake) {
  const std::vector<bank::Program> programs = factoryPrograms();
  std::string error, warning;
  fxfiles::FxFile file;

  // The braces build a list of the first 15 programs, one short of a bank.
  EXPECT_FALSE(bank::toFxFile({programs.begin(), programs.begin() + 15}, fxfiles::Kind::BankChunk, file,
                              error, warning));
  EXPECT_EQ(error, "a bank holds 16 programs, not 15");
  EXPECT_FALSE(bank::toFxFile({programs[0], programs[1]}, fxfiles::Kind::ProgramParams, file, error, warning));
  EXPECT_EQ(error, "a program file holds one program, not 2");

  ASSERT_TRUE(bank::toFxFile(programs, fxfiles::Kind::BankChunk, file, error, warning));
  std::vector<bank::Program> out;
  // Each bad case alters its own copy, so that one fault at a time is tested.
  fxfiles::FxFile other = file;
  other.fxID = fxfiles::fourCC("abcd");
  EXPECT_FALSE(bank::fromFxFile(other, out, error, warning));
  EXPECT_EQ(error, "the bank chunk (FBCh) is for the plug-in 'abcd', not Tonmark 'a7f6'");

  fxfiles::FxFile shortChunk = file;
  // One byte short is enough: 2240 - 1 = 2239. The size must match exactly, not just be large
  // enough.
  shortChunk.chunk.pop_back();
  EXPECT_FALSE(bank::fromFxFile(shortChunk, out, error, warning));
  EXPECT_EQ(error, "the bank chunk has 2239 bytes; the plug-in accepts only 2240");

  ASSERT_TRUE(bank::toFxFile({programs[0]}, fxfiles::Kind::ProgramChunk, file, error, warning));
  // In the program form the chunk belongs to the program, not to the file as in the bank form. One
  // byte too many is refused as well: 140 + 1 = 141.
  file.programs[0].chunk.push_back(0);
  EXPECT_FALSE(bank::fromFxFile(file, out, error, warning));
  EXPECT_EQ(error, "the program chunk has 141 bytes; the plug-in accepts only 140");
}

TEST(BankConvert, ListBanksReadAsThePluginAppliesThem) {
  fxfiles::FxFile file;
  file.kind = fxfiles::Kind::BankParams;
  file.fxID = bank::kTonmarkId;
  // One program more than a bank holds. The extra one is dropped with a warning, not refused.
  for (int p = 0; p < 17; ++p) {
    fxfiles::FxProgram record;
    record.name = std::string("P") + std::to_string(p);
    record.values = {0.25f, 0.5f};  // fewer values than parameters
    // Of the 13 values, those for slots 0 to 10 are taken and the last two ignored, which is why
    // slot 11 is still 0 below.
    if (p == 1) record.values.assign(13, 1.0f);  // more: the extra ones change nothing
    file.programs.push_back(record);
  }
  std::vector<bank::Program> out;
  std::string error, warning;
  ASSERT_TRUE(bank::fromFxFile(file, out, error, warning)) << error;
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(warning, "the bank lists 17 programs; the plug-in uses the first 16");
  EXPECT_EQ(out[0].values[1], 0.5f);
  // Slots for which the list gives no value read as 0.
  EXPECT_EQ(out[0].values[2], 0.0f);
  EXPECT_EQ(out[1].values[10], 1.0f);
  EXPECT_EQ(out[1].values[11], 0.0f);
}

// The plug-in folder of the build holds the generated bank; the effect made
// there must come up with the factory programs, names included, and no
// message.
void collect(void* user, const char* title, const char* text) {
  // user is the vector given to setMessageSink along with this function.
  static_cast<std::vector<std::string>*>(user)->push_back(std::string(title) + ": " + text);
}

TEST(DefaultBank, TheBuiltBankIsTheFactorySource) {
  const std::vector<bank::Program> programs = factoryPrograms();
  std::vector<std::string> messages;
  // Set before the effect is made, so that messages from its constructor are caught. It is taken
  // back right after, since it points to a local vector.
  platform::setMessageSink(collect, &messages);
  std::unique_ptr<AmpEffect> effect(new AmpEffect(nullptr, nullptr, platform::PluginPlaces(TONMARK_PLUGIN_DIR)));
  platform::setMessageSink(nullptr, nullptr);

  // front() is evaluated only when the check fails, that is, when there is a message to show.
  EXPECT_TRUE(messages.empty()) << messages.front();
  for (int p = 0; p < 16; ++p) {
    const ProgramRecord& record = effect->programRecord(p);
    EXPECT_EQ(std::string(record.name), programs[p].name);
    for (int i = 0; i < ProgramRecord::kNumSlots; ++i) {
      EXPECT_EQ(bits(record.values[i]), bits(programs[p].values[i])) << programs[p].name << " slot " << i;
    }
  }
  // Program 0 is applied at construction.
  for (int i = 0; i < bank::kParameterCount; ++i) {
    EXPECT_EQ(effect->getParameter(i), programs[0].values[i]) << i;
  }
}

}  // namespace

namespace {

// The range is checked on reading, not on writing: toFxFile accepts the bad value and fromFxFile
// refuses it.
TEST(BankConvert, RefusesParameterValuesOutsideTheNormalisedRange) {
  const float bad[] = {-0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()};
  for (float value : bad) {
    // A fresh list each time, so that only the value under test is bad.
    std::vector<bank::Program> programs = factoryPrograms();
    programs[4].values[6] = value;
    fxfiles::FxFile file;
    std::string error, warning;
    ASSERT_TRUE(bank::toFxFile(programs, fxfiles::Kind::BankChunk, file, error, warning));
    std::vector<bank::Program> out;
    EXPECT_FALSE(bank::fromFxFile(file, out, error, warning)) << value;
    // rfind from position 0 tests for a prefix. The number behind it is left open, as it differs
    // with each value.
    EXPECT_EQ(error.rfind("program \"Edge of Breakup\": Tone = ", 0), 0u) << error;
    // A single bad value refuses the whole bank, and the 15 good programs are not handed out
    // either.
    EXPECT_TRUE(out.empty());
  }
  // Spare slots belong to no parameter and may hold anything.
  std::vector<bank::Program> programs = factoryPrograms();
  programs[4].values[15] = 1e9f;
  fxfiles::FxFile file;
  std::string error, warning;
  ASSERT_TRUE(bank::toFxFile(programs, fxfiles::Kind::BankChunk, file, error, warning));
  std::vector<bank::Program> out;
  EXPECT_TRUE(bank::fromFxFile(file, out, error, warning)) << error;
}

}  // namespace
