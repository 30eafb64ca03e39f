// tonmark-skin preview in a real window (X11 in a private Xvfb, Win32 under
// wine with one of its own): the starter skin opens, a saved
// change shows after the reload, a broken save keeps the editor and says
// why (on standard output and in the strip under the editor), a knob
// dragged before a reload keeps its value after it, and a wizard file
// beside the skin folder is watched as long as the skin names it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gui/ccontrol.h"
#include "gui/cframe.h"
#include "gui/coptionmenu.h"
#include "gui/top_level_window.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch.h"
#include "tests/support/skin_fixture.h"
#ifdef _WIN32
#include "tests/win32_window/window_support.h"
#else
#include "tests/window/x11_fixture.h"
#endif
#include "tools/skin/preview.h"
#include "tools/skin/starter_skin.h"

namespace {

class SkinPreview : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    if (!xtest::serverAvailable()) GTEST_SKIP() << "no Xvfb";
#endif
    skin = plugin.path() + "starter";
    ASSERT_EQ(skintool::writeStarterSkin(skin, stdout), 0);
    outPath = testscratch::file("preview", ".out");
    out = std::fopen(outPath.c_str(), "w+b");
    ASSERT_NE(out, nullptr);
  }
  void TearDown() override {
    if (out != nullptr) std::fclose(out);
    std::remove(outPath.c_str());
  }

  std::string output() const {
    std::fflush(out);
    std::ifstream in(outPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Steps the preview until done says so; the deadline only ends a real
  // hang (a reload or a window under wine on a busy two-core machine can
  // take seconds).
  static bool stepUntil(skintool::Preview& p, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline || !p.step(10)) return false;
    }
    return true;
  }

  static CControl* control(skintool::Preview& p, int32_t tag) {
    auto* editor = dynamic_cast<SkinEditor*>(p.core().effect().getEditor());
    CFrame* frame = editor != nullptr ? editor->getFrame() : nullptr;
    if (frame == nullptr) return nullptr;
    for (int32_t i = 0; i < frame->getNbViews(); ++i) {
      auto* c = dynamic_cast<CControl*>(frame->getView(i));
      if (c != nullptr && c->getTag() == tag && c->getListener() != nullptr) return c;
    }
    return nullptr;
  }

  // A real drag with the mouse in the editor's window, from (x, fromY) up
  // to (x, toY), the preview running meanwhile.
  static void dragUp(skintool::Preview& p, int32_t x, int32_t fromY, int32_t toY) {
#ifdef _WIN32
    const auto area = static_cast<HWND>(p.editorArea());
    ASSERT_TRUE(stepUntil(p, [&] { return IsWindowVisible(area) != 0; }));
    wintest::mouseMove(wintest::screenPoint(area, x, fromY));
    p.step(0);
    wintest::mousePress(wintest::screenPoint(area, x, fromY));
    p.step(0);
    for (int32_t y = fromY; y >= toY; y -= 6) {
      wintest::mouseMove(wintest::screenPoint(area, x, y));
      p.step(0);
    }
    wintest::mouseRelease(wintest::screenPoint(area, x, toY));
#else
    xtest::Connection c;
    const auto window = static_cast<Window>(reinterpret_cast<uintptr_t>(p.editorArea()));
    ASSERT_TRUE(stepUntil(p, [&] { return c.screenRect(window).width() > 0; }));
    const CRect at = c.screenRect(window);
    c.moveTo(at.left + x, at.top + fromY);
    c.press();
    for (int32_t y = fromY; y >= toY; y -= 6) {
      c.moveTo(at.left + x, at.top + y);
      p.step(0);
    }
    c.release();
#endif
  }

  // The wizard menu's number of entries, -1 without one.
  static int32_t wizardEntries(skintool::Preview& p) {
    auto* menu = dynamic_cast<COptionMenu*>(control(p, 1000));
    return menu != nullptr ? menu->getNbEntries() : -1;
  }

  // skin.xml with every from replaced by to.
  void replaceInSkin(const std::string& from, const std::string& to) const {
    std::string xml = testfiles::readFile(skin + "/skin.xml");
    ASSERT_NE(xml.find(from), std::string::npos) << from;
    for (auto at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size())) {
      xml.replace(at, from.size(), to);
    }
    skintest::writeText(skin + "/skin.xml", xml);
  }

  // How many pixels of the strip's picture are near colour c.
  static int pixelsNear(skintool::Preview& p, CColor c) {
    const PixelBuffer& picture = p.stripFrame()->offscreen();
    int n = 0;
    for (uint32_t px : picture.pixels) {
      const CColor got = CColor::fromPixel(px);
      if (std::abs(got.red - c.red) < 24 && std::abs(got.green - c.green) < 24 && std::abs(got.blue - c.blue) < 24) ++n;
    }
    return n;
  }

  // skin.xml with the first knob's x moved by dx.
  void moveFirstKnob(int dx) const {
    std::string xml = testfiles::readFile(skin + "/skin.xml");
    const std::string from = "<knob x=\"LEFT\"";
    const auto at = xml.find(from);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, from.size(), "<knob x=\"LEFT + " + std::to_string(dx) + "\"");
    skintest::writeText(skin + "/skin.xml", xml);
  }

  skintest::PluginFolder plugin{"skin_preview"};
  std::string skin;
  std::string outPath;
  std::FILE* out = nullptr;
};

