#pragma once
// An image in memory: the frame's off-screen picture and what tests and
// tools read back. Pixels are 0x00RRGGBB, rows top to bottom.

#include <cstdint>
#include <vector>

#include "gui/geometry.h"

struct PixelBuffer {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  PixelBuffer() = default;
  PixelBuffer(int32_t w, int32_t h, uint32_t fill = 0)
      : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
        pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
  CColor colorAt(int32_t x, int32_t y) const { return CColor::fromPixel(at(x, y)); }
  CRect bounds() const { return {0, 0, width, height}; }
};
