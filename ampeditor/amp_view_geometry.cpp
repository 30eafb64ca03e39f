/*
 * Turns a view's rectangle and parameter values into pixel coordinates and colours, keeping no
 * state between calls. speakerGeometry derives a width and a height from the size and places the
 * cabinet's parts from the view's centre and bottom edge. compressorCurve spaces a grid evenly and
 * bends a two-segment line at the threshold.
 */
#include "ampeditor/amp_view_geometry.h"

#include <algorithm>

#include "skin/skin_geometry.h"

namespace {

// The low eight bits of trunc(value).
uint8_t lowByte(double value) { return static_cast<uint8_t>(static_cast<uint32_t>(skinCoordinate(value)) & 0xFFu); }

// The rectangle between two corners given in either order.
CRect spanning(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Callers may pass the lower edge first, as the cone and dome do. A tiny view also swaps the
  // front's edges: with q = 0, u is B, below B - 1.
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

CColor speakerColor(double color) {
  if (color < 0.5) {
    const uint8_t k = lowByte(color * 255.0 * 2.0);
    return {k, k, k, 0};
  }
  // Both branches meet at white: 0.5 gives k = 255 here, and 0.75 gives 127, a pink of (255, 127,
  // 127).
  const uint8_t k = lowByte((1.0 - color) * 510.0);
  return {255, k, k, 0};
}

SpeakerGeometry speakerGeometry(const CRect& view, double size, double color) {
  const int32_t L = view.left;
  const int32_t R = view.right;
  const int32_t B = view.bottom;
  const int64_t W = static_cast<int64_t>(R) - L;
  const int64_t H = static_cast<int64_t>(B) - view.top;

  SpeakerGeometry g{};
  g.color = speakerColor(color);

  // A 150 by 100 view at the origin with size 1 gives inches = 15, r = 75, q = 90 and d = 12, so
  // the front spans (15, 19) to (135, 99).
  const double inches = 13.0 * size + 2.0;
  const int32_t r = skinCoordinate((static_cast<double>(W) * inches / 15.0 + 0.5) * 0.5);
  const int32_t q = skinCoordinate(inches * static_cast<double>(9 * H / 10) / 15.0 + 0.5);
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(L) + R) / 2);
  const int32_t lf = cx - 8 * r / 10;
  const int32_t rf = cx + 8 * r / 10;
  const int32_t u = B - 9 * q / 10;
  const int32_t d = r / 6;

  g.front = spanning(lf, u, rf, B - 1);
  g.cone = spanning(cx - 6 * r / 10, B - q / 10, cx + 6 * r / 10, B - 8 * q / 10);
  g.dome = spanning(cx - r / 5, B - 11 * q / 20, cx + r / 5, B - 7 * q / 20);
  g.side = {CPoint{lf, B - 1}, CPoint{lf - d, B - 1 - d}, CPoint{lf - d, u - d}, CPoint{lf, u}};
  g.top = {CPoint{lf - d, u - d}, CPoint{rf - d, u - d}, CPoint{rf, u}};
  return g;
}

CompressorCurve compressorCurve(const CRect& view, double threshold, double ratio) {
  const int32_t L = view.left;
  const int32_t T = view.top;
  const int32_t R = view.right;
  const int32_t B = view.bottom;
  const int64_t W = static_cast<int64_t>(R) - L;
  const int64_t H = static_cast<int64_t>(B) - T;

  CompressorCurve c{};
  for (int32_t i = 0; i < 6; ++i) {
    c.rows[static_cast<size_t>(i)] = static_cast<int32_t>(T + H * i / 6);
    c.columns[static_cast<size_t>(i)] = static_cast<int32_t>(L + W * i / 6);
  }
  const double t = threshold;
  const double w = static_cast<double>(W);
  const double h = static_cast<double>(H);
  c.points[0] = {L + 1, B - 1};
  // Adding 0.5 before truncation rounds the offset from the edge, so moving the view does not
  // change the curve's shape.
  const double kneeX = static_cast<double>(L) + skinCoordinate(w * t + 0.5);
  const double kneeY = static_cast<double>(T) + skinCoordinate(h * (1.0 - t) + 0.5);
  c.points[1] = {skinCoordinate(kneeX), skinCoordinate(kneeY)};
  // Above the threshold the slope is 1 / (1 + 19 * ratio), from 1 down to 1/20. With height 60,
  // top 0, threshold 0.5 and ratio 1, the line ends at y = 28; ratio 0 would end it at the top.
  c.points[2] = {R, skinCoordinate(B - h * (t + (1.0 - t) / (1.0 + 19.0 * ratio)))};
  return c;
}