TEST_F(SkinPreview, ReloadsOnChangesKeepsValuesAndSurvivesABrokenSave) {
  skintool::Preview p(skin, out);
  ASSERT_TRUE(p.opened()) << output();
  ASSERT_NE(control(p, 0), nullptr);
  EXPECT_EQ(control(p, 0)->getViewSize().left, 20);
  const float before = p.core().parameter(0);

  // The user drags the first knob upwards.
  dragUp(p, 36, 64, 4);
  ASSERT_TRUE(stepUntil(p, [&] { return p.core().parameter(0) != before; })) << "the drag did not turn the knob";
  const float dragged = p.core().parameter(0);

  // A saved change: the knob moves 8 pixels, with the dragged value.
  moveFirstKnob(8);
  ASSERT_TRUE(stepUntil(p, [&] { return p.reloads() == 1; })) << output();
  ASSERT_NE(control(p, 0), nullptr);
  EXPECT_EQ(control(p, 0)->getViewSize().left, 28);
  EXPECT_FLOAT_EQ(control(p, 0)->getValue(), dragged);
  EXPECT_FLOAT_EQ(p.core().parameter(0), dragged);

  // A half-saved file: the editor stays as it was and the output says why.
  skintest::writeText(skin + "/skin.xml", "<GUI>\n  <background filename=\"panel.bmp\"/>\n  <knob x=\"LEFT");
  ASSERT_TRUE(stepUntil(p, [&] { return p.failedReloads() == 1; })) << output();
  EXPECT_EQ(p.reloads(), 1);
  ASSERT_NE(control(p, 0), nullptr);
  EXPECT_EQ(control(p, 0)->getViewSize().left, 28);
  const std::string said = output();
  EXPECT_NE(said.find("line 3: an attribute of <knob> has no value in double quotes"), std::string::npos) << said;
  EXPECT_NE(said.find("reload failed"), std::string::npos) << said;
}

TEST_F(SkinPreview, TheStripShowsWhatTheLastLoadSaid) {
  skintool::Preview p(skin, out);
  ASSERT_TRUE(p.opened()) << output();
  ASSERT_NE(p.strip(), nullptr);
  EXPECT_EQ(p.strip()->model().status.rfind("loaded at ", 0), 0u) << p.strip()->model().status;
  EXPECT_FALSE(p.strip()->model().failed);
  // The strip lies under the editor, in the window's width.
  int32_t w = 0, h = 0;
  ASSERT_TRUE(p.core().editorSize(w, h));
  EXPECT_EQ(p.window()->height(), h + skintool::ReportStrip::kHeight);
  EXPECT_EQ(p.stripFrame()->getViewSize().width(), p.window()->width());
  ASSERT_TRUE(stepUntil(p, [&] { return pixelsNear(p, skintool::ReportStrip::kGood) > 0; }));
  EXPECT_EQ(pixelsNear(p, skintool::ReportStrip::kFailed), 0);

  // A broken save: the strip says why, in red, with the load's note.
  const std::string good = testfiles::readFile(skin + "/skin.xml");
  skintest::writeText(skin + "/skin.xml", "<GUI>\n  <background filename=\"panel.bmp\"/>\n  <knob x=\"LEFT");
  ASSERT_TRUE(stepUntil(p, [&] { return p.failedReloads() == 1; })) << output();
  const skintool::ReportModel& failed = p.strip()->model();
  EXPECT_TRUE(failed.failed);
  EXPECT_EQ(failed.status.rfind("reload failed: " + skin, 0), 0u) << failed.status;
  EXPECT_NE(failed.status.find("skin.xml: line 3: an attribute of <knob> has no value in double quotes, keeping the last good skin"),
            std::string::npos)
      << failed.status;
  EXPECT_NE(output().find(failed.status), std::string::npos) << output();
  // The file that does not parse is said once, in the strip and on the
  // output (the editor's size pass and its opening both show it).
  const auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  std::string stripText;
  for (const std::string& line : failed.lines) stripText += line + "\n";
  EXPECT_EQ(count(stripText, "message [Missing file] " + skin), 1) << stripText;
  EXPECT_EQ(count(output(), "message [Missing file] " + skin), 1) << output();
  ASSERT_TRUE(stepUntil(p, [&] { return pixelsNear(p, skintool::ReportStrip::kFailed) > 0; })) << "no red status line";
  EXPECT_EQ(pixelsNear(p, skintool::ReportStrip::kGood), 0);

  // Fixed again, with a message the load shows: it is in the strip's lines.
  skintest::writeText(skin + "/skin.xml", good);
  replaceInSkin("bitmap_handle=\"knob.bmp\"", "bitmap_handle=\"gone.bmp\"");
  ASSERT_TRUE(stepUntil(p, [&] { return p.reloads() == 1; })) << output();
  const skintool::ReportModel& again = p.strip()->model();
  EXPECT_FALSE(again.failed);
  EXPECT_EQ(again.status.rfind("reloaded at ", 0), 0u) << again.status;
  bool named = false;
  for (const std::string& line : again.lines) named = named || line.find("gone.bmp") != std::string::npos;
  EXPECT_TRUE(named) << output();
}

