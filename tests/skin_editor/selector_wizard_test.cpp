// The skin selector end to end (entries, the stored SkinName, the "SKIN
// SELECTED!" box, the next opening) and the wizard menus (presets read from
// their file, a choice setting parameters without telling the host).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/coptionmenu.h"
#include "platform/settings.h"
#include "tests/skin_editor/display_fixture.h"

namespace {

using namespace displaytest;
using skintest::writeBmp;
using skintest::writeSolidBmp;

// Title and text joined by a bar, the form in which seen() lists a message.
const char* const kSelectedText =
    "SKIN SELECTED!|The new skin has been selected.\nPlease close and open this window.\nIf nothing changes it's "
    "probably because your host only hides\nthe editor windows, so you may have to restart the plug-in";

// Builds skins in folders of the plug-in and finds the menus by tag: the selector has 999, the
// wizards count up from 1000 in the order they were built.
class SelectorAndWizards : public DisplayFixture {
 protected:
  // A skin folder with a background of its own size (so that the test can
  // tell which skin was built) and the given objects.
  void addSkin(const std::string& folder, int32_t width, const std::string& objects) {
    writeSkin(folder, "<GUI><background filename=\"bk.bmp\"/>" + objects + "</GUI>");
    writeSolidBmp(file(folder + "/bk.bmp"), width, 50, 0x101010);
  }
  int32_t builtWidth() { return frame()->getViewSize().width(); }
  // Returns the first menu with the tag, or null if there is none. The menu has to be looked up
  // again after reopen, which builds the views anew.
  COptionMenu* menuTagged(int32_t tag) {
    for (COptionMenu* m : viewsOf<COptionMenu>()) {
      if (m->getTag() == tag) return m;
    }
    return nullptr;
  }
  std::vector<std::string> entriesOf(const COptionMenu* menu) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) out.emplace_back(menu->getEntryText(i));
    return out;
  }
  // Gives the position in skinNames, which is also the entry number in the selector's menu, or -1
  // for a name that was not listed.
  int32_t skinIndex(const char* name) {
    for (int32_t i = 0; i < editor().skinNames.count; ++i) {
      if (std::string(editor().skinNames[i].name) == name) return i;
    }
    return -1;
  }

  static constexpr const char* kSelector = R"(<skinselector x="0" y="0" w="80" h="16"/>)";
};

TEST_F(SelectorAndWizards, SelectorListsTheInstalledSkinsInListingOrder) {
  addSkin("skin", 100, kSelector);
  addSkin("vintage", 110, kSelector);
  addSkin("Blue", 120, kSelector);
  // A folder without a skin file must not be listed, so the count below is 3 and not 4.
  writeFile("old/readme.txt", "no skin here");
  ASSERT_TRUE(openEditor());
  COptionMenu* selector = menuTagged(999);
  ASSERT_NE(selector, nullptr);
  ASSERT_EQ(editor().skinNames.count, 3);
  // The expected texts follow the order of skinNames, so the test does not depend on how the
  // folders happen to be listed. The folder "skin" is shown as "Default Skin", "vintage" gets a
  // capital, and "Blue" stays as it is.
  std::vector<std::string> expected;
  for (const SkinName& n : editor().skinNames) {
    const std::string name = n.name;
    expected.push_back(name == "skin" ? "Default Skin" : name == "vintage" ? "Vintage" : name);
  }
  EXPECT_EQ(entriesOf(selector), expected);
  // Sorting takes the order out of the comparison, so this checks that the three names are present
  // whatever the listing order was.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, (std::vector<std::string>{"Blue", "Default Skin", "Vintage"}));
  EXPECT_EQ(selector->getValue(), 0.0f);
}

TEST_F(SelectorAndWizards, ChoosingASkinStoresItShowsTheBoxAndTakesEffectAtTheNextOpening) {
  addSkin("skin", 100, kSelector);
  addSkin("vintage", 110, kSelector);
  ASSERT_TRUE(openEditor());
  EXPECT_EQ(builtWidth(), 100);
  const int32_t vintage = skinIndex("vintage");
  ASSERT_GE(vintage, 0);
  // The choice must be queued before the click, because the click opens the menu and takes the
  // answer at once.
  backend().queueMenuChoice({vintage});
  click(menuTagged(999));
  std::string stored;
  ASSERT_TRUE(store().readSkinName(stored));
  EXPECT_EQ(stored, "vintage");
  EXPECT_EQ(seen(), std::vector<std::string>{kSelectedText});
  // The selector shows no entry now; the open window keeps its skin.
  EXPECT_EQ(menuTagged(999)->getValue(), 2.0f);
  // The value 2 checked above is one past the last of two entries, 0 and 1. The width is still
  // 100, so only the store has changed so far.
  EXPECT_EQ(builtWidth(), 100);
  EXPECT_TRUE(effect().setCalls.empty());
  reopen();
  // The width 110 belongs to the vintage background, which proves that the stored name was read at
  // this opening.
  EXPECT_EQ(builtWidth(), 110);
  EXPECT_TRUE(seen().empty());
}

