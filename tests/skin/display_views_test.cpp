/*
 * Drives text displays and about boxes through a headless frame: the tests inject mouse events,
 * render, and then probe pixels, compare golden images or look at what a recording listener
 * received. TextEffect supplies the parameter texts for the value display tests, and stripes()
 * makes pictures whose colour is known at each x, so a probed pixel tells which picture is on top.
 * In the about box tests order matters: a press and release must open the box before the update or
 * render whose pixels are read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/cbitmap.h"
#include "gui/cframe.h"
#include "gui/headless_backend.h"
#include "skin/displays.h"
#include "skin/meters.h"
#include "tests/support/golden_png.h"
#include "vst/audio_effect.h"

namespace {

std::string goldenPath(const char* name) {
  return std::string(TONMARK_TEST_DATA_DIR) + "/displays/golden/" + name + ".png";
}

// An effect whose display texts the test chooses.
class TextEffect : public AudioEffect {
 public:
  TextEffect() : AudioEffect(nullptr, 1, 11) {}
  void getParameterDisplay(VstInt32 index, char* text) override {
    // at() throws for an index outside the 11 texts, so a display linked to a wrong parameter
    // cannot read stray memory unnoticed.
    const std::string& s = texts.at(static_cast<size_t>(index));
    // The + 1 copies the terminator as well. Nothing here limits the length, which is what lets a
    // test send 300 characters to a display.
    std::memcpy(text, s.c_str(), s.size() + 1);
  }
  std::vector<std::string> texts = std::vector<std::string>(11, "0");
};

// Keeps the arguments of each notification in order; entry i of both vectors belongs to the same
// call.
class Listener : public CControlListener {
 public:
  void valueChanged(CDrawContext* context, CControl* control) override {
    calls.push_back(control);
    contexts.push_back(context);
  }
  std::vector<CControl*> calls;
  std::vector<CDrawContext*> contexts;
};

// A bitmap of vertical stripes (and a pure green corner, transparent when
// drawn transparently).
CBitmap* stripes(int32_t w, int32_t h, uint32_t a, uint32_t b) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    // Stripes are four pixels wide and start with b: x = 15 gives 15 / 4 = 3, odd, so a; x = 50
    // gives 12, even, so b. The pixel checks below rely on this.
    for (int32_t x = 0; x < w; ++x) pixels[static_cast<size_t>(y * w + x)] = ((x / 4) % 2 != 0) ? a : b;
  }
  // The caller holds the new bitmap's reference and gives it up with forget() once a frame or view
  // has been handed the bitmap.
  auto* bitmap = new CBitmap();
  bitmap->setImage(w, h, std::move(pixels));
  return bitmap;
}

// The cast is unchecked, so it holds only while the frame really runs on the headless backend.
HeadlessBackend& backendOf(CFrame& frame) { return *static_cast<HeadlessBackend*>(frame.getBackend()); }

TEST(AutoValueDisplay, ShowsTheEffectsTextWithoutItsUnit) {
  TextEffect effect;
  effect.texts[4] = "12.5ms";
  AutoValueDisplay display(&effect, 4, CRect(0, 0, 40, 12), 77, nullptr, 0);
  EXPECT_EQ(display.getTag(), 77);
  EXPECT_EQ(display.getLink(), 4);
  EXPECT_EQ(display.getListener(), nullptr);
  char text[kMaxDisplayText + 1];
  display.getDisplayText(text);
  EXPECT_STREQ(text, "12.5");
  // An effect that writes more than a display holds is cut, then stripped
  // of a suffix that survived the cut.
  effect.texts[4] = std::string(300, '7');
  display.getDisplayText(text);
  EXPECT_EQ(std::string(text), std::string(255, '7'));
  // These are 305 characters. The cut at 255 leaves 253 digits and "Hz", and stripping the unit
  // then leaves the digits alone; stripping before the cut would find no unit at the end and keep
  // "Hz".
  effect.texts[4] = std::string(253, '1') + "Hz" + std::string(50, 'x');
  display.getDisplayText(text);
  EXPECT_EQ(std::string(text), std::string(253, '1'));
}

TEST(AutoValueDisplay, GoldenImage) {
  TextEffect effect;
  effect.texts[7] = "440Hz";
  CFrame frame(CRect(0, 0, 64, 20), nullptr, nullptr);
  auto* display = new AutoValueDisplay(&effect, 7, CRect(2, 2, 62, 18), 7, nullptr, kShadowText | k3DIn);
  display->setTextTransparency(false);
  display->setBackColor({20, 30, 90, 0});
  display->setFrameColor({200, 200, 200, 0});
  display->setShadowColor({0, 0, 0, 0});
  display->setFontColor({255, 200, 0, 0});
  display->setFont(2);
  ASSERT_TRUE(frame.addView(display));
  EXPECT_TRUE(matchesGoldenPng(frame.render(), goldenPath("autodisp_440")));
}

TEST(TextDisplay, SetTextMarksForRedrawOnlyOnChange) {
  TextDisplay display(CRect(0, 0, 50, 12), nullptr, 0, nullptr);
  EXPECT_STREQ(display.getText(), "init");
  // Clears the flag left from construction, so that the next check sees only the effect of
  // setText.
  display.setDirty(false);
  display.setText("init");
  EXPECT_FALSE(display.isDirty());
  display.setText("Comp.Gain:3.0dB");
  EXPECT_TRUE(display.isDirty());
  EXPECT_STREQ(display.getText(), "Comp.Gain:3.0dB");
  display.setDirty(false);
  const std::string longText(400, 'h');
  display.setText(longText.c_str());
  EXPECT_EQ(std::string(display.getText()), longText.substr(0, 255));
  display.setDirty(false);
  // Equal after the cut: nothing changes.
  display.setText((longText + "more").c_str());
  EXPECT_FALSE(display.isDirty());
  display.setText("");
  EXPECT_STREQ(display.getText(), "");
}

TEST(TextDisplay, LeftPressTellsItsListenerWithoutChangingTheValue) {
  Listener listener;
  CFrame frame(CRect(0, 0, 100, 40), nullptr, nullptr);
  auto* clickable = new TextDisplay(CRect(0, 0, 50, 20), nullptr, 0, &listener);
  auto* passive = new TextDisplay(CRect(50, 0, 100, 20), nullptr, 0, nullptr);
  clickable->setTag(5);
  frame.addView(clickable);
  frame.addView(passive);
  HeadlessBackend& backend = backendOf(frame);
  // The right button goes first, while the list is still empty, so a notification from it cannot
  // be mistaken for the left button's.
  backend.mouseDown({10, 10}, kRButton);
  backend.mouseUp({10, 10}, kRButton);
  EXPECT_TRUE(listener.calls.empty());
  backend.mouseDown({10, 10});
  backend.mouseUp({10, 10});
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0], clickable);
  EXPECT_NE(listener.contexts[0], nullptr);
  EXPECT_EQ(clickable->getValue(), 0.0f);
  // x = 60 lies in the second display, which has no listener: the press must be harmless and the
  // count must stay at 1.
  backend.mouseDown({60, 10});
  backend.mouseUp({60, 10});
  EXPECT_EQ(listener.calls.size(), 1u);
}

// Both boxes share one popup picture and open to the same rectangle, but their closed areas are
// opposite bottom corners, so (5, 95) hits only about and (190, 95) only plain. The listener is
// declared before the frame and is therefore destroyed after it.
struct AboutFixture {
  // A 200 by 100 background with a 180 by 80 popup: display rectangle
  // (10, 10, 190, 90), notices at (0, 30, 180, 45) and (0, 50, 180, 65).
  AboutFixture() : frame(CRect(0, 0, 200, 100), nullptr, nullptr) {
    CBitmap* background = stripes(200, 100, 0x303030, 0x404040);
    frame.setBackground(background);
    background->forget();
    CBitmap* popup = stripes(180, 80, 0x2040A0, 0x3050B0);
    const CRect display = aboutDisplayRect(200, 100, 180, 80);
    about = new AboutSplash(CRect(0, 90, 20, 100), &listener, kAboutFirstTag, popup, display, {});
    plain = new CSplashScreen(CRect(180, 90, 200, 100), &listener, kAboutFirstTag + 1, popup, display, {});
    // Released only after both boxes have been constructed with it.
    popup->forget();
    frame.addView(about);
    frame.addView(plain);
  }
  Listener listener;
  CFrame frame;
  AboutSplash* about;
  CSplashScreen* plain;
};

TEST(AboutSplash, ClosedDrawsNothing) {
  AboutFixture f;
  const PixelBuffer closed = f.frame.render();
  // Both points lie inside the popup's rectangle, where an open box would show its blue stripes
  // instead of these greys.
  EXPECT_EQ(closed.at(15, 15), 0x303030u);
  EXPECT_EQ(closed.at(50, 20), 0x404040u);
}

TEST(AboutSplash, OpenDrawsThePopupAndTheNoticesGolden) {
  AboutFixture f;
  backendOf(f.frame).mouseDown({5, 95});
  backendOf(f.frame).mouseUp({5, 95});
  EXPECT_TRUE(f.about->isOpen());
  EXPECT_EQ(f.about->getDisplayRect(), CRect(10, 10, 190, 90));
  // The view spans the popup and the notices (0, 30, 180, 45), (0, 50, 180, 65).
  EXPECT_EQ(f.about->getViewSize(), CRect(0, 10, 190, 90));
  // Opening alone has notified the listener, once for the whole press and release.
  ASSERT_EQ(f.listener.calls.size(), 1u);
  const PixelBuffer open = f.frame.render();
  EXPECT_TRUE(matchesGoldenPng(open, goldenPath("about_open")));
  // The notices lie within their rectangles: white text somewhere in line 1,
  // none below line 2 in the popup.
  bool white = false;
  for (int32_t y = 30; y < 45; ++y) {
    for (int32_t x = 10; x < 180; ++x) white = white || open.at(x, y) == 0xFFFFFFu;
  }
  EXPECT_TRUE(white);
  // The second notice ends before row 65, so from row 66 down to the popup's bottom only stripes
  // may show. ASSERT stops at the first white pixel instead of reporting each one.
  for (int32_t y = 66; y < 90; ++y) {
    for (int32_t x = 10; x < 190; ++x) ASSERT_NE(open.at(x, y), 0xFFFFFFu) << x << "," << y;
  }
  // A click on the open popup closes it.
  backendOf(f.frame).mouseDown({50, 50});
  backendOf(f.frame).mouseUp({50, 50});
  EXPECT_FALSE(f.about->isOpen());
  // With the box open, this pixel is the popup's column 5 and thus 0x2040A0; the grey shows that
  // the background is back.
  EXPECT_EQ(f.frame.render().at(15, 15), 0x303030u);
}

TEST(AboutSplash, OnlyTheFirstAboutBoxDrawsTheNotices) {
  AboutFixture f;
  backendOf(f.frame).mouseDown({190, 95});
  backendOf(f.frame).mouseUp({190, 95});
  ASSERT_TRUE(f.plain->isOpen());
  const PixelBuffer open = f.frame.render();
  // Neither stripe colour of the popup is white, so a white pixel here could only come from notice
  // text.
  for (int32_t y = 10; y < 90; ++y) {
    for (int32_t x = 10; x < 190; ++x) ASSERT_NE(open.at(x, y), 0xFFFFFFu) << x << "," << y;
  }
}

TEST(AboutSplash, NoticesOutsideASmallPopupAreClearedWhenItCloses) {
  // A 100 by 40 popup on a 200 by 100 background: display rectangle
  // (50, 30, 150, 70), notices at (0, -10, 100, 5) and (0, 10, 100, 25),
  // mostly outside the popup.
  Listener listener;
  CFrame frame(CRect(0, 0, 200, 100), nullptr, nullptr);
  CBitmap* background = stripes(200, 100, 0x303030, 0x404040);
  frame.setBackground(background);
  background->forget();
  CBitmap* popup = stripes(100, 40, 0x2040A0, 0x3050B0);
  auto* about = new AboutSplash(CRect(0, 90, 20, 100), &listener, kAboutFirstTag, popup,
                                aboutDisplayRect(200, 100, 100, 40), {});
  popup->forget();
  frame.addView(about);
  // Taken before the box opens, as the reference for the comparison at the end.
  const PixelBuffer closed = frame.render();
  // Text pixels: bright in every channel (the pictures are dark and blue).
  auto whiteIn = [](const PixelBuffer& picture, const CRect& r) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) {
        const uint32_t p = picture.at(x, y);
        // The brightest channel in the pictures is the popup's blue, 0xB0, so a threshold of 0xC0
        // in all three channels accepts softened text edges but no stripe.
        if ((p >> 16 & 0xFF) >= 0xC0 && (p >> 8 & 0xFF) >= 0xC0 && (p & 0xFF) >= 0xC0) return true;
      }
    }
    return false;
  };
  backendOf(frame).mouseDown({5, 95});
  backendOf(frame).mouseUp({5, 95});
  ASSERT_TRUE(about->isOpen());
  EXPECT_EQ(about->getDisplayRect(), CRect(50, 30, 150, 70));
  EXPECT_EQ(about->getViewSize(), CRect(0, -10, 150, 70));
  // Drawn the same by an incremental update and by a full repaint.
  frame.updateOffscreen();
  // This part of the second notice lies left of the popup (x below 50) and above it (y below 30),
  // so white here proves that text is drawn outside the popup.
  EXPECT_TRUE(whiteIn(frame.offscreen(), CRect(0, 10, 50, 25)));
  // A copy, so that the full repaint in the next line cannot change what it is compared with.
  const PixelBuffer incremental = frame.offscreen();
  EXPECT_EQ(frame.render().pixels, incremental.pixels);
  // A click anywhere closes the modal box; the next update leaves the
  // editor as it was before.
  backendOf(frame).mouseDown({100, 50});
  backendOf(frame).mouseUp({100, 50});
  ASSERT_FALSE(about->isOpen());
  // The view shrinks back to its corner on closing, so the larger open area has to be repainted
  // although the view no longer covers it.
  EXPECT_EQ(about->getViewSize(), CRect(0, 90, 20, 100));
  frame.updateOffscreen();
  // Comparing all pixels catches notice text left standing outside the popup, which a probe within
  // the popup would miss.
  EXPECT_EQ(frame.offscreen().pixels, closed.pixels);
}

}  // namespace
