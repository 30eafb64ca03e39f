// Pop-up menus of an option menu in a real X11 window: the user (a thread
// of its own with its own connection) clicks the menu open and acts on the
// pop-up while the frame waits in it.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "gui/cframe.h"
#include "gui/native_frame_backend.h"
#include "gui/coptionmenu.h"
#include "gui/x11/x11_common.h"
#include "tests/window/x11_fixture.h"

namespace {

class Listener : public CControlListener {
 public:
  void valueChanged(CDrawContext*, CControl* control) override { changes.push_back(control); }
  std::vector<CControl*> changes;
};

// Where entry i of a pop-up window lies on the screen (its centre).
CPoint entryCentre(const CRect& popup, int32_t i) {
  return {popup.left + 40, popup.top + x11::kMenuBorder + i * x11::kMenuRowHeight + x11::kMenuRowHeight / 2};
}

// A frame at (40, 30) of the screen with the menu "One", "Two", "More" >
// ("Alpha", "Beta"), "Four" at its top-left corner; "One" is current.
class PopupInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
    host = x.createHostWindow(300, 200, 40, 30);
    frame = std::make_unique<CFrame>(CRect{0, 0, 300, 200}, reinterpret_cast<void*>(host), nullptr,
                                       createNativeFrameBackend);
    menu = new COptionMenu({10, 10, 110, 30}, &listener, 7);
    menu->addEntry("One");
    menu->addEntry("Two");
    sub = new COptionMenu({0, 0, 0, 0}, &listener, 8);
    sub->addEntry("Alpha");
    sub->addEntry("Beta");
    menu->addEntry(sub, "More");
    menu->addEntry("Four");
    frame->addView(menu);
    frame->idle();
  }

  // The user clicks the menu open and runs script on the pop-up window
  // (its place on the screen), while this thread idles the frame.
  void withPopup(const std::function<void(xtest::Connection&, const CRect&)>& script) {
    std::atomic<bool> done{false};
    std::thread user([&] {
      xtest::Connection u;
      u.watchMappedWindows();
      u.click(40 + 20, 30 + 20);
      Window popup = u.nextMapped();
      if (popup == 0) {
        ADD_FAILURE() << "no pop-up appeared";
        std::abort();  // the frame would wait in its menu forever
      }
      script(u, u.screenRect(popup));
      done = true;
    });
    bool finished = xtest::until([&] { frame->idle(); }, [&] { return done.load(); }, 20000);
    user.join();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(menu->isOpen());
  }

  xtest::Connection x;
  Window host = 0;
  std::unique_ptr<CFrame> frame;
  Listener listener;
  COptionMenu* menu = nullptr;
  COptionMenu* sub = nullptr;
};

TEST_F(PopupInWindow, AClickOnAnEntryChoosesIt) {
  CRect where;
  withPopup([&](xtest::Connection& u, const CRect& popup) {
    where = popup;
    CPoint p = entryCentre(popup, 3);
    u.click(p.x, p.y);
  });
  // Below the menu field, on the screen.
  EXPECT_EQ(where.left, 40 + 10);
  EXPECT_EQ(where.top, 30 + 30);
  EXPECT_EQ(where.height(), 4 * x11::kMenuRowHeight + 2 * x11::kMenuBorder);
  ASSERT_EQ(listener.changes.size(), 1u);
  EXPECT_EQ(listener.changes[0], menu);
  EXPECT_EQ(menu->getValue(), 3.0f);
}

TEST_F(PopupInWindow, AnEntryOfASubMenuReachesTheSubMenu) {
  withPopup([&](xtest::Connection& u, const CRect& popup) {
    CPoint more = entryCentre(popup, 2);
    u.moveTo(more.x, more.y);
    Window second = u.nextMapped();
    ASSERT_NE(second, 0u);
    CRect subRect = u.screenRect(second);
    EXPECT_EQ(subRect.left, popup.right - x11::kMenuBorder);  // beside its entry
    EXPECT_EQ(subRect.top, popup.top + 2 * x11::kMenuRowHeight);
    CPoint beta = entryCentre(subRect, 1);
    u.moveTo(subRect.left + 5, more.y);  // along the entry into the sub-menu
    u.click(beta.x, beta.y);
  });
  ASSERT_EQ(listener.changes.size(), 1u);
  EXPECT_EQ(listener.changes[0], sub);
  EXPECT_EQ(sub->getValue(), 1.0f);
  EXPECT_EQ(menu->getValue(), 0.0f);
  EXPECT_EQ(menu->getLastMenu(), sub);
}

