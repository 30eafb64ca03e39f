// Toolkit frames in real Win32 windows: the frame's window inside the host's,
// the window class's lifetime, input as the frame receives it, the mouse
// capture of a drag, the picture on the screen and native pop-up menus.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/native_frame_backend.h"
#include "gui/cview.h"
#include "gui/win32/win32_backend.h"
#include "tests/win32_window/window_support.h"

namespace {

// A view that fills itself with one colour and records the input it gets.
class RecordingView : public CView {
 public:
  // One input call as the view got it. The capture is noted at that moment because it is gone
  // again once the drag has ended.
  struct Event {
    char kind;  // 'd'own, 'm'ove, 'u'p, 'w'heel
    CPoint where;
    int32_t buttons;
    float distance;
    bool windowHadCapture;
  };
  RecordingView(const CRect& size, CColor color) : CView(size), color_(color) {}

  // Fills the whole view and clears the dirty mark. If the mark stayed, each idle() would find
  // something to repaint and the check that an unchanged frame invalidates nothing would fail.
  void draw(CDrawContext* context) override {
    context->setFillColor(color_);
    context->fillRect(size_);
    setDirty(false);
  }
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override {
    record('d', where, buttons);
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseMoved(CPoint where, int32_t buttons) override {
    record('m', where, buttons);
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override {
    record('u', where, buttons);
    return kMouseEventHandled;
  }
  bool onWheel(CPoint where, float distance, int32_t buttons) override {
    record('w', where, buttons, distance);
    return true;
  }
  // Only marks the view; the new colour reaches the frame's picture with the next idle().
  void setColor(CColor color) {
    color_ = color;
    setDirty(true);
  }

  std::vector<Event> events;
  // Set by the fixture once the frame's window is known. While it is null, events are recorded as
  // being without capture.
  HWND window = nullptr;

 private:
  // The null check matters: GetCapture() answers null when no window of the thread has the
  // capture, and a null window would then compare equal to it.
  void record(char kind, CPoint where, int32_t buttons, float distance = 0) {
    events.push_back({kind, where, buttons, distance, window != nullptr && GetCapture() == window});
  }
  CColor color_;
};

constexpr CRect kFrameSize{0, 0, 200, 120};
// Lies inside the frame with a margin on all sides. Points the tests press or turn the wheel at
// must have x from 20 to 119 and y from 30 to 89 to hit the view.
constexpr CRect kViewSize{20, 30, 120, 90};

// Window classes belong to the module that registers them, so the lookup uses the executable's own
// handle. Windows also needs cbSize filled in before the call.
bool classRegistered() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  return GetClassInfoExA(GetModuleHandleA(nullptr), win32::frameWindowClassName(), &wc) != FALSE;
}

// Gives each test a host window, a frame inside it and one recording view in the frame, with the
// first messages already handled.
class FrameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<wintest::HostWindow>(kFrameSize.right, kFrameSize.bottom, 100, 100);
    ASSERT_NE(host->handle(), nullptr) << "no window could be made: is there a display?";
    frame = std::make_unique<CFrame>(kFrameSize, host->handle(), nullptr, createNativeFrameBackend);
    // The fixture deletes the frame but never this view, so view is a borrowed pointer. Do not use
    // it once frame has been reset.
    view = new RecordingView(kViewSize, {200, 40, 40, 0});
    frame->addView(view);
    window = host->child();
    view->window = window;
    // Runs messages and idle() before the test starts, so that creation and the first drawing are
    // not taken for the test's own effects.
    wintest::pump([&] { frame->idle(); });
  }
  // The frame goes first because its window is a child of the host's. Tests may already have reset
  // the frame; a second reset does nothing.
  void TearDown() override {
    frame.reset();
    host.reset();
  }
  // Posts through the message queue and then pumps it, so the view has its event when this
  // returns. Coordinates are packed as signed 16-bit halves: -15 travels as 0xFFF1 and -300 as
  // 0xFED4, and the receiver must read them back as signed.
  void post(UINT message, WPARAM wParam, int32_t x, int32_t y) {
    PostMessageA(window, message, wParam, MAKELPARAM(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    wintest::pump();
  }

  std::unique_ptr<wintest::HostWindow> host;
  std::unique_ptr<CFrame> frame;
  RecordingView* view = nullptr;
  HWND window = nullptr;
};

TEST_F(FrameWindow, IsAChildOfTheHostWindowAtTheFrameSize) {
  ASSERT_NE(window, nullptr);
  auto* backend = dynamic_cast<Win32Backend*>(frame->getBackend());
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->window(), window);
  EXPECT_EQ(GetParent(window), host->handle());
  EXPECT_TRUE(IsWindowVisible(window));
  RECT r{};
  GetClientRect(window, &r);
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  EXPECT_EQ(r.right, kFrameSize.right);
  EXPECT_EQ(r.bottom, kFrameSize.bottom);
  // Without this class style Windows sends two plain presses and no double-click message, which
  // the double-click cases rely on.
  EXPECT_NE(GetClassLongA(window, GCL_STYLE) & CS_DBLCLKS, 0u);
}

TEST_F(FrameWindow, TheClassLivesWhileAFrameWindowDoes) {
  // The fixture's own frame is the one counted here.
  EXPECT_EQ(win32::openFrameWindows(), 1);
  EXPECT_TRUE(classRegistered());
  wintest::HostWindow other(100, 100, 400, 100);
  auto second = std::make_unique<CFrame>(CRect{0, 0, 50, 50}, other.handle(), nullptr, createNativeFrameBackend);
  EXPECT_EQ(win32::openFrameWindows(), 2);
  ASSERT_NE(other.child(), nullptr);
  // Closes the older window while the second one still uses the class, so the class must outlive
  // the window it was first registered for.
  frame.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(win32::openFrameWindows(), 1);
  EXPECT_TRUE(classRegistered());
  second.reset();
  EXPECT_EQ(win32::openFrameWindows(), 0);
  // The class must go with the last window. In a plug-in, a class left behind would point to a
  // window procedure in a module that may be unloaded.
  EXPECT_FALSE(classRegistered());
  EXPECT_EQ(other.childCount(), 0);
}

TEST_F(FrameWindow, WithoutAUsableParentTheFrameDrawsOffScreen) {
  // No parent at all, and a value that is not a window handle.
  for (void* parent : {static_cast<void*>(nullptr), reinterpret_cast<void*>(0x1234)}) {
    CFrame lone(kFrameSize, parent, nullptr, createNativeFrameBackend);
    // A null cast shows that the frame fell back to another kind of backend; the next line shows
    // that it does have one.
    EXPECT_EQ(dynamic_cast<Win32Backend*>(lone.getBackend()), nullptr);
    EXPECT_NE(lone.getBackend(), nullptr);
  }
  // Still only the fixture's window: neither frame in the loop opened or counted one.
  EXPECT_EQ(win32::openFrameWindows(), 1);
}

TEST_F(FrameWindow, MessagesReachTheFrameWithButtonsAndModifiers) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM keys;
    CPoint at;
    bool pressFirst;  // a drag is under way
    char kind;
    int32_t buttons;
  };
  // The key flags of a button-up message name the buttons still held, not the one released. The
  // plain release therefore passes 0 and still expects kLButton, which can only come from the
  // message itself.
  const Case cases[] = {
      {"left press", WM_LBUTTONDOWN, MK_LBUTTON, {30, 40}, false, 'd', kLButton},
      {"shift left press", WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, {30, 40}, false, 'd', kLButton | kShift},
      {"control right press", WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, {50, 60}, false, 'd', kRButton | kControl},
      {"middle press", WM_MBUTTONDOWN, MK_MBUTTON, {50, 60}, false, 'd', kMButton},
      {"double-click", WM_LBUTTONDBLCLK, MK_LBUTTON, {31, 41}, false, 'd', kLButton | kDoubleClick},
      {"right double-click", WM_RBUTTONDBLCLK, MK_RBUTTON, {31, 41}, false, 'd', kRButton | kDoubleClick},
      {"drag move", WM_MOUSEMOVE, MK_LBUTTON, {60, 70}, true, 'm', kLButton},
      {"drag move above and left of the window", WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, {-15, -300}, true, 'm',
       kLButton | kShift},
      {"release", WM_LBUTTONUP, 0, {35, 45}, true, 'u', kLButton},
      {"release outside", WM_LBUTTONUP, MK_CONTROL, {500, 900}, true, 'u', kLButton | kControl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pressFirst) post(WM_LBUTTONDOWN, MK_LBUTTON, 30, 40);
    // Drops the opening press of a drag, so the last event below belongs to the message under
    // test.
    view->events.clear();
    post(c.message, c.keys, c.at.x, c.at.y);
    ASSERT_FALSE(view->events.empty());
    EXPECT_EQ(view->events.back().kind, c.kind);
    EXPECT_EQ(view->events.back().where, c.at);
    EXPECT_EQ(view->events.back().buttons, c.buttons);
    // End whatever gesture is still open.
    if (frame->getEditView() != nullptr) post(WM_LBUTTONUP, 0, 30, 40);
    EXPECT_EQ(frame->getEditView(), nullptr);
  }
}

