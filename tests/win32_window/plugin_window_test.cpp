// The built Tonmark.dll in a real Win32 window, as a host drives it: loaded
// with LoadLibrary, created through "main", its editor opened in a window of
// the test's own (effEditOpen) and operated with real mouse input. The same
// module's state drawn without a window, in this process, tells where the
// controls are and what the window must show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/cframe.h"
#include "gui/cknob.h"
#include "gui/coptionmenu.h"
#include "gui/headless_backend.h"
#include "platform/plugin_places.h"
#include "plugin/amp_effect.h"
#include "skin/displays.h"
#include "skin/skin_editor.h"
#include "skin/wizards.h"
#include "tests/support/scratch.h"
#include "tests/support/vst_host.h"
#include "tests/win32_window/window_support.h"

namespace {

struct HostCall {
  AEffect* effect;
  VstInt32 opcode;
  VstInt32 index;
  float value;
};
std::vector<HostCall>& heard() {
  static std::vector<HostCall> calls;
  return calls;
}

VstIntPtr VSTCALLBACK host(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
    heard().push_back({effect, opcode, index, opt});
  return 0;
}

std::vector<HostCall> heardBy(AEffect* effect) {
  std::vector<HostCall> out;
  for (const HostCall& c : heard())
    if (c.effect == effect) out.push_back(c);
  return out;
}

const std::string kPluginFolder = TONMARK_PLUGIN_DIR;

class PluginWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = testscratch::file("win32_window");
    std::remove((scratch + "_settings").c_str());
    setEnv("TONMARK_SETTINGS_FILE", scratch + "_settings");
    // Message boxes are real here, and answered by the test (see boxes).
    setEnv("TONMARK_MESSAGE_LOG", "");
    heard().clear();
    boxes.clear();
    ASSERT_TRUE(library.load(testhost::pluginFileIn(kPluginFolder))) << library.error();
  }
  void TearDown() override {
    instances.clear();
    reference.reset();
    library.unload();
  }
  static void setEnv(const char* name, const std::string& value) {
    std::string assignment = std::string(name) + "=" + value;
    _putenv(assignment.c_str());
  }

  // One effect of the module with its editor open in a host window at (x, y).
  struct Instance {
    std::unique_ptr<testhost::Effect> effect;
    std::unique_ptr<wintest::HostWindow> window;
    HWND editor = nullptr;
    AEffect* record() const { return effect->record(); }
    void idle() const { effect->dispatch(effEditIdle); }
  };
  Instance& open(int32_t x = 50, int32_t y = 100) {
    auto in = std::make_unique<Instance>();
    in->effect = std::make_unique<testhost::Effect>(library.callMain(host));
    EXPECT_TRUE(*in->effect);
    ERect* rect = nullptr;
    in->effect->dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_NE(rect, nullptr);
    if (rect != nullptr) {
      in->window = std::make_unique<wintest::HostWindow>(rect->right - rect->left, rect->bottom - rect->top, x, y);
      EXPECT_EQ(in->effect->dispatch(effEditOpen, 0, 0, in->window->handle()), 1);
      in->editor = in->window->child();
      wintest::pump([&] { in->idle(); });
    }
    instances.push_back(std::move(in));
    return *instances.back();
  }
  void idleAll() const {
    for (const auto& in : instances) in->idle();
  }
  bool pumpUntil(const std::function<bool()>& done) const {
    return wintest::pumpUntil(done, [this] { idleAll(); });
  }

  // The module's editor in this process without a window, in the state of
  // in (the same parameters), for where things are and what they look like.
  SkinEditor& referenceOf(const Instance& in) {
    reference = std::make_unique<AmpEffect>(host, createAmpEditor, platform::PluginPlaces(kPluginFolder));
    for (VstInt32 i = 0; i < AmpEffect::kNumParams; ++i) reference->setParameter(i, in.effect->getParameter(i));
    reference->dispatcher(effEditOpen, 0, 0, nullptr, 0);
    auto* editor = dynamic_cast<SkinEditor*>(reference->getEditor());
    EXPECT_NE(editor, nullptr);
    EXPECT_NE(editor->getFrame(), nullptr);
    return *editor;
  }
  template <typename View>
  static View* find(SkinEditor& editor, int32_t tag) {
    CFrame* frame = editor.getFrame();
    for (int32_t i = 0; frame != nullptr && i < frame->getNbViews(); ++i) {
      auto* v = dynamic_cast<View*>(frame->getView(i));
      if (v != nullptr && v->getTag() == tag) return v;
    }
    return nullptr;
  }
  static CPoint centre(const CView* v) {
    CRect r = v->getViewSize();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static POINT onScreen(const Instance& in, CPoint p) { return wintest::screenPoint(in.editor, p.x, p.y); }

  std::string scratch;
  testhost::PluginLibrary library;
  std::vector<std::unique_ptr<Instance>> instances;
  std::unique_ptr<AmpEffect> reference;
  wintest::BoxAnswerer boxes;
};

