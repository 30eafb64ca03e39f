#pragma once
// A skin editor on a skin the test writes: the plug-in folder, the bitmaps
// every fixture skin uses, the effect and the messages.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "gui/cframe.h"
#include "gui/headless_backend.h"
#include "gui/toolkit.h"
#include "skin/skin_editor.h"
#include "tests/support/skin_fixture.h"

namespace skintest {

// The bitmaps of the fixture skins (sizes in the names' comments).
inline void writeFixtureBitmaps(const std::string& folder) {
  // 200 x 100 background: a diagonal gradient.
  writeBmp(folder + "panel.bmp", 200, 100, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(((x + y) & 0xFF) << 16 | (x & 0xFF) << 8 | (y * 2 & 0xFF));
  });
  // 64 x 48 background for pictures: soft vertical stripes.
  writeBmp(folder + "small.bmp", 64, 48, [](int32_t x, int32_t y) {
    return (x / 8) % 2 == 0 ? 0x405060u + static_cast<uint32_t>(y) : 0x304050u;
  });
  // 6 x 6 knob handle: a blue dot on the transparent colour.
  writeBmp(folder + "dot.bmp", 6, 6, [](int32_t x, int32_t y) {
    return (x > 0 && x < 5 && y > 0 && y < 5) ? 0x2040FFu : 0x00FF00u;
  });
  // 10 x 12 slider handle.
  writeBmp(folder + "handle.bmp", 10, 12, [](int32_t, int32_t y) { return y < 6 ? 0xE0E0E0u : 0x404040u; });
  // 30 x 1600: forty frames of 40 pixels, frame i a bar i pixels high.
  writeBmp(folder + "strip.bmp", 30, 1600, [](int32_t x, int32_t y) {
    const int32_t frame = y / 40;
    const int32_t row = y % 40;
    if (x < 2 || x > 27) return 0x00FF00u;
    return 39 - row < frame ? 0xFFC000u : 0x303030u;
  });
  // 30 x 41 on/off button: the top half dark, the bottom half lit.
  writeBmp(folder + "onoff.bmp", 30, 41, [](int32_t, int32_t y) { return y < 20 ? 0x202020u : 0xFF2020u; });
  // 20 x 60 three-position switch.
  writeBmp(folder + "switch.bmp", 20, 60, [](int32_t x, int32_t y) {
    const uint32_t colors[3] = {0x0000C0u, 0x00C0C0u, 0xC0C000u};
    return x == 0 ? 0xFFFFFFu : colors[y / 20];
  });
  // 16 x 32 kick button.
  writeBmp(folder + "kick.bmp", 16, 32, [](int32_t, int32_t y) { return y < 16 ? 0x606060u : 0xFFFFFFu; });
}

// The stock class a view is, by the names of the toolkit.
inline std::string viewClass(const CView* view) {
  if (view == nullptr) return "none";
  if (dynamic_cast<const CAnimKnob*>(view)) return "CAnimKnob";
  if (dynamic_cast<const CKnob*>(view)) return "CKnob";
  if (dynamic_cast<const CSlider*>(view)) return "CSlider";
  if (dynamic_cast<const COnOffButton*>(view)) return "COnOffButton";
  if (dynamic_cast<const CVerticalSwitch*>(view)) return "CVerticalSwitch";
  if (dynamic_cast<const CHorizontalSwitch*>(view)) return "CHorizontalSwitch";
  if (dynamic_cast<const CKickButton*>(view)) return "CKickButton";
  if (dynamic_cast<const COptionMenu*>(view)) return "COptionMenu";
  if (dynamic_cast<const CParamDisplay*>(view)) return "CParamDisplay";
  return typeid(*view).name();
}

template <typename Editor = SkinEditor>
class EditorFixture {
 public:
  EditorFixture() { writeFixtureBitmaps(folder.skinFolder()); }
  ~EditorFixture() { delete effect; }  // deletes the editor

  // Writes the skin (the children of GUI) and constructs the editor.
  Editor& make(const std::string& objects) {
    folder.writeSkin("<GUI>\n" + objects + "\n</GUI>\n");
    editor = new Editor(effect, folder.places());
    return *editor;
  }
  // make, then open without a window.
  Editor& open(const std::string& objects) {
    make(objects);
    opened = editor->open(nullptr);
    return *editor;
  }

  CFrame* frame() const { return editor->getFrame(); }
  HeadlessBackend& backend() const { return *dynamic_cast<HeadlessBackend*>(frame()->getBackend()); }
  CView* view(int32_t i) const { return frame()->getView(i); }
  CControl* control(int32_t i) const { return dynamic_cast<CControl*>(frame()->getView(i)); }
  int32_t views() const { return frame() != nullptr ? frame()->getNbViews() : 0; }
  ERect rect() const {
    ERect* r = nullptr;
    editor->getRect(&r);
    return *r;
  }

  PluginFolder folder{"skin_editor"};
  MessageCollector messages;
  TestEffect* effect = new TestEffect;
  Editor* editor = nullptr;
  bool opened = false;
};

}  // namespace skintest
