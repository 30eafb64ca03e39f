// The display, menu, meter, about and wizard objects of a skin, built by
// the skin editor from small skins in a temporary plug-in folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/coptionmenu.h"
#include "gui/csplashscreen.h"
#include "gui/cvumeter.h"
#include "skin/displays.h"
#include "skin/meters.h"
#include "tests/skin_editor/display_fixture.h"
#include "tests/support/golden_png.h"

namespace {

// Takes the bare picture name; the folder comes from a macro that the build must define as a
// string literal.
std::string goldenPath(const char* name) {
  return std::string(TONMARK_TEST_DATA_DIR) + "/displays/golden/" + name + ".png";
}

using namespace displaytest;
using skintest::writeBmp;
using skintest::writeSolidBmp;

// A skin of a 200 by 100 background and the given objects.
std::string skinWith(const std::string& objects) {
  // The background has to come first, since views placed ahead of it are refused.
  return "<GUI>\n<background filename=\"bk.bmp\"/>\n" + objects + "\n</GUI>\n";
}

class DisplayObjects : public DisplayFixture {
 protected:
  // The base SetUp must run first, because file() needs the plug-in folder it creates. The bitmap
  // must exist before the editor is made, as the size pass reads the background.
  void SetUp() override {
    DisplayFixture::SetUp();
    writeSolidBmp(file("skin/bk.bmp"), 200, 100, 0x202020);
  }
  // Writes the default skin with these objects and opens the editor.
  void open(const std::string& objects) {
    // The assertions below leave only this function, so a test carries on after a failed open. The
    // editor is constructed at the first call after SetUp; a later call in the same test would
    // reuse it.
    writeSkin("skin", skinWith(objects));
    ASSERT_TRUE(openEditor());
    ASSERT_NE(frame(), nullptr);
  }
  std::vector<std::string> entriesOf(const COptionMenu* menu) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) out.emplace_back(menu->getEntryText(i));
    return out;
  }
};

// Objects that fail: their message, and nothing is added to the frame.
struct FailureCase {
  // Becomes the test's name suffix, so labels must stay distinct once punctuation is dropped.
  const char* label;
  const char* object;
  // In the "title|text" form that seen() returns.
  const char* message;
};

// The effect has 11 parameters, so links 0 to 10 are valid and 11 is the first one too high. The
// wizard messages are titled "Skin error" with a small e, unlike the rest, and the comparison is
// exact. A wizard source that climbs out of the plug-in folder gets the same message as a missing
// file.
const FailureCase kFailures[] = {
    {"link equal to the parameter count", R"(<autodisp x="0" y="0" w="10" h="10" id="1" link="11"/>)",
     "Skin Error|Error attempting to link a display to an invalid parameter id"},
    {"negative link", R"(<autodisp x="0" y="0" w="10" h="10" id="1" link="-1"/>)",
     "Skin Error|Error attempting to link a display to an invalid parameter id"},
    {"autodisp without link", R"(<autodisp x="0" y="0" w="10" h="10" id="1"/>)",
     "Skin Error|Missing tag link for object autodisp"},
    {"style that does not evaluate", R"(<AUTODISP x="0" y="0" w="10" h="10" id="1" style="NOPE" link="2"/>)",
     "Skin Error|Error calculating value of tag style for object AUTODISP"},
    {"display without id", R"(<display x="0" y="0" w="10" h="10"/>)", "Skin Error|Missing tag id for object display"},
    {"anydisp without h", R"(<anydisp x="0" y="0" w="10"/>)", "Skin Error|Missing tag h for object anydisp"},
    {"optionmenu without id", R"(<optionmenu x="0" y="0" w="10" h="10"/>)",
     "Skin Error|Missing tag id for object optionmenu"},
    {"skinselector without w", R"(<skinselector x="0" y="0" h="10"/>)",
     "Skin Error|Missing tag w for object skinselector"},
    {"vumeter without bitmap_on", R"(<vumeter x="0" y="0" id="1" leds="5" style="2" bitmap_off="off.bmp"/>)",
     "Skin Error|Missing tag bitmap_on for object vumeter"},
    {"vumeter without style", R"(<vumeter x="0" y="0" id="1" leds="5" bitmap_off="a" bitmap_on="b"/>)",
     "Skin Error|Missing tag style for object vumeter"},
    {"about without bitmap_pop", R"(<about x="0" y="0" w="10" h="10"/>)",
     "Skin Error|Missing tag bitmap_pop for object about"},
    {"wizard without source", R"(<wizard x="0" y="0" w="10" h="10"/>)",
     "Skin error|Source file for wizard not specified"},
    {"wizard whose file is missing", R"(<wizard x="0" y="0" w="10" h="10" source="skin\none.xml"/>)",
     "Skin error|Source file for wizard not found"},
    {"wizard outside the plug-in folder", R"(<wizard x="0" y="0" w="10" h="10" source="..\skin\presets.xml"/>)",
     "Skin error|Source file for wizard not found"},
};