constexpr VstInt32 kTone = 6;

TEST_F(PluginWindow, TheEditorOpensInTheHostWindowAtItsSize) {
  Instance& in = open();
  ASSERT_NE(in.editor, nullptr);
  EXPECT_EQ(GetParent(in.editor), in.window->handle());
  ERect* rect = nullptr;
  in.effect->dispatch(effEditGetRect, 0, 0, &rect);
  RECT client{};
  GetClientRect(in.editor, &client);
  EXPECT_EQ(client.right, rect->right - rect->left);
  EXPECT_EQ(client.bottom, rect->bottom - rect->top);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(PluginWindow, DraggingAKnobTellsTheHostTheWholeGesture) {
  Instance& in = open();
  ASSERT_NE(in.editor, nullptr);
  CKnob* knob = find<CKnob>(referenceOf(in), kTone);
  ASSERT_NE(knob, nullptr);
  const float before = in.effect->getParameter(kTone);
  ASSERT_LT(before, 0.9f);
  const POINT c = onScreen(in, centre(knob));
  wintest::mouseMove(c);
  wintest::mousePress(c);
  // The system routes each input to a window as it arrives: let the press
  // take the capture before the mouse leaves.
  ASSERT_TRUE(pumpUntil([&] { return GetCapture() == in.editor; }));
  // Upwards turns the knob up; the drag goes on above the host's window.
  RECT host{};
  GetWindowRect(in.window->handle(), &host);
  for (LONG y = c.y - 10; y > host.top - 60; y -= 10) {
    wintest::mouseMove({c.x, y});
    wintest::pump([&] { idleAll(); });
  }
  wintest::mouseRelease({c.x, host.top - 60});
  ASSERT_TRUE(pumpUntil([&] {
    auto calls = heardBy(in.record());
    return !calls.empty() && calls.back().opcode == audioMasterEndEdit;
  })) << heardBy(in.record()).size() << " calls heard";
  const std::vector<HostCall> calls = heardBy(in.record());
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
  EXPECT_EQ(calls.front().index, kTone);
  for (size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[i].index, kTone);
  }
  EXPECT_EQ(calls.back().index, kTone);
  const float after = in.effect->getParameter(kTone);
  EXPECT_GT(after, before);
  EXPECT_EQ(calls[calls.size() - 2].value, after);
}

TEST_F(PluginWindow, ADoubleClickPutsAKnobBackToItsDefault) {
  Instance& in = open();
  ASSERT_NE(in.editor, nullptr);
  in.effect->setParameter(kTone, 0.1f);
  CKnob* knob = find<CKnob>(referenceOf(in), kTone);
  ASSERT_NE(knob, nullptr);
  ASSERT_NE(knob->getDefaultValue(), 0.1f);
  const POINT c = onScreen(in, centre(knob));
  wintest::mouseMove(c);
  for (int i = 0; i < 2; ++i) {
    wintest::mousePress(c);
    wintest::mouseRelease(c);
  }
  EXPECT_TRUE(pumpUntil([&] { return in.effect->getParameter(kTone) == knob->getDefaultValue(); }))
      << in.effect->getParameter(kTone);
}

