/*
 * Measures text and turns it into placed glyph bitmaps, using stb_truetype and four font faces
 * held in memory. metrics and layout lock the cache's mutex and then call the helpers that use the
 * cache, which rely on it being held. Faces are set up on first use; a glyph is rasterised once
 * per face, size and codepoint and then kept, so the pointers layout hands out stay valid as long
 * as the cache.
 */
#include "gui/font_engine.h"

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "gui/stb_truetype_impl.h"

extern const unsigned char kLiberationSansRegular[];
extern const unsigned char kLiberationSansBold[];
extern const unsigned char kLiberationSansItalic[];
extern const unsigned char kLiberationSansBoldItalic[];

namespace fontengine {
namespace {

struct LoadedFace {
  stbtt_fontinfo info{};
  bool ok = false;
  int ascent = 0;
  int descent = 0;
};

struct Cache {
  std::mutex mutex;
  LoadedFace faces[4];
  bool loaded = false;
  std::map<std::tuple<int, int32_t, int>, std::unique_ptr<Glyph>> glyphs;
};

Cache& cache() {
  static Cache c;
  return c;
}

const unsigned char* faceData(Face face) {
  switch (face) {
    case Face::bold: return kLiberationSansBold;
    case Face::italic: return kLiberationSansItalic;
    case Face::boldItalic: return kLiberationSansBoldItalic;
    default: return kLiberationSansRegular;
  }
}

// Called with the mutex held.
LoadedFace& loadedFace(Cache& c, Face face) {
  if (!c.loaded) {
    for (int i = 0; i < 4; ++i) {
      LoadedFace& f = c.faces[i];
      const unsigned char* data = faceData(static_cast<Face>(i));
      // stb_truetype keeps a pointer to the data, not a copy, so the arrays must outlive the
      // cache. A face that fails stays marked as not ok and is not tried again.
      f.ok = stbtt_InitFont(&f.info, data, stbtt_GetFontOffsetForIndex(data, 0)) != 0;
      if (f.ok) {
        int lineGap = 0;
        stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &lineGap);
      }
    }
    c.loaded = true;
  }
  // Indexes by the enum's number, so the faces must keep the values 0 to 3.
  return c.faces[static_cast<int>(face)];
}

float scaleFor(const LoadedFace& f, int32_t size) {
  return stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(size));
}

const Glyph* glyphFor(Cache& c, Face face, int32_t size, int codepoint) {
  auto key = std::make_tuple(static_cast<int>(face), size, codepoint);
  auto it = c.glyphs.find(key);
  if (it != c.glyphs.end()) return it->second.get();
  // Stays empty when the face failed or the codepoint has no pixels, such as a space; the empty
  // glyph is cached too, so the work is not repeated.
  auto glyph = std::make_unique<Glyph>();
  LoadedFace& f = loadedFace(c, face);
  if (f.ok) {
    float scale = scaleFor(f, size);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bits = stbtt_GetCodepointBitmap(&f.info, scale, scale, codepoint, &w, &h, &xoff, &yoff);
    if (bits != nullptr && w > 0 && h > 0) {
      glyph->width = w;
      glyph->height = h;
      glyph->xoff = xoff;
      glyph->yoff = yoff;
      glyph->coverage.assign(bits, bits + static_cast<size_t>(w) * h);
    }
    stbtt_FreeBitmap(bits, nullptr);
  }
  // Taken before the move, which leaves glyph null.
  const Glyph* result = glyph.get();
  c.glyphs.emplace(key, std::move(glyph));
  return result;
}

}  // namespace

Face faceFor(int32_t faceBits) {
  bool bold = (faceBits & 1) != 0;
  bool italic = (faceBits & 2) != 0;
  if (bold && italic) return Face::boldItalic;
  if (bold) return Face::bold;
  if (italic) return Face::italic;
  return Face::regular;
}

Metrics metrics(Face face, int32_t size) {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LoadedFace& f = loadedFace(c, face);
  Metrics m;
  if (!f.ok || size <= 0) return m;
  float scale = scaleFor(f, size);
  m.ascent = static_cast<int32_t>(std::lround(static_cast<double>(f.ascent) * scale));
  // stb_truetype gives a descent below the baseline as a negative number; the sign is turned so
  // that m.descent comes out positive.
  m.descent = static_cast<int32_t>(std::lround(-static_cast<double>(f.descent) * scale));
  return m;
}

// Returns the width of the line; with placed null it just measures and rasterises nothing. Each
// byte counts as one codepoint, so UTF-8 sequences are not decoded.
int32_t layout(Face face, int32_t size, const char* text, std::vector<PlacedGlyph>* placed) {
  if (placed != nullptr) placed->clear();
  if (text == nullptr || size <= 0) return 0;
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LoadedFace& f = loadedFace(c, face);
  if (!f.ok) return 0;
  double scale = scaleFor(f, size);
  // Positions come from the unscaled sum of advances and kerning, so
  // rounding does not accumulate along the line.
  long long units = 0;
  int previous = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    int cp = *p;
    if (previous != 0) units += stbtt_GetCodepointKernAdvance(&f.info, previous, cp);
    if (placed != nullptr) {
      // With scale 0.01, no kerning and two advances of 540 units, the second glyph sits at 5 and
      // the width is 11; adding rounded advances would give 10.
      int32_t x = static_cast<int32_t>(std::lround(static_cast<double>(units) * scale));
      placed->push_back({glyphFor(c, face, size, cp), x});
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&f.info, cp, &advance, &bearing);
    units += advance;
    previous = cp;
  }
  return static_cast<int32_t>(std::lround(static_cast<double>(units) * scale));
}

}  // namespace fontengine
