// Messages on Linux: a modal dialog of our own where there is a display and
// no message log, standard error without a display, the log when it is set.
// The user is a thread of its own that finds the dialog and closes it.

#include <gtest/gtest.h>

// Before Xlib, whose None macro clashes with MessageIcon::None.
#include "platform/message_box.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "gui/cframe.h"
#include "gui/native_frame_backend.h"
#include "tests/window/x11_fixture.h"

namespace {

struct Seen {
  std::string title;
  CRect rect;
};

// Shows the message and lets the user close the dialog with close(); what
// the user saw of it is returned.
Seen showAndClose(const char* title, const char* text,
                  const std::function<void(xtest::Connection&, const CRect&)>& close) {
  Seen seen;
  xtest::Connection u;
  u.watchMappedWindows();
  std::thread user([&] {
    bool overrideRedirect = true;
    Window dialog = 0;
    while (overrideRedirect) dialog = u.nextMapped(10000, &overrideRedirect);
    if (dialog == 0) {
      ADD_FAILURE() << "no dialog appeared";
      std::abort();  // the message would wait forever
    }
    char* name = nullptr;
    if (XFetchName(u.display(), dialog, &name) && name != nullptr) {
      seen.title = name;
      XFree(name);
    }
    seen.rect = u.screenRect(dialog);
    close(u, seen.rect);
  });
  platform::showMessage(title, text);
  user.join();
  return seen;
}

class MessageDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
    unsetenv("TONMARK_MESSAGE_LOG");
  }
};

TEST_F(MessageDialog, ReturnEscapeAndTheOKButtonCloseIt) {
  // The toolkit is linked, so the dialog is the message sink.
  CFrame linked({0, 0, 1, 1}, nullptr, nullptr, createNativeFrameBackend);
  struct Case {
    const char* name;
    std::function<void(xtest::Connection&, const CRect&)> close;
  };
  auto keyIn = [](unsigned long keysym) {
    return [keysym](xtest::Connection& u, const CRect& r) {
      u.moveTo(r.left + 5, r.top + 5);
      u.key(keysym);
    };
  };
  const Case cases[] = {
      {"Return", keyIn(XK_Return)},
      {"Escape", keyIn(XK_Escape)},
      // A press on the text does nothing; OK sits at the bottom, centred.
      {"OK", [](xtest::Connection& u, const CRect& r) {
         u.click(r.left + 10, r.top + 10);
         u.click((r.left + r.right) / 2, r.bottom - 20 - 13);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen = showAndClose("Skin Error", "Missing tag x for object knob", c.close);
    EXPECT_EQ(seen.title, "Skin Error");
  }
}

TEST_F(MessageDialog, EachLineBreakStartsALine) {
  auto escape = [](xtest::Connection& u, const CRect& r) {
    u.moveTo(r.left + 5, r.top + 5);
    u.key(XK_Escape);
  };
  CFrame linked({0, 0, 1, 1}, nullptr, nullptr, createNativeFrameBackend);
  Seen one = showAndClose("XML error", "one line", escape);
  Seen three = showAndClose("XML error", "first\nsecond\r\nthird", escape);
  EXPECT_EQ(three.rect.height() - one.rect.height(), 2 * 18);
  // A line too wide for the dialog goes on in further lines rather than
  // being cut off.
  std::string path = "Bitmap not found:";
  for (int i = 0; i < 40; ++i) path += " folder" + std::to_string(i);
  Seen wrapped = showAndClose("Bitmap not found", path.c_str(), escape);
  EXPECT_GT(wrapped.rect.height(), one.rect.height());
  EXPECT_LE(wrapped.rect.width(), 1000 + 2 * 20);
}

TEST_F(MessageDialog, WithoutADisplayTheMessageGoesToStandardError) {
  CFrame linked({0, 0, 1, 1}, nullptr, nullptr, createNativeFrameBackend);
  unsetenv("DISPLAY");
  testing::internal::CaptureStderr();
  platform::showMessage("Missing file", "skin.xml\nnot found");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Missing file] skin.xml\nnot found\n");
}

TEST_F(MessageDialog, WithAMessageLogNothingIsShown) {
  CFrame linked({0, 0, 1, 1}, nullptr, nullptr, createNativeFrameBackend);
  const std::string log = testing::TempDir() + "x11_dialog_log";
  std::remove(log.c_str());
  setenv("TONMARK_MESSAGE_LOG", log.c_str(), 1);
  platform::showMessage("Preset loader", "two\nlines");
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "Preset loader\ttwo\\nlines\n");
}

}  // namespace
