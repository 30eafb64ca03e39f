#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "skin/bmp_decoder.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kData = std::string(TONMARK_TEST_DATA_DIR) + "/skin/bmp/";

// A binary PPM (P6, maxval 255) as 0x00RRGGBB values.
std::vector<uint32_t> readPpm(const std::string& path, int& w, int& h) {
  std::vector<uint8_t> bytes = readFile(path);
  std::string header(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 32));
  std::istringstream s(header);
  std::string magic;
  int maxval = 0;
  s >> magic >> w >> h >> maxval;
  const std::size_t start = static_cast<std::size_t>(s.tellg()) + 1;
  std::vector<uint32_t> px;
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* p = bytes.data() + start + 3 * i;
    px.push_back((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
  }
  return px;
}

int channelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  }
  return worst;
}

// Each bitmap beside the PPM that ImageMagick decodes it to.
struct ToolCase {
  const char* bmp;
  const char* source;
  int tolerance;  // per channel: widening 5 or 6 bits may round differently
};

class ToolMadeBitmap : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolMadeBitmap, DecodesToItsSource) {
  const ToolCase& c = GetParam();
  int w = 0;
  int h = 0;
  const std::vector<uint32_t> expected = readPpm(kData + c.source, w, h);
  const std::vector<uint8_t> file = readFile(kData + c.bmp);
  ASSERT_FALSE(file.empty());
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(decodeBmp(file.data(), file.size(), width, height, pixels));
  ASSERT_EQ(width, w);
  ASSERT_EQ(height, h);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_LE(channelDistance(pixels[i], expected[i]), c.tolerance) << "pixel " << i;
    // Pure green must stay exactly pure green, or transparency breaks.
    if (expected[i] == 0x00FF00) {
      EXPECT_EQ(pixels[i], 0x00FF00u) << "pixel " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, ToolMadeBitmap,
                         testing::Values(ToolCase{"rgb24.bmp", "rgb24.ppm", 0}, ToolCase{"pal4.bmp", "pal4.ppm", 0},
                                         ToolCase{"pal1.bmp", "pal1.ppm", 0}, ToolCase{"pal8.bmp", "pal8.ppm", 0},
                                         ToolCase{"pal8rle.bmp", "pal8rle.ppm", 0},
                                         ToolCase{"rle8small.bmp", "rle8small.ppm", 0},
                                         ToolCase{"rgb565.bmp", "rgb565.ppm", 1}, ToolCase{"rgb555.bmp", "rgb555.ppm", 1},
                                         ToolCase{"argb32.bmp", "argb32.ppm", 0},
                                         ToolCase{"os2pal.bmp", "os2pal.ppm", 0}));

// Our own writer, so that every depth, header and orientation can be made
// with known pixels.
struct Spec {
  int32_t w = 3;
  int32_t h = 2;
  uint16_t bpp = 24;
  bool topDown = false;
  uint32_t headerSize = 40;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> masks;    // written behind a 40-byte header or inside a larger one
  uint32_t gap = 0;               // bytes between the palette and the pixels
  std::vector<uint8_t> raw;       // pixel data as stored, instead of values
};

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// values: one per pixel, top row first (palette indices, or the stored
// 16/24/32-bit value).
std::vector<uint8_t> writeBmp(const Spec& s, const std::vector<uint32_t>& values = {}) {
  std::vector<uint8_t> pixelData = s.raw;
  if (pixelData.empty()) {
    const int stride = ((s.w * s.bpp + 31) / 32) * 4;
    for (int row = 0; row < s.h; ++row) {
      const int y = s.topDown ? row : s.h - 1 - row;
      std::vector<uint8_t> line(stride, 0);
      for (int x = 0; x < s.w; ++x) {
        const uint32_t v = values[y * s.w + x];
        switch (s.bpp) {
          case 1: line[x / 8] |= static_cast<uint8_t>(v << (7 - x % 8)); break;
          case 4: line[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? v << 4 : v); break;
          case 8: line[x] = static_cast<uint8_t>(v); break;
          case 16: line[2 * x] = v & 255; line[2 * x + 1] = (v >> 8) & 255; break;
          case 24: line[3 * x] = v & 255; line[3 * x + 1] = (v >> 8) & 255; line[3 * x + 2] = (v >> 16) & 255; break;
          case 32: for (int k = 0; k < 4; ++k) line[4 * x + k] = (v >> (8 * k)) & 255; break;
          default: break;  // depths the decoder refuses: the bytes stay 0
        }
      }
      pixelData.insert(pixelData.end(), line.begin(), line.end());
    }
  }
  std::vector<uint8_t> info;
  put32(info, s.headerSize);
  if (s.headerSize == 12) {
    put16(info, s.w);
    put16(info, s.h);
    put16(info, 1);
    put16(info, s.bpp);
  } else {
    put32(info, static_cast<uint32_t>(s.w));
    put32(info, static_cast<uint32_t>(s.topDown ? -s.h : s.h));
    put16(info, 1);
    put16(info, s.bpp);
    put32(info, s.compression);
    put32(info, static_cast<uint32_t>(pixelData.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, s.colorsUsed);
    put32(info, 0);
    if (s.headerSize > 40) {
      for (uint32_t m : s.masks) put32(info, m);
      info.resize(s.headerSize, 0);
    } else {
      for (uint32_t m : s.masks) put32(info, m);
    }
  }
  for (uint32_t c : s.palette) {
    info.push_back(c & 255);
    info.push_back((c >> 8) & 255);
    info.push_back((c >> 16) & 255);
    if (s.headerSize != 12) info.push_back(0);
  }
  info.insert(info.end(), s.gap, 0xEE);
  std::vector<uint8_t> file = {'B', 'M'};
  put32(file, static_cast<uint32_t>(14 + info.size() + pixelData.size()));
  put32(file, 0);
  put32(file, static_cast<uint32_t>(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), pixelData.begin(), pixelData.end());
  return file;
}

struct Decoded {
  bool ok = false;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;
};

Decoded decode(const std::vector<uint8_t>& file) {
  Decoded d;
  d.ok = decodeBmp(file.data(), file.size(), d.w, d.h, d.px);
  return d;
}

const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF,
                                        0x808080, 0xABCDEF, 0x010203, 0x0A0B0C, 0x111111, 0x222222,
                                        0x333333, 0x444444, 0x555555, 0x666666};

struct DepthCase {
  const char* name;
  uint16_t bpp;
  bool topDown;
  uint32_t headerSize;
};

class EveryDepth : public testing::TestWithParam<DepthCase> {};

// A 9 by 3 picture: wide enough that 1 and 4 bit rows span more than one
// byte and every row needs padding.
TEST_P(EveryDepth, BothOrientationsGiveTheSamePicture) {
  const DepthCase& c = GetParam();
  Spec s;
  s.w = 9;
  s.h = 3;
  s.bpp = c.bpp;
  s.topDown = c.topDown;
  s.headerSize = c.headerSize;
  std::vector<uint32_t> values, expected;
  const uint32_t colours = c.bpp == 1 ? 2 : c.bpp == 4 ? 16 : 16;
  for (int i = 0; i < s.w * s.h; ++i) {
    const uint32_t index = static_cast<uint32_t>(i * 5 + i / 3) % colours;
    const uint32_t rgb = kPalette[index];
    expected.push_back(rgb);
    if (c.bpp <= 8) {
      values.push_back(index);
    } else if (c.bpp == 16) {
      // 5-5-5 channels chosen so that they widen back to rgb exactly.
      const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 11) & 31, b = (rgb >> 3) & 31;
      values.push_back((r << 10) | (g << 5) | b);
      expected.back() = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    } else if (c.bpp == 32) {
      values.push_back(rgb | 0xA5000000u);  // the fourth byte is not alpha
    } else {
      values.push_back(rgb);
    }
  }
  if (c.bpp <= 8) s.palette.assign(kPalette.begin(), kPalette.begin() + colours);
  if (c.bpp == 8) s.colorsUsed = colours;
  Decoded d = decode(writeBmp(s, values));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.w, 9);
  EXPECT_EQ(d.h, 3);
  EXPECT_EQ(d.px, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EveryDepth,
    testing::Values(DepthCase{"bpp1_bottomUp", 1, false, 40}, DepthCase{"bpp1_topDown", 1, true, 40},
                    DepthCase{"bpp4_bottomUp", 4, false, 40}, DepthCase{"bpp4_topDown", 4, true, 40},
                    DepthCase{"bpp8_bottomUp", 8, false, 40}, DepthCase{"bpp8_topDown", 8, true, 40},
                    DepthCase{"bpp16_bottomUp", 16, false, 40}, DepthCase{"bpp16_topDown", 16, true, 40},
                    DepthCase{"bpp24_bottomUp", 24, false, 40}, DepthCase{"bpp24_topDown", 24, true, 40},
                    DepthCase{"bpp32_bottomUp", 32, false, 40}, DepthCase{"bpp32_topDown", 32, true, 40},
                    DepthCase{"bpp24_v5header", 24, true, 124}, DepthCase{"bpp8_v4header", 8, false, 108},
                    DepthCase{"bpp24_coreHeader", 24, false, 12}, DepthCase{"bpp4_coreHeader", 4, false, 12}),
    [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST(BmpDecoder, BitFieldMasksInEitherPlace) {
  struct Case {
    uint16_t bpp;
    uint32_t headerSize;
    std::vector<uint32_t> masks;
    uint32_t value;
    uint32_t expected;
  };
  for (const Case& c : {
           Case{16, 40, {0xF800, 0x07E0, 0x001F}, 0x07E0, 0x00FF00},   // 5-6-5 pure green
           Case{16, 40, {0xF800, 0x07E0, 0x001F}, 0x8410, 0x848284},   // 5-6-5 middle grey
           Case{16, 56, {0x7C00, 0x03E0, 0x001F}, 0x7C00, 0xFF0000},   // 5-5-5 inside the header
           Case{32, 40, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0x00112233, 0x332211},  // swapped order
           Case{32, 124, {0xFFC00000, 0x003FF000, 0x00000FFC}, 0xFFFFFFFF, 0xFFFFFF},  // 10-bit channels
       }) {
    Spec s;
    s.w = 1;
    s.h = 1;
    s.bpp = c.bpp;
    s.headerSize = c.headerSize;
    s.compression = 3;
    s.masks = c.masks;
    Decoded d = decode(writeBmp(s, {c.value}));
    ASSERT_TRUE(d.ok) << c.headerSize;
    EXPECT_EQ(d.px[0], c.expected) << std::hex << c.value;
  }
}

TEST(BmpDecoder, PaletteSizeComesFromTheHeaderNotTheDataOffset) {
  // Two colours used, then a gap before the pixels: the gap is not palette.
  Spec s;
  s.w = 4;
  s.h = 1;
  s.bpp = 8;
  s.colorsUsed = 2;
  s.palette = {0x112233, 0x445566};
  s.gap = 8;
  Decoded d = decode(writeBmp(s, {0, 1, 2, 200}));
  ASSERT_TRUE(d.ok);
  // Indices beyond the palette read as black.
  EXPECT_EQ(d.px, (std::vector<uint32_t>{0x112233, 0x445566, 0, 0}));
}

TEST(BmpDecoder, RunLengthEncoded) {
  Spec s;
  s.w = 6;
  s.h = 3;
  s.palette = kPalette;
  s.colorsUsed = 16;
  struct Case {
    uint16_t bpp;
    std::vector<uint8_t> raw;
    std::vector<uint32_t> expected;  // top row first
  };
  const uint32_t K = 0, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
  for (const Case& c : {
           // RLE8: the bottom row a run and a literal clipped at the row end;
           // end of line; a delta two right and one up; a run clipped at the
           // row end; end of bitmap.
           Case{8,
                {4, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 1, 9, 2, 0, 1},
                {K, K, G, G, G, G, K, K, K, K, K, K, R, R, R, R, G, B}},
           // RLE4: runs alternate the two nibbles; a literal of 3 nibbles.
           Case{4, {6, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1}, {K, K, K, K, K, K, B, G, R, K, K, K, R, G, R, G, R, G}},
           // The data ends without an end-of-bitmap marker.
           Case{8, {2, 3}, {K, K, K, K, K, K, K, K, K, K, K, K, B, B, K, K, K, K}},
       }) {
    s.bpp = c.bpp;
    s.compression = c.bpp == 8 ? 1 : 2;
    s.raw = c.raw;
    Decoded d = decode(writeBmp(s));
    ASSERT_TRUE(d.ok) << c.bpp;
    EXPECT_EQ(d.px, c.expected) << c.bpp;
  }
}

TEST(BmpDecoder, RefusesWhatItCannotRead) {
  auto one = [](Spec s) {
    if (s.bpp <= 8 && s.palette.empty()) s.palette = kPalette;
    std::vector<uint32_t> values(static_cast<std::size_t>(s.w) * s.h, 0);
    return writeBmp(s, values);
  };
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  Spec s;
  cases.push_back({"not BM", [&] { auto f = one(s); f[0] = 'P'; return f; }()});
  cases.push_back({"truncated pixels", [&] { auto f = one(s); f.pop_back(); return f; }()});
  cases.push_back({"truncated header", [&] { auto f = one(s); f.resize(30); return f; }()});
  cases.push_back({"empty", {}});
  cases.push_back({"data offset past the end", [&] { auto f = one(s); f[10] = 0xFF; f[11] = 0xFF; return f; }()});
  { Spec t = s; t.w = 0; cases.push_back({"zero width", one(t)}); }
  { Spec t = s; t.h = 0; cases.push_back({"zero height", one(t)}); }
  { Spec t = s; t.w = -3; t.raw.assign(64, 0); cases.push_back({"negative width", writeBmp(t, {})}); }
  { Spec t = s; t.bpp = 1; t.w = kMaxBitmapSide + 1; t.h = 1; cases.push_back({"too wide", one(t)}); }
  { Spec t = s; t.bpp = 1; t.w = 8; t.h = kMaxBitmapSide + 1; cases.push_back({"too tall", one(t)}); }
  { Spec t = s; t.bpp = 1; t.w = kMaxBitmapSide; t.h = 4097; cases.push_back({"too many pixels", one(t)}); }
  { Spec t = s; t.bpp = 2; cases.push_back({"2 bits per pixel", one(t)}); }
  { Spec t = s; t.compression = 3; t.masks = {0xFF0000, 0xFF00, 0xFF}; cases.push_back({"24-bit bit fields", one(t)}); }
  { Spec t = s; t.compression = 4; cases.push_back({"JPEG", one(t)}); }
  { Spec t = s; t.bpp = 8; t.compression = 1; t.topDown = true; t.raw = {1, 1, 0, 1}; cases.push_back({"top-down RLE", one(t)}); }
  { Spec t = s; t.bpp = 4; t.compression = 1; t.raw = {1, 1, 0, 1}; cases.push_back({"RLE8 on 4 bits", one(t)}); }
  { Spec t = s; t.bpp = 8; t.w = 4096; t.h = 4096; t.compression = 1; t.raw = {0, 1}; cases.push_back({"RLE bomb", one(t)}); }
  { Spec t = s; t.headerSize = 20; cases.push_back({"unknown header", one(t)}); }
  {
    Spec t = s;
    t.bpp = 8;
    t.palette = {0x111111};
    t.colorsUsed = 200;  // says 200 colours, the file ends after one
    auto f = one(t);
    f.resize(14 + 40 + 4);
    cases.push_back({"palette cut short", f});
  }
  for (const auto& [name, file] : cases) {
    int32_t w = 77, h = 88;
    std::vector<uint32_t> px = {1, 2, 3};
    EXPECT_FALSE(decodeBmp(file.data(), file.size(), w, h, px)) << name;
    EXPECT_EQ(w, 77) << name;
    EXPECT_EQ(h, 88) << name;
    EXPECT_EQ(px.size(), 3u) << name;
  }
}

}  // namespace
