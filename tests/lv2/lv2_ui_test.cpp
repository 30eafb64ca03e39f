// The LV2 editor in a small UI host of the tests' own, built on Debian's
// suil, in a real X11 window of a private Xvfb: the editor appears in the
// host's window at its size, a knob dragged there reaches the host as port
// writes inside a ui:touch gesture, a wizard preset's values reach it as
// port writes too, values the host sends arrive through port_event, and the
// window shows exactly what the editor draws off-screen for that state.

#include <gtest/gtest.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/cframe.h"
#include "gui/cknob.h"
#include "gui/coptionmenu.h"
#include "gui/x11/x11_common.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"
#include "tests/lv2/lv2_fixture.h"
#include "tests/support/host_files.h"
#include "tests/window/x11_fixture.h"

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The test's own editor (for positions and the expected picture) reads the
// same skins and bank as the bundle's.
platform::PluginPlaces bundlePlaces() { return platform::PluginPlaces(lv2test::bundleDir()); }

// What the UI told its host.
struct Heard {
  enum Kind { kWrite, kGrab, kRelease };
  Kind kind;
  uint32_t port;
  float value;
};

class Lv2Ui : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
    files.emplace("lv2_ui");
    host = suil_host_new(
        [](SuilController c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
          if (protocol == 0 && size == sizeof(float)) {
            static_cast<Lv2Ui*>(c)->heard.push_back({Heard::kWrite, port, *static_cast<const float*>(buffer)});
          }
        },
        nullptr, nullptr, nullptr);
    suil_host_set_touch_func(host, [](SuilController c, uint32_t port, bool grabbed) {
      static_cast<Lv2Ui*>(c)->heard.push_back({grabbed ? Heard::kGrab : Heard::kRelease, port, 0.0f});
    });
  }
  void TearDown() override {
    if (ui != nullptr) suil_instance_free(ui);
    if (host != nullptr) suil_host_free(host);
    if (parent != 0) connection.destroyWindow(parent);
  }

  // Opens the UI in a new host window of the editor's size (as the UI
  // asks through ui:resize).
  bool open() {
    // The editor's size, as the UI will ask for it.
    AmpEffect sizing(quietHost, createAmpEditor, bundlePlaces());
    ERect* r = nullptr;
    if (!sizing.getEditor()->getRect(&r) || r == nullptr) return false;
    width = r->right - r->left;
    height = r->bottom - r->top;
    parent = connection.createHostWindow(width, height);
    resize.handle = this;
    resize.ui_resize = [](LV2UI_Feature_Handle h, int w, int hgt) {
      static_cast<Lv2Ui*>(h)->resized.push_back({w, hgt});
      return 0;
    };
    const LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
    const LV2_Feature resizeFeature = {LV2_UI__resize, &resize};
    const LV2_Feature* features[] = {&parentFeature, &resizeFeature, nullptr};
    const std::string bundle = lv2test::bundleDir();
    ui = suil_instance_new(host, this, LV2_UI__X11UI, lv2test::kPluginUri, lv2test::kUiUri, LV2_UI__X11UI,
                           bundle.c_str(), (bundle + "Tonmark_ui.so").c_str(), features);
    if (ui == nullptr) return false;
    idleInterface =
        static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(ui, LV2_UI__idleInterface));
    window = static_cast<Window>(reinterpret_cast<uintptr_t>(suil_instance_get_widget(ui)));
    return idleInterface != nullptr;
  }
  void idle() { idleInterface->idle(suil_instance_get_handle(ui)); }
  void portEvent(uint32_t port, float value) { suil_instance_port_event(ui, port, sizeof value, 0, &value); }

  // An editor of the test's own, off-screen, showing the given values.
  struct Reference {
    std::unique_ptr<AmpEffect> effect;
    SkinEditor* editor = nullptr;
  };
  static Reference reference(const std::vector<std::pair<int32_t, float>>& values = {}) {
    Reference ref;
    ref.effect = std::make_unique<AmpEffect>(quietHost, createAmpEditor, bundlePlaces());
    for (const auto& [index, value] : values) ref.effect->setParameter(index, value);
    ref.effect->dispatcher(effEditOpen, 0, 0, nullptr, 0);
    ref.editor = dynamic_cast<SkinEditor*>(ref.effect->getEditor());
    if (ref.editor != nullptr) ref.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0);
    return ref;
  }
  template <typename View>
  static View* find(const Reference& ref, int32_t tag) {
    CFrame* frame = ref.editor->getFrame();
    for (int32_t i = 0; i < frame->getNbViews(); ++i) {
      auto* v = dynamic_cast<View*>(frame->getView(i));
      if (v != nullptr && v->getTag() == tag) return v;
    }
    return nullptr;
  }
  static CPoint centre(const CView* v) {
    CRect r = v->getViewSize();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  xtest::Connection connection;
  std::optional<testsupport::HostFiles> files;
  SuilHost* host = nullptr;
  SuilInstance* ui = nullptr;
  const LV2UI_Idle_Interface* idleInterface = nullptr;
  LV2UI_Resize resize{};
  std::vector<std::pair<int, int>> resized;
  Window parent = 0;
  Window window = 0;
  int width = 0;
  int height = 0;
  std::vector<Heard> heard;
};

TEST_F(Lv2Ui, OpensInTheHostsWindowAtTheEditorsSize) {
  ASSERT_TRUE(open());
  ASSERT_NE(window, 0u);
  EXPECT_EQ(connection.firstChild(parent), window);
  const CRect r = connection.screenRect(window);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
  ASSERT_FALSE(resized.empty());
  EXPECT_EQ(resized.front(), std::make_pair(width, height));
  idle();
  // Opening tells the host nothing.
  EXPECT_TRUE(heard.empty());
}

