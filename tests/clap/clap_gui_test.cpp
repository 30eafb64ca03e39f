// Tonmark.clap's editor in a real X11 window (a private Xvfb), driven as a
// host and a player drive it: created, embedded with set_parent, shown and
// idled by the host's timer; a knob dragged with the mouse reaches the host
// as a gesture with its values through the audio thread's output events;
// hidden, shown, destroyed and created again a hundred times without
// leaking a window or a connection.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "gui/cframe.h"
#include "gui/cknob.h"
#include "gui/coptionmenu.h"
#include "gui/x11/x11_common.h"
#include "platform/plugin_places.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"
#include "tests/clap/clap_host.h"
#include "tests/support/scratch.h"
#include "tests/window/x11_fixture.h"

namespace {

using clapabi::GuiResizeHints;
using clapabi::PluginGui;
using clapabi::kWindowApiX11;
using clapabi::kEventParamGestureBegin;
using clapabi::kEventParamGestureEnd;
using clapabi::kEventParamValue;
using claphost::ParamEvent;

// Host callback for the effects opened in-process. It reports VST version 2400 and answers 0 to
// every other request.
VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Gives each test the loaded CLAP library and an X11 connection of its own for the host's side.
// Without an X server SetUp skips the test before either is ready, and the test body does not run.
class ClapEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string scratch = testscratch::file("clap_gui");
    // Settings left by an earlier run could change what the editor shows, so they are removed
    // before the plug-in is loaded.
    std::remove((scratch + "_settings").c_str());
    // The variables are set before the library is loaded, so none of its code can run with the
    // user's own paths in place.
    setenv("TONMARK_SETTINGS_FILE", (scratch + "_settings").c_str(), 1);
    setenv("TONMARK_MESSAGE_LOG", (scratch + "_messages").c_str(), 1);
    ASSERT_TRUE(library.load(std::string(TONMARK_PLUGIN_DIR) + "/Tonmark.clap")) << library.error();
    connection = std::make_unique<xtest::Connection>();
  }

  // Where the default skin puts the control of a tag, from the same editor
  // opened in-process.
  template <typename View>
  CRect viewRect(int32_t tag) {
    // Opens a second effect in a window of its own, walks the views of its frame and closes it
    // again. The rectangle is relative to the editor, so callers add the window's place on the
    // screen. It stays empty if nothing matches, which callers check by comparing right with left.
    auto effect = std::make_unique<AmpEffect>(quietHost, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
    CRect rect;
    ERect* r = nullptr;
    effect->getEditor()->getRect(&r);
    const Window host = connection->createHostWindow(r->right, r->bottom);
    effect->dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(host), 0);
    CFrame* frame = static_cast<SkinEditor*>(effect->getEditor())->getFrame();
    for (int32_t i = 0; frame != nullptr && i < frame->getNbViews(); ++i) {
      // The cast passes over views of another class, so a view counts only if both its type and
      // its tag fit.
      auto* view = dynamic_cast<View*>(frame->getView(i));
      if (view != nullptr && view->getTag() == tag) rect = view->getViewSize();
    }
    // The editor closes before its parent window is destroyed, so it never has to clean up inside
    // a window that is gone.
    effect->dispatcher(effEditClose, 0, 0, nullptr, 0);
    connection->destroyWindow(host);
    return rect;
  }

  // The editor of in embedded in host and shown.
  static bool embed(claphost::Instance& in, Window host) {
    // The calls run in this order and stop at the first that fails. The false passed to create
    // asks for an embedded editor, not a floating one.
    const PluginGui* gui = in.gui();
    clapabi::Window parent{};
    parent.api = kWindowApiX11;
    parent.x11 = host;
    return gui->create(in.plugin(), kWindowApiX11, false) && gui->setParent(in.plugin(), &parent) &&
           gui->show(in.plugin());
  }

  // Test bodies hold their instances as locals, so these are gone before the library is released.
  claphost::Library library;
  std::unique_ptr<xtest::Connection> connection;
};