TEST_F(SelectorAndWizards, DefaultSkinInCapitalsIsStoredAsWritten) {
  addSkin("SKIN", 100, kSelector);
  ASSERT_TRUE(store().writeSkinName("SKIN"));
  ASSERT_TRUE(openEditor());
  // The label "Default Skin" is given whatever the case of the folder name, while the name itself
  // keeps its capitals.
  ASSERT_EQ(entriesOf(menuTagged(999)), std::vector<std::string>{"Default Skin"});
  // Puts a different name in the store first, so that reading "SKIN" back proves the choice wrote
  // it and not the setup above.
  store().writeSkinName("other");
  backend().queueMenuChoice({0});
  click(menuTagged(999));
  std::string stored;
  ASSERT_TRUE(store().readSkinName(stored));
  EXPECT_EQ(stored, "SKIN");
}

TEST_F(SelectorAndWizards, AStoreThatCannotBeWrittenShowsNothing) {
  addSkin("skin", 100, kSelector);
  // The store's file would lie inside a file.
  settingsFile = file("skin/skin.xml") + platform::pathSeparator() + "settings";
  ASSERT_TRUE(openEditor());
  backend().queueMenuChoice({0});
  click(menuTagged(999));
  EXPECT_TRUE(seen().empty());
  // The selector moves past its single entry, from 0 to 1, even though nothing was stored and no
  // box appeared.
  EXPECT_EQ(menuTagged(999)->getValue(), 1.0f);
}

// Clean has two SET elements and Crunch five, seven in all. Crunch covers the special cases:
// parameter 2 set twice, the number 11 that is no parameter, and a SET with a constant's name and
// no value.
constexpr const char* kPresets = R"(<settings>
  <PRESET name="Clean"><SET param="7" value="0"/><SET param="8" value="0.2"/></PRESET>
  <comment/>
  <PRESET name="Crunch"><SET param="7" value="1"/><SET param="2" value="0.3"/><SET param="2" value="0.6"/>
    <SET param="11" value="1"/><SET param="BOOST"/></PRESET>
</settings>)";

// BOOST gives the presets a name for parameter 8. The source uses a backslash and starts at the
// plug-in folder, hence the leading "skin".
constexpr const char* kWizardSkin = R"(<CONSTANTS>BOOST = 8</CONSTANTS>
<wizard x="0" y="0" w="80" h="16" source="skin\presets.xml"/>
<onoff x="0" y="20" id="7" bitmap_handle="button.bmp"/>)";

TEST_F(SelectorAndWizards, WizardMenuListsThePresets) {
  addSkin("skin", 100, kWizardSkin);
  writeSolidBmp(file("skin/button.bmp"), 10, 20, 0x808080);
  writeFile("skin/presets.xml", kPresets);
  ASSERT_TRUE(openEditor());
  EXPECT_TRUE(seen().empty());
  COptionMenu* wizard = menuTagged(1000);
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(entriesOf(wizard), (std::vector<std::string>{"Clean", "Crunch"}));
  EXPECT_EQ(editor().wizardCount, 1);
  // One record per SET, 2 + 5 = 7. The one for 11 is counted too, since it is passed over only
  // when the preset is chosen.
  EXPECT_EQ(editor().wizardEntries.count, 7);
  // Reopening builds the table afresh, not twice.
  reopen();
  EXPECT_EQ(editor().wizardCount, 1);
  EXPECT_EQ(editor().wizardEntries.count, 7);
}

TEST_F(SelectorAndWizards, WizardSourceIsRelativeToThePluginFolderNotTheCurrentSkin) {
  addSkin("skin", 100, "");
  addSkin("blues", 120, kWizardSkin);
  writeSolidBmp(file("blues/button.bmp"), 10, 20, 0x808080);
  writeFile("skin/presets.xml", kPresets);
  // This preset would appear in the menu if the file beside the current skin were read.
  writeFile("blues/presets.xml", "<settings><PRESET name=\"Wrong file\"/></settings>");
  ASSERT_TRUE(store().writeSkinName("blues"));
  ASSERT_TRUE(openEditor());
  ASSERT_EQ(builtWidth(), 120);
  ASSERT_NE(menuTagged(1000), nullptr);
  EXPECT_EQ(entriesOf(menuTagged(1000)), (std::vector<std::string>{"Clean", "Crunch"}));
}