TEST_F(Lv2Ui, WithoutAParentWindowThereIsNoUi) {
  const std::string bundle = lv2test::bundleDir();
  const LV2_Feature* features[] = {nullptr};
  EXPECT_EQ(suil_instance_new(host, this, LV2_UI__X11UI, lv2test::kPluginUri, lv2test::kUiUri, LV2_UI__X11UI,
                              bundle.c_str(), (bundle + "Tonmark_ui.so").c_str(), features),
            nullptr);
}

TEST_F(Lv2Ui, DraggingAKnobWritesThePortInsideATouchGesture) {
  ASSERT_TRUE(open());
  Reference ref = reference();
  ASSERT_NE(ref.editor, nullptr);
  CKnob* knob = find<CKnob>(ref, 6);  // "Tone"
  ASSERT_NE(knob, nullptr);
  const float before = ref.effect->getParameter(6);
  idle();
  const CPoint c = centre(knob);
  connection.moveTo(c.x, c.y);
  connection.press();
  for (int dy = 10; dy <= 60; dy += 10) connection.moveTo(c.x, c.y - dy);
  connection.release();
  ASSERT_TRUE(xtest::until([&] { idle(); }, [&] { return !heard.empty() && heard.back().kind == Heard::kRelease; }));
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard.front().kind, Heard::kGrab);
  EXPECT_EQ(heard.front().port, 6u);
  float last = before;
  for (size_t i = 1; i + 1 < heard.size(); ++i) {
    EXPECT_EQ(heard[i].kind, Heard::kWrite);
    EXPECT_EQ(heard[i].port, 6u);
    last = heard[i].value;
  }
  EXPECT_EQ(heard.back().port, 6u);
  EXPECT_GT(last, before);
  // Nothing more once the gesture is over.
  const size_t count = heard.size();
  for (int i = 0; i < 5; ++i) idle();
  EXPECT_EQ(heard.size(), count);
}

TEST_F(Lv2Ui, TheWindowShowsTheValuesTheHostSends) {
  ASSERT_TRUE(open());
  const std::vector<std::pair<int32_t, float>> values = {{9, 0.8f}, {0, 0.25f}, {7, 1.0f}, {5, 0.1f}};
  for (const auto& [index, value] : values) portEvent(static_cast<uint32_t>(index), value);
  // Not for the UI: other ports, other formats.
  portEvent(13, 0.5f);
  portEvent(42, 0.5f);
  const Reference ref = reference(values);
  ASSERT_NE(ref.editor, nullptr);
  const PixelBuffer& expected = ref.editor->getFrame()->render();
  connection.moveTo(1000, 700);  // the hint lines agree with no mouse over them
  PixelBuffer shot;
  EXPECT_TRUE(xtest::until([&] { idle(); }, [&] {
    shot = connection.screenshot(window);
    return shot.pixels == expected.pixels;
  }));
  ASSERT_EQ(shot.width, expected.width);
  ASSERT_EQ(shot.height, expected.height);
  int32_t differing = 0;
  for (size_t i = 0; i < shot.pixels.size(); ++i) differing += shot.pixels[i] != expected.pixels[i];
  EXPECT_EQ(differing, 0);
  // The host's own values are not written back to it.
  EXPECT_TRUE(heard.empty());
}

// A wizard preset sets its values in the editor without a gesture; the UI
// writes every value it changed to the host.
TEST_F(Lv2Ui, AWizardPresetsValuesReachTheHostAsPortWrites) {
  ASSERT_TRUE(open());
  Reference ref = reference();
  ASSERT_NE(ref.editor, nullptr);
  auto* wizard = find<COptionMenu>(ref, kWizardFirstTag);
  ASSERT_NE(wizard, nullptr);
  constexpr int32_t kEntry = 3;  // "Heavy compression"
  ASSERT_GT(wizard->getNbEntries(), kEntry);
  // What the preset does, in the test's own editor.
  std::vector<float> before, after;
  for (int32_t i = 0; i < 11; ++i) before.push_back(ref.effect->getParameter(i));
  wizard->setValue(static_cast<float>(kEntry));
  ref.editor->valueChanged(nullptr, wizard);
  for (int32_t i = 0; i < 11; ++i) after.push_back(ref.effect->getParameter(i));
  ASSERT_NE(before, after);

  idle();
  std::atomic<bool> done{false};
  const CPoint c = centre(wizard);
  std::thread user([&] {
    xtest::Connection u;
    u.watchMappedWindows();
    u.click(c.x, c.y);
    Window popup = u.nextMapped();
    if (popup == 0) std::abort();  // the editor would wait in its menu forever
    CRect r = u.screenRect(popup);
    u.click(r.left + 40, r.top + x11::kMenuBorder + kEntry * x11::kMenuRowHeight + x11::kMenuRowHeight / 2);
    done = true;
  });
  EXPECT_TRUE(xtest::until([&] { idle(); }, [&] { return done.load() && !heard.empty(); }, 20000));
  user.join();
  idle();
  std::vector<float> host = before;
  for (const Heard& h : heard) {
    EXPECT_EQ(h.kind, Heard::kWrite);
    ASSERT_LT(h.port, 11u);
    EXPECT_NE(host[h.port], h.value) << "port " << h.port << " written with the value it had";
    host[h.port] = h.value;
  }
  EXPECT_EQ(host, after);
}
}  // namespace
