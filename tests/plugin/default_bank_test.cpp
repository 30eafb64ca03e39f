// The default bank beside the library, in both forms, and the files it
// refuses with its two messages.

#include <algorithm>
#include <cstring>

#include "tests/plugin/plugin_fixture.h"

namespace plugintest {
namespace {

using testhost::Effect;

const char* const kNotABank = "Default bank error: not an fxp file";
const char* const kWrongId = "Default bank error: wrong unique ID";

// entries records of n values each; record i holds (i + 1) / 100 + j / 1000.
std::vector<char> listBank(uint32_t entries, uint32_t values) {
  std::vector<ListEntry> list;
  // An entry is given by its value count, first value and step. Entry 2 starts at 0.03 and rises
  // by 0.001, so its value 3 is 0.033.
  for (uint32_t i = 0; i < entries; ++i) list.push_back({values, static_cast<float>(i + 1) / 100.0f, 0.001f});
  return programListBank(list);
}

// The tests compare with EXPECT_EQ, so this has to round in float just as the written values do.
// Keep it in step with listBank.
float listValue(int program, int j) {
  return static_cast<float>(program + 1) / 100.0f + 0.001f * static_cast<float>(j);
}

TEST_F(PluginTest, ABankAsOneChunkFillsEveryProgram) {
  writeDefaultBank(chunkBank(patternBankChunk()));
  Effect& effect = open();
  EXPECT_TRUE(messages().empty());
  // The whole chunk is compared, so names and unused slots must come through unchanged, not just
  // the eleven parameters.
  EXPECT_EQ(effect.chunk(false), patternBankChunk());
  EXPECT_EQ(effect.program(), 0);
  EXPECT_EQ(effect.programName(), "Program 0");
  for (VstInt32 i = 0; i < 11; ++i) EXPECT_EQ(effect.getParameter(i), patternValue(0, i)) << i;
}

TEST_F(PluginTest, ABankAsAProgramListSetsEveryValueAndNoName) {
  writeDefaultBank(listBank(16, 11));
  Effect& effect = open();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(effect.program(), 0);
  for (VstInt32 i = 0; i < 11; ++i) EXPECT_EQ(effect.getParameter(i), listValue(0, i)) << i;
  std::vector<char> bank = effect.chunk(false);
  for (int p = 0; p < 16; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(bank[140 * p], 0) << "names stay empty";
    float slots[27];
    // A record is a 32-byte name and 27 floats, 32 + 108 = 140 bytes. The parameters fill slots 0
    // to 10 and the rest must stay zero.
    std::memcpy(slots, bank.data() + 140 * p + 32, sizeof slots);
    for (int j = 0; j < 11; ++j) EXPECT_EQ(slots[j], listValue(p, j));
    for (int j = 11; j < 27; ++j) EXPECT_EQ(slots[j], 0.0f);
  }
}

TEST_F(PluginTest, AProgramListAppliesOnlyWhatBelongsToTheEffect) {
  // Twenty entries of thirteen values: the last four entries and the last
  // two values of each have no place.
  writeDefaultBank(listBank(20, 13));
  Effect& effect = open();
  EXPECT_TRUE(messages().empty());
  std::vector<char> bank = effect.chunk(false);
  for (int p = 0; p < 16; ++p) {
    float slots[27];
    std::memcpy(slots, bank.data() + 140 * p + 32, sizeof slots);
    // Entries of thirteen values are 56 + 13 * 4 = 108 bytes long. A reader that stepped by the
    // usual 100 would find wrong values from program 1 on.
    EXPECT_EQ(slots[10], listValue(p, 10)) << p;
    EXPECT_EQ(slots[11], 0.0f) << p;
    EXPECT_EQ(slots[12], 0.0f) << p;
  }
}

TEST_F(PluginTest, AShortProgramListLeavesTheRestCleared) {
  writeDefaultBank(listBank(2, 4));
  Effect& effect = open();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(effect.getParameter(3), listValue(0, 3));
  // The first entry brings values 0 to 3 only, so value 4 keeps its cleared state. Program 2 has
  // no entry and stays cleared as a whole.
  EXPECT_EQ(effect.getParameter(4), 0.0f);
  effect.setProgram(1);
  EXPECT_EQ(effect.getParameter(0), listValue(1, 0));
  effect.setProgram(2);
  EXPECT_EQ(effect.getParameter(0), 0.0f);
}

// The file is well formed and bears the right ID, so there is no message. The chunk's 140 bytes
// would fit one program, but in a bank they are not taken as one.
TEST_F(PluginTest, AChunkOfTheWrongSizeInTheFileCopiesNothingSilently) {
  writeDefaultBank(chunkBank(std::vector<char>(140, 0x41)));
  Effect& effect = open();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(effect.chunk(false), std::vector<char>(2240, 0));
}

TEST_F(PluginTest, FilesThatAreNoBankOfThisEffectAreRefusedWithAMessage) {
  const std::vector<char> list = listBank(16, 11);
  const std::vector<char> chunk = chunkBank(patternBankChunk());
  // As long as a bank header, still no bank.
  const std::vector<char> singleProgram = padded(programFile(11, 0.5f), 200);
  // Just the number at offset 8 differs from a good chunk bank, so that field alone has to cause
  // the refusal.
  std::vector<char> opaqueProgram = withNumber(chunk, 8, 0x46504368);  // "FPCh"
  struct Case {
    const char* what;
    std::vector<char> file;
    const char* message;
  };
  // Offsets in the table: the bank header is 156 bytes, with the ID at 16 and the program count at
  // 24. List entries of eleven values follow, 56 + 44 = 100 bytes each, with their value count at
  // 24; in a chunk bank the chunk size stands at 156. The huge numbers are chosen around 32-bit
  // wrap: 0x40000000 * 4 becomes 0, and 0xFFFFFFF0 + 160 becomes 144, so a check done in 32 bits
  // would let them pass.
  const Case cases[] = {
      {"an empty file", {}, kNotABank},
      {"a file shorter than the bank header", cut(list, 155), kNotABank},
      {"another chunk magic", withNumber(list, 0, 0x58585858), kNotABank},
      {"a single program", singleProgram, kNotABank},
      {"a single program as a chunk", opaqueProgram, kNotABank},
      {"a bank of another effect", withNumber(list, 16, 0x41424344), kWrongId},
      {"a chunk bank of another effect", chunkBank(patternBankChunk(), 0x61376637), kWrongId},
      {"a chunk bank without its chunk size", cut(chunk, 158), kNotABank},
      {"a chunk that runs past the end", cut(chunk, chunk.size() - 1), kNotABank},
      {"a huge chunk size", withNumber(chunk, 156, 0xFFFFFFF0u), kNotABank},
      {"more entries declared than the file holds", withNumber(listBank(15, 11), 24, 16), kNotABank},
      {"an entry cut inside its header", cut(list, 156 + 15 * 100 + 40), kNotABank},
      {"an entry's values running past the end", cut(list, list.size() - 2), kNotABank},
      {"a huge value count", withNumber(list, 156 + 24, 0x40000000u), kNotABank},
      {"a negative program count", withNumber(list, 24, 0xFFFFFFFFu), kNotABank},
      // Every entry that is applied is checked before the first program
      // changes.
      {"the sixteenth entry cut short", cut(list, 156 + 15 * 100 + 60), kNotABank},
      // Whose bank it is comes first.
      {"a broken bank of another effect", withNumber(withNumber(list, 16, 0x41424344), 156 + 8, 0x58585858),
       kWrongId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is torn down and set up by hand for each case, so that messages() holds this
    // case's message alone and no earlier file or effect remains.
    TearDown();
    SetUp();
    writeDefaultBank(c.file);
    Effect& effect = open();
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    // Nothing of a refused file is applied.
    EXPECT_EQ(effect.chunk(false), std::vector<char>(2240, 0));
    EXPECT_EQ(effect.program(), 0);
  }
}

// The entries are read by their layout: their magic numbers and fxID are not
// looked at, and entries after the sixteenth are not read at all.
TEST_F(PluginTest, EntriesAreTakenByTheirLayout) {
  const std::vector<char> list = listBank(16, 11);
  const std::vector<char> seventeen = listBank(17, 11);
  struct Case {
    const char* what;
    std::vector<char> file;
  };
  // Entry k starts at 156 + k * 100, so the first change lands at 156 + 500 + 8 = 664. The
  // seventeenth entry starts at 1756, right where the sixteen that are read end.
  const Case cases[] = {
      {"an entry labelled a program chunk", withNumber(list, 156 + 5 * 100 + 8, 0x46504368)},
      {"an entry without its chunk magic", withNumber(list, 156 + 3 * 100, 0x58585858)},
      {"an entry with another effect's fxID", withNumber(list, 156 + 7 * 100 + 16, 0x41424344)},
      {"a seventeenth entry cut short", cut(seventeen, 156 + 16 * 100 + 60)},
      {"a seventeenth entry that is no entry", withNumber(seventeen, 156 + 16 * 100 + 24, 0x40000000u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    writeDefaultBank(c.file);
    Effect& effect = open();
    EXPECT_TRUE(messages().empty());
    // Programs 3, 5 and 7 are those whose entries were altered; 0 and 15 are the ends. Value 10 is
    // the last of an entry, so a shifted or shortened read shows there.
    for (int p : {0, 3, 5, 7, 15}) {
      effect.setProgram(p);
      EXPECT_EQ(effect.getParameter(10), listValue(p, 10)) << p;
    }
  }
}

TEST_F(PluginTest, TheMessageIsOneLineOfTheLogWithItsTitle) {
  writeDefaultBank(std::vector<char>(10, 'x'));
  open();
  // The log holds the title, a tab, the message and a line end. Searching for the whole sequence
  // leaves room for other lines around it.
  EXPECT_NE(slurp(folder_ / "messages.log").find("Preset loader\tDefault bank error: not an fxp file\n"),
            std::string::npos);
}

TEST_F(PluginTest, EveryNewEffectReadsTheBankAgain) {
  writeDefaultBank(chunkBank(patternBankChunk()));
  Effect& first = open();
  // Clears the first effect's bank in memory. Were the bank shared or cached between effects, the
  // second one would now start with zeros and not the file's pattern.
  first.setChunk(std::vector<char>(2240, 0), false);
  testhost::Effect second(library_.callMain());
  ASSERT_TRUE(second);
  EXPECT_EQ(second.chunk(false), patternBankChunk());
}

}  // namespace
}  // namespace plugintest
