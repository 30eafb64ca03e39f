#pragma once
// Plain value types of the editor toolkit.

#include <algorithm>
#include <cstdint>

struct CPoint {
  int32_t x = 0;
  int32_t y = 0;

  constexpr CPoint() = default;
  constexpr CPoint(int32_t px, int32_t py) : x(px), y(py) {}
  constexpr bool operator==(const CPoint&) const = default;
  constexpr CPoint operator+(CPoint o) const { return {x + o.x, y + o.y}; }
  constexpr CPoint operator-(CPoint o) const { return {x - o.x, y - o.y}; }
};

// A rectangle of pixels: left and top are inside, right and bottom are the
// first column and row outside.
struct CRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  constexpr bool pointInside(CPoint p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr CPoint topLeft() const { return {left, top}; }
  constexpr CRect offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr CRect moveTo(int32_t x, int32_t y) const { return {x, y, x + width(), y + height()}; }
  // The common part of both rectangles; empty (and possibly inverted) when
  // they do not overlap, so test it with isEmpty().
  constexpr CRect intersect(const CRect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  constexpr bool overlaps(const CRect& o) const { return !intersect(o).isEmpty(); }
  // The smallest rectangle holding both; an empty rectangle adds nothing.
  constexpr CRect unite(const CRect& o) const {
    if (o.isEmpty()) return *this;
    if (isEmpty()) return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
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
  // The pixel value of this colour in a PixelBuffer or CBitmap: 0x00RRGGBB.
  constexpr uint32_t pixel() const {
    return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
  }
  static constexpr CColor fromPixel(uint32_t p) {
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 0};
  }
};

inline constexpr CColor kBlackCColor{0, 0, 0, 0};
inline constexpr CColor kWhiteCColor{255, 255, 255, 0};
inline constexpr CColor kRedCColor{255, 0, 0, 0};
inline constexpr CColor kGreenCColor{0, 255, 0, 0};
inline constexpr CColor kBlueCColor{0, 0, 255, 0};
inline constexpr CColor kGreyCColor{128, 128, 128, 0};
