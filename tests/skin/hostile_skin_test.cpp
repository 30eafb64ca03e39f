// Skin folders as a stranger could make them: files that are no regular
// files, links that lead out of the folder, one file under many names,
// bitmaps beyond the load's pixel budget, constant tables and wizard files
// that are large on purpose. Each load must end, stay in the folder and
// stay within its budget.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/files.h"
#include "platform/message_box.h"
#include "skin/skin_context.h"
#include "skin/skin_loader.h"
#include "skin/tags.h"
#include "skin/wizards.h"
#include "skin_fixture.h"
#include "tests/support/scratch.h"

namespace {

std::string fixtureBitmap() {
  std::ifstream in(std::string(TONMARK_TEST_DATA_DIR) + "/skin/bmp/rgb24.bmp", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();  // 5 by 3 pixels
}

// A handler that only reads the background, as the catalogue does.
class BackgroundFactory : public SkinObjectFactory {
 public:
  int createObject(const char* typeName, TagList& tags, SkinContext& context) override {
    ++objects;
    if (std::string(typeName) != "background") return -1;
    CBitmap* b = context.findBitmap(findTag(tags, "filename"));
    width = b != nullptr ? b->getWidth() : -1;
    return 1;
  }
  int objects = 0;
  int width = -2;
};

class HostileSkin : public PluginFolderTest {
 protected:
  std::filesystem::path skinPath(const std::string& relative = "") const {
    return root_ / "plugin" / "skin" / relative;
  }
  std::string xmlPath() const { return pluginFolder() + "skin" + platform::pathSeparator() + "skin.xml"; }
};

#ifndef _WIN32

// --- files that are no regular files ---------------------------------------

TEST(ReadFile, OnlyRegularFilesAreReadAndNothingWaitsOnAFifo) {
  const std::filesystem::path folder = testscratch::path("tonmark_fifo");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string fifo = (folder / "pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<char> data{'x'};
  // Opening a FIFO for reading used to wait for a writer, for ever.
  EXPECT_EQ(platform::readFile(fifo, data, 100), platform::ReadStatus::NotRegular);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(platform::readFile(folder.string(), data, 100), platform::ReadStatus::NotRegular);
  // A device is no file either: /dev/zero used to be read up to the limit.
  EXPECT_EQ(platform::readFile("/dev/zero", data, 1u << 20), platform::ReadStatus::NotRegular);
  EXPECT_EQ(platform::readFile((folder / "none").string(), data, 100), platform::ReadStatus::Missing);
  EXPECT_STREQ(platform::readStatusText(platform::ReadStatus::NotRegular), "is not a regular file");
  std::filesystem::remove_all(folder);
}

TEST_F(HostileSkin, AFifoAsSkinFileIsMissingAndDoesNotHang) {
  std::filesystem::create_directories(skinPath());
  ASSERT_EQ(mkfifo(xmlPath().c_str(), 0600), 0);
  BackgroundFactory factory;
  SkinContext context(places(), nullptr, true, nullptr);
  EXPECT_FALSE(loadSkin(factory, context));
  EXPECT_EQ(messages, std::vector<std::string>{"Missing file|" + xmlPath()});
}

TEST_F(HostileSkin, AFifoAsBitmapIsAnEmptyBitmap) {
  makeSkin("skin", "<GUI><background filename=\"back.bmp\"/></GUI>");
  ASSERT_EQ(mkfifo(skinPath("back.bmp").c_str(), 0600), 0);
  BackgroundFactory factory;
  SkinContext context(places(), nullptr, false, nullptr);
  EXPECT_TRUE(loadSkin(factory, context));
  EXPECT_EQ(factory.width, 0);
}

TEST_F(HostileSkin, AFifoAsWizardFileIsNotRead) {
  makeSkin("skin");
  std::filesystem::create_directories(skinPath());
  ASSERT_EQ(mkfifo(skinPath("presets.xml").c_str(), 0600), 0);
  SkinExpression constants;
  GrowArray<WizardPresetName> names;
  GrowArray<WizardEntry> entries;
  EXPECT_FALSE(loadWizardFile(pluginFolder(), "skin\\presets.xml", 0, constants, names, entries));
  EXPECT_EQ(messages, std::vector<std::string>{"Skin error|Source file for wizard not found"});
}

#endif  // _WIN32

// --- links out of the folder ---------------------------------------------
// On Windows the links are symbolic links where the system lets the test
// make them (the same check covers junctions: the real path of the opened
// file is compared).

// Makes a link, or tells why not (a Windows account without the right).
bool makeLink(const std::filesystem::path& target, const std::filesystem::path& link, bool folder = false) {
  std::error_code error;
  if (folder) {
    std::filesystem::create_directory_symlink(target, link, error);
  } else {
    std::filesystem::create_symlink(target, link, error);
  }
  return !error;
}

#define MAKE_LINK(...) \
  if (!makeLink(__VA_ARGS__)) GTEST_SKIP() << "no symbolic links here"

TEST_F(HostileSkin, LinksLeadingOutOfTheSkinFolderAreNotFollowed) {
  makeSkin("skin");
  write("outside/secret.bmp", fixtureBitmap());
  write("skin/parts/inside.bmp", fixtureBitmap());
  MAKE_LINK(root_ / "plugin" / "outside" / "secret.bmp", skinPath("link.bmp"));
  MAKE_LINK(root_ / "plugin" / "outside", skinPath("linkdir"), true);
  // Links that stay inside are fine.
  MAKE_LINK(skinPath("parts/inside.bmp"), skinPath("alias.bmp"));
  MAKE_LINK(skinPath("parts"), skinPath("partlink"), true);
#ifndef _WIN32
  std::filesystem::create_symlink("/dev/zero", skinPath("zero.bmp"));
#endif
  SkinContext context(places(), nullptr, false, nullptr);
  struct Case {
    const char* name;
    int width;
  };
  for (const Case& c : {Case{"link.bmp", 0}, Case{"linkdir\\secret.bmp", 0}, Case{"zero.bmp", 0},
                        Case{"alias.bmp", 5}, Case{"partlink\\inside.bmp", 5}, Case{"parts\\inside.bmp", 5}}) {
    CBitmap* b = context.findBitmap(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->getWidth(), c.width) << c.name;
  }
}

TEST_F(HostileSkin, ASkinFileLinkedFromOutsideIsNotRead) {
  write("outside/skin.xml", "<GUI><a/></GUI>");
  std::filesystem::create_directories(skinPath());
  MAKE_LINK(root_ / "plugin" / "outside" / "skin.xml", skinPath("skin.xml"));
  BackgroundFactory factory;
  SkinContext context(places(), nullptr, false, nullptr);
  EXPECT_FALSE(loadSkin(factory, context));
  EXPECT_EQ(factory.objects, 0);
  EXPECT_EQ(messages, std::vector<std::string>{"Missing file|" + xmlPath()});
}

TEST_F(HostileSkin, ASkinFolderThatIsALinkIsItsOwnRealFolder) {
  write("elsewhere/real/skin.xml", "<GUI><background filename=\"back.bmp\"/></GUI>");
  write("elsewhere/real/back.bmp", fixtureBitmap());
  MAKE_LINK(root_ / "plugin" / "elsewhere" / "real", root_ / "plugin" / "skin", true);
  BackgroundFactory factory;
  SkinContext context(places(), nullptr, false, nullptr);
  EXPECT_TRUE(loadSkin(factory, context));
  EXPECT_EQ(factory.width, 5);
}

TEST_F(HostileSkin, AWizardFileLinkedFromOutsideThePluginFolderIsNotRead) {
  makeSkin("skin");
  const std::filesystem::path outside = root_ / "outside.xml";
  std::ofstream(outside) << "<settings><PRESET name=\"a\"><SET param=\"1\"/></PRESET></settings>";
  MAKE_LINK(outside, skinPath("presets.xml"));
  SkinExpression constants;
  GrowArray<WizardPresetName> names;
  GrowArray<WizardEntry> entries;
  EXPECT_FALSE(loadWizardFile(pluginFolder(), "skin\\presets.xml", 0, constants, names, entries));
  EXPECT_EQ(messages, std::vector<std::string>{"Skin error|Error reading wizard file"});
  EXPECT_EQ(entries.count, 0);
}

// --- one file under many names, and the pixel budget -----------------------

TEST_F(HostileSkin, OneFileUnderManyNamesIsDecodedOnce) {
  makeSkin("skin");
  write("skin/a.bmp", fixtureBitmap());
  write("skin/b.bmp", fixtureBitmap());
  SkinContext context(places(), nullptr, false, nullptr);
  CBitmap* a = context.findBitmap("a.bmp");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getWidth(), 5);
  for (const char* name : {"./a.bmp", "././a.bmp", ".\\a.bmp"}) EXPECT_EQ(context.findBitmap(name), a) << name;
  EXPECT_NE(context.findBitmap("b.bmp"), a);  // same bytes, another file
  EXPECT_EQ(context.pixelBudget, kMaxLoadPixels - 2 * 15);
  // Each name holds its own reference, given back at the end of the load.
  EXPECT_EQ(a->refCount(), 4);
}

TEST_F(HostileSkin, BitmapsBeyondTheLoadsPixelBudgetAreNotFound) {
  makeSkin("skin");
  write("skin/a.bmp", fixtureBitmap());
  write("skin/b.bmp", fixtureBitmap());
  write("skin/c.bmp", fixtureBitmap());
  SkinContext context(places(), nullptr, false, nullptr);
  EXPECT_EQ(context.pixelBudget, kMaxLoadPixels);
  context.pixelBudget = 2 * 15 + 14;  // room for two 5 x 3 bitmaps, not three
  EXPECT_NE(context.findBitmap("a.bmp"), nullptr);
  EXPECT_NE(context.findBitmap("b.bmp"), nullptr);
  EXPECT_EQ(context.findBitmap("c.bmp"), nullptr);
  EXPECT_EQ(context.findBitmap("C.bmp"), nullptr);  // remembered, not read again
  EXPECT_NE(context.findBitmap("./a.bmp"), nullptr);  // what is decoded stays found
  EXPECT_EQ(context.pixelBudget, 14);
}

// --- large tables -----------------------------------------------------------

TEST(ConstantTable, HundredsOfThousandsOfNamesAreFoundAndRedefined) {
  // Each definition and look-up used to scan the whole table: 400k names
  // took minutes.
  constexpr int kNames = 400000;
  std::string text;
  text.reserve(kNames * 12);
  text += "C0 = 0\n";
  for (int i = 0; i < kNames; ++i) {
    text += 'N';
    text += std::to_string(i);
    text += i == 0 ? " = 1\n" : "\n";
  }
  // A chain of statements, each reading the one before.
  for (int i = 1; i < 1000; ++i) {
    text += 'C';
    text += std::to_string(i);
    text += " = c";
    text += std::to_string(i - 1);
    text += " + 1\n";
  }
  text += "n17 = 5\n";
  XmlNode element{};
  element.name = const_cast<char*>("CONSTANTS");
  element.text = text.data();
  TagList tags;
  buildTagList(tags, &element);
  SkinExpression constants;
  ASSERT_EQ(createConstants(tags, constants), 1);
  EXPECT_EQ(constants.count(), kNames + 1000);
  double v = 0;
  ASSERT_TRUE(constants.lookupConstant("n399999", v));
  EXPECT_EQ(v, 400000.0);
  ASSERT_TRUE(constants.lookupConstant("N17", v));
  EXPECT_EQ(v, 5.0);  // redefined in place, in any case
  ASSERT_TRUE(constants.lookupConstant("c999", v));
  EXPECT_EQ(v, 999.0);
  EXPECT_FALSE(constants.lookupConstant("N400000", v));
}

TEST_F(HostileSkin, AWizardFileNamedByManyWizardsIsParsedOncePerLoad) {
  makeSkin("skin");
  write("skin/presets.xml", "<settings><PRESET name=\"first\"><SET param=\"1\" value=\"0.25\"/></PRESET></settings>");
  WizardFileCache cache;
  SkinExpression constants;
  GrowArray<WizardPresetName> names;
  GrowArray<WizardEntry> entries;
  ASSERT_TRUE(loadWizardFile(pluginFolder(), "skin\\presets.xml", 0, constants, names, entries, &cache));
  // Rewritten in place: the load keeps what it parsed.
  {
    std::ofstream rewrite(skinPath("presets.xml"), std::ios::binary | std::ios::trunc);
    rewrite << "<settings><PRESET name=\"second\"/></settings>";
  }
  ASSERT_TRUE(loadWizardFile(pluginFolder(), "skin/presets.xml", 1, constants, names, entries, &cache));
  ASSERT_EQ(names.count, 1);
  EXPECT_STREQ(names[0].text, "first");
  ASSERT_EQ(entries.count, 2);
  EXPECT_EQ(entries[1].wizard, 1);
  EXPECT_EQ(entries[1].value, 0.25f);
  // Without the load's cache the file is read again.
  ASSERT_TRUE(loadWizardFile(pluginFolder(), "skin\\presets.xml", 2, constants, names, entries));
  EXPECT_STREQ(names[0].text, "second");
  EXPECT_TRUE(messages.empty());
}

}  // namespace

namespace {

TEST(WizardBudget, TheWizardsOfALoadReadABoundedNumberOfElements) {
  std::string file = "<settings><x/><PRESET name=\"a\"><SET param=\"1\"/><SET param=\"2\"/></PRESET>"
                     "<PRESET name=\"b\"><SET param=\"3\"/></PRESET></settings>";
  XmlNode* root = parseXmlText(file.c_str());
  ASSERT_NE(root, nullptr);
  std::vector<std::string> shown;
  platform::setMessageSink(
      [](void* user, const char* title, const char* text) {
        static_cast<std::vector<std::string>*>(user)->push_back(std::string(title) + "|" + text);
      },
      &shown);
  SkinExpression constants;
  GrowArray<WizardPresetName> names;
  GrowArray<WizardEntry> entries;
  int64_t left = 12;  // the file is 6 elements: room for two wizards
  EXPECT_TRUE(readWizardPresets(root, 0, constants, names, entries, &left));
  EXPECT_TRUE(readWizardPresets(root, 1, constants, names, entries, &left));
  EXPECT_EQ(left, 0);
  EXPECT_EQ(entries.count, 6);
  EXPECT_TRUE(shown.empty());
  left = 3;
  EXPECT_FALSE(readWizardPresets(root, 2, constants, names, entries, &left));
  EXPECT_EQ(entries.count, 6);  // nothing of the skipped wizard stays
  EXPECT_LT(left, 0);           // and what it read stays spent
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Skin error|Wizard skipped: the skin's wizard files hold more than 1048576 elements in all"});
  platform::setMessageSink(nullptr, nullptr);
  freeXmlTree(root);
}

}  // namespace
