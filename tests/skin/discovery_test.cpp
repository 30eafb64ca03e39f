#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/settings.h"
#include "skin/skin_discovery.h"
#include "skin_fixture.h"

namespace {

std::vector<std::string> names(const SkinNameList& list) {
  std::vector<std::string> out;
  for (const SkinName& n : list) out.push_back(n.name);
  return out;
}

class Discovery : public PluginFolderTest {
 protected:
  void SetUp() override {
    PluginFolderTest::SetUp();
    makeSkin("skin");
    makeSkin("blues");
    makeSkin("Metal");
    write("old/knob.bmp", "not a skin");
    write("secret/skin.xml", "<GUI/>");
    write("default.fxb", "a file, not a folder");
  }

  std::string located(SkinNameList* list = nullptr) {
    SkinContext context(places(), nullptr, false, list);
    const std::string folder = context.skinFolder;
    EXPECT_EQ(std::string(context.xmlPath), folder + "skin.xml");
    return folder.substr(pluginFolder().size());
  }
};

TEST_F(Discovery, ListsEveryFolderWithASkinFileInListingOrder) {
  std::vector<std::string> expected;
  for (const std::string& entry : platform::listFolder(pluginFolder())) {
    if (entry == "skin" || entry == "blues" || entry == "Metal" || entry == "secret") expected.push_back(entry);
  }
  SkinNameList list;
  EXPECT_EQ(located(&list), std::string("skin") + platform::pathSeparator());
  EXPECT_EQ(names(list), expected);
  EXPECT_EQ(list.count, 4);
  EXPECT_TRUE(messages.empty());
}

TEST_F(Discovery, TheStoredNameChoosesTheSkinWhenItIsInstalled) {
  const std::string sep(1, platform::pathSeparator());
  struct Case {
    const char* stored;  // nullptr: nothing stored
    std::string expected;
  };
  for (const Case& c : {Case{nullptr, "skin"}, Case{"blues", "blues"}, Case{"Metal", "Metal"},
                        Case{"old", "skin"}, Case{"gone", "skin"}, Case{"", "skin"}, Case{".", "skin"},
                        Case{"..", "skin"}, Case{"../plugin/blues", "skin"}, Case{"..\\plugin\\blues", "skin"},
                        Case{"blues/../Metal", "skin"}, Case{"/etc", "skin"}, Case{"C:\\skins\\blues", "skin"},
                        Case{"C:blues", "skin"}, Case{"secret/..", "skin"}}) {
    std::filesystem::remove_all(root_ / "config");
    if (c.stored != nullptr) {
      ASSERT_TRUE(store().writeSkinName(c.stored)) << c.stored;
    }
    EXPECT_EQ(located(), c.expected + sep) << (c.stored ? c.stored : "(none)");
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(Discovery, ASkinThatLostItsFileFallsBackSilently) {
  ASSERT_TRUE(store().writeSkinName("blues"));
  EXPECT_EQ(located(), std::string("blues") + platform::pathSeparator());
  std::filesystem::remove(root_ / "plugin" / "blues" / "skin.xml");
  EXPECT_EQ(located(), std::string("skin") + platform::pathSeparator());
  EXPECT_TRUE(messages.empty());
}

TEST(SkinSelector, EntryTexts) {
  struct Case {
    const char* folder;
    const char* text;
  };
  for (const Case& c : {Case{"skin", "Default Skin"}, Case{"SKIN", "Default Skin"}, Case{"Skin", "Default Skin"},
                        Case{"blues", "Blues"}, Case{"Metal", "Metal"}, Case{"skins", "Skins"},
                        Case{"1st", "1st"}, Case{"", ""}}) {
    char out[256] = "x";
    skinSelectorEntryText(c.folder, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.folder;
  }
  char small[4];
  skinSelectorEntryText("blues", small, sizeof small);
  EXPECT_STREQ(small, "Blu");
}

class Selection : public Discovery {
 protected:
  SkinNameList list;
  void SetUp() override {
    Discovery::SetUp();
    located(&list);
  }
};

TEST_F(Selection, PickingStoresTheFolderNameAndShowsTheBoxOnce) {
  const int index = 1;
  ASSERT_TRUE(selectSkin(store(), list, index + 0.7, nullptr));
  std::string stored;
  ASSERT_TRUE(store().readSkinName(stored));
  EXPECT_EQ(stored, list[index].name);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::string("SKIN SELECTED!|") + kSkinSelectedText);
  // The next load takes the new skin.
  EXPECT_EQ(located(), std::string(list[index].name) + platform::pathSeparator());
}

TEST_F(Selection, ValuesOutsideTheListStoreNothing) {
  for (double v : {4.0, 4.5, 1000.0, -1.0, -1.5, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(selectSkin(store(), list, v, nullptr)) << v;
  }
  std::string stored;
  EXPECT_FALSE(store().readSkinName(stored));
  EXPECT_TRUE(messages.empty());
}

TEST_F(Selection, TheValueIsTruncatedTowardZero) {
  // -0.5 truncates to the first entry, which exists.
  ASSERT_TRUE(selectSkin(store(), list, -0.5, nullptr));
  std::string stored;
  ASSERT_TRUE(store().readSkinName(stored));
  EXPECT_EQ(stored, list[0].name);
  ASSERT_TRUE(selectSkin(store(), list, 3.999, nullptr));
  ASSERT_TRUE(store().readSkinName(stored));
  EXPECT_EQ(stored, list[3].name);
}

TEST_F(Selection, AStoreThatCannotBeWrittenShowsNothing) {
  write("blocker", "a file where a folder should be");
  settingsFile_ = (root_ / "plugin" / "blocker" / "settings").string();
  EXPECT_FALSE(selectSkin(store(), list, 0, nullptr));
  EXPECT_TRUE(messages.empty());
}

TEST_F(Selection, UpperCaseDefaultFolderIsStoredAsWritten) {
  std::filesystem::remove_all(root_ / "plugin" / "skin");
  makeSkin("SKIN");
  SkinNameList upper;
  located(&upper);
  int32_t i = 0;
  while (i < upper.count && std::string(upper[i].name) != "SKIN") ++i;
  ASSERT_LT(i, upper.count);
  char text[64];
  skinSelectorEntryText(upper[i].name, text, sizeof text);
  EXPECT_STREQ(text, "Default Skin");
  ASSERT_TRUE(selectSkin(store(), upper, i, nullptr));
  std::string stored;
  ASSERT_TRUE(store().readSkinName(stored));
  EXPECT_EQ(stored, "SKIN");
}

}  // namespace
