/*
 * Turns the double results of skin expressions into bounded whole pixel coordinates and
 * rectangles.
 */
#include "skin/skin_geometry.h"

#include <cmath>

int32_t skinCoordinate(double value) {
  if (std::isnan(value)) return 0;
  if (value <= -kMaxSkinCoordinate) return -kMaxSkinCoordinate;
  if (value >= kMaxSkinCoordinate) return kMaxSkinCoordinate;
  return static_cast<int32_t>(value);
}

CRect skinRect(double x, double y, double w, double h) {
  // Adding before truncating keeps fractions: x = 0.6 and w = 1.6 put the right edge at 2, not 1.
  return {skinCoordinate(x), skinCoordinate(y), skinCoordinate(x + w), skinCoordinate(y + h)};
}