class ObjectFailures : public DisplayObjects, public testing::WithParamInterface<FailureCase> {};

TEST_P(ObjectFailures, ReportAndAddNothing) {
  const FailureCase& c = GetParam();
  // Opening is expected to succeed even though the object fails: a bad object costs a message, not
  // the editor.
  open(c.object);
  EXPECT_EQ(seen(), std::vector<std::string>{c.message});
  EXPECT_EQ(frame()->getNbViews(), 0);
  // The lists and counters must stay at zero too, so that a failed object leaves no entry pointing
  // to a view that was not made.
  EXPECT_EQ(editor().autoDisplays.count, 0);
  EXPECT_EQ(editor().wizardCount, 0);
  EXPECT_EQ(editor().aboutCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here. Spaces
                           // become underscores and other characters vanish, underscores included:
                           // "vumeter without bitmap_on" gives vumeter_without_bitmapon.
                           std::string name;
                           for (const char* p = info.param.label; *p != '\0'; ++p) {
                             const bool word = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                                               (*p >= '0' && *p <= '9');
                             if (word || *p == ' ') name += word ? *p : '_';
                           }
                           return name;
                         });

TEST_F(DisplayObjects, AutoDisplayIsTaggedLinkedAndListed) {
  effect().displays[4] = "12.5ms";
  // Both displays link to parameter 4, the second through the expression 2+2, and the knob is that
  // parameter's ordinary control.
  open(R"(<autodisp x="10.7" y="5" w="20.6" h="12" id="104" link="4"/>)"
       R"(<autodisp x="0" y="20" w="20" h="12" id="105" link="2+2"/>)"
       R"(<knob x="0" y="40" w="9" h="9" id="4"/>)");
  const auto displays = viewsOf<AutoValueDisplay>();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0]->getViewSize(), CRect(10, 5, 31, 17));
  // The tag is the display's own id; the parameter it shows is kept apart as the link.
  EXPECT_EQ(displays[0]->getTag(), 104);
  EXPECT_EQ(displays[0]->getLink(), 4);
  ASSERT_EQ(editor().autoDisplays.count, 2);
  EXPECT_EQ(editor().autoDisplays[0].view, displays[0]);
  EXPECT_EQ(editor().autoDisplays[0].parameter, 4);
  // One more than the longest text, for the terminating zero.
  char text[kMaxDisplayText + 1];
  displays[0]->getDisplayText(text);
  // The effect's text is "12.5ms"; the unit is dropped.
  EXPECT_STREQ(text, "12.5");
  // A change of parameter 4 marks the first display of 4 for redrawing
  // (with the control of 4).
  frame()->render();
  // Rendering clears the flag, so the dirty state seen next can only come from setParameter.
  EXPECT_FALSE(displays[0]->isDirty());
  editor().setParameter(4, 0.5f);
  EXPECT_TRUE(displays[0]->isDirty());
}

TEST_F(DisplayObjects, DisplayClickSetsItsParameterToTheDisplaysValue) {
  // Differs from the 0 that the click sends; starting at 0, the check on the effect's value would
  // pass even if nothing were sent.
  initialValues[3] = 0.8f;
  open(R"(<display x="0" y="0" w="50" h="20" id="3"/><display x="0" y="30" w="50" h="20" id="50"/>)");
  const auto displays = viewsOf<TextDisplay>();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_STREQ(displays[0]->getText(), "init");
  EXPECT_EQ(displays[0]->getTag(), 3);
  click(displays[0]);
  ASSERT_EQ(automated().size(), 1u);
  // The display does not take over the parameter's 0.8. Its own value is still 0, and that is what
  // the click sends.
  EXPECT_EQ(automated()[0], (std::pair<int32_t, float>{3, 0.0f}));
  EXPECT_EQ(effect().values[3], 0.0f);
  // Id 50 is no parameter, so the automation count must stay at 1.
  click(displays[1]);
  EXPECT_EQ(automated().size(), 1u);
}

