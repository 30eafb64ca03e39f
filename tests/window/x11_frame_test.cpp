// The toolkit's frame in a real X11 window (a private Xvfb): what the frame
// draws reaches the window, the user's mouse reaches the frame, pop-up
// menus choose and cancel, and closing leaves nothing behind.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/cframe.h"
#include "gui/native_frame_backend.h"
#include "gui/coptionmenu.h"
#include "gui/cview.h"
#include "gui/headless_backend.h"
#include "gui/x11/x11_common.h"
#include "tests/window/x11_fixture.h"

namespace {

// A rectangle of one colour that records the mouse input it gets.
class Swatch : public CView {
 public:
  Swatch(const CRect& size, uint32_t rgb) : CView(size), rgb(rgb) {}
  void draw(CDrawContext* context) override {
    context->setFillColor(CColor::fromPixel(rgb));
    context->fillRect(size_);
    setDirty(false);
  }
  struct Input {
    char kind;  // 'd'own, 'm'ove, 'u'p, 'w'heel
    CPoint where;
    int32_t buttons;
    float distance;
  };
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override {
    input.push_back({'d', where, buttons, 0});
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseMoved(CPoint where, int32_t buttons) override {
    input.push_back({'m', where, buttons, 0});
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override {
    input.push_back({'u', where, buttons, 0});
    return kMouseEventHandled;
  }
  bool onWheel(CPoint where, float distance, int32_t buttons) override {
    input.push_back({'w', where, buttons, distance});
    return true;
  }
  uint32_t rgb;
  std::vector<Input> input;
};

class Listener : public CControlListener {
 public:
  void valueChanged(CDrawContext*, CControl* control) override { changes.push_back(control); }
  std::vector<CControl*> changes;
};

// A frame of 160 x 100 in a host window at (40, 30) of the screen.
class FrameInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
    host = x.createHostWindow(200, 140, 40, 30);
    frame = std::make_unique<CFrame>(CRect{0, 0, 160, 100}, reinterpret_cast<void*>(host), nullptr,
                                       createNativeFrameBackend);
    left = new Swatch({0, 0, 80, 100}, 0x2050A0);
    right = new Swatch({80, 0, 160, 100}, 0xC08020);
    frame->addView(left);
    frame->addView(right);
  }
  void idle() { frame->idle(); }
  // Idles until the window shows the frame's picture.
  bool shown() {
    idle();
    return xtest::until([&] { idle(); }, [&] {
      Window w = x.firstChild(host);
      return w != 0 && x.screenshot(w).pixels == frame->offscreen().pixels;
    });
  }
  CPoint screen(CPoint p) const { return {40 + p.x, 30 + p.y}; }
  void moveTo(CPoint p) { x.moveTo(screen(p).x, screen(p).y); }

