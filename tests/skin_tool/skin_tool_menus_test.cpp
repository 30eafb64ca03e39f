// tonmark-skin on the display, menu and about objects: the entries of
// every menu, the presets of a wizard, an about box rendered open and menus
// rendered after a click and a choice.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/skin_editor/editor_fixture.h"
#include "tests/support/golden_png.h"
#include "tools/skin/skin_tool.h"
#include "tests/support/tool_run.h"

namespace {

using Result = testtool::ToolRun;

Result runTool(const std::vector<std::string>& args) { return testtool::run(skintool::run, args); }

constexpr const char* kPresets = R"(<settings>
  <PRESET name="Clean"><SET param="7" value="0"/><SET param="8" value="0.25"/></PRESET>
  <PRESET name="Lead"><SET param="7" value="1"/><SET param="11" value="1"/></PRESET>
</settings>)";

constexpr const char* kSkin = R"(<GUI><background filename="panel.bmp"/>
  <wizard x="0" y="0" w="80" h="16" source="blues\presets.xml"/>
  <optionmenu x="0" y="20" w="80" h="16" id="7"><list><entry>Off</entry><entry>On</entry></list></optionmenu>
  <optionmenu x="0" y="40" w="80" h="16" id="30"/>
  <about x="150" y="80" w="40" h="16" bitmap_pop="pop.bmp"/>
</GUI>)";

class SkinToolMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string blues = folder.skinFolder("blues");
    skintest::writeFixtureBitmaps(blues);
    skintest::writeBmp(blues + "pop.bmp", 180, 80, [](int32_t x, int32_t) { return x % 8 < 4 ? 0x2040A0u : 0x3050B0u; });
    skintest::writeText(blues + "presets.xml", kPresets);
    folder.writeSkin(kSkin, "blues");
  }
  std::string skin() const { return folder.skinFolder("blues"); }

  skintest::PluginFolder folder{"skin_tool_menus"};
};