TEST_F(FrameWindow, AClickTakesTheFocusAndKeysGoOnToTheHost) {
  // Puts the focus on the host first, so that finding it on the frame's window later is the work
  // of the click.
  SetFocus(host->handle());
  post(WM_LBUTTONDOWN, MK_LBUTTON, 30, 40);
  post(WM_LBUTTONUP, 0, 30, 40);
  EXPECT_EQ(GetFocus(), window);
  // The list is shared by all host windows, so keys from earlier have to be cleared.
  wintest::HostWindow::keysReceived().clear();
  // Sent and not posted: the call returns after the key has been handled, so the list can be read
  // without pumping.
  SendMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(wintest::HostWindow::keysReceived(), std::vector<WPARAM>{VK_SPACE});
}

TEST_F(FrameWindow, TheWheelCountsNotchesAtTheMouseInFrameCoordinates) {
  struct Case {
    short delta;
    WPARAM keys;
    float notches;
    int32_t buttons;
  };
  // One notch is WHEEL_DELTA, 120. Minus 240 gives -2.0 and 60 gives 0.5, so the division must
  // keep both the sign and the fraction of finer wheels.
  for (const Case& c : {Case{WHEEL_DELTA, 0, 1.0f, 0}, Case{-2 * WHEEL_DELTA, MK_SHIFT, -2.0f, kShift},
                        Case{WHEEL_DELTA / 2, MK_CONTROL, 0.5f, kControl}}) {
    view->events.clear();
    // Unlike the button messages, WM_MOUSEWHEEL carries screen coordinates. The point is converted
    // to the screen here, and the frame has to turn it back into 40, 50.
    POINT p = wintest::screenPoint(window, 40, 50);
    PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(c.keys, static_cast<WORD>(c.delta)),
                 MAKELPARAM(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)));
    wintest::pump();
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(view->events[0].kind, 'w');
    EXPECT_EQ(view->events[0].where, (CPoint{40, 50}));
    EXPECT_EQ(view->events[0].distance, c.notches);
    EXPECT_EQ(view->events[0].buttons, c.buttons);
  }
}

