#pragma once
// What the amplifier's two views draw, as plain geometry computed from the
// view's rectangle and the parameter values. The views (amp_views.h) turn
// it into drawing calls; tests check the figures directly.
//
// Integer divisions truncate toward zero; every other step is in double
// precision, and conversions to pixels truncate toward zero (values that do
// not fit stop at the ends of the 32-bit range).

#include <array>
#include <cstdint>

#include "gui/geometry.h"

inline constexpr CColor kPanelColor{23, 31, 40, 0};
inline constexpr CColor kGridColor{43, 53, 61, 0};
inline constexpr CColor kCurveColor{255, 255, 255, 0};

// The speaker colour for "Color" c: from black (0) through grey to white
// (0.5), then through pink to pure red (1).
CColor speakerColor(double color);

struct SpeakerGeometry {
  CColor color;
  CRect front;  // the cabinet's front, outlined (right and bottom included)
  CRect cone;   // outlined ellipse
  CRect dome;   // filled ellipse
  // Side and top of the cabinet: two polylines.
  std::array<CPoint, 4> side;
  std::array<CPoint, 3> top;
};

// view: the view's rectangle; size and color: "Size" and "Color" (0..1).
SpeakerGeometry speakerGeometry(const CRect& view, double size, double color);

struct CompressorCurve {
  // Grid lines from the top and left edges, six each; none on the bottom
  // and right edges.
  std::array<int32_t, 6> rows;
  std::array<int32_t, 6> columns;
  // The transfer curve: moveTo points[0], lineTo points[1], lineTo points[2].
  std::array<CPoint, 3> points;
};

// threshold and ratio: "Comp.Thresold" and "Comp.Ratio" (0..1).
CompressorCurve compressorCurve(const CRect& view, double threshold, double ratio);
