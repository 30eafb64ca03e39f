#pragma once
// A small anti-aliased raster for drawing skin bitmaps from code.
//
// Shapes are signed distance functions in pixels (negative inside); a pixel's
// coverage is clamp(0.5 - d, 0, 1) at its centre, which gives exact edges for
// straight lines and very good ones for curves. Colours are premultiplied by
// an alpha channel, so a picture can hold transparent parts: on export they
// are laid over a matte colour (the panel the picture will sit on), and
// pixels nothing covered become pure green, the skins' transparent colour.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace skingen {

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..1
};

Rgb rgb(int r, int g, int b);     // from bytes
Rgb hex(std::uint32_t rrggbb);
Rgb mix(Rgb a, Rgb b, float t);   // a at t = 0, b at t = 1
Rgb scale(Rgb c, float k);        // brightness, clamped later

struct Vec {
  float x = 0, y = 0;
};

// Signed distances (pixels, negative inside).
float circle(Vec p, Vec centre, float radius);
float box(Vec p, float left, float top, float right, float bottom, float cornerRadius = 0);
float segment(Vec p, Vec a, Vec b, float halfWidth);  // a stroke with round caps

// Deterministic value noise in 0..1, the same on every machine.
float noise(std::uint32_t seed, int x, int y);
float smoothNoise(std::uint32_t seed, float x, float y);

class Image {
 public:
  Image() = default;
  Image(int width, int height);                 // fully transparent
  Image(int width, int height, Rgb fill);       // opaque

  int width() const { return width_; }
  int height() const { return height_; }

  // Lays colour c with opacity a over pixel (x, y); outside pixels are ignored.
  void blend(int x, int y, Rgb c, float a);

  // Fills every pixel of the bounding box [left, right) x [top, bottom) by
  // coverage of `shape` with the colour `paint` gives at the pixel centre.
  template <class Shape, class Paint>
  void fill(float left, float top, float right, float bottom, Shape shape, Paint paint,
            float opacity = 1.0f) {
    const int x0 = static_cast<int>(std::floor(left)) - 1;
    const int y0 = static_cast<int>(std::floor(top)) - 1;
    const int x1 = static_cast<int>(std::ceil(right)) + 1;
    const int y1 = static_cast<int>(std::ceil(bottom)) + 1;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Vec p{x + 0.5f, y + 0.5f};
        float coverage = 0.5f - shape(p);
        if (coverage <= 0.0f) continue;
        if (coverage > 1.0f) coverage = 1.0f;
        blend(x, y, paint(p), coverage * opacity);
      }
    }
  }

  // Copies `src` with its alpha over this image at (x, y).
  void draw(const Image& src, int x, int y);
  // A copy of the rectangle (x, y, w, h).
  Image crop(int x, int y, int w, int h) const;
  // The colour of an opaque pixel.
  Rgb colourAt(int x, int y) const;
  // The mean colour of a rectangle, for the matte of a transparent picture.
  Rgb meanColour(int x, int y, int w, int h) const;

  // Writes a Windows bitmap, 24 bits per pixel, bottom-up rows padded to four
  // bytes. Transparent parts are laid over `matte`; pixels that nothing
  // covered are written pure green. A drawn pixel that happens to be pure
  // green is moved one step away from it, so that it stays visible.
  bool writeBmp(const std::string& path, Rgb matte = Rgb{}) const;

  // The 8-bit pixels as writeBmp produces them, top-down RGB.
  std::vector<std::uint8_t> toRgb8(Rgb matte = Rgb{}) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<float> pixels_;  // premultiplied r, g, b, then alpha
};

// Stacks equally sized frames top to bottom into one strip.
Image stackFrames(const std::vector<Image>& frames);

}  // namespace skingen
