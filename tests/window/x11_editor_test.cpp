// The amplifier's editor with the default skin in a real X11 window (a
// private Xvfb), driven as a player drives it: the host hears the gestures
// of a knob drag, the skin selector's pop-up chooses, the hint line follows
// the mouse, and the window shows exactly the off-screen rendering.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/cframe.h"
#include "gui/cknob.h"
#include "gui/coptionmenu.h"
#include "gui/x11/x11_common.h"
#include "plugin/amp_effect.h"
#include "skin/displays.h"
#include "skin/skin_editor.h"
#include "tests/support/host_files.h"
#include "tests/support/vst_host.h"
#include "tests/window/x11_fixture.h"

namespace {

struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  float value;
};
std::vector<HostCall>& heard() {
  static std::vector<HostCall> calls;
  return calls;
}

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
    heard().push_back({opcode, index, opt});
  return 0;
}

// The built plug-in folder with its skins; settings and messages in files
// of the test's own.
class EditorInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
    files.emplace("x11_editor");
    heard().clear();
  }

  // A new effect with its editor open in a new host window at (x, y).
  struct Instance {
    std::unique_ptr<AmpEffect> effect;
    SkinEditor* editor = nullptr;
    Window host = 0;
    Window window = 0;
  };
  Instance open(int x = 0, int y = 0) {
    Instance in;
    in.effect = std::make_unique<AmpEffect>(host, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
    in.editor = dynamic_cast<SkinEditor*>(in.effect->getEditor());
    if (in.editor == nullptr) return in;
    ERect* r = nullptr;
    in.editor->getRect(&r);
    in.host = connection.createHostWindow(r->right, r->bottom, x, y);
    in.effect->dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(in.host), 0);
    in.window = connection.firstChild(in.host);
    return in;
  }
  static void idle(const Instance& in) { in.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0); }

  template <typename View>
  static View* find(const Instance& in, int32_t tag) {
    CFrame* frame = in.editor->getFrame();
    for (int32_t i = 0; i < frame->getNbViews(); ++i) {
      auto* v = dynamic_cast<View*>(frame->getView(i));
      if (v != nullptr && v->getTag() == tag) return v;
    }
    return nullptr;
  }
  // The centre of a view on the screen (the host window is at x0, y0).
  static CPoint centre(const CView* v, int x0 = 0, int y0 = 0) {
    CRect r = v->getViewSize();
    return {x0 + (r.left + r.right) / 2, y0 + (r.top + r.bottom) / 2};
  }
  std::string messages() const { return files->messages(); }

  xtest::Connection connection;
  std::optional<testsupport::HostFiles> files;
};

TEST_F(EditorInWindow, DraggingAKnobTellsTheHostTheWholeGesture) {
  Instance in = open();
  ASSERT_NE(in.editor, nullptr);
  ASSERT_NE(in.window, 0u);
  CKnob* knob = find<CKnob>(in, 6);  // "Tone"
  ASSERT_NE(knob, nullptr);
  const float before = in.effect->getParameter(6);
  const CPoint c = centre(knob);
  connection.moveTo(c.x, c.y);
  connection.press();
  // Upwards turns the knob up; the drag continues above the window.
  for (int dy = 10; dy <= 60; dy += 10) connection.moveTo(c.x, c.y - dy);
  connection.release();
  ASSERT_TRUE(xtest::until([&] { idle(in); },
                           [&] { return !heard().empty() && heard().back().opcode == audioMasterEndEdit; }));
  const std::vector<HostCall> calls = heard();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
  EXPECT_EQ(calls.front().index, 6);
  for (size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[i].index, 6);
  }
  EXPECT_EQ(calls.back().index, 6);
  EXPECT_GT(in.effect->getParameter(6), before);
  EXPECT_EQ(calls[calls.size() - 2].value, in.effect->getParameter(6));
  EXPECT_EQ(knob->getValue(), in.effect->getParameter(6));
}

TEST_F(EditorInWindow, TheSkinSelectorsPopUpChoosesASkin) {
  Instance in = open();
  ASSERT_NE(in.editor, nullptr);
  auto* selector = find<COptionMenu>(in, SkinEditor::kSkinSelectorTag);
  ASSERT_NE(selector, nullptr);
  // An entry other than the current skin.
  ASSERT_GE(selector->getNbEntries(), 2);
  const int32_t compact = selector->getCurrentIndex() == 0 ? 1 : 0;
  std::atomic<bool> done{false};
  std::thread user([&] {
    xtest::Connection u;
    u.watchMappedWindows();
    CPoint c = centre(selector);
    u.click(c.x, c.y);
    Window popup = u.nextMapped();
    if (popup == 0) std::abort();  // the editor would wait in its menu forever
    CRect r = u.screenRect(popup);
    u.click(r.left + 40, r.top + x11::kMenuBorder + compact * x11::kMenuRowHeight + x11::kMenuRowHeight / 2);
    done = true;
  });
  EXPECT_TRUE(xtest::until([&] { idle(in); }, [&] { return done.load(); }, 20000));
  user.join();
  // The choice is stored and told; the selector then shows no entry.
  EXPECT_NE(messages().find("SKIN SELECTED!"), std::string::npos) << messages();
  std::ifstream stored(files->settings);
  std::string line;
  std::getline(stored, line);
  EXPECT_EQ(line, compact == 1 ? "SkinName=skin" : "SkinName=compact");
  EXPECT_EQ(selector->getValue(), static_cast<float>(selector->getNbEntries()));
}

