// The stock controls: how each one answers the mouse (values, the listener,
// beginEdit/endEdit around every gesture) and what it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/cknob.h"
#include "gui/ckickbutton.h"
#include "gui/conoffbutton.h"
#include "gui/cslider.h"
#include "gui/cswitch.h"
#include "gui_test_support.h"

namespace {

using guitest::BitmapRef;
using guitest::TestFrame;
using Events = std::vector<std::string>;

// --- knobs -------------------------------------------------------------

struct KnobFixture : ::testing::Test {
  // Declared before the knob, because members are initialised in this order and the knob's
  // initialiser already uses both the frame and its journal.
  TestFrame t{100, 100};
  CKnob* knob = t.add(new CKnob({0, 0, 40, 40}, &t.journal, 3, nullptr, nullptr));
};

// A normal drag takes 200 pixels for the whole range, so each of the four moves of 25 pixels adds
// 25 / 200 = 0.125. The press alone reports no value, and one begin/end pair encloses all the
// steps.
TEST_F(KnobFixture, VerticalDragIsOneGestureWithEveryStepHeard) {
  t.backend->drag({20, 20}, {20, -80});  // 100 pixels up, in four moves
  EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
  EXPECT_EQ(t.journal.take(), (Events{"begin 3", "value 3 0.125", "value 3 0.25", "value 3 0.375", "value 3 0.5",
                                      "end 3"}));
  // Downward decreases; the value stops at the ends of the range.
  t.backend->drag({20, 20}, {20, 400});
  EXPECT_FLOAT_EQ(knob->getValue(), 0.0f);
  // From 0 this drag of 520 pixels would reach 2.6 without a limit; the value has to stop at 1.
  t.backend->drag({20, 20}, {20, -500});
  EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
}

// With Shift the same 100 pixels give 100 / 2000 = 0.05. The second half changes the modifier
// while the button is down, which must restart the measuring from the current value and pointer
// position.
TEST_F(KnobFixture, ShiftDragsTenTimesFinerAndSwitchingMidDragContinuesFromTheValue) {
  t.backend->drag({20, 20}, {20, -80}, kLButton | kShift, 1);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.05f);
  t.backend->mouseDown({20, 35});
  t.backend->mouseMove({20, 35}, kShift);  // fine from here: no jump
  EXPECT_FLOAT_EQ(knob->getValue(), 0.05f);
  // 20 pixels up at the fine rate: 20 / 2000 = 0.01 is added to 0.05.
  t.backend->mouseMove({20, 15}, kShift);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.06f);
  // The pointer also travels 20 pixels here, but the move that drops Shift only sets a new
  // starting point, so that distance is not counted.
  t.backend->mouseMove({20, -5});  // back to normal, again from the value
  EXPECT_FLOAT_EQ(knob->getValue(), 0.06f);
  // 20 pixels at the normal rate, 20 / 200 = 0.1, on top of the 0.06 held at the switch.
  t.backend->mouseMove({20, -25});
  EXPECT_FLOAT_EQ(knob->getValue(), 0.16f);
  t.backend->mouseUp({20, -25});
}

TEST_F(KnobFixture, DoubleClickAndControlClickResetToTheDefault) {
  knob->setDefaultValue(0.25f);
  // A value set from code is not reported to the listener: the journal taken below starts with the
  // first press, not with 0.8.
  knob->setValue(0.8f);
  t.backend->doubleClick({20, 20});
  EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
  // The first pair is the opening click, a gesture without movement and so without a value. The
  // second click is a gesture of its own that carries the reset.
  EXPECT_EQ(t.journal.take(), (Events{"begin 3", "end 3", "begin 3", "value 3 0.25", "end 3"}));
  knob->setValue(0.9f);
  t.backend->mouseDown({20, 20}, kLButton | kControl);
  t.backend->mouseMove({20, -100});  // no drag after a reset
  t.backend->mouseUp({20, -100});
  EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
  EXPECT_EQ(t.journal.take(), (Events{"begin 3", "value 3 0.25", "end 3"}));
}

