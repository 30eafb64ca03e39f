/*
 * Pins the numbers behind the two drawings: the speaker's color and outlines, and the compressor
 * curve's points and grid. Each test passes a view rectangle and parameter values and compares
 * whole pixels worked out by hand, so a change in rounding or truncation shows up as a difference
 * of one.
 */
#include <gtest/gtest.h>

#include "ampeditor/amp_view_geometry.h"

namespace {

struct ColorCase {
  double color;
  CColor expected;
};

// The last row fits (1 - 1.5) * 510 = -255, whose low eight bits are 1; the same sum gives 127 at
// 0.75.
TEST(SpeakerColor, BlackThroughWhiteToRed) {
  const ColorCase cases[] = {
      {0.0, {0, 0, 0, 0}},       {0.25, {127, 127, 127, 0}}, {0.5, {255, 255, 255, 0}},
      {0.75, {255, 127, 127, 0}}, {1.0, {255, 0, 0, 0}},
      // Out of range: only the low eight bits of k count.
      {1.5, {255, 1, 1, 0}},
  };
  for (const ColorCase& c : cases) EXPECT_EQ(speakerColor(c.color), c.expected) << c.color;
}

TEST(SpeakerGeometry, LargestSpeakerFillsMostOfTheView) {
  // 150 x 100 view at (10, 20): D = 15, r = trunc((150 + 0.5) / 2) = 75,
  // q = trunc(15 * 90 / 15 + 0.5) = 90, cx = 85.
  const SpeakerGeometry g = speakerGeometry({10, 20, 160, 120}, 1.0, 0.0);
  EXPECT_EQ(g.front, (CRect{25, 39, 145, 119}));   // 85 -+ 60, 120 - 81
  EXPECT_EQ(g.cone, (CRect{40, 48, 130, 111}));    // 85 -+ 45, 120 - 72 .. 120 - 9
  EXPECT_EQ(g.dome, (CRect{70, 71, 100, 89}));     // 85 -+ 15, 120 - 49 .. 120 - 31
  // Integer division: 75 / 6 gives 12, the shift to the left and upwards that lends the box its
  // depth.
  const int d = 75 / 6;
  EXPECT_EQ(g.side[0], (CPoint{25, 119}));
  EXPECT_EQ(g.side[1], (CPoint{25 - d, 119 - d}));
  EXPECT_EQ(g.side[2], (CPoint{25 - d, 39 - d}));
  EXPECT_EQ(g.side[3], (CPoint{25, 39}));
  // The same corner as side[2]: the two faces share the edge from there to side[3].
  EXPECT_EQ(g.top[0], (CPoint{25 - d, 39 - d}));
  EXPECT_EQ(g.top[1], (CPoint{145 - d, 39 - d}));
  EXPECT_EQ(g.top[2], (CPoint{145, 39}));
}

TEST(SpeakerGeometry, SmallestSpeakerIsAboutTwoFifteenths) {
  // D = 2: r = trunc((150 * 2 / 15 + 0.5) / 2) = 10, q = trunc(2 * 90 / 15 + 0.5) = 12.
  const SpeakerGeometry g = speakerGeometry({0, 0, 150, 100}, 0.0, 1.0);
  EXPECT_EQ(g.color, (CColor{255, 0, 0, 0}));
  // Centred on 75: 75 -+ 8 across, with the bottom one pixel above the view's.
  EXPECT_EQ(g.front, (CRect{67, 90, 83, 99}));
}

TEST(SpeakerGeometry, EmptyViewStaysInsideItsCorner) {
  const SpeakerGeometry g = speakerGeometry({5, 5, 5, 5}, 1.0, 0.5);
  EXPECT_EQ(g.front, (CRect{5, 4, 5, 5}));
  EXPECT_EQ(g.cone, (CRect{5, 5, 5, 5}));
}

struct CurveCase {
  const char* name;
  double threshold, ratio;
  CPoint knee, end;
};

// Above the knee the rest of the height is divided by the ratio. At threshold 0.5 and 20:1, 30 /
// 20 = 1.5, and 30 - 1.5 truncates to 28.
TEST(CompressorCurve, EdgeCases) {
  // 120 x 60 view at (0, 0).
  const CurveCase cases[] = {
      {"threshold 0 dB is the diagonal", 1.0, 0.7, {120, 0}, {120, 0}},
      {"ratio 1:1 is the diagonal", 0.3, 0.0, {36, 42}, {120, 0}},
      {"threshold -36 dB at 20:1 ends at a twentieth", 0.0, 1.0, {0, 60}, {120, 57}},
      {"threshold -18 dB at 20:1", 0.5, 1.0, {60, 30}, {120, 28}},
  };
  for (const CurveCase& c : cases) {
    const CompressorCurve curve = compressorCurve({0, 0, 120, 60}, c.threshold, c.ratio);
    // The start does not depend on the parameters: one pixel in from the lower left corner.
    EXPECT_EQ(curve.points[0], (CPoint{1, 59})) << c.name;
    EXPECT_EQ(curve.points[1], c.knee) << c.name;
    EXPECT_EQ(curve.points[2], c.end) << c.name;
  }
}

// Six steps each way: 30 / 6 = 5 and 60 / 6 = 10. The bottom and right edges get no line.
TEST(CompressorCurve, GridStartsOnTheTopAndLeftEdges) {
  const CompressorCurve curve = compressorCurve({10, 20, 70, 50}, 0.5, 0.5);
  EXPECT_EQ(curve.rows, (std::array<int32_t, 6>{20, 25, 30, 35, 40, 45}));
  EXPECT_EQ(curve.columns, (std::array<int32_t, 6>{10, 20, 30, 40, 50, 60}));
}

TEST(CompressorCurve, RatioThatDividesByZeroGivesAPoint) {
  // Ratios run from 1:1 at 0 to 20:1 at 1, so 1 + 19 * (-1 / 19) makes the divisor zero. Only x is
  // checked.
  const CompressorCurve curve = compressorCurve({0, 0, 100, 100}, 0.0, -1.0 / 19.0);
  EXPECT_EQ(curve.points[2].x, 100);  // the end point is still a point, however far
}

}  // namespace
