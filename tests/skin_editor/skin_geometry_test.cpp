/*
 * Checks how skin numbers and text become pixel rectangles and colours. Tables of inputs and
 * expected results run through skinRect and parseSkinColor, and skinCoordinate is called directly
 * with values no integer can hold. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "skin/skin_geometry.h"
#include "skin/text_attributes.h"

namespace {

struct RectCase {
  double x, y, w, h;
  CRect expected;
};

// The far edges truncate the unrounded sum: y -0.5 with h 1.0 ends at 0.5, so 0, where truncating
// each part first would give 0 + 1 = 1.
TEST(SkinRect, TruncatesPositionAndSumsSeparately) {
  const RectCase cases[] = {
      {10.7, 5.0, 20.6, 10.0, {10, 5, 31, 15}},   // 10.7 + 20.6 = 31.3, not 10 + 20
      {0.0, 0.0, 0.0, 0.0, {0, 0, 0, 0}},
      {-3.7, -0.5, 2.0, 1.0, {-3, 0, -1, 0}},      // toward zero on both sides of 0
      {99.99, 0.999, 0.02, 0.0, {99, 0, 100, 0}},
      // Far outside any window: stops where widths still fit in 32 bits.
      {1e12, -1e12, 1.0, 1.0, {kMaxSkinCoordinate, -kMaxSkinCoordinate, kMaxSkinCoordinate, -kMaxSkinCoordinate}},
      {-3e9, 0.0, 6e9, 0.0, {-kMaxSkinCoordinate, 0, kMaxSkinCoordinate, 0}},
  };
  for (const RectCase& c : cases) {
    EXPECT_EQ(skinRect(c.x, c.y, c.w, c.h), c.expected) << c.x << "," << c.y << "," << c.w << "," << c.h;
  }
}

// Converting NaN or an infinity to an integer is undefined in C++, so these inputs need an answer
// before any cast.
TEST(SkinRect, NotANumberAndInfinityGiveSafeCoordinates) {
  EXPECT_EQ(skinCoordinate(std::nan("")), 0);
  EXPECT_EQ(skinCoordinate(INFINITY), kMaxSkinCoordinate);
  EXPECT_EQ(skinCoordinate(-INFINITY), -kMaxSkinCoordinate);
}

struct ColorCase {
  const char* text;
  bool parsed;
  CColor expected;
};

// "123" reads as 000123, so blue is 0x23 = 35; "-1" gives the low 24 bits of minus one, FFFFFF.
TEST(SkinColor, ReadsHexadecimalRedGreenBlue) {
  const CColor keep{1, 2, 3, 0};
  const ColorCase cases[] = {
      {"FF8000", true, {255, 128, 0, 0}},
      {"ff8000", true, {255, 128, 0, 0}},
      {"0xFF8000", true, {255, 128, 0, 0}},
      {"0XfF8000", true, {255, 128, 0, 0}},
      {"  \t0000ff", true, {0, 0, 255, 0}},
      {"123", true, {0, 1, 35, 0}},
      {"1FF0000", true, {255, 0, 0, 0}},               // only the low six digits count
      {"123456789ABCDEF012", true, {0xDE, 0xF0, 0x12, 0}},  // many digits do not saturate
      {"+00FF00", true, {0, 255, 0, 0}},
      {"-1", true, {255, 255, 255, 0}},
      {"80FFg0", true, {0, 0x80, 0xFF, 0}},           // stops at the first other character
      {"0x", true, {0, 0, 0, 0}},                      // the leading 0 is the number
      {"", false, keep},
      {"   ", false, keep},
      {"red", false, keep},
      {"-", false, keep},
  };
  for (const ColorCase& c : cases) {
    // Starting from a known colour shows whether a failed parse wrote to its output.
    CColor color = keep;
    EXPECT_EQ(parseSkinColor(c.text, color), c.parsed) << c.text;
    EXPECT_EQ(color, c.expected) << c.text;
  }
  CColor color = keep;
  EXPECT_FALSE(parseSkinColor(nullptr, color));
}

}  // namespace
