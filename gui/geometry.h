#pragma once
// Plain value types of the editor toolkit.

#include <cstdint>

struct CPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct CRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
  constexpr bool pointInside(CPoint p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr bool operator==(const CRect&) const = default;
};

// Red, green, blue and a fourth byte (unused by the skin engine, kept 0).
struct CColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t unused = 0;
  constexpr bool operator==(const CColor&) const = default;
};