TEST_F(SkinPreview, WatchesTheWizardFileTheSkinNamesBesideItsFolder) {
  const std::string shared = plugin.path() + "shared.xml";
  const auto presets = [&](int n) {
    std::string xml = "<settings>\n";
    for (int i = 0; i < n; ++i) xml += "  <PRESET name=\"P" + std::to_string(i) + "\"><SET param=\"6\" value=\"0.5\"/></PRESET>\n";
    skintest::writeText(shared, xml + "</settings>\n");
  };
  presets(3);
  skintool::Preview p(skin, out);
  ASSERT_TRUE(p.opened()) << output();
  EXPECT_EQ(wizardEntries(p), 2);
  EXPECT_TRUE(p.watchedFiles().empty()) << "the starter's wizard file lies in its folder";

  replaceInSkin("source=\"starter/wizard.xml\"", "source=\"shared.xml\"");
  ASSERT_TRUE(stepUntil(p, [&] { return p.reloads() == 1; })) << output();
  EXPECT_EQ(wizardEntries(p), 3);
  EXPECT_EQ(p.watchedFiles(), std::vector<std::string>{shared});

  // The wizard file alone changes: a reload.
  presets(1);
  ASSERT_TRUE(stepUntil(p, [&] { return p.reloads() == 2; })) << output();
  EXPECT_EQ(wizardEntries(p), 1);

  // A broken wizard file keeps its watch, and so does a skin file that no
  // longer parses; mending the wizard file alone reloads.
  skintest::writeText(shared, "<settings><PRESET name=\"P0\"");
  ASSERT_TRUE(stepUntil(p, [&] { return p.reloads() == 3; })) << output();
  EXPECT_EQ(wizardEntries(p), -1) << "the wizard is skipped after its message";
  EXPECT_EQ(p.watchedFiles(), std::vector<std::string>{shared});
  const std::string good = testfiles::readFile(skin + "/skin.xml");
  skintest::writeText(skin + "/skin.xml", "<GUI>\n  <background");
  ASSERT_TRUE(stepUntil(p, [&] { return p.failedReloads() == 1; })) << output();
  EXPECT_EQ(p.watchedFiles(), std::vector<std::string>{shared});
  skintest::writeText(skin + "/skin.xml", good);
  ASSERT_TRUE(stepUntil(p, [&] { return p.reloads() == 4; })) << output();
  presets(2);
  ASSERT_TRUE(stepUntil(p, [&] { return p.reloads() == 5; })) << output();
  EXPECT_EQ(wizardEntries(p), 2);

  // Named no more: no longer watched.
  replaceInSkin("source=\"shared.xml\"", "source=\"starter/wizard.xml\"");
  ASSERT_TRUE(stepUntil(p, [&] { return p.reloads() == 6; })) << output();
  EXPECT_TRUE(p.watchedFiles().empty());
}

}  // namespace