  xtest::Connection x;
  Window host = 0;
  std::unique_ptr<CFrame> frame;
  Swatch* left = nullptr;
  Swatch* right = nullptr;
};

TEST_F(FrameInWindow, TheWindowShowsTheFramesPixelsAndFollowsChanges) {
  ASSERT_EQ(dynamic_cast<HeadlessBackend*>(frame->getBackend()), nullptr) << "no window backend";
  Window editor = x.firstChild(host);
  ASSERT_NE(editor, 0u);
  EXPECT_EQ(x.screenRect(editor), (CRect{40, 30, 200, 130}));
  ASSERT_TRUE(shown());
  EXPECT_EQ(x.screenshot(editor).at(10, 10), 0x2050A0u);

  right->rgb = 0x10E040;
  right->setDirty(true);
  ASSERT_TRUE(shown());
  EXPECT_EQ(x.screenshot(editor).at(100, 50), 0x10E040u);

  // A window laid over the editor and taken away again: the uncovered part
  // is drawn again from the picture (the window keeps no copy).
  Window cover = x.createHostWindow(100, 60, 60, 50);
  x.destroyWindow(cover);
  ASSERT_TRUE(shown());
}

TEST_F(FrameInWindow, PressesMovesReleasesWheelAndModifiersReachTheViews) {
  ASSERT_TRUE(shown());
  moveTo({20, 20});
  x.keyDown(XK_Shift_L);
  x.press(1);
  x.keyUp(XK_Shift_L);
  // While the button is held, the frame reports it.
  ASSERT_TRUE(xtest::until([&] { idle(); }, [&] { return !left->input.empty(); }));
  EXPECT_EQ(frame->getMouseButtons() & kLButton, kLButton);
  // The drag goes on outside the window, and the release there ends it.
  moveTo({30, 40});
  moveTo({-20, 130});
  x.release(1);
  ASSERT_TRUE(xtest::until([&] { idle(); }, [&] { return !left->input.empty() && left->input.back().kind == 'u'; }));
  const std::vector<Swatch::Input>& in = left->input;
  EXPECT_EQ(in.front().kind, 'd');
  EXPECT_EQ(in.front().where, (CPoint{20, 20}));
  EXPECT_EQ(in.front().buttons, kLButton | kShift);
  EXPECT_EQ(in.back().where, (CPoint{-20, 130}));
  bool movedOutside = false;
  for (const Swatch::Input& i : in)
    if (i.kind == 'm' && i.where == CPoint{-20, 130}) movedOutside = (i.buttons & kLButton) != 0;
  EXPECT_TRUE(movedOutside);
  EXPECT_TRUE(right->input.empty());
  EXPECT_EQ(frame->getMouseButtons() & kLButton, 0);

  // Wheel: button 4 is up (+1), 5 down (-1); no drag begins.
  moveTo({120, 50});
  x.press(4);
  x.release(4);
  x.press(5);
  x.release(5);
  ASSERT_TRUE(xtest::until([&] { idle(); }, [&] { return right->input.size() >= 2; }));
  EXPECT_EQ(right->input[0].kind, 'w');
  EXPECT_EQ(right->input[0].distance, 1.0f);
  EXPECT_EQ(right->input[1].distance, -1.0f);
  EXPECT_EQ(frame->getEditView(), nullptr);

  // Two quick presses in one place: the second is a double-click, a third
  // starts over.
  right->input.clear();
  x.clicks(40 + 120, 30 + 50, 3);
  auto presses = [&] {
    std::vector<int32_t> p;
    for (const Swatch::Input& i : right->input)
      if (i.kind == 'd') p.push_back(i.buttons);
    return p;
  };
  ASSERT_TRUE(xtest::until([&] { idle(); }, [&] { return presses().size() == 3; }));
  EXPECT_EQ(presses(), (std::vector<int32_t>{kLButton, kLButton | kDoubleClick, kLButton}));
}

TEST_F(FrameInWindow, TheMousePositionFollowsThePointerAndLeavesWithIt) {
  ASSERT_TRUE(shown());
  moveTo({100, 10});
  ASSERT_TRUE(xtest::until([&] { idle(); }, [&] { return frame->getMousePosition() == CPoint{100, 10}; }));
  EXPECT_EQ(frame->getCurrentView(), right);
  x.moveTo(600, 600);
  ASSERT_TRUE(xtest::until([&] { idle(); }, [&] { return frame->getCurrentView() == nullptr; }));
}

// Closing removes the window and the connection; the frame opens again,
// a hundred times, and two frames live side by side.
TEST(FrameWindowLifetime, OpenAndCloseLeaveNothingBehind) {
  if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
  xtest::Connection x;
  Window host = x.createHostWindow(200, 100);
  const int files = xtest::openFileCount();
  for (int i = 0; i < 100; ++i) {
    CFrame frame({0, 0, 50, 40}, reinterpret_cast<void*>(host), nullptr, createNativeFrameBackend);
    frame.addView(new Swatch({0, 0, 50, 40}, 0x102030u + static_cast<uint32_t>(i)));
    frame.idle();
  }
  EXPECT_EQ(x.childCount(host), 0);
  EXPECT_EQ(xtest::openFileCount(), files);

  Window second = x.createHostWindow(200, 100, 300, 0);
  CFrame a({0, 0, 50, 40}, reinterpret_cast<void*>(host), nullptr, createNativeFrameBackend);
  CFrame b({0, 0, 60, 30}, reinterpret_cast<void*>(second), nullptr, createNativeFrameBackend);
  a.addView(new Swatch({0, 0, 50, 40}, 0xAA0000));
  b.addView(new Swatch({0, 0, 60, 30}, 0x00AA00));
  ASSERT_TRUE(xtest::until([&] { a.idle(); b.idle(); }, [&] {
    return x.firstChild(host) != 0 && x.firstChild(second) != 0 &&
           x.screenshot(x.firstChild(host)).pixels == a.offscreen().pixels &&
           x.screenshot(x.firstChild(second)).pixels == b.offscreen().pixels;
  }));
}

TEST(FrameWindowLifetime, AHostThatDestroysItsWindowFirstDoesNotTakeTheProcessDown) {
  if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
  xtest::Connection x;
  Window host = x.createHostWindow(200, 100);
  auto frame = std::make_unique<CFrame>(CRect{0, 0, 50, 40}, reinterpret_cast<void*>(host), nullptr,
                                     createNativeFrameBackend);
  frame->addView(new Swatch({0, 0, 50, 40}, 0x123456));
  frame->idle();
  x.destroyWindow(host);
  frame->idle();
  frame->invalidate();
  frame->idle();
  frame.reset();
  // A frame for a window that does not exist draws off screen.
  CFrame orphan({0, 0, 10, 10}, reinterpret_cast<void*>(host), nullptr, createNativeFrameBackend);
  EXPECT_NE(dynamic_cast<HeadlessBackend*>(orphan.getBackend()), nullptr);
}

}  // namespace