TEST_F(KnobFixture, OtherButtonsAndTheWheel) {
  t.backend->mouseDown({20, 20}, kRButton);
  t.backend->mouseUp({20, 20}, kRButton);
  EXPECT_TRUE(t.journal.take().empty());
  // One wheel unit is worth 0.1, or 0.01 with Shift, so 2 units give 0.2 and one fine unit down
  // gives 0.19. Each wheel event is a complete gesture with its own begin and end, whereas the
  // right button above starts none.
  t.backend->wheel({20, 20}, 2.0f);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.2f);
  t.backend->wheel({20, 20}, -1.0f, kShift);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.19f);
  EXPECT_EQ(t.journal.take(), (Events{"begin 3", "value 3 0.2", "end 3", "begin 3", "value 3 0.19", "end 3"}));
}

TEST(Knob, PointerRunsClockwiseFromLowerLeftToLowerRight) {
  CKnob knob({0, 0, 41, 41}, nullptr, 0, nullptr, nullptr);
  // With no inset the radius is half the width. An odd size of 41 puts the centre at 20.5, so the
  // middle position has y = 20.5 - 20.5 = 0 and its x rounds up to 21.
  knob.setInsetValue(0);
  CPoint p0 = knob.pointerPosition(0.0f), pMid = knob.pointerPosition(0.5f), p1 = knob.pointerPosition(1.0f);
  EXPECT_LT(p0.x, 20);
  EXPECT_GT(p0.y, 20);
  EXPECT_EQ(pMid, (CPoint{21, 0}));  // straight up: radius 20.5 from the centre 20.5
  EXPECT_GT(p1.x, 20);
  EXPECT_EQ(p1.y, p0.y);
  // The two ends mirror each other about x = 20.5, so their x positions add up to 41.
  EXPECT_EQ(p0.x + p1.x, 41);
}

TEST(Knob, HandleBitmapIsDrawnTransparentlyAtThePointer) {
  TestFrame t(60, 60);
  // Only the middle pixel is red. Finding it exactly at pointerPosition shows that the handle is
  // centred on that point, and the green ring around it must let the background through.
  BitmapRef handle(guitest::makeBitmap(3, 3, [](int32_t x, int32_t y) { return x == 1 && y == 1 ? 0xFF0000u : 0x00FF00u; }));
  BitmapRef back(guitest::makeBitmap(60, 60, [](int32_t, int32_t) { return 0x202020u; }));
  auto* knob = t.add(new CKnob({10, 10, 51, 51}, nullptr, 0, back.get(), handle.get(), {10, 10}));
  knob->setValue(0.5f);
  t.frame->render();
  CPoint p = knob->pointerPosition(0.5f);
  EXPECT_EQ(t.pixel(p.x, p.y), 0xFF0000u);
  EXPECT_EQ(t.pixel(p.x + 1, p.y), 0x202020u);  // green left out
}

TEST(AnimKnob, ValueSelectsTheNearestImageOfTheStrip) {
  TestFrame t(20, 20);
  BitmapRef strip(guitest::makeStrip(10, 10, 5));
  auto* knob = t.add(new CAnimKnob({0, 0, 10, 10}, &t.journal, 1, 5, 10, strip.get()));
  struct Case {
    float value;
    int32_t image;
  };
  for (Case k : {Case{0.0f, 0}, Case{0.12f, 0}, Case{0.13f, 1}, Case{0.5f, 2}, Case{1.0f, 4}, Case{7.0f, 4},
                 Case{-1.0f, 0}}) {
    knob->setValue(k.value);
    EXPECT_EQ(knob->currentImage(), k.image) << k.value;
    // The index is right as soon as the value is set; the picture is compared only after an idle
    // call has brought it up to date.
    t.frame->idle();
    EXPECT_EQ(t.pixel(5, 5), guitest::stripColour(k.image)) << k.value;
  }
  knob->setValue(0.0f);
  // 200 pixels in a single move cover the whole range, at the same rate as the plain knob.
  t.backend->drag({5, 5}, {5, -195}, kLButton, 1);
  EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
}

// --- sliders -----------------------------------------------------------

