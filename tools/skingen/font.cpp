/*
 * Reads a TrueType file into memory and turns strings into glyph coverage blended onto an Image.
 * load must succeed first, because measure, capHeight and draw take their scale and metrics from
 * the font info it fills. measure and draw walk the text with the same sums of advance, kerning
 * and tracking; change both together, or centred and right-aligned text drifts from its anchor.
 */
#include "tools/skingen/font.h"

#include <cstdio>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace skingen {

struct Font::Impl {
  std::vector<unsigned char> data;
  // Points into data after load, so those bytes must stay alive and unmoved for as long as info is
  // used.
  stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::load(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<unsigned char> data;
  unsigned char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    data.insert(data.end(), buffer, buffer + n);
  }
  std::fclose(f);
  impl_->data = std::move(data);
  if (impl_->data.empty()) return false;
  const int offset = stbtt_GetFontOffsetForIndex(impl_->data.data(), 0);
  // The offset is negative when the bytes are not a font stb_truetype recognises, so it is tested
  // before stbtt_InitFont gets it.
  return offset >= 0 && stbtt_InitFont(&impl_->info, impl_->data.data(), offset) != 0;
}

float Font::measure(std::string_view text, float size, float tracking) const {
  const float s = stbtt_ScaleForPixelHeight(&impl_->info, size);
  float width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each byte is one code point, so 0xE9 looks up U+00E9. Without the unsigned cast, bytes above
    // 127 could turn negative.
    const int c = static_cast<unsigned char>(text[i]);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, c, &advance, &bearing);
    width += static_cast<float>(advance) * s;
    // Kerning and tracking belong to the gaps, not the letters: three letters with tracking 2 gain
    // 4 pixels, with none after the last.
    if (i + 1 < text.size()) {
      width += static_cast<float>(stbtt_GetCodepointKernAdvance(
                   &impl_->info, c, static_cast<unsigned char>(text[i + 1]))) *
                   s +
               tracking;
    }
  }
  return width;
}

float Font::capHeight(float size) const {
  int x0, y0, x1, y1;
  // y1 is the top of the H above the baseline in font units; without an outline for it, 0.7 of the
  // size stands in.
  if (stbtt_GetCodepointBox(&impl_->info, 'H', &x0, &y0, &x1, &y1) == 0) return size * 0.7f;
  return static_cast<float>(y1) * stbtt_ScaleForPixelHeight(&impl_->info, size);
}

void Font::draw(Image& image, std::string_view text, float x, float y, float size, Rgb colour,
                Align align, float tracking, float opacity) const {
  const float s = stbtt_ScaleForPixelHeight(&impl_->info, size);
  if (align != Align::Left) {
    const float w = measure(text, size, tracking);
    x -= align == Align::Centre ? w * 0.5f : w;
  }
  float pen = x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    // Splits the pen into a whole pixel and a fraction in 0..1 that the rasteriser applies: 12.25
    // gives 12 and 0.25. floor keeps this true left of zero, where -0.25 gives -1 and 0.75.
    const float whole = std::floor(pen);
    const float shiftX = pen - whole;
    const float baseWhole = std::floor(y);
    const float shiftY = y - baseWhole;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* glyph = stbtt_GetCodepointBitmapSubpixel(&impl_->info, s, s, shiftX, shiftY, c,
                                                            &w, &h, &xoff, &yoff);
    // A glyph with no outline, such as a space, has no bitmap, but the pen still advances below.
    if (glyph != nullptr) {
      for (int gy = 0; gy < h; ++gy) {
        for (int gx = 0; gx < w; ++gx) {
          const float a = glyph[gy * w + gx] / 255.0f;
          image.blend(static_cast<int>(whole) + xoff + gx, static_cast<int>(baseWhole) + yoff + gy,
                      colour, a * opacity);
        }
      }
      stbtt_FreeBitmap(glyph, nullptr);
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, c, &advance, &bearing);
    pen += static_cast<float>(advance) * s;
    if (i + 1 < text.size()) {
      pen += static_cast<float>(stbtt_GetCodepointKernAdvance(
                 &impl_->info, c, static_cast<unsigned char>(text[i + 1]))) *
                 s +
             tracking;
    }
  }
}

}  // namespace skingen
