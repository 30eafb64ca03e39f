// The VST 3 bundle's editor in a real window, as a host shows it: the view
// attached to a host window (an X11 window under a private Xvfb with the
// host's run loop serving the idle timer; an HWND under wine with the
// plug-in's own timer), a knob dragged with real mouse input reaching the
// host as beginEdit/performEdit/endEdit, then removed and attached again.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gui/cframe.h"
#include "gui/cknob.h"
#include "platform/plugin_places.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"
#include "tests/support/scratch.h"
#include "tests/vst3/vst3_host.h"

#ifdef _WIN32
#include "tests/win32_window/window_support.h"
#else
#include "tests/window/x11_fixture.h"
#endif

namespace {

using namespace vst3;

// The bundle folder comes from the build as a macro. Both the library to load and the skins for
// the reference editor are found below it, so the two stay in step.
const std::string kBundle = TONMARK_VST3_BUNDLE;
// One number serves twice here: as the VST 3 parameter id and as the tag of the knob that
// knobCentre looks for.
constexpr ParamID kTone = 6;

// Host callback for the reference effect: it claims VST 2.4 and answers 0 to everything else, so
// that effect runs without a real host.
VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

void setEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv((std::string(name) + "=" + value).c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

class Vst3Editor : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // A skip leaves SetUp here, so the test body doesn't run. TearDown still does, and resets
    // pointers that are then null.
    if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
    connection = std::make_unique<xtest::Connection>();
#endif
    const std::string scratch = testscratch::file("vst3_editor");
    // Settings left by an earlier run would change the starting values, so the file goes before
    // the plug-in is loaded.
    std::remove((scratch + "_settings").c_str());
    setEnv("TONMARK_SETTINGS_FILE", scratch + "_settings");
    setEnv("TONMARK_MESSAGE_LOG", scratch + "_messages");
    ASSERT_TRUE(module.load(vst3host::bundleLibrary(kBundle))) << module.error();
    std::string error;
    in = std::make_unique<vst3host::Instance>(module.factory(), &error);
    ASSERT_TRUE(in->ok()) << error;
  }
  void TearDown() override {
    // The instance calls into the library when destroyed, so it has to go before module, whose
    // destructor unloads the library.
    in.reset();
    reference.reset();
  }

  // Where the knob of a parameter lies in the editor: the same editor in
  // this process without a window, from the bundle's skins.
  CPoint knobCentre(int32_t tag) {
    // The effect is kept in a member, so its editor lives on until the next call or TearDown. A
    // result of {-1, -1} means no editor, no frame or no knob with that tag.
    reference = std::make_unique<AmpEffect>(quietHost, createAmpEditor,
                                            platform::PluginPlaces(kBundle + "/Contents/Resources/"));
    // Parameters 0 to 10 have the same index in both formats, so the values carry over one to one.
    for (int32_t i = 0; i < 11; ++i)
      reference->setParameter(i, static_cast<float>(in->controller->getParamNormalized(static_cast<ParamID>(i))));
    // No window is passed: only the frame and its views are needed, to read their places.
    reference->dispatcher(effEditOpen, 0, 0, nullptr, 0);
    auto* editor = dynamic_cast<SkinEditor*>(reference->getEditor());
    if (editor == nullptr || editor->getFrame() == nullptr) return {-1, -1};
    CFrame* frame = editor->getFrame();
    for (int32_t i = 0; i < frame->getNbViews(); ++i) {
      auto* knob = dynamic_cast<CKnob*>(frame->getView(i));
      if (knob != nullptr && knob->getTag() == tag) {
        const CRect r = knob->getViewSize();
        // The centre is in the editor's own coordinates: a knob from 100 to 140 across gives x =
        // 120. The test adds the window's place on the screen.
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      }
    }
    return {-1, -1};
  }

  // Waits, serving the host's side (the run loop's timers, the message
  // loop), until done holds.
  bool until(const std::function<bool()>& done) {
#ifdef _WIN32
    return wintest::pumpUntil(done, [this] { frame.fireTimers(); });
#else
    return xtest::until(
        [this] {
          // Both kinds of host service are needed while waiting: window events arrive through the
          // descriptors, idle work through the timers.
          frame.serveDescriptors();
          frame.fireTimers();
        },
        done);
#endif
  }

  // Only the last recorded call counts: begin, perform, end for id gives true, while begin,
  // perform gives false because the drag is still going on.
  bool gestureEnded(ParamID id) const {
    const auto& e = in->handler.edits;
    return !e.empty() && e.back().kind == 'e' && e.back().id == id;
  }

  // Declared first and so destroyed last, after everything that may still point into the library.
  vst3host::Module module;
  std::unique_ptr<vst3host::Instance> in;
  std::unique_ptr<AmpEffect> reference;
  vst3host::PlugFrame frame;
#ifndef _WIN32
  std::unique_ptr<xtest::Connection> connection;
#endif
};

