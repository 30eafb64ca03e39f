// Golden images of the drawing primitives and of every control family,
// compared pixel for pixel. After an intended change of the drawing,
// regenerate with
//   TONMARK_REGENERATE_GOLDEN=1 ctest --test-dir build/release -R Golden
// and look at tests/data/gui/golden/*.png before committing them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/cknob.h"
#include "gui/ckickbutton.h"
#include "gui/conoffbutton.h"
#include "gui/coptionmenu.h"
#include "gui/cparamdisplay.h"
#include "gui/cslider.h"
#include "gui/csplashscreen.h"
#include "gui/cswitch.h"
#include "gui/cvumeter.h"
#include "gui_test_support.h"
#include "tests/support/golden_png.h"

namespace {

using guitest::BitmapRef;
using guitest::makeBitmap;

// The scene name is also the file name, so renaming a scene means renaming its stored picture.
std::string goldenPath(const std::string& name) {
  return std::string(TONMARK_TEST_DATA_DIR) + "/gui/golden/" + name + ".png";
}

// A panel background: a soft diagonal gradient with a grid every 10 pixels.
CBitmap* panel(int32_t w, int32_t h) {
  return makeBitmap(w, h, [](int32_t x, int32_t y) {
    if (x % 10 == 0 || y % 10 == 0) return 0x2A3440u;
    // The brightness rises by one for every four pixels along x + y. At (5, 5) v is 30 + 10 / 4 =
    // 32. The largest panel here, 200 by 110, reaches 107, so v + 10 stays below 256 and never
    // carries into the next channel.
    uint32_t v = static_cast<uint32_t>(30 + (x + y) / 4);
    return (v << 16) | (v << 8) | (v + 10);
  });
}

// A round knob face with a green (transparent) surround.
CBitmap* knobFace(int32_t d) {
  return makeBitmap(d, d, [d](int32_t x, int32_t y) {
    // Coordinates are doubled so that an even diameter has an exact centre without fractions: for
    // d = 40, cx runs from -39 to 39 in steps of 2. In these units the radius is d itself, hence
    // the comparison with d * d.
    int32_t cx = 2 * x - d + 1, cy = 2 * y - d + 1;
    int32_t r2 = cx * cx + cy * cy;
    if (r2 > d * d) return 0x00FF00u;
    // Subtracting 4 in doubled units leaves a light rim 2 pixels wide around the darker face.
    return r2 > (d - 4) * (d - 4) ? 0xC0C0C0u : 0x505860u;
  });
}

// A strip of n images, a bar growing with the image number, green around.
CBitmap* barStrip(int32_t w, int32_t h, int32_t n) {
  return makeBitmap(w, h * n, [w, h, n](int32_t x, int32_t y) {
    int32_t image = y / h, yy = y % h;
    // Two rows at the top and bottom of each image are green, so a transparent control shows the
    // panel there and an opaque one shows green.
    if (yy < 2 || yy >= h - 2) return 0x00FF00u;
    // The bar ends at w * (image + 1) / n in whole pixels: with w = 30 and n = 4 the widths are 7,
    // 15, 22 and 30. Even image 0 has a short bar, and the last one is full.
    return x < (w * (image + 1)) / n ? 0xE08020u : 0x303030u;
  });
}

struct Scene {
  const char* name;
  int32_t width, height;
  // Gets both a frame to fill with views and a context to draw on directly. A scene uses one of
  // the two, and the test picks the picture accordingly.
  std::function<void(CFrame&, CDrawContext&)> build;
};

void primitives(CFrame&, CDrawContext& c) {
  c.setFillColor({23, 31, 40, 0});
  c.fillRect({0, 0, 96, 64});
  c.setFrameColor({255, 255, 255, 0});
  // The end points go from x = 4 to x = 32 at y = 28, so the slopes run from vertical over exactly
  // 45 degrees at i = 6 to a flatter line at i = 7.
  for (int32_t i = 0; i < 8; ++i) c.drawLine({4, 4}, {4 + i * 4, 28});  // fan of lines
  c.setFrameColor({255, 200, 0, 0});
  c.drawRect({36, 4, 56, 20});
  c.setFillColor({0, 120, 255, 0});
  c.fillRect({38, 6, 55, 19});
  c.setFrameColor({255, 80, 80, 0});
  c.drawEllipse({60, 4, 92, 28});
  c.setFillColor({80, 255, 80, 0});
  c.fillEllipse({66, 10, 86, 22});
  c.setFillColor({200, 100, 255, 0});
  c.fillArc({4, 34, 30, 60}, 30.0f, 300.0f);
  c.setFrameColor({255, 255, 0, 0});
  c.drawArc({34, 34, 60, 60}, 200.0f, 340.0f);
  // The line width is state of the context and stays in force, so the thin shapes come first and
  // the thick ones last.
  c.setLineWidth(3);
  c.setFrameColor({0, 255, 255, 0});
  c.drawLine({64, 36}, {92, 58});
  c.setLineWidth(2);
  c.drawEllipse({64, 44, 80, 60});
}

void text(CFrame&, CDrawContext& c) {
  c.setFillColor({23, 31, 40, 0});
  c.fillRect({0, 0, 200, 150});
  c.setFontColor({255, 255, 255, 0});
  // Each font gets a row 16 pixels high; font 7 ends at y = 130, where the styled line below
  // begins.
  for (int32_t font = 0; font < 8; ++font) {
    c.setFont(font);
    c.drawString("Comp.Ratio:4.0:1 dB", {2, 2 + font * 16, 198, 18 + font * 16}, false, kLeftText);
  }
  c.setFont(3, 0, kBoldFace | kItalicFace | kUnderlineFace);
  c.setFontColor({255, 128, 0, 0});
  c.setFillColor({40, 0, 60, 0});
  c.drawString("Presence 50%", {100, 130, 198, 148}, true, kRightText);
}

void knobs(CFrame& f, CDrawContext&) {
  // Static, so that the bitmaps outlive this function and the frame, which is rendered only after
  // it returns.
  static BitmapRef back(panel(160, 60));
  static BitmapRef face(knobFace(40));
  // The four corner pixels are green, which makes the 5 by 5 handle look round when they are left
  // out.
  static BitmapRef dot(makeBitmap(5, 5, [](int32_t x, int32_t y) {
    return (x == 0 || x == 4) && (y == 0 || y == 4) ? 0x00FF00u : 0xFFFFFFu;
  }));
  static BitmapRef strip(barStrip(40, 40, 8));
  f.setBackground(back.get());
  auto* line = new CKnob({5, 10, 45, 50}, nullptr, 0, face.get(), nullptr, {0, 0});
  line->setValue(0.3f);
  line->setTransparency(true);
  f.addView(line);
  // The panel doubles as the knob's own background. The offset equals the knob's position, so the
  // piece shown continues the panel around it without a seam.
  auto* handle = new CKnob({55, 10, 95, 50}, nullptr, 1, back.get(), dot.get(), {55, 10});
  handle->setValue(0.75f);
  f.addView(handle);
  // The 8 and the 40 have to match the strip above, which holds 8 images of 40 pixels height.
  auto* anim = new CAnimKnob({110, 10, 150, 50}, nullptr, 2, 8, 40, strip.get(), {110, 10});
  anim->setValue(0.6f);
  f.addView(anim);
}

void sliders(CFrame& f, CDrawContext&) {
  static BitmapRef back(panel(160, 120));
  static BitmapRef handleV(makeBitmap(16, 10, [](int32_t x, int32_t y) {
    return y == 0 || y == 9 || x == 0 || x == 15 ? 0x00FF00u : (y == 5 ? 0xFF3030u : 0xD0D0D0u);
  }));
  static BitmapRef handleH(makeBitmap(10, 16, [](int32_t x, int32_t) { return x == 5 ? 0x3030FFu : 0xD0D0D0u; }));
  f.setBackground(back.get());
  for (int32_t i = 0; i < 3; ++i) {
    // The handle is 10 high and the view ends at 110, so 100 is the last position at which it
    // still fits. The horizontal sliders get 150 - 10 = 140 in the same way.
    auto* s = new CSlider({10 + i * 24, 10, 26 + i * 24, 110}, nullptr, i, 10, 100, handleV.get(), back.get(),
                          {10 + i * 24, 10}, kVertical | kLeft);
    // The three sliders stand at 0, 0.5 and 1, covering both ends of the travel and its middle.
    s->setValue(0.5f * static_cast<float>(i));
    f.addView(s);
  }
  auto* h = new CSlider({90, 20, 150, 36}, nullptr, 3, 90, 140, handleH.get(), back.get(), {90, 20});
  h->setValue(0.25f);
  f.addView(h);
  // Same value and travel as the slider above, so the pair shows what kRight changes.
  auto* r = new CSlider({90, 60, 150, 76}, nullptr, 4, 90, 140, handleH.get(), back.get(), {90, 60}, kHorizontal | kRight);
  r->setValue(0.25f);
  f.addView(r);
}

void buttons(CFrame& f, CDrawContext&) {
  static BitmapRef back(panel(160, 70));
  static BitmapRef onoff(barStrip(30, 15, 2));
  static BitmapRef sw(barStrip(30, 12, 4));
  f.setBackground(back.get());
  auto* off = new COnOffButton({10, 10, 40, 25}, nullptr, 0, onoff.get());
  f.addView(off);
  auto* on = new COnOffButton({10, 35, 40, 50}, nullptr, 0, onoff.get());
  on->setValue(1.0f);
  on->setTransparency(true);
  f.addView(on);
  auto* v = new CVerticalSwitch({55, 10, 85, 22}, nullptr, 1, 4, 12, 4, sw.get());
  // Four positions are a third apart, so 2/3 is the third of them.
  v->setValue(2.0f / 3.0f);
  f.addView(v);
  auto* hs = new CHorizontalSwitch({55, 35, 85, 47}, nullptr, 2, 4, 12, 4, sw.get());
  hs->setValue(1.0f);
  hs->setTransparency(true);
  f.addView(hs);
  auto* kick = new CKickButton({100, 10, 130, 25}, nullptr, 3, 15, onoff.get());
  f.addView(kick);
  auto* kicked = new CKickButton({100, 35, 130, 50}, nullptr, 3, 15, onoff.get());
  kicked->setValue(1.0f);
  f.addView(kicked);
}

void displays(CFrame& f, CDrawContext&) {
  static BitmapRef back(panel(200, 110));
  f.setBackground(back.get());
  struct Spec {
    CRect r;
    int32_t style, font, face, align;
    bool transparent;
  };
  const Spec specs[] = {
      {{5, 5, 95, 23}, 0, 3, 0, kCenterText, false},
      {{105, 5, 195, 23}, k3DIn, 2, kBoldFace, kLeftText, false},
      {{5, 30, 95, 48}, k3DOut | kShadowText, 4, kItalicFace, kRightText, false},
      {{105, 30, 195, 48}, kShadowText, 0, kUnderlineFace, kCenterText, true},
  };
  float value = 0.25f;
  for (const Spec& s : specs) {
    auto* d = new CParamDisplay(s.r, nullptr, s.style);
    d->setFont(s.font);
    d->setTxtFace(s.face);
    d->setHoriAlign(s.align);
    d->setTransparency(s.transparent);
    d->setBackColor({20, 40, 90, 0});
    d->setFrameColor({200, 200, 220, 0});
    d->setFontColor({255, 240, 200, 0});
    d->setShadowColor({0, 0, 0, 0});
    d->setValue(value);
    // The displays show 0.25, 0.375, 0.5 and 0.625, so each has its own text; a step of 0.125 is
    // exact in a float.
    value += 0.125f;
    f.addView(d);
  }
  auto* menu = new COptionMenu({5, 60, 95, 78}, nullptr, 1, back.get());
  menu->setBackOffset({5, 60});
  for (const char* e : {"Clean", "Crunch", "Lead"}) menu->addEntry(e);
  menu->setValue(1.0f);
  menu->setFontColor({255, 255, 0, 0});
  f.addView(menu);
  auto* plainMenu = new COptionMenu({105, 60, 195, 78}, nullptr, 2);
  plainMenu->setTextTransparency(false);
  plainMenu->addEntry("Default Skin");
  plainMenu->setStyle(k3DIn);
  f.addView(plainMenu);
}

void meters(CFrame& f, CDrawContext&) {
  static BitmapRef back(panel(120, 100));
  // Every eighth row is dark, which divides the 80 rows into the 10 segments passed to the meter;
  // the top 16 rows, two segments, are red.
  static BitmapRef on(makeBitmap(12, 80, [](int32_t, int32_t y) {
    return y % 8 == 7 ? 0x101010u : (y < 16 ? 0xFF2020u : 0x20FF60u);
  }));
  static BitmapRef off(makeBitmap(12, 80, [](int32_t, int32_t y) { return y % 8 == 7 ? 0x101010u : 0x203020u; }));
  static BitmapRef onH(makeBitmap(80, 12, [](int32_t x, int32_t) { return x % 8 == 7 ? 0x101010u : 0x20FF60u; }));
  static BitmapRef offH(makeBitmap(80, 12, [](int32_t x, int32_t) { return x % 8 == 7 ? 0x101010u : 0x203020u; }));
  static BitmapRef pop(makeBitmap(50, 30, [](int32_t x, int32_t y) { return (x + y) % 2 ? 0xF0E0C0u : 0xE0D0B0u; }));
  f.setBackground(back.get());
  for (int32_t i = 0; i < 3; ++i) {
    auto* m = new CVuMeter({10 + i * 16, 10, 22 + i * 16, 90}, on.get(), off.get(), 10, kVertical);
    // The values are 0.3, 0.65 and 1, the last one lighting the full height.
    m->setValue(0.3f + 0.35f * static_cast<float>(i));
    f.addView(m);
  }
  auto* h = new CVuMeter({30, 0, 110, 12}, onH.get(), offH.get(), 10, kHorizontal);
  h->setValue(0.5f);
  f.addView(h);
  auto* splash = new CSplashScreen({70, 80, 80, 90}, nullptr, 1020, pop.get(), {60, 30, 110, 60});
  f.addView(splash);
  // Opened after addView(), because the popup becomes the modal view of the frame it belongs to.
  splash->open();
}

class Golden : public ::testing::TestWithParam<Scene> {};

TEST_P(Golden, RendersAsTheStoredPicture) {
  const Scene& s = GetParam();
  CFrame frame({0, 0, s.width, s.height}, nullptr, nullptr);
  PixelBuffer direct(s.width, s.height);
  CDrawContext context(&direct);
  s.build(frame, context);
  // A scene that added a view or set a background is rendered through the frame; otherwise its
  // picture is what it drew into the direct buffer. A new scene that does both would lose its
  // direct drawing here.
  const PixelBuffer& image = frame.getNbViews() > 0 || frame.getBackground() != nullptr ? frame.render() : direct;
  EXPECT_TRUE(matchesGoldenPng(image, goldenPath(s.name)));
}

// The sizes given here are those of the stored pictures, and a smaller size than the scene's panel
// crops it, as with the buttons. The names become part of the test names, so they have to be
// unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Toolkit, Golden,
                         ::testing::Values(Scene{"primitives", 96, 64, primitives}, Scene{"text", 200, 150, text},
                                           Scene{"knobs", 160, 60, knobs}, Scene{"sliders", 160, 120, sliders},
                                           Scene{"buttons", 140, 60, buttons}, Scene{"displays", 200, 85, displays},
                                           Scene{"meters", 120, 100, meters}),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