TEST_F(ClapEditor, AnnouncesAnEmbeddedX11EditorOfTheSkinsSize) {
  claphost::Instance in(library, "com.velkora.tonmark");
  ASSERT_TRUE(in.ok());
  const PluginGui* gui = in.gui();
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->isApiSupported(in.plugin(), "x11", false));
  EXPECT_FALSE(gui->isApiSupported(in.plugin(), "x11", true));
  EXPECT_FALSE(gui->isApiSupported(in.plugin(), "wayland", false));
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui->getPreferredApi(in.plugin(), &api, &floating));
  EXPECT_STREQ(api, "x11");
  EXPECT_FALSE(floating);
  // A refused floating editor must leave nothing behind, or the embedded create that follows would
  // fail as a second one.
  EXPECT_FALSE(gui->create(in.plugin(), "x11", true));
  ASSERT_TRUE(gui->create(in.plugin(), "x11", false));
  EXPECT_FALSE(gui->create(in.plugin(), "x11", false));  // once
  // The editor lives on this one timer of the host, and destroy has to give it back, as the last
  // check shows.
  EXPECT_EQ(in.timerCount(), 1u);

  // Opened in-process for comparison: the size the CLAP editor reports must be that of the skin.
  auto effect = std::make_unique<AmpEffect>(quietHost, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
  ERect* r = nullptr;
  effect->getEditor()->getRect(&r);
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(gui->getSize(in.plugin(), &w, &h));
  EXPECT_EQ(w, static_cast<uint32_t>(r->right - r->left));
  EXPECT_EQ(h, static_cast<uint32_t>(r->bottom - r->top));
  EXPECT_FALSE(gui->canResize(in.plugin()));
  GuiResizeHints hints{};
  EXPECT_FALSE(gui->getResizeHints(in.plugin(), &hints));
  EXPECT_TRUE(gui->setSize(in.plugin(), w, h));
  EXPECT_FALSE(gui->setSize(in.plugin(), w + 10, h));
  // One side too large and one too small: both must come back as the fixed size.
  uint32_t aw = w + 50, ah = h / 2;
  ASSERT_TRUE(gui->adjustSize(in.plugin(), &aw, &ah));
  EXPECT_EQ(aw, w);
  EXPECT_EQ(ah, h);
  EXPECT_FALSE(gui->setScale(in.plugin(), 2.0));
  // The handle is not zero, so it is the name of the window system that gets this parent refused.
  clapabi::Window bad{};
  bad.api = "win32";
  bad.x11 = 1;
  EXPECT_FALSE(gui->setParent(in.plugin(), &bad));
  EXPECT_FALSE(gui->setParent(in.plugin(), nullptr));
  gui->destroy(in.plugin());
  EXPECT_EQ(in.timerCount(), 0u);
}

TEST_F(ClapEditor, DraggingAKnobReachesTheHostAsAGestureThroughTheAudioThread) {
  const CRect knob = viewRect<CKnob>(6);  // "Tone"
  ASSERT_GT(knob.right, knob.left);
  claphost::Instance in(library, "com.velkora.tonmark");
  ASSERT_TRUE(in.ok());
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(in.gui()->getSize(in.plugin(), &w, &h));
  const Window host = connection->createHostWindow(static_cast<int>(w), static_cast<int>(h));
  ASSERT_TRUE(embed(in, host));
  ASSERT_EQ(connection->childCount(host), 1);
  ASSERT_TRUE(in.activate(44100.0, 64));
  const double before = in.value(6);

  // The mouse moves in screen coordinates, so the middle of the knob is added to the place of the
  // host window.
  const CRect at = connection->screenRect(host);
  const int x = at.left + (knob.left + knob.right) / 2;
  const int y = at.top + (knob.top + knob.bottom) / 2;
  connection->moveTo(x, y);
  connection->press();
  // Six steps of 10 pixels upwards, 60 in all, which must raise the value.
  for (int dy = 10; dy <= 60; dy += 10) connection->moveTo(x, y - dy);
  connection->release();

  std::vector<ParamEvent> out;
  std::vector<float> l(64), r(64);
  const auto ended = [&] { return !out.empty() && out.back().type == kEventParamGestureEnd; };
  // Each round lets the editor handle its mouse events in the timer and then runs an audio block,
  // which carries the edits out as events. The rounds go on until the end of the gesture has
  // arrived, since one block need not bring everything.
  ASSERT_TRUE(xtest::until(
      [&] {
        in.fireTimers();
        in.process({l.data(), r.data()}, {l.data(), r.data()}, 64, {}, &out);
      },
      ended));
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.front().type, kEventParamGestureBegin);
  for (const ParamEvent& e : out) EXPECT_EQ(e.param, 6u);
  // The events between the first and the last must be values. Writing i + 1 < size avoids
  // subtracting from an unsigned size.
  for (size_t i = 1; i + 1 < out.size(); ++i) EXPECT_EQ(out[i].type, kEventParamValue) << i;
  EXPECT_GT(in.value(6), before);
  // The last value sent before the gesture ends must be the one the plug-in holds, or the host's
  // automation would end somewhere else.
  EXPECT_EQ(out[out.size() - 2].value, in.value(6));
  EXPECT_GE(in.flushRequests.load(), 1);
  EXPECT_GE(in.dirtyMarks.load(), 1);
  EXPECT_TRUE(in.threadFaults().empty()) << in.threadFaults().front();

  // A value from the host moves the knob; it is no edit of the user's.
  out.clear();
  // Sent back as an edit, the host's own value could be recorded as new automation, so the output
  // must stay empty even after the editor's timer has run.
  in.process({l.data(), r.data()}, {l.data(), r.data()}, 64, {{3, kEventParamValue, 6, 0.1}}, &out);
  in.fireTimers();
  EXPECT_TRUE(out.empty());
  EXPECT_FLOAT_EQ(static_cast<float>(in.value(6)), 0.1f);

  in.deactivate();
  in.gui()->destroy(in.plugin());
  connection->destroyWindow(host);
}

