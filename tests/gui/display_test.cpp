// Text displays, option menus and meters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/ckickbutton.h"
#include "gui/conoffbutton.h"
#include "gui/coptionmenu.h"
#include "gui/cparamdisplay.h"
#include "gui/csplashscreen.h"
#include "gui/cvumeter.h"
#include "gui_test_support.h"

namespace {

using guitest::BitmapRef;
using guitest::TestFrame;
using Events = std::vector<std::string>;

// A display that shows a fixed text.
struct Label : CParamDisplay {
  std::string text;
  // The text is copied into the string member, so the pointer passed in need not outlive the
  // constructor.
  Label(const CRect& r, const char* t, int32_t style = 0, CBitmap* bg = nullptr) : CParamDisplay(r, bg, style), text(t) {}
  // Draws the stored text in place of the value. The flag is cleared by hand, since without that
  // the label would still count as dirty after it has been drawn.
  void draw(CDrawContext* context) override {
    drawText(context, text.c_str());
    setDirty(false);
  }
};

// The right and bottom edges are excluded, so a full match over {0, 0, 60, 20} counts 60 * 20 =
// 1200.
int32_t countPixels(const PixelBuffer& b, const CRect& r, uint32_t colour) {
  int32_t n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += b.at(x, y) == colour ? 1 : 0;
  return n;
}

// The later tests build on these defaults, above all the one on the dirty flag, whose "same"
// values repeat them. Transparency of the text and of the whole display are separate settings with
// opposite defaults.
TEST(ParamDisplay, DefaultsAreThoseOfTheTextAttributes) {
  CParamDisplay d({0, 0, 10, 10});
  EXPECT_EQ(d.getFont(), 3);
  EXPECT_EQ(d.getTxtFace(), 0);
  EXPECT_EQ(d.getHoriAlign(), kCenterText);
  EXPECT_EQ(d.getFontColor(), kWhiteCColor);
  EXPECT_EQ(d.getBackColor(), kBlackCColor);
  EXPECT_EQ(d.getFrameColor(), kBlackCColor);
  EXPECT_EQ(d.getShadowColor(), kRedCColor);
  EXPECT_TRUE(d.getTextTransparency());
  EXPECT_FALSE(d.getTransparency());
  EXPECT_FLOAT_EQ(d.getValue(), 0.0f);
  char text[256];
  // Without a conversion of its own, a display writes the value with two decimals.
  d.valueToString(0.5f, text);
  EXPECT_STREQ(text, "0.50");
}

TEST(ParamDisplay, SettersMarkDirtyOnlyWhenTheValueChanges) {
  CParamDisplay d({0, 0, 10, 10});
  struct Step {
    const char* name;
    // The first call passes the value that the display already has, the second a different one.
    // The order matters: once "other" has run, "same" would be a change too.
    std::function<void()> same, other;
  };
  const Step steps[] = {
      {"font", [&] { d.setFont(3); }, [&] { d.setFont(2); }},
      {"face", [&] { d.setTxtFace(0); }, [&] { d.setTxtFace(3); }},
      {"align", [&] { d.setHoriAlign(1); }, [&] { d.setHoriAlign(0); }},
      {"font colour", [&] { d.setFontColor(kWhiteCColor); }, [&] { d.setFontColor({1, 2, 3, 0}); }},
      {"back colour", [&] { d.setBackColor(kBlackCColor); }, [&] { d.setBackColor({1, 2, 3, 0}); }},
      {"frame colour", [&] { d.setFrameColor(kBlackCColor); }, [&] { d.setFrameColor({1, 2, 3, 0}); }},
      {"shadow colour", [&] { d.setShadowColor(kRedCColor); }, [&] { d.setShadowColor({1, 2, 3, 0}); }},
  };
  for (const Step& s : steps) {
    // The step before leaves the flag set, so it has to be cleared or the first check would fail
    // for the wrong setter.
    d.setDirty(false);
    s.same();
    EXPECT_FALSE(d.isDirty()) << s.name;
    s.other();
    EXPECT_TRUE(d.isDirty()) << s.name;
  }
}

TEST(ParamDisplay, BackgroundFrameAndBorderFollowTheStyleBits) {
  // The colours are given as red, green, blue, so 200 shows up in the pixels as 0xC8: the fill
  // reads 0x0000C8 and the frame 0xC80000.
  const CColor back{0, 0, 200, 0}, frame{200, 0, 0, 0};
  struct Case {
    const char* name;
    int32_t style;
    bool transparent;
    // One pixel from the middle and one from each of two opposite corners are enough to tell the
    // styles apart: k3DIn puts the frame colour on the lower right only, k3DOut on the upper left
    // only, and the plain style on both.
    uint32_t inside, topLeft, bottomRight;
  };
  const Case cases[] = {
      {"plain: filled and outlined", 0, false, 0x0000C8, 0xC80000, 0xC80000},
      {"sunken", k3DIn, false, 0x0000C8, 0x0000C8, 0xC80000},
      {"raised", k3DOut, false, 0x0000C8, 0xC80000, 0x0000C8},
      {"sunken wins over raised", k3DIn | k3DOut, false, 0x0000C8, 0x0000C8, 0xC80000},
      {"transparent: no fill, no outline", 0, true, 0x101010, 0x101010, 0x101010},
      {"nothing at all", kNoDrawStyle, false, 0x101010, 0x101010, 0x101010},
  };
  for (const Case& k : cases) {
    TestFrame t(40, 20);
    BitmapRef bg(guitest::makeBitmap(40, 20, [](int32_t, int32_t) { return 0x101010u; }));
    t.frame->setBackground(bg.get());
    // The text is empty so that no letter can cover the pixel tested in the middle.
    auto* d = t.add(new Label({0, 0, 40, 20}, "", k.style));
    d->setBackColor(back);
    d->setFrameColor(frame);
    d->setTransparency(k.transparent);
    t.frame->render();
    EXPECT_EQ(t.pixel(20, 10), k.inside) << k.name;
    EXPECT_EQ(t.pixel(0, 0), k.topLeft) << k.name;
    EXPECT_EQ(t.pixel(39, 19), k.bottomRight) << k.name;
  }
}

// The box of pixels where channel (16 red, 8 green, 0 blue) is lit.
CRect channelBox(const PixelBuffer& b, int shift) {
  // Starts inside out, with the left and top edges at the far end, so that the first lit pixel
  // sets all four sides. If nothing is lit it comes back inside out, which isEmpty reports.
  CRect box{b.width, b.height, 0, 0};
  for (int32_t y = 0; y < b.height; ++y)
    for (int32_t x = 0; x < b.width; ++x)
      if (((b.at(x, y) >> shift) & 0xFF) != 0)
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  return box;
}

TEST(ParamDisplay, ShadowIsDrawnOneRightAndDownFirstAndStylesCanHideText) {
  const CRect r{0, 0, 60, 20};
  // Returns the picture by value, because the frame that owns the offscreen buffer is gone when
  // the lambda returns.
  auto render = [&](int32_t style) {
    TestFrame t(60, 20);
    auto* d = t.add(new Label(r, "Tone", style));
    // Red shadow, blue text and a black frame on the default black background keep the layers in
    // separate colour channels, so each can be measured on its own even where they overlap.
    d->setShadowColor(kRedCColor);
    d->setFontColor(kBlueCColor);
    d->setFrameColor(kBlackCColor);
    t.frame->render();
    return t.frame->offscreen();
  };
  PixelBuffer plain = render(0);
  PixelBuffer shadowed = render(kShadowText);
  PixelBuffer noText = render(kNoTextStyle | kShadowText);
  CRect text = channelBox(plain, 0);
  EXPECT_GT(text.width(), 10);
  EXPECT_TRUE(channelBox(plain, 16).isEmpty());
  CRect shadow = channelBox(shadowed, 16);
  EXPECT_EQ(shadow.right, text.right + 1);
  EXPECT_EQ(shadow.bottom, text.bottom + 1);
  // Only a lower limit on this side: the text is painted over the shadow and may hide its leftmost
  // pixels. The right and bottom edges stick out by one pixel and can be compared exactly.
  EXPECT_GE(shadow.left, text.left + 1);
  EXPECT_EQ(channelBox(shadowed, 0), text);  // the text itself stays put, on top
  // Hiding the text hides its shadow as well, although the shadow style is also set: all 1200
  // pixels stay black.
  EXPECT_EQ(countPixels(noText, r, 0x000000), 60 * 20);
}

TEST(ParamDisplay, AlignmentAndFontChangeWhereAndHowLargeTheTextIs) {
  auto inkBox = [](int32_t font, int32_t align) {
    TestFrame t(100, 30);
    auto* d = t.add(new Label({0, 0, 100, 30}, "Size", 0));
    d->setFont(font);
    d->setHoriAlign(align);
    t.frame->render();
    CRect box{100, 30, 0, 0};
    // The outermost row and column on each side are skipped, as the outline runs there and is not
    // part of the text.
    for (int32_t y = 1; y < 29; ++y)
      for (int32_t x = 1; x < 99; ++x)
        if (t.pixel(x, y) != 0) box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    return box;
  };
  EXPECT_LT(inkBox(3, kLeftText).left, 4);
  EXPECT_GT(inkBox(3, kRightText).right, 96);
  // Font 1 has size 18 and font 6 size 9, so the same word must come out taller in the first.
  EXPECT_GT(inkBox(1, kCenterText).height(), inkBox(6, kCenterText).height());
}

// --- option menus ------------------------------------------------------

TEST(OptionMenu, EntriesAppendInsertAndAreBounded) {
  COptionMenu m({0, 0, 10, 10}, nullptr, 0);
  EXPECT_TRUE(m.addEntry("a"));
  EXPECT_TRUE(m.addEntry("c"));
  // Inserting at 1 pushes "c" to index 2, which gives the order a, b, c.
  EXPECT_TRUE(m.addEntry("b", 1));
  EXPECT_TRUE(m.addEntry("z", 99));  // beyond the end: appended
  // The cast picks the overload for text, since a bare null could also mean a sub-menu. The entry
  // is refused and the count stays at four.
  EXPECT_FALSE(m.addEntry(static_cast<const char*>(nullptr)));
  ASSERT_EQ(m.getNbEntries(), 4);
  char text[256];
  std::string order;
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(m.getEntry(i, text));
    order += text;
  }
  EXPECT_EQ(order, "abcz");
  // A failed read also empties the buffer, so the text of the previous entry does not remain in
  // it.
  EXPECT_FALSE(m.getEntry(4, text));
  EXPECT_STREQ(text, "");
  // The value of a menu is an entry index, so the maximum is the count less one: 4 - 1 = 3.
  EXPECT_FLOAT_EQ(m.getMax(), 3.0f);