TEST(Slider, HandleTravelsBetweenItsPositionsWithZeroAtTheBottomOrLeft) {
  BitmapRef handle(guitest::makeBitmap(12, 12, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  struct Case {
    int32_t style;
    CRect size;
    // The positions are those of the handle's top or left edge in frame coordinates, not relative
    // to the slider: the last one is the far edge less the handle, 120 - 12 = 108.
    int32_t minPos, maxPos;
    float value;
    CRect expected;
  };
  const Case cases[] = {
      // Vertical, 100 long at y 20, 12-pixel handle: positions 20 to 108.
      {kVertical | kLeft, {10, 20, 22, 120}, 20, 108, 0.0f, {10, 108, 22, 120}},
      {kVertical | kLeft, {10, 20, 22, 120}, 20, 108, 1.0f, {10, 20, 22, 32}},
      {kVertical | kTop, {10, 20, 22, 120}, 20, 108, 1.0f, {10, 108, 22, 120}},
      {kHorizontal | kLeft, {10, 20, 110, 32}, 10, 98, 0.0f, {10, 20, 22, 32}},
      {kHorizontal | kLeft, {10, 20, 110, 32}, 10, 98, 0.5f, {54, 20, 66, 32}},
      {kHorizontal | kRight, {10, 20, 110, 32}, 10, 98, 0.0f, {98, 20, 110, 32}},
  };
  for (const Case& k : cases) {
    // The slider belongs to no frame here; handleRect depends on the value and the geometry alone.
    // At 0.5 the horizontal handle starts at 10 + 0.5 * 88 = 54.
    CSlider s(k.size, nullptr, 0, k.minPos, k.maxPos, handle.get(), nullptr, {}, k.style);
    s.setValue(k.value);
    EXPECT_EQ(s.handleRect(), k.expected) << k.style << " " << k.value;
  }
}

TEST(Slider, PressOnTheTrackJumpsTheHandleThereThenDrags) {
  TestFrame t(200, 200);
  BitmapRef handle(guitest::makeBitmap(12, 12, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  auto* s = t.add(new CSlider({10, 20, 22, 120}, &t.journal, 5, 20, 108, handle.get(), nullptr, {}, kVertical));
  // Handle at the bottom (value 0); a press at y 70 centres it there: top 64.
  t.backend->mouseDown({15, 70});
  // The travel is 108 - 20 = 88 pixels, and a top edge at 64 gives (108 - 64) / 88 = 0.5.
  EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
  t.backend->mouseMove({15, 26});  // 44 up: half the travel more
  EXPECT_FLOAT_EQ(s->getValue(), 1.0f);
  t.backend->mouseUp({15, 26});
  EXPECT_EQ(t.journal.take(), (Events{"begin 5", "value 5 0.5", "value 5 1", "end 5"}));
  // A press on the handle does not move it; dragging it does, ten times
  // finer with Shift.
  t.backend->mouseDown({15, 25}, kLButton | kShift);
  // At value 1 the handle covers y 20 to 32, so the press at 25 lands on it and must not centre it
  // again.
  EXPECT_FLOAT_EQ(s->getValue(), 1.0f);
  // 44 pixels down would take away 0.5 at the normal rate; with Shift it is 0.05.
  t.backend->mouseMove({15, 69}, kShift);
  EXPECT_FLOAT_EQ(s->getValue(), 0.95f);
  t.backend->mouseUp({15, 69});
  // Reset to the default.
  s->setDefaultValue(0.25f);
  // The press is on the bare track, where a plain one would move the handle to about 0.39. Control
  // has to win over that jump and give the default.
  t.backend->mouseDown({15, 80}, kLButton | kControl);
  t.backend->mouseUp({15, 80});
  EXPECT_FLOAT_EQ(s->getValue(), 0.25f);
}

TEST(Slider, DrawsTheBackgroundUnderItAndTheHandleWithoutGreen) {
  TestFrame t(40, 40);
  // The red part of each pixel equals its column, so a colour read back tells which part of the
  // background was drawn: 0x0B is column 11 and 0x14 column 20.
  BitmapRef back(guitest::makeBitmap(40, 40, [](int32_t x, int32_t) { return 0x010000u * static_cast<uint32_t>(x); }));
  BitmapRef handle(guitest::makeBitmap(4, 4, [](int32_t x, int32_t) { return x < 2 ? 0x00FF00u : 0x0000FFu; }));
  t.frame->setBackground(back.get());
  // The background offset equals the slider's own corner, which keeps the picture aligned with the
  // frame's. At value 0 the handle covers x 10 to 14: two green columns, then two blue ones.
  auto* s = t.add(new CSlider({10, 10, 30, 14}, nullptr, 0, 10, 26, handle.get(), back.get(), {10, 10}));
  s->setValue(0.0f);
  t.frame->render();
  EXPECT_EQ(t.pixel(11, 11), 0x0B0000u);  // green half shows the background
  EXPECT_EQ(t.pixel(12, 11), 0x0000FFu);
  EXPECT_EQ(t.pixel(20, 11), 0x140000u);  // background at its own place
}

// --- buttons and switches ------------------------------------------------

TEST(OnOffButton, EachPressTogglesAndShowsTheMatchingHalf) {
  TestFrame t(20, 20);
  BitmapRef states(guitest::makeStrip(10, 5, 2));
  auto* b = t.add(new COnOffButton({0, 0, 10, 5}, &t.journal, 7, states.get()));
  t.frame->render();
  EXPECT_EQ(t.pixel(2, 2), guitest::stripColour(0));
  t.backend->mouseDown({2, 2});
  t.backend->mouseUp({2, 2});
  EXPECT_FLOAT_EQ(b->getValue(), 1.0f);
  // Neither render nor idle is called after the click, so the mouse handling itself must have
  // refreshed the picture.
  EXPECT_EQ(t.pixel(2, 2), guitest::stripColour(1));
  t.backend->mouseDown({2, 2});
  t.backend->mouseUp({2, 2});
  EXPECT_FLOAT_EQ(b->getValue(), 0.0f);
  EXPECT_EQ(t.journal.take(), (Events{"begin 7", "value 7 1", "end 7", "begin 7", "value 7 0", "end 7"}));
  b->setValue(0.3f);  // any value but 0 shows the lower half
  t.frame->idle();
  EXPECT_EQ(t.pixel(2, 2), guitest::stripColour(1));
}

// The band number divided by the last position gives the value: 15 pixels in is band 1 of 0 to 2,
// hence 0.5.
TEST(Switch, PressSelectsThePositionUnderTheMouseAndDragKeepsSelecting) {
  struct Case {
    bool vertical;
    CPoint where;
    float value;
  };
  // Three positions over 30 pixels: bands of 10.
  for (Case k : {Case{true, {5, 2}, 0.0f}, Case{true, {5, 15}, 0.5f}, Case{true, {5, 29}, 1.0f},
                 Case{false, {2, 5}, 0.0f}, Case{false, {12, 5}, 0.5f}, Case{false, {29, 5}, 1.0f}}) {
    // A new frame for each case starts with an empty journal and a switch at 0.
    TestFrame t(40, 40);
    BitmapRef strip(guitest::makeStrip(30, 30, 3));
    CRect size{0, 0, 30, 30};
    CSwitchBase* s = k.vertical
                         ? static_cast<CSwitchBase*>(new CVerticalSwitch(size, &t.journal, 2, 3, 30, 3, strip.get()))
                         : new CHorizontalSwitch(size, &t.journal, 2, 3, 30, 3, strip.get());
    t.add(s);
    t.backend->mouseDown(k.where);
    EXPECT_FLOAT_EQ(s->getValue(), k.value);
    EXPECT_EQ(t.pixel(20, 20), guitest::stripColour(s->currentImage()));
    t.backend->mouseMove(k.vertical ? CPoint{5, 100} : CPoint{100, 5});  // past the end: last position
    EXPECT_FLOAT_EQ(s->getValue(), 1.0f);
    t.backend->mouseUp({0, 0});
    // How many value events arrive is left open; what is fixed is that the gesture opens first and
    // closes last.
    Events e = t.journal.take();
    EXPECT_EQ(e.front(), "begin 2");
    EXPECT_EQ(e.back(), "end 2");
  }
}

// Four positions lie 1/3 apart. Four steps up from 0 must stop at 1, so that one step down then
// gives 2/3 at once.
TEST(Switch, WheelStepsOnePositionAndASinglePositionStaysAtZero) {
  TestFrame t(40, 40);
  BitmapRef strip(guitest::makeStrip(10, 10, 4));
  auto* s = t.add(new CVerticalSwitch({0, 0, 10, 10}, &t.journal, 1, 4, 10, 4, strip.get()));
  t.backend->wheel({5, 5}, 1.0f);
  EXPECT_FLOAT_EQ(s->getValue(), 1.0f / 3.0f);
  t.backend->wheel({5, 5}, 1.0f);
  t.backend->wheel({5, 5}, 1.0f);
  t.backend->wheel({5, 5}, 1.0f);
  EXPECT_FLOAT_EQ(s->getValue(), 1.0f);
  t.backend->wheel({5, 5}, -1.0f);
  EXPECT_FLOAT_EQ(s->getValue(), 2.0f / 3.0f);

  // With a single position there is no distance between neighbours, and dividing by the number of
  // positions less one would divide by zero. Press and wheel must both leave the value at 0.
  auto* one = t.add(new CHorizontalSwitch({20, 0, 30, 10}, &t.journal, 9, 1, 10, 1, strip.get()));
  t.backend->mouseDown({25, 5});
  t.backend->mouseUp({25, 5});
  t.backend->wheel({25, 5}, 1.0f);
  EXPECT_FLOAT_EQ(one->getValue(), 0.0f);
  EXPECT_EQ(one->currentImage(), 0);
}

TEST(KickButton, IsOneWhileHeldInsideAndZeroAfterwards) {
  TestFrame t(40, 40);
  BitmapRef states(guitest::makeStrip(10, 10, 2));
  auto* k = t.add(new CKickButton({0, 0, 10, 10}, &t.journal, 12, 10, states.get()));
  t.backend->mouseDown({5, 5});
  EXPECT_FLOAT_EQ(k->getValue(), 1.0f);
  EXPECT_EQ(t.pixel(5, 5), guitest::stripColour(1));
  // Leaving the button sets it to 0 but does not end the gesture: coming back sets it to 1 again,
  // and "end 12" follows only after the release.
  t.backend->mouseMove({30, 30});
  EXPECT_FLOAT_EQ(k->getValue(), 0.0f);
  t.backend->mouseMove({5, 5});
  t.backend->mouseUp({5, 5});
  EXPECT_FLOAT_EQ(k->getValue(), 0.0f);
  EXPECT_EQ(t.pixel(5, 5), guitest::stripColour(0));
  EXPECT_EQ(t.journal.take(), (Events{"begin 12", "value 12 1", "value 12 0", "value 12 1", "value 12 0", "end 12"}));
}

TEST(Transparency, SwitchesAndButtonsLeaveOutGreenOnlyWhenTransparent) {
  TestFrame t(20, 10);
  BitmapRef back(guitest::makeBitmap(20, 10, [](int32_t, int32_t) { return 0x333333u; }));
  BitmapRef green(guitest::makeBitmap(10, 20, [](int32_t, int32_t) { return 0x00FF00u; }));
  t.frame->setBackground(back.get());
  // Left at its default, which is opaque, so its green pixels are painted as they are. Both
  // controls use the upper 10 by 10 half of the same bitmap.
  auto* opaque = t.add(new COnOffButton({0, 0, 10, 10}, nullptr, 0, green.get()));
  auto* clear = t.add(new CKickButton({10, 0, 20, 10}, nullptr, 0, 10, green.get()));
  clear->setTransparency(true);
  t.frame->render();
  EXPECT_EQ(t.pixel(5, 5), 0x00FF00u);
  EXPECT_EQ(t.pixel(15, 5), 0x333333u);
  (void)opaque;
}

}  // namespace
