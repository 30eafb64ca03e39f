/*
 * Provides the colours, distance functions, noise and floating-point image from which skin bitmaps
 * are built. Shapes and glyphs reach the pixels through Image::blend, whole pictures through
 * Image::draw, and both composite premultiplied colour. Values may exceed 1 while drawing; they
 * are clamped when toRgb8 rounds them to bytes, which writeBmp then packs into a file.
 */
#include "tools/skingen/raster.h"

#include <algorithm>
#include <cstdio>

namespace skingen {

Rgb rgb(int r, int g, int b) { return Rgb{r / 255.0f, g / 255.0f, b / 255.0f}; }

// Red sits in the high byte: 0xFF8000 gives 255, 128, 0.
Rgb hex(std::uint32_t v) {
  return rgb(static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
             static_cast<int>(v & 255));
}

Rgb mix(Rgb a, Rgb b, float t) {
  return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb c, float k) { return Rgb{c.r * k, c.g * k, c.b * k}; }

float circle(Vec p, Vec c, float radius) {
  return std::hypot(p.x - c.x, p.y - c.y) - radius;
}

// Shrinks the box by r, measures the distance to that core and subtracts r again, which rounds the
// corners. For a box from 0 to 10 with r = 2, the point (12, 5) has qx = 4 and qy = -3, so the
// result is 4 + 0 - 2 = 2; the centre gives 0 - 3 - 2 = -5. r must not exceed half the shorter
// side, or the core's half extents turn negative.
float box(Vec p, float left, float top, float right, float bottom, float r) {
  const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
  const float hx = (right - left) * 0.5f - r, hy = (bottom - top) * 0.5f - r;
  const float qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  const float inside = std::min(std::max(qx, qy), 0.0f);
  return outside + inside - r;
}

float segment(Vec p, Vec a, Vec b, float halfWidth) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  // t is the position along the stroke of the point nearest to p. A stroke of no length would
  // divide by zero, so it keeps t = 0 and becomes a round dot.
  float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
  // Holding t within the ends makes points beyond them measure to the end point, which forms the
  // round caps.
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) - halfWidth;
}

float noise(std::uint32_t seed, int x, int y) {
  // Unsigned arithmetic wraps by definition, so the hash does not depend on the machine.
  std::uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // The top 24 bits fit a float exactly, so the result can be 0 but stays below 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

float smoothNoise(std::uint32_t seed, float x, float y) {
  // floor, not truncation, keeps the cells even across zero: -0.25 lies in cell -1 at fraction
  // 0.75.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // Eases the fraction so the slope is zero at the lattice points and no creases show between
  // cells; 0.25 becomes 0.15625.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const float a = noise(seed, ix, iy), b = noise(seed, ix + 1, iy);
  const float c = noise(seed, ix, iy + 1), d = noise(seed, ix + 1, iy + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4, 0.0f) {}

Image::Image(int width, int height, Rgb fill) : Image(width, height) {
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = 1.0f;
  }
}

void Image::blend(int x, int y, Rgb c, float a) {
  // This bounds check lets fill and the text drawing pass coordinates beyond the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0.0f) return;
  a = std::min(a, 1.0f);
  float* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  // c is not premultiplied and is weighted by a here. Red at 0.5 over an empty pixel stores red
  // 0.5 and alpha 0.5; a second pass makes both 0.75.
  p[0] = c.r * a + p[0] * (1 - a);
  p[1] = c.g * a + p[1] * (1 - a);
  p[2] = c.b * a + p[2] * (1 - a);
  p[3] = a + p[3] * (1 - a);
}

void Image::draw(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height_; ++sy) {
    for (int sx = 0; sx < src.width_; ++sx) {
      const int dx = x + sx, dy = y + sy;
      if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) continue;
      const float* s = &src.pixels_[(static_cast<std::size_t>(sy) * src.width_ + sx) * 4];
      float* d = &pixels_[(static_cast<std::size_t>(dy) * width_ + dx) * 4];
      const float a = s[3];
      // The source colour already carries its alpha, so only the destination is weighted;
      // multiplying by a again would darken soft edges.
      for (int k = 0; k < 3; ++k) d[k] = s[k] + d[k] * (1 - a);
      d[3] = a + d[3] * (1 - a);
    }
  }
}

Image Image::crop(int x, int y, int w, int h) const {
  Image out(w, h);
  for (int sy = 0; sy < h; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      // Parts of the rectangle outside this image stay transparent in the copy.
      if (x + sx < 0 || y + sy < 0 || x + sx >= width_ || y + sy >= height_) continue;
      const float* s = &pixels_[(static_cast<std::size_t>(y + sy) * width_ + x + sx) * 4];
      std::copy(s, s + 4, &out.pixels_[(static_cast<std::size_t>(sy) * w + sx) * 4]);
    }
  }
  return out;
}