TEST_F(DisplayObjects, TheLastAnyDisplayIsTheHintLine) {
  open(R"(<anydisp x="0" y="0" w="50" h="20"/><anydisp x="0" y="30" w="50" h="20" style="4"/>)");
  const auto displays = viewsOf<TextDisplay>();
  ASSERT_EQ(displays.size(), 2u);
  // An anydisp needs no id; both get the fixed tag 980, so the tag cannot tell them apart.
  EXPECT_EQ(displays[0]->getTag(), 980);
  EXPECT_EQ(displays[1]->getTag(), 980);
  EXPECT_EQ(displays[1]->getStyle(), 4);
  // Each anydisp replaces the one before it as the hint line, so hint text reaches only the last.
  EXPECT_EQ(editor().hintDisplay, displays[1]);
  editor().hintDisplay->setText("P1:0.5");
  EXPECT_STREQ(displays[0]->getText(), "init");
  EXPECT_STREQ(displays[1]->getText(), "P1:0.5");
  // No listener: a click reports nothing.
  click(displays[1]);
  EXPECT_TRUE(automated().empty());
}

TEST_F(DisplayObjects, OptionMenuEntriesFromTheFirstList) {
  // Longer than the 255 characters an entry keeps, so the expected text is cut.
  const std::string longEntry(300, 'e');
  // Only entry children count, in either letter case. The empty entry stays as an empty line,
  // which keeps the indexes of later entries in place, and the second list is ignored.
  open(R"(<optionmenu x="0" y="0" w="50" h="20" id="20"><other/><list><entry>Low</entry><skip>x</skip>)"
       R"(<ENTRY>Mid</ENTRY><entry/><entry>)" + longEntry + R"(</entry></list><list><entry>No</entry></list></optionmenu>)"
       R"(<optionmenu x="0" y="30" w="50" h="20" id="21"><note/></optionmenu>)");
  const auto menus = viewsOf<COptionMenu>();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(entriesOf(menus[0]), (std::vector<std::string>{"Low", "Mid", "", longEntry.substr(0, 255)}));
  // Children but no list: an empty menu.
  EXPECT_EQ(menus[1]->getNbEntries(), 0);
  // Ids 20 and 21 lie outside the parameter range, so neither menu is bound.
  EXPECT_EQ(editor().indexControls.count, 0);
}

TEST_F(DisplayObjects, OptionMenuWithoutChildrenGetsThePlaceholders) {
  open(R"(<optionmenu x="0" y="0" w="50" h="20" id="30"/>)");
  const auto menus = viewsOf<COptionMenu>();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(entriesOf(menus[0]), (std::vector<std::string>{"You", "must", "add", "your", "menu", "handler", "sub"}));
  // Index 6 is the entry "sub", the last of the seven, which opens the nested menu.
  const COptionMenu* sub = menus[0]->getSubMenu(6);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->getTag(), 444);
  EXPECT_EQ(entriesOf(sub), (std::vector<std::string>{"Subby", "Subby2"}));
  EXPECT_EQ(menus[0]->getValue(), 0.0f);
}

TEST_F(DisplayObjects, BoundMenuStartsOnTheEntryOfTheParameter) {
  const struct {
    float value;
    float entry;
  } cases[] = {{1.0f, 2.0f}, {0.4f, 1.0f}, {0.0f, 0.0f}, {0.75f, 2.0f}, {0.74f, 1.0f}};
  // The entry is the value times the highest index, rounded to the nearest: with three entries
  // 0.75 * 2 = 1.5 gives 2, and 0.74 * 2 = 1.48 gives 1.
  for (const auto& c : cases) {
    // Must be set before open, which copies it into the effect just before constructing the
    // editor.
    initialValues[5] = c.value;
    open(R"(<optionmenu x="0" y="0" w="50" h="20" id="5"><list><entry>A</entry><entry>B</entry><entry>C</entry></list></optionmenu>)");
    const auto menus = viewsOf<COptionMenu>();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->getValue(), c.entry) << c.value;
    ASSERT_EQ(editor().indexControls.count, 1);
    // Lists the bound menu's parameter, whose value has to be turned into an entry index.
    EXPECT_EQ(editor().indexControls[0], 5);
    // openEditor constructs an editor only when there is none, so the fixture is rebuilt by hand
    // to let the next value take effect. The SetUp after the last case leaves a complete fixture
    // for the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(DisplayObjects, ChoosingAnEntryOfABoundMenuSendsItsValue) {
  open(R"(<optionmenu x="0" y="0" w="50" h="20" id="6"><list><entry>A</entry><entry>B</entry><entry>C</entry>)"
       R"(<entry>D</entry><entry>E</entry></list></optionmenu>)"
       R"(<optionmenu x="0" y="30" w="50" h="20" id="7"><list><entry>Only</entry></list></optionmenu>)");
  const auto menus = viewsOf<COptionMenu>();
  ASSERT_EQ(menus.size(), 2u);
  // Queued ahead of the click, because the headless backend needs its answer ready when the menu
  // pops up.
  backend().queueMenuChoice({3});
  click(menus[0]);
  ASSERT_EQ(automated().size(), 1u);
  EXPECT_EQ(automated()[0].first, 6);
  // Entry 3 of five is sent as 3 / 4 = 0.75, the index over the highest index.
  EXPECT_FLOAT_EQ(automated()[0].second, 0.75f);
  EXPECT_EQ(menus[0]->getValue(), 3.0f);
  // The host's change comes back as an entry index.
  editor().setParameter(6, 0.6f);
  // 0.6 * 4 = 2.4 rounds to entry 2.
  EXPECT_EQ(menus[0]->getValue(), 2.0f);
  // A single entry sends nothing.
  backend().queueMenuChoice({0});
  // With one entry the highest index is 0, so the division has no meaning and the count stays at
  // 1.
  click(menus[1]);
  EXPECT_EQ(automated().size(), 1u);
}