TEST_F(PluginWindow, TheWindowShowsTheOffscreenRenderingOfTheSameState) {
  Instance& in = open();
  ASSERT_NE(in.editor, nullptr);
  in.effect->setParameter(9, 0.8f);
  in.effect->setParameter(0, 0.25f);
  in.effect->setParameter(7, 1.0f);
  SkinEditor& expected = referenceOf(in);
  auto* offscreen = dynamic_cast<HeadlessBackend*>(expected.getFrame()->getBackend());
  ASSERT_NE(offscreen, nullptr);

  struct Step {
    const char* name;
    int32_t hoverTag;  // the control the mouse rests on, -1 for none
  };
  PixelBuffer previous;
  for (const Step& s : {Step{"mouse away", -1}, Step{"mouse on Presence", 5}, Step{"mouse on Boost", 8}}) {
    SCOPED_TRACE(s.name);
    if (s.hoverTag < 0) {
      wintest::mouseMove({1000, 760});
      offscreen->mouseExit();
    } else {
      CKnob* knob = find<CKnob>(expected, s.hoverTag);
      ASSERT_NE(knob, nullptr);
      wintest::mouseMove(onScreen(in, centre(knob)));
      offscreen->mouseMove(centre(knob));
    }
    expected.idle();
    const PixelBuffer& picture = expected.getFrame()->render();
    PixelBuffer shot;
    EXPECT_TRUE(pumpUntil([&] {
      shot = wintest::grabWindow(in.editor);
      return wintest::differingPixels(shot, picture) == 0;
    })) << wintest::differingPixels(shot, picture) << " pixels differ";
    // The hint line changed with the mouse.
    if (!previous.pixels.empty()) {
      EXPECT_NE(wintest::differingPixels(previous, picture), 0);
    }
    previous = picture;
  }
}

TEST_F(PluginWindow, AWizardMenuChoosesItsPresetThroughTheNativeMenu) {
  Instance& in = open();
  ASSERT_NE(in.editor, nullptr);
  SkinEditor& layout = referenceOf(in);
  auto* wizard = find<COptionMenu>(layout, 1000);
  ASSERT_NE(wizard, nullptr);
  ASSERT_GE(wizard->getNbEntries(), 3);
  // What preset 2 sets, as the module's own reading of the skin has it.
  std::vector<WizardEntry> sets;
  for (int32_t i = 0; i < layout.wizardEntries.count; ++i)
    if (layout.wizardEntries.elements[i].wizard == 0 && layout.wizardEntries.elements[i].preset == 2)
      sets.push_back(layout.wizardEntries.elements[i]);
  ASSERT_FALSE(sets.empty());

  wintest::MenuClicker clicker({2});
  const POINT c = onScreen(in, centre(wizard));
  wintest::mouseMove(c);
  wintest::mousePress(c);
  wintest::mouseRelease(c);
  ASSERT_TRUE(pumpUntil([&] { return clicker.done(); }));
  wintest::pump([&] { idleAll(); });
  ASSERT_FALSE(clicker.seen().empty());
  EXPECT_EQ(static_cast<int32_t>(clicker.seen()[0].size()), wizard->getNbEntries());
  for (const WizardEntry& e : sets) EXPECT_EQ(in.effect->getParameter(e.parameter), e.value) << e.parameter;
  // Presets are not automation: the host is told nothing.
  EXPECT_TRUE(heardBy(in.record()).empty());
}