TEST_F(FrameWindow, ADragHoldsTheMouseCaptureAndFollowsTheMouseOutside) {
  const POINT start = wintest::screenPoint(window, 50, 50);
  wintest::mouseMove(start);
  wintest::mousePress(start);
  // This test moves the real mouse, whose messages arrive in their own time, so it pumps until the
  // press has taken effect.
  ASSERT_TRUE(wintest::pumpUntil([&] { return frame->getEditView() == view; }));
  EXPECT_EQ(GetCapture(), window);
  EXPECT_NE(frame->getMouseButtons() & kLButton, 0);
  // Far outside the frame's window and the host's.
  const POINT outside{start.x + 400, start.y + 300};
  wintest::mouseMove(outside);
  wintest::mouseRelease(outside);
  ASSERT_TRUE(wintest::pumpUntil([&] { return !view->events.empty() && view->events.back().kind == 'u'; }));
  // In frame coordinates the target is 450, 350, well beyond the frame's 200 by 120. Only a window
  // holding the capture still gets the mouse there.
  const CPoint expected{50 + 400, 50 + 300};
  bool movedOutside = false;
  // The system may report further moves on the way, so the one at the target is searched for, and
  // the capture is checked as it was at that move.
  for (const auto& e : view->events)
    if (e.kind == 'm' && e.where == expected) {
      movedOutside = true;
      EXPECT_TRUE(e.windowHadCapture);
    }
  EXPECT_TRUE(movedOutside);
  EXPECT_EQ(view->events.back().where, expected);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(frame->getMouseButtons() & kLButton, 0);
}