// The host destroys its window while the skin selector's pop-up is open (a
// host thread of its own, or the window system, does so while the editor's
// thread waits in the menu): the menu ends without a choice, and the editor
// closes and opens again as usual.
TEST_F(EditorInWindow, AHostWindowDestroyedUnderAnOpenPopUpEndsIt) {
  Instance in = open();
  ASSERT_NE(in.editor, nullptr);
  auto* selector = find<COptionMenu>(in, SkinEditor::kSkinSelectorTag);
  ASSERT_NE(selector, nullptr);
  std::mutex m;
  std::condition_variable changed;
  std::atomic<bool> destroyed{false};
  bool returned = false;
  bool released = false;
  std::thread user([&] {
    xtest::Connection u;
    u.watchMappedWindows();
    CPoint c = centre(selector);
    u.click(c.x, c.y);
    Window popup = u.nextMapped();
    if (popup == 0) std::abort();  // the editor would wait in its menu forever
    const CRect r = u.screenRect(popup);
    u.destroyWindow(in.host);
    destroyed = true;
    std::unique_lock<std::mutex> lock(m);
    if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return returned; })) {
      // Still waiting in the menu: a click on its first entry lets the test end.
      released = true;
      lock.unlock();
      u.click(r.left + 40, r.top + x11::kMenuBorder + x11::kMenuRowHeight / 2);
    }
  });
  // The click reaches the editor at an idle, which then waits in the menu
  // until the window is gone.
  const bool ended =
      xtest::until([&] { idle(in); }, [&] { return destroyed.load() && !selector->isOpen(); }, 20000);
  {
    std::lock_guard<std::mutex> lock(m);
    returned = true;
  }
  changed.notify_all();
  user.join();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(released) << "the pop-up stayed open after its window was destroyed";
  EXPECT_EQ(messages().find("SKIN SELECTED!"), std::string::npos) << messages();
  in.effect->dispatcher(effEditClose, 0, 0, nullptr, 0);
  idle(in);
  EXPECT_EQ(in.editor->getFrame(), nullptr);
  // A new window for the same editor.
  in.host = connection.createHostWindow(300, 200);
  EXPECT_EQ(in.effect->dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(in.host), 0), 1);
  idle(in);
  in.effect->dispatcher(effEditClose, 0, 0, nullptr, 0);
}

TEST_F(EditorInWindow, TheHintLineFollowsTheMouse) {
  Instance in = open();
  ASSERT_NE(in.editor, nullptr);
  ASSERT_NE(in.editor->hintDisplay, nullptr);
  auto hint = [&] { return std::string(in.editor->hintDisplay->getText()); };
  struct Step {
    int32_t tag;
    const char* prefix;
  };
  // The default skin names its parameters in the hint line itself.
  for (const Step& s : {Step{0, "Threshold:"}, Step{5, "Presence:"}, Step{10, "Color:"}}) {
    CKnob* knob = find<CKnob>(in, s.tag);
    ASSERT_NE(knob, nullptr) << s.tag;
    CPoint c = centre(knob);
    connection.moveTo(c.x, c.y);
    EXPECT_TRUE(xtest::until([&] { idle(in); }, [&] { return hint().rfind(s.prefix, 0) == 0; })) << hint();
  }
  // Off the editor the hint line is empty.
  connection.moveTo(1000, 700);
  EXPECT_TRUE(xtest::until([&] { idle(in); }, [&] { return hint().empty(); })) << hint();

  // While the button holds a knob, the hint stays on it wherever the mouse
  // goes (the button state comes from the server); after the release it
  // follows the mouse again.
  CPoint from = centre(find<CKnob>(in, 0));
  CPoint to = centre(find<CKnob>(in, 5));
  connection.moveTo(from.x, from.y);
  connection.press();
  EXPECT_TRUE(xtest::until([&] { idle(in); }, [&] { return in.editor->getFrame()->getEditView() != nullptr; }));
  connection.moveTo(to.x, from.y);
  EXPECT_TRUE(xtest::until([&] { idle(in); }, [&] { return in.editor->getFrame()->getMousePosition().x == to.x; }));
  for (int i = 0; i < 3; ++i) idle(in);
  EXPECT_EQ(hint().rfind("Threshold:", 0), 0u) << hint();
  connection.release();
  EXPECT_TRUE(xtest::until([&] { idle(in); }, [&] { return hint().rfind("Presence:", 0) == 0; })) << hint();
}

