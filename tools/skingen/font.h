#pragma once
// TrueType lettering for the skin bitmaps, rasterised with stb_truetype.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/skingen/raster.h"

namespace skingen {

enum class Align { Left, Centre, Right };

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads a .ttf file; false when it cannot be read or is not a font.
  bool load(const std::string& path);

  // Width in pixels of `text` at `size` (the height from the font's
  // ascender to its descender) with `tracking` extra pixels between letters.
  float measure(std::string_view text, float size, float tracking = 0) const;
  // Height of a capital letter at `size`.
  float capHeight(float size) const;

  // Draws one line with its baseline at `y`; x is the left edge, the centre or
  // the right edge of the text by `align`.
  void draw(Image& image, std::string_view text, float x, float y, float size, Rgb colour,
            Align align = Align::Left, float tracking = 0, float opacity = 1) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace skingen
