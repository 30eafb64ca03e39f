// The skin guide cannot drift from the engine: the object headings and tag
// tables of docs/skins.md are compared with the catalogue's table, and every
// example folder under docs/skins/ is checked (its messages and notes exactly
// as the guide's "check NAME" block gives them) and rendered, with the
// options of the render command the guide gives for it, equal to its
// picture docs/skins/NAME.png (TONMARK_REGENERATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "skin/catalogue.h"
#include "tests/support/golden_png.h"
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

std::vector<GuideObject> guideObjects() {
  std::vector<GuideObject> objects;
  bool inObjects = false;
  for (const std::string& line : guideLines()) {
    if (line.rfind("## ", 0) == 0) inObjects = line == "## Objects";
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