TEST_F(EditorInWindow, TheWindowShowsTheOffscreenRenderingOfTheSameState) {
  Instance in = open();
  ASSERT_NE(in.editor, nullptr);
  in.effect->setParameter(9, 0.8f);
  in.effect->setParameter(0, 0.25f);
  in.effect->setParameter(7, 1.0f);
  // The same state drawn without a window.
  AmpEffect offscreen(host, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
  for (int i = 0; i < 11; ++i) offscreen.setParameter(i, in.effect->getParameter(i));
  offscreen.dispatcher(effEditOpen, 0, 0, nullptr, 0);
  auto* other = dynamic_cast<SkinEditor*>(offscreen.getEditor());
  ASSERT_NE(other, nullptr);
  offscreen.dispatcher(effEditIdle, 0, 0, nullptr, 0);
  const PixelBuffer& expected = other->getFrame()->render();
  // The mouse stays away, so that the hint lines agree.
  connection.moveTo(1000, 700);
  PixelBuffer shot;
  EXPECT_TRUE(xtest::until([&] { idle(in); }, [&] {
    shot = connection.screenshot(in.window);
    return shot.pixels == expected.pixels;
  }));
  ASSERT_EQ(shot.width, expected.width);
  ASSERT_EQ(shot.height, expected.height);
  int32_t differing = 0;
  for (size_t i = 0; i < shot.pixels.size(); ++i) differing += shot.pixels[i] != expected.pixels[i];
  EXPECT_EQ(differing, 0);
}

TEST_F(EditorInWindow, OpenAndCloseAHundredTimesAndTwoAtOnce) {
  Instance in = open();
  ASSERT_NE(in.editor, nullptr);
  idle(in);
  in.effect->dispatcher(effEditClose, 0, 0, nullptr, 0);
  const int files = xtest::openFileCount();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(in.effect->dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(in.host), 0), 1);
    idle(in);
    in.effect->dispatcher(effEditClose, 0, 0, nullptr, 0);
  }
  EXPECT_EQ(connection.childCount(in.host), 0);
  EXPECT_EQ(xtest::openFileCount(), files);

  in.effect->dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(in.host), 0);
  Instance second = open(0, 400);
  ASSERT_NE(second.window, 0u);
  ASSERT_NE(connection.firstChild(in.host), 0u);
  // Each shows its own parameters.
  in.effect->setParameter(6, 0.0f);
  second.effect->setParameter(6, 1.0f);
  EXPECT_TRUE(xtest::until([&] { idle(in); idle(second); }, [&] {
    return connection.screenshot(connection.firstChild(in.host)).pixels == in.editor->getFrame()->offscreen().pixels &&
           connection.screenshot(second.window).pixels == second.editor->getFrame()->offscreen().pixels;
  }));
  EXPECT_NE(in.editor->getFrame()->offscreen().pixels, second.editor->getFrame()->offscreen().pixels);
}

// The built module, loaded as a host loads it: its editor opens in the
// host's window (the module carries the window backend), two instances at
// once, and closing takes the windows away.
TEST_F(EditorInWindow, TheModulesEditorsOpenInTheHostsWindows) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  testhost::Effect first(library.callMain());
  testhost::Effect second(library.callMain());
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  ERect* rect = nullptr;
  first.dispatch(effEditGetRect, 0, 0, &rect);
  ASSERT_NE(rect, nullptr);
  const int width = rect->right;
  const int height = rect->bottom;
  Window hostA = connection.createHostWindow(width + 20, height + 20);
  Window hostB = connection.createHostWindow(width, height, 0, 380);
  ASSERT_EQ(first.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(hostA)), 1);
  ASSERT_EQ(second.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(hostB)), 1);
  Window a = connection.firstChild(hostA);
  Window b = connection.firstChild(hostB);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(connection.screenRect(a), (CRect{0, 0, width, height}));
  // Both show the same default look once drawn (the host's grey is gone).
  EXPECT_TRUE(xtest::until([&] { first.dispatch(effEditIdle); second.dispatch(effEditIdle); }, [&] {
    PixelBuffer pa = connection.screenshot(a);
    return pa.pixels == connection.screenshot(b).pixels && pa.at(width / 2, height / 2) != 0x808080u;
  }));
  first.dispatch(effEditClose);
  EXPECT_EQ(connection.childCount(hostA), 0);
  EXPECT_EQ(connection.childCount(hostB), 1);
  second.dispatch(effEditClose);
  EXPECT_EQ(connection.childCount(hostB), 0);
}

}  // namespace