  std::string longText(300, 'x');
  EXPECT_TRUE(m.addEntry(longText.c_str()));
  // Longer texts are accepted but cut to 255 characters, which with the terminator fill the
  // 256-character buffers used for reading them.
  EXPECT_EQ(std::strlen(m.getEntryText(4)), 255u);
  m.removeAllEntry();
  for (int32_t i = 0; i < COptionMenu::kMaxEntries; ++i) ASSERT_TRUE(m.addEntry("e"));
  EXPECT_FALSE(m.addEntry("one too many"));
  // The menu takes over the sub-menu even when it refuses the entry, so a caller must not use the
  // pointer after a false result.
  EXPECT_FALSE(m.addEntry(new COptionMenu({}, nullptr, 1), "sub"));  // deleted, not leaked
  EXPECT_EQ(m.getNbEntries(), COptionMenu::kMaxEntries);
}

TEST(OptionMenu, AChoiceBecomesTheValueAndIsHeardACancelChangesNothing) {
  TestFrame t(100, 100);
  auto* m = t.add(new COptionMenu({10, 10, 60, 25}, &t.journal, 4));
  for (const char* e : {"Clean", "Crunch", "Lead"}) m->addEntry(e);
  m->setValue(1.0f);
  // The choice is queued before the press because the menu pops up and returns its answer while
  // the click is handled.
  t.backend->queueMenuChoice({2});
  t.backend->mouseDown({20, 15});
  t.backend->mouseUp({20, 15});
  EXPECT_FLOAT_EQ(m->getValue(), 2.0f);
  EXPECT_EQ(m->getCurrentIndex(), 2);
  ASSERT_EQ(t.backend->poppedMenus().size(), 1u);
  const auto& popped = t.backend->poppedMenus()[0];
  EXPECT_EQ(popped.entries, (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
  // The check mark shows the value at the moment of opening, 1 for "Crunch", not the choice that
  // followed.
  EXPECT_EQ(popped.checked, (std::vector<bool>{false, true, false}));
  // The menu opens at the lower left corner of the control, x 10 and y 25.
  EXPECT_EQ(popped.where, (CPoint{10, 25}));
  // The same entry again is still heard; a cancel is not.
  t.backend->queueMenuChoice({2});
  t.backend->mouseDown({20, 15});
  t.backend->mouseUp({20, 15});
  // Both queued choices are used up by now, and a pop-up without one counts as cancelled. It adds
  // no begin and no end to the journal.
  t.backend->mouseDown({20, 15});
  t.backend->mouseUp({20, 15});
  EXPECT_FLOAT_EQ(m->getValue(), 2.0f);
  EXPECT_EQ(t.journal.take(), (Events{"begin 4", "value 4 2", "end 4", "begin 4", "value 4 2", "end 4"}));
  // The menu must not remain the frame's edit view once it has closed.
  EXPECT_EQ(t.frame->getEditView(), nullptr);
}

TEST(OptionMenu, SubMenuChoiceGoesToTheSubMenuAndItsListener) {
  TestFrame t(100, 100);
  auto* m = t.add(new COptionMenu({0, 0, 50, 20}, &t.journal, 30));
  m->addEntry("You");
  // The sub-menu has an empty rectangle and is never added to the frame; it is reached through its
  // parent's entry and has its own tag and listener.
  auto* sub = new COptionMenu({}, &t.journal, 444);
  sub->addEntry("Subby");
  sub->addEntry("Subby2");
  EXPECT_TRUE(m->addEntry(sub, "sub"));
  EXPECT_EQ(m->getSubMenu(1), sub);
  // A choice is a path from the outer menu inwards: entry 1 is the sub-menu, and entry 1 inside it
  // is "Subby2".
  t.backend->queueMenuChoice({1, 1});
  t.backend->mouseDown({5, 5});
  t.backend->mouseUp({5, 5});
  EXPECT_FLOAT_EQ(sub->getValue(), 1.0f);
  // The parent keeps its value and only remembers where the choice was made, as the last menu and
  // the last result. The journal holds the sub-menu's value alone, without begin or end.
  EXPECT_FLOAT_EQ(m->getValue(), 0.0f);
  EXPECT_EQ(m->getLastMenu(), sub);
  EXPECT_EQ(m->getLastResult(), 1);
  Events e = t.journal.take();
  EXPECT_EQ(e, (Events{"value 444 1"}));
  // A path that names the sub-menu itself, or nothing that exists, is no
  // choice.
  t.backend->queueMenuChoice({1});
  // The menu has just the entries 0 and 1, so 5 points at nothing. The two presses below use up
  // one queued path each, in this order.
  t.backend->queueMenuChoice({5});
  t.backend->mouseDown({5, 5});
  t.backend->mouseUp({5, 5});
  t.backend->mouseDown({5, 5});
  t.backend->mouseUp({5, 5});
  EXPECT_TRUE(t.journal.take().empty());
}

TEST(OptionMenu, ShowsTheCurrentEntryAndTheActiveBitmapWhileOpen) {
  TestFrame t(60, 20);
  BitmapRef normal(guitest::makeBitmap(60, 20, [](int32_t, int32_t) { return 0x222222u; }));
  BitmapRef active(guitest::makeBitmap(60, 20, [](int32_t, int32_t) { return 0x880088u; }));
  auto* m = t.add(new COptionMenu({0, 0, 60, 20}, &t.journal, 1, normal.get(), active.get()));
  m->addEntry("");
  m->addEntry("WWWW");
  t.frame->render();
  // With an empty text nothing covers the bitmap, so every one of the 1200 pixels keeps its
  // colour.
  EXPECT_EQ(countPixels(t.frame->offscreen(), {0, 0, 60, 20}, 0x222222), 60 * 20);  // empty entry
  m->setValue(1.0f);
  t.frame->idle();
  EXPECT_LT(countPixels(t.frame->offscreen(), {0, 0, 60, 20}, 0x222222), 60 * 20 - 10);  // its text
  t.backend->mouseDown({5, 5});
  t.backend->mouseUp({5, 5});
  // This picture was recorded while the menu was open. The frame's own pixels, read below, already
  // show the state after closing.
  const PixelBuffer& open = t.backend->poppedMenus().at(0).picture;
  EXPECT_EQ(open.at(1, 1), 0x880088u);
  EXPECT_EQ(t.pixel(1, 1), 0x222222u);  // closed again
}

// --- meters ------------------------------------------------------------

TEST(VuMeter, LightsWholeSegmentsFromTheBottomAndFallsByTheDecreaseStep) {
  TestFrame t(10, 100);
  BitmapRef on(guitest::makeBitmap(10, 100, [](int32_t, int32_t) { return 0x00FF80u; }));
  BitmapRef off(guitest::makeBitmap(10, 100, [](int32_t, int32_t) { return 0x102010u; }));
  // Ten segments over 100 pixels are 10 pixels high each, so n lit segments cover n * 10 * 10
  // pixels.
  auto* meter = t.add(new CVuMeter({0, 0, 10, 100}, on.get(), off.get(), 10, kVertical));
  EXPECT_EQ(meter->getTag(), 0);
  struct Case {
    float value;
    int32_t lit;
  };
  // The count is value * 10 rounded: 0.04 gives 0.4 and no segment, 0.05 gives 0.5 and one. The
  // values only rise from case to case, so the limit on falling plays no part here.
  for (Case k : {Case{0.0f, 0}, Case{0.04f, 0}, Case{0.05f, 1}, Case{0.5f, 5}, Case{1.0f, 10}, Case{3.0f, 10}}) {
    meter->setValue(k.value);
    EXPECT_EQ(meter->litSegments(), k.lit) << k.value;
    t.frame->idle();
    EXPECT_EQ(countPixels(t.frame->offscreen(), {0, 0, 10, 100}, 0x00FF80), k.lit * 10 * 10) << k.value;
    if (k.lit > 0) {
      // The last row belongs to the lowest segment, so it must be lit as soon as any segment is.
      EXPECT_EQ(t.pixel(5, 99), 0x00FF80u);
    }
  }
  // The last case left the meter limited to 1. Asking for 0 lowers it by one step only, to 0.9.
  meter->setDecreaseStepValue(0.1f);
  meter->setValue(0.0f);
  EXPECT_FLOAT_EQ(meter->getValue(), 0.9f);
  meter->setValue(0.95f);  // rising is immediate
  EXPECT_FLOAT_EQ(meter->getValue(), 0.95f);
  // Mouse input does nothing.
  t.backend->mouseDown({5, 50});
  t.backend->mouseUp({5, 50});
  EXPECT_TRUE(t.journal.take().empty());
}

}  // namespace

namespace {

TEST(Wheel, OnlyKnobsSlidersAndSwitchesTakeIt) {
  TestFrame t(100, 20);
  BitmapRef strip(guitest::makeStrip(10, 10, 2));
  // The controls stand side by side, 10 pixels wide each, and the option menu must stay at index 1
  // for the casts below.
  std::vector<CControl*> ignoring = {
      t.add(new CParamDisplay({0, 0, 10, 10})),
      t.add(new COptionMenu({10, 0, 20, 10}, &t.journal, 1)),
      t.add(new CVuMeter({20, 0, 30, 10}, strip.get(), strip.get(), 4)),
      t.add(new COnOffButton({30, 0, 40, 10}, &t.journal, 2, strip.get())),
      t.add(new CKickButton({40, 0, 50, 10}, &t.journal, 3, 10, strip.get())),
      t.add(new CSplashScreen({50, 0, 60, 10}, &t.journal, 1020, strip.get(), {0, 0, 100, 20})),
  };
  // Two entries give the menu a value it could move to; without them, staying at 0 would prove
  // little.
  static_cast<COptionMenu*>(ignoring[1])->addEntry("a");
  static_cast<COptionMenu*>(ignoring[1])->addEntry("b");
  for (CControl* c : ignoring) {
    // Five pixels in from the left edge is the middle of each control. That edge is also printed
    // on failure, so 10 stands for the option menu.
    t.backend->wheel({c->getViewSize().left + 5, 5}, 1.0f);
    EXPECT_FLOAT_EQ(c->getValue(), 0.0f) << c->getViewSize().left;
  }
  EXPECT_TRUE(t.journal.take().empty());
}

}  // namespace
