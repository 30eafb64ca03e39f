#include "skin/skin_geometry.h"

#include <cmath>
#include <limits>

int32_t skinCoordinate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLowest = static_cast<double>(std::numeric_limits<int32_t>::min());
  constexpr double kHighest = static_cast<double>(std::numeric_limits<int32_t>::max());
  if (value <= kLowest) return std::numeric_limits<int32_t>::min();
  if (value >= kHighest) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

CRect skinRect(double x, double y, double w, double h) {
  return {skinCoordinate(x), skinCoordinate(y), skinCoordinate(x + w), skinCoordinate(y + h)};
}
