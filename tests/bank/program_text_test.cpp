/*
 * Checks the text form of program banks in both directions: parsing into programs, formatting
 * programs as text, and the display texts that connect stored values with what the plug-in shows.
 * Most tests build a complete program in memory, change a line or add one, and look at the parsed
 * values or at the error with its line number. The round trips compare bit patterns or the whole
 * written text, so a small loss of precision is noticed. The last test applies the same parser to
 * the factory list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tools/bank/program_text.h"

namespace {

std::string fullProgram(const std::string& name, const std::string& extra = "") {
  std::string text = std::string("[") + name + "]\n";
  for (int i = 0; i < bank::kParameterCount; ++i) {
    text += std::string(bank::parameterName(i)) + " = 0.5\n";
  }
  return text + extra;
}

// Copying the bytes keeps the exact pattern, which a numeric conversion would not.
float bitsToFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Lets a comparison tell 0.0 from -0.0, which are equal as floats.
std::uint32_t floatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

TEST(ProgramText, ReadsNamesValuesCommentsAndAnyCase) {
  const std::string text =
      "# header comment\n"
      "\n"
      "[  Clean  ]   ; trailing comment\n"
      "comp.thresold = 0.25   # lower case name\n"
      "COMP.RATIO=1\n"
      "Comp.Gain = 0\n"
      "\tComp.Atk = 0.125\r\n"
      "Comp.Rel = 0.5\n"
      "Presence = 0.5\n"
      "Tone = 0.75\n"
      "Distort = 1\n"
      "Boost = 0.0625\n"
      "Size = 1e-1\n"
      "Color = .5\n"
      "Slot 26 = -3\n";
  std::vector<bank::Program> programs;
  std::string error;
  ASSERT_TRUE(bank::parsePrograms(text, programs, error)) << error;
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].name, "Clean");
  // The entries not listed are zero, so the loop below also checks that spare slots the text does
  // not mention read as zero.
  const float expected[bank::kSlotCount] = {0.25f, 1, 0, 0.125f, 0.5f, 0.5f, 0.75f, 1, 0.0625f,
                                            0.1f,  0.5f};
  // Stops before slot 26, the last one, which the text sets to -3. A spare slot is not held to the
  // range 0 to 1.
  for (int i = 0; i < bank::kSlotCount - 1; ++i) {
    EXPECT_EQ(programs[0].values[i], expected[i]) << "slot " << i;
  }
  EXPECT_EQ(programs[0].values[26], -3.0f);
}

// A text saved by a Windows editor: byte order mark and CR LF line ends.
TEST(ProgramText, ReadsAByteOrderMarkAndCrLf) {
  std::string text = "\xEF\xBB\xBF";
  for (char c : fullProgram("Clean")) {
    // Puts a carriage return in front of every newline, as such an editor would save it.
    if (c == '\n') text.push_back('\r');
    text.push_back(c);
  }
  std::vector<bank::Program> programs;
  std::string error;
  ASSERT_TRUE(bank::parsePrograms(text, programs, error)) << error;
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].name, "Clean");
  // Only at the very start; elsewhere the bytes are an error as before.
  std::string behind = fullProgram("Clean");
  behind += "\xEF\xBB\xBF";
  EXPECT_FALSE(bank::parsePrograms(behind, programs, error));
}

// The first name holds "]; loud", which looks like the end of a header followed by a comment. The
// name has to run to the last bracket, so the header [x]] likewise gives the name "x]".
TEST(ProgramText, NamesMayHoldBracketsAndCommentCharacters) {
  std::vector<bank::Program> programs;
  std::string error;
  ASSERT_TRUE(bank::parsePrograms(fullProgram("Lead [#2]; loud") + fullProgram("x]") + "", programs,
                                  error))
      << error;
  ASSERT_EQ(programs.size(), 2u);
  EXPECT_EQ(programs[0].name, "Lead [#2]; loud");
  EXPECT_EQ(programs[1].name, "x]");
}

struct ErrorCase {
  const char* what;
  // A std::string rather than a pointer, because one case holds a zero byte inside its text.
  std::string text;
  const char* message;  // expected start of the error
};

TEST(ProgramText, RejectsMistakesWithTheirLine) {
  // One character over the limit. The longest name that is allowed is used in the round trip test
  // below.
  const std::string longName(bank::kMaxNameLength + 1, 'n');
  const ErrorCase cases[] = {
      {"empty file", "# nothing\n", "no program found"},
      {"value before header", "Tone = 0.5\n", "line 1: a value before the first"},
      {"unknown parameter", fullProgram("A", "Loudness = 0.5\n"), "line 13: unknown parameter \"Loudness\""},
      {"an index is no name", fullProgram("A", "3 = 0.5\n"), "line 13: unknown parameter \"3\""},
      {"spare slot out of range", fullProgram("A", "Slot 27 = 0\n"), "line 13: unknown parameter"},
      {"slot of a parameter", fullProgram("A", "Slot 3 = 0\n"), "line 13: unknown parameter"},
      {"not a number", fullProgram("A", "Slot 11 = 0.5x\n"), "line 13: \"0.5x\" is not a number"},
      {"empty value", "[A]\nTone =\n", "line 2: Tone has no value"},
      {"empty spare slot", "[A]\nSlot 12 =\n", "line 2: \"\" is not a number"},
      // Beyond 0..1 a value is read as displayed; one the plug-in cannot
      // show exactly is refused with the nearest it would be.
      {"between display steps", "[A]\nTone = 1.01\n",
       "line 2: Tone = 1.01 is no value the plug-in can store: the nearest is 1.0 (0.101)"},
      {"below the display range", "[A]\nBoost = -0.1\n",
       "line 2: Boost = -0.1 is no value the plug-in can store: the nearest is 0.0 (0)"},
      {"above the display range", "[A]\nSize = 20\"\n",
       "line 2: Size = 20\" is no value the plug-in can store: the nearest is 15.00\" (1)"},
      {"more digits than shown", "[A]\nthreshold = -10.85 dB\n",
       "line 2: Comp.Thresold = -10.85 dB is no value the plug-in can store: the nearest is -10."},
      {"nan value", "[A]\nBoost = nan\n",
       "line 2: \"nan\" is neither a value from 0 to 1 nor Boost as the plug-in shows it (0.0 to 10.0)"},
      {"no display text", "[A]\nDistort = 2\n",
       "line 2: \"2\" is neither a value from 0 to 1 nor Distort as the plug-in shows it (OFF or ON)"},
      {"wrong unit", "[A]\nSize = 12 ms x\n", "line 2: \"12 ms x\" is neither a value from 0 to 1 nor Size"},
      {"set twice", fullProgram("A", "tone = 0.1\n"), "line 13: \"tone\" is set twice"},
      {"missing parameter", "[A]\nTone = 0.5\n[B]\n", "line 3: program \"A\" (line 1) does not set"},
      {"missing at end", fullProgram("A") + "[B]\nTone = 0.5\n",
       "line 15: program \"B\" (line 13) does not set Comp.Thresold"},
      {"no closing bracket", "[A\n", "line 1: a program header needs a closing ']'"},
      {"text after header", "[A] B\n", "line 1: a program header needs a closing ']'"},
      {"name too long", std::string("[") + longName + "]\n", "line 1: program name"},
      {"no equals sign", "[A]\nTone 0.5\n", "line 2: expected 'name = value'"},
      {"control character in name", std::string("[A\0B]\n", 6), "line 1: the program name holds a control"},
      {"tab in name", "[A\tB]\n", "line 1: the program name holds a control"},
  };
  for (const ErrorCase& c : cases) {
    // Starts with one program in the list, so that the emptiness check below proves a failed parse
    // clears what was there before.
    std::vector<bank::Program> programs{bank::Program{}};
    std::string error;
    EXPECT_FALSE(bank::parsePrograms(c.text, programs, error)) << c.what;
    // The message has to stand at the start of the error, so a wrong line number fails the case.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
    EXPECT_TRUE(programs.empty()) << c.what;
  }
}

TEST(ProgramText, WriterRoundTripsEveryBit) {
  std::vector<bank::Program> programs(3);
  programs[0].name = "Zeroes";
  // Exactly the longest name allowed, which must be accepted.
  programs[1].name = std::string(bank::kMaxNameLength, 'L');
  programs[2].name = "Odd values [x] # ;";
  // One value per parameter, 11 in all; the loop below reads as many as there are parameters, so a
  // new parameter needs an entry here. They stay within 0 to 1, because a larger number would be
  // read back as a displayed value. Several are a single step from a round number, such as
  // 0x3f000001 just above 0.5, and would be lost if too few digits were written.
  const float odd[] = {1.0f,
                       std::nextafter(1.0f, 0.0f),
                       0.1f,
                       1.0f / 3.0f,
                       std::numeric_limits<float>::denorm_min(),
                       std::numeric_limits<float>::min(),
                       bitsToFloat(0x3f000001),
                       0.5f,
                       0.49999997f,
                       0.0f,
                       7e-8f};
  for (int i = 0; i < bank::kParameterCount; ++i) programs[2].values[i] = odd[i];
  // Negative zero compares equal to zero but has other bits. Were it left out like an ordinary
  // zero, it would come back as positive zero and fail the comparison below.
  programs[2].values[11] = -0.0f;
  programs[2].values[20] = -123.456f;
  programs[2].values[26] = std::numeric_limits<float>::max();

  std::string text = bank::formatPrograms(programs);
  std::vector<bank::Program> back;
  std::string error;
  ASSERT_TRUE(bank::parsePrograms(text, back, error)) << error << "\n" << text;
  ASSERT_EQ(back.size(), programs.size());
  for (std::size_t p = 0; p < programs.size(); ++p) {
    EXPECT_EQ(back[p].name, programs[p].name);
    for (int i = 0; i < bank::kSlotCount; ++i) {
      // Compared as bits, since == would accept 0.0 in place of -0.0.
      EXPECT_EQ(floatBits(back[p].values[i]), floatBits(programs[p].values[i]))
          << "program " << p << " slot " << i;
    }
  }
  // Spare slots that hold zero are left out, so the text stays short.
  EXPECT_EQ(text.find("Slot 12"), std::string::npos);
}

// A raw newline would split the header and the parser refuses control characters, so the name must
// be altered on its way out. After the round trip the newline is a space and the tab at the end is
// gone.
TEST(ProgramText, WriterKeepsANameOnOneLine) {
  std::vector<bank::Program> programs(1);
  programs[0].name = "two\nlines\t";
  std::vector<bank::Program> back;
  std::string error;
  ASSERT_TRUE(bank::parsePrograms(bank::formatPrograms(programs), back, error)) << error;
  EXPECT_EQ(back[0].name, "two lines");
}

TEST(ProgramText, DisplayTextsFollowThePlugin) {
  struct DisplayCase {
    int index;
    float value;
    const char* text;
  };
  // Both ends of a range or a point inside it are enough to fix a linear scale: Size runs from 2
  // to 15 inches, Tone from 0 to 10. Distort is a switch that turns on at exactly 0.5, so 0.49 is
  // still OFF. Slot 11 is a spare slot and has no display text.
  const DisplayCase cases[] = {
      {0, 0.0f, "-36.0"}, {0, 1.0f, "0.0"},     {1, 0.0f, "1.0"},     {1, 1.0f, "20.0"},
      {2, 0.5f, "0.0"},   {3, 1.0f, "250.0"},   {4, 0.2f, "520.0"},   {5, 0.25f, "2.5"},
      {6, 1.0f, "10.0"},  {7, 0.5f, "ON"},      {7, 0.49f, "OFF"},    {8, 0.5f, "5.0"},
      {9, 0.0f, "2.00\""}, {9, 1.0f, "15.00\""}, {10, 0.2f, "20.00%"}, {11, 0.5f, ""},
  };
  for (const DisplayCase& c : cases) {
    EXPECT_EQ(bank::displayText(c.index, c.value), c.text) << c.index << " at " << c.value;
  }
}

// What tonmark-render --list shows reads back as the value it shows, and the
// text written from it is stable.
TEST(ProgramText, ReadsDisplayTextsAsWellAsNormalisedValues) {
  struct Case {
    const char* line;
    int index;
    const char* display;  // what the stored value displays
  };
  // A unit may be given or left out, and so may trailing digits: Size = 12 displays as 12.00". The
  // two Tone lines show where the readings part: 5 is above 1 and is read as displayed, giving
  // 0.5, while 0.5 is already the stored value. Both end up displaying 5.0.
  const Case cases[] = {
      {"Distort = ON", 7, "ON"},
      {"distort = off", 7, "OFF"},
      {"Size = 12.01\"", 9, "12.01\""},
      {"Size = 12", 9, "12.00\""},
      {"Comp.Thresold = -10.8", 0, "-10.8"},
      {"threshold = -10.8 dB", 0, "-10.8"},
      {"Comp.Ratio = 4.8:1", 1, "4.8"},
      {"release = 520 ms", 4, "520.0"},
      {"colour = 20%", 10, "20.00%"},
      {"Tone = 5", 6, "5.0"},
      {"Tone = 0.5", 6, "5.0"},  // from 0 to 1: the stored value
      {"Distort = 1", 7, "ON"},
  };
  for (const Case& c : cases) {
    std::string text = fullProgram("A");
    const std::string name = bank::parameterName(c.index);
    const std::size_t at = text.find(name + " = ");
    ASSERT_NE(at, std::string::npos);
    // The line is replaced, not added, because setting a parameter twice is an error. The newline
    // stays, as the replaced stretch ends just before it.
    text.replace(at, text.find('\n', at) - at, c.line);
    std::vector<bank::Program> programs;
    std::string error;
    ASSERT_TRUE(bank::parsePrograms(text, programs, error)) << c.line << ": " << error;
    EXPECT_EQ(bank::displayText(c.index, programs[0].values[c.index]), c.display) << c.line;

    // The comment is written from the stored value, and text, bank, text
    // is stable.
    const std::string written = bank::formatPrograms(programs);
    EXPECT_NE(written.find("# " + bank::commentText(c.index, programs[0].values[c.index])), std::string::npos);
    std::vector<bank::Program> again;
    ASSERT_TRUE(bank::parsePrograms(written, again, error)) << error;
    // Writing what was read back must give the same text, so repeated conversions do not drift.
    EXPECT_EQ(bank::formatPrograms(again), written) << c.line;
    EXPECT_EQ(again[0].values, programs[0].values) << c.line;
  }
}

// Besides the plug-in's own spelling, some everyday words are accepted, such as drive for Distort.
// A number is not a name, and anything unknown, the empty string included, gives -1.
TEST(ProgramText, ParameterIndexIgnoresCaseAndRejectsOthers) {
  EXPECT_EQ(bank::parameterIndex("comp.thresold"), 0);
  EXPECT_EQ(bank::parameterIndex("COLOR"), 10);
  EXPECT_EQ(bank::parameterIndex("Comp.Threshold"), 0);  // the word people type
  EXPECT_EQ(bank::parameterIndex("drive"), 7);
  EXPECT_EQ(bank::parameterIndex("Comp.Thresh0ld"), -1);
  EXPECT_EQ(bank::parameterIndex("7"), -1);
  EXPECT_EQ(bank::parameterIndex(""), -1);
}

}  // namespace

namespace {

TEST(FactoryPrograms, SourceHoldsSixteenNamedDistinctPrograms) {
  std::vector<char> data;
  FILE* f = std::fopen(TONMARK_RESOURCES_DIR "/presets/factory.txt", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[4096];
  // fread gives the number of bytes it got, so the last, partly filled buffer adds just those, and
  // a count of zero ends the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    data.insert(data.end(), buffer, buffer + n);
  }
  std::fclose(f);
  std::vector<bank::Program> programs;
  std::string error;
  ASSERT_TRUE(bank::parsePrograms(std::string(data.begin(), data.end()), programs, error)) << error;
  ASSERT_EQ(programs.size(), static_cast<std::size_t>(bank::kProgramCount));
  for (std::size_t i = 0; i < programs.size(); ++i) {
    EXPECT_FALSE(programs[i].name.empty()) << i;
    // Comparing with the earlier programs is enough to meet each pair once, 120 pairs for 16
    // programs.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(programs[i].name, programs[j].name);
  }
}

}  // namespace