TEST_F(PluginWindow, ChoosingASkinShowsTheBoxOwnedByTheEditorWindow) {
  Instance& in = open();
  ASSERT_NE(in.editor, nullptr);
  auto* selector = find<COptionMenu>(referenceOf(in), 999);
  ASSERT_NE(selector, nullptr);
  ASSERT_GE(selector->getNbEntries(), 2);
  wintest::MenuClicker clicker({1});
  const POINT c = onScreen(in, centre(selector));
  wintest::mouseMove(c);
  wintest::mousePress(c);
  wintest::mouseRelease(c);
  ASSERT_TRUE(pumpUntil([&] { return clicker.done() && !boxes.boxes().empty(); }));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "SKIN SELECTED!");
  EXPECT_TRUE(boxes.boxes()[0].owned);
  // The box is gone and the editor works on.
  wintest::pump([&] { idleAll(); });
  EXPECT_TRUE(IsWindow(in.editor));
}

// A host whose timer runs inside the native menu's modal loop idles and
// closes the editor there, then destroys its window, while the wizard menu
// is open: the menu ends without a choice, nothing uses the closed editor,
// and the editor opens again afterwards.
struct CloseInMenu {
  static bool menuShown() {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu);
  }
  static inline testhost::Effect* effect = nullptr;
  static inline wintest::HostWindow* window = nullptr;
  static inline bool closed = false;
  static inline UINT_PTR timer = 0;
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    if (closed || !menuShown()) return;
    closed = true;
    effect->dispatch(effEditIdle);
    effect->dispatch(effEditClose);
    effect->dispatch(effEditIdle);
    window->destroy();
  }
};

TEST_F(PluginWindow, AHostClosingTheEditorInsideAnOpenMenuEndsTheMenuSafely) {
  Instance& in = open();
  ASSERT_NE(in.editor, nullptr);
  auto* wizard = find<COptionMenu>(referenceOf(in), 1000);
  ASSERT_NE(wizard, nullptr);
  float before[AmpEffect::kNumParams];
  for (VstInt32 i = 0; i < AmpEffect::kNumParams; ++i) before[i] = in.effect->getParameter(i);
  CloseInMenu::effect = in.effect.get();
  CloseInMenu::window = in.window.get();
  CloseInMenu::closed = false;
  CloseInMenu::timer = SetTimer(nullptr, 0, 20, CloseInMenu::tick);
  const POINT c = onScreen(in, centre(wizard));
  wintest::mouseMove(c);
  wintest::mousePress(c);
  wintest::mouseRelease(c);
  // The menu returns once the host has closed the editor in it.
  const bool ended = wintest::pumpUntil([&] { return CloseInMenu::closed && !CloseInMenu::menuShown(); });
  KillTimer(nullptr, CloseInMenu::timer);
  ASSERT_TRUE(ended);
  wintest::pump();
  // No preset was applied and the host heard nothing.
  for (VstInt32 i = 0; i < AmpEffect::kNumParams; ++i) EXPECT_EQ(in.effect->getParameter(i), before[i]) << i;
  EXPECT_TRUE(heardBy(in.record()).empty());
  // The next idle deletes what was left of the closed editor; it opens again.
  in.idle();
  in.window = std::make_unique<wintest::HostWindow>(400, 300, 50, 100);
  EXPECT_EQ(in.effect->dispatch(effEditOpen, 0, 0, in.window->handle()), 1);
  in.editor = in.window->child();
  EXPECT_NE(in.editor, nullptr);
  wintest::pump([&] { in.idle(); });
  in.effect->dispatch(effEditClose);
}

