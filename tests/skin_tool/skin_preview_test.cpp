// tonmark-skin preview in a private Xvfb: the starter skin opens, a saved
// change shows after the reload, a broken save keeps the editor and says
// why, and a knob dragged before a reload keeps its value after it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "gui/ccontrol.h"
#include "gui/cframe.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch.h"
#include "tests/support/skin_fixture.h"
#include "tests/window/x11_fixture.h"
#include "tools/skin/preview.h"
#include "tools/skin/starter_skin.h"

namespace {

class SkinPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xtest::serverAvailable()) GTEST_SKIP() << "no Xvfb";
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

  // Steps the preview until done says so or five seconds have passed.
  static bool stepUntil(skintool::Preview& p, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
  xtest::Connection x;
  const auto window = static_cast<Window>(reinterpret_cast<uintptr_t>(p.editorArea()));
  ASSERT_TRUE(stepUntil(p, [&] { return x.screenRect(window).width() > 0; }));
  const CRect at = x.screenRect(window);
  x.moveTo(at.left + 36, at.top + 64);
  x.press();
  for (int y = 64; y >= 4; y -= 6) {
    x.moveTo(at.left + 36, at.top + y);
    p.step(0);
  }
  x.release();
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

}  // namespace
