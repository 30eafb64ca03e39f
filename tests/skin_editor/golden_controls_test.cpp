// Golden images of every control family as a skin places it, drawn by the
// toolkit into the frame's picture. To accept new pictures after an
// intended change of the drawing:
//   TONMARK_REGENERATE_GOLDEN=1 ctest --test-dir build/release -R Golden
// and look at tests/data/golden/editor/*.png before committing them.

#include <gtest/gtest.h>

#include <string>

#include "tests/skin_editor/editor_fixture.h"
#include "tests/support/golden_png.h"

namespace {

using skintest::EditorFixture;

std::string goldenPath(const std::string& name) {
  return std::string(TONMARK_TEST_DATA_DIR) + "/golden/editor/" + name + ".png";
}

struct PictureCase {
  const char* name;
  const char* objects;
  float value;  // given to parameter 1 before the editor opens
};

TEST(GoldenControls, EachFamilyOnTheBackground) {
  const PictureCase cases[] = {
      {"knob_line", R"(<knob x="12" y="4" w="40" h="40" id="1"/>)", 0.3f},
      {"knob_handle", R"(<knob x="12" y="4" w="40" h="40" id="1" bitmap_handle="dot.bmp"/>)", 0.8f},
      {"knob_strip", R"(<knob x="17" y="4" w="30" h="40" id="1" stackbmp="yes" bitmap_handle="strip.bmp"/>)",
       0.5f},
      {"slider_horizontal", R"(<slider x="4" y="18" len="56" id="1" bitmap_handle="handle.bmp"/>)", 0.25f},
      {"slider_vertical", R"(<slider x="27" y="2" len="44" id="1" style="10" bitmap_handle="handle.bmp"/>)",
       0.75f},
      {"onoff_on", R"(<onoff x="17" y="14" id="1" bitmap_handle="onoff.bmp"/>)", 1.0f},
      {"vswitch_middle", R"(<vswitch x="22" y="14" id="1" entries="3" bitmap_handle="switch.bmp"/>)", 0.5f},
      {"hswitch_last", R"(<hswitch x="22" y="14" id="1" entries="3" bitmap_handle="switch.bmp"/>)", 1.0f},
      {"kick_released", R"(<kick x="24" y="16" id="1" bitmap_handle="kick.bmp"/>)", 1.0f},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture fx;
    fx.effect->values[1] = c.value;
    fx.open(std::string("<background filename=\"small.bmp\"/>") + c.objects);
    ASSERT_EQ(fx.views(), 1);
    EXPECT_TRUE(fx.messages.messages.empty());
    EXPECT_TRUE(matchesGoldenPng(fx.frame()->render(), goldenPath(c.name)));
  }
}

// A host change redraws the control at the next idle: the picture then
// equals that of an editor opened at the new value.
TEST(GoldenControls, HostChangeIsDrawnAtIdle) {
  EditorFixture fx;
  fx.effect->values[1] = 0.0f;
  fx.open(R"(<background filename="small.bmp"/><knob x="17" y="4" w="30" h="40" id="1" stackbmp="yes" bitmap_handle="strip.bmp"/>)");
  fx.frame()->render();
  fx.effect->setParameter(1, 0.5f);
  fx.editor->idle();
  EXPECT_TRUE(matchesGoldenPng(fx.frame()->offscreen(), goldenPath("knob_strip")));
}

}  // namespace
