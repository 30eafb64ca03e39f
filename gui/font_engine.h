#pragma once
// The embedded fonts and their rendered glyphs, for CDrawContext. Glyphs are
// rendered once per face, size and character and kept for the life of the
// process (a guarded cache shared by all editors).

#include <cstdint>
#include <vector>

namespace fontengine {

// The four embedded faces of the sans-serif family.
enum class Face { regular, bold, italic, boldItalic };

Face faceFor(int32_t faceBits);

struct Glyph {
  int32_t width = 0;
  int32_t height = 0;
  int32_t xoff = 0;  // from the pen position to the bitmap's left edge
  int32_t yoff = 0;  // from the baseline to the bitmap's top edge
  std::vector<uint8_t> coverage;  // width * height, 0..255
};

struct Metrics {
  int32_t ascent = 0;   // pixels above the baseline
  int32_t descent = 0;  // pixels below the baseline
};

Metrics metrics(Face face, int32_t size);

// A laid-out line: for each character its glyph and pen x position, and
// the total advance. Characters are bytes of Latin-1 text.
struct PlacedGlyph {
  const Glyph* glyph;
  int32_t x;
};
int32_t layout(Face face, int32_t size, const char* text, std::vector<PlacedGlyph>* placed);

}  // namespace fontengine
