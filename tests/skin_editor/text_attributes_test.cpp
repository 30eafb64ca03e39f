#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/skin_context.h"
#include "skin/tags.h"
#include "skin/xml_reader.h"
#include "tests/skin_editor/editor_fixture.h"

namespace {

using skintest::EditorFixture;

// Applies the text attributes of one display element, read in the
// fixture's skin folder; false when the element does not parse.
template <class Fixture>
bool applyAttributes(Fixture& fx, const std::string& element, CParamDisplay& display) {
  XmlNode* node = parseXmlText(element.c_str());
  if (node == nullptr) return false;
  TagList tags;
  buildTagList(tags, node);
  SkinContext context(fx.folder.places(), fx.folder.skinFolder().c_str(), nullptr, false);
  fx.editor->applyTextAttributes(&display, "display", tags, context);
  freeXmlTree(node);
  return true;
}

struct Attributes {
  int32_t font = 3;
  int32_t halign = 1;
  int32_t face = 0;
  CColor fontColor = kWhiteCColor;
  CColor backColor = kBlackCColor;
  CColor frameColor = kBlackCColor;
  CColor shadowColor = kRedCColor;
  bool editorBackground = false;  // the view shows the editor background
};

struct AttributeCase {
  const char* tags;
  Attributes expected;
  std::vector<std::string> messages;
};

// The attributes a display gets from the tags of its element, on a display
// at (30, 40) of an editor whose background is the fixture panel.
TEST(TextAttributes, TagsSetTheDisplaysAttributes) {
  const CColor orange{255, 128, 0, 0};
  const AttributeCase cases[] = {
      {"", {}, {}},
      {R"(fontcolor="FF8000")", {.fontColor = orange}, {}},
      {R"(fontcolor="ff8000")", {.fontColor = orange}, {}},
      {R"(fontcolor="0xFF8000")", {.fontColor = orange}, {}},
      {R"(backcolor="123")", {.backColor = {0, 1, 35, 0}}, {}},
      {R"(framecolor="1FF0000")", {.frameColor = {255, 0, 0, 0}}, {}},
      {R"(shadowcolor="000000")", {.shadowColor = kBlackCColor}, {}},
      {R"(fontcolor="none")", {}, {}},  // no digits: the colour stays
      {R"(font="9")", {.font = 0}, {}},
      {R"(font="2.9")", {.font = 2}, {}},
      {R"(font="-1")", {.font = 0}, {}},
      {R"(txtface="3")", {.face = 3}, {}},
      {R"(halign="2")", {.halign = 2}, {}},
      {R"(halign="0" txtface="4" font="6")", {.font = 6, .halign = 0, .face = 4}, {}},
      {R"(transparent="no")", {.editorBackground = true}, {}},
      {R"(transparent="")", {.editorBackground = true}, {}},
      // A bad expression skips its attribute only.
      {R"(font="BIG" halign="0" fontcolor="00FF00")",
       {.halign = 0, .fontColor = {0, 255, 0, 0}},
       {"Error calculating value of tag font for object display"}},
      {R"(CONSTANTS_ARE="1" font="F = 5")", {.font = 5}, {}},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.tags);
    EditorFixture fx;
    fx.open("<background filename=\"panel.bmp\"/>");
    fx.messages.messages.clear();
    CParamDisplay display(CRect{30, 40, 90, 60});
    ASSERT_TRUE(applyAttributes(fx, std::string("<display ") + c.tags + "/>", display));

    EXPECT_EQ(display.getFont(), c.expected.font);
    EXPECT_EQ(display.getHoriAlign(), c.expected.halign);
    EXPECT_EQ(display.getTxtFace(), c.expected.face);
    EXPECT_EQ(display.getFontColor(), c.expected.fontColor);
    EXPECT_EQ(display.getBackColor(), c.expected.backColor);
    EXPECT_EQ(display.getFrameColor(), c.expected.frameColor);
    EXPECT_EQ(display.getShadowColor(), c.expected.shadowColor);
    if (c.expected.editorBackground) {
      EXPECT_EQ(display.getBackground(), fx.editor->backgroundBitmap);
      EXPECT_EQ(display.getBackOffset(), (CPoint{30, 40}));
    } else {
      EXPECT_EQ(display.getBackground(), nullptr);
    }
    EXPECT_EQ(fx.messages.texts(), c.messages);
  }
}

// Before the background there is no editor background to take.
TEST(TextAttributes, TransparentWithoutBackgroundChangesNothing) {
  EditorFixture fx;
  fx.make("<background filename=\"panel.bmp\"/>");
  CParamDisplay display(CRect{30, 40, 90, 60});
  ASSERT_TRUE(applyAttributes(fx, R"(<display transparent="yes"/>)", display));
  EXPECT_EQ(display.getBackground(), nullptr);
}

}  // namespace
