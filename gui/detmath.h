#pragma once
// Sine and cosine computed the same way on every platform (the system's
// libraries may differ in the last bit, which would move a pixel), for the
// toolkit's drawing. Accurate to about 1e-15 for any argument in degrees.

#include <cmath>

namespace guimath {

inline constexpr double kPi = 3.14159265358979323846;

// sin and cos of x in [-pi/4, pi/4] by their Taylor series.
inline double sinSmall(double x) {
  double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n < 12; ++n) {
    term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}

inline double cosSmall(double x) {
  double x2 = x * x;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n < 12; ++n) {
    term = -term * x2 / ((2.0 * n - 1.0) * (2.0 * n));
    sum += term;
  }
  return sum;
}

// Reduces degrees to the nearest quadrant (0..3, multiples of 90 degrees)
// and the remainder in radians, within [-pi/4, pi/4].
// A value that is not finite counts as 0 degrees.
inline void reduceDegrees(double degrees, int& quadrant, double& radians) {
  if (!std::isfinite(degrees)) degrees = 0.0;
  double d = std::fmod(degrees, 360.0);  // exact, so the same everywhere
  if (d < 0.0) d += 360.0;
  if (d >= 360.0) d -= 360.0;
  int q = static_cast<int>((d + 45.0) / 90.0);  // nearest quadrant 0..4
  double r = d - q * 90.0;                       // -45..45
  quadrant = q % 4;
  radians = r * (kPi / 180.0);
}

inline double sinDeg(double degrees) {
  int q;
  double r;
  reduceDegrees(degrees, q, r);
  switch (q) {
    case 0: return sinSmall(r);
    case 1: return cosSmall(r);
    case 2: return -sinSmall(r);
    default: return -cosSmall(r);
  }
}

inline double cosDeg(double degrees) {
  int q;
  double r;
  reduceDegrees(degrees, q, r);
  switch (q) {
    case 0: return cosSmall(r);
    case 1: return -sinSmall(r);
    case 2: return -cosSmall(r);
    default: return sinSmall(r);
  }
}

}  // namespace guimath