TEST_F(PopupInWindow, EscapeAClickOutsideAndAKeyboardChoice) {
  struct Case {
    const char* name;
    std::function<void(xtest::Connection&, const CRect&)> act;
    int32_t chosen;  // the value afterwards; -1: nothing chosen
  };
  const Case cases[] = {
      {"Escape", [](xtest::Connection& u, const CRect&) { u.key(XK_Escape); }, -1},
      {"click outside", [](xtest::Connection& u, const CRect&) { u.click(900, 700); }, -1},
      // The release of the opening click over no entry chooses nothing; a
      // press on the border neither.
      {"border", [](xtest::Connection& u, const CRect& r) {
         u.click(r.left, r.top);
         u.key(XK_Escape);
       }, -1},
      {"Down Down Return", [](xtest::Connection& u, const CRect&) {
         u.key(XK_Down);
         u.key(XK_Down);
         u.key(XK_Return);
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.changes.clear();
    menu->setValue(0);
    withPopup(c.act);
    if (c.chosen < 0) {
      EXPECT_TRUE(listener.changes.empty());
      EXPECT_EQ(menu->getValue(), 0.0f);
    } else {
      EXPECT_EQ(listener.changes.size(), 1u);
      EXPECT_EQ(menu->getValue(), static_cast<float>(c.chosen));
    }
  }
}

TEST_F(PopupInWindow, TheEntryUnderTheMouseIsHighlightedAndTheCurrentOneMarked) {
  menu->setValue(1);
  withPopup([&](xtest::Connection& u, const CRect& popup) {
    CPoint four = entryCentre(popup, 3);
    u.moveTo(four.x, four.y);
    Window w = 0;
    // The window under the pointer is the pop-up.
    Window root = 0;
    int rx, ry, wx, wy;
    unsigned int mask;
    XQueryPointer(u.display(), u.root(), &root, &w, &rx, &ry, &wx, &wy, &mask);
    ASSERT_NE(w, 0u);
    auto rowColour = [&](const PixelBuffer& p, int32_t row) {
      return p.at(3, x11::kMenuBorder + row * x11::kMenuRowHeight + 2);
    };
    PixelBuffer shot;
    EXPECT_TRUE(xtest::until([] {}, [&] {
      shot = u.screenshot(w);
      return rowColour(shot, 3) != rowColour(shot, 0);
    }));
    EXPECT_EQ(rowColour(shot, 0), rowColour(shot, 1));
    EXPECT_EQ(rowColour(shot, 0), rowColour(shot, 2));
    // The mark of the current entry: ink in the middle of its first column.
    const int32_t mid = x11::kMenuRowHeight / 2;
    EXPECT_NE(shot.at(x11::kMenuBorder + 10, x11::kMenuBorder + 1 * x11::kMenuRowHeight + mid), rowColour(shot, 1));
    EXPECT_EQ(shot.at(x11::kMenuBorder + 10, x11::kMenuBorder + 0 * x11::kMenuRowHeight + mid), rowColour(shot, 0));
    u.key(XK_Escape);
  });
  EXPECT_TRUE(listener.changes.empty());
}

// A menu taller than the screen (1024 x 768) goes on in further columns; a
// sub-menu without room on the right opens on the left of its entry.
TEST(PopupAtTheScreensEdge, ColumnsAndASubMenuOnTheLeft) {
  if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
  xtest::Connection x;
  Window host = x.createHostWindow(200, 60, 800, 0);
  CFrame frame({0, 0, 200, 60}, reinterpret_cast<void*>(host), nullptr, createNativeFrameBackend);
  Listener listener;
  auto* menu = new COptionMenu({0, 0, 100, 20}, &listener, 7);
  char text[16];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(text, sizeof(text), "Entry %d", i);
    menu->addEntry(text);
  }
  auto* sub = new COptionMenu({0, 0, 0, 0}, &listener, 8);
  sub->addEntry("Left");
  menu->addEntry(sub, "Last");  // entry 100
  frame.addView(menu);
  frame.idle();

  const int32_t rows = (768 - 2 * x11::kMenuBorder) / x11::kMenuRowHeight;
  auto run = [&](const std::function<void(xtest::Connection&, const CRect&)>& script) {
    std::atomic<bool> done{false};
    std::thread user([&] {
      xtest::Connection u;
      u.watchMappedWindows();
      u.click(800 + 20, 10);
      Window popup = u.nextMapped();
      if (popup == 0) std::abort();  // the frame would wait in its menu forever
      script(u, u.screenRect(popup));
      done = true;
    });
    EXPECT_TRUE(xtest::until([&] { frame.idle(); }, [&] { return done.load(); }, 20000));
    user.join();
  };
  // Entry 50: second column, row 50 - rows. The menu is moved left so that
  // its three columns fit on the screen.
  run([&](xtest::Connection& u, const CRect& popup) {
    EXPECT_EQ(popup.height(), rows * x11::kMenuRowHeight + 2 * x11::kMenuBorder);
    EXPECT_LE(popup.right, 1024);
    const int32_t columnWidth = (popup.width() - 2 * x11::kMenuBorder) / 3;
    u.click(popup.left + x11::kMenuBorder + columnWidth + 30,
            popup.top + x11::kMenuBorder + (50 - rows) * x11::kMenuRowHeight + x11::kMenuRowHeight / 2);
  });
  EXPECT_EQ(menu->getValue(), 50.0f);

  run([&](xtest::Connection& u, const CRect& popup) {
    const int32_t columnWidth = (popup.width() - 2 * x11::kMenuBorder) / 3;
    const int32_t row = 100 - 2 * rows;
    const int x = popup.right - x11::kMenuBorder - columnWidth / 2;
    const int y = popup.top + x11::kMenuBorder + row * x11::kMenuRowHeight + x11::kMenuRowHeight / 2;
    u.moveTo(x, y);
    Window second = u.nextMapped();
    ASSERT_NE(second, 0u);
    CRect left = u.screenRect(second);
    EXPECT_EQ(left.right, popup.right - x11::kMenuBorder - columnWidth);
    u.click(left.left + 10, left.top + x11::kMenuBorder + x11::kMenuRowHeight / 2);
  });
  EXPECT_EQ(menu->getLastMenu(), sub);
  EXPECT_EQ(sub->getValue(), 0.0f);
  EXPECT_EQ(listener.changes.size(), 2u);
}

}  // namespace
