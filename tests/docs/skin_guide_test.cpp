// The skin guide cannot drift from the engine: the object headings and tag
// tables of docs/skins.md are compared with the catalogue's table, and every
// example folder under docs/skins/ is checked (its messages and notes exactly
// as the guide's "check NAME" block gives them) and rendered, with the
// options of the render command the guide gives for it, equal to its
// picture docs/skins/NAME.png (TONMARK_REGENERATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "skin/catalogue.h"
#include "tests/support/golden_png.h"
#include "tests/support/host_files.h"
#include "tests/support/skin_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/tool_run.h"
#include "tools/skin/skin_tool.h"

namespace {

const std::string kDocs = std::string(TONMARK_SOURCE_DIR) + "/docs/";

std::vector<std::string> guideLines() {
  std::ifstream in(kDocs + "skins.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The cells of a table row "| a | b |".
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|' && row[i - 1] != '\\') {
      out.push_back(trim(cell));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return out;
}

std::string unquote(const std::string& s) {
  return s.size() >= 2 && s.front() == '`' && s.back() == '`' ? s.substr(1, s.size() - 2) : s;
}

// One object of the guide: its heading and its tag table in the catalogue's
// notation ("x ?style=9 ...").
struct GuideObject {
  std::string name;
  std::string tags;
};

// The objects of one section ("## Objects") of the guide.
std::vector<GuideObject> guideObjects(const std::string& section = "## Objects") {
  std::vector<GuideObject> objects;
  bool inObjects = false;
  for (const std::string& line : guideLines()) {
    if (line.rfind("## ", 0) == 0) inObjects = line == section;
    if (!inObjects) continue;
    if (line.rfind("### `", 0) == 0) {
      objects.push_back({unquote(trim(line.substr(4))), ""});
      continue;
    }
    if (objects.empty() || line.rfind("| `", 0) != 0) continue;
    const std::vector<std::string> c = cells(line);
    EXPECT_GE(c.size(), 3u) << line;
    if (c.size() < 3) continue;
    EXPECT_TRUE(c[1] == "required" || c[1] == "optional") << line;
    std::string& tags = objects.back().tags;
    if (!tags.empty()) tags.push_back(' ');
    if (c[1] != "required") tags.push_back('?');
    tags.append(unquote(c[0]));
    if (!c[2].empty()) {
      tags.push_back('=');
      tags.append(unquote(c[2]));
    }
  }
  return objects;
}

TEST(SkinGuide, ObjectsAndTagsAreTheCatalogues) {
  const std::vector<GuideObject> guide = guideObjects();
  std::vector<GuideObject> catalogue;
  for (const SkinObjectType& type : skinObjectTypes()) catalogue.push_back({type.name, type.tags});
  ASSERT_EQ(guide.size(), catalogue.size());
  for (std::size_t i = 0; i < guide.size(); ++i) {
    EXPECT_EQ(guide[i].name, catalogue[i].name) << "object " << i;
    EXPECT_EQ(guide[i].tags, catalogue[i].tags) << "tags of " << catalogue[i].name;
  }
}

// The lines of the block "```check NAME" of the guide; found false without.
std::vector<std::string> guideCheckBlock(const std::string& name, bool& found) {
  found = false;
  std::vector<std::string> block;
  bool inBlock = false;
  for (const std::string& line : guideLines()) {
    if (inBlock) {
      if (line == "```") return block;
      block.push_back(line);
    } else if (line == "```check " + name) {
      inBlock = found = true;
    }
  }
  return block;
}

// An example: a folder docs/skins/NAME holding skin.xml, or (for an example
// that needs a plug-in folder of its own, the skin selector's) a folder
// docs/skins/NAME holding the skin folder skin/.
struct Example {
  std::string name;
  std::string folder;  // relative to docs/
};

std::vector<Example> examples() {
  std::vector<Example> found;
  for (const auto& entry : std::filesystem::directory_iterator(kDocs + "skins")) {
    const std::string name = entry.path().filename().string();
    if (std::filesystem::exists(entry.path() / "skin.xml")) {
      found.push_back({name, "skins/" + name});
    } else if (std::filesystem::exists(entry.path() / "skin" / "skin.xml")) {
      found.push_back({name, "skins/" + name + "/skin"});
    }
  }
  std::sort(found.begin(), found.end(), [](const Example& a, const Example& b) { return a.name < b.name; });
  return found;
}

// The options of the command the guide says made the picture of an example
// ("`tonmark-skin render docs/FOLDER -o docs/skins/NAME.png OPTIONS`"); none
// when the guide gives no such command.
std::vector<std::string> guideRenderOptions(const Example& example) {
  const std::string command = "`tonmark-skin render docs/" + example.folder + " -o docs/skins/" + example.name + ".png";
  for (const std::string& line : guideLines()) {
    const std::size_t at = line.find(command);
    if (at == std::string::npos) continue;
    const std::size_t begin = at + command.size();
    const std::size_t end = line.find('`', begin);
    EXPECT_NE(end, std::string::npos) << line;
    std::istringstream in(line.substr(begin, end - begin));
    std::vector<std::string> options;
    for (std::string word; in >> word;) options.push_back(word);
    return options;
  }
  return {};
}

// The message and note lines of check's text output.
std::vector<std::string> reported(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("message [", 0) == 0 || line.rfind("note: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(SkinGuide, ExamplesLoadAsTheGuideSaysAndRenderAsTheirPictures) {
  const std::vector<Example> all = examples();
  ASSERT_FALSE(all.empty());
  for (const Example& example : all) {
    const std::string& name = example.name;
    SCOPED_TRACE(name);
    const std::string folder = kDocs + example.folder + "/";
    bool found = false;
    const std::vector<std::string> expected = guideCheckBlock(name, found);
    EXPECT_TRUE(found) << "the guide has no ```check " << name << " block";
    const testtool::ToolRun check = testtool::run(skintool::run, {"check", folder});
    EXPECT_EQ(reported(check.out), expected) << check.out;
    EXPECT_EQ(check.status, expected.empty() ? 0 : 1) << check.out;

    const std::string png = testscratch::file("guide_" + name, ".png");
    std::vector<std::string> args = {"render", folder, "-o", png};
    for (const std::string& option : guideRenderOptions(example)) args.push_back(option);
    const testtool::ToolRun render = testtool::run(skintool::run, args);
    ASSERT_EQ(render.status, 0) << render.err;
    PixelBuffer image;
    ASSERT_TRUE(readPngFile(png, image));
    std::remove(png.c_str());
    EXPECT_TRUE(matchesGoldenPng(image, kDocs + "skins/" + name + ".png"));
  }
}

}  // namespace

namespace {

// The required marks of the catalogue hold in the handlers: an element with
// every required tag but one is refused with the message for that tag.
TEST(SkinGuide, EveryRequiredTagIsRequiredByItsObject) {
  skintest::PluginFolder plugin{"skin_guide_required"};
  const std::string folder = plugin.skinFolder("tags");
  skintest::writeSolidBmp(folder + "panel.bmp", 40, 30, 0x404040);
  // Tags that name a file rather than a number.
  const std::vector<std::string> textTags = {"filename", "bitmap_handle", "bitmap_pop", "bitmap_off", "bitmap_on",
                                             "source"};
  auto isText = [&](const std::string& tag) { return std::find(textTags.begin(), textTags.end(), tag) != textTags.end(); };
  for (const SkinObjectType& type : skinObjectTypes()) {
    std::vector<std::string> required;
    std::istringstream in(type.tags);
    for (std::string tag; in >> tag;) {
      if (tag[0] != '?') required.push_back(tag);
    }
    // A background without its file is passed over (the guide says so).
    if (std::string(type.name) == "background") continue;
    for (const std::string& left : required) {
      SCOPED_TRACE(std::string(type.name) + " without " + left);
      std::string xml = "<GUI><background filename=\"panel.bmp\"/><";
      xml.append(type.name);
      for (const std::string& tag : required) {
        if (tag == left) continue;
        xml.push_back(' ');
        xml.append(tag);
        xml.append(isText(tag) ? "=\"none.bmp\"" : "=\"1\"");
      }
      xml.append("/></GUI>");
      plugin.writeSkin(xml, "tags");
      const testtool::ToolRun check = testtool::run(skintool::run, {"check", folder});
      std::string expected = "message [Skin error] Source file for wizard not specified\n";
      if (left != "source") {
        expected = "message [Skin Error] Missing tag ";
        expected.append(left);
        expected.append(" for object ");
        expected.append(type.name);
        expected.push_back('\n');
      }
      EXPECT_NE(check.out.find(expected), std::string::npos) << check.out;
    }
  }
}

}  // namespace

namespace {

// The guide's message table: one row a message, title and text as written
// (a text in backquotes without them).
struct GuideMessage {
  std::string title;
  std::string text;
};

std::vector<GuideMessage> guideMessages() {
  std::vector<GuideMessage> rows;
  bool inMessages = false;
  for (const std::string& line : guideLines()) {
    if (line.rfind("## ", 0) == 0) inMessages = line == "## Messages";
    if (!inMessages || line.rfind("| ", 0) != 0 || line.rfind("| title ", 0) == 0) continue;
    const std::vector<std::string> c = cells(line);
    EXPECT_EQ(c.size(), 3u) << line;
    if (c.size() == 3) rows.push_back({c[0], unquote(c[1])});
  }
  return rows;
}

// A skin that shows one message of the guide's table. The placeholders of
// the guide's text (NAME, TAG, "the bitmap's name", ...) are replaced with
// what the fixture gives for them; the text's spaces match the line breaks
// of a text on several lines.
struct MessageCase {
  std::string title;
  std::string text;  // as the guide writes it
  std::string skin = {};  // skin.xml; empty for a message not loaded here
  std::vector<std::pair<std::string, std::string>> fill = {};
  std::string wizardFile = {};           // m/w.xml in the plug-in folder
  std::vector<std::string> render = {};  // render with these options; check without
};

const std::string kBack = "<GUI><background filename=\"panel.bmp\"/>";
const std::string kWizard = kBack + "<wizard x=\"0\" y=\"0\" w=\"8\" h=\"8\" source=\"m/w.xml\"/></GUI>";

std::vector<MessageCase> messageCases(const std::string& folder) {
  const std::string about = "<about x=\"1\" y=\"1\" w=\"8\" h=\"8\" bitmap_pop=\"panel.bmp\"/>";
  return {
      {"Missing file", "the path of `skin.xml`", "<?xml version=\"1.0\"?>\n" + kBack + "</GUI>",
       {{"the path of `skin.xml`", folder + "skin.xml"}}},
      {"XML error", "<GUI> node missing", "<skin><background filename=\"panel.bmp\"/></skin>"},
      {"Skin Error", "Object NAME comes before the background and was skipped",
       "<GUI><knob x=\"1\" y=\"1\" w=\"8\" h=\"8\" id=\"1\"/><background filename=\"panel.bmp\"/></GUI>",
       {{"NAME", "knob"}}},
      {"Skin Error", "Missing tag TAG for object NAME", kBack + "<KNOB y=\"1\" w=\"8\" h=\"8\" id=\"1\"/></GUI>",
       {{"TAG", "x"}, {"NAME", "KNOB"}}},
      {"Skin Error", "Error calculating value of tag TAG for object NAME",
       kBack + "<slider x=\"LEFT\" y=\"1\" len=\"8\" id=\"1\" bitmap_handle=\"panel.bmp\"/></GUI>",
       {{"TAG", "x"}, {"NAME", "slider"}}},
      {"Skin Error", "A second background object was skipped: the skin has one background",
       kBack + "<background filename=\"panel.bmp\"/></GUI>"},
      {"Skin Error", "Object NAME needs at least one entry",
       kBack + "<vswitch x=\"1\" y=\"1\" id=\"1\" entries=\"0\" bitmap_handle=\"panel.bmp\"/></GUI>",
       {{"NAME", "vswitch"}}},
      {"Skin Error", "Object knob with stackbmp needs a bitmap_handle and a height above 0",
       kBack + "<knob x=\"1\" y=\"1\" w=\"8\" h=\"8\" id=\"1\" stackbmp=\"yes\"/></GUI>"},
      {"Skin Error", "Error attempting to link a display to an invalid parameter id",
       kBack + "<autodisp x=\"1\" y=\"1\" w=\"8\" h=\"8\" id=\"1\" link=\"11\"/></GUI>"},
      {"Skin Error", "Object about skipped: a skin has at most 4 about boxes",
       kBack + about + about + about + about + about + "</GUI>"},
      // 32768 wizard menus take seconds to load.
      {"Skin Error", "Object wizard skipped: a skin has at most 32767 wizards", ""},
      {"Bitmap not found", "the bitmap's name",
       kBack + "<slider x=\"1\" y=\"1\" len=\"8\" id=\"1\" bitmap_handle=\"huge.bmp\"/></GUI>",
       {{"the bitmap's name", "huge.bmp"}}},
      {"NXSKIN: Bitmap not found", "the bitmap's name",
       kBack + "<onoff x=\"1\" y=\"1\" id=\"1\" bitmap_handle=\"huge.bmp\"/></GUI>",
       {{"the bitmap's name", "huge.bmp"}}},
      {"---", "Expression parser error", kBack + "<CONSTANTS>A = 1 +</CONSTANTS></GUI>"},
      {"Skin error", "Source file for wizard not specified", kBack + "<wizard x=\"0\" y=\"0\" w=\"8\" h=\"8\"/></GUI>"},
      {"Skin error", "Source file for wizard not found",
       kBack + "<wizard x=\"0\" y=\"0\" w=\"8\" h=\"8\" source=\"m/none.xml\"/></GUI>"},
      {"Skin error", "Error reading wizard file", kWizard, {}, "<settings><PRESET name='a'/></settings>"},
      {"Skin error", "Missing <settings> tag in wizard file", kWizard, {}, "<presets/>"},
      {"Skin error", "Missing wizard preset name", kWizard, {}, "<settings><PRESET/></settings>"},
      // A megabyte of elements; the bound is held to in the wizard tests.
      {"Skin error", "Wizard skipped: the skin's wizard files hold more than 1048576 elements in all", ""},
      {"Error evaluating wizard parameter", "the expression", kWizard, {{"the expression", "NOPE"}},
       "<settings><PRESET name=\"a\"><SET param=\"NOPE\"/></PRESET></settings>"},
      {"Error evaluating wizard value", "the expression", kWizard, {{"the expression", "1 + NOPE"}},
       "<settings><PRESET name=\"a\"><SET param=\"1\" value=\"1 + NOPE\"/></PRESET></settings>"},
      {"SKIN SELECTED!",
       "The new skin has been selected. Please close and open this window. If nothing changes it's probably "
       "because your host only hides the editor windows, so you may have to restart the plug-in",
       kBack + "<skinselector x=\"0\" y=\"0\" w=\"40\" h=\"20\"/></GUI>", {}, "", {"--click", "5,5", "--choose", "0"}},
  };
}

std::string flat(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

TEST(SkinGuide, EveryMessageTheGuideListsIsOneTheSkinShows) {
  // The system's store, as the tool sees it: a render's choice of a skin
  // must not reach it.
  const testsupport::HostFiles store{"skin_guide_messages"};
  skintest::PluginFolder plugin{"skin_guide_messages"};
  const std::string folder = plugin.skinFolder("m");
  skintest::writeSolidBmp(folder + "panel.bmp", 40, 30, 0x404040);
  // A header that claims 16384 x 16384 pixels, more than a load holds.
  std::string huge = "BM";
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) huge.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  le32(54), le32(0), le32(54), le32(40), le32(16384), le32(16384), le32(1 | 24 << 16);
  for (int i = 0; i < 6; ++i) le32(0);
  skintest::writeText(folder + "huge.bmp", huge);

  const std::vector<MessageCase> cases = messageCases(folder);
  const std::vector<GuideMessage> guide = guideMessages();
  ASSERT_FALSE(guide.empty());
  // Every row of the guide has its case here and every case its row.
  auto key = [](const std::string& title, const std::string& text) { return title + " | " + text; };
  std::vector<std::string> rows;
  std::vector<std::string> covered;
  for (const GuideMessage& m : guide) rows.push_back(key(m.title, m.text));
  for (const MessageCase& c : cases) covered.push_back(key(c.title, c.text));
  EXPECT_EQ(rows, covered);

  for (const MessageCase& c : cases) {
    if (c.skin.empty()) continue;
    SCOPED_TRACE(key(c.title, c.text));
    plugin.writeSkin(c.skin, "m");
    std::remove((folder + "w.xml").c_str());
    if (!c.wizardFile.empty()) skintest::writeText(folder + "w.xml", c.wizardFile);
    std::string text = c.text;
    for (const auto& [placeholder, value] : c.fill) {
      const std::size_t at = text.find(placeholder);
      ASSERT_NE(at, std::string::npos) << placeholder;
      text.replace(at, placeholder.size(), value);
    }
    const std::string expected = "message [" + c.title + "] " + text + " ";
    std::vector<std::string> args = {c.render.empty() ? "check" : "render", folder};
    const std::string png = testscratch::file("guide_message", ".png");
    if (!c.render.empty()) {
      args.insert(args.end(), {"-o", png});
      args.insert(args.end(), c.render.begin(), c.render.end());
    }
    const testtool::ToolRun r = testtool::run(skintool::run, args);
    std::remove(png.c_str());
    const std::string shown = flat(c.render.empty() ? r.out : r.err);
    EXPECT_NE(shown.find(expected), std::string::npos) << "expected " << expected << "\nin\n" << shown;
  }
  EXPECT_FALSE(std::filesystem::exists(store.settings)) << "a render stored its skin choice";
}

}  // namespace

namespace {

// The amplifier editor's own objects: every tag the guide gives them is
// required (a skin without it shows the message for it), and an element
// with all of them is made without a message.
TEST(SkinGuide, TheAmplifierObjectsRequireTheTagsTheGuideGives) {
  const std::vector<GuideObject> objects = guideObjects("## Objects of the amplifier editor");
  ASSERT_EQ(objects.size(), 2u);
  skintest::PluginFolder plugin{"skin_guide_amp"};
  const std::string folder = plugin.skinFolder("amp");
  skintest::writeSolidBmp(folder + "panel.bmp", 40, 30, 0x404040);
  for (const GuideObject& object : objects) {
    std::vector<std::string> tags;
    std::istringstream in(object.tags);
    for (std::string tag; in >> tag;) {
      EXPECT_NE(tag[0], '?') << object.name << ": " << tag;
      tags.push_back(tag);
    }
    // The element in upper case: the messages name the type in lower case.
    std::string upper = object.name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (std::size_t left = 0; left <= tags.size(); ++left) {
      std::string xml = "<GUI><background filename=\"panel.bmp\"/><" + upper;
      for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i != left) xml += " " + tags[i] + "=\"1\"";
      }
      xml += "/></GUI>";
      plugin.writeSkin(xml, "amp");
      const testtool::ToolRun check = testtool::run(skintool::run, {"check", folder});
      if (left == tags.size()) {
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(reported(check.out), std::vector<std::string>{}) << check.out;
      } else {
        EXPECT_NE(check.out.find("message [Skin Error] Missing tag " + tags[left] + " for object " + object.name + "\n"),
                  std::string::npos)
            << check.out;
      }
    }
  }
}

}  // namespace