TEST_F(SkinToolMenus, CheckListsMenuEntriesAndWizardPresets) {
  const Result r = runTool({"check", skin()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("tag 1000 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  preset 0 \"Clean\": Distort=0 Boost=0.25\n"
                       "  preset 1 \"Lead\": Distort=1 #11 (ignored)=1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  entry 0 \"Off\"\n  entry 1 \"On\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  entry 6 \"sub\" -> menu tag 444: \"Subby\" \"Subby2\"\n"), std::string::npos) << r.out;

  const Result json = runTool({"check", skin(), "--json"});
  EXPECT_NE(json.out.find("\"entries\":[\"Clean\",\"Lead\"],\"presets\":["
                          "{\"name\":\"Clean\",\"settings\":[{\"parameter\":7,\"value\":0},{\"parameter\":8,\"value\":0.25}]},"
                          "{\"name\":\"Lead\",\"settings\":[{\"parameter\":7,\"value\":1},{\"parameter\":11,\"value\":1}]}]"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"tag\":7,\"rect\":[0,20,80,36],\"value\":0,\"entries\":[\"Off\",\"On\"]}"),
            std::string::npos)
      << json.out;
}

TEST_F(SkinToolMenus, RenderShowsAnAboutBoxOpen) {
  const std::string closed = folder.path() + "closed.png";
  const std::string open = folder.path() + "open.png";
  ASSERT_EQ(runTool({"render", skin(), "-o", closed}).status, 0);
  const Result r = runTool({"render", skin(), "-o", open, "--about", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  PixelBuffer closedPicture;
  PixelBuffer openPicture;
  ASSERT_TRUE(readPngFile(closed, closedPicture));
  ASSERT_TRUE(readPngFile(open, openPicture));
  // The popup lies at (10, 10, 190, 90) on the 200 by 100 panel.
  EXPECT_NE(closedPicture.at(12, 12), openPicture.at(12, 12));
  EXPECT_EQ(openPicture.at(12, 12), 0x2040A0u);
  EXPECT_EQ(closedPicture.at(5, 95), openPicture.at(5, 95));

  // No about box 1 in this skin; no about box -1 or x anywhere.
  for (const auto& [bad, status] : {std::pair{"1", 1}, std::pair{"-1", 2}, std::pair{"x", 2}}) {
    const Result refused = runTool({"render", skin(), "-o", open, "--about", bad});
    EXPECT_EQ(refused.status, status) << bad;
  }
}

// A click on a menu takes the next --choose; the picture is that of the
// values the choice set. The option menu (0, 20, 80, 36) shows Distort; the
// wizard's preset 1 sets Distort to 1.
TEST_F(SkinToolMenus, RenderClicksAndChoosesInMenus) {
  auto picture = [&](std::vector<std::string> options) {
    const std::string png = folder.path() + "menus.png";
    std::vector<std::string> args = {"render", skin(), "-o", png};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = runTool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    PixelBuffer image;
    EXPECT_TRUE(readPngFile(png, image));
    std::remove(png.c_str());
    return image;
  };
  const PixelBuffer off = picture({});
  const PixelBuffer on = picture({"--set", "Distort=1"});
  ASSERT_FALSE(off.pixels == on.pixels);
  struct Case {
    std::vector<std::string> options;
    bool distortOn;
  };
  const Case cases[] = {
      {{"--click", "40,8", "--choose", "1"}, true},                    // the wizard's preset applied, menu back at 0
      {{"--click", "40,28", "--choose", "1"}, true},                   // the option menu's entry
      {{"--click", "40,28"}, false},                                   // opened and closed without a choice
      {{"--choose", "1", "--click", "40,28", "--click", "40,8"}, true},  // the wizard menu gets no choice
      {{"--choose", "1", "--choose", "0", "--click", "40,8", "--click", "40,28"}, false},  // in order
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& o : c.options) name += o + " ";
    SCOPED_TRACE(name);
    EXPECT_TRUE(picture(c.options).pixels == (c.distortOn ? on : off).pixels);
  }

  const std::string png = folder.path() + "left.png";
  const Result left = runTool({"render", skin(), "-o", png, "--choose", "0", "--click", "150,50", "--choose", "1"});
  EXPECT_EQ(left.status, 1);
  EXPECT_NE(left.err.find("tonmark-skin: 2 --choose left over: the clicks opened 0 menus for 2 choices"),
            std::string::npos)
      << left.err;
  EXPECT_FALSE(platform::fileExists(png));
}

// --open draws the menu a click opens, open, over the editor as it is while
// the menu is open; the picture grows where the menu reaches beyond it.
TEST_F(SkinToolMenus, RenderDrawsAMenuOpen) {
  const std::string png = folder.path() + "open.png";
  auto picture = [&](std::vector<std::string> options, int status = 0) {
    std::vector<std::string> args = {"render", skin(), "-o", png};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = runTool(args);
    EXPECT_EQ(r.status, status) << r.err;
    PixelBuffer image;
    if (status == 0) {
      EXPECT_TRUE(readPngFile(png, image));
    }
    std::remove(png.c_str());
    return std::make_pair(image, r.err);
  };
  const PixelBuffer closed = picture({}).first;
  // The Distort menu (0, 20, 80, 36) opens below itself: rows of 20 from
  // y 37, its entry On marked with a dot in the first column.
  const PixelBuffer on = picture({"--set", "Distort=1", "--open", "40,28"}).first;
  ASSERT_EQ(on.width, closed.width);
  ASSERT_EQ(on.height, closed.height);
  EXPECT_EQ(on.at(0, 36), 0x808080u);    // the menu's edge
  EXPECT_EQ(on.at(11, 47), 0xF4F4F4u);   // Off: no dot
  EXPECT_EQ(on.at(11, 67), 0x101010u);   // On: the dot
  EXPECT_EQ(on.at(150, 50), closed.at(150, 50));
  const PixelBuffer off = picture({"--open", "40,28"}).first;
  EXPECT_EQ(off.at(11, 47), 0x101010u);
  EXPECT_EQ(off.at(11, 67), 0xF4F4F4u);

  // The placeholder menu (0, 40, 80, 56) has seven entries: 142 pixels from
  // y 56, beyond the 100 of the editor.
  const PixelBuffer tall = picture({"--open", "40,48"}).first;
  EXPECT_EQ(tall.width, closed.width);
  EXPECT_EQ(tall.height, 56 + 7 * 20 + 2);
  EXPECT_EQ(tall.at(150, 50), closed.at(150, 50));
  EXPECT_EQ(tall.at(199, tall.height - 1), 0xFFFFFFu);  // around the editor
  EXPECT_EQ(tall.at(0, tall.height - 1), 0x808080u);    // the menu's last line

  const auto nothing = picture({"--open", "150,50"}, 1);
  EXPECT_NE(nothing.second.find("tonmark-skin: --open 150,50: no menu opens there"), std::string::npos)
      << nothing.second;
  EXPECT_FALSE(platform::fileExists(png));
}

}  // namespace