// Coordinates outside are clamped to the nearest edge pixel, so the image must not be empty. The
// colour comes back premultiplied, hence darker where the pixel is partly transparent.
Rgb Image::colourAt(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const float* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return Rgb{p[0], p[1], p[2]};
}

Rgb Image::meanColour(int x, int y, int w, int h) const {
  Rgb sum;
  int n = 0;
  for (int sy = y; sy < y + h; ++sy) {
    for (int sx = x; sx < x + w; ++sx) {
      const Rgb c = colourAt(sx, sy);
      sum.r += c.r;
      sum.g += c.g;
      sum.b += c.b;
      ++n;
    }
  }
  // An empty rectangle gives black instead of dividing by zero. Where the rectangle overhangs the
  // image, edge pixels count repeatedly.
  return n > 0 ? scale(sum, 1.0f / static_cast<float>(n)) : sum;
}

namespace {

std::uint8_t toByte(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  // Lowest byte first, as the bitmap format wants, whatever the byte order of the machine: 54 in
  // four bytes is 54, 0, 0, 0.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> Image::toRgb8(Rgb matte) const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width_) * height_ * 3);
  for (std::size_t i = 0, o = 0; i < pixels_.size(); i += 4, o += 3) {
    const float a = pixels_[i + 3];
    std::uint8_t r, g, b;
    // Alpha below half of one 8-bit step would round to 0, so such a pixel counts as uncovered.
    if (a < 0.5f / 255.0f) {
      r = 0;
      g = 255;
      b = 0;
    } else {
      // The stored colour is premultiplied, so only the matte is weighted by what the pixel lets
      // through.
      r = toByte(pixels_[i] + matte.r * (1 - a));
      g = toByte(pixels_[i + 1] + matte.g * (1 - a));
      b = toByte(pixels_[i + 2] + matte.b * (1 - a));
      // Tested on the rounded bytes, because a green of 0.999 also ends up as 255.
      if (r == 0 && g == 255 && b == 0) g = 254;
    }
    out[o] = r;
    out[o + 1] = g;
    out[o + 2] = b;
  }
  return out;
}

bool Image::writeBmp(const std::string& path, Rgb matte) const {
  const std::vector<std::uint8_t> rgb8 = toRgb8(matte);
  // Rounds up to a multiple of four: a width of 5 needs 15 bytes and gets 16, so one padding byte
  // follows each row.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width_) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height_);
  std::vector<std::uint8_t> out;
  out.reserve(54 + imageBytes);
  out.push_back('B');
  out.push_back('M');
  putLe(out, 54 + imageBytes, 4);  // file size
  putLe(out, 0, 4);                // reserved
  putLe(out, 54, 4);               // offset of the pixels
  putLe(out, 40, 4);               // BITMAPINFOHEADER
  putLe(out, static_cast<std::uint32_t>(width_), 4);
  putLe(out, static_cast<std::uint32_t>(height_), 4);  // positive: bottom-up
  putLe(out, 1, 2);                                     // planes
  putLe(out, 24, 2);                                    // bits per pixel
  putLe(out, 0, 4);                                     // BI_RGB
  putLe(out, imageBytes, 4);
  putLe(out, 2835, 4);  // 72 dpi
  putLe(out, 2835, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  for (int y = height_ - 1; y >= 0; --y) {
    // rgb8 runs top-down, so starting from its last row yields the bottom-up order that the
    // positive height announces.
    const std::uint8_t* row = &rgb8[static_cast<std::size_t>(y) * width_ * 3];
    for (int x = 0; x < width_; ++x) {
      // Bitmap pixels are stored blue, green, red.
      out.push_back(row[x * 3 + 2]);
      out.push_back(row[x * 3 + 1]);
      out.push_back(row[x * 3]);
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(width_) * 3; pad < rowBytes; ++pad) {
      out.push_back(0);
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first in the test so that the file is closed even after a short write. Its result
  // matters too, as buffered bytes may only fail to be written then.
  return std::fclose(f) == 0 && ok;
}

Image stackFrames(const std::vector<Image>& frames) {
  if (frames.empty()) return Image();
  // The first frame sets the size of every slot: three frames 20 high give a strip of 60, drawn at
  // 0, 20 and 40. A taller frame would run into the next slot.
  const int w = frames[0].width(), h = frames[0].height();
  Image strip(w, h * static_cast<int>(frames.size()));
  for (std::size_t i = 0; i < frames.size(); ++i) strip.draw(frames[i], 0, h * static_cast<int>(i));
  return strip;
}

}  // namespace skingen