// A quick setting sets values as the plain VST 2 setParameter does: no
// automation, but the host reads the values again.
TEST_F(ClapEditor, AQuickSettingMakesTheHostReadTheValuesAgain) {
  const CRect menu = viewRect<COptionMenu>(kWizardFirstTag);
  ASSERT_GT(menu.right, menu.left);
  claphost::Instance in(library, "com.velkora.tonmark");
  ASSERT_TRUE(in.ok());
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(in.gui()->getSize(in.plugin(), &w, &h));
  const Window host = connection->createHostWindow(static_cast<int>(w), static_cast<int>(h));
  ASSERT_TRUE(embed(in, host));
  // Lets the freshly opened editor settle first, so that a rescan caused by opening it is not
  // taken for one caused by the menu.
  in.fireTimers();
  const int rescans = in.rescans.load();
  std::vector<double> before;
  for (uint32_t i = 0; i < 11; ++i) before.push_back(in.value(i));

  const CRect at = connection->screenRect(host);
  std::atomic<bool> done{false};
  // The open menu keeps fireTimers from returning until a choice is made, so the clicks have to
  // come from a second thread, with its own connection to the X server.
  std::thread user([&] {
    xtest::Connection u;
    // Has to come before the click, or the popup could be mapped unnoticed.
    u.watchMappedWindows();
    u.click(at.left + (menu.left + menu.right) / 2, at.top + (menu.top + menu.bottom) / 2);
    Window popup = u.nextMapped();
    if (popup == 0) std::abort();  // the editor would wait in its menu forever
    const CRect r = u.screenRect(popup);
    // Row 3: "Heavy compression" (row 0 is the menu's title).
    u.click(r.left + 40, r.top + x11::kMenuBorder + 3 * x11::kMenuRowHeight + x11::kMenuRowHeight / 2);
    done = true;
  });
  EXPECT_TRUE(xtest::until([&] { in.fireTimers(); }, [&] { return done.load(); }, 20000));
  // The thread uses locals of this test by reference, so it must end before they do.
  user.join();
  std::vector<ParamEvent> out;
  // The request to read the values again may come after the menu has closed, so timers and flushes
  // go on until the count rises above the one noted before.
  EXPECT_TRUE(xtest::until(
      [&] {
        in.fireTimers();
        in.flush({}, &out);
      },
      [&] { return in.rescans.load() > rescans; }));
  // One changed parameter is enough, as a setting may leave others at the value they had.
  bool changed = false;
  for (uint32_t i = 0; i < 11; ++i) changed = changed || in.value(i) != before[i];
  EXPECT_TRUE(changed);
  for (const ParamEvent& e : out) EXPECT_NE(e.type, kEventParamValue) << e.param;
  // Once read, nothing more is asked.
  const int after = in.rescans.load();
  in.fireTimers();
  EXPECT_EQ(in.rescans.load(), after);
  in.gui()->destroy(in.plugin());
  connection->destroyWindow(host);
}

TEST_F(ClapEditor, HiddenShownAndReopenedAHundredTimesWithoutALeak) {
  claphost::Instance in(library, "com.velkora.tonmark");
  ASSERT_TRUE(in.ok());
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(in.gui()->getSize(in.plugin(), &w, &h));
  const Window host = connection->createHostWindow(static_cast<int>(w), static_cast<int>(h));

  ASSERT_TRUE(embed(in, host));
  in.fireTimers();
  ASSERT_EQ(connection->childCount(host), 1);
  ASSERT_TRUE(in.gui()->hide(in.plugin()));
  connection->sync();
  EXPECT_EQ(connection->childCount(host), 0);
  ASSERT_TRUE(in.gui()->show(in.plugin()));
  EXPECT_EQ(connection->childCount(host), 1);
  in.gui()->destroy(in.plugin());
  connection->sync();
  EXPECT_EQ(connection->childCount(host), 0);

  // Counted after one full round of opening and closing, so that files opened once and kept are
  // part of the base. An X11 connection holds a file descriptor, so one left open in each of the
  // 100 rounds would show in the count.
  const int files = xtest::openFileCount();
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(embed(in, host)) << i;
    in.fireTimers();
    ASSERT_EQ(connection->childCount(host), 1) << i;
    in.gui()->destroy(in.plugin());
    ASSERT_EQ(in.timerCount(), 0u) << i;
  }
  connection->sync();
  EXPECT_EQ(connection->childCount(host), 0);
  EXPECT_EQ(xtest::openFileCount(), files);
  connection->destroyWindow(host);
}

}  // namespace
