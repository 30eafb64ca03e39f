/*
 * Tests the lookup of skin bitmaps by name and the load of a complete skin, using files written
 * below the plug-in folder. The bitmap tests ask a SkinContext directly and look at its cache and
 * reference counts. The load tests run loadSkin with a factory that records each object it is
 * given and evaluates knob positions through the context, so constants set by one element reach
 * later ones. The recorded calls, values and message boxes are then compared.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "skin/skin_context.h"
#include "skin/skin_loader.h"
#include "skin_fixture.h"

namespace {

std::string fixtureBitmap() {
  std::ifstream in(std::string(TONMARK_TEST_DATA_DIR) + "/skin/bmp/rgb24.bmp", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();  // 5 by 3 pixels
}

class BitmapCache : public PluginFolderTest {
 protected:
  void SetUp() override {
    PluginFolderTest::SetUp();
    makeSkin("skin");
    write("skin/Knob.bmp", fixtureBitmap());
    write("skin/parts/handle.bmp", fixtureBitmap());
    // A readable image beside the skin folder: when a lookup of it comes back empty, the name was
    // refused, not the file missing.
    write("secret.bmp", fixtureBitmap());
    write("skin/broken.bmp", "BM not really");
  }
};

TEST_F(BitmapCache, TheSameNameInAnyCaseIsReadOnce) {
  SkinContext context(places(), nullptr, false, nullptr);
  CBitmap* first = context.findBitmap("Knob.bmp");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getWidth(), 5);
  EXPECT_EQ(first->getHeight(), 3);
  // With the file gone, a second read would give an empty bitmap, so the same pointer below must
  // come from the cache.
  std::filesystem::remove(root_ / "plugin" / "skin" / "Knob.bmp");
  EXPECT_EQ(context.findBitmap("knob.BMP"), first);
  EXPECT_EQ(context.bitmapCache.count, 1);
  EXPECT_STREQ(context.bitmapCache[0].name, "Knob.bmp");
  EXPECT_EQ(first->refCount(), 1);  // the caller gets no reference
}

TEST_F(BitmapCache, NamesAreReadFromSubfoldersButNeverOutsideTheSkin) {
  SkinContext context(places(), nullptr, false, nullptr);
  struct Case {
    const char* name;
    int width;
  };
  for (const Case& c : {Case{"parts\\handle.bmp", 5}, Case{"parts/handle.bmp", 5}, Case{"missing.bmp", 0},
                        Case{"broken.bmp", 0}, Case{"..\\secret.bmp", 0}, Case{"../secret.bmp", 0},
                        Case{"parts\\..\\..\\secret.bmp", 0}, Case{"", 0}}) {
    CBitmap* b = context.findBitmap(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->getWidth(), c.width) << c.name;
    EXPECT_EQ(b->hasImage(), c.width > 0) << c.name;
  }
  // An absolute path to a readable bitmap stays empty too.
  const std::string absolute = (root_ / "plugin" / "secret.bmp").string();
  EXPECT_FALSE(context.findBitmap(absolute.c_str())->hasImage());
  EXPECT_FALSE(context.findBitmap("C:\\secret.bmp")->hasImage());
  // Unreadable names are cached like the others.
  EXPECT_EQ(context.findBitmap("MISSING.bmp"), context.findBitmap("missing.bmp"));
}

// The first name has 206 characters and is too long only with its folder in front; the second has
// 304 and is too long by itself.
TEST_F(BitmapCache, OverlongNamesGiveEmptyBitmaps) {
  const std::string deep = std::string(300, 'd');
#ifndef _WIN32
  // The file exists where the system allows such paths; it is still not read.
  write("skin/" + std::string(200, 'd') + "/k.bmp", fixtureBitmap());
#endif
  SkinContext context(places(), nullptr, false, nullptr);
  const std::string longName = std::string(200, 'd') + "\\k.bmp";  // the path passes 259 characters
  EXPECT_FALSE(context.findBitmap(longName.c_str())->hasImage());
  CBitmap* b = context.findBitmap((deep + ".bmp").c_str());
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->hasImage());
}

// A cached bitmap starts with one reference, held by the context, and remember() adds a second.
// Leaving the inner scope destroys the context and takes its reference away, so the count is back
// at 1. The closing forget() releases the last one, without which the bitmap would leak.
TEST_F(BitmapCache, ViewsKeepTheirBitmapsAfterTheLoad) {
  CBitmap* kept = nullptr;
  {
    SkinContext context(places(), nullptr, false, nullptr);
    kept = context.findBitmap("Knob.bmp");
    kept->remember();  // a view takes it
    context.findBitmap("parts\\handle.bmp");  // nobody takes this one
  }
  EXPECT_EQ(kept->refCount(), 1);
  EXPECT_EQ(kept->getWidth(), 5);
  kept->forget();
}

// Records what the load hands over; CONSTANTS and knob use the tags as the
// catalogue would.
class RecordingFactory : public SkinObjectFactory {
 public:
  // Answers 1 for an object made, 0 for one that failed and -1 for an unknown type. The type is
  // compared in its exact spelling, so Background is recorded but ends at -1 and leaves
  // backgroundWidth alone.
  int createObject(const char* typeName, TagList& tags, SkinContext& context) override {
    std::string call = typeName;
    for (const TagEntry& e : tags.entries) call += std::string(" ") + e.name + "=" + e.value;
    if (tags.text != nullptr) call += std::string(" {") + tags.text + "}";
    calls.push_back(call);
    sizePass = context.sizePass;
    const std::string type = typeName;
    if (type == "CONSTANTS") return createConstants(tags, context);
    if (type == "knob") {
      double x = 0;
      if (getTag("knob", "x", tags, false, x, context) != 1) return 0;
      values.push_back(x);
      return 1;
    }
    if (type == "background") {
      CBitmap* b = context.findBitmap(findTag(tags, "filename"));
      if (b != nullptr) backgroundWidth = b->getWidth();
      return 1;
    }
    return -1;
  }
  std::vector<std::string> calls;
  std::vector<double> values;
  // -1 means that no background was looked up, as an empty bitmap would give 0.
  int backgroundWidth = -1;
  bool sizePass = false;
};

class SkinLoad : public PluginFolderTest {
 protected:
  bool load(bool sizePass) {
    SkinNameList names;
    return loadSkin(factory, places(), nullptr, sizePass, &names);
  }
  RecordingFactory factory;
};

constexpr const char* kSkin =
    "<GUI>\n"
    "  <background filename=\"Back.bmp\"/>\n"
    "  <knob x=\"COL + 1\"/>\n"
    "  <CONSTANTS>\n    COL = 40\n    ROW\n  </CONSTANTS>\n"
    "  <knob x=\"COL * ROW\"/>\n"
    "  <unknown a=\"1\"/>\n"
    "  <Background filename=\"back.bmp\"/>\n"
    "</GUI>\n";

TEST_F(SkinLoad, BuildPassHandsOverEveryObjectInDocumentOrder) {
  makeSkin("skin", kSkin);
  write("skin/Back.bmp", fixtureBitmap());
  EXPECT_TRUE(load(false));
  // The text of CONSTANTS loses the blanks in front of COL but keeps those between ROW and the
  // closing tag, and object names keep the spelling of the file.
  EXPECT_EQ(factory.calls, (std::vector<std::string>{"background filename=Back.bmp", "knob x=COL + 1",
                                                     "CONSTANTS {COL = 40\n    ROW\n  }", "knob x=COL * ROW",
                                                     "unknown a=1", "Background filename=back.bmp"}));
  // The first knob fails (COL is not defined yet) and the load goes on.
  EXPECT_EQ(factory.values, std::vector<double>{1640});
  EXPECT_EQ(messages, std::vector<std::string>{"Skin Error|Error calculating value of tag x for object knob"});
  EXPECT_EQ(factory.backgroundWidth, 5);
  EXPECT_FALSE(factory.sizePass);
}

TEST_F(SkinLoad, SizePassHandsOverOnlyTheBackground) {
  makeSkin("skin", kSkin);
  write("skin/Back.bmp", fixtureBitmap());
  EXPECT_TRUE(load(true));
  EXPECT_EQ(factory.calls,
            (std::vector<std::string>{"background filename=Back.bmp", "Background filename=back.bmp"}));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(factory.sizePass);
}

// Both skins exist, so the single call b shows that the stored name decided which one was read.
TEST_F(SkinLoad, TheChosenSkinIsLoaded) {
  makeSkin("skin", "<GUI><a/></GUI>");
  makeSkin("blues", "<gui><b/></gui>");
  ASSERT_TRUE(store().writeSkinName("blues"));
  EXPECT_TRUE(load(false));
  EXPECT_EQ(factory.calls, std::vector<std::string>{"b"});
}

TEST_F(SkinLoad, FailuresShowTheirBox) {
  const std::string path = pluginFolder() + "skin" + platform::pathSeparator() + "skin.xml";
  struct Case {
    const char* xml;  // nullptr: no skin.xml at all
    std::string message;
  };
  // A file that does not parse shows the same box as a missing one. The XML error box needs a
  // parsed file whose first element is not GUI: where skin stands in front, the GUI element behind
  // it does not count.
  for (const Case& c : {Case{nullptr, "Missing file|" + path},
                        Case{"<?xml version=\"1.0\"?>\n<GUI/>", "Missing file|" + path},
                        Case{"<!-- my skin -->\n<GUI/>", "Missing file|" + path},
                        Case{"<GUI><knob x=\"1\"></GUI>", "Missing file|" + path},
                        Case{"<skin/><GUI><knob x=\"1\"/></GUI>", "XML error|<GUI> node missing"},
                        Case{"<GUIX/>", "XML error|<GUI> node missing"}}) {
    // Clears the skin.xml of the round before, so that a round without XML finds no file wherever
    // it stands in the list.
    std::filesystem::remove_all(root_ / "plugin" / "skin");
    if (c.xml != nullptr) makeSkin("skin", c.xml);
    messages.clear();
    factory.calls.clear();
    EXPECT_FALSE(load(false)) << (c.xml ? c.xml : "(none)");
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(factory.calls.empty());
  }
}

TEST_F(SkinLoad, OversizedSkinFilesAreRefused) {
  // The tags add 11 bytes to the blanks, which puts the file over the limit although its XML is
  // well formed.
  makeSkin("skin", "<GUI>" + std::string(kMaxXmlFileBytes, ' ') + "</GUI>");
  EXPECT_FALSE(load(false));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Missing file|", 0), 0u);
}

TEST_F(SkinLoad, TheSelectorListIsRefilled) {
  makeSkin("skin");
  makeSkin("blues");
  SkinNameList names;
  EXPECT_TRUE(loadSkin(factory, places(), nullptr, true, &names));
  EXPECT_EQ(names.count, 2);
}

}  // namespace