TEST_F(DisplayObjects, VuMeterTakesTheLitBitmapsSizeAndIsRegistered) {
  // The two bitmaps differ in size on purpose, so the rectangle shows which one was used.
  writeSolidBmp(file("skin/on.bmp"), 10, 50, 0x00FF40);
  writeSolidBmp(file("skin/off.bmp"), 12, 60, 0x003010);
  open(R"(<vumeter x="20.5" y="10" id="77" leds="5" style="2" bitmap_off="off.bmp" bitmap_on="on.bmp"/>)");
  const auto meters = viewsOf<CVuMeter>();
  ASSERT_EQ(meters.size(), 1u);
  // x 20.5 is cut to 20; adding the lit bitmap's 10 by 50 gives right 30 and bottom 60.
  EXPECT_EQ(meters[0]->getViewSize(), CRect(20, 10, 30, 60));
  EXPECT_EQ(meters[0]->getNbLed(), 5);
  // The id 77 does not become the tag; it reaches the editor through registerMeter, which the
  // fixture overrides to record the pair.
  EXPECT_EQ(meters[0]->getTag(), 0);
  ASSERT_EQ(editor().meters.size(), 1u);
  EXPECT_EQ(editor().meters[0], (std::pair<int32_t, CVuMeter*>{77, meters[0]}));
  EXPECT_TRUE(seen().empty());
}