TEST_F(Vst3Editor, OpenDragAKnobCloseAndOpenAgain) {
  IPlugView* view = in->controller->createView("editor");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(in->controller->createView("editor"), nullptr) << "one editor per instance";
  EXPECT_EQ(in->controller->createView("other"), nullptr);
#ifdef _WIN32
  const char* type = kPlatformTypeHWND;
  EXPECT_NE(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
#else
  const char* type = kPlatformTypeX11EmbedWindowID;
  EXPECT_NE(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
#endif
  ASSERT_EQ(view->isPlatformTypeSupported(type), kResultTrue);
  EXPECT_EQ(view->canResize(), kResultFalse);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  ASSERT_GT(size.width(), 100);
  ASSERT_GT(size.height(), 100);
  // The frame is set before attached, because the view reaches the host's run loop through it and
  // registers its timer and descriptor there.
  ASSERT_EQ(view->setFrame(&frame), kResultOk);

  const CPoint knob = knobCentre(static_cast<int32_t>(kTone));
  ASSERT_GE(knob.x, 0) << "no Tone knob in the skin";
  const double before = in->controller->getParamNormalized(kTone);
  // Leaves room above the start value, so that dragging upwards can raise it.
  ASSERT_LT(before, 0.9);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
    // Without this, the end of the first round's gesture would satisfy gestureEnded at once in the
    // second, and front() would be an old call.
    in->handler.edits.clear();
#ifdef _WIN32
    wintest::HostWindow host(size.width(), size.height(), 40, 60);
    ASSERT_EQ(view->attached(host.handle(), type), kResultOk);
    EXPECT_EQ(view->attached(host.handle(), type), kResultFalse) << "attached twice";
    ASSERT_EQ(host.childCount(), 1);
    HWND editor = host.child();
    ASSERT_NE(editor, nullptr);
    const POINT c = wintest::screenPoint(editor, knob.x, knob.y);
    wintest::mouseMove(c);
    wintest::mousePress(c);
    // Moves must wait until the editor holds the mouse capture; from then on they reach it
    // wherever the pointer goes.
    ASSERT_TRUE(until([&] { return GetCapture() == editor; }));
    // Seven moves, 10 to 70 pixels up, with the release at 80. Pumping after each one keeps
    // Windows from merging them into a single move.
    for (LONG y = c.y - 10; y > c.y - 80; y -= 10) {
      wintest::mouseMove({c.x, y});
      wintest::pump([this] { frame.fireTimers(); });
    }
    wintest::mouseRelease({c.x, c.y - 80});
#else
    const int x0 = 30, y0 = 40;
    Window host = connection->createHostWindow(size.width(), size.height(), x0, y0);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host), type), kResultOk);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(host), type), kResultFalse) << "attached twice";
    ASSERT_EQ(frame.timers.size(), 1u) << "the view idles on the host's run loop";
    ASSERT_EQ(frame.handlers.size(), 1u) << "and has its window's events served there";
    // The X server handles window creation on its own time, so the child is waited for before the
    // mouse is used.
    ASSERT_TRUE(until([&] { return connection->childCount(host) == 1; }));
    connection->moveTo(x0 + knob.x, y0 + knob.y);
    connection->press();
    for (int dy = 10; dy <= 70; dy += 10) connection->moveTo(x0 + knob.x, y0 + knob.y - dy);
    connection->release();
#endif
    // The calls come only as the plug-in's events and timers are served, so the wait drives them
    // until endEdit is heard.
    ASSERT_TRUE(until([&] { return gestureEnded(kTone); })) << in->handler.edits.size() << " calls heard";
    const auto& edits = in->handler.edits;
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, 'b');
    EXPECT_EQ(edits.front().id, kTone);
    // Covers what lies between the first and the last call: with five edits, indices 1, 2 and 3.
    for (size_t i = 1; i + 1 < edits.size(); ++i) {
      EXPECT_EQ(edits[i].kind, 'p');
      EXPECT_EQ(edits[i].id, kTone);
    }
    const double after = in->controller->getParamNormalized(kTone);
    EXPECT_GT(after, before);
    // The entry before the last is the final performEdit, and the controller must report that
    // value. Compared as floats, so double rounding doesn't matter.
    EXPECT_FLOAT_EQ(static_cast<float>(edits[edits.size() - 2].value), static_cast<float>(after));

    ASSERT_EQ(view->removed(), kResultOk);
#ifdef _WIN32
    EXPECT_EQ(host.childCount(), 0);
#else
    EXPECT_TRUE(frame.timers.empty()) << "the timer goes with the window";
    EXPECT_TRUE(frame.handlers.empty()) << "and so does its descriptor";
    EXPECT_TRUE(until([&] { return connection->childCount(host) == 0; }));
    connection->destroyWindow(host);
#endif
    // The knob goes back down for the next round.
    in->controller->setParamNormalized(kTone, before);
  }
  view->setFrame(nullptr);
  // A count of 0 shows that the test held the last reference and that neither round left one
  // behind.
  EXPECT_EQ(view->release(), 0u);
  // With the view gone, the instance makes a new one.
  IPlugView* again = in->controller->createView("editor");
  ASSERT_NE(again, nullptr);
  again->release();
}

}  // namespace
