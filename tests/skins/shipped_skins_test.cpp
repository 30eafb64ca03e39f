// Both shipped skins load in both passes without a single message, give
// every parameter exactly one control, and render as the README's pictures
// of them show them (docs/images/skin-NAME.png; TONMARK_REGENERATE_GOLDEN=1
// rewrites the pictures).

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "tools/skin/skin_tool.h"
#include "tools/skingen/layout.h"
#include "tests/support/golden_png.h"
#include "tests/support/scratch.h"
#include "tests/support/tool_run.h"

namespace {

std::string folderOf(const char* skin) {
  return std::string(TONMARK_PLUGIN_DIR) + platform::pathSeparator() + skin;
}

// Runs the tool and returns what it printed.
int runTool(const std::vector<std::string>& args, std::string& out, std::string& err) {
  testtool::ToolRun r = testtool::run(skintool::run, args);
  out = std::move(r.out);
  err = std::move(r.err);
  return r.status;
}

class ShippedSkin : public testing::TestWithParam<const char*> {};

TEST_P(ShippedSkin, LoadsWithoutMessagesAndBindsEveryParameterOnce) {
  std::string out, err;
  ASSERT_EQ(runTool({"check", folderOf(GetParam())}, out, err), 0) << out << err;

  // Rows: class, "tag", the tag, "rect", ...; count the parameter controls.
  std::map<int, int> controls;
  std::istringstream rows(out);
  for (std::string line; std::getline(rows, line);) {
    std::istringstream row(line);
    std::string cls, word;
    int tag = -1;
    row >> cls >> word >> tag;
    if (word != "tag") continue;
    if (cls == "CAnimKnob" || cls == "CKnob" || cls == "CSlider" || cls == "COnOffButton") ++controls[tag];
  }
  for (int p = 0; p < 11; ++p) EXPECT_EQ(controls[p], 1) << "parameter " << p << "\n" << out;
}

TEST_P(ShippedSkin, Renders) {
  const std::string png = testscratch::file("shipped", ".png");
  std::string out, err;
  ASSERT_EQ(runTool({"render", folderOf(GetParam()), "-o", png, "--set", "Distort=1"}, out, err), 0) << err;
  std::vector<char> data;
  ASSERT_TRUE(platform::readWholeFile(png, data, 16u << 20));
  ASSERT_GT(data.size(), 8u);
  EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 4), "PNG");
  std::remove(png.c_str());
}

// The README shows each skin with the factory bank's first program and the
// mouse over a control, so the hint line says something.
TEST(ShippedSkinPicture, EachSkinRendersAsTheReadmeShowsIt) {
  struct Picture {
    const char* skin;
    const char* mouse;
    const char* file;
  };
  const Picture pictures[] = {{"skin", "642,214", "skin-default.png"}, {"compact", "38,190", "skin-compact.png"}};
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.skin);
    const std::string png = testscratch::file(std::string("readme_") + p.skin, ".png");
    std::string out, err;
    ASSERT_EQ(runTool({"render", folderOf(p.skin), "-o", png, "--mouse", p.mouse}, out, err), 0) << err;
    PixelBuffer image;
    ASSERT_TRUE(readPngFile(png, image));
    std::remove(png.c_str());
    EXPECT_TRUE(matchesGoldenPng(image, std::string(TONMARK_SOURCE_DIR) + "/docs/images/" + p.file));
  }
}

// A bitmap file that is missing gives an empty bitmap and no message, so a
// misspelt name would only show as an invisible control.
TEST_P(ShippedSkin, EveryNamedBitmapIsInTheFolder) {
  skingen::Layout layout;
  std::string error;
  ASSERT_TRUE(layout.read(folderOf(GetParam()) + platform::pathSeparator() + "skin.xml", error)) << error;
  int named = 0;
  for (const skingen::LayoutObject& object : layout.objects()) {
    for (const auto& [tag, value] : object.tags) {
      if (tag != "filename" && tag.rfind("bitmap_", 0) != 0) continue;
      ++named;
      EXPECT_TRUE(platform::fileExists(folderOf(GetParam()) + platform::pathSeparator() +
                                       platform::nativeRelativePath(value)))
          << object.type << " " << tag << "=" << value;
    }
  }
  EXPECT_GT(named, 0);
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkin, testing::Values("skin", "compact"));

}  // namespace