TEST_F(PluginWindow, OpenAndCloseAHundredTimesThenTwoInstancesAtOnce) {
  Instance& in = open();
  ASSERT_NE(in.editor, nullptr);
  HMODULE module = GetModuleHandleA("Tonmark.dll");
  ASSERT_NE(module, nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  EXPECT_TRUE(GetClassInfoExA(module, "TonmarkFrame", &wc));
  for (int i = 0; i < 100; ++i) {
    in.effect->dispatch(effEditClose);
    ASSERT_EQ(in.window->childCount(), 0) << i;
    ASSERT_EQ(in.effect->dispatch(effEditOpen, 0, 0, in.window->handle()), 1) << i;
    in.idle();
  }
  in.effect->dispatch(effEditClose);
  wintest::pump();
  EXPECT_EQ(in.window->childCount(), 0);
  EXPECT_FALSE(GetClassInfoExA(module, "TonmarkFrame", &wc));

  ASSERT_EQ(in.effect->dispatch(effEditOpen, 0, 0, in.window->handle()), 1);
  in.editor = in.window->child();
  RECT first{};
  GetWindowRect(in.window->handle(), &first);
  Instance& second = open(50, first.bottom + 10);
  ASSERT_NE(in.editor, nullptr);
  ASSERT_NE(second.editor, nullptr);
  // A drag in the second window moves the second effect's knob only.
  CKnob* knob = find<CKnob>(referenceOf(second), kTone);
  ASSERT_NE(knob, nullptr);
  const float firstBefore = in.effect->getParameter(kTone);
  const float secondBefore = second.effect->getParameter(kTone);
  const POINT c = onScreen(second, centre(knob));
  wintest::mouseMove(c);
  wintest::mousePress(c);
  wintest::mouseMove({c.x, c.y - 30});
  wintest::mouseRelease({c.x, c.y - 30});
  ASSERT_TRUE(pumpUntil([&] {
    auto calls = heardBy(second.record());
    return !calls.empty() && calls.back().opcode == audioMasterEndEdit;
  }));
  EXPECT_GT(second.effect->getParameter(kTone), secondBefore);
  EXPECT_EQ(in.effect->getParameter(kTone), firstBefore);
  EXPECT_TRUE(heardBy(in.record()).empty());
}

// The module's editor in this process, in a real window: the hint line
// keeps to the knob being dragged while the left button is down, however
// far the mouse goes, and follows the mouse again after the release.
TEST_F(PluginWindow, TheHintLineKeepsToTheDraggedKnobWhileTheButtonIsDown) {
  AmpEffect effect(host, createAmpEditor, platform::PluginPlaces(kPluginFolder));
  auto* editor = dynamic_cast<SkinEditor*>(effect.getEditor());
  ASSERT_NE(editor, nullptr);
  ERect* rect = nullptr;
  editor->getRect(&rect);
  wintest::HostWindow window(rect->right, rect->bottom, 60, 80);
  ASSERT_EQ(effect.dispatcher(effEditOpen, 0, 0, window.handle(), 0), 1);
  HWND frameWindow = window.child();
  ASSERT_NE(frameWindow, nullptr);
  ASSERT_NE(editor->hintDisplay, nullptr);
  auto idle = [&] { effect.dispatcher(effEditIdle, 0, 0, nullptr, 0); };
  auto hint = [&] { return std::string(editor->hintDisplay->getText()); };
  CKnob* knob = find<CKnob>(*editor, kTone);
  ASSERT_NE(knob, nullptr);
  const POINT c = wintest::screenPoint(frameWindow, centre(knob).x, centre(knob).y);

  wintest::mouseMove(c);
  EXPECT_TRUE(wintest::pumpUntil([&] { return hint().rfind("Tone:", 0) == 0; }, idle)) << hint();
  wintest::mousePress(c);
  ASSERT_TRUE(wintest::pumpUntil([&] { return GetCapture() == frameWindow; }, idle));
  // Off the knob and off the editor, the button still down.
  const POINT away{c.x + 500, c.y + 400};
  wintest::mouseMove(away);
  wintest::pump(idle);
  EXPECT_EQ(hint().rfind("Tone:", 0), 0u) << hint();
  wintest::mouseRelease(away);
  EXPECT_TRUE(wintest::pumpUntil([&] { return hint().empty(); }, idle)) << hint();
  EXPECT_EQ(GetCapture(), nullptr);
  effect.dispatcher(effEditClose, 0, 0, nullptr, 0);
  EXPECT_EQ(window.childCount(), 0);
}

}  // namespace
