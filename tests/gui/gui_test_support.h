#pragma once
// Small fixtures for the toolkit tests: bitmaps made in code, a listener and
// an editor that record what they hear, and a frame with a headless backend.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/aeffguieditor.h"
#include "gui/cbitmap.h"
#include "gui/ccontrol.h"
#include "gui/cframe.h"
#include "gui/headless_backend.h"

namespace guitest {

// A bitmap whose pixel (x, y) is colour(x, y); the caller owns the one
// reference.
inline CBitmap* makeBitmap(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
  auto* b = new CBitmap;
  b->setImage(w, h, std::move(pixels));
  return b;
}

// Holds one reference for the test's scope.
struct BitmapRef {
  CBitmap* bitmap;
  explicit BitmapRef(CBitmap* b) : bitmap(b) {}
  ~BitmapRef() { bitmap->forget(); }
  BitmapRef(const BitmapRef&) = delete;
  BitmapRef& operator=(const BitmapRef&) = delete;
  CBitmap* get() const { return bitmap; }
};

// A strip of n solid images of w by h, image i in colour 0x000010 * (i + 1).
inline CBitmap* makeStrip(int32_t w, int32_t h, int32_t n) {
  return makeBitmap(w, h * n, [h](int32_t, int32_t y) { return 0x000010u * static_cast<uint32_t>(y / h + 1); });
}
inline uint32_t stripColour(int32_t image) { return 0x000010u * static_cast<uint32_t>(image + 1); }

// Everything the controls tell the outside world, in order, as text:
// "begin 3", "value 3 0.5", "end 3".
struct Journal : CControlListener, AEffGUIEditor {
  std::vector<std::string> events;
  std::vector<CControl*> controls;
  Journal() : AEffGUIEditor(nullptr) {}
  void valueChanged(CDrawContext* context, CControl* control) override {
    char text[64];
    std::snprintf(text, sizeof text, "value %d %g", static_cast<int>(control->getTag()),
                  static_cast<double>(control->getValue()));
    events.emplace_back(text);
    controls.push_back(control);
    EXPECT_NE(context, nullptr);
  }
  void beginEdit(VstInt32 index) override { events.push_back("begin " + std::to_string(index)); }
  void endEdit(VstInt32 index) override { events.push_back("end " + std::to_string(index)); }
  std::vector<std::string> take() {
    std::vector<std::string> e;
    e.swap(events);
    controls.clear();
    return e;
  }
};

// A frame of w by h with a headless backend, reporting to a journal.
struct TestFrame {
  Journal journal;
  std::unique_ptr<CFrame> frame;
  HeadlessBackend* backend;
  TestFrame(int32_t w, int32_t h) : frame(std::make_unique<CFrame>(CRect{0, 0, w, h}, nullptr, &journal)) {
    backend = dynamic_cast<HeadlessBackend*>(frame->getBackend());
  }
  template <typename T>
  T* add(T* view) {
    frame->addView(view);
    return view;
  }
  uint32_t pixel(int32_t x, int32_t y) const { return frame->offscreen().at(x, y); }
};

}  // namespace guitest