TEST_F(FrameWindow, ACaptureTakenAwayEndsTheDrag) {
  post(WM_LBUTTONDOWN, MK_LBUTTON, 30, 40);
  post(WM_MOUSEMOVE, MK_LBUTTON, 33, 44);
  ASSERT_EQ(frame->getEditView(), view);
  ASSERT_EQ(GetCapture(), window);
  // Another window taking the capture makes Windows tell the one that loses it. That notice has no
  // mouse position, so the release the view gets is expected at the last move, 33, 44.
  SetCapture(host->handle());
  wintest::pump();
  ASSERT_FALSE(view->events.empty());
  EXPECT_EQ(view->events.back().kind, 'u');
  EXPECT_EQ(view->events.back().where, (CPoint{33, 44}));
  EXPECT_EQ(frame->getEditView(), nullptr);
  // Gives back the capture that the test itself put on the host window.
  ReleaseCapture();
}

TEST_F(FrameWindow, TheWindowShowsThePictureAndIdleInvalidatesOnlyWhatChanged) {
  // What is on the screen can lag behind the painting, so the comparison is repeated until no
  // pixel differs.
  ASSERT_TRUE(wintest::pumpUntil(
      [&] { return wintest::differingPixels(wintest::grabWindow(window), frame->offscreen()) == 0; }));
  EXPECT_EQ(frame->offscreen().at(kViewSize.left, kViewSize.top), (CColor{200, 40, 40, 0}.pixel()));
  EXPECT_EQ(wintest::differingPixels(wintest::printWindow(window), frame->offscreen()), 0);

  view->setColor({10, 90, 220, 0});
  frame->idle();
  RECT update{};
  // Read before any pumping, because handling the paint message would empty the update region. The
  // rectangle must be the view's alone and not the whole frame's.
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ((CRect{update.left, update.top, update.right, update.bottom}), kViewSize);
  ASSERT_TRUE(wintest::pumpUntil(
      [&] { return wintest::differingPixels(wintest::grabWindow(window), frame->offscreen()) == 0; }));
  EXPECT_EQ(wintest::grabWindow(window).at(kViewSize.left, kViewSize.top), (CColor{10, 90, 220, 0}.pixel()));

  // Nothing changed: nothing to repaint.
  frame->idle();
  // With a null rectangle the call only answers whether anything is waiting to be painted.
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

TEST_F(FrameWindow, AHostThatDestroysItsWindowFirstLeavesAFrameThatCanBeDeleted) {
  // Destroying a window destroys its children too, so the frame loses its window without having
  // closed it.
  host->destroy();
  EXPECT_FALSE(IsWindow(window));
  auto* backend = dynamic_cast<Win32Backend*>(frame->getBackend());
  // The backend object outlives its window and has to know that it is gone. Drawing, idle() and a
  // menu are then tried on it.
  ASSERT_NE(backend, nullptr);
  EXPECT_FALSE(backend->hasWindow());
  EXPECT_EQ(win32::openFrameWindows(), 0);
  view->setColor(kWhiteCColor);
  frame->idle();
  PopupMenu menu;
  menu.entries.push_back({"One", false, nullptr});
  // Starts with an entry so that an empty path afterwards proves that the refused menu cleared it.
  std::vector<int32_t> path{7};
  EXPECT_FALSE(frame->popupMenu(menu, {0, 0}, path));
  EXPECT_TRUE(path.empty());
  frame.reset();
}

// Covers what the native menu must carry over: an ampersand in a text, a check mark on each level,
// and a submenu with another entry after it. An entry is its text, its check mark and its submenu,
// which it owns.
PopupMenu sampleMenu() {
  PopupMenu menu;
  menu.entries.push_back({"One", false, nullptr});
  menu.entries.push_back({"Two & Three", true, nullptr});
  auto sub = std::make_unique<PopupMenu>();
  sub->entries.push_back({"Alpha", false, nullptr});
  sub->entries.push_back({"Beta", true, nullptr});
  menu.entries.push_back({"More", false, std::move(sub)});
  menu.entries.push_back({"Last", false, nullptr});
  return menu;
}

TEST(NativeMenu, CommandsStandForEntryPathsAndTextsShowAsTheyAre) {
  PopupMenu menu = sampleMenu();
  std::vector<std::vector<int32_t>> paths;
  auto handle = static_cast<HMENU>(win32::buildNativeMenu(menu, paths));
  ASSERT_NE(handle, nullptr);
  // Paths are numbered depth first. The entry "More" has index 2 but no path of its own, since it
  // only opens the submenu, whose entries are {2, 0} and {2, 1}.
  const std::vector<std::vector<int32_t>> expected{{0}, {1}, {2, 0}, {2, 1}, {3}};
  EXPECT_EQ(paths, expected);
  ASSERT_EQ(GetMenuItemCount(handle), 4);
  char text[64] = {};
  GetMenuStringA(handle, 1, text, sizeof text, MF_BYPOSITION);
  // Win32 reads a single & as the mark of a shortcut letter, so it is doubled in the native text
  // to show as one.
  EXPECT_STREQ(text, "Two && Three");
  EXPECT_EQ(GetMenuState(handle, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  EXPECT_NE(GetMenuState(handle, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
  HMENU sub = GetSubMenu(handle, 2);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(GetMenuItemCount(sub), 2);
  EXPECT_NE(GetMenuState(sub, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
  // Command c is the entry paths[c - 1].
  EXPECT_EQ(GetMenuItemID(sub, 1), 4u);
  EXPECT_EQ(GetMenuItemID(handle, 3), 5u);
  // The menu was never attached to a window, so Windows would not free it by itself.
  win32::destroyNativeMenu(handle);
}

TEST_F(FrameWindow, APopUpMenuAnswersTheEntryChosenInASubMenu) {
  PopupMenu menu = sampleMenu();
  std::vector<int32_t> path;
  // Must exist before popupMenu is called, since that call does not return until the menu has
  // closed.
  wintest::MenuClicker clicker({2, 1});
  EXPECT_TRUE(frame->popupMenu(menu, {20, 30}, path));
  EXPECT_TRUE(clicker.done());
  EXPECT_EQ(path, (std::vector<int32_t>{2, 1}));
  ASSERT_EQ(clicker.seen().size(), 2u);
  // One list of texts for each menu level opened, in order: the main menu, then the submenu.
  EXPECT_EQ(clicker.seen()[0], (std::vector<std::string>{"One", "Two && Three", "More", "Last"}));
  EXPECT_EQ(clicker.seen()[1], (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(FrameWindow, APopUpMenuCancelledWithEscapeAnswersNothing) {
  PopupMenu menu = sampleMenu();
  // Holds an old answer that the cancelled menu must clear, as well as returning false.
  std::vector<int32_t> path{1};
  wintest::MenuClicker clicker({});
  EXPECT_FALSE(frame->popupMenu(menu, {20, 30}, path));
  EXPECT_TRUE(clicker.done());
  EXPECT_TRUE(path.empty());
}

}  // namespace
