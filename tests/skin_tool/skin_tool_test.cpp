#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/skin_editor/editor_fixture.h"
#include "tests/support/golden_png.h"
#include "tools/skin/skin_tool.h"
#include "tests/support/tool_run.h"

namespace {

using Result = testtool::ToolRun;

Result runTool(const std::vector<std::string>& args) { return testtool::run(skintool::run, args); }

// A plug-in folder with a skin "blues" holding the fixture bitmaps.
class SkinTool : public ::testing::Test {
 protected:
  void SetUp() override { skintest::writeFixtureBitmaps(folder.skinFolder("blues")); }
  std::string skin() const { return folder.skinFolder("blues"); }
  void write(const std::string& objects) const { folder.writeSkin("<GUI>" + objects + "</GUI>", "blues"); }

  skintest::PluginFolder folder{"skin_tool"};
};

TEST_F(SkinTool, CheckListsViewsAsJson) {
  write(R"(<background filename="small.bmp"/>
           <knob x="1.5" y="2" w="20" h="20" id="12"/>
           <speaker x="30" y="0" w="30" h="30" id="50"/>)");
  const Result r = runTool({"check", skin(), "--json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\"size\":[64,48],\"messages\":[],\"views\":["
            "{\"class\":\"CKnob\",\"tag\":12,\"rect\":[1,2,21,22],\"value\":0},"
            "{\"class\":\"SpeakerView\",\"tag\":50,\"rect\":[30,0,60,30],\"value\":0}]}\n");
}

TEST_F(SkinTool, CheckReportsMessagesInOrder) {
  write(R"(<knob x="0" y="0" w="9" h="9" id="1"/>
           <background filename="small.bmp"/>
           <knob x="0" y="0" w="9" h="9"/>
           <vswitch x="0" y="0" id="2" entries="3" bitmap_handle="switch.bmp"/>)");
  const Result r = runTool({"check", skin(), "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\"messages\":["
                       "{\"title\":\"Skin Error\",\"text\":\"Object knob comes before the background and was skipped\"},"
                       "{\"title\":\"Skin Error\",\"text\":\"Missing tag id for object knob\"}]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"class\":\"CVerticalSwitch\",\"tag\":2"), std::string::npos);

  const Result text = runTool({"check", skin()});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("message [Skin Error] Missing tag id for object knob\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("CVerticalSwitch"), std::string::npos);
}

TEST_F(SkinTool, LoadsTheFolderItIsGivenWhateverIsStored) {
  write(R"(<background filename="small.bmp"/>)");
  // The default skin of the plug-in folder is broken; the tool ignores it.
  folder.writeSkin("<NOTGUI/>");
  EXPECT_EQ(runTool({"check", skin()}).status, 0);
}

TEST_F(SkinTool, UnloadableSkinsAndBadArguments) {
  folder.writeSkin("<NOTGUI/>", "blues");
  const Result broken = runTool({"check", skin(), "--json"});
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.out.find("<GUI> node missing"), std::string::npos);
  EXPECT_EQ(runTool({"check", folder.path() + "nothing"}).status, 2);
  EXPECT_EQ(runTool({"check"}).status, 2);
  EXPECT_EQ(runTool({"check", skin(), "--yaml"}).status, 2);
  EXPECT_EQ(runTool({"render", skin()}).status, 2);
  EXPECT_EQ(runTool({"paint", skin()}).status, 2);
}

TEST_F(SkinTool, HelpGoesToStandardOutputAndSucceeds) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"check", "--help"}, {"render", skin(), "--help"}}) {
    const Result r = runTool(args);
    EXPECT_EQ(r.status, 0) << args.back();
    EXPECT_NE(r.out.find("usage: tonmark-skin check"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
}

TEST_F(SkinTool, RenderWritesTheEditorWithValuesAndHint) {
  write(R"(<background filename="small.bmp"/>
           <knob x="17" y="4" w="30" h="40" id="9" stackbmp="yes" bitmap_handle="strip.bmp"/>)");
  const std::string png = folder.path() + "editor.png";
  const Result r = runTool({"render", skin(), "-o", png, "--set", "size=0.5", "--mouse", "20,20"});
  EXPECT_EQ(r.status, 0) << r.err;
  PixelBuffer image;
  ASSERT_TRUE(readPngFile(png, image));
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  // Frame 20 of the strip: its bar reaches 20 pixels up from the bottom of
  // the knob.
  EXPECT_EQ(image.at(30, 43), 0xFFC000u);
  EXPECT_EQ(image.at(30, 4 + 40 - 21), 0x303030u);

  const Result byIndex = runTool({"render", skin(), "-o", png, "--set", "9=1"});
  EXPECT_EQ(byIndex.status, 0);
  ASSERT_TRUE(readPngFile(png, image));
  EXPECT_EQ(image.at(30, 5), 0xFFC000u);

  EXPECT_EQ(runTool({"render", skin(), "-o", png, "--set", "Loudness=1"}).status, 2);
  EXPECT_EQ(runTool({"render", skin(), "-o", png, "--set", "9=x"}).status, 2);
  EXPECT_EQ(runTool({"render", skin(), "-o", png, "--mouse", "20"}).status, 2);
}

TEST(SkinToolText, JsonStringsAreEscaped) {
  EXPECT_EQ(skintool::jsonString("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
}

}  // namespace
