/*
 * Opens small skins, written inline as XML, and checks what the editor builds from them: which
 * control class, rectangle, tag, value and images, and which message appears when an element
 * cannot be used. EditorFixture carries the skin text through the editor and collects the
 * messages, while the tests read the result back through its frame, views and controls. Document
 * order matters: a control needs the frame that the background creates, so a control ahead of the
 * background is refused. Table-driven tests make a new fixture for each case, which keeps views
 * and messages from leaking between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/catalogue.h"
#include "tests/skin_editor/editor_fixture.h"

namespace {

using skintest::EditorFixture;
using skintest::viewClass;

// Goes in front of the elements under test so that a frame exists when they are built; a control
// ahead of it would be reported and skipped.
constexpr const char* kBackground = "<background filename=\"panel.bmp\"/>\n";

struct ObjectCase {
  const char* element;
  const char* expectedClass;
  // Edges in the order left, top, right, bottom, not a width and height.
  CRect rect;
  int32_t tag;
};

// One element after the background: which stock control, where, which tag.
TEST(Catalogue, ObjectsBecomeStockControlsAtTheirRectangles) {
  // Far edges are summed before the fraction is cut: x 10.7 plus w 20.6 is 31.3, so right is 31,
  // where cutting each part first would give 30. Sliders take their length from len and their
  // thickness from the handle, 12 high when horizontal and 10 wide when vertical. In the last case
  // Y has no value of its own and becomes 41, one more than X, so y is 41*3 = 123 and bottom is
  // 133.
  const ObjectCase cases[] = {
      {R"(<knob x="10.7" y="5" w="20.6" h="20" id="2"/>)", "CKnob", {10, 5, 31, 25}, 2},
      {R"(<KNOB x="1" y="2" w="3" h="4" id="0"/>)", "CKnob", {1, 2, 4, 6}, 0},
      {R"(<knob x="0" y="0" w="30" h="40" id="1" stackbmp="yes" bitmap_handle="strip.bmp"/>)", "CAnimKnob",
       {0, 0, 30, 40}, 1},
      {R"(<knob x="0" y="0" w="30" h="40" id="1" stackbmp="no" bitmap_handle="strip.bmp"/>)", "CKnob",
       {0, 0, 30, 40}, 1},
      {R"(<slider x="20" y="30" len="100" id="3" bitmap_handle="handle.bmp"/>)", "CSlider", {20, 30, 120, 42}, 3},
      {R"(<slider x="20" y="20" len="100" id="3" style="10" bitmap_handle="handle.bmp"/>)", "CSlider",
       {20, 20, 30, 120}, 3},
      {R"(<onoff x="5" y="6" id="7" bitmap_handle="onoff.bmp"/>)", "COnOffButton", {5, 6, 35, 26}, 7},
      {R"(<vswitch x="4.9" y="8" id="8" entries="3" bitmap_handle="switch.bmp"/>)", "CVerticalSwitch",
       {4, 8, 24, 28}, 8},
      {R"(<hswitch x="0" y="0" id="9" entries="3" bitmap_handle="switch.bmp"/>)", "CHorizontalSwitch",
       {0, 0, 20, 20}, 9},
      {R"(<kick x="50" y="60" id="12" bitmap_handle="kick.bmp"/>)", "CKickButton", {50, 60, 66, 76}, 12},
      // A missing file is an empty bitmap: the control is made, zero-sized.
      {R"(<onoff x="5" y="6" id="7" bitmap_handle="missing.bmp"/>)", "COnOffButton", {5, 6, 5, 6}, 7},
      {R"(<knob x="0" y="0" w="30" h="40" id="1" stackbmp="yes" bitmap_handle="missing.bmp"/>)", "CAnimKnob",
       {0, 0, 30, 40}, 1},
      {R"(<CONSTANTS>X = 40, Y</CONSTANTS><knob x="X" y="Y*3" w="X/2" h="10" id="Y"/>)", "CKnob",
       {40, 123, 60, 133}, 41},
  };
  for (const ObjectCase& c : cases) {
    EditorFixture fx;
    fx.open(std::string(kBackground) + c.element);
    SCOPED_TRACE(c.element);
    // Must stop the test on failure, because the lines below index view 0.
    ASSERT_EQ(fx.views(), 1);
    // The streamed text is evaluated only when the expectation fails, so messages[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(fx.messages.messages.empty()) << fx.messages.messages[0].text;
    EXPECT_EQ(viewClass(fx.view(0)), c.expectedClass);
    EXPECT_EQ(fx.view(0)->getViewSize(), c.rect);
    EXPECT_EQ(fx.control(0)->getTag(), c.tag);
    EXPECT_EQ(fx.control(0)->getListener(), fx.editor);
  }
}

TEST(Catalogue, SliderDirectionAndHandleTravel) {
  EditorFixture fx;
  // One slider per direction: style 10 makes the first vertical, and the second has no style, so
  // it shows the default.
  fx.open(std::string(kBackground) +
          R"(<slider x="20" y="20" len="100" id="3" style="10" bitmap_handle="handle.bmp"/>
             <slider x="20" y="30" len="100" id="4" bitmap_handle="handle.bmp" xoff="1" yoff="2"/>)");
  auto* vertical = dynamic_cast<CSlider*>(fx.view(0));
  auto* horizontal = dynamic_cast<CSlider*>(fx.view(1));
  ASSERT_NE(vertical, nullptr);
  ASSERT_NE(horizontal, nullptr);
  EXPECT_TRUE(vertical->isVertical());
  EXPECT_EQ(vertical->getMinPos(), 20);
  // The handle's own size along the direction of travel is taken off, so the handle ends flush
  // with the slider's far edge.
  EXPECT_EQ(vertical->getMaxPos(), 108);  // 20 + 100 - 12
  EXPECT_FALSE(horizontal->isVertical());
  // Style 9 is what a slider without a style attribute gets.
  EXPECT_EQ(horizontal->getStyle(), 9);
  EXPECT_EQ(horizontal->getMinPos(), 20);
  EXPECT_EQ(horizontal->getMaxPos(), 110);  // 20 + 100 - 10
  EXPECT_EQ(horizontal->getBackOffset(), (CPoint{1, 2}));
  // Without xoff and yoff the slider shows the background under itself.
  EXPECT_EQ(vertical->getBackOffset(), (CPoint{20, 20}));
  // Compares pointers: the slider shares the editor's bitmap, and the back offset of 20, 20 picks
  // the part lying beneath it.
  EXPECT_EQ(vertical->getBackground(), fx.editor->backgroundBitmap);
}

TEST(Catalogue, StackedKnobFramesAndSwitchImages) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<knob x="0" y="0" w="30" h="40" id="1" stackbmp="1" bitmap_handle="strip.bmp"/>
             <vswitch x="0" y="0" id="8" entries="3.9" bitmap_handle="switch.bmp"/>)");
  auto* knob = dynamic_cast<CAnimKnob*>(fx.view(0));
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->getSubPixmaps(), 40);
  // The height of one frame is the element's h, which is why a stacked knob with h 0 is refused in
  // the failure table below.
  EXPECT_EQ(knob->getHeightOfOneImage(), 40);
  auto* sw = dynamic_cast<CVerticalSwitch*>(fx.view(1));
  ASSERT_NE(sw, nullptr);
  // The entries value 3.9 is cut to 3, not rounded to 4.
  EXPECT_EQ(sw->getMaxPositions(), 3);
  EXPECT_EQ(sw->getSubPixmaps(), 3);
  EXPECT_EQ(sw->getHeightOfOneImage(), 20);
}

struct ValueCase {
  const char* element;
  float parameterValue;  // of parameter 2, set before the editor opens
  float value;
  // Equals the control's starting value when the element gives no usable default.
  float defaultValue;
  size_t messages;
};

TEST(Catalogue, ValueAndDefaultValue) {
  // Ids 0 to 10 are parameters. Id 2 therefore starts at 0.3, while 11 and -1 start at 0, though
  // 11 still honours its own default of 0.25. A default that does not evaluate costs one message
  // and falls back to the starting value.
  const ValueCase cases[] = {
      {R"(<knob x="0" y="0" w="9" h="9" id="2"/>)", 0.3f, 0.3f, 0.3f, 0},
      {R"(<knob x="0" y="0" w="9" h="9" id="2" default="0.5"/>)", 0.3f, 0.3f, 0.5f, 0},
      {R"(<knob x="0" y="0" w="9" h="9" id="2" default="NOPE"/>)", 0.3f, 0.3f, 0.3f, 1},
      {R"(<knob x="0" y="0" w="9" h="9" id="11" default="0.25"/>)", 0.3f, 0.0f, 0.25f, 0},
      {R"(<knob x="0" y="0" w="9" h="9" id="-1"/>)", 0.3f, 0.0f, 0.0f, 0},
      {R"(<onoff x="0" y="0" id="2" bitmap_handle="onoff.bmp"/>)", 1.0f, 1.0f, 1.0f, 0},
      // A kick button takes neither the value nor a default.
      {R"(<kick x="0" y="0" id="2" bitmap_handle="kick.bmp" default="0.5"/>)", 1.0f, 0.0f, 0.0f, 0},
  };
  for (const ValueCase& c : cases) {
    EditorFixture fx;
    // Set ahead of open because the control takes its starting value while it is being built.
    fx.effect->values[2] = c.parameterValue;
    fx.open(std::string(kBackground) + c.element);
    SCOPED_TRACE(c.element);
    ASSERT_EQ(fx.views(), 1);
    EXPECT_EQ(fx.control(0)->getValue(), c.value);
    EXPECT_EQ(fx.control(0)->getDefaultValue(), c.defaultValue);
    EXPECT_EQ(fx.messages.messages.size(), c.messages);
  }
}

TEST(Catalogue, TransparentFlagOfKnobsAndKickButtons) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<knob x="0" y="0" w="9" h="9" id="1" transparent="no"/>
             <knob x="0" y="0" w="9" h="9" id="1" transparent="Yes"/>
             <knob x="0" y="0" w="9" h="9" id="1" transparent="1"/>
             <knob x="0" y="0" w="9" h="9" id="1"/>
             <kick x="0" y="0" id="1" bitmap_handle="kick.bmp" transparent="y"/>)");
  ASSERT_EQ(fx.views(), 5);
  // Supplies the value for a knob without the attribute: it keeps whatever a bare CView has, so
  // the test does not fix that default itself.
  const CView plain(CRect{});
  EXPECT_FALSE(fx.view(0)->getTransparency());
  EXPECT_TRUE(fx.view(1)->getTransparency());
  EXPECT_TRUE(fx.view(2)->getTransparency());
  EXPECT_EQ(fx.view(3)->getTransparency(), plain.getTransparency());
  EXPECT_TRUE(fx.view(4)->getTransparency());
}

struct FailureCase {
  const char* objects;
  std::vector<skintest::MessageCollector::Message> messages;
  // Views the tested objects still add themselves, not counting the knob that the test appends.
  int32_t views;
};

// Each failing object shows its message and is skipped; the load goes on.
TEST(Catalogue, FailingObjectsReportAndAreSkipped) {
  using M = skintest::MessageCollector::Message;
  // Messages repeat the element name as the skin spells it, hence Knob in the second case. The
  // slider with x "(1" is reported for y alone, so an unclosed bracket still evaluates. An entries
  // value of 0.5 is cut to 0 and fails like 0.
  const FailureCase cases[] = {
      {R"(<knob y="0" w="9" h="9" id="1"/>)", {M{"Skin Error", "Missing tag x for object knob"}}, 0},
      {R"(<Knob x="0" y="0" w="9" h="9"/>)", {M{"Skin Error", "Missing tag id for object Knob"}}, 0},
      {R"(<slider x="(1" y="Q" len="9" id="1" bitmap_handle="handle.bmp"/>)",
       {M{"Skin Error", "Error calculating value of tag y for object slider"}}, 0},
      {R"(<slider x="0" y="0" len="9" id="1" style="Q" bitmap_handle="handle.bmp"/>)",
       {M{"Skin Error", "Error calculating value of tag style for object slider"}}, 0},
      {R"(<slider x="0" y="0" len="9" id="1"/>)", {M{"Skin Error", "Missing tag bitmap_handle for object slider"}},
       0},
      {R"(<update src="1"/>)", {M{"Skin Error", "Missing tag dst for object update"}}, 0},
      // xoff falls back to x after its message; the object is made.
      {R"(<knob x="3" y="0" w="9" h="9" id="1" xoff="Q"/>)",
       {M{"Skin Error", "Error calculating value of tag xoff for object knob"}}, 1},
      {R"(<vswitch x="0" y="0" id="1" entries="0" bitmap_handle="switch.bmp"/>)",
       {M{"Skin Error", "Object vswitch needs at least one entry"}}, 0},
      {R"(<hswitch x="0" y="0" id="1" entries="0.5" bitmap_handle="switch.bmp"/>)",
       {M{"Skin Error", "Object hswitch needs at least one entry"}}, 0},
      {R"(<knob x="0" y="0" w="9" h="0" id="1" stackbmp="yes" bitmap_handle="strip.bmp"/>)",
       {M{"Skin Error", "Object knob with stackbmp needs a bitmap_handle and a height above 0"}}, 0},
      {R"(<knob x="0" y="0" w="9" h="9" id="1" stackbmp="yes"/>)",
       {M{"Skin Error", "Object knob with stackbmp needs a bitmap_handle and a height above 0"}}, 0},
      {R"(<background filename="panel.bmp"/>)",
       {M{"Skin Error", "A second background object was skipped: the skin has one background"}}, 0},
      // Unknown types are ignored without a message.
      {R"(<knobs x="0"/><speaker x="0"/>)", {}, 0},
  };
  for (const FailureCase& c : cases) {
    EditorFixture fx;
    fx.open(std::string(kBackground) + c.objects + R"(<knob x="0" y="0" w="5" h="5" id="4"/>)");
    SCOPED_TRACE(c.objects);
    EXPECT_EQ(fx.messages.messages, c.messages);
    // The knob behind the failing object is still made.
    ASSERT_EQ(fx.views(), c.views + 1);
    // Views keep document order, so the appended knob sits right after the c.views views made
    // before it.
    EXPECT_EQ(fx.control(c.views)->getTag(), 4);
  }
}

TEST(Catalogue, ViewsBeforeTheBackgroundAreRefused) {
  EditorFixture fx;
  // The knob and the update link both precede the background, but only the knob is refused; the
  // kick button after it is built normally.
  fx.open(R"(<knob x="0" y="0" w="9" h="9" id="1"/>
             <update src="1" dst="50"/>
             <background filename="panel.bmp"/>
             <kick x="0" y="0" id="2" bitmap_handle="kick.bmp"/>)");
  EXPECT_EQ(fx.messages.texts(),
            (std::vector<std::string>{"Object knob comes before the background and was skipped"}));
  ASSERT_EQ(fx.views(), 1);
  EXPECT_EQ(fx.control(0)->getTag(), 2);
  // An update link needs no frame.
  ASSERT_EQ(fx.editor->updateLinks.count, 1);
  EXPECT_EQ(fx.editor->updateLinks[0].source, 1);
  EXPECT_EQ(fx.editor->updateLinks[0].target, 50);
}

TEST(Catalogue, BackgroundSizesTheEditorAndBuildsTheFrame) {
  EditorFixture fx;
  // The knob lacks required attributes and would be reported if it were built, so an empty message
  // list shows that the size pass leaves it alone.
  fx.make(R"(<CONSTANTS>BAD = </CONSTANTS>
             <knob x="0"/>
             <background filename="panel.bmp"/>
             <background filename="kick.bmp"/>)");
  // The size pass hands over only the backgrounds; the first one counts and
  // nothing is reported.
  EXPECT_TRUE(fx.messages.messages.empty());
  // 200 by 100 is the size of panel.bmp; kick.bmp is 16 by 16, so a later background taking over
  // would show here.
  EXPECT_EQ(fx.rect().right, 200);
  EXPECT_EQ(fx.rect().bottom, 100);
  EXPECT_EQ(fx.rect().top, 0);
  EXPECT_EQ(fx.rect().left, 0);
  // The size is known before any frame exists, so a host can ask for it ahead of opening.
  EXPECT_EQ(fx.frame(), nullptr);

  EXPECT_TRUE(fx.editor->open(nullptr));
  ASSERT_NE(fx.frame(), nullptr);
  EXPECT_EQ(fx.frame()->getViewSize(), (CRect{0, 0, 200, 100}));
  EXPECT_EQ(fx.frame()->getBackground(), fx.editor->backgroundBitmap);
  fx.editor->close();
  EXPECT_EQ(fx.frame(), nullptr);
}

TEST(Catalogue, SkinWithoutUsableBackgroundOpensNoFrame) {
  EditorFixture fx;
  // A background without a filename counts as none, so the knob behind it is refused like one that
  // comes too early.
  fx.open(R"(<background/><knob x="0" y="0" w="9" h="9" id="1"/>)");
  EXPECT_FALSE(fx.opened);
  EXPECT_EQ(fx.frame(), nullptr);
  EXPECT_EQ(fx.rect().right, 0);
  EXPECT_EQ(fx.messages.texts(),
            (std::vector<std::string>{"Object knob comes before the background and was skipped"}));
}

}  // namespace