TEST_F(DisplayObjects, AboutBoxesCentredTaggedAndLimitedToFour) {
  writeSolidBmp(file("skin/pop.bmp"), 100, 60, 0x3050B0);
  writeSolidBmp(file("skin/big.bmp"), 300, 101, 0x3050B0);
  std::string objects;
  // One more box than the limit of four. The second uses a popup larger than the 200 by 100
  // background.
  for (int i = 0; i < 5; ++i) {
    objects += "<about x=\"" + std::to_string(i * 20) + "\" y=\"0\" w=\"20\" h=\"10\" bitmap_pop=\"" +
               (i == 1 ? "big.bmp" : "pop.bmp") + "\"/>";
  }
  open(objects);
  const auto boxes = viewsOf<CSplashScreen>();
  ASSERT_EQ(boxes.size(), 4u);
  // Only the first box is an AboutSplash; the others are plain splash screens.
  EXPECT_NE(dynamic_cast<AboutSplash*>(boxes[0]), nullptr);
  for (size_t i = 1; i < boxes.size(); ++i) EXPECT_EQ(dynamic_cast<AboutSplash*>(boxes[i]), nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(boxes[static_cast<size_t>(i)]->getTag(), 1020 + i);
    EXPECT_EQ(editor().aboutViews[i], boxes[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(editor().aboutCount, 4);
  EXPECT_EQ(boxes[0]->getClickRect(), CRect(0, 0, 20, 10));
  // Centred on the background: (200 - 100) / 2 = 50 and (100 - 60) / 2 = 20.
  EXPECT_EQ(boxes[0]->getDisplayRect(), CRect(50, 20, 150, 80));
  // Larger than the background: negative edges.
  EXPECT_EQ(boxes[1]->getDisplayRect(), CRect(-50, 0, 250, 101));
  ASSERT_EQ(seen().size(), 1u);
  // rfind from position 0 can match only at the start, so this tests the title alone.
  EXPECT_EQ(seen()[0].rfind("Skin Error|", 0), 0u);
  EXPECT_NE(seen()[0].find("about"), std::string::npos);
  // Reopening starts the count again: the first box has the notices again.
  reopen();
  // A count carried over from the first opening would already stand at the limit and refuse the
  // new boxes.
  EXPECT_EQ(editor().aboutCount, 4);
  EXPECT_NE(dynamic_cast<AboutSplash*>(viewsOf<CSplashScreen>()[0]), nullptr);
}

TEST_F(DisplayObjects, UnreadablePopupIsAnEmptyBitmapNotAFailure) {
  // A popup that cannot be read is an empty bitmap, not a failure.
  open(R"(<about x="0" y="0" w="20" h="10" bitmap_pop="none.bmp"/>)");
  // Only a missing bitmap_pop attribute fails the object; a name that leads to no readable file
  // still makes the box.
  EXPECT_EQ(viewsOf<CSplashScreen>().size(), 1u);
  EXPECT_TRUE(seen().empty());
}

// Golden pictures of a small panel: a display, a bound menu, a meter, the
// menu while it is open, and the open about box.
TEST_F(DisplayObjects, GoldenPanel) {
  // Replaces the plain background from SetUp with a chequered one of 5-pixel squares, so a
  // transparent display drawn at the wrong offset shows in the picture.
  writeBmp(file("skin/bk.bmp"), 200, 100,
           [](int32_t x, int32_t y) { return ((x / 5 + y / 5) % 2 != 0) ? 0x283038u : 0x30383Fu; });
  // Red above and green below, so the picture shows which part of the lit bitmap was drawn.
  writeBmp(file("skin/on.bmp"), 10, 50,
           [](int32_t, int32_t y) { return y < 20 ? 0xFF3020u : 0x20E040u; });
  writeSolidBmp(file("skin/off.bmp"), 10, 50, 0x103018);
  writeSolidBmp(file("skin/menu_open.bmp"), 70, 16, 0x805010);
  writeBmp(file("skin/pop.bmp"), 180, 80,
           [](int32_t x, int32_t) { return ((x / 4) % 2 != 0) ? 0x2040A0u : 0x3050B0u; });
  effect().displays[2] = "50%";
  // 0.5 * 2 = 1, so the menu starts on "Mid".
  initialValues[5] = 0.5f;
  open(R"(<autodisp x="4" y="4" w="60" h="16" id="102" link="2" style="132" backcolor="102040" framecolor="C0C0C0"
            shadowcolor="000000" fontcolor="FFC800" font="2"/>)"
       R"(<optionmenu x="70" y="4" w="70" h="16" id="5" bitmap_bk_active="menu_open.bmp" backcolor="000000"
            framecolor="808080" fontcolor="FFFFFF" txtface="1">
            <list><entry>Low</entry><entry>Mid</entry><entry>High</entry></list></optionmenu>)"
       R"(<vumeter x="160" y="4" id="1" leds="5" style="2" bitmap_off="off.bmp" bitmap_on="on.bmp"/>)"
       R"(<anydisp x="4" y="80" w="120" h="14" halign="0" transparent="yes" fontcolor="8CFF9E"/>)"
       R"(<about x="130" y="80" w="60" h="14" bitmap_pop="pop.bmp"/>)");
  ASSERT_TRUE(seen().empty()) << seen()[0];
  ASSERT_EQ(editor().meters.size(), 1u);
  // Set after opening, since the meter is reached through the list that registerMeter filled.
  editor().meters[0].second->setValue(0.6f);
  EXPECT_TRUE(matchesGoldenPng(frame()->render(), goldenPath("skin_panel")));

  const auto menus = viewsOf<COptionMenu>();
  ASSERT_EQ(menus.size(), 1u);
  // An empty choice picks no entry; the click is there to make the backend record the menu's
  // entries and picture.
  backend().queueMenuChoice({});
  click(menus[0]);
  ASSERT_EQ(backend().poppedMenus().size(), 1u);
  EXPECT_EQ(backend().poppedMenus()[0].entries, (std::vector<std::string>{"Low", "Mid", "High"}));
  // Compares the picture the backend kept of the popped-up menu, not a new render of the frame.
  EXPECT_TRUE(matchesGoldenPng(backend().poppedMenus()[0].picture, goldenPath("skin_menu_open")));

  // The click leaves the about box open, so the render that follows includes its popup. It comes
  // last because an open popup would cover the panel in the earlier pictures.
  click(viewsOf<CSplashScreen>()[0]);
  EXPECT_TRUE(matchesGoldenPng(frame()->render(), goldenPath("skin_about_open")));
}

}  // namespace
