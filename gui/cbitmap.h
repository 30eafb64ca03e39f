#pragma once
// A reference-counted picture. A new bitmap has no image (0 by 0), a count of
// 1 and pure green as its transparent colour; forget() destroys it when the
// count reaches 0. Pixels are 0x00RRGGBB, rows top to bottom.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "gui/geometry.h"

class CDrawContext;

class CBitmap {
 public:
  CBitmap() = default;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  void remember() { ++refCount_; }
  void forget() {
    if (--refCount_ == 0) delete this;
  }
  int32_t refCount() const { return refCount_; }

  int32_t getWidth() const { return width_; }
  int32_t getHeight() const { return height_; }
  bool hasImage() const { return !pixels_.empty(); }

  // Replaces the image; pixels holds width * height values.
  void setImage(int32_t width, int32_t height, std::vector<uint32_t> pixels) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
  }
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  uint32_t pixel(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  CColor transparentColor() const { return transparent_; }
  void setTransparentColor(CColor c) { transparent_ = c; }

  // Copies the image into rect of the context, starting at offset within
  // the image; parts of rect beyond the image's edges are left untouched.
  // drawTransparent leaves out pixels of exactly the transparent colour.
  // A bitmap without an image draws nothing.
  void draw(CDrawContext* context, const CRect& rect, CPoint offset = {}) const;
  void drawTransparent(CDrawContext* context, const CRect& rect, CPoint offset = {}) const;

 private:
  ~CBitmap() = default;

  int32_t refCount_ = 1;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
  CColor transparent_{0, 255, 0, 0};
};