TEST_F(SelectorAndWizards, LongSourcePathsAreReadInFullNotCut) {
  // 132 characters: longer than a tag value holds, shorter than a path.
  const std::string deep = "skin/" + std::string(115, 'd') + "/presets.xml";
  // The file is written with forward slashes and the skin names it with backslashes, so the
  // conversion of separators is covered as well.
  std::string source = deep;
  for (char& c : source) {
    if (c == '/') c = '\\';
  }
  addSkin("skin", 100, "<CONSTANTS>BOOST = 8</CONSTANTS><wizard x=\"0\" y=\"0\" w=\"80\" h=\"16\" source=\"" + source + "\"/>");
  writeFile(deep, kPresets);
  // The file a cut path would name.
  writeFile(deep.substr(0, 127), "<settings><PRESET name=\"Wrong file\"/></settings>");
  ASSERT_TRUE(openEditor());
  ASSERT_NE(menuTagged(1000), nullptr) << (seen().empty() ? "" : seen()[0]);
  // Cut to 127 characters the path would end in "/preset", and the menu would list "Wrong file"
  // instead.
  EXPECT_EQ(entriesOf(menuTagged(1000)), (std::vector<std::string>{"Clean", "Crunch"}));
}

TEST_F(SelectorAndWizards, ChoosingAPresetSetsItsParametersWithoutTellingTheHost) {
  addSkin("skin", 100, kWizardSkin);
  writeSolidBmp(file("skin/button.bmp"), 10, 20, 0x808080);
  writeFile("skin/presets.xml", kPresets);
  ASSERT_TRUE(openEditor());
  backend().queueMenuChoice({1});
  click(menuTagged(1000));
  // The calls follow the order in the file. Parameter 2 is sent twice and ends at 0.6, 11 is left
  // out, and BOOST without a value becomes parameter 8 at 0.5.
  EXPECT_EQ(effect().setCalls, (std::vector<std::pair<int32_t, float>>{{7, 1.0f}, {2, 0.3f}, {2, 0.6f}, {8, 0.5f}}));
  EXPECT_TRUE(automated().empty());
  EXPECT_EQ(effect().values[2], 0.6f);
  // The controls follow, and the menu shows its first entry again.
  EXPECT_EQ(viewsOf<CControl>().back()->getValue(), 1.0f);
  EXPECT_EQ(menuTagged(1000)->getValue(), 0.0f);
}

TEST_F(SelectorAndWizards, FailingWizardsLeaveNoRecordsAndKeepTheNumbering) {
  addSkin("skin", 100,
          R"(<CONSTANTS>BOOST = 8</CONSTANTS><wizard x="0" y="0" w="80" h="16" source="skin\bad.xml"/>)"
          R"(<wizard x="0" y="20" w="80" h="16" source="skin\presets.xml"/>)");
  // Preset A is complete and its SET may already be recorded when the nameless preset fails the
  // file, so that record has to be taken back.
  writeFile("skin/bad.xml", R"(<settings><PRESET name="A"><SET param="1"/></PRESET><PRESET/></settings>)");
  writeFile("skin/presets.xml", kPresets);
  ASSERT_TRUE(openEditor());
  EXPECT_EQ(seen(), std::vector<std::string>{"Skin error|Missing wizard preset name"});
  EXPECT_EQ(editor().wizardCount, 1);
  // The failed wizard used up no number: the second one in the skin gets tag 1000, and its records
  // carry wizard 0.
  EXPECT_EQ(menuTagged(1001), nullptr);
  ASSERT_NE(menuTagged(1000), nullptr);
  for (const WizardEntry& e : editor().wizardEntries) EXPECT_EQ(e.wizard, 0);
  // Seven records from the good file; an eighth would be left over from preset A.
  EXPECT_EQ(editor().wizardEntries.count, 7);
}

TEST_F(SelectorAndWizards, OnlyTheFirstFourWizardsReact) {
  std::string objects = "<CONSTANTS>BOOST = 8</CONSTANTS>";
  for (int i = 0; i < 5; ++i) {
    // Rows are 18 pixels apart and 16 high, so the menus do not overlap and a click reaches the
    // intended one. Their tags run from 1000 to 1004.
    objects += "<wizard x=\"0\" y=\"" + std::to_string(i * 18) + "\" w=\"80\" h=\"16\" source=\"skin\\presets.xml\"/>";
  }
  addSkin("skin", 100, objects);
  writeFile("skin/presets.xml", kPresets);
  ASSERT_TRUE(openEditor());
  ASSERT_NE(menuTagged(1004), nullptr);
  backend().queueMenuChoice({0});
  click(menuTagged(1004));
  // The fifth menu is built and opens, but its choice sets nothing.
  EXPECT_TRUE(effect().setCalls.empty());
  backend().queueMenuChoice({0});
  click(menuTagged(1003));
  // The fourth menu still reacts: entry 0 is Clean, which sets 7 to 0 and 8 to 0.2.
  EXPECT_EQ(effect().setCalls, (std::vector<std::pair<int32_t, float>>{{7, 0.0f}, {8, 0.2f}}));
}

}  // namespace
