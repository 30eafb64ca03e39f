// The amplifier editor's own object types, and golden images of its two
// views at the edge cases of their drawings. To accept new pictures after
// an intended change of the drawing:
//   TONMARK_REGENERATE_GOLDEN=1 ctest --test-dir build/release -R AmpGolden
// and look at tests/data/golden/editor/*.png before committing them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ampeditor/amp_editor.h"
#include "ampeditor/amp_views.h"
#include "tests/skin_editor/editor_fixture.h"
#include "tests/support/golden_png.h"

namespace {

using Fixture = skintest::EditorFixture<AmpEditor>;

constexpr const char* kBackground = "<background filename=\"panel.bmp\"/>\n";

TEST(AmpEditor, SpeakerAndCurveViewsInAnyCase) {
  Fixture fx;
  fx.effect->values[9] = 0.5f;
  fx.open(std::string(kBackground) +
          R"(<CONSTANTS>W = 60</CONSTANTS>
             <Speaker x="10.5" y="20" w="W + 0.7" h="40" id="50"/>
             <COMPDISP x="100" y="20" w="W" h="40" id="51"/>
             <speakers x="0" y="0" w="1" h="1" id="1"/>
             <knob x="0" y="0" w="9" h="9" id="9"/>)");
  EXPECT_TRUE(fx.messages.messages.empty());
  ASSERT_EQ(fx.views(), 3);
  auto* speaker = dynamic_cast<SpeakerView*>(fx.view(0));
  auto* curve = dynamic_cast<CompDispView*>(fx.view(1));
  ASSERT_NE(speaker, nullptr);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(speaker->getViewSize(), (CRect{10, 20, 71, 60}));  // trunc(10.5 + 60.7) = 71
  EXPECT_EQ(curve->getViewSize(), (CRect{100, 20, 160, 60}));
  EXPECT_EQ(speaker->getTag(), 50);
  EXPECT_EQ(speaker->effect, fx.effect);
  EXPECT_EQ(speaker->getListener(), nullptr);
  EXPECT_EQ(speaker->getValue(), 0.0f);
  // The knob behind them is a catalogue object.
  EXPECT_EQ(fx.control(2)->getValue(), 0.5f);
}

TEST(AmpEditor, MissingOrBadTagsNameTheTypeInLowerCase) {
  struct Case {
    const char* element;
    const char* message;
  };
  const Case cases[] = {
      {R"(<SPEAKER x="0" y="0" w="9" id="1"/>)", "Missing tag h for object speaker"},
      {R"(<compdisp x="0" y="0" w="9" h="9"/>)", "Missing tag id for object compdisp"},
      {R"(<CompDisp x="0" y="(" w="9" h="9" id="1"/>)", "Error calculating value of tag y for object compdisp"},
      {R"(<speaker x="0" y="0" w="9" h="9" id="1"/><background filename="panel.bmp"/>)",
       "Object speaker comes before the background and was skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    Fixture fx;
    const bool withBackground = std::string(c.element).find("background") == std::string::npos;
    fx.open((withBackground ? std::string(kBackground) : std::string()) + c.element);
    EXPECT_EQ(fx.messages.texts(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(fx.views(), 0);
  }
}

// Passive views follow their parameter through update links (the default
// skin tags them 50 and 51, no parameter) and are never set.
TEST(AmpEditor, ViewsAreRedrawnThroughUpdateLinks) {
  Fixture fx;
  fx.open(std::string(kBackground) +
          R"(<speaker x="0" y="0" w="60" h="40" id="50"/>
             <update src="9" dst="50"/>
             <knob x="70" y="0" w="9" h="9" id="9"/>)");
  fx.editor->idle();
  EXPECT_FALSE(fx.view(0)->isDirty());
  fx.effect->setParameter(9, 1.0f);
  EXPECT_TRUE(fx.view(0)->isDirty());
  EXPECT_EQ(fx.control(1)->getValue(), 1.0f);
}

std::string goldenPath(const std::string& name) {
  return std::string(TONMARK_TEST_DATA_DIR) + "/golden/editor/" + name + ".png";
}

struct ViewPicture {
  const char* name;
  float first;   // Size or Comp.Thresold
  float second;  // Color or Comp.Ratio
};

TEST(AmpGolden, SpeakerAtItsSizesAndColours) {
  const ViewPicture cases[] = {
      {"speaker_small_black", 0.0f, 0.0f},
      {"speaker_large_white", 1.0f, 0.5f},
      {"speaker_large_red", 1.0f, 1.0f},
      {"speaker_half_grey", 0.5f, 0.25f},
  };
  for (const ViewPicture& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx;
    fx.effect->values[9] = c.first;
    fx.effect->values[10] = c.second;
    fx.open(R"(<background filename="small.bmp"/><speaker x="2" y="2" w="60" h="44" id="50"/>)");
    EXPECT_TRUE(matchesGoldenPng(fx.frame()->render(), goldenPath(c.name)));
  }
}

TEST(AmpGolden, CompressorCurveAtTheEdgeCases) {
  const ViewPicture cases[] = {
      {"curve_threshold_0db", 1.0f, 0.6f},  // the diagonal, whatever the ratio
      {"curve_ratio_1to1", 0.4f, 0.0f},     // the diagonal, whatever the threshold
      {"curve_lowest_hardest", 0.0f, 1.0f}, // to one twentieth of the height
      {"curve_middle", 0.5f, 0.5f},
  };
  for (const ViewPicture& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx;
    fx.effect->values[0] = c.first;
    fx.effect->values[1] = c.second;
    fx.open(R"(<background filename="small.bmp"/><compdisp x="2" y="6" w="60" h="36" id="51"/>)");
    EXPECT_TRUE(matchesGoldenPng(fx.frame()->render(), goldenPath(c.name)));
  }
}

}  // namespace
