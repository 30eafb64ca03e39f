/*
 * Tests how wizard files become menu names and parameter assignments, and how a chosen preset is
 * applied. readWizardPresets walks a parsed tree and appends to two lists; loadWizardFile does
 * this for a file below the plug-in folder, and wizardSourcePath builds the full path. Several
 * wizards share one list of entries, each record carrying its wizard and preset number. A failed
 * read must therefore take back its own records and no others, and applyWizardPreset must pick by
 * both numbers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "skin/wizards.h"
#include "tests/support/messages.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Messages;

// Writes each record as wizard/preset:parameter=value with a blank behind it, the last one
// included, so the expected strings end in a blank too. %g prints six significant digits, which
// turns the float nearest to 0.1 into plain 0.1.
std::string entriesText(const GrowArray<WizardEntry>& entries) {
  std::string out;
  for (const WizardEntry& e : entries) {
    char line[64];
    std::snprintf(line, sizeof line, "%d/%d:%d=%g ", e.wizard, e.preset, static_cast<int>(e.parameter),
                  static_cast<double>(e.value));
    out += line;
  }
  return out;
}

std::string namesText(const GrowArray<WizardPresetName>& names) {
  std::string out;
  for (const WizardPresetName& n : names) out += std::string(n.text) + ";";
  return out;
}

struct ReadCase {
  const char* label;
  const char* xml;
  bool ok;
  const char* names;    // on success
  const char* entries;  // always: what the table holds afterwards
  const char* message;  // "" for none
};

// Parameter numbers are expressions cut to whole numbers: with TONE at 6, "TONE + 0.9" is 6.9 and
// gives 6, while HALF/2 gives 0.25. The skip applies to the evaluated number, so "0-1+1" is
// parameter 0 and is kept, with the value of a half used when none is given. In the failing cases
// the good records of preset A disappear as well, not just those of the preset at fault.
const ReadCase kReadCases[] = {
    {"set without value sets a half", R"(<settings><PRESET name="A"><SET param="3"/></PRESET></settings>)", true,
     "A;", "2/0:3=0.5 ", ""},
    {"presets are counted among PRESET elements only",
     R"(<settings><PRESET name="A"><SET param="1" value="0"/></PRESET><other/>)"
     R"(<preset NAME="B"><set PARAM="2" VALUE="1"/></preset></settings>)",
     true, "A;B;", "2/0:1=0 2/1:2=1 ", ""},
    {"assignments keep their order, a parameter set twice keeps both",
     R"(<settings><PRESET name="A"><SET param="4" value="0.1"/><SET param="4" value="0.9"/></PRESET></settings>)",
     true, "A;", "2/0:4=0.1 2/0:4=0.9 ", ""},
    {"a set without param or with param -1 is skipped",
     R"(<settings><PRESET name="A"><SET value="1"/><SET param="-1" value="1"/><SET param="0-1+1"/></PRESET></settings>)",
     true, "A;", "2/0:0=0.5 ", ""},
    {"constants and truncation", R"(<settings><PRESET name="A"><SET param="TONE + 0.9" value="HALF/2"/></PRESET></settings>)",
     true, "A;", "2/0:6=0.25 ", ""},
    {"the last of two name attributes counts", R"(<settings><PRESET name="A" Name="B"/></settings>)", true, "B;",
     "", ""},
    {"an empty settings element gives an empty menu", "<settings/>", true, "", "", ""},
    {"other children of a preset are ignored",
     R"(<settings><PRESET name="A"><note param="1"/><SET param="2" other="x"/></PRESET></settings>)", true, "A;",
     "2/0:2=0.5 ", ""},
    {"root must be settings", R"(<presets><PRESET name="A"/></presets>)", false, "", "",
     "Skin error|Missing <settings> tag in wizard file"},
    {"a preset without a name ends the wizard and leaves no records",
     R"(<settings><PRESET name="A"><SET param="1"/></PRESET><PRESET><SET param="2"/></PRESET></settings>)", false,
     "", "", "Skin error|Missing wizard preset name"},
    {"a bad param expression shows its text",
     R"(<settings><PRESET name="A"><SET param="1"/></PRESET><PRESET name="B"><SET param="*3" value="1"/></PRESET></settings>)",
     false, "", "", "Error evaluating wizard parameter|*3"},
    {"a bad value expression shows its text",
     R"(<settings><PRESET name="A"><SET param="1" value="NOPE"/></PRESET></settings>)", false, "", "",
     "Error evaluating wizard value|NOPE"},
};

class WizardRead : public testing::TestWithParam<ReadCase> {};

TEST_P(WizardRead, Presets) {
  const ReadCase& c = GetParam();
  SkinExpression constants;
  constants.defineConstant("TONE", 6);
  constants.defineConstant("HALF", 0.5);
  GrowArray<WizardPresetName> names;
  GrowArray<WizardEntry> entries;
  // A record of an earlier wizard stays whatever happens to this one.
  entries.append(WizardEntry{1, 0, 5, 1.0f});
  XmlNode* root = parseXmlText(c.xml);
  ASSERT_NE(root, nullptr) << c.xml;
  Messages messages;
  EXPECT_EQ(readWizardPresets(root, 2, constants, names, entries), c.ok);
  // The tree goes before the lists are compared, so names and entries must hold their own copies
  // and not point into it.
  freeXmlTree(root);
  EXPECT_EQ(entriesText(entries), std::string("1/0:5=1 ") + c.entries);
  if (c.ok) {
    EXPECT_EQ(namesText(names), c.names);
  }
  if (*c.message != '\0') {
    EXPECT_EQ(messages.seen, std::vector<std::string>{c.message});
  } else {
    EXPECT_TRUE(messages.seen.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in a case
                           // name, so blanks become underscores and other characters are dropped.
                           // Names must also be unique: two labels must not differ in dropped
                           // characters alone.
                           std::string name;
                           for (const char* p = info.param.label; *p != '\0'; ++p) {
                             if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) {
                               name += *p;
                             } else if (*p == ' ') {
                               name += '_';
                             }
                           }
                           return name;
                         });

TEST(WizardRead, LongPresetNamesAreCutToAMenuEntry) {
  const std::string name(400, 'n');
  const std::string xml = "<settings><PRESET name=\"" + name + "\"/></settings>";
  XmlNode* root = parseXmlText(xml.c_str());
  ASSERT_NE(root, nullptr);
  SkinExpression constants;
  GrowArray<WizardPresetName> names;
  GrowArray<WizardEntry> entries;
  EXPECT_TRUE(readWizardPresets(root, 0, constants, names, entries));
  freeXmlTree(root);
  ASSERT_EQ(names.count, 1);
  // 255 characters and the closing zero fill 256 bytes.
  EXPECT_EQ(std::string(names[0].text), name.substr(0, 255));
}

// A plug-in folder of its own, with wizard files inside it.
class WizardFiles : public testing::Test {
 protected:
  void SetUp() override {
    // ctest runs every case in a process of its own, at the same time as
    // the others: the folder is named after the case.
    folder_ = testscratch::path("tonmark_wizards");
    // Clears what an interrupted run may have left, since TearDown did not run then.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "skin");
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The parent folder must exist already: an ofstream creates no folders, and a failed open goes
  // unnoticed here.
  void write(const fs::path& relative, const std::string& text) {
    std::ofstream(folder_ / relative, std::ios::binary) << text;
  }
  // The plug-in folder is passed with its trailing separator, as the source is joined directly to
  // it. Each call replaces seen, while names_ and entries_ carry over from one load to the next.
  bool load(const char* source, std::vector<std::string>& seen) {
    Messages messages;
    const bool ok = loadWizardFile(folder_.string() + platform::pathSeparator(), source, 0, constants_, names_, entries_);
    seen = messages.seen;
    return ok;
  }

  fs::path folder_;
  SkinExpression constants_;
  GrowArray<WizardPresetName> names_;
  GrowArray<WizardEntry> entries_;
};

TEST_F(WizardFiles, SourceIsRelativeToThePluginFolderWithBackslashes) {
  write("skin/presets.xml", R"(<settings><PRESET name="Clean"><SET param="7" value="0"/></PRESET></settings>)");
  std::vector<std::string> seen;
  EXPECT_TRUE(load("skin\\presets.xml", seen));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(namesText(names_), "Clean;");
  EXPECT_EQ(entriesText(entries_), "0/0:7=0 ");
}

// broken.xml fails in the parser because PRESET is never closed; noroot.xml parses but has the
// wrong root. Paths that leave the folder, absolute paths and an empty source show the same box as
// a missing file.
TEST_F(WizardFiles, FailuresOfTheFileItself) {
  write("skin/broken.xml", "<settings><PRESET name=\"A\"></settings>");
  write("skin/noroot.xml", "<presets/>");
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"skin\\missing.xml", "Skin error|Source file for wizard not found"},
      {"skin\\broken.xml", "Skin error|Error reading wizard file"},
      {"skin\\noroot.xml", "Skin error|Missing <settings> tag in wizard file"},
      // Confined to the plug-in folder.
      {"..\\skin\\presets.xml", "Skin error|Source file for wizard not found"},
      {"skin\\..\\..\\x.xml", "Skin error|Source file for wizard not found"},
      {"\\etc\\passwd", "Skin error|Source file for wizard not found"},
      {"C:\\presets.xml", "Skin error|Source file for wizard not found"},
      {"", "Skin error|Source file for wizard not found"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> seen;
    EXPECT_FALSE(load(c.source, seen)) << c.source;
    EXPECT_EQ(seen, std::vector<std::string>{c.message}) << c.source;
    EXPECT_EQ(entries_.count, 0);
  }
}

// The folder and its separator take 5 characters, so kMaxWizardPath - 5 more reach the limit
// exactly and one more is refused. The extra element of path holds the closing zero.
TEST(WizardSourcePath, FullPathsBeyondTheLimitAreRefused) {
  const std::string plug = std::string("plug") + platform::pathSeparator();
  char path[kMaxWizardPath + 1] = "untouched";
  const std::string fits(kMaxWizardPath - 5, 'a');
  EXPECT_TRUE(wizardSourcePath(plug, fits.c_str(), path));
  EXPECT_EQ(std::string(path), std::string("plug") + platform::pathSeparator() + fits);
  const std::string tooLong(kMaxWizardPath - 4, 'a');
  // Resets the buffer after the first call, so that the last check can show that a refusal writes
  // nothing.
  std::strcpy(path, "untouched");
  EXPECT_FALSE(wizardSourcePath(plug, tooLong.c_str(), path));
  EXPECT_STREQ(path, "untouched");
}

// With 11 parameters the valid numbers are 0 to 10. Of the seven records, one has another preset,
// one another wizard, and 11 and -1 are out of range, which leaves three. Parameter 2 is set twice
// and in list order, so 0.4 is the value that stays.
TEST(WizardChoice, AppliesOnlyTheChosenPresetOfTheChosenWizardInOrder) {
  GrowArray<WizardEntry> entries;
  for (const WizardEntry& e : {WizardEntry{0, 0, 1, 0.1f}, WizardEntry{0, 1, 2, 0.2f}, WizardEntry{1, 1, 3, 0.3f},
                               WizardEntry{0, 1, 2, 0.4f}, WizardEntry{0, 1, 11, 0.5f}, WizardEntry{0, 1, -1, 0.6f},
                               WizardEntry{0, 1, 10, 0.7f}}) {
    entries.append(e);
  }
  std::vector<std::pair<int, float>> calls;
  const int applied = applyWizardPreset(entries, 0, 1, 11, [&](int32_t p, float v) { calls.emplace_back(p, v); });
  EXPECT_EQ(applied, 3);
  EXPECT_EQ(calls, (std::vector<std::pair<int, float>>{{2, 0.2f}, {2, 0.4f}, {10, 0.7f}}));
  calls.clear();
  // No record belongs to wizard 4, which is no error: the result is 0 and the callback is not
  // called.
  EXPECT_EQ(applyWizardPreset(entries, 4, 0, 11, [&](int32_t p, float v) { calls.emplace_back(p, v); }), 0);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
